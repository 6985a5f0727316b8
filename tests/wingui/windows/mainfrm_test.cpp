// The main frame with the window layer's panes, as the window program
// builds it: its pane-name table, the panes the variables main_panes and
// main_pane_order show and order (main_panes followed while running), the
// folder's status line, the new-mail icon and closing.
#include "wingui/frames/mainfrm.h"

#include <gtest/gtest.h>

#include "general/catalog.h"
#include "msgs/folder/folder_prompt.h"
#include "msgs/folder/folder_rec.h"
#include "wingui/frames/guiapi_fixture.h"
#include "wingui/frames/guicmds.h"
#include "wingui/items/outpane.h"
#include "wingui/windows/windows.h"

namespace {

class MainFrameWindowsTest : public GuiApiTest {
protected:
    void SetUp() override {
        GuiApiTest::SetUp();
        // The program's own images are the library's.
        init_state().library_dir = OV_SOURCE_LIB_DIR;
        register_gui_commands();
        windows_install();
        MainFrameInstall();
    }
    OMainFrame& Make() {
        gui_create_main_window(CmdLineOptions{});
        auto* m = dynamic_cast<OMainFrame*>(gui_state().main_frame);
        EXPECT_NE(m, nullptr);
        return *m;
    }
    static WinItem* Pane(OMainFrame& m, int id) { return m.FindPane(id); }
    static bool Shown(OMainFrame& m, int id) {
        WinItem* p = Pane(m, id);
        return p && (p->flags & WI_VISIBLE) && (p->flags & WI_MANAGED);
    }
    // The names of the panes that show, in table order.
    static std::string ShownNames(OMainFrame& m) {
        std::string out;
        for (const PaneName* p = m.pane_names; p->name; ++p)
            if (Shown(m, p->item_id)) out += std::string(out.empty() ? "" : " ") + p->name;
        return out;
    }
    static std::string Built(OMainFrame& m) {
        std::string out;
        for (const PaneName* p = m.pane_names; p->name; ++p)
            if (Pane(m, p->item_id)) out += std::string(out.empty() ? "" : " ") + p->name;
        return out;
    }
    void Run(const std::string& line) { ASSERT_EQ(cmd_line(line, nullptr), 0) << seen().printed; }
};

TEST_F(MainFrameWindowsTest, EveryPaneOfTheTableIsBuiltUnderItsName) {
    OMainFrame& m = Make();
    EXPECT_EQ(Built(m), "toolbar status folder messages buttons output command status_bar");
    EXPECT_EQ(ShownNames(m), Built(m));
    // The pane parent holds the panes in the builder's order.
    std::vector<int> order;
    for (WinItem* c : m.pane_parent->children) order.push_back(c->id);
    EXPECT_EQ(order, (std::vector<int>{MAIN_ID_TOOLBAR, MAIN_ID_FOLDER_LIST, MAIN_ID_FOLDER_PANE, MAIN_ID_SUMMARIES,
                                         MAIN_ID_BUTTONS, MAIN_ID_OUTPUT, MAIN_ID_COMMAND}));
    // The status bar lies along the bottom of the root, beside the panes.
    EXPECT_EQ(Pane(m, MAIN_ID_STATUS_BAR), m.status_bar);
    EXPECT_EQ(m.status_bar->GetParent(), m.root_pane);
    // The summaries take the frame's keys.
    ASSERT_NE(m.focus_item, nullptr);
    EXPECT_EQ(fake.at(m.focus_item->GetWnd()).params.kind, NativeKind::vlist);
    // Laid out: the open folders and the output show a few lines each;
    // the message field stands below the folder selector, not beside it.
    m.AddPendingUpdate(FU_RELAYOUT);
    m.RecalcLayout();
    for (int id : {MAIN_ID_FOLDER_LIST, MAIN_ID_OUTPUT})
        EXPECT_GT(fake.geometry(Pane(m, id)->GetWnd()).height(), 2 * native().line_height(Pane(m, id)->GetWnd())) << id;
    ASSERT_NE(m.message_field, nullptr);
    WinItem* field_row = m.message_field->GetParent();
    WinItem* selector_row = field_row->GetParent()->GetChild(0);
    ASSERT_NE(selector_row, field_row);
    EXPECT_GE(fake.geometry(field_row->GetWnd()).top, fake.geometry(selector_row->GetWnd()).bottom);
}

TEST_F(MainFrameWindowsTest, MainPanesShowsOnlyThePanesItNamesAgainAtRunTime) {
    struct Case {
        const char* value;
        const char* shown;
    };
    // Before the frame is built, then while it runs: each value is
    // followed at once; case and commas do not matter; an unknown word
    // shows nothing.
    Run("set main_panes='messages output'");
    OMainFrame& m = Make();
    EXPECT_EQ(ShownNames(m), "messages output");
    const Case cases[] = {
        {"command", "command"},
        {"Output,COMMAND", "output command"},
        {"folder output command", "folder output command"},
        {"toolbar status folder messages buttons output command status_bar",
         "toolbar status folder messages buttons output command status_bar"},
        {"messages output", "messages output"},
        {"nosuchpane", ""},
        {"output", "output"},
    };
    for (const Case& c : cases) {
        Run(std::string("set main_panes='") + c.value + "'");
        EXPECT_EQ(ShownNames(m), c.shown) << c.value;
        // Hidden panes hide their windows at the next layout.
        m.RecalcLayout();
        for (const PaneName* p = m.pane_names; p->name; ++p) {
            WinItem* item = Pane(m, p->item_id);
            if (item && item->GetWnd()) {
                EXPECT_EQ(fake.is_visible(item->GetWnd()), Shown(m, p->item_id)) << c.value << " " << p->name;
            }
        }
    }
}

TEST_F(MainFrameWindowsTest, MainPaneOrderMovesTheNamedPanesFirst) {
    Run("set main_pane_order='command output'");
    OMainFrame& m = Make();
    std::vector<int> order;
    for (WinItem* c : m.pane_parent->children) order.push_back(c->id);
    EXPECT_EQ(order, (std::vector<int>{MAIN_ID_COMMAND, MAIN_ID_OUTPUT, MAIN_ID_TOOLBAR, MAIN_ID_FOLDER_LIST,
                                         MAIN_ID_FOLDER_PANE, MAIN_ID_SUMMARIES, MAIN_ID_BUTTONS}));
}

TEST_F(MainFrameWindowsTest, TheStatusLineIsTheFolderPromptOfMainFolderTitle) {
    OMainFrame& m = Make();
    struct Case {
        const char* set;     // the assignment, or null for none
        std::string format;  // what the line is made with
    };
    const Case cases[] = {
        {nullptr, CATMSG(22165)},
        {"set main_folder_title='%f has %t'", "%f has %t"},
        // An empty value is no format: the built-in one is used.
        {"set main_folder_title=''", CATMSG(22165)},
        {"unset main_folder_title", CATMSG(22165)},
    };
    for (const Case& c : cases) {
        if (c.set) Run(c.set);
        m.UpdateDisplay(UB_TITLES);
        EXPECT_EQ(fake.status_text(MainWnd(), 1), format_folder_prompt(*folder, c.format)) << (c.set ? c.set : "");
    }
    EXPECT_NE(fake.status_text(MainWnd(), 1).find("5 messages"), std::string::npos) << fake.status_text(MainWnd(), 1);
}

TEST_F(MainFrameWindowsTest, NewMailInAnotherFolderSwitchesTheIcon) {
    OMainFrame& m = Make();
    const std::string other = dir.write("other", five_messages());
    Run("folder -N -a " + other);
    msg_folder* second = folder_state().current_folder;
    ASSERT_NE(second, folder);
    Run("folder -N " + box);
    ASSERT_NE(folder_state().open_folders.size(), 1u);
    ASSERT_EQ(folder_state().current_folder, folder);
    const NativeWnd w = m.window->wnd;
    // The program's own images.
    ASSERT_NE(m.new_mail_icon, 0u);
    ASSERT_NE(m.no_mail_icon, 0u);
    ASSERT_NE(m.new_mail_icon, m.no_mail_icon);
    m.UpdateDisplay(UB_TITLES);
    EXPECT_EQ(fake.at(w).image, m.no_mail_icon);
    // Mail arrives in the folder that is not shown: the icon says so.
    // (The open folders' list keeps the flag only while a message arrived.)
    second->mf_flags |= MF_NEW_MAIL;
    second->mf_msgs[4].m_flags |= ARRIVED;
    m.UpdateDisplay(UB_TITLES);
    EXPECT_EQ(fake.at(w).image, m.new_mail_icon);
    EXPECT_EQ(m.GetFolder(), folder);
    second->mf_flags &= ~MF_NEW_MAIL;
    second->mf_msgs[4].m_flags &= ~ARRIVED;
    m.UpdateDisplay(UB_TITLES);
    EXPECT_EQ(fake.at(w).image, m.no_mail_icon);
}

TEST_F(MainFrameWindowsTest, ClosingTheFrameMinimisesTheMainWindowAndKeepsTheFrame) {
    OMainFrame& m = Make();
    EXPECT_EQ(m.Close(), 0);
    EXPECT_TRUE(fake.is_minimized(MainWnd()));
    EXPECT_FALSE(OFrame::IsDeleted(&m));
    EXPECT_EQ(gui_state().main_frame, &m);
    // "dialog -c" of the main frame reaches the same close.
    native().show(MainWnd(), SHOW_NORMAL);
    Run("dialog -c Main");
    EXPECT_TRUE(fake.is_minimized(MainWnd()));
    EXPECT_FALSE(OFrame::IsDeleted(&m));
}

}  // namespace
