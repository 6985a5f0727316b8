// The Toolbox frame on the fake window system: the grid its buttons make,
// the list followed while the frame is open, a click running the button's
// script, and the window kept on top without caption buttons.
#include "wingui/windows/toolbox.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shell/var_assign.h"
#include "uidefs/buttons.h"
#include "wingui/frames/guiapi_fixture.h"
#include "wingui/frames/guicmds.h"
#include "wingui/items/btnviews.h"
#include "wingui/items/rowcol.h"
#include "wingui/windows/windows.h"

namespace {

TEST(ToolboxGrid, LinesAreFullAndNearSquare) {
    struct Row {
        int buttons;
        int per_line;
    } rows[] = {
        {0, 1}, {1, 1},  {2, 2},  {3, 3},  {4, 2},  {5, 3},  {6, 3},     {7, 3},
        {8, 4}, {9, 3},  {10, 2}, {11, 4}, {12, 4}, {13, 5}, {16, 4},    {17, 5},
        // A count past 16 bits is taken as the engine's 16-bit count.
        {-3, 1}, {65536 + 9, 3},
    };
    for (const Row& r : rows) EXPECT_EQ(ToolboxColumns(r.buttons), r.per_line) << r.buttons << " buttons";
}

class ToolboxFrame : public GuiApiTest {
protected:
    void SetUp() override {
        GuiApiTest::SetUp();
        windows_install();
        register_gui_commands();
        register_button_commands();
        InstallButtonHooks();
        MakeMain();
    }
    OToolboxFrame& Open() {
        EXPECT_EQ(cmd_line("dialog Toolbox", nullptr), 0) << seen().printed;
        const std::list<OFrame*> open = frame_db().Frames(FT_TOOLBOX);
        auto* f = open.size() == 1 ? dynamic_cast<OToolboxFrame*>(open.front()) : nullptr;
        if (!f) throw std::logic_error("no Toolbox frame");
        return *f;
    }
    static void Run(const std::string& line) { EXPECT_EQ(cmd_line(line, nullptr), 0) << line; }
    static void AddButtons(int from, int to) {
        for (int i = from; i <= to; ++i)
            Run("button -buttonlist ToolboxItems B" + std::to_string(i) + " 'set pressed=" + std::to_string(i) + "'");
    }
    std::vector<std::string> Labels(const OToolboxFrame& f) {
        std::vector<std::string> out;
        for (WinItem* c : f.buttons->children) out.push_back(native().text(c->GetWnd()));
        return out;
    }
    // The lines the buttons stand in after the update pass, and the most
    // buttons one of them holds.
    std::pair<int, int> Grid(const OToolboxFrame& f) {
        frame_db().UpdateAll(0);
        std::map<int, int> per_top;
        for (WinItem* c : f.buttons->children) ++per_top[fake.at(c->GetWnd()).rect.top];
        int most = 0;
        for (const auto& [top, n] : per_top) most = std::max(most, n);
        return {static_cast<int>(per_top.size()), most};
    }
};

TEST_F(ToolboxFrame, ShowsTheListAsABalancedGridKeptOnTop) {
    AddButtons(1, 6);
    OToolboxFrame& f = Open();
    EXPECT_EQ(Labels(f), (std::vector<std::string>{"B1", "B2", "B3", "B4", "B5", "B6"}));
    EXPECT_EQ(Grid(f), std::make_pair(2, 3));
    const NativeCreate& made = fake.at(f.GetWnd()).params;
    EXPECT_NE(made.style & NS_TOPMOST, 0u);
    EXPECT_NE(made.style & NS_NO_MAXIMIZE, 0u);
    EXPECT_EQ(fake.at(f.GetWnd()).text, "Toolbox");
    EXPECT_EQ(f.buttons->id, OToolboxFrame::kButtonPanel);
}

TEST_F(ToolboxFrame, FollowsButtonsAddedAndRemovedWhileOpen) {
    AddButtons(1, 1);
    OToolboxFrame& f = Open();
    EXPECT_EQ(Grid(f), std::make_pair(1, 1));
    struct Step {
        const char* line;
        int buttons, lines, per_line;
    } steps[] = {
        {"button -buttonlist ToolboxItems B2 echo", 2, 1, 2},
        {"button -buttonlist ToolboxItems B3 echo", 3, 1, 3},
        {"button -buttonlist ToolboxItems B4 echo", 4, 2, 2},
        {"unbutton -buttonlist ToolboxItems B1", 3, 1, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.line);
        Run(s.line);
        EXPECT_EQ(f.buttons->GetChildCount(), s.buttons);
        EXPECT_EQ(f.buttons->max_per_line, ToolboxColumns(s.buttons));
        EXPECT_EQ(Grid(f), std::make_pair(s.lines, s.per_line));
    }
    EXPECT_EQ(Labels(f), (std::vector<std::string>{"B2", "B3", "B4"}));
    // Another list's buttons are not the toolbox's.
    Run("button -buttonlist MainActions Elsewhere echo");
    EXPECT_EQ(f.buttons->GetChildCount(), 3);
}

TEST_F(ToolboxFrame, AClickRunsTheButtonsScript) {
    AddButtons(1, 3);
    OToolboxFrame& f = Open();
    fake.click(f.buttons->children.at(1)->GetWnd());
    const char* pressed = get_var("pressed");
    ASSERT_NE(pressed, nullptr);
    EXPECT_STREQ(pressed, "2");
    // Closed, the toolbox leaves the list's views; later buttons make no
    // widgets for it.
    (void)f.Close();
    run_deferred();
    Run("button -buttonlist ToolboxItems Later echo");
    EXPECT_TRUE(GetListViews(*get_button_list("ToolboxItems")).panels.empty());
}

}  // namespace
