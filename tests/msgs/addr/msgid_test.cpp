/*
 * Checks the names that mail takes from its host: Message-IDs, multipart boundaries, the local
 * host name and the system's mail name. The tests steer them through the hostname variable and
 * through a replaceable system lookup, which is asked when the variable is unset. Both are state
 * shared by the tests, so a name set in one stays until something replaces it. The results are
 * compared with tables of expected names, and Python's email package reads the identifiers as an
 * independent judge.
 */
#include "msgs/addr/msgid.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "shell/var_assign.h"
#include "support/outside_tool.h"

namespace {

// A null list unsets the variable, which is a different case from setting it to some name: the
// system's name is then used.
void set_hostnames(const char* list) {
    if (list) {
        ASSERT_EQ(set_var("hostname", "=", list), 0);
    } else {
        (void)unset_var(OptionListId::set_options, "hostname");
    }
}

// Identifiers carry the process number after ".OV", so the patterns below match only those made in
// this very process.
const std::string pid = std::to_string(getpid());

// The machine's own name for mail, as the system would give it.
void system_name(const std::string& name) {
    // The name is captured by value because the lookup is called long after the argument is gone.
    // The remembered name must be reset too, or the result of an earlier lookup would be used and
    // this function not called.
    host_name_state().system_lookup = [name] { return name; };
    host_name_state().system_name.reset();
}

TEST(MsgId, Shapes) {
    system_name("");
    // A name with a dot wins over an earlier one without, so "plain, mail.example.org" gives
    // mail.example.org.
    const struct {
        const char* hostnames;
        const char* id_host;
        // The boundary ends in what follows the first dot, or in the whole name if it has none.
        // Its rules are looser than the Message-ID's: c(x) keeps its parentheses and .dots..only..
        // its dots.
        const char* domain;
    } cases[] = {
        {"plain, mail.example.org", "mail.example.org", "example.org"},
        {"plain", "plain", "plain"},
        {nullptr, "localhost", "localhost"},
        // The list is split at commas and blanks.
        {"my host@there.example", "host-there.example", "example"},
        {"weird, a@b.c(x)", "a-b.c-x-", "c(x)"},
        {"mail.ex@mple.org", "mail.ex-mple.org", "ex-mple.org"},
        {"..dots..only..", "dots.only", ".dots..only.."},
        {"...", "localhost", ".."},
        {"a.b\"c<d>[e]", "a.b-c-d--e-", "b-c-d--e-"},
    };
    for (const auto& c : cases) {
        set_hostnames(c.hostnames);
        const std::string id = make_message_id();
        const std::regex id_shape("\\d{12,13}\\.(\\d+)\\.OV" + pid + "@(.*)");
        std::smatch m;
        ASSERT_TRUE(std::regex_match(id, m, id_shape)) << id;
        EXPECT_EQ(m[2], c.id_host) << id;
        const std::string b = make_boundary();
        // The first run of digits has no separator from the 12 or 13 that follow, so the pattern
        // can't tell where one ends; it checks only that both fit in.
        ASSERT_TRUE(
            std::regex_match(b, std::regex("PART-BOUNDARY=\\.\\d+\\d{12,13}\\.OV" + pid + "\\..*")))
            << b;
        EXPECT_EQ(b.substr(b.size() - std::string(c.domain).size()), c.domain) << b;
    }
}

// Two made in the same second differ; so do 10,000 made in a loop, and no
// boundary is longer than 70 characters, however long the host name.
TEST(MsgId, AllDistinct) {
    // The name has 5 + 200 + 8 = 213 characters, so the boundary can hold only a part of it, and
    // the part that makes it unique must survive the cut.
    set_hostnames(("host." + std::string(200, 'd') + ".example").c_str());
    std::set<std::string> ids, boundaries;
    for (int i = 0; i < 10000; ++i) {
        ids.insert(make_message_id());
        const std::string b = make_boundary();
        EXPECT_LE(b.size(), 70u) << b;
        boundaries.insert(b);
    }
    // A set drops duplicates, so a size of 10,000 means that no two were equal.
    EXPECT_EQ(ids.size(), 10000u);
    EXPECT_EQ(boundaries.size(), 10000u);
    // This fits a counter that begins at 1 and goes up by one for each boundary.
    EXPECT_EQ(host_name_state().boundary_counter, 10001u);
}

// Python's email parser takes our Message-IDs without a defect and splits
// a multipart body at our boundaries.
TEST(MsgId, PythonAcceptsThem) {
    const std::string python = find_tool("python3");
    if (python.empty()) GTEST_SKIP() << "python3 is not installed";
    // Blanks, quotes, parentheses and doubled dots would break the Message-ID or the quoted
    // boundary parameter if they were copied unchanged; the null entry covers the unset variable.
    const char* hostnames[] = {"mail.example.org",     nullptr, "sp ace@at, x",
                               "(paren)'q'.+_,-./:=?", "a..b",  "\"quoted\".example"};
    std::string input;
    std::vector<std::string> expected;
    for (const char* h : hostnames) {
        set_hostnames(h);
        const std::string id = make_message_id();
        const std::string b = make_boundary();
        input += "<" + id + ">\n" + b + "\n";
        // The script prints the id, the boundary and the number of parts, then any defects. A line
        // that ends in 2 therefore means two parts and no defect.
        expected.push_back("<" + id + "> " + b + " 2");
    }
    // The input ends in a line end, so the split leaves an empty last element: six hosts give 13
    // elements, and the loop stops at 12 after six pairs.
    const ToolRun run = run_tool(
        {python, "-c",
         "import sys, email, email.policy\n"
         "lines = sys.stdin.read().split('\\n')\n"
         "for i in range(0, len(lines) - 1, 2):\n"
         "    mid, b = lines[i], lines[i + 1]\n"
         "    text = ('Message-ID: %s\\nMIME-Version: 1.0\\n'\n"
         "            'Content-Type: multipart/mixed; boundary=\"%s\"\\n\\n'\n"
         "            'preamble\\n--%s\\n\\none\\n--%s\\n\\ntwo\\n--%s--\\n') % (mid, b, b, b, b)\n"
         "    m = email.message_from_string(text, policy=email.policy.default)\n"
         "    h = m['Message-ID']\n"
         "    bad = list(h.defects) + list(m.defects)\n"
         "    parts = m.get_payload() if m.is_multipart() else []\n"
         "    bad += [d for p in parts for d in p.defects]\n"
         "    print(str(h), m.get_boundary(), len(parts), *bad)\n"},
        input);
    ASSERT_EQ(run.status, 0);
    std::string want;
    for (const std::string& e : expected) want += e + "\n";
    EXPECT_EQ(run.output, want);
}

TEST(MsgId, LocalHostName) {
    system_name("");
    const struct {
        bool pop;
        const char* mailhost;
        const char* smtphost;
        const char* hostnames;
        bool qualified;
        bool remote_only;
        const char* name;
    } cases[] = {
        {false, nullptr, nullptr, "plain, mail.example.org", true, false, "mail.example.org"},
        {false, nullptr, nullptr, "plain, mail.example.org", false, false, "plain"},
        {false, nullptr, nullptr, "plain, mail.example.org", true, true, ""},
        {false, nullptr, nullptr, nullptr, true, false, ""},
        {false, "10.0.0.1", nullptr, "plain", false, false, "plain"},
        {true, "10.1.2.3:110", nullptr, "plain", false, false, "[10.1.2.3]"},
        {true, "010.001.002.003", nullptr, "plain", false, true, "[10.1.2.3]"},
        {true, "mail.example.org", nullptr, "plain", false, false, ""},
        {true, "mail.example.org", "10.9.9.9", "plain", false, false, ""},
        {true, nullptr, "10.9.9.9:25", "plain", false, false, "[10.9.9.9]"},
        {true, "1.2.3.256", nullptr, "plain", false, false, ""},
        {true, "1.2.3.4.5", nullptr, "plain", false, false, ""},
        {true, "1.2.3", nullptr, "plain", false, false, ""},
        {true, " 1.2.3.4", nullptr, "plain", false, false, ""},
        {true, "1.2.3.4x", nullptr, "plain", false, false, ""},
        {true, "", nullptr, "plain", false, false, ""},
        {true, nullptr, nullptr, "plain, a.b", true, false, "a.b"},
        {true, nullptr, nullptr, "plain", false, true, ""},
    };
    for (const auto& c : cases) {
        host_name_state().pop_in_use = c.pop;
        for (auto [name, value] : {std::pair{"MAILHOST", c.mailhost}, {"SMTPHOST", c.smtphost}}) {
            if (value) {
                ASSERT_EQ(set_var(name, "=", value), 0);
            } else {
                (void)unset_var(OptionListId::set_options, name);
                // The variable may also have come from the environment, where a MAILHOST on the
                // machine running the tests would spoil the rows that have none.
                unsetenv(name);
            }
        }
        set_hostnames(c.hostnames);
        // A null pointer can't be streamed, so the message shows a hyphen for it.
        EXPECT_EQ(local_host_name(c.qualified, c.remote_only), c.name)
            << (c.mailhost ? c.mailhost : "-") << " " << (c.smtphost ? c.smtphost : "-");
    }
    set_hostnames("plain, a.b, c.d");
    // Of several names with a dot the first is taken. With the variable unset, the lookup set at
    // the top of the test has no name to offer either.
    EXPECT_EQ(qualified_host_name(), "a.b");
    set_hostnames(nullptr);
    EXPECT_EQ(qualified_host_name(), "");
}

// Without the hostname variable the names come from the system: the From
// address, the Message-ID and the greeting all carry its name.
TEST(MsgId, UnsetHostnameTakesTheSystemsName) {
    set_hostnames(nullptr);
    system_name("mail.example.test");
    EXPECT_EQ(qualified_host_name(), "mail.example.test");
    EXPECT_EQ(local_host_name(true, false), "mail.example.test");
    EXPECT_EQ(local_host_name(false, false), "mail.example.test");
    EXPECT_TRUE(make_message_id().ends_with("@mail.example.test"));
    // The variable, once set, comes first.
    set_hostnames("own.example.org");
    EXPECT_EQ(qualified_host_name(), "own.example.org");
    // Unset again so that the name does not carry over into a later test.
    set_hostnames(nullptr);
}

// The system's name: the first line of the mailname file, else the
// canonical name of the host name.
TEST(MsgId, SystemMailNameReadsTheMailnameFileFirst) {
    ScratchDir dir;
    // The buffer is zeroed and its last byte kept back, so the name stays terminated even if
    // gethostname cuts it.
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    // With no file to read, the name comes from the host; it serves below as the expected fallback
    // for files whose first line is empty.
    const std::string from_host = system_mail_name(dir.path() + "/missing");
    EXPECT_FALSE(from_host.empty());
    // The canonical name begins with the host name's first label.
    const std::string first = std::string(host).substr(0, std::string(host).find('.'));
    // rfind from position 0 tests for a prefix. Only the first label is compared because the
    // canonical name may add a domain to the host name.
    EXPECT_EQ(from_host.rfind(first, 0), 0u) << from_host << " " << host;
    const struct {
        const char* file;
        std::string name;
    } cases[] = {
        {"mail.example.test\n", "mail.example.test"},
        {"  spaced.example.test \t\nsecond.line\n", "spaced.example.test"},
        {"no-line-end.example", "no-line-end.example"},
        {"\n", from_host},
        {"", from_host},
    };
    // Blanks around the name are trimmed and later lines ignored; a missing line end does no harm.
    for (const auto& c : cases) {
        const std::string file = dir.write("mailname", c.file);
        EXPECT_EQ(system_mail_name(file), c.name) << c.file;
    }
}

}  // namespace
