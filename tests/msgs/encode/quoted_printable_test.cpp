#include "msgs/encode/quoted_printable.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/outside_tool.h"
#include "support/test_util.h"

namespace {

using namespace std::string_literals;

std::string encode(std::string_view in, bool q_mode = false, std::size_t column = 0,
                   std::string_view line_end = "\n") {
    qp_encode_state st;
    st.q_mode = q_mode;
    st.column = column;
    st.charset = "iso-8859-1";
    std::string out;
    qp_encode_block(in, out, line_end, st);
    qp_encode_block({}, out, line_end, st);
    return out;
}

struct Decoded {
    std::string bytes;
    std::int64_t errors;
};

Decoded decode(std::string_view in, qp_mode mode = qp_mode::plain) {
    qp_decode_state st;
    st.mode = mode;
    Decoded d;
    d.errors = in.empty() ? 0 : qp_decode_block(in, d.bytes, st);
    d.errors += qp_decode_block({}, d.bytes, st);
    return d;
}

// Text with what quoted-printable must take care of: "From " and a lone dot
// at line starts, trailing blanks, 8-bit and control bytes, "=", lines long
// enough to need soft breaks (with and without spaces), and CR LF line ends.
const std::string fixture =
    "From the start of a line\n"
    ".\n"
    "trailing blanks   \n"
    "trailing tab\t\n"
    "8-bit: caf\xe9 \xc3\xa9t\xc3\xa9 \xff\x80 and control \x01\x7f\x1b bytes\n"
    "=equals= and _underscores_ ?= =?\n"
    "A long line of ordinary words that goes on well past the seventy-six columns "
    "that quoted-printable allows, so that it has to be broken softly, more than once "
    "in fact, because it is well over two hundred characters long by now.\n"s +
    std::string(75, 'x') + "From here on the soft break must not leave From at a line start\n" +
    std::string(150, 'y') + "\n" + std::string(40, '\xe9') + "\n" +
    "CR LF line\r\n"
    "blank before CR LF \r\n"
    "\n"
    "no line feed at the end ";

TEST(QpDecode, EscapesSoftBreaksAndErrors) {
    const struct {
        qp_mode mode;
        std::string_view in;
        std::string out;
        std::int64_t errors;
    } cases[] = {
        {qp_mode::plain, "a=3Db", "a=b", 0},
        {qp_mode::plain, "a=3db", "a=b", 0},
        {qp_mode::plain, "ab=\ncd", "abcd", 0},
        {qp_mode::plain, "ab=\r\ncd", "abcd", 0},  // soft break in CR LF text
        {qp_mode::plain, "line\r\nnext\n", "line\r\nnext\n", 0},
        // Soft breaks: the line may end in CR alone, and blanks before the
        // line end are transport padding.
        {qp_mode::plain, "ab=\rcd\r", "abcd\r", 0},
        {qp_mode::plain, "a=  \nb", "ab", 0},
        {qp_mode::plain, "a=\t \r\nb", "ab", 0},
        {qp_mode::plain, "a=\r", "a", 0},
        {qp_mode::plain, "a=\r\rb", "a\rb", 0},
        // An "=" that begins neither an escape nor a soft break stays, with
        // what follows it, and counts.
        {qp_mode::plain, "x=3\ny", "x=3\ny", 1},
        {qp_mode::plain, "=ZZx", "=ZZx", 1},
        {qp_mode::plain, "=g4", "=g4", 1},
        {qp_mode::plain, "=3=41", "=3A", 1},
        {qp_mode::plain, "a= x\n", "a= x\n", 1},
        {qp_mode::plain, "=4", "=4", 1},  // ends inside an escape
        {qp_mode::plain, "abc=", "abc=", 1},
        {qp_mode::plain, "a= ", "a= ", 1},
        {qp_mode::q_words, "=5_", "=5 ", 1},
        {qp_mode::plain, "a_b", "a_b", 0},
        {qp_mode::plain, "=00", "\0"s, 0},
        {qp_mode::q_words, "a_b=5F", "a b_", 0},
        {qp_mode::q_words, "=00x", "\0x"s, 1},  // a NUL is kept, but counted
        {qp_mode::strict, "=00", "\0"s, 1},
        {qp_mode::strict, "a_b", "a_b", 0},
    };
    for (const auto& c : cases) {
        const Decoded d = decode(c.in, c.mode);
        EXPECT_EQ(d.bytes, c.out) << c.in;
        EXPECT_EQ(d.errors, c.errors) << c.in;
    }
}

TEST(QpDecode, StringDecodesInPlace) {
    std::string s = "caf=E9 =3D ok=\n";
    EXPECT_EQ(qp_decode_string(s, s), 0);
    EXPECT_EQ(s, "caf\xe9 = ok");
    s = "bad=";
    EXPECT_EQ(qp_decode_string(s, s), 1);
    EXPECT_EQ(s, "bad=");
}

TEST(QpEncode, BodyEscapes) {
    const struct {
        std::string_view in, out;
    } cases[] = {
        {"From me\n", "=46rom me\n"},
        {".\n", "=2E\n"},
        {"a.b\n", "a.b\n"},
        {"a \nb", "a=20\nb"},
        {"a\t\n", "a=09\n"},
        {"a \r\n", "a=20\r\n"},  // trailing blank before CR LF
        {"end ", "end=20"},
        {"x\r\ny", "x\r\ny"},
        // A CR that does not begin a CR LF is no line end: it is escaped.
        {"a\rb", "a=0Db"},
        {"a\r", "a=0D"},
        {"a \rb", "a =0Db"},
        {"a\r\r\n", "a=0D\r\n"},
        {"a \r\r\n", "a =0D\r\n"},
        {"a=b\n", "a=3Db\n"},
        {"caf\xe9\x01\x7f", "caf=E9=01=7F"},
        {"a b", "a b"},
    };
    for (const auto& c : cases) EXPECT_EQ(encode(c.in), c.out) << c.in;
}

// Written with CR LF line ends, a CR LF of the text is one line end, and a
// LF alone becomes one too; its CR is not written twice.
TEST(QpEncode, CrLfLineEndsAreWrittenOnce) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"x\r\ny", "x\r\ny"},
        {"x\ny", "x\r\ny"},
        {"a \r\n", "a=20\r\n"},
        {"a\r\r\n", "a=0D\r\n"},
        {"a\r", "a=0D"},
        {"\r\n\r\n", "\r\n\r\n"},
        {std::string(80, 'x') + "\r\n",
         std::string(75, 'x') + "=\r\n" + std::string(5, 'x') + "\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(encode(c.in, false, 0, "\r\n"), c.out) << c.in;
}

TEST(QpEncode, QWordEscapes) {
    EXPECT_EQ(encode("a_b c", true, 20), "a=5Fb_c");
    EXPECT_EQ(encode("a\tb?=(x)\r", true, 20), "a=09b=3F=3D=28x=29=0D");
    EXPECT_EQ(encode("caf\xe9", true, 20), "caf=E9");
}

// No encoded line, soft-break "=" included, passes 76 characters; no line
// begins "From " or is a lone dot, even after a soft break; the text decodes
// back unchanged.
TEST(QpEncode, LinesStayWithinTheLimitAndDecodeBack) {
    const std::string out = encode(fixture);
    for (const auto& line : lines_of(out)) {
        const std::string bare =
            !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
        EXPECT_LE(bare.size(), 76u) << bare;
        EXPECT_NE(bare.rfind("From ", 0), 0u) << bare;
        EXPECT_NE(bare, ".");
        EXPECT_TRUE(bare.empty() || (bare.back() != ' ' && bare.back() != '\t')) << bare;
    }
    EXPECT_NE(out.find(std::string(75, 'x') + "=\n=46rom"), std::string::npos);
    const Decoded d = decode(out);
    EXPECT_EQ(d.errors, 0);
    EXPECT_EQ(d.bytes, fixture);
}

// Lines hold at most 76 characters, soft "=" included, whatever mix of bare
// CRs, blanks and escapes the text has, and every cutting decodes back.
TEST(QpEncode, BareCrsTakeTheirColumns) {
    const std::string crs(100, '\r');
    const std::string out = encode(crs);
    for (const auto& line : lines_of(out)) EXPECT_LE(line.size(), 76u) << line;
    EXPECT_EQ(out.substr(0, 6), "=0D=0D");

    std::mt19937 gen(5);
    static const char* const pieces[] = {"\r", "\r\n", " ", "\t", "x", "word", "=", "\xe9", "\n"};
    for (int round = 0; round < 200; ++round) {
        std::string text;
        while (text.size() < 300) text += pieces[gen() % std::size(pieces)];
        const std::string coded = encode(text);
        for (const auto& line : lines_of(coded)) {
            const std::size_t bare = !line.empty() && line.back() == '\r' ? line.size() - 1 : line.size();
            ASSERT_LE(bare, 76u) << line;
        }
        const Decoded d = decode(coded);
        ASSERT_EQ(d.errors, 0);
        ASSERT_EQ(d.bytes, text);
    }
}

// A space moves to the next line with a short word that would not fit; a
// long word is split by the limit instead.
TEST(QpEncode, ShortWordsMoveWholeLongWordsSplit) {
    const std::string out = encode(std::string(72, 'a') + " word " + std::string(30, 'b'));
    EXPECT_EQ(out, std::string(72, 'a') + "=\n word " + std::string(30, 'b'));
    // The word fits only without the room a soft break after it would need.
    EXPECT_EQ(encode(std::string(71, 'a') + " word more"), std::string(71, 'a') + "=\n word more");
    const std::string long_word = std::string(60, 'a') + " " + std::string(30, 'b');
    EXPECT_EQ(encode(long_word),
              std::string(60, 'a') + " " + std::string(14, 'b') + "=\n" + std::string(16, 'b'));
}

TEST(QpEncode, QModeReopensWordsOnLongLinesAndLineFeeds) {
    const std::string text =
        "Gr\xfc\xdf"
        "e aus K\xf6ln, " +
        std::string(80, 'z') + "\nzweite Zeile";
    const std::string out = encode(text, true, 20);
    const auto lines = lines_of(out);
    ASSERT_GE(lines.size(), 3u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i + 1 < lines.size()) {
            EXPECT_EQ(lines[i].substr(lines[i].size() - 2), "?=") << lines[i];
            // the caller's 20 columns come before the first line
            EXPECT_LE(lines[i].size() + (i == 0 ? 20 : 0), 76u) << lines[i];
        }
        if (i > 0) {
            EXPECT_EQ(lines[i].rfind(" =?iso-8859-1?Q?", 0), 0u) << lines[i];
        }
    }
    // Joined back, the words' texts decode to the text with its line feed
    // turned into the word boundary.
    std::string q;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string l = lines[i];
        if (i > 0) l = l.substr(std::string(" =?iso-8859-1?Q?").size());
        if (i + 1 < lines.size()) l = l.substr(0, l.size() - 2);
        q += l;
    }
    const Decoded d = decode(q, qp_mode::q_words);
    EXPECT_EQ(d.errors, 0);
    std::string joined = text;
    joined.erase(joined.find('\n'), 1);
    EXPECT_EQ(d.bytes, joined);
}

TEST(QpOutside, PythonQuopriDecodesOurs) {
    const std::string python = find_tool("python3");
    if (python.empty()) GTEST_SKIP() << "python3 is not installed";
    const ToolRun run =
        run_tool({python, "-c",
                  "import sys, quopri; "
                  "sys.stdout.buffer.write(quopri.decodestring(sys.stdin.buffer.read()))"},
                 encode(fixture));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, fixture);
}

// qprint writes CR LF line ends and "=" CR LF soft breaks; in text mode every
// line end of the input becomes CR LF, in binary mode CR and LF are escaped.
TEST(QpOutside, WeDecodeQprint) {
    const std::string qprint = find_tool("qprint");
    if (qprint.empty()) GTEST_SKIP() << "qprint is not installed";
    std::string crlf;
    for (std::size_t i = 0; i < fixture.size(); ++i) {
        if (fixture[i] == '\r' && i + 1 < fixture.size() && fixture[i + 1] == '\n') continue;
        if (fixture[i] == '\n') crlf += '\r';
        crlf += fixture[i];
    }
    const struct {
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {{qprint, "-e"}, crlf},
        {{qprint, "-e", "-b"}, fixture},
    };
    for (const auto& c : cases) {
        const ToolRun run = run_tool(c.args, fixture);
        ASSERT_EQ(run.status, 0);
        ASSERT_NE(run.output.find("=\r\n"), std::string::npos);
        const Decoded d = decode(run.output);
        EXPECT_EQ(d.errors, 0) << c.args.back();
        EXPECT_EQ(d.bytes, c.expected) << c.args.back();
    }
}

}  // namespace
