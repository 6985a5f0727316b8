// The pager's terminal rows: the console's pauses and how lines are
// counted, the pager programs and the state a pager keeps.
#include "term/term_pager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "general/catalog.h"
#include "term/key_script.h"
#include "shell/engine_state.h"
#include "shell/var_assign.h"
#include "shell/var_effects.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"
#include "term/term_front_end.h"

namespace {

class PagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("PAGER");
    }

    void set(const char* name, const std::string& value) {
        ASSERT_EQ(set_var(name, "=", value), 0);
    }

    // What the console showed, each pause written as "|".
    std::string console() {
        std::string out = gui_.rec().printed;
        const std::string prompt = CATMSG(27022);
        const std::string pause = prompt + "\r" + std::string(prompt.size(), ' ') + "\r";
        for (size_t at; (at = out.find(pause)) != std::string::npos;)
            out.replace(at, pause.size(), "|");
        return out;
    }

    static void write_lines(Pager& p, int count) {
        for (int i = 1; i <= count; ++i) pager_write(p, "l" + std::to_string(i) + "\n");
    }

    GuiFake gui_;
    ScratchDir scratch_;
    const std::string dir_ = scratch_.path();
};

struct PauseCase {
    const char* name;
    int crt;
    std::string keys;  // answers to the pauses
    int lines;         // written, one at a time
    std::string shown;
    bool stopped;
    int bells;
};

void PrintTo(const PauseCase& c, std::ostream* os) {
    *os << c.name;
}

class PagerPauses : public PagerTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PagerPauses, AsksEveryScreenAndFollowsTheKey) {
    const PauseCase& c = GetParam();
    KeyScript keys(c.keys);
    ScriptedInput input(keys);
    set("pager", "internal");
    set("crt", std::to_string(c.crt));
    auto p = pager_start(PAGER_LISTING);
    write_lines(*p, c.lines);
    EXPECT_EQ(pager_stopped(*p), c.stopped);
    EXPECT_EQ(pager_end(std::move(p)), 0);
    EXPECT_EQ(console(), c.shown);
    EXPECT_EQ(gui_.rec().bells, c.bells);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PagerPauses,
    ::testing::Values(
        // crt 4: three lines to a screen; a blank starts the count at 1.
        PauseCase{"BlankShowsTheNextScreen", 4, "  ", 6, "l1\nl2\nl3\n|l4\nl5\n|l6\n", false, 0},
        PauseCase{"EnterShowsOneMoreLine", 4, "\n\r ", 5, "l1\nl2\nl3\n|l4\n|l5\n|", false, 0},
        PauseCase{"CtrlDShowsHalfAScreen", 6, "\4d ", 9, "l1\nl2\nl3\nl4\nl5\n|l6\nl7\nl8\n|l9\n",
                  false, 0},
        PauseCase{"QStopsAndLaterLinesAreDropped", 4, "q", 8, "l1\nl2\nl3\n|", true, 0},
        PauseCase{"EndOfInputStops", 3, "", 5, "l1\nl2\n|", true, 0},
        PauseCase{"OtherKeysRingTheBell", 4, "x? ", 4, "l1\nl2\nl3\n|l4\n", false, 2},
        PauseCase{"CrtTwoAsksAfterEveryLine", 2, "   ", 3, "l1\n|l2\n|l3\n|", false, 0}));

std::string repeat(std::string_view piece, size_t times) {
    std::string s;
    for (size_t i = 0; i < times; ++i) s += piece;
    return s;
}

const std::string wide = "\xe4\xb8\xad";  // a CJK character, two columns

struct CountCase {
    std::string line;  // before the line end
    long lines;        // screen rows it fills
};

void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.line.size() << " bytes";
}

class PagerLineCount : public PagerTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(PagerLineCount, LongLinesCountTheRowsTheyFill) {
    KeyScript keys;
    ScriptedInput input(keys);
    set("pager", "internal");
    set("crt", "1000");
    auto p = pager_start(PAGER_LISTING);
    // In two writes: the count goes by the whole line.
    const std::string& line = GetParam().line;
    const size_t half = line.size() / 2 - line.size() / 2 % 3;  // between two CJK characters
    pager_write(*p, line.substr(0, half));
    pager_write(*p, line.substr(half) + "\n");
    EXPECT_EQ(p->lines, GetParam().lines);
    EXPECT_EQ(p->column, 0);
    EXPECT_EQ(pager_end(std::move(p)), 0);
}

// 80 columns to a row: a line that fills a row exactly takes that row only;
// a wide character takes two columns, and one that no longer fits at the
// end of a row starts the next; TAB goes to the next multiple of 8;
// controls count as they are shown.
INSTANTIATE_TEST_SUITE_P(
    Table, PagerLineCount,
    ::testing::Values(CountCase{"", 1}, CountCase{std::string(79, 'x'), 1},
                      CountCase{std::string(80, 'x'), 1}, CountCase{std::string(81, 'x'), 2},
                      CountCase{std::string(159, 'x'), 2}, CountCase{std::string(160, 'x'), 2},
                      CountCase{std::string(161, 'x'), 3}, CountCase{std::string(239, 'x'), 3},
                      CountCase{std::string(241, 'x'), 4}, CountCase{repeat(wide, 40), 1},
                      CountCase{repeat(wide, 41), 2}, CountCase{repeat(wide, 120), 3},
                      CountCase{std::string(79, 'x') + wide, 2},
                      CountCase{std::string(78, 'x') + wide, 1},
                      CountCase{repeat("\t", 10), 1}, CountCase{repeat("\t", 11), 2},
                      CountCase{repeat("\x1b", 40), 1}, CountCase{repeat("\x1b", 41), 2}));

// A single line of 4 MB fills rows like any other: the screen pauses inside
// it, and a "q" there ends the display before the rest goes out.
TEST_F(PagerTest, AHugeLinePausesInsideIt) {
    KeyScript keys("q");
    ScriptedInput input(keys);
    set("pager", "internal");
    set("crt", "4");
    auto p = pager_start(PAGER_MESSAGE);
    pager_write(*p, std::string(4 << 20, 'z') + "\n");
    EXPECT_TRUE(pager_stopped(*p));
    EXPECT_EQ(pager_end(std::move(p)), 0);
    EXPECT_EQ(console(), std::string(240, 'z') + "\n|");
}

TEST_F(PagerTest, AWideLinePausesAfterTheRowsItFilled) {
    KeyScript keys(" q");
    ScriptedInput input(keys);
    set("pager", "internal");
    set("crt", "4");
    auto p = pager_start(PAGER_MESSAGE);
    pager_write(*p, repeat(wide, 200) + "\nend\n");
    EXPECT_TRUE(pager_stopped(*p));
    EXPECT_EQ(pager_end(std::move(p)), 0);
    // 40 to a row: three rows, then two more and the line end.
    EXPECT_EQ(console(), repeat(wide, 120) + "\n|" + repeat(wide, 80) + "\n|");
}

// The console and a pager program show text as the display sink renders
// it, NUL bytes included; the pause prompt is erased over its shown width.
TEST_F(PagerTest, ControlsReachTheScreenRendered) {
    constexpr char bytes[] = "a\0b\x1b]0;title\x07\r\nc\x9b" "2J\rd\n";
    const std::string raw(bytes, sizeof bytes - 1);
    const std::string shown = "a^@b^[]0;title^G\nc\\x9b2J\nd\n";
    {
        KeyScript keys;
        ScriptedInput input(keys);
        set("pager", "internal");
        auto p = pager_start(PAGER_MESSAGE);
        pager_write(*p, raw);
        EXPECT_EQ(pager_end(std::move(p)), 0);
        EXPECT_EQ(console(), shown);
    }
    const std::string out = dir_ + "/out";
    set("pager", "cat > '" + out + "'");
    auto p = pager_start(PAGER_MESSAGE);
    pager_write(*p, raw);
    EXPECT_EQ(pager_end(std::move(p)), 0);
    EXPECT_EQ(ScratchDir::read(out), shown);
}

TEST_F(PagerTest, ALongLinePausesAtTheScreensEnd) {
    KeyScript keys(" ");
    ScriptedInput input(keys);
    set("pager", "internal");
    set("crt", "4");
    auto p = pager_start(PAGER_LISTING);
    pager_write(*p, std::string(200, 'y') + "\nafter\n");
    EXPECT_EQ(pager_end(std::move(p)), 0);
    EXPECT_EQ(console(), std::string(200, 'y') + "\n|after\n");
}

TEST_F(PagerTest, WhichVariableValuesPause) {
    struct Case {
        const char* pager;  // null: unset
        uint16_t type;
        bool pauses;
    };
    const Case cases[] = {
        {"NONE", PAGER_LISTING, false},
        {"internal", PAGER_LISTING, true},
        // A test's terminal is no terminal of the program's: no "more".
        {nullptr, PAGER_LISTING, true},
        // The bindings' type never reads the variable.
        {"NONE", PAGER_BINDINGS, true},
        {"cat >/dev/null", PAGER_BINDINGS, true},
    };
    for (const Case& c : cases) {
        gui_.rec().printed.clear();
        KeyScript keys("   ");
        ScriptedInput input(keys);
        set("crt", "3");
        if (c.pager)
            set("pager", c.pager);
        else
            (void)unset_var(OptionListId::set_options, "pager");
        auto p = pager_start(c.type);
        write_lines(*p, 3);
        EXPECT_EQ(pager_end(std::move(p)), 0);
        EXPECT_EQ(console(), c.pauses ? "l1\nl2\n|l3\n|" : "l1\nl2\nl3\n")
            << (c.pager ? c.pager : "unset") << " type " << c.type;
    }
}

TEST_F(PagerTest, WithoutAReaderTheConsoleDoesNotPause) {
    set("pager", "internal");
    set("crt", "2");
    auto p = pager_start(PAGER_HELP);
    write_lines(*p, 4);
    EXPECT_EQ(pager_end(std::move(p)), 0);
    EXPECT_EQ(console(), "l1\nl2\nl3\nl4\n");
}

TEST_F(PagerTest, AProgramReceivesTheText) {
    const std::string out = dir_ + "/out";
    set("pager", "cat > '" + out + "'");
    auto p = pager_start(PAGER_HELP);
    write_lines(*p, 3);
    EXPECT_EQ(pager_end(std::move(p)), 0);
    EXPECT_EQ(ScratchDir::read(out), "l1\nl2\nl3\n");
    EXPECT_EQ(console(), "");

    // The pager's own program takes the variable's place, except when the
    // pager is not to page.
    const std::string own = dir_ + "/own";
    p = pager_start(PAGER_PROGRAM);
    p->program = "cat > '" + own + "'";
    pager_write(*p, "text\n");
    EXPECT_EQ(pager_end(std::move(p)), 0);
    EXPECT_EQ(ScratchDir::read(own), "text\n");
    EXPECT_EQ(ScratchDir::read(out), "l1\nl2\nl3\n");

    p = pager_start(PAGER_PROGRAM);
    p->program = "cat > '" + own + "'";
    p->flags |= PAGER_NO_PAGING;
    pager_write(*p, "plain\n");
    EXPECT_EQ(pager_end(std::move(p)), 0);
    EXPECT_EQ(console(), "plain\n");
}

TEST_F(PagerTest, APagerNeverWrittenIsStillOpenedAndClosed) {
    const std::string out = dir_ + "/empty";
    set("pager", "cat > '" + out + "'");
    EXPECT_EQ(pager_end(pager_start(PAGER_HELP)), 0);
    EXPECT_EQ(access(out.c_str(), F_OK), 0);
    EXPECT_EQ(ScratchDir::read(out), "");
}

TEST_F(PagerTest, AProgramThatCannotStartFallsBackToTheConsole) {
    set("pager", dir_ + "/no-such-pager -x");
    auto p = pager_start(PAGER_HELP);
    write_lines(*p, 2);
    EXPECT_TRUE(p->flags & PAGER_FAILED);
    EXPECT_FALSE(pager_stopped(*p));
    EXPECT_EQ(pager_end(std::move(p)), -1);
    EXPECT_EQ(console(), "l1\nl2\n");
    ASSERT_EQ(gui_.rec().boxes.size(), 1u);
    EXPECT_NE(gui_.rec().boxes[0].text.find("no-such-pager -x"), std::string::npos);
    EXPECT_NE(gui_.rec().boxes[0].text.find("No such file"), std::string::npos);
}

TEST_F(PagerTest, AProgramEndingBadlyFailsThePager) {
    set("pager", "cat >/dev/null; exit 3");
    auto p = pager_start(PAGER_HELP);
    pager_write(*p, "text\n");
    EXPECT_EQ(pager_end(std::move(p)), -1);
}

TEST_F(PagerTest, AReaderQuittingEarlyStopsThePagerOnly) {
    set("pager", "head -c 1 >/dev/null");
    auto p = pager_start(PAGER_HELP);
    const std::string block(65536, 'z');
    int writes = 0;
    while (!pager_stopped(*p) && writes < 1000) {
        pager_write(*p, block);
        ++writes;
    }
    EXPECT_TRUE(pager_stopped(*p));
    EXPECT_LT(writes, 1000);
    EXPECT_EQ(pager_end(std::move(p)), 0);
    EXPECT_EQ(console(), "");
}

TEST_F(PagerTest, AStopRequestStopsAProgramsPager) {
    set("pager", "cat >/dev/null");
    auto p = pager_start(PAGER_HELP);
    pager_write(*p, "one\n");
    ov_engine().engine_flags |= EF_STOP;
    pager_write(*p, "two\n");
    ov_engine().engine_flags &= ~EF_STOP;
    EXPECT_TRUE(pager_stopped(*p));
    EXPECT_EQ(pager_write_line("three\n", *p), -1);
    EXPECT_EQ(pager_end(std::move(p)), 0);
}

TEST_F(PagerTest, APagerDroppedWithoutEndingStillDeliversItsText) {
    const std::string out = dir_ + "/dropped";
    set("pager", "cat > '" + out + "'");
    {
        auto p = pager_start(PAGER_HELP);
        pager_write(*p, "kept\n");
    }
    EXPECT_EQ(ScratchDir::read(out), "kept\n");
    EXPECT_EQ(current_pager(), nullptr);
    EXPECT_FALSE(ov_engine().engine_flags & EF_IN_LIST);
}

TEST_F(PagerTest, TheTerminalModesBitIsPutBackAtTheEnd) {
    EngineState& st = ov_engine();
    set("pager", "NONE");
    st.engine_flags |= EF_TERM_MODES;
    auto p = pager_start(PAGER_HELP);
    pager_write(*p, "x\n");
    EXPECT_FALSE(st.engine_flags & EF_TERM_MODES);
    EXPECT_TRUE(st.engine_flags & EF_IN_LIST);
    EXPECT_EQ(pager_end(std::move(p)), 0);
    EXPECT_TRUE(st.engine_flags & EF_TERM_MODES);
    EXPECT_FALSE(st.engine_flags & EF_IN_LIST);
}

// The terminal's front end brings the pager's terminal rows with it.
TEST_F(PagerTest, TheTerminalsTableInstallsItsRows) {
    EXPECT_EQ(pager_install_terminal(nullptr), &term_pager());
    (void)term_front_end_install();
    EXPECT_EQ(pager_install_terminal(&term_pager()), &term_pager());
}

TEST_F(PagerTest, MorePromptAcceptsItsKeysOnly) {
    KeyScript keys("zq");
    ScriptedInput input(keys);
    EXPECT_EQ(more_prompt("(more)"), 'q');
    EXPECT_EQ(gui_.rec().bells, 1);
    EXPECT_EQ(gui_.rec().printed, "(more)\r      \r");

    ov_engine().engine_flags |= EF_STARTUP;
    EXPECT_EQ(more_prompt(nullptr), ' ');
    ov_engine().engine_flags &= ~EF_STARTUP;
    EXPECT_LT(more_prompt(nullptr), 0);  // the keys are used up
}

}  // namespace
