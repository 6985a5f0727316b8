// The display of MIME messages: the whole tree walked, text decoded and
// converted, the other parts listed with their decoded sizes; held against
// what Python's email package finds in real-looking mail.
#include "msgs/folder/part_display.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "general/strfmt.h"
#include "msgs/cmds/folder_open.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/copy_fixture.h"
#include "msgs/folder/copy_msg.h"
#include "msgs/folder/copy_opts.h"
#include "msgs/folder/dates.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder_fixture.h"
#include "msgs/mime/attach_types.h"
#include "msgs/mime/header_words.h"
#include "msgs/mime/mime_types.h"
#include "msgs/python_mail.h"
#include "shell/var_assign.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

std::string display(int n) {
    char* data = nullptr;
    size_t size = 0;
    // The stream sets data and size when it is flushed or closed, so the string can be built only
    // after fclose. The buffer then belongs to this function, which has to free it.
    FILE* fp = open_memstream(&data, &size);
    (void)copy_msg(n, fp, COPY_DISPLAY | COPY_DROP_SEPARATORS);
    std::fclose(fp);
    std::string out(data, size);
    std::free(data);
    return out;
}

class PartDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        msgs_install();
        // The decoder writes into an argument while the hook returns its text, so this wrapper
        // joins the two. Encoded words in a displayed header, such as a returned message's
        // Subject, would otherwise not come out as the tables expect.
        mime_hooks().decode_header_value = [](std::string_view value) {
            std::string out;
            decode_header_text(value, false, out);
            return out;
        };
        mime_hooks().decode_param_value = decode_param_text;
        // The expected texts are spelled out as UTF-8 bytes, \xc3\xa9 for an accented e, so the
        // charset is fixed here and does not hang on the locale of whoever runs the tests.
        set_header_display_charset("UTF-8");
    }
    // The body of the display of one MIME message (its header block and
    // body given), after the headers the display keeps.
    std::string body_of(const std::string& headers, const std::string& body) {
        // The text is one mailbox message: a separator line, the headers, an empty line, the body.
        // The headers passed in must end with a line end, since the "\n" added after them is what
        // makes the empty line.
        const std::string text =
            "From a@example.com Mon Jan  1 09:00:00 2024\nMIME-Version: 1.0\n" + headers + "\n" +
            body;
        msg_folder& f = fabricate_folder(dir_, {{text, OLD | HAD_STATUS | MIME}});
        const std::string out = display(0);
        // The folder is closed only after display has made its own copy of the output, because
        // display reads the message through the open folder.
        close_fabricated(f);
        f.mf_flags &= ~MF_IN_USE;  // the slot serves the next case
        f.mf_name.clear();
        // The first empty line ends the headers that the display keeps. If there is none, the
        // whole output is returned, so that a failed comparison shows all of it.
        const size_t blank = out.find("\n\n");
        return blank == std::string::npos ? out : out.substr(blank + 2);
    }

    GuiFake gui_;
    ScratchDir dir_;
};

// Builds the lines expected for a part that is listed and not shown. The size is that of the
// decoded body: eight base64 characters with two pads, as in the PDF row below, make 4 bytes. A
// null name or encoding leaves its piece out, and the closing bracket comes after the encoding
// line when there is one.
std::string listed(int number, const char* type, const char* name, long long size,
                   const char* encoding = nullptr) {
    std::string s = "\n" + catalogue_text(23720, number, type);
    if (name) s += std::string(" \"") + name + "\"";
    s += catalogue_text(23715, size);
    if (encoding) s += "\n" + catalogue_text(23722, encoding);
    return s + " ]\n";
}

// The line expected above a text part that follows something already shown; the first text of a
// message goes without it.
std::string heading(int number, const char* type) {
    return "\n" + catalogue_text(23721, number, type);
}

TEST_F(PartDisplay, WhatIsShownAndWhatIsListed) {
    struct Case {
        const char* what;
        std::string headers;
        std::string body;
        std::string shown;
    };
    // Shared by the rows whose outer level is a plain mixed multipart with boundary b.
    const std::string mixed = "Content-Type: multipart/mixed; boundary=b\n";
    // Numbers count the leaves in the order they stand, shown or not, so a plain text chosen after
    // an HTML alternative leaves the HTML as part 1. Containers take no number: in the forwarded
    // message the zip is 3, after "see below" and "inner text". The line end before a boundary
    // belongs to the boundary, so "<p>x</p>" has size 8. A charset notice comes once for a part,
    // however many bytes are replaced, and the base64 notice carries the count of bad characters,
    // one for the single "*".
    const Case cases[] = {
        {"single-part quoted-printable is decoded",
         "Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: "
         "quoted-printable\n",
         "accentu=E9 with a soft=\n break\n", "accentu\xc3\xa9 with a soft break\n"},
        {"single-part base64 text is shown",
         "Content-Type: text/plain; charset=utf-8\n"
         "Content-Transfer-Encoding: base64\n",
         "Y2Fmw6kgb2sK\n", "caf\xc3\xa9 ok\n"},
        {"8-bit ISO-8859-1 is converted", "Content-Type: text/plain; charset=ISO-8859-1\n",
         "\xe9t\xe9\n", "\xc3\xa9t\xc3\xa9\n"},
        {"an unknown charset shows U+FFFD, with one notice",
         "Content-Type: text/plain; charset=x-klingon\n", "a\xe9 b\xe9\n",
         "a\xef\xbf\xbd b\xef\xbf\xbd\n" + catalogue_text(23725, 1, "x-klingon")},
        {"bytes not valid in their charset, with one notice",
         "Content-Type: text/plain; charset=utf-8\n", "bad \xff\xfe\n",
         "bad \xef\xbf\xbd\xef\xbf\xbd\n" + catalogue_text(23724, 1, "utf-8")},
        {"a single HTML part is shown as its text", "Content-Type: text/html\n",
         "<p>hi</p>\n", "hi\n"},
        {"a single binary part is listed",
         "Content-Type: application/pdf; name=a.pdf\n"
         "Content-Transfer-Encoding: base64\n",
         "JVBERg==\n", listed(1, "application/pdf", "a.pdf", 4, "base64")},
        {"alternative: the plain choice, the HTML listed",
         "Content-Type: multipart/alternative; boundary=a\n",
         "--a\nContent-Type: text/html\n\n<p>x</p>\n--a\n\nplain\n--a--\n",
         listed(1, "text/html", nullptr, 8) + "plain\n"},
        {"alternative without plain text: the first text",
         "Content-Type: multipart/alternative; boundary=a\n",
         "--a\nContent-Type: image/png\n\nP\n--a\nContent-Type: text/html\n\n<p>x</p>\n--a--\n",
         listed(1, "image/png", nullptr, 1) + "x\n"},
        {"signed: the content, the signature listed",
         "Content-Type: multipart/signed; boundary=s; protocol=\"application/pgp-signature\"\n",
         "--s\nContent-Type: text/plain\nContent-Transfer-Encoding: quoted-printable\n\n"
         "signed =3D text\n--s\nContent-Type: application/pgp-signature; name=sig.asc\n\nSIG\n"
         "--s--\n",
         "signed = text\n" + listed(2, "application/pgp-signature", "sig.asc", 3)},
        {"alternative in mixed, and a second text with a heading", mixed,
         "--b\nContent-Type: multipart/alternative; boundary=a\n\n--a\n\nfirst\n--a\n"
         "Content-Type: text/html\n\nh\n--a--\n--b\n\nsecond\n--b--\n",
         "first\n" + listed(2, "text/html", nullptr, 1) + heading(3, "text/plain") + "second\n"},
        {"related: the root shown, the images listed",
         "Content-Type: multipart/related; boundary=r; start=\"<root@x>\"\n",
         "--r\nContent-Type: image/gif\nContent-ID: <img@x>\n\nG\n--r\n"
         "Content-Type: text/html\nContent-ID: <root@x>\n\n<p>see</p><img>\n--r--\n",
         listed(1, "image/gif", nullptr, 1) + "see\n"},
        {"a report: the text, the status, the returned message",
         "Content-Type: multipart/report; boundary=r\n",
         "--r\n\nnot delivered\n--r\nContent-Type: message/delivery-status\n\nAction: failed\n"
         "--r\nContent-Type: message/rfc822\n\nSubject: =?utf-8?q?r=C3=A9sum=C3=A9?=\n\n"
         "returned text\n--r--\n",
         "not delivered\n" + heading(2, "message/delivery-status") + "Action: failed\n\n" +
             catalogue_text(23726, "message/rfc822") + "Subject: r\xc3\xa9sum\xc3\xa9\n\n" +
             "returned text\n"},
        {"a forwarded message: its headers but those of its structure, then its parts", mixed,
         "--b\n\nsee below\n--b\nContent-Type: message/rfc822\n\nSubject: inner\n"
         "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=c\n\n--c\n\ninner text\n"
         "--c\nContent-Type: application/zip; name=z.zip\n\nPK\n--c--\n--b--\n",
         "see below\n\n" + catalogue_text(23726, "message/rfc822") + "Subject: inner\n\n" +
             "inner text\n" + listed(3, "application/zip", "z.zip", 2)},
        {"base64 damage is told beside what is shown",
         "Content-Type: text/plain\nContent-Transfer-Encoding: base64\n", "aGVs*bG8K\n",
         "hello\n" + catalogue_text(23723, 1, 1LL, "base64")},
    };
    for (const Case& c : cases) EXPECT_EQ(body_of(c.headers, c.body), c.shown) << c.what;
}

// HTML goes to the viewer the user's attachment types name for it (on its
// standard input, or as its file word), the message text never reaching a
// shell; without one, or when it fails, the built-in reading shows it.
TEST_F(PartDisplay, HtmlGoesToTheViewerTheUserNamed) {
    ASSERT_EQ(set_var("tmpdir", dir_.path()), 0);
    // The HTML is followed by a second part so that each row also shows the walk going on after
    // the viewer is done, whether it worked or failed.
    const std::string headers = "Content-Type: multipart/mixed; boundary=b\n";
    // The part's name would be a command to a shell.
    const std::string body =
        "--b\nContent-Type: text/html; charset=utf-8; name=\"$(touch pwned).html\"\n"
        "Content-Transfer-Encoding: quoted-printable\n\n"
        "<html><body><p>Your invoice <b>4711</b> from the caf=C3=A9.</p></body></html>\n"
        "--b\nContent-Type: application/pdf; name=i.pdf\n\nPDF\n--b--\n";
    const std::string pdf = listed(2, "application/pdf", "i.pdf", 3);
    // What the HTML reads as without a viewer: tags dropped, quoted-printable decoded. The rows
    // where a viewer cannot be used must end in exactly this text.
    const std::string builtin = "Your invoice 4711 from the caf\xc3\xa9.\n";
    struct Case {
        const char* what;
        const char* tool;  // a program the case needs, or null
        std::string line;  // the user's TYPE line, or empty
        std::string shown;
    };
    // The viewer is given the decoded body: tr raises the ASCII letters and leaves the two bytes
    // of the accented e alone, which shows that =C3=A9 was decoded first. A command without the
    // leading bar and without %s still gets the part on standard input. When a viewer fails, is
    // not found or is refused, a notice comes before the built-in reading; an engine command is
    // passed over with no notice.
    const Case cases[] = {
        {"none named: the built-in reading", nullptr, "", builtin + pdf},
        {"None: the built-in reading", nullptr, "TYPE text/html None None", builtin + pdf},
        {"on standard input", "tr", "TYPE text/html \"|tr a-z A-Z\" None",
         "<HTML><BODY><P>YOUR INVOICE <B>4711</B> FROM THE CAF\xc3\xa9.</P></BODY></HTML>\n" + pdf},
        {"as its file word", "sed", "TYPE text/html \"sed -n -e s/invoice/bill/p %s\" None",
         "<html><body><p>Your bill <b>4711</b> from the caf\xc3\xa9.</p></body></html>\n" + pdf},
        {"on standard input without the mark", "tr", "TYPE text/html \"tr a-z A-Z\" None",
         "<HTML><BODY><P>YOUR INVOICE <B>4711</B> FROM THE CAF\xc3\xa9.</P></BODY></HTML>\n" + pdf},
        {"w3m", "w3m", "TYPE text/html \"w3m -dump -T text/html -I utf-8 -O utf-8 -cols 40\" None",
         "Your invoice 4711 from the caf\xc3\xa9.\n\n" + pdf},
        {"lynx", "lynx",
         "TYPE text/html \"lynx -dump -force_html -assume_charset=utf-8 "
         "-display_charset=utf-8 %s\" None",
         "   " + builtin + pdf},
        {"a viewer that fails: said, then the built-in reading", "false",
         "TYPE text/html \"|false\" None", catalogue_text(23727, 1, "false", 1) + builtin + pdf},
        {"a viewer that is not there", nullptr, "TYPE text/html \"|no-such-viewer-here\" None",
         catalogue_text(23728, 1, "no-such-viewer-here", std::strerror(ENOENT)) + builtin + pdf},
        {"a viewer whose output is its own pipe is refused", nullptr,
         "TYPE text/html \"|w3m -dump|\" None",
         catalogue_text(23714, 1, ("text/html: " + catalogue_text(23592)).c_str()) + builtin + pdf},
        {"an engine command is no viewer of text", nullptr, "TYPE text/html \":folder -r %s\" None",
         builtin + pdf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only this row is left out when its program is missing. GTEST_SKIP would return from the
        // whole test and drop the rows that need no program.
        if (c.tool && find_tool(c.tool).empty()) {
            std::printf("%s is not installed: that case is skipped\n", c.tool);
            continue;
        }
        // Reloading drops the line applied by the row before; without it an earlier viewer would
        // still be in force for a row that names none.
        reload_attach_types();
        if (!c.line.empty()) apply_attach_types_line(c.line);
        EXPECT_EQ(body_of(headers, body), c.shown);
    }
    // The attachment types outlive this test, so the last row's viewer is removed before other
    // tests run.
    reload_attach_types();
    // The part's name asks for a file in the working directory. Had a shell read that name in any
    // of the rows, the file would be there now.
    EXPECT_NE(::access("pwned", F_OK), 0);
}

TEST_F(PartDisplay, EveryLeafIsVisitedOnce) {
    // Five leaves sit in nested containers: one and two in an alternative, three and four in a
    // signed multipart inside an attached message, and five directly in the outer mixed part.
    const std::string text =
        "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: multipart/alternative; "
        "boundary=a\n\n--a\n\none\n--a\nContent-Type: text/html\n\ntwo\n--a--\n--b\n"
        "Content-Type: message/rfc822\n\nContent-Type: multipart/signed; boundary=s\n\n--s\n\n"
        "three\n--s\n\nfour\n--s--\n--b\nContent-Type: image/gif\n\nfive\n--b--\n";
    // Serves the parser and the display from the string in memory, giving fewer bytes than asked
    // near the end and 0 past it. It holds the text by reference, so the text has to outlive each
    // use of it.
    const byte_reader read = [&text](int64_t offset, char* buf, size_t n) -> int64_t {
        const size_t at = static_cast<size_t>(offset);
        // This test must come before the subtraction below, which is unsigned and would wrap to a
        // huge length for an offset past the end.
        if (at >= text.size()) return 0;
        const size_t got = std::min(n, text.size() - at);
        std::memcpy(buf, text.data() + at, got);
        return static_cast<int64_t>(got);
    };
    const mime_tree tree = mime_tree_parse(read, 0, static_cast<int64_t>(text.size()));
    ASSERT_EQ(tree.leaves.size(), 5u);
    std::string shown;
    part_display_hooks hooks;
    hooks.emit = [&](std::string_view line) {
        shown.append(line);
        return true;
    };
    // The tree is passed together with the reader it was parsed from, so that the offsets in the
    // one fit the bytes of the other.
    const part_display_result r = display_parts(tree, read, hooks);
    EXPECT_FALSE(r.stopped);
    // The HTML alternative, part 2, is in the list although the plain one is preferred: a part
    // that is only listed counts as visited.
    EXPECT_EQ(r.visited, (std::vector<int>{1, 2, 3, 4, 5}));

    // Asked to stop, the walk stops.
    int lines = 0;
    // The first call gives 1 < 2 and goes on, the second gives 2 < 2 and asks to stop. A count of
    // exactly 2 afterwards shows that nothing more was emitted once the hook had said no.
    hooks.emit = [&](std::string_view) { return ++lines < 2; };
    const part_display_result cut = display_parts(tree, read, hooks);
    EXPECT_TRUE(cut.stopped);
    EXPECT_EQ(lines, 2);
}

// For every message of the fixture mailbox, the display shows the text of
// every text/plain part Python finds, decoded and converted, and lists the
// parts it does not show with their sizes once decoded.
TEST_F(PartDisplay, ShowsEveryPlainTextPythonFinds) {
    const std::string python = find_tool("python3");
    if (python.empty()) GTEST_SKIP() << "python3 is not installed";
    const std::string mbox = dir_.path() + "/fixture.mbox";
    ASSERT_TRUE(make_python_mail(python, {mbox}));
    const std::vector<PythonLeaf> leaves = python_leaves(python, mbox);
    msg_folder* f = open_folder_path(mbox, true, nullptr);
    ASSERT_NE(f, nullptr);
    int texts = 0;
    for (int m = 1; m <= f->mf_group.msg_cnt; ++m) {
        // Python's message numbers start at 1 and display takes an index from 0.
        const std::string shown = display(m - 1);
        for (const PythonLeaf& l : leaves) {
            if (l.msg != m) continue;
            const std::string what = str_format("message %d part %d", m, l.part);
            if (l.has_text) {
                ++texts;
                // Line by line: the display puts a line end after a last line
                // that has none.
                std::istringstream lines(l.text);
                std::string line;
                size_t at = 0;
                while (std::getline(lines, line)) {
                    // Each search starts where the last match ended, so the lines must appear in
                    // Python's order and not merely somewhere. A line that is not found leaves the
                    // position alone, and the lines after it are still looked for.
                    const size_t found = shown.find(line + "\n", at);
                    EXPECT_NE(found, std::string::npos) << what << ": " << line << "\n" << shown;
                    if (found != std::string::npos) at = found + line.size();
                }
            } else if (l.size != "-" && l.type.rfind("text/", 0) != 0) {
                // Put together without the line start, the encoding line and the closing bracket
                // that listed() adds, so that it is found whether or not the part names an
                // encoding.
                const std::string line = catalogue_text(23720, l.part, l.type.c_str()) +
                                         (l.name == "-" ? "" : " \"" + l.name + "\"") +
                                         catalogue_text(23715, std::stoll(l.size));
                EXPECT_NE(shown.find(line), std::string::npos) << what << "\n" << shown;
            }
        }
        // This is the quoted-printable form of an accented e in ISO-8859-1; finding it would mean
        // that a body was printed undecoded.
        EXPECT_EQ(shown.find("=E9"), std::string::npos) << "message " << m << "\n" << shown;
    }
    // A fixed total keeps the test from passing on nothing: with no leaves or no messages the
    // loops above would check nothing and still succeed.
    EXPECT_EQ(texts, 14) << "every text/plain leaf of the fixture";
}

}  // namespace

namespace {

// The reading script hands over its cells in hex, so a tab or a line end inside a text cannot be
// taken for the end of a cell or a line.
std::string unhex_cell(const std::string& hex) {
    return unhex(hex);
}

// One message per fault of real mail, shown as a reader expects and as
// Python's email package reads it: its decoded Subject and sender's name,
// and every word of the text it would show, in order.
TEST_F(PartDisplay, RealMailShapesAgreeWithPython) {
    struct Case {
        const char* what;
        std::string headers;  // after From: and Subject:, with Content-Type
        std::string body;
        std::vector<std::string> shown;      // texts the display holds
        std::vector<std::string> not_shown;  // and texts it must not
        // The members with defaults stand last, so a row that has nothing special in them can
        // simply stop early.
        std::string subject = "Note";
        std::string from = "Ann <ann@example.com>";
        // Python reads the text as we show it (it neither reflows flowed
        // text nor reads a transfer encoding with a comment).
        bool python_text = true;
    };
    // With delsp the space that marks a soft break is deleted, so "wo \nrd" joins to "word", while
    // "word.  \nNext" has two spaces and keeps one. Quoted lines of equal depth join under one
    // ">>". The boundary b%2D1 has to be percent-decoded to b-1 before any part is found. White
    // space between two encoded words is dropped, so the folded subject reads as one line. The
    // literal for the name with accents is cut in two because a hex escape would take the
    // following "a" as one more digit.
    const Case cases[] = {
        {"HTML letter with a PDF in a mixed multipart",
         "Content-Type: multipart/mixed; boundary=b\n",
         "--b\nContent-Type: text/html; charset=utf-8\n\n<html><body><p>Your invoice is "
         "attached.</p><p>Total: 12&nbsp;&euro;</p></body></html>\n--b\nContent-Type: "
         "application/pdf; name=inv.pdf\nContent-Transfer-Encoding: base64\n\nJVBERg==\n--b--\n",
         {"Your invoice is attached.\n", "Total: 12 \xe2\x82\xac\n", "inv.pdf"},
         {"<p>", "[ Part 1 (text/html)"}},
        {"a patch after the letter", "Content-Type: multipart/mixed; boundary=b\n",
         "--b\n\nThe fix:\n--b\nContent-Type: text/x-diff; name=fix.diff\n\n--- a\n+++ b\n"
         "+added line\n--b\nContent-Type: text/csv\nContent-Disposition: inline\n\na,b\n--b--\n",
         {"The fix:\n", "+added line\n", "a,b\n"},
         {}},
        {"a folded encoded subject", "Content-Type: text/plain\n", "body\n",
         {"Subject: \xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xd0\xb4\xd0\xb2\xd0\xb0\n"},
         {"=?utf-8"},
         "=?utf-8?B?0J/RgNC40LLQtdGC?=\n =?utf-8?B?INC00LLQsA==?="},
        {"a quoted encoded display name", "Content-Type: text/plain\n", "body\n",
         {"Jos\xc3\xa9 Garc\xc3\xad" "a"},
         {"=?ISO"},
         "Note",
         "\"=?ISO-8859-1?Q?Jos=E9_Garc=EDa?=\" <jose@example.com>"},
        {"an RFC 2231 boundary", "Content-Type: multipart/mixed; boundary*=''b%2D1\n",
         "--b-1\n\nfirst part\n--b-1\nContent-Type: image/png\n\nPNG\n--b-1--\n",
         {"first part\n", "image/png"},
         {"--b-1"}},
        {"CR LF inside base64 text",
         "Content-Type: text/plain; charset=us-ascii\nContent-Transfer-Encoding: base64\n",
         "bGluZSBvbmUNCmxpbmUgdHdvDQo=\n", {"line one\nline two\n"}, {"\r"}},
        {"format=flowed with delsp",
         "Content-Type: text/plain; charset=utf-8; format=flowed; delsp=yes\n",
         "A split wo \nrd is one word.  \nNext line.\n>> quoted and  \n>> flowed\n",
         {"A split word is one word. Next line.\n", ">> quoted and flowed\n"},
         {"wo rd"},
         "Note",
         "Ann <ann@example.com>",
         false},
        {"a transfer encoding with a comment",
         "Content-Type: text/plain\nContent-Transfer-Encoding: base64 (encoded)\n",
         "ZGVjb2RlZCB0ZXh0Cg==\n",
         {"decoded text\n"},
         {"ZGVj"},
         "Note",
         "Ann <ann@example.com>",
         false},
        {"a charset alias iconv lacks", "Content-Type: text/plain; charset=ks_c_5601-1987\n",
         unhex("bec8b3e7c7cfbcbcbfe4") + "\n",
         {"\xec\x95\x88\xeb\x85\x95\xed\x95\x98\xec\x84\xb8\xec\x9a\x94\n"},
         {"\xef\xbf\xbd"}},
    };
    std::string mbox_text;
    // All rows go into a single mailbox, in order, so that Python reads the same file and row i is
    // message i. The "\n" after each body gives the empty line that stands before the next
    // separator. The date is the same in each, in 12-hour form with a zone name.
    for (const Case& c : cases)
        mbox_text += "From ann@example.com Mon Jan  1 09:00:00 2024\nFrom: " + c.from +
                     "\nSubject: " + c.subject +
                     "\nDate: Tue, 29 Dec 2026 06:09:22 PM EDT\nMIME-Version: 1.0\n" + c.headers +
                     "\n" + c.body + "\n";
    const std::string mbox = dir_.write("shapes.mbox", mbox_text);
    msg_folder* f = open_folder_path(mbox, true, nullptr);
    ASSERT_NE(f, nullptr);
    // If a message were split or two were joined, each row after it would be compared with the
    // wrong output, so the count is settled first.
    ASSERT_EQ(f->mf_group.msg_cnt, static_cast<int>(std::size(cases)));
    std::vector<std::string> shown;
    for (size_t i = 0; i < std::size(cases); ++i) {
        shown.push_back(display(static_cast<int>(i)));
        const Case& c = cases[i];
        for (const std::string& s : c.shown)
            EXPECT_NE(shown[i].find(s), std::string::npos) << c.what << ": " << s << "\n"
                                                           << shown[i];
        // These are mostly raw forms, such as a tag, an encoded word or a boundary line, which
        // would show that a decoding step was left out even where the wanted text is also present.
        for (const std::string& s : c.not_shown)
            EXPECT_EQ(shown[i].find(s), std::string::npos) << c.what << ": " << s << "\n"
                                                           << shown[i];
        // The 12-hour date: 18:09:22 EDT, 22:09:22 UTC.
        EXPECT_EQ(packed_date_seconds(std::string(f->mf_msgs[i].m_date_sent)), 1798582162)
            << c.what;
    }

    const std::string python = find_tool("python3");
    // The checks against fixed texts have run by now; without Python only the comparison with its
    // reading is lost.
    if (python.empty()) GTEST_SKIP() << "python3 is not installed";
    const ToolRun run = run_tool(
        {python, std::string(OV_TEST_DATA_DIR) + "/display/python_reading.py", mbox}, "");
    ASSERT_EQ(run.status, 0);
    std::istringstream lines(run.output);
    std::string line;
    size_t m = 0;
    // One output line belongs to one message. m goes up only after a line has been handled, so the
    // check after the loop finds an output that ended too early.
    for (; std::getline(lines, line) && m < shown.size(); ++m) {
        const strvec cells = vec_split(line, "\t", false);
        // The cells are the subject, the sender's name and the text, in that order.
        ASSERT_EQ(cells.size(), 3u);
        const std::string what = cases[m].what;
        EXPECT_NE(shown[m].find(unhex_cell(cells[0])), std::string::npos)
            << what << ": the subject Python reads\n" << shown[m];
        EXPECT_NE(shown[m].find(unhex_cell(cells[1])), std::string::npos)
            << what << ": the name Python reads\n" << shown[m];
        // Subject and name are compared for every row; only the body is passed over where Python
        // is known to read it differently.
        if (!cases[m].python_text) continue;
        // Comparing word by word leaves out differences in line breaks and spacing between the two
        // readings, while the moving start position still holds the words to their order.
        std::istringstream words(unhex_cell(cells[2]));
        size_t at = 0;
        for (std::string w; words >> w;) {
            const size_t found = shown[m].find(w, at);
            EXPECT_NE(found, std::string::npos) << what << ": " << w << "\n" << shown[m];
            if (found != std::string::npos) at = found + w.size();
        }
    }
    EXPECT_EQ(m, shown.size());
}

}  // namespace

namespace {

// A directory folder's messages copied to a mailbox file are read back by
// other programs as the messages they are, every byte of each kept.
// Over a corpus of mail in the shapes real mail takes, every message that
// holds text a reader is shown (text/plain, text/html, a text part inline)
// prints that text readably: the words Python's email package reads there,
// in their order, and no raw tag, encoded word or block of base64 in any
// message.
TEST_F(PartDisplay, ACorpusOfRealShapesPrintsReadableText) {
    const std::string mbox = std::string(OV_TEST_DATA_DIR) + "/display/readable.mbox";
    msg_folder* f = open_folder_path(mbox, true, nullptr);
    ASSERT_NE(f, nullptr);
    const int count = f->mf_group.msg_cnt;
    // The expected count is tied to the data file: a message added to the corpus needs this number
    // changed too.
    ASSERT_EQ(count, 18);
    const std::regex tag(
        "</?(html|head|body|p|div|span|br|table|tr|td|h[1-6]|a|b|em|strong|"
        "img|ul|ol|li|font|style|script|meta|o:p)( [^>]*)?/?>",
        std::regex::icase);
    // Matches the form =?charset?B?text?= or its Q variant, which should be gone from headers once
    // they are decoded.
    const std::regex encoded_word("=\\?[^? ]+\\?[bBqQ]\\?[^? ]*\\?=");
    // A whole line of 40 or more characters from the base64 alphabet. Ordinary prose does not
    // match, as its spaces break the run.
    const std::regex base64_block("(^|\n)[A-Za-z0-9+/]{40,}={0,2}\n");
    std::vector<std::string> shown;
    for (int i = 0; i < count; ++i) {
        // The outputs are kept so that the comparison with Python further down reads the same text
        // that was searched for raw forms here.
        shown.push_back(display(i));
        const std::string& s = shown.back();
        EXPECT_FALSE(std::regex_search(s, tag)) << "message " << i + 1 << ": a tag\n" << s;
        EXPECT_FALSE(std::regex_search(s, encoded_word))
            << "message " << i + 1 << ": an encoded word\n"
            << s;
        EXPECT_FALSE(std::regex_search(s, base64_block)) << "message " << i + 1 << ": base64\n"
                                                         << s;
    }

    const std::string python = find_tool("python3");
    if (python.empty()) GTEST_SKIP() << "python3 is not installed";
    const ToolRun run =
        run_tool({python, std::string(OV_TEST_DATA_DIR) + "/display/python_reading.py", mbox}, "");
    ASSERT_EQ(run.status, 0);
    std::istringstream lines(run.output);
    std::string line;
    int m = 0;
    int with_text = 0;
    for (; std::getline(lines, line) && m < count; ++m) {
        // A message with no text to show has an empty last cell.
        const strvec cells = vec_split(line, "\t", false);
        ASSERT_TRUE(cells.size() == 2 || cells.size() == 3);
        const std::string& s = shown[static_cast<size_t>(m)];
        // For a message with only two cells the stream is empty, the loop below finds no word, and
        // the message is not counted among those with text.
        std::istringstream words(cells.size() == 3 ? unhex_cell(cells[2]) : std::string());
        size_t at = 0;
        bool any = false;
        for (std::string w; words >> w;) {
            any = true;
            const size_t found = s.find(w, at);
            EXPECT_NE(found, std::string::npos) << "message " << m + 1 << ": " << w << "\n" << s;
            if (found != std::string::npos) at = found + w.size();
        }
        with_text += any ? 1 : 0;
    }
    // Fewer lines from Python than messages would leave the last ones uncompared.
    EXPECT_EQ(m, count);
    // One message holds nothing but a PDF.
    EXPECT_EQ(with_text, count - 1);
}

TEST_F(PartDisplay, DirectoryMessagesCopiedToAMailboxReadElsewhere) {
    const std::string dir = dir_.path() + "/mh";
    // The directory has to exist before the two message files are written into it.
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    // Has a Return-Path and a Date from which the separator line can be made, and a body whose own
    // last line is empty, which must not be lost against the empty line between messages.
    const std::string one =
        "Return-Path: <alice@example.org>\nFrom: Alice <alice@example.org>\nSubject: one\n"
        "Date: Tue, 29 Dec 2026 16:41:42 +0000\n\nends in an empty line\n\n";
    // Has neither Return-Path nor Date, and its body starts with "From ", which a mailbox reader
    // would take for the start of another message if it were copied as it is.
    const std::string two = "From: bob@example.net\nSubject: two\n\nFrom here on\n";
    (void)dir_.write("mh/1", one);
    (void)dir_.write("mh/2", two);
    msg_folder* f = open_folder_path(dir, true, nullptr);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->mf_group.msg_cnt, 2);
    const std::string out = dir_.path() + "/saved.mbox";
    FILE* fp = std::fopen(out.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    for (int n = 0; n < 2; ++n) {
        ASSERT_TRUE(copy_msg(n, fp, COPY_TO_MAILBOX | COPY_ALL_HEADERS).ok());
        // The empty line between messages is written here, after each copy, and so comes on top of
        // the one that ends the first body.
        std::fputs("\n", fp);
    }
    // Closing writes out what is still buffered; the file is read back next and then handed to
    // other programs.
    std::fclose(fp);
    const std::string saved = ScratchDir::read(out);
    // Searching backwards from position 0 can match only at the start, so this asks that the file
    // begins with the separator. The address comes from Return-Path and the time from Date.
    EXPECT_EQ(saved.rfind("From alice@example.org Tue Dec 29 16:41:42 2026\n", 0), 0u) << saved;
    // The sender comes from the From: header here. The time is left out of the check because this
    // message has no date to compare it with.
    EXPECT_NE(saved.find("\nFrom bob@example.net "), std::string::npos) << saved;
    // The body line is quoted with ">", which keeps it from being read as a third message.
    EXPECT_NE(saved.find("\n>From here on\n"), std::string::npos) << saved;

    // No skip here: formail can check the file without Python, so a missing interpreter should not
    // end the test.
    const std::string python = find_tool("python3");
    if (!python.empty()) {
        const ToolRun py = run_tool(
            {python, "-c",
             "import mailbox,sys\n"
             "for m in mailbox.mbox(sys.argv[1]):\n"
             "    sys.stdout.write(m.get_from() + '|' + m.get_payload().encode().hex() + '\\n')\n",
             out},
            "");
        ASSERT_EQ(py.status, 0);
        const std::string body_one = "ends in an empty line\n\n";
        EXPECT_NE(py.output.find("alice@example.org Tue Dec 29 16:41:42 2026|"),
                  std::string::npos)
            << py.output;
        // The body is compared in hex, as the script prints it. Only its beginning is searched
        // for, right after the "|", so one more line end behind it does no harm.
        std::string hex;
        // The byte is taken as unsigned, since a negative char would be widened with its sign and
        // print as more than two digits.
        for (unsigned char c : body_one) hex += str_format("%02x", c);
        // Python's reader keeps the blank line before the next separator
        // with the message: the body's own empty line is the one before it.
        EXPECT_NE(py.output.find("|" + hex), std::string::npos) << py.output;
        // One line for each message, so the quoted "From " line did not start a third.
        EXPECT_EQ(std::count(py.output.begin(), py.output.end(), '\n'), 2);
    }
    if (const std::string formail = find_tool("formail"); !formail.empty()) {
        // formail runs the echo once for each message it splits off, so two lines of "x" mean two
        // messages.
        const ToolRun split = run_tool({formail, "-s", "echo", "x"}, saved);
        EXPECT_EQ(split.output, "x\nx\n");
    }
    // mutt, on a terminal of its own, counts the messages in its index.
    if (const std::string mutt = find_tool("mutt"); !mutt.empty() && !python.empty()) {
        // mutt needs a terminal, which the Python script gives it; that is why this check asks for
        // both programs.
        const ToolRun index =
            run_tool({python, std::string(OV_TEST_DATA_DIR) + "/../support/mutt_index.py", mutt,
                      out, dir_.path() + "/mutt-home"},
                     "");
        EXPECT_EQ(index.status, 0) << index.output;
        EXPECT_EQ(index.output, "2\n");
        // Opening the mailbox in mutt must leave every byte as it was; a difference would mean
        // that mutt had rewritten the file.
        EXPECT_EQ(ScratchDir::read(out), saved);
    }
}

}  // namespace
