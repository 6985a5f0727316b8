/*
 * Checks what a composition turns into before it is sent: its text encoded or left alone, its
 * attachments written behind the text as labelled parts, its signature or fortune added. The
 * fixture builds a composition and fills the stream of its edit file; write_attachments then
 * settles the encoding and adds the parts to that file. Results are read back from the edit file
 * or from a finished mailbox copy, which is also given to Python, reformime and mutt where these
 * are installed. The scan of whole files for charset and binary content is tested by itself.
 */
#include "msgs/compose/outgoing_parts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "compose_fixture.h"
#include "general/strvec.h"
#include "msgs/compose/body_layout.h"
#include "msgs/compose/copies.h"
#include "msgs/compose/edit_file.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/content_scan.h"

namespace {

// A GIF of one pixel.
const std::string gif_bytes(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
    "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
    43);
// The literals are cut after \x9f because a hex escape takes in all hex digits that follow, and
// the e of the next word would be read as one.
const std::string utf8_text = "Gr\xc3\xbc\xc3\x9f" "e aus K\xc3\xb6ln\nFrom the river\nline three\n";
const std::string utf8_name = "notes f\xc3\xbcr J\xc3\xb6rg.txt";
// Lines starting with From and >From are the ones a mailbox copy may alter, and the missing last
// newline is another edge; the text read back below must be unchanged but for that newline.
const std::string body_8bit = "Hallo J\xc3\xb6rg,\nFrom here: the files.\n>From a quote\nbye";
const std::string subject_8bit = "Gr\xc3\xbc\xc3\x9f" "e \xe2\x80\x93 Bericht";

// Goes through unsigned char because a negative char would shift to a negative index. The byte
// 0xc3 gives digits[12] and digits[3], so c3.
std::string hex_of(const std::string& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

struct PyPart {
    std::string type, filename, charset, data;
};
struct PyMbox {
    bool ran = false;
    int count = 0;
    std::map<int, std::string> subjects;
    std::vector<std::string> defects;
    std::vector<PyPart> parts;  // of every message, in order
};

// The script answers in lines of tab-separated fields, the first naming the kind. A part line
// counts only with six fields; its second is not kept, and the last four become type, filename,
// charset and data, the data in hex. Without Python, or when the script fails, ran stays false and
// callers skip their checks.
PyMbox python_parts(const std::string& mbox) {
    PyMbox r;
    const std::string python = find_tool("python3");
    if (python.empty()) return r;
    const ToolRun run = run_tool(
        {python, std::string(OV_SOURCE_LIB_DIR) + "/../tests/msgs/compose/check_mbox_parts.py", mbox},
        "");
    if (run.status != 0) return r;
    r.ran = true;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        const strvec f = vec_split(line, "\t", false);
        if (f[0] == "count") r.count = std::stoi(f[1]);
        if (f[0] == "subject" && f.size() >= 3) r.subjects[std::stoi(f[1])] = f[2];
        if (f[0] == "defect") r.defects.push_back(line);
        if (f[0] == "part" && f.size() == 6) r.parts.push_back({f[2], f[3], f[4], f[5]});
    }
    return r;
}

class OutgoingParts : public ComposeTest {
protected:
    void SetUp() override {
        ComposeTest::SetUp();
        ASSERT_EQ(set_var("cwd", "=", dir.path()), 0);
    }

    // A composition to a@example.org with the subject and body given,
    // its headers assembled.
    Composition& compose(const std::string& subject, const std::string& body) {
        // The order matters: the fields are set before the headers are assembled from them, and
        // the edit file is made before the body goes into its stream. The flush lets code that
        // opens the file by name see the bytes.
        Composition& c = start(CF_EDITED);
        c.fields[FIELD_SUBJECT] = subject;
        c.fields[FIELD_TO] = "a@example.org";
        EXPECT_GE(load_composition_headers(c, nullptr, 0), 0);
        EXPECT_EQ(new_edit_file(c), 0);
        EXPECT_EQ(std::fwrite(body.data(), 1, body.size(), c.edit_stream.get()), body.size());
        EXPECT_EQ(std::fflush(c.edit_stream.get()), 0);
        // The file holds the text alone, so the body starts at byte 0; write_copy seeks to this
        // place.
        c.header_len = 0;
        return c;
    }

    // Hangs a new record on the composition's list and returns it, so that a test can still set
    // more on it before the parts are written. An empty encoding is not stored, which leaves the
    // choice to the code under test.
    static attach_rec& attach(Composition& c, const std::string& path, const std::string& type,
                              const std::string& encoding = "") {
        auto* r = new attach_rec();
        attach_set_name(*r, path);
        r->type = "text";
        r->data_type = type;
        if (!encoding.empty()) r->encoding = encoding;
        attach_append(c.attachments, r);
        return *r;
    }

    // The composition written to `path` as a delivery writes a folder copy.
    static void write_copy(const std::string& path) {
        Composition& c = *comp_current();
        MailValue<std::unique_ptr<CopyOutput>> out = open_copy_output(path, false);
        ASSERT_TRUE(out.ok());
        ASSERT_TRUE(begin_copy(*out.value(), std::nullopt));
        FILE* outs[] = {nullptr, out.value()->stream()};
        ASSERT_EQ(write_envelope_headers(outs, -1, EnvelopeTransport::smtp), 0);
        FILE* edit = c.edit_stream.get();
        // The stream stands at its end after the writing, and C asks for a seek between writing
        // and reading the same stream; without it the text would not be read from its start.
        ASSERT_EQ(::fseeko(edit, c.header_len, SEEK_SET), 0);
        std::string buf(4096, '\0');
        size_t n = 0;
        while ((n = std::fread(buf.data(), 1, buf.size(), edit)) > 0)
            ASSERT_TRUE(copy_body(*out.value(), std::string_view(buf.data(), n)));
        ASSERT_TRUE(end_copy(*out.value(), true).ok());
    }

    // The text of the edit file.
    static std::string edit_text() {
        // Reads the file by name, so bytes still held in the stream's buffer are not seen; tests
        // that write to the stream flush it first.
        return ScratchDir::read(comp_current()->edit_file);
    }

    ScratchDir dir;
};

}  // namespace

// The message of the mended faults: a GIF, a UTF-8 text file whose name
// has a blank and non-ASCII letters, an 8-bit body and subject, written to
// the record folder, read by Python, reformime and mutt.
TEST_F(OutgoingParts, AMessageWithPartsReadsBackEverywhere) {
    install_body_layout_hooks();
    const std::string gif = dir.write("pixel.gif", gif_bytes);
    const std::string notes = dir.write(utf8_name, utf8_text);
    Composition& c = compose(subject_8bit, body_8bit);
    attach(c, gif, "image/gif");
    attach(c, notes, "text/plain");
    ASSERT_EQ(write_attachments(c), 0);
    EXPECT_TRUE(c.comp_flags2 & CF2_BODY_QUOTED_PRINTABLE) << "an 8-bit text beside parts";
    ASSERT_NE(c.attachments, nullptr);
    EXPECT_EQ(c.attachments->type.view(), "multipart");
    const std::string record = dir.path() + "/record";
    write_copy(record);
    const std::string text = ScratchDir::read(record);
    ASSERT_TRUE(text.starts_with("From "));
    // Steps from line to line. A last line without a newline ends at the text's size, and then at
    // becomes size + 1 and the loop stops; for ab\ncd the lines are 0 to 2 and 3 to 5.
    for (size_t at = 0, nl = 0; at < text.size(); at = nl + 1) {
        nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        EXPECT_LT(nl - at, 998u) << "a line too long for mail";
        for (size_t i = at; i < nl; ++i)
            EXPECT_LT(static_cast<unsigned char>(text[i]), 0x80u) << "8-bit byte at " << i;
    }

    const PyMbox py = python_parts(record);
    if (py.ran) {
        EXPECT_EQ(py.count, 1);
        EXPECT_EQ(py.defects, std::vector<std::string>{});
        EXPECT_EQ(py.subjects.at(1), subject_8bit);
        ASSERT_EQ(py.parts.size(), 3u);
        // The text: its charset named, its bytes as written (its last line
        // ended by the copy's convention of whole lines).
        EXPECT_EQ(py.parts[0].type, "text/plain");
        EXPECT_EQ(py.parts[0].charset, "utf-8");
        EXPECT_EQ(py.parts[0].data, hex_of(body_8bit + "\n"));
        EXPECT_EQ(py.parts[1].type, "image/gif");
        EXPECT_EQ(py.parts[1].filename, "pixel.gif");
        EXPECT_EQ(py.parts[1].data, hex_of(gif_bytes));
        EXPECT_EQ(py.parts[2].type, "text/plain");
        EXPECT_EQ(py.parts[2].filename, utf8_name);
        EXPECT_EQ(py.parts[2].charset, "utf-8");
        EXPECT_EQ(py.parts[2].data, hex_of(utf8_text));
    }

    const std::string reformime = find_tool("reformime");
    if (!reformime.empty()) {
        // The first line is the mailbox separator and no part of the message, so reformime gets
        // the text from the second line on.
        const ToolRun r = run_tool({reformime, "-i"}, text.substr(text.find('\n') + 1));
        EXPECT_EQ(r.status, 0);
        std::vector<std::string> types;
        std::istringstream lines(r.output);
        std::string line;
        // Of reformime's report only the types are kept; 14 is the length of the prefix. The
        // multipart container shows up here as an entry of its own, while Python's list above
        // holds just the three leaves.
        while (std::getline(lines, line))
            if (line.starts_with("content-type: ")) types.push_back(line.substr(14));
        EXPECT_EQ(types, (std::vector<std::string>{"multipart/mixed", "text/plain", "image/gif",
                                                   "text/plain"}));
    }

    // Mutt refuses to append to a file that is not a mailbox; it appends
    // behind our message, and both read back.
    const std::string mutt = find_tool("mutt");
    // -n and an empty configuration file keep the machine's own settings out, and /bin/true as
    // sendmail means that no mail leaves: only the record copy is written.
    if (!mutt.empty()) {
        const ToolRun r = run_tool(
            {mutt, "-n", "-F", "/dev/null", "-e",
             "set record=" + record +
                 "; set copy=yes; set sendmail=/bin/true; set from=tester@example.com",
             "-s", "after", "someone@example.com"},
            "Appended.\n");
        EXPECT_EQ(r.status, 0);
        const PyMbox again = python_parts(record);
        if (again.ran) {
            EXPECT_EQ(again.count, 2);
            EXPECT_EQ(again.subjects.at(2), "after");
        }
        ASSERT_NE(box.open(ScratchDir::read(record), "reread"), nullptr);
        EXPECT_EQ(current_folder().mf_group.msg_cnt, 2);
    }
}

// What the text becomes before it is sent, by its bytes and the transport.
TEST_F(OutgoingParts, TheTextIsEncodedOnlyWhenItMust) {
    struct Case {
        const char* label;
        std::string body;
        uint32_t mta_flags;
        bool encoded;
        const char* charset;
        const char* encoding_header;  // the Content-Transfer-Encoding announced, "" none
    };
    // The first 8-bit byte stands at offset 4004, so a look at the start of the text alone would
    // call it ASCII.
    const std::string late_8bit = std::string(4000, 'a') + "\n" + "caf\xc3\xa9\n";
    // A transport without the 8-bit flag forces encoding of 8-bit text. With the flag the bytes go
    // as they are, but an overlong line or a lone CR still forces it. The latin-1 byte 0xe9
    // followed by a newline is no valid UTF-8, hence unknown-8bit.
    const std::vector<Case> cases = {
        {"ascii, 7-bit transport", "plain text\n", 0, false, "us-ascii", ""},
        {"8-bit after 4000 bytes", late_8bit, 0, true, "utf-8", "quoted-printable"},
        {"8-bit, 8-bit transport", "caf\xc3\xa9\n", MTA_EIGHT_BIT, false, "utf-8", "8bit"},
        {"latin-1, 8-bit transport", "caf\xe9\n", MTA_EIGHT_BIT, false, "unknown-8bit", "8bit"},
        {"line too long, 8-bit transport", std::string(1200, 'x') + "\n", MTA_EIGHT_BIT, true,
         "us-ascii", "quoted-printable"},
        {"lone CR", "one\rtwo\n", MTA_EIGHT_BIT, true, "us-ascii", "quoted-printable"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        Composition& c = compose("s", k.body);
        c.mta_flags = k.mta_flags;
        ASSERT_EQ(write_attachments(c), 0);
        EXPECT_EQ(static_cast<bool>(c.comp_flags2 & CF2_BODY_QUOTED_PRINTABLE), k.encoded);
        EXPECT_EQ(body_charset(c), k.charset);
        const std::string top = body_top_headers(c);
        EXPECT_NE(top.find(std::string("charset=") + k.charset + "\n"), std::string::npos) << top;
        if (*k.encoding_header) {
            EXPECT_NE(top.find(std::string("Content-Transfer-Encoding: ") + k.encoding_header),
                      std::string::npos)
                << top;
        } else {
            EXPECT_EQ(top.find("Content-Transfer-Encoding"), std::string::npos) << top;
        }
        const std::string now = edit_text();
        if (k.encoded) {
            // 76 characters is the limit for a quoted-printable line, so the line of 4000 letters
            // has to come out in several pieces.
            for (size_t at = 0, nl = 0; at < now.size(); at = nl + 1) {
                nl = now.find('\n', at);
                if (nl == std::string::npos) nl = now.size();
                EXPECT_LE(nl - at, 76u);
            }
            EXPECT_EQ(now.find('\r'), std::string::npos);
        } else {
            EXPECT_EQ(now, k.body);
        }
        free_composition();
    }
}

TEST_F(OutgoingParts, AForwardGetsNoBodyHeaders) {
    Composition& c = compose("s", "text\n");
    c.comp_flags |= CF_FORWARD;
    EXPECT_EQ(body_top_headers(c), "");
    EXPECT_EQ(first_part_header(c), "");
}

TEST_F(OutgoingParts, PartsAreLabelledAndEncodedByTheirBytes) {
    const std::string gif = dir.write("pixel.gif", gif_bytes);
    const std::string ascii = dir.write("plain.txt", "just ascii\n");
    Composition& c = compose("s", "body\n");
    attach_rec& g = attach(c, gif, "image/gif");
    // A bare newline would end the header in the middle of the description, so the two lines are
    // expected to be joined by a blank.
    g.description = "first line\nsecond line";
    attach(c, ascii, "text/plain");
    ASSERT_EQ(write_attachments(c), 0);
    const std::string t = edit_text();
    EXPECT_NE(t.find("Content-Type: image/gif;\n\tname=pixel.gif\n"), std::string::npos) << t;
    EXPECT_NE(t.find("Content-Transfer-Encoding: base64\n"), std::string::npos);
    EXPECT_NE(t.find("Content-Description: first line second line\n"), std::string::npos) << t;
    EXPECT_NE(t.find("Content-Type: text/plain;\n\tname=plain.txt;\n\tcharset=us-ascii\n"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("\njust ascii\n"), std::string::npos) << "7-bit text goes as it is";
    EXPECT_TRUE(t.ends_with("\n--" + *c.mime_boundary + "--\n\n"));
    // The record of the parts: where they stand behind the text.
    ASSERT_NE(c.attachments, nullptr);
    // body\n is five bytes, so the parts start at 5. The length is expected to be that of the
    // whole edit file, text included.
    EXPECT_EQ(c.attachments->offset, 5);
    EXPECT_EQ(c.attachments->length, static_cast<int64_t>(t.size()));
    EXPECT_EQ(first_part_header(c),
              "--" + *c.mime_boundary + "\nContent-Type: text/plain; charset=us-ascii\n\n");
}

TEST_F(OutgoingParts, AFailedPartTakesBackWhatWasWritten) {
    const std::string gif = dir.write("pixel.gif", gif_bytes);
    Composition& c = compose("s", "body\n");
    attach(c, gif, "image/gif");
    // The good part comes first, so something has been written by the time the missing file makes
    // the call fail; the edit file must then be cut back to the bare text.
    attach(c, dir.path() + "/missing.bin", "application/octet-stream");
    EXPECT_EQ(write_attachments(c), -1);
    EXPECT_EQ(edit_text(), "body\n");
}

TEST_F(OutgoingParts, TheSunLayoutCountsItsTextHeader) {
    ASSERT_EQ(set_var("sun_attachment"), 0);
    const std::string gif = dir.write("pixel.gif", gif_bytes);
    Composition& c = compose("s", "one\ntwo\n");
    attach(c, gif, "image/gif");
    ASSERT_EQ(write_attachments(c), 0);
    const std::string t = edit_text();
    EXPECT_NE(t.find("----------\nX-Sun-Data-Name: pixel.gif\n"), std::string::npos) << t;
    EXPECT_NE(t.find("X-Sun-Encoding-Info: base64\n"), std::string::npos) << t;
    const std::string first = first_part_header(c);
    EXPECT_NE(first.find("X-Sun-Content-Lines: 2\n"), std::string::npos) << first;
    // The header for the text is not in the edit file but is counted with the body, so its size is
    // added to that of the file.
    EXPECT_NE(body_top_headers(c).find("Content-Length: " +
                                       std::to_string(t.size() + first.size()) + "\n"),
              std::string::npos);
}

// The signature: which text, and what a program is given.
TEST_F(OutgoingParts, SignaturesFollowTheVariables) {
    const std::string sig = dir.write("sig.txt", "-- the file\n");
    // Appears only if a shell carries out the touch hidden in the recipients of the last case.
    const std::string probe = dir.path() + "/ran";
    struct Case {
        const char* label;
        std::vector<std::pair<const char*, std::string>> vars;
        std::string to;
        std::string expect;  // what follows the body
    };
    const std::vector<Case> cases = {
        {"a file", {{"autosign", sig}}, "a@x.org", "\n-- \n-- the file\n"},
        {"a text", {{"autosign", "[Regards\\nMe]"}}, "a@x.org", "\nRegards\nMe"},
        {"autosign2 for these", {{"autosign", sig}, {"autosign2", "a@x.org: \\Just a"}},
         "a@x.org", "\nJust a"},
        {"autosign2 covers only some", {{"autosign", sig}, {"autosign2", "a@x.org: \\Just a"}},
         "a@x.org, b@y.org", "\n-- \n-- the file\n"},
        {"program without final newline", {{"autosign", "|printf 'to %s' "}}, "a@x.org",
         "\nto a@x.org\n"},
        {"recipients are arguments, not commands",
         {{"autosign", "|printf '[%s]' "}},
         "\"x;touch " + probe + "\"@x.org, $(touch " + probe + ")",
         ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        // Both are cleared first, or the autosign2 of one case would still hold in the next.
        for (const char* v : {"autosign", "autosign2"}) (void)unset_var(OptionListId::set_options, v);
        for (const auto& [n, v] : k.vars) ASSERT_EQ(set_var(n, "=", v), 0);
        Composition& c = compose("s", "body\n");
        add_signature(c.edit_stream.get(), k.to, SIGN_SIGNATURE);
        ASSERT_EQ(std::fflush(c.edit_stream.get()), 0);
        const std::string t = edit_text();
        if (!k.expect.empty()) {
            EXPECT_EQ(t, "body\n" + k.expect);
        }
        EXPECT_NE(::access(probe.c_str(), F_OK), 0) << "a recipient ran a command";
        free_composition();
    }
}

TEST(ContentScan, TheWholeFileIsJudged) {
    ScratchDir dir;
    struct Case {
        const char* label;
        std::string bytes;
        bool binary;
        const char* charset;
    };
    // The late bytes come after 10000 plain ones. \xc3 followed by ( lacks its continuation byte
    // and \xe2\x82 ends one byte short, so neither counts as UTF-8. A NUL makes the file binary
    // although its charset stays us-ascii.
    const std::vector<Case> cases = {
        {"ascii", "hello\n", false, "us-ascii"},
        {"late 8-bit", std::string(10000, 'a') + "\xc3\xa9", true, "utf-8"},
        {"late NUL", std::string(10000, 'a') + std::string(1, '\0'), true, "us-ascii"},
        {"bad utf-8", "a\xc3(b", true, "unknown-8bit"},
        {"cut utf-8", "a\xe2\x82", true, "unknown-8bit"},
        {"empty", "", false, "us-ascii"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const std::string p = dir.write("f", k.bytes);
        EXPECT_EQ(is_binary_file(p), k.binary);
        EXPECT_EQ(text_charset(scan_file(p)), k.charset);
    }
    EXPECT_FALSE(is_binary_file(dir.path() + "/none"));
}

TEST_F(OutgoingParts, AFortuneOnlyForFortunates) {
    const std::string prog = dir.write("fortune.sh", "#!/bin/sh\nprintf 'be lucky'\n");
    // The variable names the script itself, so it needs the execute bit to run.
    ASSERT_EQ(::chmod(prog.c_str(), 0700), 0);
    ASSERT_EQ(set_var("fortune", "=", prog), 0);
    ASSERT_EQ(set_var("fortunates", "=", "a@x.org"), 0);
    struct Case {
        const char* to;
        std::string expect;
    };
    for (const Case& k : {Case{"a@x.org", "body\nbe lucky\n"}, Case{"a@x.org, b@y.org", "body\n"},
                          Case{"", "body\n"}}) {
        SCOPED_TRACE(k.to);
        Composition& c = compose("s", "body\n");
        add_signature(c.edit_stream.get(), k.to, SIGN_FORTUNE);
        ASSERT_EQ(std::fflush(c.edit_stream.get()), 0);
        EXPECT_EQ(edit_text(), k.expect);
        free_composition();
    }
}

TEST_F(OutgoingParts, ALongNameIsCutIntoPieces) {
    install_body_layout_hooks();
    // 120 + 5 + 120 + 4 makes 249 characters, still within the 255 that common file systems allow,
    // yet far too long for one header line of 78.
    const std::string name = std::string(120, 'n') + " and " + std::string(120, 'm') + ".txt";
    const std::string file = dir.write(name, "data\n");
    Composition& c = compose("s", "body\n");
    attach(c, file, "text/plain");
    ASSERT_EQ(write_attachments(c), 0);
    const std::string record = dir.path() + "/record";
    write_copy(record);
    const std::string text = ScratchDir::read(record);
    for (size_t at = 0, nl = 0; at < text.size(); at = nl + 1) {
        nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        const std::string_view line = std::string_view(text).substr(at, nl - at);
        EXPECT_LT(line.size(), 998u);
        // Parameters are cut into pieces of short lines.
        if (line.starts_with("\t")) {
            EXPECT_LE(line.size(), 78u) << line;
        }
    }
    const PyMbox py = python_parts(record);
    if (py.ran) {
        EXPECT_EQ(py.defects, std::vector<std::string>{});
        ASSERT_EQ(py.parts.size(), 2u);
        EXPECT_EQ(py.parts[1].filename, name);
    }
}
