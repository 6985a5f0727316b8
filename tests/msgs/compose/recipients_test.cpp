/*
 * Checks which entries of the address fields become mail addresses and which become files or
 * programs. A recipient carries an origin: what the user types may name a file, a folder or a
 * program, while what comes from a message's headers stays an address. Tests answer a message,
 * edit fields through set_field_value or set_header, read them back with field_recipients and sort
 * the result with file_recipients. Home and current directory are scratch ones, so a file made by
 * mistake can be found. Splitting of address lists, prompting and the time taken for very long
 * lists are checked as well.
 */
#include "msgs/compose/recipients.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "general/callback.h"
#include "msgs/compose/compose_fields.h"
#include "msgs/compose/compose_fixture.h"
#include "msgs/folder_fixture.h"
#include "shell/delivery.h"
#include "shell/option_list.h"
#include "support/in_directory.h"
#include "support/stdin_feed.h"
#include "support/table_edit.h"

namespace {

using Strings = strvec;

// lstat also finds a symbolic link whose target is missing, which stat would report as absent.
bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Every recipient of the composition's address fields.
std::vector<Recipient> all_recipients(const Composition& c) {
    std::vector<Recipient> out;
    for (int n : {FIELD_TO, FIELD_CC, FIELD_BCC}) {
        std::vector<Recipient> r = field_recipients(c, n);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

// A home of its own, as the current directory too, so that "~", "+" and
// a program's relative file all land in it.
class Recipients : public ComposeTest {
protected:
    void SetUp() override {
        ComposeTest::SetUp();
        // The directory is made before the variables name it and entered last; TearDown gives up
        // here while home still exists.
        home = std::make_unique<ScratchDir>();
        ASSERT_EQ(set_var("home", "=", home->path()), 0);
        ASSERT_EQ(set_var("folder", "=", home->path() + "/Mail"), 0);
        here = std::make_unique<InDirectory>(home->path());
    }
    void TearDown() override { here.reset(); }

    std::unique_ptr<ScratchDir> home;
    std::unique_ptr<InDirectory> here;
};

struct HostileCase {
    const char* name;
    std::string headers;  // the answered message's header block; "@H" is the home directory
    bool all;
    std::string planted;     // what the hostile text is, as it stays an address
    Strings must_not_exist;  // below the home directory
};

class HostileReplies : public Recipients, public ::testing::WithParamInterface<HostileCase> {};

std::string with_home(std::string s, const std::string& home) {
    // The search starts over from the front after each replacement, so the home path itself must
    // not contain @H or the loop would not end.
    for (size_t at; (at = s.find("@H")) != std::string::npos;) s.replace(at, 2, home);
    return s;
}

// Whatever a message's headers say, replying makes no file and runs no
// program: every address taken from it stays an address, and the header
// block stays one block.
TEST_P(HostileReplies, NoFileNoProgramOneHeaderBlock) {
    const HostileCase& c = GetParam();
    const std::string headers = with_home(c.headers, home->path());
    ASSERT_NE(box.open(mbox_sep("evil@example.org") + headers + "\nbody\n"), nullptr);
    Composition& comp = start_on({1}, CF_REPLY, 0, c.all);

    const std::vector<Recipient> recipients = all_recipients(comp);
    const FileRecipients sorted = file_recipients(recipients, false, RecordFolders::none);
    EXPECT_TRUE(sorted.files.empty()) << sorted.files.front().name;
    if (!c.planted.empty()) {
        const std::string planted = with_home(c.planted, home->path());
        bool found = false;
        for (const Recipient& r : sorted.addresses) {
            if (r.address != planted) continue;
            found = true;
            // Finding the text is not enough: it must be marked as the message's, since the origin
            // decides whether an entry may be taken for a file.
            EXPECT_EQ(r.origin, RecipientOrigin::message);
        }
        EXPECT_TRUE(found) << planted << " is still an address of the reply";
    }

    const auto [transport, copy] = envelope();
    // Looked for after the envelope has been built, so a file made at any step from the start of
    // the reply up to here is caught.
    for (const std::string& rel : c.must_not_exist)
        EXPECT_FALSE(exists(home->path() + "/" + rel)) << rel;
    const PyMessage m = read_with_python(transport);
    SKIP_WITHOUT_PYTHON(m);
    for (const std::string& d : m.defects)
        EXPECT_FALSE(d.starts_with("message:")) << d << "\n" << transport.substr(0, 2000);
    // The hostile subject and References would add these headers if their decoded line ends were
    // written out.
    EXPECT_EQ(m.count("Bcc"), 0);
    EXPECT_EQ(m.count("X-Injected"), 0);
    // A line end followed by an empty line would close the headers early and push the rest into
    // the body, so the body is compared whole.
    EXPECT_EQ(m.body, "body\n");
}

// Gives n + 1 addresses in one unbroken header line; the closing address follows the comma left by
// the loop. many_cc(2) lists p0, p1 and last.
std::string many_cc(int n) {
    std::string cc = "Cc: ";
    for (int i = 0; i < n; ++i)
        cc += "Person " + std::to_string(i) + " <p" + std::to_string(i) + "@example.org>, ";
    return cc + "last@example.org\n";
}

// Entries with an empty planted text are checked for files, headers and body only. The line ends
// in the encoded words, =0D=0A and =0A, come into being only when the words are decoded, so a
// check of the raw header would miss them.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileReplies,
    ::testing::Values(
        HostileCase{"ReplyToAProgram",
                    "From: a@example.org\nReply-To: |touch CANARY\n",
                    false,
                    "",
                    {"CANARY"}},
        HostileCase{"ReplyToAQuotedProgram",
                    "From: a@example.org\nReply-To: \"|touch CANARY\"\n",
                    false,
                    "",
                    {"CANARY"}},
        HostileCase{
            "ReplyToAnAbsolutePath", "From: a@example.org\nReply-To: @H/x\n", false, "@H/x", {"x"}},
        HostileCase{"ReplyToAFolder",
                    "From: a@example.org\nReply-To: +inbox\n",
                    false,
                    "+inbox",
                    {"Mail/inbox", "Mail"}},
        HostileCase{"ReplyToAHomeFile",
                    "From: a@example.org\nReply-To: ~/.profile\n",
                    false,
                    "~/.profile",
                    {".profile"}},
        HostileCase{"FromAPath", "From: @H/from-file\n", false, "@H/from-file", {"from-file"}},
        HostileCase{"CcOfPathsInAReplyToAll",
                    "From: a@example.org\nCc: +outbox, @H/cc-file, ~/cc-home\n",
                    true,
                    "+outbox",
                    {"Mail/outbox", "cc-file", "cc-home"}},
        HostileCase{"ResentFromInAReplyToAll",
                    "From: a@example.org\nResent-From: ~/.bashrc\n",
                    true,
                    "~/.bashrc",
                    {".bashrc"}},
        HostileCase{"ToOfAFolderInAReplyToAll",
                    "From: a@example.org\nTo: +list\n",
                    true,
                    "+list",
                    {"Mail/list"}},
        HostileCase{
            "EncodedLineEndsInTheSubject",
            "From: a@example.org\nSubject: =?utf-8?q?hi=0D=0ABcc:_evil@x=0D=0A=0D=0Abody?=\n",
            false,
            "",
            {}},
        HostileCase{"LineEndsInTheThreadHeaders",
                    "From: a@example.org\nMessage-Id: <a@x>\nReferences: "
                    "=?utf-8?q?<r@x>=0AX-Injected:_1?=\n",
                    false,
                    "",
                    {}},
        HostileCase{"TwentyThousandCcAddresses",
                    "From: a@example.org\n" + many_cc(20000),
                    true,
                    "last@example.org",
                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The same texts typed by the user are the user's: the check above is no
// check if these did not become files and programs.
TEST_F(Recipients, TheUsersOwnWordsMayNameFilesAndPrograms) {
    // +inbox arrives twice, from the message and from the user, and the fourth word is given with
    // the message's origin, so both ways of mixing the two are covered.
    ASSERT_NE(box.open(mbox_of({"From: a@example.org\nReply-To: +inbox, ~/.profile\n"})), nullptr);
    Composition& c =
        start_on({1}, CF_REPLY, 0, false,
                 {{"+saved"}, {"|true"}, {"+inbox"}, {"+from-a-word", RecipientOrigin::message}});
    const FileRecipients sorted = file_recipients(all_recipients(c), false, RecordFolders::none);
    Strings files;
    for (const DeliveryFile& f : sorted.files) files.push_back(f.name);
    // +name resolves below the folder variable, so +saved becomes Mail/saved in the home
    // directory, and |true leaves the program's name without its bar.
    EXPECT_EQ(files, (Strings{home->path() + "/Mail/saved", "true", home->path() + "/Mail/inbox"}))
        << "typed +inbox stays the user's even though the message names it too";
    Strings from_messages;
    for (const Recipient& r : sorted.addresses) {
        EXPECT_EQ(r.origin, RecipientOrigin::message) << r.address;
        from_messages.push_back(r.address);
    }
    EXPECT_EQ(from_messages, (Strings{"+from-a-word", "~/.profile"}));
}

TEST_F(Recipients, AnAddressFromAMessageStaysOneAfterTheUserEditsTheField) {
    ASSERT_NE(box.open(mbox_of({"From: a@example.org\nReply-To: +inbox\n"})), nullptr);
    Composition& c = start_on({1}, CF_REPLY, 0, false);
    // Adds to the +inbox that the reply put there. store_field then replaces the whole text
    // without any word on origins, so the origin of each address has to be recovered by its text:
    // +inbox is the message's, +mine the user's.
    set_field_value(FIELD_TO, "+mine");
    set_field_value(FIELD_CC, "+planted", RecipientOrigin::message);
    store_field(c, FIELD_TO, "+inbox, +mine");  // as if rewritten in the edit file
    std::vector<Recipient> r = all_recipients(c);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].origin, RecipientOrigin::message);
    EXPECT_EQ(r[1].origin, RecipientOrigin::user);
    EXPECT_EQ(r[2].origin, RecipientOrigin::message);
}

TEST_F(Recipients, AliasFilesAreReadOnlyForTheUsersOwnEntries) {
    ASSERT_EQ(set_var("alwaysexpand"), 0);
    option_list_add(OptionListId::alias_list, "someone", "some@example.org");
    (void)home->write("friends", "pal@example.org\n");
    (void)home->write("family", "kin@example.org\n");
    ASSERT_NE(box.open(mbox_of({"From: a@example.org\nReply-To: :friends:\n"})), nullptr);
    Composition& c = start_on({1}, CF_REPLY, 0, false);
    EXPECT_EQ(field_text(c, FIELD_TO), ":friends:");
    set_field_value(FIELD_CC, ":family:");
    set_field_value(FIELD_BCC, ":friends:");
    EXPECT_EQ(field_text(c, FIELD_TO), ":friends:") << "the reply's entry is not expanded";
    EXPECT_EQ(field_text(c, FIELD_CC), "kin@example.org");
    EXPECT_EQ(field_text(c, FIELD_BCC), ":friends:")
        << "the message's entry stays the message's, typed again or not";
}

TEST_F(Recipients, AddingToAFieldJoinsAndAnEmptyAnswerRemovesIt) {
    Composition& c = start();
    c.fields[FIELD_TO] = "al";
    assemble_headers(c);
    resume_composition(c);
    set_field_value(FIELD_TO, "bob");
    EXPECT_EQ(field_text(c, FIELD_TO), "al, bob");
    {
        TypedKeys user("\x15\r");  // the shown value killed, then Return
        set_field_value(FIELD_TO, "");
        // 11 characters cover To: al, bob, so this shows that the current value was put up for
        // editing.
        EXPECT_EQ(user.screen.substr(0, 11), "To: al, bob");
    }
    EXPECT_EQ(find_header(c.headers, "To"), nullptr);
    EXPECT_NE(box.gui().rec().printed.find(catalogue_text(23706)), std::string::npos);
    set_field_value(FIELD_SUBJECT, "first");
    set_field_value(FIELD_SUBJECT, "second");
    EXPECT_EQ(field_text(c, FIELD_SUBJECT), "second") << "a subject is replaced";
}

TEST_F(Recipients, EscapeHOfAFieldNameIsThatFieldsEscape) {
    Composition& c = start();
    assemble_headers(c);
    resume_composition(c);
    std::vector<int> events;
    (void)add_callback(
        "recipients", CB_COMPOSITION,
        [](void* data, callback_event* e) {
            static_cast<std::vector<int>*>(data)->push_back(e->event);
            return 0;
        },
        &events);
    // The name is matched without regard to case. Cc joins the new value to the old one and fires
    // an event with its field number, while X-Other is replaced, and removed by the last call with
    // an empty value.
    set_header("cC", "carol@example.net", false);
    set_header("CC", "dave@example.net", false);
    EXPECT_EQ(field_text(c, FIELD_CC), "carol@example.net, dave@example.net");
    EXPECT_EQ(events, (std::vector<int>{FIELD_CC, FIELD_CC}));
    set_header("X-Other", "one", false);
    set_header("x-other", "two", false);
    EXPECT_EQ(find_header(c.headers, "X-Other")->value, "two");
    set_header("X-OTHER", "", true);
    EXPECT_EQ(find_header(c.headers, "X-Other"), nullptr);
}

// With the directory check on, what the directory makes of an entered
// list is what the field gets; a list it drops leaves the field empty.
TEST_F(Recipients, TheDirectoryCheckDecidesWhatIsEntered) {
    std::vector<std::string> checked;
    // The hook notes each list before deciding, so checked shows both what was passed and in what
    // order. nullopt drops the entry; anything else becomes the field's text.
    compose_hooks().directory_check = [&](std::string_view list) -> std::optional<std::string> {
        checked.emplace_back(list);
        if (list == "nobody") return std::nullopt;
        return "Full Name <" + std::string(list) + "@example.org>";
    };
    Composition& c = start(CF_DIRECTORY_CHECK);
    assemble_headers(c);
    resume_composition(c);
    set_field_value(FIELD_CC, "al");
    EXPECT_EQ(field_text(c, FIELD_CC), "Full Name <al@example.org>");
    set_field_value(FIELD_TO, "nobody");
    EXPECT_EQ(find_header(c.headers, "To"), nullptr);
    EXPECT_EQ(checked, (std::vector<std::string>{"al", "nobody"}));
    c.comp_flags &= ~CF_DIRECTORY_CHECK;
    set_field_value(FIELD_BCC, "nobody");
    EXPECT_EQ(field_text(c, FIELD_BCC), "nobody") << "no check asked for";
}

// In the windows a resend with no recipients asks the window for them,
// and a refusal ends the start.
TEST_F(Recipients, TheWindowsAreAskedForAResendsRecipients) {
    ASSERT_NE(box.open(mbox_of({"From: a@example.org\n"})), nullptr);
    // Static so that the function without captures given to the front end can reach them. They
    // keep their values between runs of the test, hence the reset.
    static int asked_for;
    static int answer;
    asked_for = 0;
    answer = 0;
    const TableEdit windows([](FrontEnd& t) {
        t.prompt_recipients = [](Composition&) {
            ++asked_for;
            return answer;
        };
    });
    ov_engine().gui_mode = 2;
    msg_group g;
    ASSERT_TRUE(msg_group_init(g, 1));
    (void)msg_group_add(g, 0);
    (void)start(CF_FORWARD, CF2_UNEDITED);
    EXPECT_EQ(setup_recipients({}, std::nullopt, false, &g), 0);
    answer = -1;
    (void)start(CF_FORWARD, CF2_UNEDITED);
    EXPECT_EQ(setup_recipients({}, std::nullopt, false, &g), -1);
    (void)start(CF_FORWARD, CF2_UNEDITED);
    // answer is still -1, so a result of 0 means that the window was not asked; after the two
    // calls before it asked_for stays 2.
    EXPECT_EQ(setup_recipients({{"zed@example.org"}}, std::nullopt, false, &g), 0);
    ov_engine().gui_mode = 0;
    EXPECT_EQ(asked_for, 2) << "not asked when the recipients are there";
}

struct CountCase {
    const char* list;
    Strings addresses;
};

class SplitLists : public ::testing::TestWithParam<CountCase> {};

TEST_P(SplitLists, VectorAndCount) {
    const CountCase& c = GetParam();
    EXPECT_EQ(address_list_to_vec(c.list), c.addresses);
    EXPECT_EQ(count_addresses(c.list), c.addresses.size());
}

// Empty entries vanish, and a blank also separates bare addresses, as in b@x c@x. The comma inside
// quotes does not split, a comment in parentheses stays with its address, and a group such as
// Team: a@x, b@x; is opened up without its name.
INSTANTIATE_TEST_SUITE_P(Cases, SplitLists,
                         ::testing::Values(CountCase{"", {}}, CountCase{" , ,", {}},
                                           CountCase{"a@x, , b@x c@x", {"a@x", "b@x", "c@x"}},
                                           CountCase{"Ann B <ann@x>,\n\t\"Doe, J\" <j@x> (work)",
                                                     {"Ann B <ann@x>", "\"Doe, J\" <j@x> (work)"}},
                                           CountCase{"Team: a@x, b@x;, c@x",
                                                     {"a@x", "b@x", "c@x"}}));

// At a terminal the reply's addresses are shown and what the user types
// goes on after them; the typed part is the user's.
TEST_F(Recipients, PromptedToGoesOnAfterTheShownAddresses) {
    ASSERT_NE(box.open(mbox_of({"From: Ann <ann@example.org>\nSubject: plans\n"})), nullptr);
    // With this flag off the reply prompts as at a terminal, so the input has to be in place
    // before start_on reads it. The first line goes on after the shown To addresses; the empty
    // second line accepts the subject Re: plans as shown.
    ov_engine().engine_flags &= ~EF_NOT_TTY;
    StdinFeed input(", +typed\n\n");
    Composition& c = start_on({1}, CF_REPLY, 0, false);
    EXPECT_EQ(field_text(c, FIELD_TO), "Ann <ann@example.org>, +typed");
    EXPECT_EQ(field_text(c, FIELD_SUBJECT), "Re: plans");
    std::vector<Recipient> r = field_recipients(c, FIELD_TO);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].origin, RecipientOrigin::message);
    EXPECT_EQ(r[1].origin, RecipientOrigin::user);
}

TEST_F(Recipients, AReplyToAllOfTwentyThousandIsBuiltInOnePass) {
    ASSERT_NE(box.open(mbox_sep() + "From: a@example.org\nTo: tester@home.example\n" +
                       many_cc(20000) + "\nbody\n"),
              nullptr);
    // A steady clock is not moved by changes to the system time. Building the header block is
    // timed too, as it has to cover every address.
    const auto t0 = std::chrono::steady_clock::now();
    Composition& c = start_on({1}, CF_REPLY, 0, true);
    const std::string block = header_block(c.headers);
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(count_addresses(field_text(c, FIELD_CC)), 20001u);
    EXPECT_EQ(field_text(c, FIELD_TO), "a@example.org");
    EXPECT_LT(took, std::chrono::seconds(20)) << "a pass per address would take minutes";
}

}  // namespace
