// The clean-up of a reply's addresses.
#include "msgs/addr/reply_addrs.h"

#include <gtest/gtest.h>

#include <string>

#include "msgs/addr/addrs.h"
#include "msgs/addr/msgid.h"
#include "shell/option_list.h"
#include "shell/var_assign.h"
#include "shell/var_effects.h"
#include "shell/var_hooks.h"
#include "support/gui_fake.h"

namespace {

// The user is me on the hosts here and here.example, and what counts as the user's own address in
// these tests follows from that.
class ReplyCleanUp : public ::testing::Test {
protected:
    void SetUp() override {
        var_hooks().login_name = [] { return std::string("me"); };
        var_words().host_names = {"here", "here.example"};
    }
};

TEST_F(ReplyCleanUp, TakeMeOffDropsTheUsersOwnAddresses) {
    alternates_store({"*joe", "hub", "ann@far.example", "!relay!bob"});
    const struct {
        const char* list;
        const char* want;
    } cases[] = {
        {"me, ME, Me <me@here>, me@here.example (Me), me@HERE", ""},
        {"me@there.here, me@elsewhere", "me@there.here, me@elsewhere"},
        {"joe@anywhere, x!joe, joey@h", "joey@h"},
        {"me@hub, you@hub", "you@hub"},
        {"Ann <ann@far.example>, ann@near.example", "ann@near.example"},
        {"x!relay!bob, relay!bob, bob@relay, relay!bobby", "relay!bobby"},
        {"Other <o@h> extra, me, (Q) q@h", "Other <o@h> extra, (Q) q@h"},
        {"Friends: me, o@h;, me@here", "Friends: o@h;"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(take_me_off(c.list), c.want) << c.list;

    // A star alone stands for the user's own login on any host; mel differs from me and stays.
    alternates_store({"*"});
    EXPECT_EQ(take_me_off("me@anywhere, a!b!me, mel@h"), "mel@h");
}

// While mail comes by POP, the mail host names the user too.
TEST_F(ReplyCleanUp, TakeMeOffKnowsTheMailHostWhileFetchingByPop) {
    // The variable alone changes nothing. The address counts as the user's own only once
    // pop_in_use is set.
    ASSERT_EQ(set_var("MAILHOST", "=", "10.0.0.1"), 0);
    EXPECT_EQ(take_me_off("me@[10.0.0.1], you@h"), "me@[10.0.0.1], you@h");
    host_name_state().pop_in_use = true;
    EXPECT_EQ(take_me_off("me@[10.0.0.1], you@h"), "you@h");
}

TEST_F(ReplyCleanUp, RepeatsAreDroppedAcrossToAndCc) {
    // Addresses are compared without regard to case, names, comments or notation: A@H and h!a both
    // repeat a@h. The first one seen stays, and To goes before Cc, so b@h is lost from Cc.
    RecipientLists r = rm_redundant_addrs("Ann <a@h>, b@h, A@H (again), h!a", "b@h, c@h, <C@h>");
    EXPECT_EQ(r.to, "Ann <a@h>, b@h");
    EXPECT_EQ(r.cc, "c@h");

    std::string to, cc;
    // Cc repeats all 600 names in capitals and To gets u599 once more, so 600 must remain in To
    // and just the new address in Cc.
    for (int i = 0; i < 600; ++i) {
        to += "u" + std::to_string(i) + "@h, ";
        cc += "U" + std::to_string(i) + "@H, ";
    }
    cc += "new@h";
    r = rm_redundant_addrs(to + "u599@h", cc);
    EXPECT_EQ(bare_addresses(r.to).size(), 600u);
    EXPECT_EQ(r.cc, "new@h");
}

TEST_F(ReplyCleanUp, ShortenRouteWalksThePathBack) {
    // A known host is reached directly, so a route may start there: up!hub!relay is shortened to
    // begin at hub.
    var_words().known_hosts_list = {"hub"};
    // The route is put before the address and the result is shortened. For b!d!user by a!b!c the
    // full path is a!b!c!b!d!user, which becomes a!b!d!user. A plain name such as bob gets the
    // route only when local is true.
    const struct {
        const char* list;
        const char* route;
        bool local;
        const char* want;
    } cases[] = {
        {"ann@x", "", false, "ann@x"},
        {"Ann <ann@x>, bob", "hub!relay", false, "hub!relay!x!ann (Ann), bob"},
        {"bob", "hub", true, "hub!bob"},
        {"b!d!user", "a!b!c", false, "a!b!d!user"},        // the loop b!c!b is cut
        {"u@x", "here!far", false, "far!x!u"},             // the path begins after here
        {"u@x", "up!hub!relay", false, "hub!relay!x!u"},   // hub is reached directly
        {"u@x.example", "far", false, "far!x.example!u"},  // no domain_route set
        {"Friends: u@x;, (Q) q@y", "far", false, "Friends: far!x!u;, far!y!q (Q)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shorten_route(c.list, c.route, c.local), c.want) << c.list << " / " << c.route;
}

TEST_F(ReplyCleanUp, InternetDomainsGoThroughDomainRoute) {
    GuiFake gui;
    // For a dotted domain this route replaces the one passed in. A name ending in .uucp is no such
    // domain and still goes by relay.
    ASSERT_EQ(set_var("domain_route", "=", "gw1!gw2"), 0);
    EXPECT_EQ(shorten_route("ann@mail.example.org", "hub!relay", false),
              "gw1!gw2!mail.example.org!ann");
    EXPECT_EQ(shorten_route("ann@x.uucp", "relay", false), "relay!x.uucp!ann");
    // Set without a value, the variable leaves addresses in Internet domains as they are, and no
    // box appears.
    ASSERT_EQ(option_assign(OptionListId::set_options, {"domain_route"}), 0);
    EXPECT_EQ(shorten_route("ann@mail.example.org", "hub!relay", false), "ann@mail.example.org");
    EXPECT_TRUE(gui.rec().boxes.empty());
    for (const char* bad : {"gw@x", "gw%x", "!gw", "gw!"}) {
        ASSERT_EQ(set_var("domain_route", "=", bad), 0);
        // Cleared each time so that the count shows one complaint for each bad value.
        gui.rec().boxes.clear();
        EXPECT_EQ(shorten_route("ann@x", "hub", false), "ann@x") << bad;
        EXPECT_EQ(gui.rec().boxes.size(), 1u) << bad;
    }
}

// The route leads to the first recipient, and the others are reached through that one's host: with
// hub and ann@x, bob@y becomes hub!x!y!bob. An empty To gives no first host, so Cc stays as it
// was.
TEST_F(ReplyCleanUp, RouteAddressesReachOthersThroughTheFirst) {
    var_words().known_hosts_list = {"hub"};
    RecipientLists r = route_addresses("ann@x", "", "hub");
    EXPECT_EQ(r.to, "hub!x!ann");
    EXPECT_EQ(r.cc, "");
    r = route_addresses("Ann <ann@x>, bob@y", "cy@z (Cy)", "hub");
    EXPECT_EQ(r.to, "hub!x!ann (Ann), hub!x!y!bob");
    EXPECT_EQ(r.cc, "hub!x!z!cy (Cy)");
    r = route_addresses("Team: ann@x, bob@y;", "", "hub");
    EXPECT_EQ(r.to, "Team: hub!x!ann, hub!x!y!bob;");
    r = route_addresses("", "cy@z", "hub");
    EXPECT_EQ(r.to, "");
    EXPECT_EQ(r.cc, "cy@z");
}

}  // namespace
