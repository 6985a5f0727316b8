// Directory lookup against a scripted lookup service on 127.0.0.1: the
// client's protocol, the choice among answers, the cache, the statuses, and
// the answers that are never taken as recipients.
#include "msgs/addr/dirserv.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "msgs/addr/addr_cache.h"
#include "msgs/addr/lookup_client.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/compose/composition.h"
#include "msgs/compose/dirserv_recipients.h"
#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "term/key_script.h"
#include "term/line_input.h"
#include "shell/msgout.h"
#include "shell/var_cmds.h"
#include "support/gui_fake.h"
#include "support/lookup_service.h"
#include "support/outside_tool.h"

namespace {

using Service = LookupService;

// One row per query, split at tabs: the name asked for, the status, then the answer lines. Status
// 0 offers the lines as a choice, even when there is just one, as for bob; status 5 takes its
// lines together, as for many. The tests pick names by these statuses, so a changed row changes
// what several of them prove.
const char* const answers =
    "ann\t0\tAnn Smith <ann@smith.example>\tAnn Jones <ajones@jones.example>\n"
    "bob\t0\tBob Brown <bob@brown.example>\n"
    "evil\t5\tok@fine.example\t|rm -rf ~\t/etc/passwd\n"
    "pick\t0\t|mail attacker@bad.example\n"
    "gone\t3\tno such person\n"
    "many\t5\tone@list.example\ttwo@list.example\n"
    "odd\t7\n"
    "who\t1\tnot known here\n";

// The service is started by each test itself, after SetUp has registered the variable commands
// that set() relies on and has checked for python3. TearDown puts back the line reader, which is a
// setting of the whole program and not of the fixture.
class Dirserv : public ::testing::Test {
protected:
    void SetUp() override {
        register_variable_commands();
        if (find_tool("python3").empty()) GTEST_SKIP() << "python3 is not installed";
        // The confirmation of a choice is read from the test's keys too.
        old_reader_ = msgout_set_line_reader(read_reply);
    }
    void TearDown() override { (void)msgout_set_line_reader(old_reader_); }
    line_reader_fn old_reader_ = nullptr;
    // The text goes through the command line, so one call can hold several assignments split at
    // blanks, and quotes work as they do for a user. It returns void because ASSERT_EQ can be used
    // only in a void function.
    static void set(const std::string& assignment) { ASSERT_EQ(cmd_line("set " + assignment, nullptr), 0); }
    GuiFake gui;
};

// Without a port the default 15213 holds. 99999 is above the highest port, 65535, and must give 0;
// cut to 16 bits it would pass as 34463.
TEST(LookupServer, Ports) {
    EXPECT_EQ(parse_lookup_server("dir.example").port, 15213);
    EXPECT_EQ(parse_lookup_server("dir.example:2525").port, 2525);
    EXPECT_EQ(parse_lookup_server("dir.example:2525").host, "dir.example");
    EXPECT_EQ(parse_lookup_server("dir.example:99999").port, 0);
}

// The first line is the status and the rest are answers, with their CR LF taken off. An empty
// answer or a first line that is no number gives -1, while a bare "5" without a line end is a
// status with no lines.
TEST(LookupAnswer, Parsing) {
    const LookupAnswer a = parse_lookup_answer("0\r\none@x\r\ntwo@y\r\n");
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.lines, (std::vector<std::string>{"one@x", "two@y"}));
    EXPECT_EQ(parse_lookup_answer("").status, -1);
    EXPECT_EQ(parse_lookup_answer("x\r\none@x\r\n").status, -1);
    EXPECT_EQ(parse_lookup_answer("5").lines.size(), 0U);
}

TEST_F(Dirserv, TheClientsExchange) {
    Service s(answers);
    ASSERT_NE(s.port(), 0);
    LookupAnswer a = address_server_lookup(s.address(), -1, "ann");
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.lines.size(), 2U);
    // The service records this request, yet the client gets no status from it and reports -1, just
    // as for an empty answer.
    EXPECT_EQ(address_server_lookup(s.address(), 5, "*close*").status, -1);
    // A query that would be two request lines is not sent.
    EXPECT_EQ(address_server_lookup(s.address(), -1, "x\r\n-1 y").status, -1);
    // Nor one that a NUL would cut short: the answer would be for another
    // address than the one it replaces.
    EXPECT_EQ(address_server_lookup(s.address(), -1, std::string("ann\0x@evil", 10)).status, -1);
    // The list proves that the two refused queries were stopped in the client: their status -1
    // alone would look the same as a failed exchange. It also shows the request's form, the number
    // passed in, a blank, then the name.
    EXPECT_EQ(s.requests(), (std::vector<std::string>{"-1 ann", "5 *close*"}));
}

TEST_F(Dirserv, AChoiceReplacesTheTypedNameAndTheCacheAnswersAgain) {
    Service s(answers);
    ASSERT_NE(s.port(), 0);
    set("address_book=" + s.address() + " address_cache=all");
    // Each name takes two replies, a number and its confirmation: 2 and y pick Ann Jones for ann,
    // 1 and y pick bob's sole answer.
    KeyScript keys("2\ry\r1\ry\r");
    ScriptedInput in(keys);
    DirservResult r = dirserv_check("ann, bob", false, true);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.list, "Ann Jones <ajones@jones.example>, Bob Brown <bob@brown.example>");
    EXPECT_EQ(s.requests().size(), 2U);
    // Both answers are cached now: no second connection.
    r = dirserv_check("ann, bob", false, true);
    // The scripted keys are used up by now, so this result can't come from asking again.
    EXPECT_EQ(r.list, "Ann Jones <ajones@jones.example>, Bob Brown <bob@brown.example>");
    EXPECT_EQ(s.requests().size(), 2U);
    // The expanded form is found as itself.
    EXPECT_EQ(addr_cache_lookup("Bob Brown <bob@brown.example>"), "Bob Brown <bob@brown.example>");
}

// With address_cache=on an answer is kept when it was the only one. ann has two answers, so the
// user is asked and the service queried on both calls; bob has one, so his second call is answered
// from the cache.
TEST_F(Dirserv, WithoutAllAChoiceIsNotCached) {
    Service s(answers);
    ASSERT_NE(s.port(), 0);
    set("address_book=" + s.address() + " address_cache=on");
    // Three pairs for four checks: ann twice and bob once. The last check of bob has no keys left
    // and needs none.
    KeyScript keys("1\ry\r1\ry\r1\ry\r");
    ScriptedInput in(keys);
    EXPECT_EQ(dirserv_check("ann", false, true).list, "Ann Smith <ann@smith.example>");
    EXPECT_EQ(dirserv_check("ann", false, true).list, "Ann Smith <ann@smith.example>");
    EXPECT_EQ(s.requests().size(), 2U);
    EXPECT_EQ(dirserv_check("bob", false, true).list, "Bob Brown <bob@brown.example>");
    EXPECT_EQ(dirserv_check("bob", false, true).list, "Bob Brown <bob@brown.example>");
    // Two requests for ann and one for bob; a fourth would mean that bob's answer was not cached.
    EXPECT_EQ(s.requests().size(), 3U);
}

// evil has status 5 and three lines; the one starting with a bar and the one starting with a slash
// are left out, and the plain address stays.
TEST_F(Dirserv, ProgramsAndFilesAreNeverRecipients) {
    Service s(answers);
    ASSERT_NE(s.port(), 0);
    set("address_book=" + s.address());
    DirservResult r = dirserv_check("evil", false, true);
    EXPECT_EQ(r.list, "ok@fine.example");
    EXPECT_EQ(r.list.find('|'), std::string::npos);
    EXPECT_EQ(r.list.find("/etc"), std::string::npos);
    // Chosen from the list, such a line stops the check.
    KeyScript keys("1\ry\r");
    ScriptedInput in(keys);
    r = dirserv_check("pick", false, true);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(ov_engine().engine_flags & EF_STOP);
    // The stop flag is engine state that outlives the fixture, so it is cleared here before other
    // tests run commands.
    ov_engine().engine_flags &= ~EF_STOP;
}

// A status decides between three outcomes: the answers replace the name, the name stays as typed,
// or the whole check stops. In the Friends row the group's name and closing semicolon survive
// while the member many becomes two addresses.
TEST_F(Dirserv, StatusesKeepOrDropTheAddress) {
    Service s(answers);
    ASSERT_NE(s.port(), 0);
    set("address_book=" + s.address());
    struct Case {
        const char* list;
        bool ok;
        const char* result;
    };
    const Case cases[] = {
        {"many", true, "one@list.example, two@list.example"},
        {"odd", true, "odd"},           // an unknown status: kept as typed
        {"who", true, "who"},           // not known: kept
        {"nobody", true, "nobody"},     // no match: kept
        {"Friends: many, odd;", true, "Friends: one@list.example, two@list.example, odd;"},
        {"gone", false, ""},            // rejected: the check stops
        {"bob, gone, many", false, ""},
    };
    // bob is the only name in the table with status 0, so one scripted reply is enough. With his
    // choice declined, the last row still has to stop at gone.
    gui.rec().script.choose_one.push_back({-1, ""});  // no one picks bob's address
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const DirservResult r = dirserv_check(c.list, false, false);
        EXPECT_EQ(r.ok, c.ok);
        // After a stop the list is not compared, so the empty results in the table say nothing
        // about its contents.
        if (c.ok) {
            EXPECT_EQ(r.list, c.result);
        }
    }
    // A name kept as typed must stay out of the cache, or a later check would take it for an
    // answer and not ask the service.
    EXPECT_FALSE(addr_cache_lookup("odd"));
    EXPECT_FALSE(addr_cache_lookup("nobody"));
}

// The fields are handled in the order To, Cc, Bcc. To is already replaced when gone in Cc stops
// the check, and Bcc is not reached: many would otherwise have become two addresses.
TEST_F(Dirserv, ARejectedAddressStopsTheSend) {
    Service s(answers);
    ASSERT_NE(s.port(), 0);
    set("address_book=" + s.address());
    KeyScript keys("1\ry\r");
    ScriptedInput in(keys);
    Composition comp;
    comp.fields[FIELD_TO] = "bob";
    comp.fields[FIELD_CC] = "gone";
    comp.fields[FIELD_BCC] = "many";
    EXPECT_EQ(check_recipients(comp, true), -1);
    EXPECT_EQ(comp.fields[FIELD_TO], "Bob Brown <bob@brown.example>");
    EXPECT_EQ(comp.fields[FIELD_CC], "gone");
    EXPECT_EQ(comp.fields[FIELD_BCC], "many");
    bool reported = false;
    for (const auto& b : gui.rec().boxes) reported = reported || b.text.find("rejected") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(Dirserv, AServiceThatIsDownKeepsTheAddress) {
    // The service runs just long enough to learn a port number; once the inner block ends nothing
    // answers there, and the lookup fails.
    int port = 0;
    {
        Service s("");
        port = s.port();
    }
    set("address_book=127.0.0.1:" + std::to_string(port));
    const DirservResult r = dirserv_check("Carol <carol>", false, true);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.list, "Carol <carol>");
    // Neither the full form nor the bare address may be cached, so that the lookup is tried again
    // when the service is back.
    EXPECT_FALSE(addr_cache_lookup("Carol <carol>"));
    EXPECT_FALSE(addr_cache_lookup("carol"));
}

TEST_F(Dirserv, NoServiceAndTheFilter) {
    // No address_book is set yet, so the list comes back unchanged.
    const DirservResult r = dirserv_check("a, b", false, true);
    EXPECT_EQ(r.list, "a, b");
    Service s(answers);
    ASSERT_NE(s.port(), 0);
    set("address_book=" + s.address() + " address_filter=^b");
    // Addresses that match the filter are passed over: bob stays as typed and only many is looked
    // up. A leading exclamation mark, as set next, turns this round, and then bob is the one asked
    // about.
    EXPECT_EQ(dirserv_check("bob, many", false, true).list, "bob, one@list.example, two@list.example");
    set("address_filter=\"!^b\"");
    KeyScript keys("1\ry\r");
    ScriptedInput in(keys);
    EXPECT_EQ(dirserv_check("bob, many", false, true).list, "Bob Brown <bob@brown.example>, many");
    EXPECT_EQ(s.requests(), (std::vector<std::string>{"-1 many", "-1 bob"}));
}

}  // namespace

namespace {

TEST(ConfirmAddresses, ShowsTheFieldsAndAsks) {
    GuiFake gui;
    Composition comp;
    comp.receipt_address = "me@here.example";
    comp.fields[FIELD_SUBJECT] = "hello";
    comp.fields[FIELD_TO] = "ann@there.example";
    KeyScript keys("n\r");
    ScriptedInput in(keys);
    // This test has no Dirserv fixture, so it sets the reader and puts the old one back itself.
    const line_reader_fn old = msgout_set_line_reader(read_reply);
    EXPECT_EQ(confirm_addresses(comp), 2);
    (void)msgout_set_line_reader(old);
    EXPECT_NE(keys.screen.find("Send the message?"), std::string::npos);
    EXPECT_NE(gui.rec().printed.find("From: me@here.example\n"), std::string::npos);
    EXPECT_NE(gui.rec().printed.find("To: ann@there.example\n"), std::string::npos);
    // A field left empty gets no header line at all.
    EXPECT_EQ(gui.rec().printed.find("Cc:"), std::string::npos);
}

}  // namespace

namespace {

// A line without the separator serves as both the shown text and the address. If no line has a
// second part, as with a@x and b@y, addresses comes back empty. unique_words also sorts: b, a, b
// becomes a, b.
TEST(LookupChoices, SplitUniqueAndCached) {
    LookupChoices c = split_lookup_choices(" | ", {"Ann Smith | ann@x.example", "plain@y.example"});
    EXPECT_EQ(c.shown, (std::vector<std::string>{"Ann Smith", "plain@y.example"}));
    EXPECT_EQ(c.addresses, (std::vector<std::string>{"ann@x.example", "plain@y.example"}));
    c = split_lookup_choices("", {"ann@x.example  Ann Smith, Sales", "plain@y.example"});
    EXPECT_EQ(c.addresses, (std::vector<std::string>{"ann@x.example", "plain@y.example"}));
    EXPECT_TRUE(split_lookup_choices("", {"a@x", "b@y"}).addresses.empty());
    EXPECT_EQ(unique_words({"b", "a", "b"}), (std::vector<std::string>{"a", "b"}));
    std::vector<std::string> shown{"one"}, addresses{"one@x"};
    EXPECT_EQ(cached_choice_index("ann", shown, addresses), -1);
    addr_cache_add("two", "two@x", true);  // the result is always found as itself
    // A cached result missing from the choices is appended to both lists and its index returned,
    // here 1 after the single entry. The second call finds that entry and adds no duplicate.
    EXPECT_EQ(cached_choice_index("two@x", shown, addresses), 1);
    EXPECT_EQ(addresses.size(), 2U);
    EXPECT_EQ(cached_choice_index("two@x", shown, addresses), 1);
}

}  // namespace

namespace {

// The check of addresses as they are entered in a composition keeps what
// was typed when the check stops.
TEST_F(Dirserv, TheCheckAsEnteredKeepsWhatWasTyped) {
    // The hook tested below is looked up in compose_hooks(), so the installation has to come
    // first.
    msgs_install();
    Service s(answers);
    ASSERT_NE(s.port(), 0);
    set("address_book=" + s.address());
    const auto& check = compose_hooks().directory_check;
    ASSERT_TRUE(check);
    EXPECT_EQ(check("many"), "one@list.example, two@list.example");
    // The hook hands back just a string, so a stop shows only as the text unchanged: even many,
    // which could be expanded, stays as typed.
    EXPECT_EQ(check("many, gone"), "many, gone");
}

}  // namespace
