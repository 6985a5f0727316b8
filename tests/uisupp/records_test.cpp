// The dialogs' records turned into command lines and read back: actions,
// filters with their criteria, and the pick lines the criteria build,
// which select on a fixture folder what Python's selection selects.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "msgs/cmds/folder_open.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/cmds/pick.h"
#include "msgs/folder/msg_group.h"
#include "msgs/folder/msg_list.h"
#include "msgs/mbox_fixture.h"
#include "shell/cmdline.h"
#include "shell/filters.h"
#include "shell/var_cmds.h"
#include "uisupp/uiact.h"
#include "uisupp/uifilter.h"
#include "uisupp/uipick.h"

namespace {

// Texts that must stay one word: blanks, quotes of both kinds, the command
// separators and the marks of expansion.
const char* const hostile[] = {
    "plain",        "with blank",    "semi;colon rm -rf x", "dollar$HOME",  "it's",
    "say \"hi\"",   "pipe|cat",      "+dir name",           "tab\there",    "back\\slash",
    "~tilde",       "#hash",         "bang!x",              "mixed 'a' \"b\" $c;d|e",
    "!\\\\\\\\\xbd\\!\\;;'",  // from the fuzzer: backslashes, bangs and quotes together
};

// Turns a record for every action number into a command and back, expecting the same record.
// Actions that take no argument go round once with an empty optional; the others go round once for
// each hostile text, which must come back as one unchanged argument.
TEST(Actions, RecordCommandRecord) {
    for (int action = 0; action < action_count; ++action) {
        if (uiact_arg_type(action) == 0) {
            const ActionRecord r{action, std::nullopt};
            const auto cmd = uiact_build_command(r);
            ASSERT_TRUE(cmd);
            EXPECT_EQ(uiact_parse_command(*cmd), r) << *cmd;
            continue;
        }
        for (const char* arg : hostile) {
            SCOPED_TRACE(std::string(uiact_name({action, {}})) + ": " + arg);
            const ActionRecord r{action, std::string(arg)};
            const auto cmd = uiact_build_command(r);
            ASSERT_TRUE(cmd);
            EXPECT_EQ(uiact_parse_command(*cmd), r) << *cmd;
        }
    }
}

// A command that fits no action's template is kept whole as the argument of action_oscript, so
// editing a record never loses part of what the user wrote.
TEST(Actions, CommandsTheTemplatesDoNotFit) {
    struct Case {
        const char* command;
        int action;
        const char* argument;
    };
    // Quotes around an argument are taken off: 'a b' is read as a b. An unquoted ";" or "|" makes
    // a second command, and "mark 3" has an argument its template has no place for, so those lines
    // stay scripts.
    const Case cases[] = {
        {"save -a +lists", 0, "+lists"},
        {"save -a 'a b'", 0, "a b"},
        {"save -a a;b", action_oscript, "save -a a;b"},
        {"mark", 6, nullptr},
        {"mark 3", action_oscript, "mark 3"},
        {"copy x | delete", action_oscript, "copy x | delete"},
        {"mail -resend bob@example.org", 8, "bob@example.org"},
    };
    for (const Case& c : cases) {
        const ActionRecord r = uiact_parse_command(c.command);
        EXPECT_EQ(r.action, c.action) << c.command;
        // A null pointer stands for no argument. It has to be tested first, since a std::string
        // must not be built from null.
        EXPECT_EQ(r.argument, c.argument ? std::optional<std::string>(c.argument) : std::nullopt) << c.command;
    }
    // These actions need an argument. Without one no command is built, rather than one that lacks
    // its last word.
    EXPECT_FALSE(uiact_build_command({2, std::nullopt}));
    EXPECT_FALSE(uiact_build_command({action_oscript, std::nullopt}));
}

TEST(Criteria, WordsAndAges) {
    CriteriaList list;
    // The list owns the criterion; the pointer returned is for filling it in place. The "-e" in
    // the expected words marks what follows as the pattern, even if it starts with a dash.
    Criterion* c = uipick_new_criterion(list);
    c->flags = CRIT_SUBJECT;
    c->pattern = "urgent";
    EXPECT_EQ(vec_join(uipick_words(list), " "), "pick -s -e urgent");
    Criterion age;
    uipick_parse_ago(age, "-2w3d");
    // The four numbers run from the largest unit to the smallest, so 2 weeks and 3 days fill the
    // last two places. A leading minus sets CRIT_BACKWARD, and no sign sets CRIT_FORWARD.
    EXPECT_EQ(age.n, (std::array<int, 4>{0, 0, 2, 3}));
    EXPECT_TRUE(age.flags & CRIT_BACKWARD);
    CriteriaList ages;
    *uipick_new_criterion(ages) = age;
    // The sign is repeated for each unit when the age is written: "-2w3d" goes in and "-2w-3d"
    // comes out.
    EXPECT_EQ(vec_join(uipick_words(ages), " "), "pick -ago -2w-3d");
    Criterion five;
    // A number without a unit counts days.
    uipick_parse_ago(five, "5");
    EXPECT_EQ(five.n, (std::array<int, 4>{0, 0, 0, 5}));
    EXPECT_TRUE(five.flags & CRIT_FORWARD);
    Criterion years;
    // The letter x is none of the other units used here, and its number lands in the first place.
    uipick_parse_ago(years, "3x");
    EXPECT_EQ(years.n, (std::array<int, 4>{3, 0, 0, 0}));
    CriteriaList dated;
    Criterion* d = uipick_new_criterion(dated);
    d->flags = CRIT_DATE;
    // For a date the first number is the year and the last the day. The month is left at zero and
    // written as nothing, which gives "/25/95" with its leading slash.
    d->n = {95, 0, 0, 25};
    EXPECT_EQ(vec_join(uipick_words(dated), " "), "pick -d /25/95");
    CriteriaList none;
    (void)uipick_parse(none, {"-i"});
    // An option with no pattern after it makes no criterion, so the list stays empty.
    EXPECT_TRUE(none.items.empty());
    // First and last N and dates are not read back, nor taken for a pattern.
    CriteriaList counted;
    (void)uipick_parse(counted, {"+3", "-2", "-d", "12/25/95", "-s", "-e", "x"});
    // From the seven words only "-s -e x" leaves a criterion. The counts, "-d" and its date are
    // passed over together; were the date left standing, it would turn up as a second pattern.
    ASSERT_EQ(counted.items.size(), 1U);
    EXPECT_EQ(counted.items[0]->pattern, "x");
}

class Filters : public ::testing::Test {
protected:
    void SetUp() override {
        register_variable_commands();
        register_filter_commands();
        register_pick_commands();
        msgs_install();
    }
    MboxTest box;
};

TEST_F(Filters, RecordCommandRecordWithHostileNames) {
    // Besides quotes and expansion marks, the names include two that start with a dash and must
    // not be read as options.
    const char* const names[] = {"plain", "it's", "say\"hi\"", "bang!x", "~tilde", "#hash", "back\\slash", "x'y\"z", "-dash", "-n"};
    size_t i = 0;
    for (const char* name : names) {
        // The ten rounds take arguments 0 to 9 and patterns 3 to 12 of the hostile texts, so each
        // round pairs two different ones.
        const char* arg = hostile[i % std::size(hostile)];
        const char* pattern = hostile[(i + 3) % std::size(hostile)];
        ++i;
        SCOPED_TRACE(std::string(name) + " / " + arg + " / " + pattern);
        FilterEdit r;
        r.name = name;
        r.flags = i % 2 ? FILTER_NEW_MAIL : 0;
        // The counter has already moved on, so the first round uses action 1 and the new mail
        // flag, and the actions then run 2, 3, 0, 1. All four carry an argument.
        r.action = {static_cast<int>(i % 4), std::string(arg)};
        Criterion age;
        uipick_parse_ago(age, "-1m2d");
        *uipick_new_criterion(r.criteria) = age;
        Criterion* c = uipick_new_criterion(r.criteria);
        c->flags = CRIT_SUBJECT | CRIT_ICASE | CRIT_HEADER;
        c->header = "x-list";
        c->pattern = pattern;
        ASSERT_TRUE(uifilter_save(r)) << *uifilter_command(r);
        // Filters are loaded and removed by position, so the position is looked up by name in a
        // list taken after the save. It stays valid until the removal at the end of the round.
        const strvec all = uifilter_names();
        const auto at = std::find(all.begin(), all.end(), std::string(name));
        ASSERT_NE(at, all.end());
        const std::optional<FilterEdit> back = uifilter_load(static_cast<size_t>(at - all.begin()));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->name, r.name);
        EXPECT_EQ(back->flags, r.flags);
        EXPECT_EQ(back->action, r.action);
        ASSERT_EQ(back->criteria.items.size(), 2U);
        // Compares the criteria themselves, not the pointers, which differ between the two lists.
        for (size_t k = 0; k < 2; ++k) EXPECT_EQ(*back->criteria.items[k], *r.criteria.items[k]) << k;
        ASSERT_TRUE(uifilter_remove(static_cast<size_t>(at - all.begin())));
        EXPECT_EQ(uifilter_names().size(), all.size() - 1);
    }
}

// The name is put together from the action and then the argument or pattern. "+friends" loses its
// plus; "Big Deal!" is put in lower case with the blank and the "!" each turned into a dash, hence
// the dash at the end.
TEST_F(Filters, DefaultName) {
    FilterEdit r;
    r.action = {0, std::string("+friends")};
    EXPECT_EQ(uifilter_default_name(r), "save-by-author-friends");
    r.action = {4, std::nullopt};
    Criterion* c = uipick_new_criterion(r.criteria);
    c->pattern = "Big Deal!";
    EXPECT_EQ(uifilter_default_name(r), "delete-big-deal-");
}

// Maps each pick line of the fixture to its message numbers, splitting at the first tab. Lines
// without a tab are skipped, and a repeated pick line would keep its last result.
std::map<std::string, std::string> python_picks() {
    std::ifstream in(std::string(OV_TEST_DATA_DIR) + "/search/fifty.expected");
    std::map<std::string, std::string> out;
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) out[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return out;
}

TEST_F(Filters, PickLinesSelectWhatPythonSelects) {
    ASSERT_NE(open_folder_path(std::string(OV_TEST_DATA_DIR) + "/search/fifty.mbox", true, nullptr), nullptr);
    const auto expected = python_picks();
    struct Case {
        uint32_t flags;
        const char* header;
        const char* pattern;
        uint32_t list_flags;
        // The counts for the first and last N. They belong to the whole list, not to a criterion,
        // and go with the flag set in list_flags.
        int first, last;
        const char* python;  // the line of the fixture's expectations
    };
    const Case cases[] = {
        {CRIT_SUBJECT, "", "meeting", 0, 0, 0, "pick -s meeting"},
        {CRIT_SUBJECT | CRIT_ICASE, "", "meeting", 0, 0, 0, "pick -s -i meeting"},
        {CRIT_ICASE, "", "urgent", 0, 0, 0, "pick -i urgent"},
        {0, "", "urgent", CRIT_FIRST_N, 3, 0, "pick +3 urgent"},
        {0, "", "urgent", CRIT_LAST_N, 0, 2, "pick -2 urgent"},
        {CRIT_INVERT | CRIT_SUBJECT, "", "report", 0, 0, 0, "pick -x -s report"},
        {CRIT_REGEX, "", "^Re:", 0, 0, 0, "pick -n ^Re:"},
        {CRIT_BODY | CRIT_ICASE, "", "urgent", 0, 0, 0, "pick -B -i urgent"},
        {CRIT_FROM, "", "alice", 0, 0, 0, "pick -f alice"},
        {CRIT_ICASE | CRIT_SUBJECT, "", "^re: .*meeting", 0, 0, 0, "pick -i -s ^re: .*meeting"},
        {CRIT_HEADER, "x-mailer", nullptr, 0, 0, 0, "pick -h x-mailer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.python);
        // Stops here when the fixture lacks the line, as at() below would throw.
        ASSERT_TRUE(expected.count(c.python));
        CriteriaList list;
        list.flags = c.list_flags;
        list.first_n = c.first;
        list.last_n = c.last;
        Criterion* k = uipick_new_criterion(list);
        k->flags = c.flags;
        k->header = c.header;
        // A row without a pattern leaves it empty, so the header row selects by the header alone.
        // Assigning null to the string would be undefined.
        if (c.pattern) k->pattern = c.pattern;
        const std::string line = vec_join(uipick_words(list), " ");
        msg_group g;
        // The group must have room for every message of the folder opened above, since pick marks
        // its result in it.
        ASSERT_TRUE(msg_group_init(g, current_folder().mf_group.msg_cnt));
        ASSERT_EQ(cmd_line(line, &g), 0) << line;
        std::string got;
        // The walk starts before the first message and ends at a negative index. Indexes count
        // from 0 and the fixture from 1, so messages 0 and 4 read "1 5".
        for (int i = msg_group_next(-1, g); i >= 0; i = msg_group_next(i, g))
            got += (got.empty() ? "" : " ") + std::to_string(i + 1);
        EXPECT_EQ(got, expected.at(c.python)) << line;
    }
}

}  // namespace
