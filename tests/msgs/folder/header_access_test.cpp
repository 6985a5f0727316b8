/*
 * Checks what a message's headers yield when asked for author, subject, recipients, reply
 * addresses, message id and separator line. A small mailbox text is built, opened through an
 * MboxTest box, and the accessors are then called with a zero-based message index, so the folder
 * has to be open before the first query. One table-driven test covers how headers combine into
 * roles, and single tests cover the variables that change the answer, the caching of results and
 * failing reads. An optional result separates a header that is absent from one that has text.
 */
#include "msgs/folder/header_access.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "msgs/mbox_fixture.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/hcache.h"
#include "msgs/mime/header_words.h"
#include "shell/var_assign.h"

namespace {

using opt = std::optional<std::string>;

// In the optional fields std::nullopt means that the accessor finds no such header. The two reply
// fields are plain strings because a reply address is expected in every case, taken from the
// separator line if nothing better exists.
struct AccessCase {
    const char* name;
    const char* headers;  // the header block after the separator line
    opt author;
    opt subject;
    opt recipients;
    std::string reply;      // reply_to(n, false)
    std::string reply_all;  // reply_to(n, true)
};

class HeaderAccess : public ::testing::TestWithParam<AccessCase> {};

// The separator of every case names sep@example.org.
TEST_P(HeaderAccess, RolesOfTheHeaders) {
    const AccessCase& c = GetParam();
    MboxTest box;
    // The EncodedWords case compares decoded UTF-8 bytes, so the display charset is fixed here and
    // not left to the environment.
    set_header_display_charset("UTF-8");
    // MyOwnMessageGoesBackToMe depends on this name: its From is "tester", which has to count as
    // the user's own address.
    ASSERT_EQ(set_var("user", "=", "tester"), 0);
    // The "\n" before "body" is the blank line that ends the header block, so the headers text of
    // a case has to end with a newline itself.
    msg_folder* f = box.open(mbox_sep("sep@example.org") + c.headers + "\nbody\n");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->mf_group.msg_cnt, 1);
    EXPECT_EQ(msg_author(0), c.author);
    EXPECT_EQ(msg_subject(0), c.subject);
    EXPECT_EQ(msg_recipients(0), c.recipients);
    // Reply addresses keep the raw header text while msg_author decodes it: "=?utf-8?q?J=C3=B6rg?=
    // <j@x>" stays encoded here but appears as UTF-8 in the author.
    EXPECT_EQ(reply_to(0, false), c.reply);
    EXPECT_EQ(reply_to(0, true), c.reply_all);
}

// GoogleTest finds this through the namespace of AccessCase and prints the case name in failure
// messages; without it the struct would be shown as raw bytes.
void PrintTo(const AccessCase& c, std::ostream* os) {
    *os << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderAccess,
    ::testing::Values(
        AccessCase{"ReplyToBeforeFrom",
                   "From: Ann <ann@example.org>\nReply-To: list@example.org\nTo: t@x\n",
                   "Ann <ann@example.org>", std::nullopt, "t@x", "list@example.org",
                   "list@example.org, t@x"},
        AccessCase{"FromAlone", "From: Ann <ann@example.org>\n", "Ann <ann@example.org>",
                   std::nullopt, std::nullopt, "Ann <ann@example.org>", "Ann <ann@example.org>"},
        AccessCase{"FoldedFrom", "From: Ann\n\t<ann@example.org>\nSubject: a\n  b\n",
                   "Ann <ann@example.org>", "a b", std::nullopt, "Ann <ann@example.org>",
                   "Ann <ann@example.org>"},
        AccessCase{"ReturnPathTakesTheSendersName",
                   "Return-Path: <rp@example.org>\nSender: Sen <s@example.org>\n", std::nullopt,
                   std::nullopt, std::nullopt, "Sen <rp@example.org>", "Sen <rp@example.org>"},
        AccessCase{"ReturnPathAlone", "Return-Path: <rp@example.org>\n", std::nullopt, std::nullopt,
                   std::nullopt, "rp@example.org", "rp@example.org"},
        AccessCase{"SeparatorLineWithNameHeader", "Name: Plain Name\nSubject: s\n", std::nullopt,
                   "s", std::nullopt, "Plain Name <sep@example.org>",
                   "Plain Name <sep@example.org>"},
        AccessCase{"NameWithCommaIsQuoted", "Sender: \"Doe, John\" <j@example.org>\n", std::nullopt,
                   std::nullopt, std::nullopt, "\"Doe, John\" <sep@example.org>",
                   "\"Doe, John\" <sep@example.org>"},
        AccessCase{"ResentFromNamesTheSender", "Resent-From: Res <r@example.org>\n", std::nullopt,
                   std::nullopt, std::nullopt, "Res <r@example.org>",
                   "Res <r@example.org>, Res <r@example.org>"},
        AccessCase{"RecipientsInTheirOrder",
                   "From: f@example.org\nCc: c@x\nResent-Cc: rc@x\nTo: t@x\nApparently-To: "
                   "a@x\nResent-To: rt@x\n",
                   "f@example.org", std::nullopt, "t@x, rt@x, a@x, c@x, rc@x", "f@example.org",
                   "f@example.org, t@x, rt@x, a@x"},
        AccessCase{"ToTwice", "From: f@x\nTo: a@x\nTO: b@x\n", "f@x", std::nullopt, "a@x,\n b@x",
                   "f@x", "f@x, a@x, b@x"},
        AccessCase{
            "EncodedWords",
            "From: =?utf-8?q?J=C3=B6rg?= <j@x>\nSubject: =?utf-8?q?Gr=C3=BC=C3=9Fe?= aus Bonn\n",
            "J\xc3\xb6rg <j@x>",
            "Gr\xc3\xbc\xc3\x9f"
            "e aus Bonn",
            std::nullopt, "=?utf-8?q?J=C3=B6rg?= <j@x>", "=?utf-8?q?J=C3=B6rg?= <j@x>"},
        AccessCase{"NamesInAnyCase", "FROM: Up <up@x>\nsubject: low\n", "Up <up@x>", "low",
                   std::nullopt, "Up <up@x>", "Up <up@x>"},
        AccessCase{"ProgramRecipientsLeaveTheReply", "From: f@x\nTo: |prog, t@x\n", "f@x",
                   std::nullopt, "|prog, t@x", "f@x", "f@x, t@x"},
        AccessCase{"MyOwnMessageGoesBackToMe", "From: tester\nTo: other@x\n", "tester",
                   std::nullopt, "other@x", "<tester>", "tester, other@x"}),
    [](const ::testing::TestParamInfo<AccessCase>& info) { return std::string(info.param.name); });

TEST(HeaderAccessFields, HeaderFieldJoinsOccurrencesWithCommas) {
    MboxTest box;
    msg_folder* f = box.open(mbox_of({"To: a@x\nTo: b@x\nReceived: x\nReceived: y\n"}));
    ASSERT_NE(f, nullptr);
    // The double comma fits a stored value of "a@x,\n b@x", as join_headers shows it below, with
    // the newline turned into a comma. Received is stored without a comma of its own, "x\n y", and
    // so gives "x, y".
    EXPECT_EQ(header_field(0, "to"), "a@x,, b@x");
    EXPECT_EQ(header_field(0, "Received"), "x, y");
    EXPECT_EQ(header_field(0, "cc"), std::nullopt);
    // Names in the list may be separated by commas or blanks and match in any case. The missing cc
    // leaves no empty piece behind, and the occurrences of one header keep their line breaks.
    EXPECT_EQ(join_headers(0, "cc, to received", true), "a@x,\n b@x, x\n y");
    EXPECT_EQ(join_headers(0, "cc,bcc", true), std::nullopt);
}

TEST(HeaderAccessFields, ReplyToHdrChoosesTheSource) {
    MboxTest box;
    msg_folder* f =
        box.open(mbox_sep("sep@x") + "From: f@x\nReply-To: r@x\nX-Reply: xr@x\n\nbody\n" +
                 mbox_sep("sep2@x") + "From: f2@x\nReply-To: r2@x\n\nbody\n");
    ASSERT_NE(f, nullptr);
    // The names are tried in order. Message 0 has X-Reply, which beats its Reply-To; message 1
    // lacks it, so from_ supplies the address of its separator line.
    ASSERT_EQ(set_var("reply_to_hdr", "=", "x-reply from_"), 0);
    EXPECT_EQ(reply_to(0, false), "xr@x");
    EXPECT_EQ(reply_to(1, false), "sep2@x");
    ASSERT_EQ(set_var("reply_to_hdr", "=", ""), 0);
    EXPECT_EQ(reply_to(0, false), "sep@x");
    EXPECT_TRUE(box.gui().rec().printed.empty());
    ASSERT_EQ(set_var("reply_to_hdr", "=", "x-none"), 0);
    // When no listed header exists the usual choice applies again, here Reply-To before From, and
    // the printed text names the header that was not found.
    EXPECT_EQ(reply_to(1, false), "r2@x");
    EXPECT_NE(box.gui().rec().printed.find("x-none"), std::string::npos) << box.gui().rec().printed;
}

TEST(HeaderAccessFields, MetooKeepsMyAddress) {
    MboxTest box;
    msg_folder* f =
        box.open(mbox_of({"From: Me Myself <tester>\n", "From: other@x\nCc: tester, c@x\n"}));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(set_var("user", "=", "tester"), 0);
    // Without metoo the user's own address is rebuilt with the name in quotes; with metoo set,
    // further down, the header text comes back as it was written.
    EXPECT_EQ(reply_to(0, false), "\"Me Myself\" <tester>");
    EXPECT_EQ(reply_cc(1), "c@x");
    // Message 0 has no Cc at all, which gives std::nullopt and not an empty string.
    EXPECT_EQ(reply_cc(0), std::nullopt);
    ASSERT_EQ(set_var("metoo"), 0);
    EXPECT_EQ(reply_to(0, false), "Me Myself <tester>");
    EXPECT_EQ(reply_cc(1), "tester, c@x");
    EXPECT_EQ(format_address(" , "), "tester");
}

TEST(HeaderAccessFields, ReplySubjectsAndPrefixes) {
    struct Case {
        const char* subject;
        bool re;
        const char* want;
    };
    const Case cases[] = {
        {"RE: re: (Fwd) Hello", true, "Hello"},
        {"RE: re: (Fwd) Hello", false, "RE: re: (Fwd) Hello"},
        {"(fwd)(FWD)  Re: x", false, "Re: x"},
        {"(fwd)(FWD)  Re: x", true, "x"},
        {"Re:x", true, "Re:x"},
        {"", true, ""},
    };
    // A reply prefix counts only with a blank after the colon, so "Re:x" stays whole. Without the
    // flag just "(fwd)" marks at the front go: "(fwd)(FWD)  Re: x" becomes "Re: x", while "RE: re:
    // (Fwd) Hello" is untouched because its mark is not in front.
    for (const Case& c : cases)
        EXPECT_EQ(strip_reply_prefixes(c.subject, c.re), c.want) << c.subject;

    MboxTest box;
    msg_folder* f = box.open(mbox_of({"Subject: re: RE: (fwd) the plan\n", "From: x@y\n"}));
    ASSERT_NE(f, nullptr);
    // The old prefixes are stripped first and one "Re: " is put in front, so repeated replies do
    // not pile them up.
    EXPECT_EQ(reply_subject(0, true), "Re: the plan");
    EXPECT_EQ(reply_subject(0, false), "re: RE: (fwd) the plan");
    EXPECT_EQ(reply_subject(1, true), std::nullopt);
}

TEST(HeaderAccessFields, MessageIdIsMadeOnceWhenMissing) {
    MboxTest box;
    msg_folder* f =
        box.open(mbox_of({"From: Ann <ann@example.org>\nDate: Mon, 1 Jan 2024 09:00:00 +0000\n",
                          "From: bare\nResent-Message-Id: <r@x>\n",
                          "Message-Id: <m@x>\nResent-Message-Id: <r@x>\n"}));
    ASSERT_NE(f, nullptr);
    // The made id is the sent date, a dot and the bare address in angle brackets; the name "Ann"
    // is left out.
    const std::string made = "<" + f->mf_msgs[0].m_date_sent + ".ann@example.org>";
    EXPECT_EQ(msg_id(0), made);
    EXPECT_EQ(mcache_get(f->mf_msgs[0], "message-id")->raw, made);
    // Resent-Message-Id stands in when Message-Id is missing; message 2 has both, and there
    // Message-Id wins.
    EXPECT_EQ(msg_id(1), "<r@x>");
    EXPECT_EQ(msg_id(2), "<m@x>");
    // Kept in the record: the file is not read again.
    const int fd = f->mf_fd;
    // With no valid descriptor a read would fail, so a correct answer must come from what the
    // first call kept. The real descriptor is put back before box is destroyed.
    f->mf_fd = -1;
    EXPECT_EQ(msg_id(0), made);
    f->mf_fd = fd;
}

TEST(HeaderAccessFields, SeparatorLinesAndReadFailures) {
    MboxTest box;
    msg_folder* f = box.open(mbox_of({"Subject: a\n", "Subject: b\n"}));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(msg_separator_line(1), "From sender@example.org Mon Jan  1 09:00:00 2024");
    const int fd = f->mf_fd;
    f->mf_fd = ::open("/", O_RDONLY | O_DIRECTORY);  // reads fail with EISDIR
    ASSERT_GE(f->mf_fd, 0);
    EXPECT_EQ(msg_separator_line(0), std::nullopt);
    EXPECT_EQ(msg_separator_line(1), std::nullopt);
    EXPECT_EQ(box.gui().rec().boxes.size(), 1u) << "reported once per folder";
    EXPECT_TRUE(f->mf_flags & MF_READONLY);
    EXPECT_TRUE(f->mf_flags & MF_LOAD_ERRORS);
    close(f->mf_fd);
    f->mf_fd = fd;
    // The error flags set by the failed reads do not block later ones: with the real descriptor
    // back, the line is found again.
    EXPECT_TRUE(msg_separator_line(0));
}

TEST(HeaderAccessFields, DelimitedFoldersSeparatorIsTheSecondLine) {
    MboxTest box;
    const std::string delim = "\1\1\1\1\n";
    msg_folder* f =
        box.open(delim + "From d@x Mon Jan  1 09:00:00 2024\nSubject: s\n\nbody\n" + delim);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->mf_type, FK_DELIMITED);
    ASSERT_EQ(f->mf_group.msg_cnt, 1);
    EXPECT_EQ(msg_separator_line(0), "From d@x Mon Jan  1 09:00:00 2024");
    EXPECT_EQ(msg_subject(0), "s");
}

TEST(HeaderAccessFields, PriorityNames) {
    // priority_name() reads this table, so a name stored in slot 4 replaces the letter. Other
    // numbers from 1 to 26 map to letters, as 3 to "C" and 26 to "Z"; 0 gives "+", and -1 and 27
    // lie outside the range.
    priority_names().names[4] = "low";
    EXPECT_EQ(priority_name(0), "+");
    EXPECT_EQ(priority_name(1), "A");
    EXPECT_EQ(priority_name(3), "C");
    EXPECT_EQ(priority_name(4), "low");
    EXPECT_EQ(priority_name(26), "Z");
    EXPECT_EQ(priority_name(27), std::nullopt);
    EXPECT_EQ(priority_name(-1), std::nullopt);
}

}  // namespace
