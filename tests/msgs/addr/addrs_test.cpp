// The address scanner and the rewrites built on it, held against Python's
// email.utils.getaddresses where our rules are the same.
#include "msgs/addr/addrs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/engine_state.h"
#include "shell/option_list.h"
#include "shell/var_assign.h"
#include "shell/var_effects.h"
#include "shell/var_hooks.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"
#include "support/test_util.h"

namespace {

using Strings = std::vector<std::string>;

// The loop variable must be unsigned: where char is signed, a byte such as 0xc3 would be negative
// and index before the table. As written, 0xc3 gives digits 12 and 3, "c3".
std::string hex(std::string_view s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Reverses hex() two digits at a time. The bound i + 1 < size drops an odd last digit and also
// copes with an empty string, where size - 1 would wrap around. A pair that is not hexadecimal
// makes std::stoi throw.
std::string unhex(std::string_view s) {
    std::string out;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(s.substr(i, 2)), nullptr, 16));
    return out;
}

// The non-empty addresses Python's getaddresses finds in each list, or
// nothing when python3 is not installed.  One run for the whole table.
// Pythons that check lists strictly refuse a whole list for one fault they
// see; their lenient parse is the one that splits lists as we do.
std::optional<std::vector<Strings>> python_addresses(const std::vector<std::string>& lists) {
    const std::string python = find_tool("python3");
    if (python.empty()) return std::nullopt;
    std::string input;
    // Hex keeps each list on one input line. Some lists contain line breaks themselves, as in
    // "u@h,\n v@h", and written raw they would be read as two lists.
    for (const std::string& l : lists) input += hex(l) + "\n";
    // The script prints one line for each line it reads, an empty one when no address is found, so
    // line i of the output belongs to list i. Latin-1 maps every byte to one character and back,
    // so UTF-8 names pass through without decoding errors. The TypeError branch serves Pythons
    // whose getaddresses has no strict parameter.
    const ToolRun run =
        run_tool({python, "-c",
                  "import sys\n"
                  "from email.utils import getaddresses\n"
                  "def parse(s):\n"
                  "    try:\n"
                  "        return getaddresses([s], strict=False)\n"
                  "    except TypeError:\n"
                  "        return getaddresses([s])\n"
                  "for line in sys.stdin:\n"
                  "    s = bytes.fromhex(line.strip()).decode('latin-1')\n"
                  "    print(' '.join(a.encode('latin-1').hex() for n, a in parse(s) if a))\n"},
                 input);
    EXPECT_EQ(run.status, 0);
    std::vector<Strings> out;
    for (const std::string& line : lines_of(run.output)) {
        Strings addrs;
        for (size_t at = 0; at < line.size();) {
            // The last word has no blank after it, and find() then returns npos, which min() turns
            // into the line length. For "6162 63" the words are cut at 0 to 4 and 5 to 7; then at
            // becomes 8 and the loop ends.
            size_t sp = std::min(line.find(' ', at), line.size());
            addrs.push_back(unhex(line.substr(at, sp - at)));
            at = sp + 1;
        }
        // Pushed even when the line held no address, as for "(only comment)"; skipping it would
        // shift the later answers against their lists.
        out.push_back(addrs);
    }
    // This records a failure but does not stop, and the vector is returned whatever its size.
    EXPECT_EQ(out.size(), lists.size());
    return out;
}

// Lists whose bare addresses are what Python finds.
const std::vector<std::string> agreeing = {
    "user@example.com",
    "user",
    "Some Name <user@host>",
    "\"Some Name\" <user@host>",
    "user@host (Some Name)",
    "(Some Name) user@host",
    "<user@host>",
    "a@h1, b@h2, c@h3",
    "a@h1,b@h2",
    "a, , b",
    " , ,a",
    "Ann <a@h>, Bob <b@h>",
    "\"Smith, John\" <js@h>",
    "\"q l\"@h",
    "\"q\\\"x\"@h",
    "user@[10.0.0.1]",
    "hub!user",
    "a!b!c",
    "user%x@y",
    "undisclosed-recipients:;",
    "Group: a@b, c@d;",
    "Group:a@b;",
    "Group: a@b, c@d;, e@f",
    "\"My Group\": a@b;",
    "Empty:;, x@y",
    "a@b;c@d",
    "x@y, undisclosed-recipients: ;",
    "Group: Ann <a@b>, (c) c@d;",
    "user@host (Name (nested))",
    "user@host (Name \\) paren)",
    "Name <user@host> (comment)",
    "  user@host  ",
    "user@host,",
    ",user@host",
    "u@h\t,\tv@h",
    "u@h,\n v@h",
    "u@h\n\tv@h",
    "Dr. J. Smith <js@h>",
    "Jos\xc3"
    "\xa9"
    " <j@h>",
    "=?utf-8?q?J=C3=B6rg?= <j@h>",
    "A.B@C.D",
    "first.last+tag@sub.example.org",
    "\"\" <empty@h>",
    "<a@b>, <c@d>",
    "<a@b><c@d>",
    "Name<a@b>",
    "a@b (x), c@d (y)",
    "\"a@b\" <c@d>",
    "'Quoted' <q@h>",
    "Name <a@b>, , , Other <c@d>",
    "a(b)c@d",
    "\"x\" y <a@b>",
    "Joe \"Q\" Bloggs <a@b>",
    "mary@x.test, jdoe@one.test",
    "Pete(A nice \\) chap) <pete(his account)@silly.test(his host)>",
    "A Group:Ed Jones <c@a.test>,joe@where.test,John <jdoe@one.test>;",
    "Undisclosed recipients:;",
    "\"Giant; \\\"Big\\\" Box\" <sysservices@example.net>",
    "Mary Smith <mary@example.net>",
    "\"Joe Q. Public\" <john.q.public@example.com>",
    "Who? <one@y.test>",
    "<boss@nil.test>, \"Giant; \\\"Big\\\" Box\" <sysservices@example.net>",
    "John Doe <jdoe@machine.example>, Mary Smith <mary@example.net>",
    "a@b , c@d",
    "a@b ,c@d",
    "user@host (a)(b)",
    "USER@HOST",
    "user@host.example.com.",
    "a@b\r\n c@d",
    "bob@[IPv6:::1]",
    "\"a b\"@c, d",
    "Name <a@b>;",
    "list-name: ;",
    "a@b,c@d,e@f,g@h",
    "x <a@b>, y <c@d>, z <e@f>",
    "(only comment)",
    "\"quoted\" (comment) <a@b>",
    "hub!user@host",
    "user%host",
    "Name <hub!user>",
    "Name <u%x@y>",
    "a@b (c, d)",
    "a@b (<c>)",
    "Name (c) <a@b>",
};

// Compares only the addresses, in order; names and groups are not looked at, since the Python side
// prints just the non-empty address of each pair.
TEST(AddressesAgainstPython, BareAddressesAgree) {
    GuiFake gui;
    std::optional<std::vector<Strings>> py = python_addresses(agreeing);
    if (!py) GTEST_SKIP() << "python3 is not installed";
    // Has to be an ASSERT: the loop below indexes both vectors with the same i and would run past
    // the end of a shorter answer.
    ASSERT_EQ(py->size(), agreeing.size());
    for (size_t i = 0; i < agreeing.size(); ++i)
        EXPECT_EQ(bare_addresses(agreeing[i]), (*py)[i]) << agreeing[i];
}

// Lists where our rules differ from Python's, each with what we find and
// why: Python's answer is checked to differ, so every note stays true.
struct Differing {
    std::string list;
    Strings ours;
    // Shown in the failure trace beside the list, so a failing case explains which rule it stands
    // for.
    const char* why;
};
const std::vector<Differing> differing = {
    {"@r1,@r2:u@h",
     {"@r1", "@r2:u@h"},
     "a source route outside brackets is split at its comma like any list; the route after it "
     "stays whole"},
    {"<@r1,@r2:u@h>",
     {"@r1,@r2:u@h"},
     "a source route in brackets is kept whole, so its bang form keeps every hop"},
    {"Name <@r1:u@h>", {"@r1:u@h"}, "a source route in brackets is kept, not dropped"},
    {"a b, c", {"a", "b", "c"}, "white space separates entries"},
    {"a b c", {"a", "b", "c"}, "white space separates entries"},
    {"joe@x bob@y (Bob)",
     {"joe@x", "bob@y"},
     "white space separates entries; the comment names the second"},
    {"Some Name <user@host> extra", {"user@host"}, "text after the brackets belongs to the name"},
    {"|program arg",
     {"|program", "arg"},
     "white space separates entries, a program's arguments too"},
    {":include:", {":include:"}, "an alias file reference is an entry"},
    {"<a@b> extra, c@d", {"a@b", "c@d"}, "text after the brackets belongs to the name"},
    {"x@y (unclosed", {}, "a malformed entry ends the list"},
    {"x@y, <unclosed", {"x@y"}, "a malformed entry ends the list"},
    {"Name <a@b", {}, "a malformed entry ends the list"},
    {"\"unclosed@h", {}, "a malformed entry ends the list"},
    {"\"only quoted\"", {}, "a quoted string alone is a name without an address"},
};

// Our own results are checked with or without python3; only the comparison with Python depends on
// it. That is why this test does not skip as the one above does.
TEST(AddressesAgainstPython, DifferencesAreOurRules) {
    GuiFake gui;
    std::vector<std::string> lists;
    for (const Differing& d : differing) lists.push_back(d.list);
    std::optional<std::vector<Strings>> py = python_addresses(lists);
    for (size_t i = 0; i < differing.size(); ++i) {
        const Differing& d = differing[i];
        SCOPED_TRACE(d.list + ": " + d.why);
        // The false turns off reporting. Several of these lists are malformed on purpose, and the
        // outcome of interest is what was found before the fault.
        EXPECT_EQ(bare_addresses(d.list, false), d.ours);
        if (py) {
            EXPECT_NE((*py)[i], d.ours);
        }
    }
}

// What one entry is made of: kind, bare address, name and raw text.
struct EntryCase {
    std::string list;
    std::vector<AddressEntry> entries;  // begin and end not compared
};

// Flattens an entry into one string, so that a whole list can be compared as a vector and a
// mismatch is readable. "user (Some Name)" becomes "mailbox [user] [Some Name] [user (Some
// Name)]". The list passed in must be the one the entry was scanned from, because raw() takes its
// text from there.
std::string describe(std::string_view list, const AddressEntry& e) {
    const char* kind = e.kind == AddressKind::mailbox       ? "mailbox"
                       : e.kind == AddressKind::group_begin ? "group"
                                                            : "end";
    return std::string(kind) + " [" + e.address + "] [" + e.name + "] [" +
           std::string(e.raw(list)) + "]";
}

// The cases fix where one entry stops and the next begins. After a bracketed address, plain text
// such as the x in "<a>x;" joins the name, but x@y in "<a>x@y;" starts an entry of its own. A
// colon opens a group only in some positions: "Friends:" does, while "|cmd:x", ":list:", "@r1:u@h"
// and "node::user" stay ordinary mailboxes. A ";" yields an end entry even when no group was
// opened.
TEST(NextAddress, EntriesAndTheirParts) {
    GuiFake gui;
    const struct {
        std::string list;
        Strings want;  // describe() of each entry
    } cases[] = {
        {"", {}},
        {" ,\t, ", {}},
        {"user (Some Name)", {"mailbox [user] [Some Name] [user (Some Name)]"}},
        {"(Some Name) user@host", {"mailbox [user@host] [Some Name] [(Some Name) user@host]"}},
        {"a b, c", {"mailbox [a] [] [a]", "mailbox [b] [] [b]", "mailbox [c] [] [c]"}},
        {"a, , b", {"mailbox [a] [] [a]", "mailbox [b] [] [b]"}},
        // The text before the bracket as written, then the text after it.
        {"Some Name <user@host> extra",
         {"mailbox [user@host] [Some Name  extra] [Some Name <user@host> extra]"}},
        {"Some Name <user@host>, Other <other@host>",
         {"mailbox [user@host] [Some Name] [Some Name <user@host>]",
          "mailbox [other@host] [Other] [Other <other@host>]"}},
        {"\"Ann B\" <ann@h>", {"mailbox [ann@h] [\"Ann B\"] [\"Ann B\" <ann@h>]"}},
        {"\"q l\"@h (Q)", {"mailbox [\"q l\"@h] [Q] [\"q l\"@h (Q)]"}},
        {"<a@b>;", {"mailbox [a@b] [] [<a@b>]", "end [] [] [;]"}},
        {"undisclosed-recipients:;",
         {"group [] [undisclosed-recipients] [undisclosed-recipients:]", "end [] [] [;]"}},
        {"Friends: Ann <a@h>, b@h; c@h",
         {"group [] [Friends] [Friends:]", "mailbox [a@h] [Ann] [Ann <a@h>]",
          "mailbox [b@h] [] [b@h]", "end [] [] [;]", "mailbox [c@h] [] [c@h]"}},
        {"\"My Friends\" : a@h;",
         {"group [] [\"My Friends\"] [\"My Friends\" :]", "mailbox [a@h] [] [a@h]",
          "end [] [] [;]"}},
        // No groups: a program, an alias file, a source route, DECnet.
        {"|cmd:x", {"mailbox [|cmd:x] [] [|cmd:x]"}},
        {":list:", {"mailbox [:list:] [] [:list:]"}},
        {"@r1:u@h", {"mailbox [@r1:u@h] [] [@r1:u@h]"}},
        {"node::user", {"mailbox [node::user] [] [node::user]"}},
        // Folded lines, and what may follow an address in brackets.
        {"a (A)\n\tb", {"mailbox [a] [A] [a (A)]", "mailbox [b] [] [b]"}},
        {"(Name)\n user@host", {"mailbox [user@host] [Name] [(Name)\n user@host]"}},
        {"<a>x;", {"mailbox [a] [x] [<a>x]", "end [] [] [;]"}},
        {"<a>x@y;", {"mailbox [a] [] [<a>]", "mailbox [x@y] [] [x@y]", "end [] [] [;]"}},
        {"\"Q\" <a@b> (c), d",
         {"mailbox [a@b] [\"Q\" (c)] [\"Q\" <a@b> (c)]", "mailbox [d] [] [d]"}},
        {"<pete(his account)@silly.test(his host)>",
         {"mailbox [pete@silly.test] [] [<pete(his account)@silly.test(his host)>]"}},
    };
    for (const auto& c : cases) {
        Strings got;
        for (const AddressEntry& e : address_entries(c.list)) got.push_back(describe(c.list, e));
        EXPECT_EQ(got, c.want) << c.list;
    }
    // None of the lists above is malformed, so reporting, which address_entries is left to do by
    // its default, must not have shown a box.
    EXPECT_TRUE(gui.rec().boxes.empty());
}

TEST(NextAddress, PositionsWalkTheList) {
    const std::string list = "  Ann <a@h> , b@h";
    std::optional<AddressEntry> e = next_address(list);
    ASSERT_TRUE(e);
    // The two leading blanks are not part of the entry.
    EXPECT_EQ(e->begin, 2u);
    // Compares just the nine characters of "Ann <a@h>", which leaves open whether end also takes
    // in the blank before the comma.
    EXPECT_EQ(list.substr(e->begin, e->end - e->begin).substr(0, 9), "Ann <a@h>");
    // The end of one entry is the start position for the next call, which skips the blank and
    // comma in between by itself.
    e = next_address(list, e->end);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->address, "b@h");
    EXPECT_EQ(e->end, list.size());
    EXPECT_FALSE(next_address(list, e->end));
    // A start beyond the end of the list is allowed and finds nothing, just like a start exactly
    // at the end.
    EXPECT_FALSE(next_address(list, list.size() + 5));
}

// A malformed entry ends the list; it is reported only when asked.
TEST(NextAddress, MalformedEntriesEndTheListWithAWarning) {
    const struct {
        std::string list;
        int id;
        Strings before;  // the addresses found before it
    } cases[] = {
        {"a@h, Name <x@h", 23507, {"a@h"}}, {"<x@h> (open", 23508, {}},
        {"<x@h> \"open", 23508, {}},        {"a@h (never closed", 23509, {}},
        {"\"never closed", 23509, {}},      {"(c) \"Name\" <x@h", 23510, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        // Made inside the loop so that each case starts with no boxes; the count of one below
        // would otherwise include those of earlier cases.
        GuiFake gui;
        EXPECT_EQ(bare_addresses(c.list, false), c.before);
        EXPECT_TRUE(gui.rec().boxes.empty());
        // Reporting must not alter the result: the same addresses come back as in the quiet run,
        // and the only difference is the one box.
        EXPECT_EQ(bare_addresses(c.list, true), c.before);
        // Stops the test when there is no box, because the next line reads the first one.
        ASSERT_EQ(gui.rec().boxes.size(), 1u);
        EXPECT_NE(gui.rec().boxes[0].text.find("address list"), std::string::npos);
    }
}

// The host that takes the mail first is written first. In "user%x@y" the "@" binds last, so y
// comes first, then x, then the user: "y!x!user". A "%" only rearranges the part after the last
// "!": "a!b%c" becomes "a!c!b". Brackets and names are dropped, a route puts its hops in front,
// and a malformed or empty entry gives an empty string.
TEST(BangAddress, Forms) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"user", "user"},
        {"user@h", "h!user"},
        {"user%x@y", "y!x!user"},
        {"user%x", "x!user"},
        {"@r1,@r2:user@h", "r1!r2!h!user"},
        {"<@r1,@r2:user@h>", "r1!r2!h!user"},
        {"<user@h>", "h!user"},
        {"Ann <user%x@y>", "y!x!user"},
        {"<user@h", ""},
        {"hub!user", "hub!user"},
        {"hub!user@h", "h!hub!user"},
        {"a!b%c", "a!c!b"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(bang_address(c.in), c.out) << c.in;
}

// Reads the address at the start of a text and reports where it stopped, so that the rest, such as
// a date, can be read from there. A route is dropped if the address has a host of its own,
// "@r:user@host" giving "user@host"; without one the last hop supplies it, "@r1,@r2:user" giving
// "user@r2".
TEST(EnvelopeAddress, SenderOfASeparatorLine) {
    const struct {
        const char* text;
        std::optional<std::string> address;
        // Offset just past the address in the whole text, counting leading blanks, a quoted name
        // and brackets: "  user@host" ends at 2 + 9 = 11, and "<user@host>" also at 11 though the
        // address itself has 9 characters.
        size_t end;
    } cases[] = {
        {"user@host Tue Dec 29 00:22:42 2026", "user@host", 9},
        {"  user@host", "user@host", 11},
        {"\"q l\"@host Tue", "\"q l\"@host", 10},
        {"<user@host> Tue", "user@host", 11},
        {"\"Name\" <user@host>", "user@host", 18},
        {"\"Name\" user@host Tue", "user@host", 16},
        {"\"q\"!hub Tue", "\"q\"!hub", 7},
        {"@r:user@host Tue", "user@host", 12},
        {"@r1,@r2:user Tue", "user@r2", 12},
        {"MAILER-DAEMON Tue", "MAILER-DAEMON", 13},
        {"", std::nullopt, 0},
        {"   ", std::nullopt, 0},
        {"\"open", std::nullopt, 0},
        {"\"q\"", std::nullopt, 0},
        {"<user@host Tue", std::nullopt, 0},
        {"<>", std::nullopt, 0},
        {"@r Tue", std::nullopt, 0},
        {"@r:", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<EnvelopeAddress> got = envelope_address(c.text);
        // Both sides must agree on whether there is an address before either is dereferenced
        // below.
        ASSERT_EQ(got.has_value(), c.address.has_value());
        // A refused text has no end to compare, so the zeros in those rows of the table are not
        // checked.
        if (!got) continue;
        EXPECT_EQ(got->address, *c.address);
        EXPECT_EQ(got->end, c.end);
    }
}

class AddressMatching : public ::testing::Test {
protected:
    // Fixes the two things matching takes from its surroundings. With the login name "me", the
    // pattern "*" accepts me@h but not ann@h; with these host names, an address without a host
    // counts as local, so "ann" matches "!here.example" but not "!elsewhere".
    void SetUp() override {
        var_hooks().login_name = [] { return std::string("me"); };
        var_words().host_names = {"here", "here.example"};
    }
};

// The patterns are separated by blanks, and each address needs to match just one of them.
// "@example.org" matches at a dot boundary, so mail.example.org fits and badexample.org does not,
// while a longer ending such as example.org.uk is accepted. "!relay" must equal a whole hop,
// "*ann" compares the user without regard to case, and a full address may be given in either the
// "h!ann" or the "ann@h" form.
TEST_F(AddressMatching, PatternsOfEachKind) {
    const struct {
        const char* list;
        const char* patterns;
        // True when no address is left unmatched, which makes it true for an empty list as well.
        bool all;
        // The address that failed, in bang form: "ann@h, bob@k" against "*ann" leaves "k!bob".
        // Empty when all matched.
        const char* unmatched;
    } cases[] = {
        {"ann@mail.example.org", "@example.org", true, ""},
        {"ann@example.org", "@example.org", true, ""},
        {"ann@mail.example.org", "@..example.org", true, ""},
        {"ann@badexample.org", "@example.org", false, "badexample.org!ann"},
        {"ann@example.org.uk", "@example.org", true, ""},
        {"hub!relay!ann", "!relay", true, ""},
        {"hub!relayx!ann", "!relay", false, "hub!relayx!ann"},
        {"ann@h", "*ann", true, ""},
        {"ANN@h", "*ann", true, ""},
        {"ann@h", "*", false, "h!ann"},
        {"me@h", "*", true, ""},
        {"me", "*", true, ""},
        {"ann", "*ann", true, ""},
        {"ann", "!here.example", true, ""},
        {"ann", "!elsewhere", false, "ann"},
        {"ann", "x", true, ""},
        {"ann", "xy", false, "ann"},
        {"ann@h", "h!ann", true, ""},
        {"ann@h", "ann@h", true, ""},
        {"ann@h, bob@k", "*ann *bob", true, ""},
        {"ann@h, bob@k", "*ann", false, "k!bob"},
        {"\"ann@h\" bob@k", "ann@h *bob", true, ""},
        {"", "*ann", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " / " + c.patterns);
        AddressMatch m = match_address_list(c.list, c.patterns);
        EXPECT_EQ(m.all, c.all);
        EXPECT_EQ(m.unmatched, c.unmatched);
    }
}

TEST(AddressRewrites, JoinStripFoldAndFormat) {
    GuiFake gui;
    // Untidy in several ways at once: blanks at the start, an empty entry, a blank instead of a
    // comma between two entries, and a comma at the end. Each rewrite must come out with exactly
    // three entries.
    const std::string list = " Ann <a@h>,,b@h (Bob)  c@h ,";
    EXPECT_EQ(normalize_address_list(list), "Ann <a@h>, b@h (Bob), c@h");
    EXPECT_EQ(strip_names(list), "a@h, b@h, c@h");
    EXPECT_EQ(format_recipients(list, 0), "Ann <a@h>, b@h (Bob), c@h");
    EXPECT_EQ(format_recipients(list, RCPT_LINES), "Ann <a@h>\nb@h (Bob)\nc@h");
    EXPECT_EQ(format_recipients(list, RCPT_BLANKS), "Ann <a@h> b@h (Bob) c@h");
    EXPECT_EQ(format_recipients(list, RCPT_BANG), "h!a, h!b, h!c");
    EXPECT_EQ(normalize_address_list(""), "");
    EXPECT_EQ(fold_addresses("", 10, true), "");

    // Groups keep their shape.
    const std::string groups = "undisclosed-recipients:;, Friends:a@h,b@h;x@h";
    EXPECT_EQ(normalize_address_list(groups), "undisclosed-recipients:;, Friends: a@h, b@h;, x@h");
    EXPECT_EQ(strip_names("Friends: Ann <a@h>;"), "Friends: a@h;");
    // A line break replaces only the separator between entries. The first member stays on the line
    // of its group name, and the ";" stays attached to the last member, so no line holds a group
    // mark alone.
    EXPECT_EQ(format_recipients(groups, RCPT_LINES),
              "undisclosed-recipients:;\nFriends: a@h\nb@h;\nx@h");

    // The flag chooses how a continuation line starts, with a tab or with nothing.
    EXPECT_EQ(fold_addresses("a@h1, b@h2, c@h3", 10, true), "a@h1,\n\tb@h2,\n\tc@h3");
    EXPECT_EQ(fold_addresses("a@h1, b@h2, c@h3", 10, false), "a@h1,\nb@h2,\nc@h3");
    EXPECT_EQ(fold_addresses("a@h1, b@h2, c@h3", 80, true), "a@h1, b@h2, c@h3");
    // The whole list is 16 characters long and a width of 16 still breaks it, so an entry that
    // would just reach the width goes to the next line.
    EXPECT_EQ(fold_addresses("a@h1, b@h2, c@h3", 16, false), "a@h1, b@h2,\nc@h3");
    EXPECT_TRUE(gui.rec().boxes.empty());
}

// Unchecked, "|rm -rf" is kept, though the blank splits it into two entries. Checked, an entry
// starting with "|" is left out and reported; "\"|cmd\"@x" stays, because its bar is inside a
// quoted user name.
TEST(AddressRewrites, ProgramsLeftOutWhenChecked) {
    GuiFake gui;
    EXPECT_EQ(normalize_address_list("a@h, |rm -rf, b@h", false), "a@h, |rm, -rf, b@h");
    EXPECT_TRUE(gui.rec().boxes.empty());
    EXPECT_EQ(normalize_address_list("a@h, \"|cmd\"@x, |prog, b@h", true), "a@h, \"|cmd\"@x, b@h");
    ASSERT_EQ(gui.rec().boxes.size(), 1u);
    // Finding the text at position 0 means that the report begins with the entry that was left
    // out.
    EXPECT_EQ(gui.rec().boxes[0].text.find("|prog"), 0u);
}

// The count is what this call added, separator included: "a@h" and ", " make 3 + 2 = 5, while the
// string as a whole is 8 long.
TEST(AddressRewrites, AppendAddressCounts) {
    std::string out = "x, ";
    EXPECT_EQ(append_address(out, "a@h"), 5u);
    EXPECT_EQ(out, "x, a@h, ");
}

// No length cuts a list short: every recipient of a long list survives
// each rewrite.
TEST(AddressRewrites, LongListsKeepEveryEntry) {
    std::string list;
    Strings want;
    for (int i = 0; i < 3000; ++i) {
        std::string a = "user" + std::to_string(i) + "@host" + std::to_string(i) + ".example";
        list += "User " + std::to_string(i) + " <" + a + ">, ";
        want.push_back(a);
    }
    // Guards the test itself: a change to the loop that made the list short would leave the checks
    // below passing without proving anything.
    EXPECT_GT(list.size(), 80000u);
    EXPECT_EQ(bare_addresses(list), want);
    EXPECT_EQ(bare_addresses(normalize_address_list(list)), want);
    EXPECT_EQ(bare_addresses(strip_names(list)), want);
    EXPECT_EQ(bare_addresses(fold_addresses(list, 72, true)), want);
    EXPECT_EQ(bare_addresses(format_recipients(list, RCPT_LINES)), want);
    // One address of 1,048,576 characters, placed between two short ones so that losing the entry
    // after it would show too.
    const std::string huge(1 << 20, 'x');
    EXPECT_EQ(bare_addresses("a@h, <" + huge + ">, b@h"), (Strings{"a@h", huge, "b@h"}));
}

// A normalised list scans to the same bare addresses as the list it came
// from: the group end written straight after an entry must not change
// where that entry ends.
TEST(AddressRewrites, NormalisedListsKeepTheirAddresses) {
    GuiFake gui;
    const struct {
        std::string list;
        std::string normalised;
        Strings addresses;
    } cases[] = {
        {"<>x,;", "<>x;", {}},
        {"<a@h>x,;", "<a@h>x;", {"a@h"}},
        {"Friends: Ann <a@h> (Ann), ;", "Friends: Ann <a@h> (Ann);", {"a@h"}},
        {"G: <a@h> t;, b@h", "G: <a@h> t;, b@h", {"a@h", "b@h"}},
        {"<a@h>x@y;", "<a@h>, x@y;", {"a@h", "x@y"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        // The original is scanned first, which ties the expected addresses to the input and not
        // merely to its rewritten form. In "<a@h>x,;" the comma before the group end disappears,
        // giving "<a@h>x;", and x must still be read as part of the name. In "<a@h>x@y;" a comma
        // is added instead, since x@y is a separate entry.
        EXPECT_EQ(bare_addresses(c.list), c.addresses);
        const std::string once = normalize_address_list(c.list);
        EXPECT_EQ(once, c.normalised);
        EXPECT_EQ(bare_addresses(once), c.addresses);
    }
    EXPECT_TRUE(gui.rec().boxes.empty());
}

// Scanning costs time linear in the list, whatever its shape: a list ten
// times as long takes about ten times as long.
// Long lists of every awkward shape scan in one pass: a scan that went back
// over the list per entry would take hours here and trip the test's time
// limit.  Normalising is stable, so a normalised list reads back the same.
TEST(AddressRewrites, LongListsOfAwkwardShapesScan) {
    // Shapes such as "<" and "x (" open something that nothing later closes, so the search for the
    // end runs through all the rest of the text. Others pile up groups, names or comments.
    const char* shapes[] = {"a ", "(c) ", "\"q\" x ", "<a> x ;", "G: ",      "a\"b\" ",   "x (",
                            "<",  ">",    "\"",       "@r,",     "w@h (c) ", "n <a@b> t "};
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        std::string large;
        // Gives lists of 40,000 to 400,000 bytes, as the shapes are 1 to 10 characters long.
        for (int i = 0; i < 40000; ++i) large += shape;
        (void)address_entries(large, false);
        const std::string once = normalize_address_list(large);
        EXPECT_EQ(normalize_address_list(once), once);
    }
}

}  // namespace
