/*
 * Scans message bodies held in memory and checks where their parts lie, how much of the folder
 * file was used, and when the parts are given up. load builds a small folder file from a
 * separator, one message and the text after it, and reads the header block into the message's part
 * record; scan then runs scan_body and prints its report, which the tests read through a GuiFake
 * set up first. Offsets in part records count from the start of the file, while the consumed count
 * starts at the body. Refused bodies end in GIVE_UP, and the printed text tells most of the
 * reasons apart.
 */
#include "msgs/folder/body_scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "msgs/mime/attach_rec.h"
#include "msgs/folder/folder_rec.h"
#include "shell/engine_state.h"
#include "shell/var_effects.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

const std::string kSep = "From ann@example.org Tue Dec 29 00:00:00 2026\n";
const std::string kSunHeaders = "Content-Type: X-Sun-Attachment\n";
// A complete message of its own, so a scan that runs too far meets a dated separator line first
// and foreign text after it.
const std::string kNext = "From bob@example.org Tue Dec 29 00:05:00 2026\nSubject: next\n\nhi\n";

// One parsed message in a folder of its own, as the loader leaves it before
// the scan: the header block read into the message's part record.
struct Loaded {
    msg_folder folder;
    std::string file;  // the whole folder file
    // Offset in file of the body's first byte. Part records hold file offsets, so tests subtract
    // this to compare with offsets inside the body.
    size_t body_at = 0;

    msg_rec& msg() { return folder.mf_msgs[0]; }
    // Needs a part record, which exists only when one of the message's headers made one.
    attach_rec& head() { return *msg().m_attach; }
    // The part records behind the head, in list order.
    std::vector<attach_rec*> parts() {
        std::vector<attach_rec*> out;
        attach_rec* h = msg().m_attach.get();
        // The walk ends on a null link as well as on coming back to the head, which is not listed
        // itself.
        for (attach_rec* p = attach_next(h); p && p != h; p = attach_next(p)) out.push_back(p);
        return out;
    }
    std::string_view body() const { return std::string_view(file).substr(body_at); }
    // Takes an offset as a part record holds it, from the start of the file and not of the body.
    std::string at(int64_t offset, int64_t n) const {
        return file.substr(static_cast<size_t>(offset), static_cast<size_t>(n));
    }
};

// Feeds the joined header lines of `headers` (lines ending in "\n") to the
// attachment reader, as the loader's header reader does.
void read_header_block(msg_rec& m, std::string_view headers) {
    std::vector<std::string> joined;
    size_t at = 0;
    while (at < headers.size()) {
        size_t nl = headers.find('\n', at);
        std::string line(headers.substr(at, nl - at));
        at = nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A line that starts with a blank continues the header before it, and that first blank
        // becomes one space: "A: b" followed by a tab and "c" is joined to "A: b c".
        if ((line[0] == ' ' || line[0] == '\t') && !joined.empty())
            joined.back() += " " + line.substr(1);
        else
            joined.push_back(line);
    }
    std::unique_ptr<attach_rec> rec;
    for (const std::string& h : joined) {
        if (strncasecmp(h.c_str(), "MIME-Version:", 13) == 0) m.m_flags |= MIME;
        // This header is turned into a record here: the type is set to a fixed word and the item
        // list, such as "2 text, 3 uuencode", goes into the description, from which the scan has
        // to take its line counts. The record is made only if there is none yet, so several
        // headers fill the same one.
        if (strncasecmp(h.c_str(), "Encoding:", 9) == 0) {
            if (!rec) rec = std::make_unique<attach_rec>();
            rec->type = "X-RFC1154";
            rec->description = h.substr(h.find_first_not_of(" \t", 9));
        }
        (void)parse_attach_header(h, rec);
    }
    // With no attachment header rec is still null, and the message gets neither the flag nor a
    // list. Otherwise ownership goes from rec through the raw list pointer to m_attach, which
    // holds the record from then on.
    if (rec) {
        m.m_flags |= ATTACHMENT;
        attach_rec* list = nullptr;
        attach_append(list, rec.release());
        m.m_attach.reset(list);
    }
}

// `message` (headers, empty line, body) behind a separator, with `after`
// following it in the file.
std::unique_ptr<Loaded> load(const std::string& message, const std::string& after = kNext,
                             uint32_t kind = FK_STANDARD) {
    auto l = std::make_unique<Loaded>();
    l->folder.mf_type = kind;
    l->folder.mf_msgs.resize(2);
    l->file = kSep + message + after;
    size_t end = message.find("\n\n");
    size_t crlf = message.find("\r\n\r\n");
    // The header block keeps its last line end but not the empty line, and the body starts right
    // behind that empty line. For "A: b\n\nx" the pair is found at 4, so the headers are the first
    // 5 bytes and the body begins at 6. Whichever kind of empty line comes first decides, so CR LF
    // pairs inside a body behind plain headers change nothing.
    size_t headers_end = crlf < end ? crlf + 2 : end + 1;
    read_header_block(l->msg(), std::string_view(message).substr(0, headers_end));
    l->body_at = kSep.size() + headers_end + (crlf < end ? 2 : 1);
    l->msg().m_offset = 0;
    return l;
}

// A source without callbacks can supply no further bytes, which is enough when the view already
// holds the rest of the file. Tests that hand over a short view add the callbacks they need.
BodySource source() {
    return BodySource{};
}

// The scan shows nothing itself; the lines it has to say are shown here
// as the loading command shows them, so the cases read them as the user
// does.
BodyScanResult scan(Loaded& l, const BodySource& s = source()) {
    // The view holds the whole rest of the file, which the true tells the scan, so it has no need
    // to ask for more.
    BodyScanResult r = scan_body(l.folder, 0, l.body(), static_cast<int64_t>(l.body_at), true, s);
    EXPECT_TRUE(r.said.ok());
    (void)mail_report(r.said);
    return r;
}

// Lines of a text, a last line without newline counted.
int64_t count_lines(std::string_view s) {
    int64_t n = 0;
    for (char c : s) n += c == '\n';
    return n + (!s.empty() && s.back() != '\n');
}

struct PythonFixture {
    std::string message;
    // Where Python's parser puts one part; the offset counts from the start of the body.
    struct Row {
        int64_t offset;
        int64_t length;
        std::string type;
    };
    std::vector<Row> rows;
    int64_t head_length = 0;
};

// The fixture made by tests/data/mime_parts.py; false when python3 is missing.
bool python_fixture(PythonFixture& fx) {
    std::string python = find_tool("python3");
    if (python.empty()) return false;
    ToolRun run = run_tool({python, std::string(OV_TEST_DATA_DIR) + "/mime_parts.py"}, "");
    EXPECT_EQ(run.status, 0);
    // The output starts with a line holding the message's size in bytes. The message has newlines
    // of its own, so it is cut out by that size and not by lines; the rows follow directly behind
    // it.
    size_t nl = run.output.find('\n');
    size_t n = std::stoul(run.output.substr(0, nl));
    fx.message = run.output.substr(nl + 1, n);
    std::istringstream rest(run.output.substr(nl + 1 + n));
    std::string word;
    while (rest >> word) {
        // Each row is an offset, a length and a type. The word "head" in place of an offset ends
        // the rows and brings the length expected for the head record.
        if (word == "head") {
            rest >> fx.head_length;
            break;
        }
        PythonFixture::Row row{std::stoll(word), 0, ""};
        rest >> row.length >> row.type;
        fx.rows.push_back(row);
    }
    // Output without a single row also counts as no fixture, since a comparison with it would
    // prove nothing.
    return !fx.rows.empty();
}

TEST(BodyScan, MimePartsLieWherePythonsParserFindsThem) {
    GuiFake gui;
    PythonFixture fx;
    if (!python_fixture(fx)) GTEST_SKIP() << "python3 is not installed";
    auto l = load(fx.message);
    BodyScanResult r = scan(*l);
    ASSERT_EQ(r.result, BodyScan::CONSUMED) << gui.rec().printed;
    EXPECT_EQ(gui.rec().printed, "");
    // The body ends where the next message's separator begins.
    EXPECT_EQ(l->body_at + r.consumed, kSep.size() + fx.message.size());
    EXPECT_EQ(r.lines, count_lines(l->body().substr(0, r.consumed)));
    EXPECT_FALSE(r.add_newline);
    std::vector<attach_rec*> parts = l->parts();
    ASSERT_EQ(parts.size(), fx.rows.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(fx.rows[i].type);
        EXPECT_EQ(parts[i]->offset - static_cast<int64_t>(l->body_at), fx.rows[i].offset);
        EXPECT_EQ(parts[i]->length, fx.rows[i].length);
    }
    EXPECT_EQ(parts[1]->content_name, "picture.gif");
    // The head record stands for the body as a whole: it starts at the body's first byte, and its
    // type is the bare "multipart" without a subtype.
    EXPECT_EQ(l->head().offset, static_cast<int64_t>(l->body_at));
    EXPECT_EQ(l->head().type, "multipart");
    EXPECT_EQ(l->head().length, fx.head_length);
    EXPECT_TRUE(l->msg().m_flags & MIME);
}

// The same fixture handed over in small views, as a loader reading blocks
// does, gives the same parts; with no way to get more the parts are given up.
TEST(BodyScan, ViewsThatGrowGiveTheSameParts) {
    GuiFake gui;
    PythonFixture fx;
    if (!python_fixture(fx)) GTEST_SKIP() << "python3 is not installed";
    auto whole = load(fx.message);
    ASSERT_EQ(scan(*whole).result, BodyScan::CONSUMED);

    auto l = load(fx.message);
    std::string_view all = l->body();
    size_t asked = 0;
    BodySource s = source();
    size_t given = 100;
    // Stands in for a loader. It hands out at least what was asked for and at least 100 bytes more
    // than before, up to the whole body, and the second value of the view says whether the end of
    // the file is reached. Each view starts at the body's first byte again, so offsets found
    // earlier stay valid.
    s.more = [&](size_t want) {
        ++asked;
        given = std::min(all.size(), std::max(want, given + 100));
        return BodyView{all.substr(0, given), given == all.size()};
    };
    BodyScanResult r =
        scan_body(l->folder, 0, all.substr(0, 100), static_cast<int64_t>(l->body_at), false, s);
    ASSERT_EQ(r.result, BodyScan::CONSUMED);
    EXPECT_GT(asked, 0u);
    EXPECT_LT(asked, 20u);  // the view grows geometrically
    ASSERT_EQ(l->parts().size(), whole->parts().size());
    for (size_t i = 0; i < l->parts().size(); ++i) {
        EXPECT_EQ(l->parts()[i]->offset, whole->parts()[i]->offset);
        EXPECT_EQ(l->parts()[i]->length, whole->parts()[i]->length);
    }

    auto cut = load(fx.message);
    BodySource no_more = source();
    EXPECT_EQ(scan_body(cut->folder, 0, cut->body().substr(0, 500),
                        static_cast<int64_t>(cut->body_at), false, no_more)
                  .result,
              BodyScan::GIVE_UP);
}

// The result ends its header block with an empty line, so a Content-Length passed in extra_headers
// has to give the size of body alone.
std::string mime_message(const std::string& extra_headers, const std::string& body) {
    return "MIME-Version: 1.0\n" + extra_headers +
           "Content-Type: multipart/mixed; boundary=\"BB\"\n\n" + body;
}

// Preamble and epilogue belong to no part. The base64 text is expected just as it stands in the
// file, because the scan only locates a part's bytes and does not decode them.
const std::string kTwoParts =
    "preamble\n"
    "--BB\n"
    "Content-Type: text/plain\n"
    "\n"
    "first\n"
    "--BB\n"
    "Content-Type: application/octet-stream\n"
    "Content-Transfer-Encoding: base64\n"
    "X-Ov-Content-Name: x\n"
    "\n"
    "AAAA\n"
    "--BB--\n"
    "epilogue\n";

TEST(BodyScan, MimeDelimitersAndTheLineEndBeforeThem) {
    GuiFake gui;
    // The line end before a delimiter belongs to the delimiter: "first\n--BB" gives the part
    // "first", and with CR LF both characters go. The nested multipart is the exception and keeps
    // it, so its contents end in two newlines. The runs of 600 characters put a delimiter or
    // separator text deep inside a line, where it must count as ordinary text.
    const struct {
        const char* name;
        std::string body;
        std::vector<std::string> contents;  // each part's bytes
    } cases[] = {
        {"preamble, two parts, epilogue", kTwoParts, {"first", "AAAA"}},
        {"no preamble, empty part", "--BB\n\n--BB\n\nx\n--BB--\n", {"", "x"}},
        {"CR LF line ends",
         "p\r\n--BB\r\nContent-Type: text/plain\r\n\r\none\r\ntwo\r\n--BB--\r\n",
         {"one\r\ntwo"}},
        {"blanks after a delimiter, no epilogue", "--BB \t\n\nbody\n--BB-- \n", {"body"}},
        {"a delimiter only at a line start",
         "--BB\n\n" + std::string(600, 'x') + "--BB\nFrom here --BB--\n--BB--\n",
         {std::string(600, 'x') + "--BB\nFrom here --BB--"}},
        {"a separator only at a line start",
         "--BB\n\n" + std::string(600, 'x') + kSep + "--BB--\n",
         {std::string(600, 'x') + kSep.substr(0, kSep.size() - 1)}},
        {"a nested multipart keeps the line end",
         "--BB\nContent-Type: multipart/alternative; boundary=CC\n\n--CC\n\nin\n--CC--\n"
         "\n--BB--\n",
         {"--CC\n\nin\n--CC--\n\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = load(mime_message("", c.body));
        BodyScanResult r = scan(*l);
        ASSERT_EQ(r.result, BodyScan::CONSUMED) << gui.rec().printed;
        // Everything up to the next message's separator is used up, the epilogue included,
        // although no part holds it.
        EXPECT_EQ(r.consumed, c.body.size());
        std::vector<attach_rec*> parts = l->parts();
        ASSERT_EQ(parts.size(), c.contents.size());
        for (size_t i = 0; i < parts.size(); ++i)
            EXPECT_EQ(l->at(parts[i]->offset, parts[i]->length), c.contents[i]);
    }
    EXPECT_EQ(gui.rec().printed, "");
}

// The lines a scan reports are the body's true lines, however long, and a
// last line without its newline at the end of the file counts.
TEST(BodyScan, TrueLinesAreCounted) {
    GuiFake gui;
    // Five lines: the delimiter, the empty line, the run of 70000 characters, "y" and the closing
    // delimiter without a newline. The part is 70000 + 1 + 1 = 70002 bytes long, since the CR LF
    // after "y" belongs to the delimiter.
    const std::string body = "--BB\n\n" + std::string(70000, 'x') + "\ny\r\n--BB--";
    auto l = load(mime_message("", body), "");
    BodyScanResult r = scan(*l);
    ASSERT_EQ(r.result, BodyScan::CONSUMED) << gui.rec().printed;
    EXPECT_EQ(r.consumed, body.size());
    EXPECT_EQ(r.lines, 5);
    ASSERT_EQ(l->parts().size(), 1u);
    EXPECT_EQ(l->parts()[0]->length, 70002);
}

// In a delimited folder the closing delimiter line ends the body, and a
// "From " line with a date is ordinary text.
TEST(BodyScan, DelimitedFoldersEndBodiesAtTheDelimiter) {
    GuiFake gui;
    // In a standard folder the dated line from kSep would end the message here and the parts would
    // be given up. In this kind of folder it has to come back as the first line of the part.
    const std::string body = "--BB\n\n" + kSep + "x\n--BB--\nepilogue\n";
    auto l = load(mime_message("", body), "\1\1\1\1\n\1\1\1\1\nSubject: next\n\n", FK_DELIMITED);
    BodyScanResult r = scan(*l);
    ASSERT_EQ(r.result, BodyScan::CONSUMED) << gui.rec().printed;
    EXPECT_EQ(r.consumed, body.size());
    ASSERT_EQ(l->parts().size(), 1u);
    EXPECT_EQ(l->at(l->parts()[0]->offset, l->parts()[0]->length), kSep + "x");
}

// Where a MIME body breaks its rules, its parts are given up and nothing
// behind it is taken into it.
TEST(BodyScan, BrokenMimeBodiesAreReadAsPlainText) {
    GuiFake gui;
    const std::string from_line = "From carl@example.org Mon Dec 28 10:00:00 2026\n";
    // A declared length helps only if it ends where a message can end. The length 9 covers
    // "--BB\n", the empty line and "x\n", 8 bytes together, and then only the "F" of the separator
    // line. Such a length is set aside, the separator counts again, and it stands inside an open
    // part.
    const struct {
        const char* name;
        std::string message;
        std::string after;
        const char* report;
    } cases[] = {
        {"no boundary", "MIME-Version: 1.0\nContent-Type: multipart/mixed\n\n--BB\n\nx\n--BB--\n",
         kNext, "without a boundary"},
        {"a separator inside a part, no length",
         mime_message("", "--BB\n\nx\n" + from_line + "y\n--BB--\n"), kNext,
         "separator line stands inside"},
        {"no closing delimiter before the next message", mime_message("", "--BB\n\nx\n"), kNext,
         "separator line stands inside"},
        {"the file ends inside a part", mime_message("", "--BB\n\nx\n"), "",
         "its parts could not be read"},
        {"the file ends in the preamble", mime_message("", "no delimiter\n"), "",
         "its parts could not be read"},
        {"a length that ends inside a line",
         mime_message("Content-Length: 9\n", "--BB\n\nx\n" + from_line + "y\n--BB--\n"), kNext,
         "separator line stands inside"},
        {"a length past the end of the file",
         mime_message("Content-Length: 99999999999\n", "--BB\n\nx\n" + from_line + "--BB--\n"),
         kNext, "separator line stands inside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The report is looked up in all that was printed, so text from the case before has to go
        // first.
        gui.rec().printed.clear();
        auto l = load(c.message, c.after);
        BodyScanResult r = scan(*l);
        EXPECT_EQ(r.result, BodyScan::GIVE_UP);
        EXPECT_NE(gui.rec().printed.find(c.report), std::string::npos) << gui.rec().printed;
    }
}

// A declared length that lands exactly on the next separator (or the end of
// the file) makes the separator lines before it body text.
TEST(BodyScan, AnHonouredLengthCoversSeparatorLines) {
    GuiFake gui;
    const std::string inner = "From carl@example.org Mon Dec 28 10:00:00 2026\n";
    // The empty line at the end is part of the declared size, so the length ends exactly where the
    // next separator or the end of the file stands.
    const std::string body = "--BB\n\nx\n" + inner + "y\n--BB--\n\n";
    for (const std::string& after : {kNext, std::string()}) {
        std::string cl = "Content-Length: " + std::to_string(body.size()) + "\n";
        auto l = load(mime_message(cl, body), after);
        BodyScanResult r = scan(*l);
        ASSERT_EQ(r.result, BodyScan::CONSUMED) << gui.rec().printed;
        EXPECT_EQ(r.consumed, body.size());
        ASSERT_EQ(l->parts().size(), 1u);
        EXPECT_EQ(l->at(l->parts()[0]->offset, l->parts()[0]->length), "x\n" + inner + "y");
    }
}

// A hostile length inside the file is judged by reading the line it points
// at, not by reading everything up to it.
TEST(BodyScan, AFarLengthIsJudgedWithoutReadingUpToIt) {
    GuiFake gui;
    // One line of a megabyte, behind the next message. It makes the file large enough to show in
    // the size of the views whether the scan read on needlessly.
    std::string far(1 << 20, 'z');
    far += "\n";
    std::string body = "--BB\n\nx\n--BB--\n";
    std::string cl =
        "Content-Length: " + std::to_string(body.size() + kNext.size() + 500000) + "\n";
    // The declared length ends about 500000 bytes into the long line, inside the file but at no
    // line start. It must be refused, and the body then ends at the next separator.
    auto l = load(mime_message(cl, body), kNext + far);
    std::string_view all = l->body();
    size_t largest = 4096;
    BodySource s = source();
    s.file_rest = static_cast<int64_t>(all.size());
    // Records the largest view handed out, which never shrinks, so the test can tell how far the
    // scan has read.
    s.more = [&](size_t want) {
        largest = std::max(largest, std::min(want, all.size()));
        return BodyView{all.substr(0, largest), largest == all.size()};
    };
    int peeks = 0;
    // Reads a few bytes away from the view, at an offset counted from the body's start. With it
    // the scan can look at the place a length points to without growing the view that far.
    s.read_at = [&](int64_t offset, size_t n) {
        ++peeks;
        return std::string(all.substr(static_cast<size_t>(offset), n));
    };
    BodyScanResult r =
        scan_body(l->folder, 0, all.substr(0, 4096), static_cast<int64_t>(l->body_at), false, s);
    ASSERT_EQ(r.result, BodyScan::CONSUMED);
    EXPECT_EQ(r.consumed, body.size());
    // One look at the far place must settle the question, and the views must stay below half of
    // the rest of the file.
    EXPECT_EQ(peeks, 1);
    EXPECT_LT(largest, all.size() / 2);
}

// So is a hostile part length: the view grows no further than the next
// separator line.
TEST(BodyScan, AHostilePartLengthReadsNoFurtherThanTheNextMessage) {
    GuiFake gui;
    std::string far(1 << 20, 'z');
    far += "\n";
    auto l =
        load(kSunHeaders + "\n----------\nX-Sun-Content-Length: 900000\n\nabc\n\n", kNext + far);
    // The part length of 900000 still lies inside the file, so a comparison with the file's size
    // could not refuse it. The separator line of the next message has to be what stops the search.
    std::string_view all = l->body();
    size_t largest = 64;
    BodySource s = source();
    s.more = [&](size_t want) {
        largest = std::max(largest, std::min(want, all.size()));
        return BodyView{all.substr(0, largest), largest == all.size()};
    };
    BodyScanResult r =
        scan_body(l->folder, 0, all.substr(0, 64), static_cast<int64_t>(l->body_at), false, s);
    EXPECT_EQ(r.result, BodyScan::GIVE_UP);
    EXPECT_LT(largest, all.size() / 2);
}

TEST(BodyScan, OnePartBodies) {
    GuiFake gui;
    // The second line looks like a separator, so the place where this text ends depends on whether
    // its declared length is believed.
    const std::string text = "line one\nFrom carl@example.org Mon Dec 28 10:00:00 2026\nend\n";
    const std::string length = "Content-Length: " + std::to_string(text.size()) + "\n";
    // In these rows AF_BY_LENGTH appears only where the X-Ov-Content-Type header comes with a
    // length that fits; an image under a plain Content-Type gets no such flag even with the same
    // length. The length 12 covers the 9 bytes of "line one\n" and three of the next line, so it
    // ends inside a line and is refused.
    const struct {
        const char* name;
        std::string headers;
        BodyScan result;
        bool by_length;
        bool mime;
    } cases[] = {
        {"text with its length", "X-Ov-Content-Type: text\n" + length, BodyScan::BY_LINES, true,
         false},
        {"text without a length", "X-Ov-Content-Type: text\n", BodyScan::GIVE_UP, false, false},
        {"text with a length ending mid-line", "X-Ov-Content-Type: text\nContent-Length: 12\n",
         BodyScan::GIVE_UP, false, false},
        {"text with a length past the file", "X-Ov-Content-Type: text\nContent-Length: 123456789\n",
         BodyScan::GIVE_UP, false, false},
        {"a known type makes the message MIME", "Content-Type: image/gif\n" + length,
         BodyScan::BY_LINES, false, true},
        {"content type text does not", "Content-Type: text\n", BodyScan::GIVE_UP, false, false},
        {"an unknown type", "Content-Type: foo/bar\n", BodyScan::GIVE_UP, false, false},
        {"MIME text/plain", "MIME-Version: 1.0\nContent-Type: text/plain\n", BodyScan::BY_LINES,
         false, true},
        {"a legacy single type becomes MIME", "X-Ov-Content-Type: image/gif\n", BodyScan::BY_LINES,
         false, true},
        {"a legacy single type with its length", "X-Ov-Content-Type: image/gif\n" + length,
         BodyScan::BY_LINES, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = load(c.headers + "\n" + text);
        BodyScanResult r = scan(*l);
        EXPECT_EQ(r.result, c.result);
        // The scan uses up no bytes of a body with a single part, whatever the result; BY_LINES
        // leaves finding the end to the caller.
        EXPECT_EQ(r.consumed, 0u);
        // When the scan gives up, nothing is promised about the head record, so its fields are not
        // checked.
        if (c.result == BodyScan::GIVE_UP) continue;
        EXPECT_EQ((l->head().flags & AF_BY_LENGTH) != 0, c.by_length);
        EXPECT_EQ((l->msg().m_flags & MIME) != 0, c.mime);
        EXPECT_EQ(l->head().offset, static_cast<int64_t>(l->body_at));
        if (c.by_length) {
            EXPECT_EQ(l->head().length, static_cast<int64_t>(text.size()));
        }
    }
}

// The first part is measured by its line count and the second by its length, where 11 is the ten
// digits and their newline. Both ways of measuring are thus used in one body.
const std::string kSunParts =
    "----------\n"
    "X-Sun-Data-Type: text\n"
    "X-Sun-Data-Description: text\n"
    "X-Sun-Content-Lines: 2\n"
    "\n"
    "hello\n"
    "there\n"
    "----------\n"
    "X-Sun-Data-Type: default\n"
    "X-Sun-Data-Name: ../../etc/notes.txt\n"
    "X-Sun-Content-Length: 11\n"
    "\n"
    "0123456789\n";

TEST(BodyScan, SunAttachmentBodies) {
    GuiFake gui;
    auto l = load(kSunHeaders + "\n" + kSunParts + "\n");
    BodyScanResult r = scan(*l);
    ASSERT_EQ(r.result, BodyScan::CONSUMED) << gui.rec().printed;
    // The extra byte is the empty line that closes a Sun body. It is used up but belongs to no
    // part.
    EXPECT_EQ(r.consumed, kSunParts.size() + 1);
    EXPECT_FALSE(r.add_newline);
    std::vector<attach_rec*> parts = l->parts();
    ASSERT_EQ(parts.size(), 2u);
    // Unlike a MIME part, a Sun part keeps its last newline, because its own count or length
    // covers it.
    EXPECT_EQ(l->at(parts[0]->offset, parts[0]->length), "hello\nthere\n");
    EXPECT_EQ(parts[0]->lines, 2);
    EXPECT_EQ(l->at(parts[1]->offset, parts[1]->length), "0123456789\n");
    // The name from the header loses its directories.
    EXPECT_EQ(parts[1]->content_name, "notes.txt");
    EXPECT_EQ(parts[1]->name_as_sent, "../../etc/notes.txt");
    // Reading the folder says nothing of it: the note comes when the part
    // is written out.
    EXPECT_EQ(gui.rec().printed.find("notes.txt"), std::string::npos);
    EXPECT_EQ(l->head().type, "multipart");
    EXPECT_FALSE(l->msg().m_flags & MIME);
}

// The one repair: a Sun body whose last part runs straight into the next
// message (or the end of the file) gets its empty line back.
TEST(BodyScan, SunBodyWithoutItsEmptyLine) {
    GuiFake gui;
    // Only a separator line or the end of the file directly behind the last part allows the
    // repair. Any other text leaves it open where the message ends, and the parts are given up.
    const struct {
        const char* name;
        std::string after;
        BodyScan result;
        const char* report;
    } cases[] = {
        {"the next separator", kNext, BodyScan::CONSUMED,
         "Fixing line count mismatch in message 1.\n"},
        {"the end of the file", "", BodyScan::CONSUMED,
         "Fixing line count mismatch in message 1.\n"},
        {"other text", "stray text\n" + kNext, BodyScan::GIVE_UP,
         "Line count mismatch in message 1.\n"},
        {"a NUL", std::string("\0From x\n", 8), BodyScan::GIVE_UP,
         "Line count mismatch in message 1.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gui.rec().printed.clear();
        auto l = load(kSunHeaders + "\n" + kSunParts, c.after);
        BodyScanResult r = scan(*l);
        EXPECT_EQ(r.result, c.result);
        // Compares only the end of what was printed, so the report has to be the last thing said,
        // whatever stands before it.
        EXPECT_EQ(gui.rec().printed.substr(gui.rec().printed.size() - std::strlen(c.report)),
                  c.report);
        if (r.result != BodyScan::CONSUMED) continue;
        // The missing line is only asked for through add_newline. The consumed count stays at the
        // bytes that really are in the file.
        EXPECT_TRUE(r.add_newline);
        EXPECT_EQ(r.consumed, kSunParts.size());
    }
}

// Wrong and hostile lengths and line counts of parts give the parts up and
// never take in the next message.
TEST(BodyScan, WrongPartLengthsAndLineCounts) {
    GuiFake gui;
    // The report depends on what the count runs into: a separator line, the end of the file, or
    // the rest of a line. In the last row the message's length 81 is exact: 24 and 23 bytes of
    // headers, an empty line, "abcdef\n" with 7 and the digits with 26. So the fault found is the
    // part's own length 3, which ends after "abc".
    const struct {
        const char* name;
        std::string message;
        const char* report;
        // Rows that leave this out are followed by another message.
        bool last_in_file = false;  // no message follows
    } cases[] = {
        {"a part length past the message",
         kSunHeaders + "\n----------\nX-Sun-Content-Length: 5000\n\nabc\n\n", "separator line"},
        {"a part length past the file",
         kSunHeaders + "\n----------\nX-Sun-Content-Length: 99999999\n\nabc\n\n", "separator line"},
        {"a part length past the end of the file",
         kSunHeaders +
             "\n----------\nX-Ov-Content-Type: default\nX-Sun-Content-Length: 99\n\nabc\n",
         "its parts could not be read", true},
        {"a line count past the message",
         kSunHeaders + "\n----------\nX-Sun-Content-Lines: 50\n\nabc\n\n", "separator line"},
        {"a length too short", kSunHeaders + "\n----------\nX-Sun-Content-Length: 2\n\nabcdef\n\n",
         "Content length mismatch in message 1.\n"},
        {"a length that ends before the line does",
         kSunHeaders + "\n----------\nX-Sun-Data-Type: default\nX-Ov-Content-Type: default\n"
                       "X-Sun-Content-Length: 2\n\nabcdef\n\n",
         "Line count mismatch in message 1.\n"},
        {"a text part's last line runs past its length",
         "X-Ov-Content-Type: multipart\nContent-Length: 81\n\n"
         "X-Ov-Content-Type: text\nX-Ov-Content-Length: 3\n\nabcdef\n"
         "0123456789012345678901234\n",
         "Content length mismatch in message 1.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gui.rec().printed.clear();
        auto l = load(c.message, c.last_in_file ? "" : kNext);
        EXPECT_EQ(scan(*l).result, BodyScan::GIVE_UP);
        EXPECT_NE(gui.rec().printed.find(c.report), std::string::npos) << gui.rec().printed;
    }
}

TEST(BodyScan, LegacyMultipartBodies) {
    GuiFake gui;
    // The first length, 6, takes in the newline of "abcde\n", while the second, 4, stops right
    // after "GIF8". The newline behind that belongs to the message but to no part.
    const std::string parts =
        "X-Ov-Content-Type: text\nX-Ov-Content-Length: 6\n\nabcde\n"
        "\n"
        "X-Ov-Content-Type: image/gif\nX-Ov-Content-Name: a;b`c\nX-Ov-Content-Length: 4\n\nGIF8"
        "\n";
    // The message's X-Lines of 10 used below counts each line of this body: the parts' headers,
    // the empty lines and the dashed line as well as the three lines of text.
    const std::string counted =
        "X-Ov-Content-Type: text\nX-Lines: 2\n\none\ntwo\n"
        "--\n"
        "X-Ov-Content-Type: text\nX-Lines: 1\n\nthree\n";
    const struct {
        const char* name;
        std::string headers;
        std::string body;
        std::vector<std::string> contents;
    } cases[] = {
        {"measured by its length",
         "X-Ov-Content-Type: multipart\nContent-Length: " + std::to_string(parts.size()) + "\n",
         parts,
         {"abcde\n", "GIF8"}},
        {"measured by its lines",
         "X-Ov-Content-Type: x-ov-multipart\nX-Lines: 10\n",
         counted,
         {"one\ntwo\n", "three\n"}},
        {"a MIME message of the legacy kind",
         "MIME-Version: 1.0\nContent-Type: x-ov-multipart\nX-Lines: 10\n",
         counted,
         {"one\ntwo\n", "three\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = load(c.headers + "\n" + c.body);
        BodyScanResult r = scan(*l);
        ASSERT_EQ(r.result, BodyScan::CONSUMED) << gui.rec().printed;
        EXPECT_EQ(r.consumed, c.body.size());
        std::vector<attach_rec*> p = l->parts();
        ASSERT_EQ(p.size(), c.contents.size());
        for (size_t i = 0; i < p.size(); ++i)
            EXPECT_EQ(l->at(p[i]->offset, p[i]->length), c.contents[i]);
        // The last case starts with the MIME flag set, because read_header_block sets it for
        // MIME-Version. The scan has to take it away again for a body of the legacy kind.
        EXPECT_FALSE(l->msg().m_flags & MIME);
    }
    // The unsafe name was made safe, the name as sent kept for the note
    // the detach gives.
    auto l = load(cases[0].headers + "\n" + parts);
    ASSERT_EQ(scan(*l).result, BodyScan::CONSUMED);
    EXPECT_EQ(l->parts()[1]->content_name, "a_b_c");
    EXPECT_EQ(l->parts()[1]->name_as_sent, "a;b`c");
    // The first part has no name header, so its name was made up and is marked as such.
    EXPECT_TRUE(l->parts()[0]->flags & AF_NAME_MADE_UP);

    // Parts with neither a length nor a line count cannot be split.
    ov_engine().engine_flags |= EF_WARNING;
    gui.rec().printed.clear();
    auto none = load("X-Ov-Content-Type: multipart\n\n" + parts);
    EXPECT_EQ(scan(*none).result, BodyScan::GIVE_UP);
    EXPECT_NE(gui.rec().printed.find("neither a length nor a line count"), std::string::npos);
    // Text where a dashed or empty line belongs.
    gui.rec().printed.clear();
    std::string stray = counted;
    // The replacement is as long as the dashed line, so the line count of 10 still holds and only
    // the text between the parts is at fault.
    stray.replace(stray.find("--\n"), 3, "xx\n");
    auto bad = load("X-Ov-Content-Type: x-ov-multipart\nX-Lines: 10\n\n" + stray);
    EXPECT_EQ(scan(*bad).result, BodyScan::GIVE_UP);
    EXPECT_NE(gui.rec().printed.find("text between its parts"), std::string::npos);
}

TEST(BodyScan, Rfc1154Bodies) {
    GuiFake gui;
    // Each count in the Encoding header covers an item's own lines and not the empty line behind
    // the item: 2, 3 and 1 lines with two empty ones between them. The last item only names a
    // dividing line, which is used up with the body but gives no part.
    const std::string body =
        "one\ntwo\n"
        "\n"
        "begin 644 x\nM\nend\n"
        "\n"
        "--- cut ---\n";
    auto l = load("Encoding: 2 text, 3 uuencode, 1 text boundary\n\n" + body);
    BodyScanResult r = scan(*l);
    ASSERT_EQ(r.result, BodyScan::CONSUMED) << gui.rec().printed;
    EXPECT_EQ(r.consumed, body.size());
    std::vector<attach_rec*> p = l->parts();
    ASSERT_EQ(p.size(), 2u);  // the boundary item does not stay
    EXPECT_EQ(l->at(p[0]->offset, p[0]->length), "one\ntwo\n");
    EXPECT_EQ(p[0]->lines, 2);
    EXPECT_EQ(l->at(p[1]->offset, p[1]->length), "begin 644 x\nM\nend\n");
    EXPECT_EQ(p[1]->type, "uuencode");

    // An item of type message begins with a header block of its own.
    const std::string forwarded = "hi\n\nSubject: old\nFrom: x@y\n\nline1\nline2\n";
    auto m = load("Encoding: 1 text, 2 message\n\n" + forwarded);
    r = scan(*m);
    ASSERT_EQ(r.result, BodyScan::CONSUMED) << gui.rec().printed;
    EXPECT_EQ(r.consumed, forwarded.size());
    p = m->parts();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(m->at(p[0]->offset, p[0]->length), "hi\n");
    EXPECT_EQ(m->at(p[1]->offset, p[1]->length), "line1\nline2\n");
}

// A pending stop request stops the scan: outside the windows once per 500
// lines, in the windows also at the start of each part.
TEST(BodyScan, AStopRequestStopsTheScan) {
    GuiFake gui;
    // 1200 lines are more than twice the 500 between two checks, so the stop request must be seen
    // outside the windows too.
    std::string long_body;
    for (int i = 0; i < 1200; ++i) long_body += "line\n";
    // The one-line body runs in both modes. Outside the windows it ends before the first check is
    // due and is consumed with the request still pending; in mode 2 the check at the start of its
    // part stops it.
    const struct {
        const char* name;
        int gui_mode;
        std::string body;
        BodyScan result;
    } cases[] = {
        {"a long body", 0, long_body, BodyScan::STOP},
        {"a short body", 0, "line\n", BodyScan::CONSUMED},
        {"a short body in the windows", 2, "line\n", BodyScan::STOP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = load(mime_message("", "--BB\n\n" + c.body + "--BB--\n"));
        ov_engine().gui_mode = c.gui_mode;
        var_words().intr_level = 0;
        // The request is made only after loading and anew for each case, so no case depends on
        // what the scan before it left in the flags.
        ov_engine().engine_flags |= EF_STOP;
        EXPECT_EQ(scan(*l).result, c.result);
    }
}

}  // namespace
