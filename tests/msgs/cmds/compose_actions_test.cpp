// compcmd, jobs and the state words: actions become escape lines on the
// named composition, text from a message stays text, and compose_state is
// read and assigned word by word.
#include "msgs/cmds/compose_actions.h"

#include <gtest/gtest.h>

#include <string>

#include "msgs/compose/compose_fields.h"
#include "msgs/compose/compose_fixture.h"
#include "msgs/compose/edit_file.h"
#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "shell/option_list.h"
#include "shell/var_assign.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

// Drives compcmd, jobs and compose_state through cmd_line, the same entry a typed command takes,
// and checks the results on the Composition itself, its edit file or the text the GuiFake
// recorded. Each test gets its compositions from made(), which leaves them suspended, so a command
// has to reach a composition that is not in compose mode.
class Actions : public ComposeTest {
protected:
    void SetUp() override {
        ComposeTest::SetUp();
        register_compose_action_commands();
        ASSERT_EQ(set_var("tmpdir", "=", dir.path()), 0);
    }

    Composition& made() {
        Composition& c = start();
        EXPECT_EQ(new_edit_file(c), 0);
        suspend_composition(c);
        return c;
    }

    // The edit stream is buffered, so it is flushed first; otherwise text just appended could be
    // missing from the file read here.
    std::string body(Composition& c) {
        if (c.edit_stream) std::fflush(c.edit_stream.get());
        return ScratchDir::read(c.edit_file);
    }

    ScratchDir dir;
    GuiFake gui;
};

TEST_F(Actions, ActionsBecomeEscapesOnTheComposition) {
    Composition& c = made();
    EXPECT_EQ(cmd_line("compcmd to bob@example.org al@example.org", nullptr), 0);
    const std::string to = field_text(c, FIELD_TO);
    EXPECT_NE(to.find("bob@example.org"), std::string::npos) << to;
    EXPECT_NE(to.find("al@example.org"), std::string::npos) << to;
    EXPECT_FALSE(in_compose_mode());  // suspended again afterwards

    // Set by hand so that signature:off has a bit to clear; the bare action then has to set it
    // again.
    c.comp_flags2 |= CF2_AUTOSIGN;
    EXPECT_EQ(cmd_line("compcmd signature:off", nullptr), 0);
    EXPECT_FALSE(c.comp_flags2 & CF2_AUTOSIGN);
    EXPECT_EQ(cmd_line("compcmd signature", nullptr), 0);
    EXPECT_TRUE(c.comp_flags2 & CF2_AUTOSIGN);

    EXPECT_EQ(cmd_line("compcmd append-text '~x is text'", nullptr), 0);
    EXPECT_EQ(cmd_line("compcmd append-line second", nullptr), 0);
    // append-text ends its text with one newline, append-line adds a further one, hence the empty
    // line after "second".
    EXPECT_EQ(body(c), "~x is text\nsecond\n\n");
    EXPECT_EQ(comp_current(), &c);
}

TEST_F(Actions, RefusalsLeaveTheCompositionAsItWas) {
    EXPECT_EQ(cmd_line("compcmd subject x", nullptr), -1);  // no composition
    Composition& c = made();
    // In turn: no action, an unknown action, a composition number not in use, and an action
    // without its argument.
    for (const char* line : {"compcmd", "compcmd nosuch", "compcmd % 99 subject x", "compcmd attach"})
        EXPECT_EQ(cmd_line(line, nullptr), -1) << line;
    c.busy = 1;
    EXPECT_EQ(cmd_line("compcmd subject x", nullptr), -1);
    c.busy = 0;
    // Still empty, so neither the bad lines nor the one refused while busy set a subject.
    EXPECT_EQ(field_text(c, FIELD_SUBJECT), "");
    EXPECT_EQ(cmd_line("compcmd % 1 subject named", nullptr), 0);
    EXPECT_EQ(field_text(c, FIELD_SUBJECT), "named");
}

TEST_F(Actions, MessageTextIsAnArgumentButNeverACommand) {
    Composition& c = made();
    ASSERT_EQ(set_data_var("evil", "~: echo owned"), 0);
    EXPECT_EQ(cmd_line("compcmd append-text $evil", nullptr), 0);
    EXPECT_EQ(body(c), "~: echo owned\n");
    // The file exists, so the refusal below comes from where the path came from, not from a failed
    // open.
    const std::string file = dir.write("f", "secret\n");
    ASSERT_EQ(set_data_var("path", file), 0);
    EXPECT_EQ(cmd_line("compcmd insert-file $path", nullptr), -1);
    EXPECT_EQ(body(c), "~: echo owned\n");
}

TEST_F(Actions, ComposeStateWordsAreReadAndAssigned) {
    Composition& c = made();
    c.attachments = nullptr;
    EXPECT_EQ(compose_state_value(), "");  // no flag set: empty
    EXPECT_EQ(cmd_line("set compose_state += autoformat", nullptr), 0);
    EXPECT_EQ(c.comp_flags, CF_FIELDS_APART | CF_AUTOFORMAT);
    EXPECT_EQ(compose_state_value(), "autoformat,pri_none");
    // Blanks after a comma are allowed, and the value lists words in its own order, not the order
    // given; "active" is accepted but does not appear.
    EXPECT_EQ(cmd_line("set compose_state += 'verbose, log_msg,active'", nullptr), 0);
    EXPECT_EQ(compose_state_value(), "autoformat,log_msg,verbose,pri_none");
    EXPECT_EQ(cmd_line("set compose_state -= verbose", nullptr), 0);
    EXPECT_EQ(cmd_line("set compose_state = autoclear", nullptr), 0);  // changes nothing
    EXPECT_EQ(compose_state_value(), "autoformat,log_msg,pri_none");
}

TEST_F(Actions, JobsSortWholeLines) {
    for (int i = 0; i < 10; ++i) (void)made();
    gui.rec().printed.clear();
    EXPECT_EQ(cmd_line("jobs", nullptr), 0);
    const std::string out = gui.rec().printed;
    const size_t ten = out.find(" [10]");
    const size_t one = out.find(" [1] ");
    const size_t nine = out.find(" [9] ");
    ASSERT_NE(ten, std::string::npos) << out;
    // Lines compare as text, not by number: '0' (0x30) sorts before ']' (0x5d), so [10] precedes
    // [1].
    EXPECT_LT(ten, one);
    EXPECT_LT(one, nine);
}

}  // namespace
