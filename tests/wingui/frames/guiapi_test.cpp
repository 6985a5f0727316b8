// The engine's front end in the windows: output and the status bar, boxes
// and questions, dialogs by name, the selection, the message-window limit,
// the folder notices, iconifying, the periodic check and the way out.
#include "wingui/frames/guiapi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guiapi_fixture.h"
#include "shell/exit.h"
#include "shell/var_effects.h"
#include "wingui/frames/guitimer.h"
#include "wingui/items/dlgtmpl.h"

namespace {

// What the start-up files print before the main window is there is shown
// in its output pane once it comes: nothing the user should read is lost.
TEST_F(GuiApiTest, OutputBeforeTheMainFrameReachesItsPane) {
    gui_print("%s", "from system.rc\n");
    EXPECT_EQ(gui_kind(), FrontEndKind::windows_starting);
    MakeMain();
    EXPECT_EQ(gui_kind(), FrontEndKind::windows);
    EXPECT_EQ(pane, "from system.rc\n");
    // No fixed buffer: a long line arrives whole.
    const std::string longer(5000, 'x');
    gui_print("%s and %d\n", longer.c_str(), 2);
    EXPECT_EQ(pane, "from system.rc\n" + longer + " and 2\n");
    EXPECT_EQ(fake.status_text(MainWnd(), 0), longer + " and 2");
    gui_print_status("Updating box");
    EXPECT_EQ(fake.status_text(MainWnd(), 0), "Updating box");
    gui_print_status("");
    EXPECT_EQ(fake.status_text(MainWnd(), 0), "Updating box") << "an empty text changes nothing";
}

TEST_F(GuiApiTest, BoxesAndQuestionsFollowTheirTables) {
    MakeMain();
    EXPECT_EQ(gui_message_box(5, "No such folder.", nullptr), ID_OK);
    fake.box_answers = {ID_CANCEL, ID_YES, ID_NO};
    EXPECT_EQ(gui_confirm(4, "Save changes?"), 4);
    EXPECT_EQ(gui_confirm(6, "Really?"), 1);
    EXPECT_EQ(gui_confirm(7, "Overwrite?"), 2);
    EXPECT_EQ(fake.boxes, (std::vector<std::string>{"Orvex 4.0 - Warning|No such folder.",
                                                    "Choice|Save changes?", "Warning|Really?",
                                                    "Warning|Overwrite?"}));
    const int beeps = fake.beeps;
    gui_bell();
    EXPECT_EQ(fake.beeps, beeps + 1);
}

TEST_F(GuiApiTest, DialogsAreOpenedByTypeName) {
    MakeMain();
    EXPECT_EQ(gui_open_dialog("no-such"), -1);
    EXPECT_EQ(fake.boxes, std::vector<std::string>{"Orvex 4.0 - Warning|unrecognized dialog name: no-such"});
    EXPECT_EQ(gui_open_dialog("main"), 0);
}

TEST_F(GuiApiTest, TheSelectionIsTheCurrentFramesAndMessageWindowsAreFive) {
    EXPECT_EQ(gui_selected_msgs(), std::nullopt);
    TestFrame& main = MakeMain();
    main.SetSelection("2-3");
    EXPECT_EQ(gui_selected_msgs(), "2-3");
    for (int i = 0; i < 4; ++i) (void)Shown(FT_MESSAGE);
    EXPECT_TRUE(gui_msg_frame_available());
    (void)Shown(FT_MESSAGE);
    EXPECT_FALSE(gui_msg_frame_available());
    EXPECT_EQ(fake.boxes,
              std::vector<std::string>{"Orvex 4.0 - Error|Only 5 Message Frames can be active at one time."});
}

// The notices only mark: the frames see the bits at the next pass.
TEST_F(GuiApiTest, FolderNoticesMarkTheDisplayDataAndTheNextPass) {
    TestFrame& main = MakeMain();
    frame_db().UpdateAll(0);
    OFolderData& data = folder_data().Get(*folder);
    const auto changed = [&] {
        std::vector<int> out;
        for (int i = data.changed.First(); i >= 0; i = data.changed.Next(i)) out.push_back(i);
        return out;
    };
    const auto bits_of_next_pass = [&] {
        main.update_bits.clear();
        frame_db().UpdateAll(0);
        return main.update_bits.empty() ? 0u : main.update_bits.back();
    };
    gui_refresh_msg_range(*folder, 1, 2);
    EXPECT_EQ(changed(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(folder_data().NeedsRepaint(*folder));
    (void)bits_of_next_pass();
    gui_new_msgs(*folder, 3);
    EXPECT_EQ(changed(), (std::vector<int>{3, 4}));
    (void)bits_of_next_pass();

    gui_update_folder(*folder, FOLDER_UPDATE_COUNT | FOLDER_UPDATE_MORE);
    EXPECT_EQ(data.covered, 5);
    EXPECT_EQ(bits_of_next_pass() & (UB_SELECTION | UB_TITLES | UB_FOLDER | UB_FOLDER_FLAG1),
              UB_SELECTION | UB_TITLES | UB_FOLDER | UB_FOLDER_FLAG1);
    gui_folder_resorted(*folder);
    EXPECT_TRUE(folder_data().NeedsResort(*folder));
    (void)bits_of_next_pass();

    const struct {
        OptionListId list;
        std::uint32_t bit;
    } lists[] = {{OptionListId::alias_list, UB_ALIASES}, {OptionListId::ignore_list, UB_IGNORED},
                 {OptionListId::retain_list, UB_IGNORED}, {OptionListId::my_hdr_list, UB_MY_HDR},
                 {OptionListId::cmd_list, 0}};
    for (const auto& l : lists) {
        gui_option_list_changed(l.list);
        EXPECT_EQ(bits_of_next_pass() & (UB_ALIASES | UB_IGNORED | UB_MY_HDR), l.bit);
    }
    gui_folder_title_changed();
    EXPECT_TRUE(bits_of_next_pass() & UB_TITLES);
    gui_folder_closed(*folder);
    EXPECT_TRUE(bits_of_next_pass() & UB_FOLDER_LIST);
}

// Top-level windows are minimised, the main window too; the frames inside
// the main window go with it.
TEST_F(GuiApiTest, IconifyAllMinimisesTheWindows) {
    MakeMain();
    TestFrame& top = Shown(17);
    EXPECT_TRUE(gui_iconify_all());
    EXPECT_TRUE(native().is_minimized(top.FrameWnd()));
    EXPECT_TRUE(native().is_minimized(MainWnd()));
}

// A wait of the engine keeps the windows painting but holds the user's
// input back until the command is done.
TEST_F(GuiApiTest, TheBlockingHookHoldsUserInputBack) {
    MakeMain();
    TestFrame& other = Shown(17);
    const NativeWnd w = other.FrameWnd();
    native().raise(MainWnd());
    fake.post_click(w);
    gui_blocking_hook();
    EXPECT_NE(native().active_window(), w) << "the click waits";
    EXPECT_TRUE(fake.modes.empty()) << "the hook leaves the filter as it found it";
    while (native().pump()) {
    }
    EXPECT_EQ(native().active_window(), w);
}

int deferred_runs = 0;
void count_run(void*) { ++deferred_runs; }

// The periodic check refreshes (deferred work, new mail) unless a command
// is running, updates the frames either way, and arms itself again for
// timeout seconds.
TEST_F(GuiApiTest, ThePeriodicCheckRefreshesOutsideCommandsAndRearms) {
    TestFrame& main = MakeMain();
    var_words().timeout = 300;
    deferred_runs = 0;
    ASSERT_EQ(defer_call(count_run, nullptr), 0);
    ov_engine().engine_flags |= EF_IN_LIST;
    main.update_bits.clear();
    gui_periodic_check();
    EXPECT_EQ(deferred_runs, 0) << "inside a command nothing is refreshed";
    EXPECT_FALSE(main.update_bits.empty());
    ov_engine().engine_flags &= ~EF_IN_LIST;
    gui_periodic_check();
    EXPECT_EQ(deferred_runs, 1);
    EXPECT_TRUE(gui_periodic_running());
    EXPECT_EQ(fake.at(main.FrameWnd()).timers.at(IDT_PERIODIC), 300000u);
    EXPECT_EQ(gui_state().busy_count, 0);
    // Queued work brings the next check forward.
    ASSERT_EQ(defer_call(count_run, nullptr), 0);
    EXPECT_EQ(fake.at(main.FrameWnd()).timers.at(IDT_PERIODIC), GUI_TIMER_RETRY_MS);
    EXPECT_EQ(fake.fire_timers(), 1);
    EXPECT_EQ(deferred_runs, 2);
}

int t_end(int, strvec&, msg_group*) { throw ov_exit_request{0}; }
int before_exit_runs = 0;

// quit in a window's command line: the end runs from the command's call,
// the command unwinds to its boundary, no exit() happens, the timers stop,
// and the event loop has nothing left to run.
TEST_F(GuiApiTest, TheEndUnwindsToTheCommandBoundaryAndTheLoopEnds) {
    TestFrame& main = MakeMain();
    static const CommandEntry end_row = {"t_end", t_end, 0};
    (void)add_command(&end_row);
    before_exit_runs = 0;
    guiapi_set_before_exit([] { ++before_exit_runs; });
    gui_periodic_set(30, gui_periodic_check);
    EXPECT_EQ(main.ExecCommand("t_end", 0), -1);
    ASSERT_TRUE(gui_exit_status().has_value());
    EXPECT_EQ(before_exit_runs, 1);
    EXPECT_TRUE(gui_state().exiting);
    EXPECT_FALSE(gui_periodic_running());
    EXPECT_TRUE(fake.at(main.FrameWnd()).timers.empty());
    EXPECT_EQ(gui_state().command_depth, 0);
    EXPECT_EQ(gui_state().busy_count, 0);
    EXPECT_EQ(gui_run_event_loop(), *gui_exit_status());
    // A second way out (a timer's command) finds the end done.
    strvec none;
    EXPECT_EQ(gui_command_boundary([&] { return t_end(0, none, nullptr); }), -1);
    EXPECT_EQ(before_exit_runs, 1);
}

TEST_F(GuiApiTest, FileQuestionsAreTheFileDialog) {
    MakeMain();
    const std::string d = dir.path();
    struct Case {
        std::string deflt;   // "": none
        uint32_t flags;
        std::vector<std::string> chosen;
        int result;
        std::string start;
        bool save;
    };
    const Case cases[] = {
        {"", 66, {d + "/new.txt"}, 0, "", true},
        {d + "/", 66, {}, -1, d, true},                  // a directory to start in; Cancel
        {box, 98, {d + "/a b.txt"}, 0, box, false},      // the file must exist
    };
    for (const Case& c : cases) {
        fake.file_queries.clear();
        if (!c.chosen.empty()) fake.file_answers.push_back(c.chosen);
        std::string answer = "before";
        EXPECT_EQ(gui_choose_one(answer, "Which file:", c.deflt.empty() ? nullptr : c.deflt.c_str(), {}, c.flags),
                  c.result)
            << c.deflt;
        ASSERT_EQ(fake.file_queries.size(), 1u) << c.deflt;
        EXPECT_EQ(fake.file_queries[0].title, "Which file:");
        EXPECT_EQ(fake.file_queries[0].start, c.start) << c.deflt;
        EXPECT_EQ(fake.file_queries[0].save, c.save) << c.deflt;
        if (c.result == 0) {
            EXPECT_EQ(answer, c.chosen[0]) << c.deflt;
        }
    }
    // Other questions are no file dialog.
    fake.file_queries.clear();
    std::string answer;
    (void)gui_choose_one(answer, "Name:", nullptr, {}, 0);
    EXPECT_TRUE(fake.file_queries.empty());
}

TEST_F(GuiApiTest, FrameNavigationIsTheCurrentFrames) {
    EXPECT_EQ(gui_frame_navigate(0), -1);
    TestFrame& main = MakeMain();
    main.SetSelection("1");
    EXPECT_EQ(gui_frame_navigate(0), main.MoveMessage(0));
    EXPECT_EQ(gui_frame_navigate(7), -1);
}

}  // namespace

// A dialog opened by a command takes the user's input: its loop runs with
// the wait cursor's count set aside, under the arrow, and the count and
// the wait cursor come back when it ends.
TEST_F(GuiApiTest, ADialogOpenedByACommandRunsUnderTheArrow) {
    MakeMain();
    struct Probe : ODialog {
        using ODialog::ODialog;
        int busy_inside = -1;
        NativeCursor cursor_inside = NativeCursor::wait;
        NativeFake* fake = nullptr;
        bool OnInitDialog() override {
            busy_inside = gui_state().busy_count;
            cursor_inside = fake->cursor;
            EndDialog(ID_OK);
            return false;
        }
    };
    gui_wait_cursor(true);
    Probe probe(144, MainWnd());
    probe.fake = &fake;
    EXPECT_EQ(probe.DoModal(), ID_OK);
    EXPECT_EQ(probe.busy_inside, 0);
    EXPECT_EQ(probe.cursor_inside, NativeCursor::arrow);
    EXPECT_EQ(gui_state().busy_count, 1);
    EXPECT_EQ(fake.cursor, NativeCursor::wait);
    gui_wait_cursor(false);
}
