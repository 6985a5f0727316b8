// The small panes of the main window against the engine's real folders:
// the message field and label, the folder list, the folder selector and
// the command line.
#include "wingui/windows/msgfield.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "general/catalog.h"
#include "msgs/cmds/folder_title.h"
#include "msgs/folder/folder_prompt.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "uisupp/uifldr.h"
#include "wingui/frames/frame_fixture.h"
#include "wingui/frames/guiapi_state.h"
#include "wingui/items/cmdline.h"
#include "wingui/items/combo.h"
#include "wingui/items/fldrlabel.h"
#include "wingui/items/fldrsel.h"
#include "wingui/items/item_state.h"
#include "wingui/items/labeltext.h"
#include "wingui/items/listbox.h"
#include "wingui/items/winedit.h"

namespace {

class Panes : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        RegisterMessagePanes();
    }
    // The main frame, its panes built by `build`.
    TestFrame& MainWith(std::function<void(TestFrame&)> build) {
        (void)CreateMainMdiWindow();
        auto* m = new TestFrame(FT_MAIN, FF_MDI_CHILD);
        m->build = std::move(build);
        gui_state().main_frame = m;
        m->Show();
        return *m;
    }
    void Pump() {
        while (fake.pump()) {
        }
    }
    void Return(NativeWnd field) {
        fake.post_key(field, NativeKey{VK_RETURN, 0, true, U"\r"});
        Pump();
    }
    // Two more folders, each in a slot of its own.
    void OpenTwoMore() {
        other = dir.write("other", five_messages());
        third = dir.write("third", five_messages());
        ASSERT_EQ(cmd_line("open -N " + other + " " + third, nullptr), 0) << seen().printed;
        ASSERT_EQ(cmd_line("folder -N " + box, nullptr), 0) << seen().printed;
        folder = folder_state().current_folder;
    }
    static bool Deleted(const msg_folder* f, int i) {
        return (f->mf_msgs[static_cast<size_t>(i)].m_flags & DELETED) != 0;
    }
    static std::vector<std::string> Lines(NativeWnd w) {
        std::vector<std::string> out;
        for (int i = 0; i < native().list_count(w); ++i) out.push_back(native().list_text(w, i));
        return out;
    }
    static std::vector<std::string> EntryNames() {
        std::vector<std::string> out;
        for (const FolderListEntry& e : gui_state().api.folders.entries) out.push_back(e.list_text);
        return out;
    }

    std::string other, third;
};

// "2-4" typed into the field is what the next command acts on, and the
// label reads it back.
TEST_F(Panes, TheTypedMessageListIsTheNextCommandsSelection) {
    OMessageField* field = nullptr;
    OMessageLabel* label = nullptr;
    TestFrame& m = MainWith([&](TestFrame& f) {
        field = static_cast<OMessageField*>(gui_state().pane_makers.message_field(*f.pane_parent, 0));
        label = static_cast<OMessageLabel*>(gui_state().pane_makers.message_label(*f.pane_parent, 0));
    });
    ASSERT_NE(field, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(m.message_field, field->field);
    EXPECT_EQ(native().control_id(field->field->wnd), ID_MESSAGE_FIELD);

    fake.set_text(field->field->wnd, "2-4");
    Return(field->field->wnd);
    EXPECT_EQ(fake.text(label->label->wnd), "Messages: 2-4");
    EXPECT_EQ(field->GetSelectionText(), "2-4");
    ASSERT_EQ(m.ExecCommand("delete", 0), 0) << seen().printed;
    std::vector<bool> deleted;
    for (int i = 0; i < 5; ++i) deleted.push_back(Deleted(folder, i));
    EXPECT_EQ(deleted, (std::vector<bool>{false, true, true, true, false}));

    // A selection the frame sets is shown in the field and the label.
    m.SetSelection("5");
    frame_db().UpdateAll(0);
    EXPECT_EQ(fake.text(field->field->wnd), "5");
    EXPECT_EQ(fake.text(label->label->wnd), "Messages: 5");
}

// One line a slot, 0 to n-1; double-clicking the third runs "folder #2".
TEST_F(Panes, TheFolderListShowsEverySlotAndOpensTheOneClicked) {
    OpenTwoMore();
    OFolderList* list = nullptr;
    TestFrame& m = MainWith([&](TestFrame& f) {
        list = static_cast<OFolderList*>(gui_state().pane_makers.folder_list(*f.pane_parent, 0));
    });
    ASSERT_NE(list, nullptr);
    const NativeWnd w = list->list->wnd;
    EXPECT_EQ(native().control_id(w), ID_FOLDER_LIST);
    frame_db().UpdateAll(UB_TITLES);
    const int slots = open_folder_slots();
    ASSERT_GE(slots, 3);
    EXPECT_EQ(list->lines, slots);
    std::vector<std::string> titles;
    for (int i = 0; i < slots; ++i) titles.push_back(format_folder_title(i, nullptr));
    EXPECT_EQ(Lines(w), titles);
    EXPECT_EQ(list->list->GetSelectedIndex(), folder->mf_slot);

    // The same pass again leaves one line a slot.
    frame_db().UpdateAll(UB_TITLES);
    EXPECT_EQ(native().list_count(w), slots);

    msg_folder* in_slot_2 = folder_state().open_folders[2];
    ASSERT_NE(in_slot_2, nullptr);
    ASSERT_NE(in_slot_2, folder);
    fake.user_double_click(w, 2);
    Pump();
    EXPECT_EQ(folder_state().current_folder, in_slot_2) << seen().printed << testing::PrintToString(seen().boxes);
    EXPECT_EQ(m.GetFolder(), in_slot_2);
}

// The selector lists the open folders, in its combo and the toolbar's,
// and switches the frame to the one chosen.
TEST_F(Panes, TheSelectorSwitchesTheFrameToTheChosenFolder) {
    OpenTwoMore();
    (void)uifldr_build(gui_state().api.folders);
    NativeCreate toolbar_combo;
    toolbar_combo.kind = NativeKind::combo;
    toolbar_combo.control_id = ID_TOOLBAR_FOLDER_COMBO;
    const NativeWnd toolbar = fake.create(toolbar_combo);
    item_state().folder_selectors.toolbar_combo = [toolbar] { return toolbar; };
    OFolderSelector* sel = nullptr;
    TestFrame& m = MainWith([&](TestFrame& f) { sel = new OFolderSelector(f.pane_parent); });
    ASSERT_NE(sel, nullptr);
    const NativeWnd combo = sel->combo->wnd;
    EXPECT_EQ(native().control_id(combo), ID_FOLDER_SELECTOR);
    frame_db().UpdateAll(UB_FOLDER_LIST);
    const std::vector<std::string> names = EntryNames();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(Lines(combo), names);
    EXPECT_EQ(Lines(toolbar), names);
    EXPECT_TRUE(native().is_enabled(combo));
    const FolderList& list = gui_state().api.folders;
    const int mine = uifldr_position_of(list, *folder);
    EXPECT_EQ(native().list_current(combo), mine);
    EXPECT_EQ(native().list_current(toolbar), mine);

    const int pick = (mine + 1) % 3;
    msg_folder* chosen = list.entries[static_cast<size_t>(pick)].folder;
    fake.user_select(combo, {pick});
    Pump();
    EXPECT_EQ(folder_state().current_folder, chosen) << seen().printed;
    EXPECT_EQ(m.GetFolder(), chosen);
    EXPECT_EQ(native().list_current(combo), pick);
    EXPECT_EQ(native().list_current(toolbar), pick);

    // The toolbar's combo reaches the main frame's panes (the main window
    // hands them its commands), and switches back.
    fake.user_select(toolbar, {mine});
    EXPECT_TRUE(m.OnCommand(ID_TOOLBAR_FOLDER_COMBO, NC_SELCHANGE, toolbar));
    Pump();
    EXPECT_EQ(folder_state().current_folder, folder) << seen().printed;
    EXPECT_EQ(m.GetFolder(), folder);
    EXPECT_EQ(native().list_current(combo), mine);
    // Another list's selection is not the selector's.
    EXPECT_FALSE(sel->OnCommand(ID_FOLDER_SELECTOR, NC_SELCHANGE, toolbar));
}

// A stale entry (its folder closed since the list was shown): "folder #n"
// fails, the frame keeps its folder and its entry is selected again.
TEST_F(Panes, AFailedSwitchLeavesTheFrameOnItsFolder) {
    OpenTwoMore();
    (void)uifldr_build(gui_state().api.folders);
    OFolderSelector* sel = nullptr;
    TestFrame& m = MainWith([&](TestFrame& f) { sel = new OFolderSelector(f.pane_parent); });
    frame_db().UpdateAll(UB_FOLDER_LIST);
    const FolderList& list = gui_state().api.folders;
    const int mine = uifldr_position_of(list, *folder);
    int gone = -1;
    for (size_t i = 0; i < list.entries.size(); ++i)
        if (list.entries[i].folder != folder) gone = static_cast<int>(i);
    ASSERT_GE(gone, 0);
    const int gone_slot = list.entries[static_cast<size_t>(gone)].slot;
    // Closed behind the windows' back: no notice reaches their list.
    ASSERT_EQ(cmd_line("close #" + std::to_string(gone_slot), nullptr), 0) << seen().printed;
    ASSERT_EQ(folder_state().current_folder, folder);
    seen().boxes.clear();

    fake.user_select(sel->combo->wnd, {gone});
    Pump();
    EXPECT_EQ(folder_state().current_folder, folder);
    EXPECT_EQ(m.GetFolder(), folder);
    EXPECT_EQ(native().list_current(sel->combo->wnd), mine);
}

// The folder label follows folder_title.
TEST_F(Panes, TheFolderLabelFollowsTheTitleFormat) {
    OFolderLabel* label = nullptr;
    TestFrame& m = MainWith([&](TestFrame& f) { label = new OFolderLabel(f.pane_parent, 0); });
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(fake.text(label->label->wnd), FormatFolderLabel(&m));
    EXPECT_EQ(FormatFolderLabel(&m), "Folder: " + format_folder_prompt(*folder, "%f"));
    ASSERT_EQ(set_var("folder_title", "=", "%t messages"), 0);
    frame_db().UpdateAll(UB_TITLES);
    EXPECT_EQ(fake.text(label->label->wnd), "Folder: 5 messages");
}

// Return in the main frame's command line echoes the line and runs it
// there; an empty line runs nothing.
TEST_F(Panes, TheCommandLineRunsItsLineInItsFrame) {
    OCommandLine* cmd = nullptr;
    TestFrame& m = MainWith([&](TestFrame& f) { cmd = new OCommandLine(f.pane_parent, ADD_FILL_WIDTH); });
    ASSERT_NE(cmd, nullptr);
    const NativeWnd field = cmd->Field()->wnd;
    fake.set_text(field, "pick -s charlie");
    Return(field);
    EXPECT_NE(seen().printed.find("pick -s charlie\n"), std::string::npos) << seen().printed;
    EXPECT_EQ(m.GetSelection(), "3");
    EXPECT_EQ(fake.text(field), "");
    const std::string before = seen().printed;
    Return(field);
    EXPECT_EQ(seen().printed, before);
    EXPECT_EQ(m.GetSelection(), "3");
}

}  // namespace
