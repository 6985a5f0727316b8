// The pager's own part: the plain rows that serve until the terminal
// installs its table, the window table and its declining rows, and the
// state a pager keeps.
#include "shell/pager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/var_assign.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

// The pager as an engine without a terminal has it: the plain rows.
class PagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        before_ = pager_install_terminal(nullptr);
    }
    void TearDown() override { (void)pager_install_terminal(before_); }

    void set(const char* name, const std::string& value) {
        ASSERT_EQ(set_var(name, "=", value), 0);
    }

    std::string console() { return gui_.rec().printed; }

    GuiFake gui_;
    ScratchDir scratch_;
    const std::string dir_ = scratch_.path();
    const PagerTerminal* before_ = nullptr;
};

// Without the terminal nothing pauses, even with a reader there, and the
// variable pager names no program: the text goes straight out.
TEST_F(PagerTest, ThePlainRowsWriteStraightOut) {
    gui_.rec().interactive = true;
    const std::string out = dir_ + "/out";
    set("pager", "cat > '" + out + "'");
    set("crt", "2");
    for (uint16_t type = 0; type < PAGER_TYPES; ++type) {
        SCOPED_TRACE(type);
        gui_.rec().printed.clear();
        auto p = pager_start(type);
        for (int i = 1; i <= 4; ++i) pager_write(*p, "l" + std::to_string(i) + "\n");
        EXPECT_FALSE(pager_stopped(*p));
        EXPECT_EQ(pager_end(std::move(p)), 0);
        EXPECT_EQ(console(), "l1\nl2\nl3\nl4\n");
    }
    EXPECT_NE(access(out.c_str(), F_OK), 0);
    EXPECT_TRUE(gui_.rec().calls_named("read_key").empty());
    EXPECT_FALSE(ov_engine().engine_flags & EF_IN_LIST);
}

// The plain pause has no one to answer it, except during the start-up
// files, where no pause ever waits.
TEST_F(PagerTest, ThePlainPauseHasNoAnswer) {
    EXPECT_LT(more_prompt("(more)"), 0);
    ov_engine().engine_flags |= EF_STARTUP;
    EXPECT_EQ(more_prompt(nullptr), ' ');
    ov_engine().engine_flags &= ~EF_STARTUP;
    EXPECT_EQ(console(), "");
}

// A program the pager was given receives the text, unless the pager is not
// to page; one that cannot start fails the pager and the text goes out in
// its place; one that ends badly fails it too.
TEST_F(PagerTest, ThePagersOwnProgramReceivesTheText) {
    const std::string own = dir_ + "/own";
    auto p = pager_start(PAGER_PROGRAM);
    p->program = "cat > '" + own + "'";
    pager_write(*p, "text\n");
    EXPECT_EQ(pager_end(std::move(p)), 0);
    EXPECT_EQ(ScratchDir::read(own), "text\n");
    EXPECT_EQ(console(), "");

    p = pager_start(PAGER_PROGRAM);
    p->program = "cat > '" + own + "'";
    p->flags |= PAGER_NO_PAGING;
    pager_write(*p, "plain\n");
    EXPECT_EQ(pager_end(std::move(p)), 0);
    EXPECT_EQ(ScratchDir::read(own), "text\n");
    EXPECT_EQ(console(), "plain\n");

    p = pager_start(PAGER_PRINT);
    p->program = dir_ + "/no-such-printer";
    pager_write(*p, "job\n");
    EXPECT_TRUE(p->flags & PAGER_FAILED);
    EXPECT_FALSE(pager_stopped(*p));
    EXPECT_EQ(pager_end(std::move(p)), -1);
    EXPECT_EQ(console(), "plain\njob\n");
    ASSERT_EQ(gui_.rec().boxes.size(), 1u);
    EXPECT_NE(gui_.rec().boxes[0].text.find("no-such-printer"), std::string::npos);

    p = pager_start(PAGER_PROGRAM);
    p->program = "cat >/dev/null; exit 3";
    pager_write(*p, "text\n");
    EXPECT_EQ(pager_end(std::move(p)), -1);
}

TEST_F(PagerTest, APagerDroppedWithoutEndingClosesItsProgram) {
    const std::string out = dir_ + "/dropped";
    {
        auto p = pager_start(PAGER_PROGRAM);
        p->program = "cat > '" + out + "'";
        pager_write(*p, "kept\n");
        EXPECT_TRUE(ov_engine().engine_flags & EF_IN_LIST);
    }
    EXPECT_EQ(ScratchDir::read(out), "kept\n");
    EXPECT_EQ(current_pager(), nullptr);
    EXPECT_FALSE(ov_engine().engine_flags & EF_IN_LIST);
}

// A terminal table for the tests: rows that keep what they are given, and
// a pause that answers "q".
std::string terminal_text;
int terminal_open(Pager&) {
    return 0;
}
int terminal_write(Pager&, std::string_view text) {
    terminal_text += text;
    return 0;
}
int terminal_pause(const char*) {
    return 'q';
}
constexpr PagerType terminal_rows[PAGER_TYPES] = {
    {0, terminal_open, terminal_write, pager_row_close, 0},
    {1, terminal_open, terminal_write, pager_row_close, 0},
    {2, terminal_open, terminal_write, pager_row_close, 0},
    {3, terminal_open, terminal_write, pager_row_close, 0},
    {4, terminal_open, terminal_write, pager_row_close, 0},
    {5, terminal_open, terminal_write, pager_row_close, 0},
    {6, terminal_open, terminal_write, pager_row_close, 0},
    {7, terminal_open, terminal_write, pager_row_close, 0},
};
constexpr PagerTerminal terminal_table = {terminal_rows, terminal_pause};

TEST_F(PagerTest, TheTerminalTableInstalledServes) {
    terminal_text.clear();
    EXPECT_EQ(pager_install_terminal(&terminal_table), nullptr);
    auto p = pager_start(PAGER_MESSAGE);
    pager_write(*p, "terminal\n");
    EXPECT_EQ(pager_end(std::move(p)), 0);
    EXPECT_EQ(more_prompt(nullptr), 'q');
    EXPECT_EQ(terminal_text, "terminal\n");
    EXPECT_EQ(console(), "");
    EXPECT_EQ(pager_install_terminal(nullptr), &terminal_table);
}

TEST_F(PagerTest, CurrentPagerNamesTheLastStarted) {
    auto first = pager_start(PAGER_HELP);
    EXPECT_EQ(current_pager(), first.get());
    auto second = pager_start(PAGER_LISTING);
    EXPECT_EQ(current_pager(), second.get());
    EXPECT_EQ(pager_end(std::move(second)), 0);
    EXPECT_EQ(current_pager(), nullptr);
    pager_write(*first, "first\n");
    EXPECT_EQ(pager_end(std::move(first)), 0);
    EXPECT_EQ(console(), "first\n");
}

// A window table for the tests: rows that keep what they are given, and
// whose type-2 row declines.
std::string window_text;
int window_open(Pager& p) {
    if (p.row->type == PAGER_LISTING) p.flags |= PAGER_TERMINAL;
    return 0;
}
int window_write(Pager&, std::string_view text) {
    window_text += text;
    return 0;
}
int window_close(Pager&) {
    return 0;
}
constexpr PagerType window_rows[PAGER_TYPES] = {
    {0, window_open, window_write, window_close, 0},
    {1, window_open, window_write, window_close, 0},
    {2, window_open, window_write, window_close, 0},
    {3, window_open, window_write, window_close, 0},
    {4, window_open, window_write, window_close, 0},
    {5, window_open, window_write, window_close, 0},
    {6, window_open, window_write, window_close, 0},
    {3, window_open, window_write, window_close, 0},
};

TEST_F(PagerTest, InTheWindowsTheWindowRowServesUnlessItDeclines) {
    ov_engine().gui_mode = 2;
    window_text.clear();

    // The stand-in rows decline: the terminal row (here the plain one) writes.
    auto p = pager_start(PAGER_HELP);
    pager_write(*p, "console\n");
    EXPECT_EQ(pager_end(std::move(p)), 0);
    EXPECT_EQ(console(), "console\n");

    EXPECT_EQ(pager_install_gui_table(window_rows), nullptr);
    p = pager_start(PAGER_HELP);
    pager_write(*p, "window\n");
    EXPECT_EQ(pager_end(std::move(p)), 0);
    EXPECT_EQ(window_text, "window\n");

    p = pager_start(PAGER_LISTING);  // declines
    pager_write(*p, "declined\n");
    EXPECT_EQ(pager_end(std::move(p)), 0);
    p = pager_start(PAGER_HELP);
    p->flags |= PAGER_TERMINAL;  // asked for before the first write
    pager_write(*p, "terminal\n");
    EXPECT_EQ(pager_end(std::move(p)), 0);
    EXPECT_EQ(window_text, "window\n");
    EXPECT_EQ(console(), "console\ndeclined\nterminal\n");

    // A row standing at another type's index is fatal.
    p = pager_start(PAGER_PANE);
    EXPECT_THROW(pager_write(*p, "x"), ov_exit_request);
    EXPECT_EQ(pager_install_gui_table(nullptr), window_rows);
}

}  // namespace
