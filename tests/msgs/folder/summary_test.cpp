/*
 * Checks how a message is turned into summary text, from single format letters up to whole listing
 * lines. format_summary takes its format from the variable summary_fmt and puts nine characters of
 * number and status in front, while format_hdr_fmt is handed its format and adds no such prefix.
 * Neither is given a folder, so a test that needs messages first opens a mailbox or fabricates a
 * folder to make it current. Variables and the display character set are shared state too and have
 * to be set before the text is expanded. Message numbers passed to both functions count from 0,
 * though the number shown counts from 1.
 */
#include "msgs/folder/summary.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "msgs/folder_fixture.h"
#include "msgs/mbox_fixture.h"
#include "msgs/folder/folder_format.h"
#include "msgs/mime/header_words.h"
#include "shell/var_assign.h"
#include "support/outside_tool.h"

namespace {

// Holds both the mailbox and the script that works out the expected lines from it.
const std::string data_dir = std::string(OV_TEST_DATA_DIR) + "/summaries";

// A newline at the very end adds no empty line, so output of twenty lines gives exactly 20
// entries.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The 20 messages of the fixture, each summary as Python's email package
// reads the message.
TEST(Summary, DefaultFormatMatchesPython) {
    // Without Python there is nothing to compare with, so the test is skipped rather than failed.
    const std::string python = find_tool("python3");
    if (python.empty()) GTEST_SKIP() << "needs python3";
    GuiFake gui;
    set_header_display_charset("UTF-8");
    const std::string box = data_dir + "/twenty.mbox";
    msg_folder* f = open_folder_path(box, true, nullptr);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->mf_group.msg_cnt, 20);
    const ToolRun run = run_tool({python, data_dir + "/summaries_peer.py", box}, "");
    ASSERT_EQ(run.status, 0);
    const std::vector<std::string> want = lines_of(run.output);
    // Has to stop the test on a mismatch, since the loop below indexes want up to 19 unchecked.
    ASSERT_EQ(want.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(format_summary(i), want[static_cast<size_t>(i)]) << i + 1;
}

// The name also becomes part of the test's name, so it must be unique in the table and made of
// letters and digits.
struct FormatCase {
    const char* name;
    int msg;  // 1-based
    const char* format;
    const char* want;
};

class SummaryFormat : public ::testing::TestWithParam<FormatCase> {};

// Three messages; the first has 3 lines.
const char* const three[] = {
    "From: Ann Example <ann@example.org>\nTo: Bob <bob@example.org>, carl@example.org\n"
    "Subject: Re: (Fwd) hello there\nDate: Tue, 2 Jan 2024 14:05:09 +0100\nX-Custom: "
    "=?utf-8?q?J=C3=B6rg?=",
    "From: hub!site!user\nSubject: bang path\nDate: Wed, 3 Jan 2024 01:02:03 -0500\nMessage-Id: "
    "<id@x>",
    "From: \"Long\" <a!b!c!dave@example.com>\nSubject: "
    "0123456789012345678901234567890123456789\nDate: 1 Feb 99 00:00:00 GMT",
};

TEST_P(SummaryFormat, Expands) {
    const FormatCase& c = GetParam();
    MboxTest box;
    set_header_display_charset("UTF-8");
    std::string text;
    // The right side is evaluated before it is appended, so text is still empty for the first
    // message, which gets no body; the other two get a body line "x".
    for (const char* h : three) text += mbox_sep() + h + "\n\n" + (text.empty() ? "" : "x\n");
    msg_folder* f = box.open(text);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->mf_group.msg_cnt, 3);
    // Seven lines are the separator, five headers and the blank line. The cases that expand %l
    // rely on this number.
    ASSERT_EQ(f->mf_msgs[0].m_lines, 7);
    EXPECT_EQ(format_hdr_fmt(c.msg - 1, c.format, false), c.want);
}

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

// A width both pads and cuts, a precision just cuts, and a minus moves the text to the right, the
// reverse of printf. "%-6.2n" cuts "Ann Example" to "An" and puts four blanks before it. A bang
// path that is too long loses hosts from the left: "hub!site!user" has 13 characters, so for
// "%10a" it becomes "site!user" and one blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, SummaryFormat,
    ::testing::Values(FormatCase{"DefaultFormat", 1, "%22n %M %-2N %T (%l) %.23s",
                                 "Ann Example            Jan  2  2:05pm (7) Re: (Fwd) hello there"},
                      FormatCase{"WidthPadsLeftJustified", 1, "[%5l]", "[7    ]"},
                      FormatCase{"MinusJustifiesRight", 1, "[%-5l]", "[    7]"},
                      FormatCase{"WidthAlsoCuts", 1, "[%4n]", "[Ann ]"},
                      FormatCase{"PrecisionAloneCuts", 1, "[%.3s]", "[Re:]"},
                      FormatCase{"WidthAndPrecision", 1, "[%-6.2n]", "[    An]"},
                      FormatCase{"TabAtColumnEightWritesEight", 1, "12345678\\tx",
                                 "12345678        x"},
                      FormatCase{"TabToNextStop", 1, "ab\\tc", "ab      c"},
                      FormatCase{"BackslashEscapes", 1, "a\\nb\\%\\\\", "a\nb%\\"},
                      FormatCase{"PercentSign", 1, "100%%", "100%"},
                      FormatCase{"UnknownLetterGivesNothing", 1, "[%q]", "[]"},
                      FormatCase{"AuthorParts", 1, "%a|%f|%n|%u",
                                 "ann@example.org|Ann Example <ann@example.org>|Ann Example|ann"},
                      FormatCase{"BangPathUser", 2, "%a|%n|%u", "hub!site!user|hub!site!user|user"},
                      FormatCase{"ShortenedPathKeepsTheUser", 2, "[%10a]", "[site!user ]"},
                      FormatCase{"ShortenedFullText", 3, "[%12f]", "[c!dave@examp]"},
                      FormatCase{"QuotesLeaveTheName", 3, "%n", "Long"},
                      FormatCase{"Recipients", 1, "%t", "Bob <bob@example.org>, carl@example.org"},
                      FormatCase{"SubjectWithoutPrefixes", 1, "%S", "hello there"},
                      FormatCase{"SizeAndId", 2, "%i", "<id@x>"},
                      FormatCase{"DateParts", 1, "%D %W %M %m %N %Y %y %T %Z",
                                 "Tue Tue Jan 1 2 2024 24  2:05pm +0100"},
                      FormatCase{"WholeDate", 2, "%d", "Jan  3,  1:02am"},
                      FormatCase{"TwoDigitYear", 3, "%Y %y", "1999 99"},
                      FormatCase{"HeaderByName", 1, "[%?x-custom?]", "[J\xc3\xb6rg]"},
                      FormatCase{"MissingHeaderIsEmpty", 1, "[%?x-none?]", "[]"},
                      FormatCase{"HeaderNameToTheEnd", 1, "[%?subject", "[Re: (Fwd) hello there"},
                      FormatCase{"NestedFormat", 1, "<%{%n: %S%}>", "<Ann Example: hello there>"},
                      FormatCase{"NestedFormatInAField", 1, "%8{%n%}|%-6{%l%}", "Ann Exam|     7"},
                      FormatCase{"NestedBracesAndEscapedOnes", 1, "%{a%{b%}\\}c%}d", "ab}cd"},
                      FormatCase{"ColumnLayoutFormat", 1, "%19{%n%} %-40{%s%}",
                                 "Ann Example                            Re: (Fwd) hello there"},
                      FormatCase{"WidthsCountCharacters", 1, "[%6?x-custom?]", "[J\xc3\xb6rg  ]"},
                      FormatCase{"CutsWholeCharacters", 1, "[%.2?x-custom?]", "[J\xc3\xb6]"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(Summary, PrefixOfNumberPriorityAndStatus) {
    GuiFake gui;
    ASSERT_EQ(set_var("summary_fmt", "=", ""), 0);
    // The cases reach up to index 10000, so 10001 messages are needed to show numbers of five
    // digits.
    msg_folder& f = fake_folder(10001, 1);
    struct Case {
        int n;  // 0-based
        uint32_t flags;
        uint32_t pri;
        const char* want;
    };
    // The index is the bit number in m_pri: 1u << 2 now shows "u", the first letter of this name,
    // while bit 3, left unnamed, shows as "C".
    priority_names().names[2] = "urgent";
    // The number fills four columns, and a fifth digit takes the place of the blank after it, so
    // the prefix stays nine characters long. Then come one column each for priority, status and
    // the reply mark, and a blank. Some flags hide others in the status column: SAVED, PRINTED and
    // PRESERVED win over UNREAD, and UNREAD with OLD gives "U" instead of "N". Two priorities at
    // once still show one mark, and bit 30 shows none.
    const Case cases[] = {
        {0, UNREAD, 0, "   1  N  "},
        {8, OLD, 0, "   9     "},
        {9998, UNREAD | OLD | REPLIED, 0, "9999  Ur "},
        {9999, DELETED | REPLIED, 0, "10000 *r "},
        {10000, PRESERVED | UNREAD, 0, "10001 P  "},
        {1, SAVED, 1, "   2 +S  "},
        {2, PRINTED | UNREAD, 1u << 3, "   3 Cp  "},
        {3, FORWARDED, 1u << 2, "   4 uf  "},
        {4, UNREAD | ARRIVED, (1u << 2) | (1u << 3), "   5 u!  "},
        {5, OLD | UNREAD | SAVED, 1u << 30, "   6  S  "},
    };
    for (const Case& c : cases) {
        msg_rec& m = f.mf_msgs[static_cast<size_t>(c.n)];
        m.m_flags = c.flags;
        m.m_pri = c.pri;
        EXPECT_EQ(format_summary(c.n), c.want) << c.n;
    }
}

// A listing line is for the screen: what the headers carry is rendered
// before a field is cut, so a cut never leaves a control half written, and
// widths count screen columns.  Other expansions keep the text as it is.
TEST(Summary, ListingLinesRenderBeforeTheyCut) {
    MboxTest box;
    set_header_display_charset("UTF-8");
    struct Case {
        const char* headers;
        const char* format;
        const char* listed;    // after the 9 characters of number and status
        const char* expanded;  // the same format expanded for other uses
    };
    // In the first case the escape character is rendered as "^[", two columns, so a cut at 8 keeps
    // six more characters; unrendered it counts as one and seven more fit. In the fourth, the
    // control character takes four columns as "\x9b", which with the x fills all five. The Chinese
    // characters take two columns each: two of them fit into five columns, and one blank pads the
    // rest.
    const Case cases[] = {
        {"Subject: \x1b]0;TITLE\x07 hi", "[%.8s]", "[^[]0;TIT]", "[\x1b]0;TITL]"},
        {"Subject: =?utf-8?q?=1B[2J=07?=", "[%s]", "[^[[2J^G]", "[\x1b[2J\x07]"},
        {"From: =?utf-8?q?=1B]52;c;aGk=3D=07?= <e@x>", "[%5n]", "[^[]52]", "[\x1b]52;]"},
        {"Subject: x\xc2\x9b" "2Jy", "[%.5s]", "[x\\x9b]", "[x\xc2\x9b" "2Jy]"},
        {"Subject: \xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97", "[%5s]",
         "[\xe4\xb8\xad\xe6\x96\x87 ]", "[\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97  ]"},
        {"Subject: \xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97", "[%-7s]",
         "[ \xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97]", "[    \xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97]"},
        {"Subject: \xff\xfe!", "[%.2s]", "[\xef\xbf\xbd\xef\xbf\xbd]", "[\xff\xfe]"},
    };
    std::vector<std::string> headers;
    for (const Case& c : cases) headers.emplace_back(c.headers);
    msg_folder* f = box.open(mbox_of(headers));
    ASSERT_NE(f, nullptr);
    // Message i has to belong to case i, so a header text that split or joined messages must stop
    // the test here.
    ASSERT_EQ(f->mf_group.msg_cnt, static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // format_summary has no format argument, so the variable is set anew for each case.
        ASSERT_EQ(set_var("summary_fmt", "=", c.format), 0);
        const int n = static_cast<int>(i);
        EXPECT_EQ(format_summary(n).substr(9), c.listed) << c.headers;
        EXPECT_EQ(format_hdr_fmt(n, c.format, false), c.expanded) << c.headers;
    }
}

TEST(Summary, MyOwnMessageShowsItsRecipient) {
    MboxTest box;
    ASSERT_EQ(set_var("user", "=", "tester"), 0);
    msg_folder* f = box.open(mbox_of({"From: tester\nTo: Bob <bob@x>\n", "From: tester\n"}));
    ASSERT_NE(f, nullptr);
    // With true as the last argument, the author letters describe the recipient when the message
    // comes from the user. The second message has no To header and keeps its author. The same
    // argument also drops blanks at the end of the result, as the last two checks show.
    EXPECT_EQ(format_hdr_fmt(0, "%n|%a|%f|%u", true), "TO: Bob|TO: bob@x|TO: Bob|TO: bob");
    EXPECT_EQ(format_hdr_fmt(0, "%n", false), "tester");
    EXPECT_EQ(format_hdr_fmt(1, "%n", true), "tester");
    EXPECT_EQ(format_hdr_fmt(0, "%n   ", true), "TO: Bob");
    EXPECT_EQ(format_hdr_fmt(0, "%n   ", false), "tester   ");
}

TEST(Summary, SummaryInsideItsOwnFormatIsEmpty) {
    MboxTest box;
    msg_folder* f = box.open(mbox_of({"From: a@x\n"}));
    ASSERT_NE(f, nullptr);
    // %H stands for the summary itself. Inside its own format it gives nothing, which ends the
    // recursion, but from another format it expands once, prefix included.
    ASSERT_EQ(set_var("summary_fmt", "=", "[%H]%a"), 0);
    EXPECT_EQ(format_summary(0), "   1  N  []a@x");
    EXPECT_EQ(format_hdr_fmt(0, "<%H>", false), "<   1  N  []a@x>");
}

TEST(Summary, LongTextsEndInDotsWithinTheLimit) {
    MboxTest box;
    const std::string subject(8000, 's');
    msg_folder* f = box.open(mbox_of({"Subject: " + subject + "\n"}));
    ASSERT_NE(f, nullptr);
    // Uncut, this would be 24002 characters: three subjects of 8000 and two bars.
    const std::string out = format_hdr_fmt(0, "%s|%s|%s", false);
    EXPECT_LE(out.size(), summary_text_max);
    EXPECT_EQ(out.substr(out.size() - 3), "...");
    // Deep nesting gives nothing past its depth and never exhausts the stack.
    std::string deep;
    // None of these openings is closed, and even the x at the innermost level must not appear.
    for (int i = 0; i < 100000; ++i) deep += "%{";
    EXPECT_EQ(format_hdr_fmt(0, deep + "x", false), "");
    // A huge field width must not carry the result over the limit either.
    const std::string fields = format_hdr_fmt(0, std::string(2000, 'a') + "%99999l", false);
    EXPECT_LE(fields.size(), summary_text_max);
}

TEST(Summary, EmptyFolderGivesNothing) {
    GuiFake gui;
    // No mailbox was opened, so there is no message 0; the result is empty, without even the
    // number and status.
    EXPECT_EQ(format_hdr_fmt(0, "%n", false), "");
    EXPECT_EQ(format_summary(0), "");
}

TEST(Summary, DatesFollowMilTimeAndDateReceived) {
    MboxTest box;
    msg_folder* f = box.open(mbox_of({"Date: Tue, 2 Jan 2024 14:05:09 +0100\n"}));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(format_hdr_fmt(0, "%T", false), " 2:05pm");
    // The 24-hour form needs no blank in front, unlike " 2:05pm" above.
    ASSERT_EQ(set_var("mil_time"), 0);
    EXPECT_EQ(format_hdr_fmt(0, "%T", false), "14:05");
    // The day changes from 2 to 1, which shows that the date no longer comes from the Date header.
    ASSERT_EQ(set_var("date_received"), 0);
    EXPECT_EQ(format_hdr_fmt(0, "%M %N %Y", false), "Jan 1 2024");
}

}  // namespace
