/*
 * Checks how a composition's headers are gathered and how they leave as text. A composition comes
 * from start(), or from start_on() when it answers or passes on messages. Its header list is then
 * filled from its fields, the my_hdr entries and sometimes a file, by assemble_headers(),
 * add_initial_headers() or load_composition_headers(). Some tests look at the list itself; others
 * have envelope() write it as two blocks, one for the transport and one for the copies, and for
 * replies and transports Python reads both back.
 */
#include "msgs/compose/header_assembly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "general/ov_strings.h"
#include "msgs/compose/compose_fields.h"
#include "msgs/compose/compose_fixture.h"
#include "msgs/compose/envelope_headers.h"
#include "msgs/folder_fixture.h"
#include "shell/cmdtab.h"
#include "shell/option_list.h"
#include "support/stdin_feed.h"
#include "support/test_util.h"

namespace {

// A command for dynamic headers: header_value becomes its words.
int hv(int argc, strvec& argv, msg_group*) {
    // The first word is the command's own name and is left out; the others, up to argc, are joined
    // with spaces. The text goes back through the variable header_value, while the return value is
    // only the status of set_var().
    strvec words(argv.begin() + 1, argv.begin() + argc);
    return set_var("header_value", "=", vec_join(words, " "));
}
constexpr CommandEntry header_value_rows[] = {{"hv", hv, 0}};

using Strings = std::vector<std::string>;

std::string fixture(const std::string& name) {
    return ScratchDir::read(std::string(OV_TEST_DATA_DIR) + "/compose/" + name);
}

// The header block of one message of replies.mbox, as a resend's edit file
// holds it after the new headers: the message without its separator.
std::string original(int n) {
    const std::string box = fixture("replies.mbox");
    size_t at = 0;
    // Messages count from 1. The first search starts at byte 0 and each later one a byte past the
    // last find, so n = 2 stops at the second separator. A From: header does not match because of
    // its colon, but "From " in the middle of a line would, so the fixture must not have that
    // before the message wanted.
    for (int i = 0; i < n; ++i) at = box.find("From ", i ? at + 1 : 0);
    at = box.find('\n', at) + 1;
    size_t end = box.find("\nFrom ", at);
    // The newline before the next separator still belongs to this message, hence the + 1. The last
    // message runs to the end of the file.
    return box.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

enum class Kind { reply, reply_all, forward, resend };

// One composition and what Python should find in its block. The address lists are compared in
// order. For metoo only null or not null counts, as it is set without a value, while the text of
// alternates is used.
struct ReplyCase {
    const char* name;
    std::vector<int> messages;
    Kind kind;
    const char* metoo;       // null: unset
    const char* alternates;  // null: unset
    Strings to;              // what getaddresses finds in To (Resent-To for a resend)
    Strings cc;
    const char* subject;  // null: no Subject
    Strings in_reply_to;
    const char* references;  // null: none
};

class Replies : public ComposeTest, public ::testing::WithParamInterface<ReplyCase> {};

// Each block Python reads without a defect, with the recipients, subject
// and thread headers the reply is to carry, the user's own addresses
// taken off.
TEST_P(Replies, PythonReadsTheBlockAsTheReplyMeantIt) {
    const ReplyCase& c = GetParam();
    ASSERT_NE(box.open(fixture("replies.mbox")), nullptr);
    ASSERT_EQ(set_var("realname", "=", "Test User"), 0);
    ASSERT_EQ(set_var("in_reply_to"), 0);
    if (c.metoo) {
        ASSERT_EQ(set_var("metoo"), 0);
    }
    if (c.alternates) {
        ASSERT_EQ(set_var("alternates", "=", c.alternates), 0);
    }
    const bool resend = c.kind == Kind::resend;
    // A forward and a resend share CF_FORWARD; CF2_UNEDITED, passed below, is what tells them
    // apart.
    const uint32_t flags =
        c.kind == Kind::forward || resend ? CF_FORWARD : static_cast<uint32_t>(CF_REPLY);
    std::vector<Recipient> words;
    if (c.kind == Kind::forward || resend) words.push_back({"Zed <zed@example.com>"});
    start_on(c.messages, flags, resend ? uint32_t{CF2_UNEDITED} : 0u, c.kind == Kind::reply_all,
             words);

    // The text put after the headers. A resend is followed at once by the original message, whose
    // header lines thereby join the block, so Python reads the new Resent- headers and the old
    // ones as one set.
    const std::string follows = c.kind == Kind::forward ? "\nforwarded text\n"
                                : resend                ? original(c.messages.front())
                                                        : "body\n";
    const auto [transport, copy] = envelope(EnvelopeTransport::smtp, follows);
    for (const std::string* block : {&transport, &copy}) {
        const bool is_copy = block == &copy;
        SCOPED_TRACE(is_copy ? "copy" : "transport");
        const PyMessage m = read_with_python(*block);
        SKIP_WITHOUT_PYTHON(m);
        EXPECT_TRUE(m.defects.empty()) << ::testing::PrintToString(m.defects) << "\n" << *block;
        const std::string to = resend ? "Resent-To" : "To";
        const std::string from = resend ? "Resent-From" : "From";
        EXPECT_EQ(m.addresses_of(to), c.to) << *block;
        EXPECT_EQ(m.addresses_of(resend ? "Resent-Cc" : "Cc"), c.cc) << *block;
        EXPECT_EQ(m.addresses_of(from), Strings{"tester@home.example"});
        EXPECT_EQ(m.count(resend ? "Resent-Date" : "Date"), 1);
        EXPECT_EQ(m.count(resend ? "Resent-Message-Id" : "Message-Id"), 1);
        if (resend) {
            // The message goes on as it was: its own headers follow.
            EXPECT_EQ(m.header("Message-Id"), "<m1@example.org>");
            // The original subject keeps both its Re: here. A reply to the same message cuts them
            // to one, and a forward puts (Fwd) in front of the two.
            EXPECT_EQ(m.header("Subject"), "Re: Re: Lunch plans");
        } else if (c.subject) {
            EXPECT_EQ(m.header("Subject"), c.subject);
        } else {
            EXPECT_EQ(m.count("Subject"), 0);
        }
        // Answering several messages gives one In-Reply-To header for each, so all are gathered in
        // order: messages 1 and 2 give the ids of m1 and then m2.
        Strings irt;
        for (const auto& [n, v] : m.headers)
            if (n == "In-Reply-To") irt.push_back(v);
        EXPECT_EQ(irt, c.in_reply_to);
        // A null in the table becomes an empty optional, so the header must be missing and not
        // just empty.
        EXPECT_EQ(m.header("References"),
                  c.references ? std::optional<std::string>(c.references) : std::nullopt);
        EXPECT_EQ(m.count("Status"), is_copy ? 1 : 0);
    }
}

// A plain reply to message 1 goes to its sender. Reply to all drops the user and the address in
// alternates; with metoo the user stays, once. Answering messages 1 and 2 joins their references
// without repeats, m0 m1 and m0 m1 m2 giving m0 m1 m2, and takes the subject of the first. The
// resend has a null subject because its own branch compares with the original's. The subject with
// hex escapes is split in two literals, as the e after them would be read as one more hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Replies,
    ::testing::Values(ReplyCase{"ReplyGoesToTheSender",
                                {1},
                                Kind::reply,
                                nullptr,
                                nullptr,
                                {"ann@example.org"},
                                {},
                                "Re: Lunch plans",
                                {"<m1@example.org>"},
                                "<m0@example.org> <m1@example.org>"},
                      ReplyCase{"ReplyToAllLeavesTheUserAndAlternatesOut",
                                {1},
                                Kind::reply_all,
                                nullptr,
                                "alt@other.example",
                                {"ann@example.org", "bob@example.com"},
                                {"carol@example.net"},
                                "Re: Lunch plans",
                                {"<m1@example.org>"},
                                "<m0@example.org> <m1@example.org>"},
                      ReplyCase{"MetooKeepsTheUserOnce",
                                {1},
                                Kind::reply_all,
                                "",
                                nullptr,
                                {"ann@example.org", "tester@home.example", "bob@example.com"},
                                {"carol@example.net", "alt@other.example"},
                                "Re: Lunch plans",
                                {"<m1@example.org>"},
                                "<m0@example.org> <m1@example.org>"},
                      ReplyCase{"ReplyToHeaderWins",
                                {2},
                                Kind::reply,
                                nullptr,
                                nullptr,
                                {"team@lists.example"},
                                {},
                                "Re: Meeting notes",
                                {"<m2@example.org>"},
                                "<m0@example.org> <m1@example.org> <m2@example.org>"},
                      ReplyCase{"ReplyToAllOfAListNamesTheListOnce",
                                {2},
                                Kind::reply_all,
                                nullptr,
                                nullptr,
                                {"team@lists.example"},
                                {"carol@example.net"},
                                "Re: Meeting notes",
                                {"<m2@example.org>"},
                                "<m0@example.org> <m1@example.org> <m2@example.org>"},
                      ReplyCase{"ReplyToAllOfMyOwnMessageTakesMeOff",
                                {3},
                                Kind::reply_all,
                                nullptr,
                                nullptr,
                                {"erin@example.com"},
                                {"frank@example.com"},
                                "Re: report",
                                {"<m3@home.example>"},
                                "<m3@home.example>"},
                      ReplyCase{"PlainReplyToMyOwnMessageGoesBackToMe",
                                {3},
                                Kind::reply,
                                nullptr,
                                nullptr,
                                {"tester@home.example"},
                                {},
                                "Re: report",
                                {"<m3@home.example>"},
                                "<m3@home.example>"},
                      ReplyCase{"ReplyToTwoThreadsTheirHeaders",
                                {1, 2},
                                Kind::reply_all,
                                nullptr,
                                "alt@other.example",
                                {"ann@example.org", "bob@example.com", "team@lists.example"},
                                {"carol@example.net"},
                                "Re: Lunch plans",
                                {"<m1@example.org>", "<m2@example.org>"},
                                "<m0@example.org> <m1@example.org> <m2@example.org>"},
                      ReplyCase{"EncodedWordsComeBackDecoded",
                                {4},
                                Kind::reply_all,
                                nullptr,
                                "me@alt.example",
                                {"joerg@example.de", "gina@example.com"},
                                {"carol@example.net"},
                                "Re: Gr\xc3\xbc\xc3\x9f"
                                "e",
                                {"<m4@example.de>"},
                                "<m4@example.de>"},
                      ReplyCase{"ForwardGoesToTheWords",
                                {1},
                                Kind::forward,
                                nullptr,
                                nullptr,
                                {"zed@example.com"},
                                {},
                                "(Fwd) Re: Re: Lunch plans",
                                {},
                                nullptr},
                      ReplyCase{"ResendAddsResentHeaders",
                                {1},
                                Kind::resend,
                                nullptr,
                                nullptr,
                                {"zed@example.com"},
                                {},
                                nullptr,
                                {},
                                "<m0@example.org>"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each name is followed by a space, the last one too, which is why the expected text ends in one.
std::string names_in_order(const HeaderList& list) {
    std::string out;
    for (const HeaderNode& n : list) out += n.name + " ";
    return out;
}

TEST_F(ComposeTest, ANewReplyLeavesInTheOutgoingOrder) {
    ASSERT_NE(box.open(fixture("replies.mbox")), nullptr);
    ASSERT_EQ(set_var("in_reply_to"), 0);
    // X-Org becomes a header at once, while Fcc goes to its field and comes out in its own place
    // after Cc.
    option_list_add(OptionListId::my_hdr_list, "X-Org:", "Home");
    option_list_add(OptionListId::my_hdr_list, "Fcc:", "+sent");
    Composition& c = start(CF_REPLY, 0);
    c.remarks = "typed on a train";
    c.comp_flags2 |= CF2_RETURN_RECEIPT;
    msg_group g;
    ASSERT_TRUE(msg_group_init(g, 4));
    (void)msg_group_add(g, 0);
    // The group and the current message are both set by hand, with 0 for the folder's first
    // message, because the composition comes from start() and not from start_on().
    current_folder().mf_group.mg_current = 0;
    ASSERT_EQ(setup_recipients({}, std::nullopt, true, &g), 0);
    // With a null file there is nothing to merge, so the list is built from the composition, the
    // message answered and the my_hdr entries alone. The receipt was asked for without an address
    // and falls back to the user's own.
    ASSERT_GE(load_composition_headers(c, nullptr, 0), 0);
    EXPECT_EQ(names_in_order(c.headers),
              "From Date Return-Receipt-To In-Reply-To References X-Org X-Remarks X-Mailer To "
              "Subject Cc Fcc ");
    EXPECT_EQ(field_text(c, FIELD_FCC), "+sent");
    EXPECT_EQ(find_header(c.headers, "Return-Receipt-To")->value, "<tester@home.example>");
}

// A block leaving by SMTP always carries From and Date; only a local mail
// program may be handed one without them.  Bcc never reaches the
// transport; the copies carry it and the Status line.
struct TransportCase {
    const char* name;
    const char* picky_mta;  // null: unset
    bool picky_flag;
    EnvelopeTransport transport;
    bool from_and_date;
};

class Transports : public ComposeTest, public ::testing::WithParamInterface<TransportCase> {};

TEST_P(Transports, FromDateAndBcc) {
    const TransportCase& c = GetParam();
    if (c.picky_mta) {
        ASSERT_EQ(set_var("picky_mta", "=", c.picky_mta), 0);
    }
    if (c.picky_flag) ov_engine().engine_flags |= EF_PICKY;
    Composition& comp = start();
    comp.fields[FIELD_TO] = "al@example.org";
    comp.fields[FIELD_BCC] = "hidden@example.org";
    comp.fields[FIELD_SUBJECT] = "s";
    // The first assembly makes the headers without looking at picky_mta. The second starts from a
    // list that already holds them, and only then does the setting count, so one call would not
    // show its effect.
    assemble_headers(comp);
    assemble_headers(comp);  // as at send time: picky_mta is read now
    const auto [transport, copy] = envelope(c.transport);
    const PyMessage t = read_with_python(transport);
    const PyMessage k = read_with_python(copy);
    SKIP_WITHOUT_PYTHON(t);
    EXPECT_TRUE(t.defects.empty()) << ::testing::PrintToString(t.defects);
    EXPECT_TRUE(k.defects.empty()) << ::testing::PrintToString(k.defects);
    EXPECT_EQ(t.count("From"), c.from_and_date ? 1 : 0) << transport;
    EXPECT_EQ(t.count("Date"), c.from_and_date ? 1 : 0) << transport;
    EXPECT_EQ(t.count("Bcc"), 0);
    EXPECT_EQ(t.count("Status"), 0);
    EXPECT_EQ(k.count("From"), 1);
    EXPECT_EQ(k.count("Date"), 1);
    EXPECT_EQ(k.addresses_of("Bcc"), Strings{"hidden@example.org"});
    EXPECT_EQ(k.header("Status"), "OR");
    EXPECT_EQ(t.header("Message-Id"), k.header("Message-Id"));
}

// Four settings, each tried with both transports. For a local program an empty picky_mta,
// omit_from and the engine's flag each drop From and Date, and only the plain case keeps them; by
// SMTP none of them changes the block. An empty picky_mta therefore counts as set and is not the
// same as null.
INSTANTIATE_TEST_SUITE_P(
    Cases, Transports,
    ::testing::Values(
        TransportCase{"PlainSmtp", nullptr, false, EnvelopeTransport::smtp, true},
        TransportCase{"SmtpWithPickyMtaEmpty", "", false, EnvelopeTransport::smtp, true},
        TransportCase{"SmtpWithOmitFrom", "omit_from", false, EnvelopeTransport::smtp, true},
        TransportCase{"SmtpWithAUserNamedForTheRun", nullptr, true, EnvelopeTransport::smtp, true},
        TransportCase{"LocalProgramKeepsThemByDefault", nullptr, false,
                      EnvelopeTransport::local_program, true},
        TransportCase{"LocalProgramWithOmitFrom", "omit_from", false,
                      EnvelopeTransport::local_program, false},
        TransportCase{"LocalProgramWithPickyMtaEmpty", "", false, EnvelopeTransport::local_program,
                      false},
        TransportCase{"LocalProgramForAUserNamedForTheRun", nullptr, true,
                      EnvelopeTransport::local_program, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComposeTest, BuiltFromFollowsPickyMta) {
    ASSERT_EQ(set_var("picky_mta", "=", "uucp_style"), 0);
    Composition& c = start();
    assemble_headers(c);
    EXPECT_EQ(find_header(c.headers, "From")->value, "<tester@home.example>")
        << "the first assembly does not read picky_mta yet";
    // Emptied so that the next assembly builds the value again, this time with the setting:
    // user@host then becomes host!user.
    find_header(c.headers, "From")->value.clear();
    assemble_headers(c);
    EXPECT_EQ(c.mta_flags, static_cast<uint32_t>(MTA_UUCP_STYLE));
    EXPECT_EQ(find_header(c.headers, "From")->value, "<home.example!tester>");
}

struct MyFromCase {
    const char* name;
    const char* value;
    const char* from;
};

class MyHdrFrom : public ComposeTest, public ::testing::WithParamInterface<MyFromCase> {};

// The address decides, not the name before it. An entry with a foreign address is passed over, and
// one with the user's own is taken whole, display name included. The Date entry is ignored in both
// cases.
TEST_P(MyHdrFrom, OnlyTheUsersOwnAddressReplacesTheBuiltFrom) {
    option_list_add(OptionListId::my_hdr_list, "From:", GetParam().value);
    option_list_add(OptionListId::my_hdr_list, "Date:", "Mon, 1 Jan 1990 00:00:00 +0000");
    Composition& c = start();
    ASSERT_GE(load_composition_headers(c, nullptr, 0), 0);
    EXPECT_EQ(find_header(c.headers, "From")->value, GetParam().from);
    EXPECT_NE(find_header(c.headers, "Date")->value, "Mon, 1 Jan 1990 00:00:00 +0000");
    size_t froms = 0;
    // Each match adds 1, whatever its case, to show that the entry takes the place of the built
    // header and is not put beside it.
    for (const HeaderNode& n : c.headers) froms += ci_equal(n.name, "From");
    EXPECT_EQ(froms, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MyHdrFrom,
    ::testing::Values(MyFromCase{"ForeignIsIgnored", "boss@corp.example", "<tester@home.example>"},
                      MyFromCase{"OwnReplacesTheBuiltOne", "Me Myself <tester@home.example>",
                                 "Me Myself <tester@home.example>"}),
    [](const auto& info) { return std::string(info.param.name); });

// How each my_hdr entry reaches a new composition.
struct MyHdrCase {
    const char* name;
    const char* entry;
    const char* value;
    bool resend;
    const char* header;  // the header it makes, or null
    const char* header_value;
    int field;  // the field it goes to, or -1
    const char* field_value;
};

class MyHdrEntries : public ComposeTest, public ::testing::WithParamInterface<MyHdrCase> {};

TEST_P(MyHdrEntries, HeaderOrField) {
    const MyHdrCase& c = GetParam();
    option_list_add(OptionListId::my_hdr_list, c.entry, c.value);
    Composition& comp =
        start(c.resend ? uint32_t{CF_FORWARD} : 0u, c.resend ? uint32_t{CF2_UNEDITED} : 0u);
    // Called alone, without the assembly that builds From and Date, so the list holds nothing but
    // what the entry made. That is why the checks can ask for exactly one header or for none.
    add_initial_headers(comp);
    if (c.header) {
        ASSERT_EQ(comp.headers.size(), 1u) << names_in_order(comp.headers);
        EXPECT_EQ(comp.headers.front().name, c.header);
        EXPECT_EQ(comp.headers.front().value, c.header_value);
    } else {
        EXPECT_TRUE(comp.headers.empty()) << names_in_order(comp.headers);
    }
    if (c.field >= 0) {
        EXPECT_EQ(comp.fields[static_cast<size_t>(c.field)], c.field_value);
    }
}

// To, Bcc and Fcc go to their fields, and Date is dropped. In a resend, Resent-To and X-Face are
// dropped as well, and From turns into Resent-From. The last value is a backslash before a
// bracket: a bracket at the start would open a dynamic choice, so the backslash marks it as plain
// text and is taken off on the way.
INSTANTIATE_TEST_SUITE_P(
    Cases, MyHdrEntries,
    ::testing::Values(
        MyHdrCase{"AnyOtherMakesAHeader", "X-Org:", "Home", false, "X-Org", "Home", -1, ""},
        MyHdrCase{"ToGoesToItsField", "To:", "boss@example.org", false, nullptr, "", FIELD_TO,
                  "boss@example.org"},
        MyHdrCase{"BccGoesToItsField", "Bcc:", "me@example.org", false, nullptr, "", FIELD_BCC,
                  "me@example.org"},
        MyHdrCase{"FccGoesToItsField", "Fcc:", "+sent", false, nullptr, "", FIELD_FCC, "+sent"},
        MyHdrCase{"DateIsNeverTaken", "Date:", "yesterday", false, nullptr, "", -1, ""},
        MyHdrCase{"AResendSkipsResentHeaders", "Resent-To:", "x@example.org", true, nullptr, "", -1,
                  ""},
        MyHdrCase{"AResendSkipsXFace", "X-Face:", "abc", true, nullptr, "", -1, ""},
        MyHdrCase{"AResendsFromIsResentFrom", "From:", "tester@home.example", true, "Resent-From",
                  "tester@home.example", -1, ""},
        MyHdrCase{"ABackslashMakesABracketPlain", "X-Tag:", "\\[x]", false, "X-Tag", "[x]", -1,
                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComposeTest, DynamicMyHdrAsksAndRunsItsCommand) {
    option_list_add(OptionListId::my_hdr_list, "X-Mood:", "[calm|busy](Mood?)");
    option_list_add(OptionListId::my_hdr_list, "X-Broken:", "[no end");
    register_commands(header_value_rows);
    option_list_add(OptionListId::my_hdr_list, "X-Run:", "[a|b]:hv");
    // The 2 picks the second choice of X-Mood, busy, and the empty line takes the first choice of
    // X-Run, a. X-Broken lacks its closing bracket, so it is reported and makes no header.
    StdinFeed input("2\n\n");
    Composition& c = start();
    ASSERT_GE(load_composition_headers(c, nullptr, 0), 0);
    EXPECT_EQ(find_header(c.headers, "X-Mood")->value, "busy");
    EXPECT_EQ(find_header(c.headers, "X-Broken"), nullptr);
    // hv is called with the header's name and the choice, joins the two and leaves them in
    // header_value, from where the header gets its value.
    EXPECT_EQ(find_header(c.headers, "X-Run")->value, "X-Run a");
    EXPECT_NE(reported(box.gui()).find("X-Broken"), std::string::npos);
}

TEST_F(ComposeTest, InTheWindowsDynamicHeadersAreNeverSent) {
    option_list_add(OptionListId::my_hdr_list, "X-Mood:", "[calm|busy]");
    ov_engine().gui_mode = 2;
    Composition& c = start();
    ASSERT_GE(load_composition_headers(c, nullptr, 0), 0);
    // The mode is back at 0 before the block is written, so X-Mood is left out because of what the
    // load made of it, not because of the mode at the time of writing. The header stays in the
    // list all the same.
    ov_engine().gui_mode = 0;
    ASSERT_NE(find_header(c.headers, "X-Mood"), nullptr);
    EXPECT_EQ(header_block(c.headers).find("X-Mood"), std::string::npos);
}

TEST_F(ComposeTest, AnEmptyCompositionHasAnEmptyToWrittenOnlyRaw) {
    Composition& c = start();
    assemble_headers(c);
    ASSERT_NE(find_header(c.headers, "To"), nullptr);
    EXPECT_EQ(header_block(c.headers).find("To:"), std::string::npos);
    EXPECT_NE(header_block(c.headers, true).find("To: \n"), std::string::npos);
}

// The file's block meets the composition's headers as the mode says.
struct LoadCase {
    const char* name;
    // With -1 the composition's value is kept, with 1 the file's is taken, and with 0 both are
    // joined, the composition's first.
    int mode;
    const char* subject;
    const char* x_mine;
};

class LoadHeaders : public ComposeTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadHeaders, ModesOfTheMerge) {
    const LoadCase& c = GetParam();
    Composition& comp = start();
    comp.fields[FIELD_TO] = "al@example.org";
    assemble_headers(comp);
    find_header(comp.headers, "To")->value = "al@example.org";
    comp.headers.push_back(new_header("Subject", "old"));
    comp.headers.push_back(new_header("X-Mine", "kept"));
    FILE* f = std::tmpfile();
    const std::string text = "Subject: new\nSubject: newer\nX-File: f\n\nthe body\n";
    std::fwrite(text.data(), 1, text.size(), f);
    // The stream stands at its end after the write, so the load has to go back to the start by
    // itself. It returns the size of the header block with its blank line, here 13 + 15 + 10 + 1 =
    // 39 bytes.
    const int64_t len = load_composition_headers(comp, f, c.mode);
    EXPECT_EQ(len, static_cast<int64_t>(text.find("the body")));
    EXPECT_EQ(comp.header_len, len);
    EXPECT_EQ(std::ftell(f), static_cast<long>(text.size())) << "left at the end";
    std::fclose(f);
    // The two Subject lines of the file become one value, joined by a newline and a tab as in a
    // folded header. In mode 0 they follow the composition's own: old, new, newer.
    EXPECT_EQ(field_text(comp, FIELD_SUBJECT), c.subject);
    EXPECT_EQ(find_header(comp.headers, "X-File")->value, " f");
    ASSERT_NE(find_header(comp.headers, "X-Mine"), nullptr);
    // X-Mine is not in the file, so it keeps its value in each mode, even where the file wins.
    EXPECT_EQ(find_header(comp.headers, "X-Mine")->value, c.x_mine);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadHeaders,
                         ::testing::Values(LoadCase{"CompositionWins", -1, "old", "kept"},
                                           LoadCase{"FileWins", 1, "new\n\tnewer", "kept"},
                                           LoadCase{"BothJoin", 0, "old\n\tnew\n\tnewer", "kept"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComposeTest, AResendKeepsItsMessageIdAndLosesReplyTo) {
    ASSERT_NE(box.open(fixture("replies.mbox")), nullptr);
    option_list_add(OptionListId::my_hdr_list, "Reply-To:", "me@elsewhere.example");
    Composition& c = start_on({1}, CF_FORWARD, CF2_UNEDITED, false, {{"zed@example.com"}});
    // Stands for the original's own id. The resend adds Resent-Message-Id beside it and does not
    // replace it, so the message can still be known by its first id.
    c.headers.push_back(new_header("Message-Id", "<kept@example.org>"));
    EXPECT_EQ(find_header(c.headers, "Reply-To"), nullptr);
    const auto [transport, copy] = envelope(EnvelopeTransport::smtp, "");
    EXPECT_NE(transport.find("Message-Id: <kept@example.org>\n"), std::string::npos);
    EXPECT_NE(transport.find("Resent-Message-Id: <"), std::string::npos);
    EXPECT_NE(transport.find("Resent-From: "), std::string::npos);
    EXPECT_NE(transport.find("Resent-Date: "), std::string::npos);
    EXPECT_EQ(copy.find("\n\n"), std::string::npos) << "the original's headers end the block";
    // The copy of a resend carries an f after the OR that the copy of a new message has.
    EXPECT_NE(copy.find("Status: ORf\n"), std::string::npos);
}

TEST_F(ComposeTest, AReceiptTurnedOffStaysOffButKeepsItsAddress) {
    Composition& c = start();
    assemble_headers(c);
    set_return_receipt(&c, false, std::nullopt);
    // Plays a user who puts the header in by hand after the receipt was turned off. The choice to
    // turn it off wins: the next assembly takes the header out but keeps its address in
    // receipt_address, where turning the receipt on again without an address finds it.
    c.headers.push_back(new_header("Return-Receipt-To", "back@example.org"));
    assemble_headers(c);
    EXPECT_EQ(find_header(c.headers, "Return-Receipt-To"), nullptr);
    EXPECT_EQ(c.receipt_address, "back@example.org");
    EXPECT_FALSE(c.comp_flags2 & CF2_RETURN_RECEIPT);
    set_return_receipt(&c, true, std::nullopt);
    EXPECT_EQ(find_header(c.headers, "Return-Receipt-To")->value, "back@example.org");
}

TEST_F(ComposeTest, PartHeadersAreNeverTakenFromTheUser) {
    Composition& c = start();
    c.headers.push_back(new_header("Content-Type", "text/html"));
    c.headers.push_back(new_header("Content-Transfer-Encoding", "8bit"));
    assemble_headers(c);
    EXPECT_EQ(find_header(c.headers, "Content-Type"), nullptr);
    EXPECT_EQ(find_header(c.headers, "Content-Transfer-Encoding"), nullptr);
}

TEST_F(ComposeTest, QueuedMessagesGiveTheirEnvelopeRecipients) {
    Composition& c = start(0, CF2_FROM_QUEUE);
    c.headers.push_back(new_header("X-Ov-Envelope-To", "a@x"));
    c.headers.push_back(new_header("X-Ov-Envelope-To", "b@x"));
    // The values are joined in the order of the list, and the headers are taken out in the same
    // step, so they do not go out with the message.
    EXPECT_EQ(take_envelope_recipients(c), "a@x, b@x");
    EXPECT_EQ(find_header(c.headers, "X-Ov-Envelope-To"), nullptr);
    Composition& d = start();
    d.headers.push_back(new_header("X-Ov-Envelope-To", "a@x"));
    // Without CF2_FROM_QUEUE the header is removed all the same but names no recipients, so one
    // that was typed in by hand has no effect on where the message goes.
    EXPECT_EQ(take_envelope_recipients(d), std::nullopt);
    EXPECT_TRUE(d.headers.empty());
}

TEST_F(ComposeTest, BodyHeadersComeWhereTheBlockEnds) {
    // The hook is used at two points for the transport: with first_part false while the header
    // block is still open, and with true after the blank line that ends it. The expected text
    // shows this order: MIME-Version, the blank line, [part].
    compose_hooks().body_headers = [](Composition&, FILE* out, bool first_part) {
        return std::fputs(first_part ? "[part]\n" : "MIME-Version: 1.0\n", out) < 0 ? -1 : 0;
    };
    Composition& c = start();
    c.fields[FIELD_TO] = "a@example.org";
    assemble_headers(c);
    char* buf = nullptr;
    size_t len = 0;
    FILE* out = open_memstream(&buf, &len);
    FILE* log = std::tmpfile();
    FILE* outs[] = {out, log};
    // The 1 is the index of the log in outs. That output ends with its Status line and a blank
    // line, without the hook's text.
    ASSERT_EQ(write_envelope_headers(outs, 1, EnvelopeTransport::smtp), 0);
    // The buffer and length of a memory stream can be relied on only after a flush or close, so
    // closing comes before reading. The buffer then belongs to the caller, who frees it.
    std::fclose(out);
    const std::string transport(buf, len);
    std::free(buf);
    EXPECT_TRUE(transport.ends_with("MIME-Version: 1.0\n\n[part]\n")) << transport;
    std::rewind(log);
    std::string logged;
    for (int ch; (ch = std::fgetc(log)) != EOF;) logged += static_cast<char>(ch);
    std::fclose(log);
    EXPECT_EQ(logged.find("MIME"), std::string::npos) << "the log gets the headers only";
    EXPECT_TRUE(logged.ends_with("Status: OR\n\n"));
}

TEST_F(ComposeTest, AnOutputThatRefusesWritesFailsTheOthersAreWritten) {
    FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "no /dev/full";
    Composition& c = start();
    c.fields[FIELD_TO] = "a@example.org";
    assemble_headers(c);
    char* buf = nullptr;
    size_t len = 0;
    FILE* out = open_memstream(&buf, &len);
    FILE* outs[] = {out, full};
    // The device can be opened but refuses data, and the error appears only when buffered text is
    // flushed, so a short block would look written without a flush inside the call. The good
    // output must hold its headers even though the result is -1.
    EXPECT_EQ(write_envelope_headers(outs, -1, EnvelopeTransport::smtp), -1);
    std::fclose(out);
    std::fclose(full);
    EXPECT_NE(std::string(buf, len).find("To: a@example.org\n"), std::string::npos);
    std::free(buf);
}

}  // namespace
