// The frame model: selections and their rules, command lines run in a
// frame's context against a real folder, the routing of commands and
// script buttons, and the deferred deletion of a frame inside its own
// command.
#include "wingui/frames/frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/exit.h"
#include "uidefs/buttons.h"
#include "uisupp/ui_cmd.h"
#include "wingui/frames/frame_fixture.h"
#include "wingui/items/cmdids.h"

namespace {

std::vector<strvec>& recorded() {
    static std::vector<strvec> calls;
    return calls;
}

int t_rec(int, strvec& argv, msg_group*) {
    recorded().push_back(argv);
    return 0;
}

struct UnwoundToTheLoop {};

int t_quit(int, strvec&, msg_group*) { throw ov_exit_request{0}; }

// Destroys the frame the command runs in.
int t_destroy(int, strvec&, msg_group*) {
    OFrame::GetCurrent()->Destroy();
    return 7;
}

class Frames : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        recorded().clear();
        static const CommandEntry rows[] = {{"t_rec", t_rec, 0}, {"t_destroy", t_destroy, 0}, {"t_quit", t_quit, 0}};
        register_commands(rows);
    }
    static int load_function(const std::string& name, const std::string& line) {
        bool given = false;
        int count = 0;
        return load_functions(name, "}", "test",
                              [&]() -> std::optional<std::string> {
                                  if (given) return std::nullopt;
                                  given = true;
                                  return line;
                              },
                              count);
    }
    // The messages flagged deleted, as 1-based numbers joined by blanks.
    std::string deleted() const {
        std::string out;
        for (int i = 0; i < folder->mf_group.msg_cnt; ++i)
            if (folder->mf_msgs[static_cast<size_t>(i)].m_flags & DELETED)
                out += (out.empty() ? "" : " ") + std::to_string(i + 1);
        return out;
    }
};

// Setting the main frame's selection reaches every frame but one that
// keeps its own; another frame's selection stays its own.
TEST_F(Frames, TheMainFramesSelectionIsBroadcast) {
    TestFrame& main = Main();
    TestFrame& follower = Shown(17);
    TestFrame& keeper = Shown(28, FF_OWN_SELECTION);
    TestFrame& message = Shown(FT_MESSAGE);
    keeper.SetSelection("5");
    main.SetSelection("2-3");
    EXPECT_EQ(follower.GetSelection(), "2-3");
    EXPECT_EQ(message.GetSelection(), "2-3");
    EXPECT_EQ(keeper.GetSelection(), "5");
    follower.SetSelection("4");
    EXPECT_EQ(main.GetSelection(), "2-3");
    EXPECT_EQ(message.GetSelection(), "2-3");
}

// A frame made once the main frame exists starts with its selection; a
// message frame also marks it as set, so its field is not read back.
TEST_F(Frames, ANewFrameStartsWithTheMainSelection) {
    TestFrame& main = Main();
    main.SetSelection("4");
    auto* message = new TestFrame(FT_MESSAGE);
    auto* other = new TestFrame(17);
    EXPECT_EQ(message->selection, "4");
    EXPECT_TRUE(message->pending & FU_SELECTION_SET);
    EXPECT_EQ(other->selection, "4");
    EXPECT_FALSE(other->pending & FU_SELECTION_SET);
    EXPECT_EQ(message->folder, folder);
}

// The command sees the frame's selection as its messages; what the command
// leaves becomes the selection when not empty (or with the flag for it),
// never in a message frame.
TEST_F(Frames, ACommandsResultBecomesTheSelectionByTheRules) {
    struct Case {
        const char* name;
        int type;
        const char* before;
        const char* line;
        std::uint32_t flags;
        const char* after;
    };
    const Case cases[] = {
        {"a result is the new selection", 17, "2", "pick -s charlie", 0, "3"},
        {"in the main frame too", FT_MAIN, "2", "pick -s charlie", 0, "3"},
        {"an empty result keeps the old one", 17, "2", "set t_x=1", 0, "2"},
        {"unless asked", 17, "2", "set t_x=1", EC_EMPTY_RESULT, ""},
        {"no match is an empty result", 17, "2", "pick -s nosuch", 0, "2"},
        {"a message frame keeps its own", FT_MESSAGE, "2", "pick -s charlie", 0, "2"},
        {"even when asked", FT_MESSAGE, "2", "set t_x=1", EC_EMPTY_RESULT, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFrame& f = c.type == FT_MAIN ? Main() : Shown(c.type);
        f.SetSelection(c.before);
        (void)f.ExecCommand(c.line, c.flags);
        EXPECT_EQ(f.GetSelection(), c.after);
        gui_state().exiting = true;
        f.Destroy();
        gui_state().exiting = false;
    }
}

// The selection is the command's list of messages, and the first selected
// message becomes the folder's current one.
TEST_F(Frames, TheSelectionIsTheCommandsMessages) {
    TestFrame& main = Main();
    main.SetSelection("2-3");
    EXPECT_EQ(main.ExecCommand("delete", 0), 0) << seen().printed;
    EXPECT_EQ(deleted(), "2 3");
    TestFrame& other = Shown(17, FF_OWN_SELECTION);
    other.SetSelection("5");
    EXPECT_EQ(other.ExecCommand("t_rec", 0), 0);
    EXPECT_EQ(folder->mf_group.mg_current, 4);
}

// The engine's own command call runs in the current frame; a window-less
// front end runs the line as it stands.
TEST_F(Frames, TheEnginesCommandCallRunsInTheCurrentFrame) {
    TestFrame& main = Main();
    TestFrame& other = Shown(17, FF_OWN_SELECTION);
    other.MakeCurrent();
    other.SetSelection("1");
    EXPECT_EQ(gui_cmd_line("pick -s bravo"), 0);
    EXPECT_EQ(other.GetSelection(), "4");
    EXPECT_EQ(main.GetSelection(), "");
    // Flag 0x1: the frames are not brought up to date afterwards.
    other.update_bits.clear();
    EXPECT_EQ(gui_cmd_line("set t_x=1", 1), 0);
    EXPECT_TRUE(other.update_bits.empty());
    EXPECT_EQ(gui_cmd_line("set t_x=2"), 0);
    EXPECT_EQ(other.update_bits.size(), 1u);
    EXPECT_TRUE(other.update_bits[0] & UB_COMMAND_RAN);
}

// The messages a command changed are marked in the folder's display data
// (the pass at the end of a command consumes them).
TEST_F(Frames, ChangedMessagesAreMarkedForRedisplay) {
    TestFrame& main = Main();
    folder_data().ClearAll();
    main.SetSelection("4");
    ASSERT_EQ(main.ExecCommand("mark", EC_NO_REFRESH), 0) << seen().printed;
    const OFolderData& d = folder_data().Get(*folder);
    EXPECT_TRUE(d.changed.Contains(3));
    EXPECT_FALSE(d.changed.Contains(2));
    EXPECT_TRUE(d.redraw & FD_REPAINT);
    frame_db().UpdateAll(0);
    EXPECT_FALSE(folder_data().Get(*folder).changed.Contains(3));
}

// A command that destroys its own frame: the frame is gone at once (not
// live, not registered, not current) but its memory stays valid until the
// next refresh, which deletes it.
TEST_F(Frames, AFrameDestroyedByItsOwnCommandIsDeletedAtTheNextRefresh) {
    TestFrame& main = Main();
    TestFrame* doomed = &Shown(17);
    EXPECT_EQ(doomed->ExecCommand("t_destroy", 0), 7);
    EXPECT_TRUE(OFrame::IsDeleted(doomed));
    EXPECT_EQ(doomed->type, 17);   // still valid memory
    EXPECT_TRUE(frame_db().Frames(17).empty());
    EXPECT_EQ(OFrame::GetCurrent(), &main);
    EXPECT_EQ(folder_state().current_folder, main.GetFolder());
    EXPECT_TRUE(gui_state().window_menu.size() == 1);   // the main frame's entry only
    EXPECT_GT(deferred_pending(), 0);
    run_deferred();
    EXPECT_EQ(gui_state().frames.size(), 1u);
}

// A command that ends the program runs the end from the frame's command
// call; the window program's end unwinds to its event loop, and the
// frame's counts are back at 0 on the way.
TEST_F(Frames, TheEndOfTheProgramUnwindsThroughTheFrame) {
    TestFrame& main = Main();
    FrontEnd ending = frames_front_end();
    ending.exit = [](int) { throw UnwoundToTheLoop{}; };
    const FrontEnd* before = front_end_install(&ending);
    EXPECT_THROW((void)main.ExecCommand("t_quit", 0), UnwoundToTheLoop);
    front_end_install(before);
    EXPECT_EQ(gui_state().busy_count, 0);
    EXPECT_EQ(gui_state().command_depth, 0);
}

// The message field's text is the selection, unless the selection was set
// since the last update.
TEST_F(Frames, TheMessageFieldIsReadBack) {
    TestFrame& f = Shown(17);
    f.message_field = f.Add(NativeKind::edit, "", 703);
    f.SetSelection("1");
    native().set_text(f.message_field->GetWnd(), "2,4");
    EXPECT_EQ(f.GetSelection(), "1");
    f.pending &= ~FU_SELECTION_SET;
    EXPECT_EQ(f.GetSelection(), "2,4");
    native().set_text(f.message_field->GetWnd(), "");
    EXPECT_EQ(f.GetSelection(), "2,4");
}

// Routing: a busy program swallows commands; a script id runs its routine
// with its data and the frame; the current frame is put back afterwards.
TEST_F(Frames, CommandsAreRoutedThroughTheCommandIds) {
    TestFrame& main = Main();
    TestFrame& other = Shown(17);
    static std::vector<std::pair<void*, OFrame*>> ran;
    ran.clear();
    int data = 0;
    const int id = command_ids().Allocate(
        [](void* d, ItemFrame& f) {
            ran.emplace_back(d, &static_cast<OFrame&>(f));
            gui_state().main_frame->MakeCurrent();   // a handler that activates another frame
        },
        &data);
    ASSERT_GE(id, COMMAND_ID_FIRST);
    other.MakeCurrent();
    gui_state().busy_count = 1;
    EXPECT_TRUE(other.OnCommand(id, NC_CLICKED, 0));
    EXPECT_TRUE(ran.empty());
    gui_state().busy_count = 0;
    EXPECT_TRUE(other.OnCommand(id, NC_CLICKED, 0));
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].first, &data);
    EXPECT_EQ(ran[0].second, &other);
    EXPECT_EQ(OFrame::GetCurrent(), &other);
    (void)command_ids().Free(id);
    EXPECT_FALSE(other.OnCommand(id, NC_CLICKED, 0));
    (void)main;
}

// A script button: one that needs messages refuses in the main frame only;
// a script that is a user function's name gets the selection.
TEST_F(Frames, ScriptButtonsFollowTheSelectionRules) {
    ASSERT_EQ(load_function("t_fn", "t_rec $*"), 0);
    struct Case {
        const char* name;
        bool in_main;
        const char* selection;
        const char* script;
        bool needs_msgs;
        std::vector<std::string> ran;   // the words t_rec received, joined
        bool refused;
    };
    const Case cases[] = {
        {"main, no selection: refused", true, "", "t_rec x", true, {}, true},
        {"another frame runs without one", false, "", "t_rec x", true, {"t_rec x"}, false},
        {"a function gets the selection", true, "3-5", "t_fn", true, {"t_rec 3-5"}, false},
        {"a function with words runs as it is", true, "3-5", "t_fn a", true, {"t_rec a"}, false},
        {"no need of messages: no selection added", true, "3-5", "t_fn", false, {"t_rec"}, false},
    };
    TestFrame& main = Main();
    TestFrame& other = Shown(17, FF_OWN_SELECTION);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorded().clear();
        seen().boxes.clear();
        TestFrame& f = c.in_main ? main : other;
        f.SetSelection(c.selection);
        ButtonItem b;
        b.name = "b";
        b.script = c.script;
        b.flags = c.needs_msgs ? uint32_t{BTN_NEEDS_MSGS} : uint32_t{0};
        const int id = command_ids().Allocate(OFrame::ButtonRoutine, &b);
        EXPECT_TRUE(f.OnCommand(id, NC_CLICKED, 0));
        (void)command_ids().Free(id);
        std::vector<std::string> ran;
        for (const strvec& call : recorded()) {
            std::string line;
            for (const std::string& w : call) line += (line.empty() ? "" : " ") + w;
            ran.push_back(line);
        }
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(seen().boxes, c.refused ? std::vector<std::string>{"5|Select one or more messages."}
                                          : std::vector<std::string>{});
        EXPECT_EQ(gui_state().busy_count, 0);
    }
}

// A toggle button flips the variable its value is bound to.
TEST_F(Frames, AToggleButtonFlipsItsVariable) {
    TestFrame& main = Main();
    ButtonItem b;
    b.name = "t";
    b.type = BTN_TYPE_TOGGLE;
    b.value = std::make_unique<DyncondWatch>();
    b.value->text = "$?t_flag";
    OFrame::OnButtonCommand(b, main);
    EXPECT_NE(get_var("t_flag"), nullptr);
    OFrame::OnButtonCommand(b, main);
    EXPECT_EQ(get_var("t_flag"), nullptr);
}

// The current-frame guard puts the frame back after a handler made
// another current, and falls back to the main frame when its frame was
// hidden meanwhile; a frame destroyed meanwhile is forgotten.
TEST_F(Frames, TheGuardPutsTheCurrentFrameBack) {
    TestFrame& main = Main();
    TestFrame& a = Shown(17, FF_HIDE_ON_CLOSE);
    TestFrame& b = Shown(28);
    {
        CurrentFrameGuard g(a);
        b.MakeCurrent();
    }
    EXPECT_EQ(OFrame::GetCurrent(), &a);
    {
        CurrentFrameGuard g(a);
        b.MakeCurrent();
        (void)a.Close();
    }
    EXPECT_EQ(OFrame::GetCurrent(), &main);
    TestFrame& c = Shown(28);
    {
        CurrentFrameGuard g(c);
        b.MakeCurrent();
        c.Destroy();
    }
    EXPECT_EQ(OFrame::GetCurrent(), &b);
    run_deferred();
}

// Types a frame owns become its children: centred over it, destroyed with
// it.
TEST_F(Frames, OwnedFramesAreChildrenDestroyedWithTheirParent) {
    Main();
    TestFrame& compose = Shown(FT_COMPOSE);
    compose.MakeCurrent();
    auto* meter = new TestFrame(FT_TASKMETER);
    EXPECT_EQ(meter->parent_frame, &compose);
    meter->Show();
    EXPECT_TRUE(gui_state().window_menu.size() == 2);   // a child has no entry
    compose.Destroy();
    EXPECT_TRUE(OFrame::IsDeleted(meter));
    run_deferred();
}

// The Window menu: an entry per top-level frame, named by its type with its
// position when several exist; choosing it raises the frame.
TEST_F(Frames, WindowMenuEntriesAreNamedByType) {
    Main();
    TestFrame& v1 = Shown(17);
    TestFrame& v2 = Shown(17);
    std::vector<std::string> captions;
    for (const auto& e : gui_state().window_menu) captions.push_back(e.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Main", "Variables", "Variables <2>"}));
    v2.MarkWindowMenuEntry();
    v1.MarkWindowMenuEntry();
    std::vector<bool> checks;
    for (const auto& e : gui_state().window_menu) checks.push_back(e.checked);
    EXPECT_EQ(checks, (std::vector<bool>{false, true, false}));
    (void)v2.Close();
    EXPECT_EQ(gui_state().window_menu.size(), 2u);
    EXPECT_EQ(OFrame::GetCurrent(), gui_state().main_frame);
    // Choosing the first frame's entry shows it.
    (void)v1.Close();
    (void)v1.window_menu_id;
    v1.flags |= FF_HIDE_ON_CLOSE;
    v1.Show();
    const int id = v1.window_menu_id;
    ASSERT_NE(id, 0);
    (void)v1.Close();
    EXPECT_FALSE(v1.IsShown());
    EXPECT_EQ(command_ids().Find(id), nullptr);
}

// Escape closes a cancellable frame with result 1; in another it does
// nothing.  Closing a frame that hides keeps it registered.
TEST_F(Frames, CloseHidesOrDestroys) {
    Main();
    TestFrame& hider = Shown(17, FF_HIDE_ON_CLOSE);
    EXPECT_EQ(hider.Close(), 0);
    EXPECT_FALSE(OFrame::IsDeleted(&hider));
    EXPECT_FALSE(native().is_visible(hider.window->wnd));
    EXPECT_EQ(frame_db().Frames(17).size(), 1u);
    TestFrame& child = Shown(28, FF_MDI_CHILD);
    EXPECT_EQ(child.Close(), 1);
    EXPECT_TRUE(OFrame::IsDeleted(&child));
    run_deferred();
}

// The pane list shows the panes it names and hides the others; the order
// list moves the named panes to the front in its order.
TEST_F(Frames, PaneListsShowAndOrderPanes) {
    Main();
    static const PaneName names[] = {{"folder", 700}, {"output", 701}, {"command", 702}, {nullptr, 0}};
    TestFrame& f = Shown(17);
    f.pane_names = names;
    TestControl* folder_pane = f.Add(NativeKind::label, "F", 700);
    TestControl* output = f.Add(NativeKind::label, "O", 701);
    TestControl* command = f.Add(NativeKind::edit, "C", 702);
    f.ApplyPaneOrder("Output, command");
    EXPECT_FALSE(folder_pane->flags & WI_VISIBLE);
    EXPECT_TRUE(output->flags & WI_VISIBLE);
    EXPECT_TRUE(command->flags & WI_VISIBLE);
    f.ApplyPaneOrder("");
    EXPECT_FALSE(folder_pane->flags & WI_VISIBLE);
    f.OrderPanes("command,nosuch folder");
    EXPECT_EQ(f.pane_parent->children, (std::vector<WinItem*>{command, folder_pane, output}));
}

// An action area is built in the pane parent; when its resources say
// vertical it stands beside the panes in the root, one button a row.
TEST_F(Frames, AnActionAreaStandsWhereItsResourcesSay) {
    Main();
    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical);
        auto* f = new TestFrame(17, 0, 520);
        OActionArea* area = nullptr;
        f->build = [&](TestFrame& t) {
            if (vertical) {
                ItemResources* r = item_state().resource_data.GetOrCreate(WinItem::GetNextItemId());
                r->mask |= IR_VERTICAL;
                r->style |= IS_VERTICAL;
            }
            area = t.CreateActionArea(3, 740);
        };
        f->Show();
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->GetParent(), vertical ? f->root_pane : f->pane_parent);
        EXPECT_EQ(area->area_flags, vertical ? AA_ONE_PER_ROW : 0u);
        EXPECT_EQ(area->min_size.cx, vertical ? 120 : 0);
        ASSERT_EQ(area->GetChildCount(), 3);
        EXPECT_EQ(area->GetChild(0)->id, 740);
        EXPECT_EQ(area->GetChild(2)->id, 742);
        gui_state().exiting = true;
        f->Destroy();
        gui_state().exiting = false;
        item_state_reset();
    }
}

TEST_F(Frames, MoveMessageAnswersWhetherAnotherMessageIsThere) {
    TestFrame& main = Main();
    main.SetSelection("5");
    folder->mf_group.mg_current = 4;
    EXPECT_EQ(main.MoveMessage(0), 0);
    EXPECT_EQ(main.MoveMessage(1), 1);
    EXPECT_EQ(main.MoveMessage(2), 0);
    EXPECT_EQ(main.MoveMessage(9), -1);
    main.SetSelection("");
    EXPECT_EQ(main.MoveMessage(0), 1);
    EXPECT_EQ(main.MoveMessage(1), 0);
}

TEST_F(Frames, AppendQuotedWordKeepsAWordOneWord) {
    std::string line = "save ";
    AppendQuotedWord(line, "my file; rm");
    AppendQuotedWord(line, "plain");
    strvec words;
    EXPECT_EQ(cmd_line("t_rec " + line, nullptr), 0);
    ASSERT_EQ(recorded().size(), 1u);
    EXPECT_EQ(recorded()[0], (strvec{"t_rec", "save", "my file; rm", "plain"}));
}

}  // namespace
