// The while command as command lines run it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/arith.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/var_cmds.h"
#include "shell/while_cmd.h"
#include "support/gui_fake.h"

namespace {

// Commands are plain functions with no object to keep state in, so the calls are recorded in
// globals and SetUp must clear them.
std::vector<strvec> passes;
int fail_at = 0;  // the pass on which "body" fails; 0: never

// Records the call before comparing, so the size is the number of the current pass counted from 1.
// With fail_at 3 the third call returns -1; with 0 the comparison can never hold.
int body(int, strvec& argv, msg_group*) {
    passes.push_back(argv);
    return static_cast<int>(passes.size()) == fail_at ? -1 : 0;
}
// Returns success, so a loop that ends after it was ended by the flag and not by a failed body.
int stop(int, strvec& argv, msg_group*) {
    passes.push_back(argv);
    ov_engine().engine_flags |= EF_STOP;
    return 0;
}

const CommandEntry rows[] = {{"body", body, 0}, {"stop", stop, 0}};

class While : public ::testing::Test {
protected:
    void SetUp() override {
        register_expansion_commands();
        register_variable_commands();
        register_arith_commands();
        register_commands(rows);
        passes.clear();
        fail_at = 0;
    }
    // Takes the variable lookup out again, so it does not stay behind for other tests in the same
    // program.
    void TearDown() override { msgout_set_var_lookup(nullptr); }

    static std::string value(const char* name) {
        const Option* o = find_option(OptionListId::set_options, name);
        // A marker text, so that an unset variable cannot be taken for one set to nothing.
        return o ? o->value : "<unset>";
    }

    GuiFake gui;
};

// A single-quoted condition and body are read afresh on each pass.
TEST_F(While, CountsWithArith) {
    // The body adds before it records, so it sees 1, 2 and 3. With i at 3 the condition 3 < 3 is
    // false and i stays there.
    EXPECT_EQ(cmd_line("set i=0 ; while '$i < 3' 'arith i += 1 ; body $i'", nullptr), 0);
    EXPECT_EQ(passes, (std::vector<strvec>{{"body", "1"}, {"body", "2"}, {"body", "3"}}));
    EXPECT_EQ(value("i"), "3");
}

struct WhileCase {
    const char* name;
    const char* line;
    int status;
    // How many times body or stop ran, whichever the line names.
    size_t passes;
    int fail_at = 0;
    // The text of all message boxes joined together; empty means that none may appear.
    const char* report = "";
};

class WhileTable : public While, public ::testing::WithParamInterface<WhileCase> {};

TEST_P(WhileTable, Ends) {
    const WhileCase& c = GetParam();
    // SetUp has already reset this to 0, so it can only be set here in the test body.
    fail_at = c.fail_at;
    EXPECT_EQ(cmd_line(c.line, nullptr), c.status);
    EXPECT_EQ(passes.size(), c.passes);
    std::string reports;
    for (const auto& b : gui.rec().boxes) reports += b.text;
    EXPECT_EQ(reports, c.report);
}

// The statuses fall into three groups: 0 when the condition turns false, 1 when the body fails or
// a stop is requested, and -1 when the arguments are wrong or the condition cannot be evaluated.
INSTANTIATE_TEST_SUITE_P(
    Table, WhileTable,
    ::testing::Values(WhileCase{"FalseConditionRunsNothing", "while 0 body", 0, 0},
                      WhileCase{"BodyFailsOnTheThirdPass", "while 1 body", 1, 3, 3},
                      WhileCase{"StopRequestEndsTheLoop", "while 1 stop", 1, 1},
                      WhileCase{"ConditionThatCannotBeEvaluated", "while '1 2' body", -1, 0},
                      WhileCase{"TooFewArguments", "while 1", -1, 0, 0,
                                "while: needs a condition and a command line"},
                      WhileCase{"TooManyArguments", "while 1 body x", -1, 0, 0,
                                "while: too many arguments"}),
    [](const ::testing::TestParamInfo<WhileCase>& info) { return std::string(info.param.name); });

// The condition's reference fails once the body unsets its variable.
TEST_F(While, AConditionThatFailsLaterEndsWithItsReport) {
    // On the first pass $k is 1 and the body runs once. The second reading finds no k, so the
    // condition is left empty and the loop ends with -1, though a pass had already succeeded.
    EXPECT_EQ(cmd_line("set k=1 ; while '$k' 'body ; unset k'", nullptr), -1);
    EXPECT_EQ(passes.size(), 1u);
    EXPECT_EQ(gui.rec().printed,
              "k is not set\nthe condition left 0 values where it should leave one\n");
}

}  // namespace
