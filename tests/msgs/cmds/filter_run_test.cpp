// Running filters over the messages of a fabricated folder, with a pick
// command of the test's own that narrows the set as the real one does.
#include "msgs/cmds/filter_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgs/folder_fixture.h"
#include "msgs/folder/msg_list.h"
#include "msgs/cmds/msgs_install.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/filters.h"

namespace {

std::vector<std::string> seen;  // what note received
msg_folder* other = nullptr;

// pick -even keeps the even messages, -none drops all, -fail fails; it notes
// the word that stands in the place of its name.
int fake_pick(int, strvec& argv, msg_group* group) {
    seen.push_back("pick as " + argv[0]);
    const std::string& how = argv.back();
    if (how == "-fail") return -1;
    for (int i = 0; i < group->mg_max; ++i)
        if (how == "-none" || (how == "-even" && i % 2 == 0)) msg_group_remove(*group, i);
    return 0;
}
int note(int, strvec& argv, msg_group* group) {
    std::string s = argv.size() > 1 ? argv[1] + ":" : "";
    s += group ? msg_group_to_str(*group) : "(none)";
    const uint32_t f = ov_engine().engine_flags;
    if (f & EF_INPUT_PIPED) s += " piped";
    if (f & EF_NO_REFRESH) s += " no-refresh";
    seen.push_back(s);
    return 0;
}
int away(int, strvec&, msg_group*) {
    folder_state().current_folder = other;
    return 0;
}

constexpr CommandEntry rows[] = {{"note", note, 0}, {"away", away, 0}};
constexpr CommandEntry pick_row[] = {{"pick", fake_pick, 0}};

class FilterRun : public ::testing::Test {
protected:
    void SetUp() override {
        seen.clear();
        msgs_install();
        register_commands(rows);
        register_filter_commands();
        other = &fake_folder(2, 1, "/tmp/other-folder", 2);
        fake_folder(6, 1);
    }
    static void run(const std::string& line) { (void)cmd_line(line, nullptr); }
    GuiFake gui;
};

TEST_F(FilterRun, EachFilterActsOnWhatItsPickSelectsInNameOrder) {
    register_commands(pick_row);
    struct Case {
        std::vector<const char*> defs;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        // Without pick arguments every candidate.
        {{"filter a note"}, {"1-6 piped no-refresh"}},
        {{"filter a note -even"}, {"pick as note", "2,4,6 piped no-refresh"}},
        // Both run, in name order, each on every candidate.
        {{"filter b 'note B' -even", "filter a 'note A'"},
         {"A:1-6 piped no-refresh", "pick as note B", "B:2,4,6 piped no-refresh"}},
        // A pick that fails or selects nothing stops only its own filter.
        {{"filter a note -fail", "filter b note -none", "filter c 'note C'"},
         {"pick as note", "pick as note", "C:1-6 piped no-refresh"}},
        // New-mail filters are a list of their own.
        {{"filter -n n 'note N'"}, {}},
    };
    for (const Case& c : cases) {
        run("unfilter *");
        for (const char* d : c.defs) run(d);
        seen.clear();
        run_filters("*", nullptr, FilterListId::filters);
        EXPECT_EQ(seen, c.seen) << c.defs.front();
        EXPECT_FALSE(ov_engine().engine_flags & (EF_NO_REFRESH | EF_INPUT_PIPED | EF_OUTPUT_PIPED));
    }
    seen.clear();
    run_filters("*", nullptr, FilterListId::new_mail_filters);
    EXPECT_EQ(seen, (std::vector<std::string>{"N:1-6 piped no-refresh"}));
}

TEST_F(FilterRun, TheCandidatesAreTheGroupOrTheListGiven) {
    run("filter a note");
    msg_group g;
    ASSERT_TRUE(msg_group_init(g, 6));
    ASSERT_TRUE(msg_group_add(g, 1));
    ASSERT_TRUE(msg_group_add(g, 4));
    run_filters("", &g, FilterListId::filters);
    run_filters("3-4", nullptr, FilterListId::filters);
    EXPECT_EQ(seen, (std::vector<std::string>{"2,5 piped no-refresh", "3,4 piped no-refresh"}));
    EXPECT_EQ(msg_group_to_str(g), "2,5");  // the caller's set stays as it was
}

TEST_F(FilterRun, AnActionKeepsTheFolderAndCannotDefineFilters) {
    run("filter a 'away ; filter inner note'");
    run("filter b note");
    run_filters("*", nullptr, FilterListId::filters);
    EXPECT_EQ(seen, (std::vector<std::string>{"1-6 piped no-refresh"}));
    EXPECT_EQ(current_folder().mf_group.msg_cnt, 6);
    EXPECT_EQ(filter_records(FilterListId::filters).size(), 2u);
}

TEST_F(FilterRun, NothingRunsWithoutMessagesOrWithoutPick) {
    run("filter a note -s x");
    run("filter b note");
    folder_state().current_folder = &folder_state().empty_folder;
    run_filters("*", nullptr, FilterListId::filters);
    EXPECT_TRUE(seen.empty());
    fake_folder(3, 1);
    run_filters("*", nullptr, FilterListId::filters);
    EXPECT_EQ(seen, (std::vector<std::string>{"1-3 piped no-refresh"}));
    EXPECT_NE(reported(gui).find(catalogue_text(26596, "pick")), std::string::npos);
}

}  // namespace
