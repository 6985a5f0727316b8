// The frame windows against the window system in memory: their sizes from
// the panes, their styles and placement, the keys they take before the
// controls (Escape, mnemonics), the modal loop, the counted wait cursor's
// filter, and the main window's title and default placement.
#include "wingui/frames/framewnd.h"

#include <gtest/gtest.h>

#include "wingui/frames/frame_fixture.h"
#include "wingui/items/cmdids.h"
#include "wingui/items/item_state.h"
#include "wingui/frames/profhelp.h"
#include "shell/init.h"
#include "uidefs/buttons.h"
#include "wingui/items/toolbar.h"

namespace {

std::vector<int>& pressed() {
    static std::vector<int> p;
    return p;
}

void record_press(void* data, ItemFrame&) { pressed().push_back(*static_cast<int*>(data)); }

NativeFake* running_fake = nullptr;
NativeWnd busy_click = 0, busy_key = 0;

// Input arrives while the command runs: a click and a typed key.
int t_busy(int, strvec&, msg_group*) {
    running_fake->post_click(busy_click);
    running_fake->post_key(busy_key, NativeKey{'Q', 0, true, U"q"});
    return 0;
}

// The windows' own "dialog -close" in small: the current frame closes.
int t_dialog(int argc, strvec& argv, msg_group*) {
    if (argc == 2 && argv[1] == "-close") (void)OFrame::GetCurrent()->Close();
    return 0;
}

class FrameWindows : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        pressed().clear();
        running_fake = &fake;
        static const CommandEntry rows[] = {{"t_busy", t_busy, 0}, {"dialog", t_dialog, 0}};
        register_commands(rows);
    }
    // A button whose press is recorded under `tag`.
    TestControl* Button(TestFrame& f, const std::string& label, int& tag) {
        return f.Add(NativeKind::button, label, command_ids().Allocate(record_press, &tag));
    }
};

// The window takes the size the panes ask for; the tracking limits fix
// the recorded size in the directions the flags name.
TEST_F(FrameWindows, TheWindowIsSizedToItsPanes) {
    Main();
    auto* f = new TestFrame(17, FF_FIX_MIN_WIDTH | FF_FIX_MAX_HEIGHT);
    f->build = [](TestFrame& t) {
        (void)t.Add(NativeKind::label, "Name", 700);
        (void)t.Add(NativeKind::edit, "a longer field", 701);
    };
    f->Show();
    const NativeWnd w = f->window->wnd;
    // 14 characters of 8 pixels and 16 of padding; two rows of 24; the
    // frame's borders and caption.
    const NativeSize expected{14 * 8 + 16 + 8, 2 * 24 + 30};
    EXPECT_EQ(native().geometry(w).width(), expected.cx);
    EXPECT_EQ(native().geometry(w).height(), expected.cy);
    EXPECT_TRUE(f->window->recorded_valid);
    EXPECT_EQ(f->window->recorded, expected);
    EXPECT_EQ(fake.at(w).min_track, (NativeSize{expected.cx, 0}));
    EXPECT_EQ(fake.at(w).max_track, (NativeSize{0, expected.cy}));
    EXPECT_EQ(fake.at(f->root_pane->GetWnd()).rect, (NativeRect{0, 0, expected.cx - 8, expected.cy - 30}));
    EXPECT_TRUE(native().is_visible(w));
    EXPECT_EQ(native().text(w), "Frame 17");
}

TEST_F(FrameWindows, StylesFollowTheFlags) {
    struct Case {
        const char* name;
        std::uint32_t flags;
        bool parent;
        std::uint32_t style;
    };
    constexpr std::uint32_t fixed = NS_NO_MINIMIZE | NS_NO_MAXIMIZE | NS_NO_SIZING;
    const Case cases[] = {
        {"plain", 0, false, 0},
        {"plain with a parent", 0, true, NS_NO_MINIMIZE},
        {"modal", FF_MODAL, false, NS_MODAL | fixed},
        {"no caption buttons", FF_NO_CAPTION_BUTTONS, false, NS_NO_MAXIMIZE | NS_NO_SIZING},
        {"no caption buttons, a parent", FF_NO_CAPTION_BUTTONS, true, NS_POPUP | fixed},
        {"popup", FF_POPUP, false, 0},
        {"popup without caption buttons", FF_POPUP | FF_NO_CAPTION_BUTTONS, false, NS_POPUP | fixed},
        {"topmost", FF_TOPMOST, false, NS_TOPMOST},
    };
    TestFrame parent(17);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFrame f(28, c.flags);
        f.parent_frame = c.parent ? &parent : nullptr;
        EXPECT_EQ(FrameWindowStyle(f), c.style);
    }
}

// A top-level window without a parent keeps its corner while it fits in
// the main window, else moves back in, never beyond the screen's origin.
TEST_F(FrameWindows, ATopLevelWindowIsPlacedInsideTheMainWindow) {
    Main();
    const NativeRect m = native().geometry(gui_state().main_window->wnd);
    struct Case {
        const char* name;
        NativeRect before;
        NativeSize size;
        NativeRect after;
    };
    const Case cases[] = {
        {"fits", {200, 150, 300, 250}, {100, 100}, {200, 150, 300, 250}},
        {"passes the right edge", {m.right - 50, 150, m.right, 250}, {100, 100}, {m.right - 100, 150, m.right, 250}},
        {"larger than the main window", {10, 10, 20, 20}, {5000, 5000}, {0, 0, 5000, 5000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFrame& f = Shown(17);
        native().set_geometry(f.window->wnd, c.before);
        f.window->Place(c.size);
        EXPECT_EQ(native().geometry(f.window->wnd), c.after);
        gui_state().exiting = true;
        f.Destroy();
        gui_state().exiting = false;
    }
    TestFrame& centred = Shown(17, FF_CENTRED);
    centred.window->Place({100, 50});
    EXPECT_EQ(native().geometry(centred.window->wnd), CenterSizeInRect({100, 50}, m));
}

// Mnemonics: a letter presses the button whose label marks it, unless the
// focus is in a field that takes characters (Alt reaches it there too); a
// label's mnemonic moves to the field after it; "0" never acts.
TEST_F(FrameWindows, MnemonicKeysPressTheirButtons) {
    Main();
    int save = 1, two = 2, zero = 3;
    TestControl *field = nullptr, *save_button = nullptr;
    auto* f = new TestFrame(17);
    f->build = [&](TestFrame& t) {
        (void)t.Add(NativeKind::label, "&Name", 700);
        field = t.Add(NativeKind::edit, "typed", 701);
        save_button = Button(t, "&Save", save);
        (void)Button(t, "Item &2", two);
        (void)Button(t, "&0 zero", zero);
    };
    f->Show();
    struct Case {
        const char* name;
        int vk;
        unsigned mods;
        bool focus_in_field;
        bool handled;
        std::vector<int> pressed;
        bool field_focused;
    };
    const Case cases[] = {
        {"a letter presses its button", 'S', 0, false, true, {1}, false},
        {"not while a field takes it", 'S', 0, true, false, {}, true},
        {"with Alt it does", 'S', KM_ALT, true, true, {1}, true},
        {"a digit presses its button", '2', 0, false, true, {2}, false},
        {"0 never", '0', 0, false, false, {}, false},
        {"no such mnemonic", 'X', 0, false, false, {}, false},
        {"a label gives the focus to its field", 'N', 0, false, true, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pressed().clear();
        native().set_focus(c.focus_in_field ? field->GetWnd() : save_button->GetWnd());
        const bool handled = f->window->TranslateKey(NativeKey{c.vk, c.mods, true, {}}, native().focus());
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(pressed(), c.pressed);
        EXPECT_EQ(native().focus() == field->GetWnd(), c.field_focused);
    }
    native().set_focus(save_button->GetWnd());
    (void)f->window->TranslateKey(NativeKey{'N', 0, true, {}}, native().focus());
    EXPECT_EQ(fake.at(field->GetWnd()).sel_from, 0);
    EXPECT_EQ(fake.at(field->GetWnd()).sel_to, 5);
}

// Escape closes a cancellable frame with result 1; a compose frame, not
// modal, keeps it.
TEST_F(FrameWindows, EscapeCancelsACancellableFrame) {
    Main();
    TestFrame& modal = Shown(28, FF_MODAL | FF_HIDE_ON_CLOSE);
    EXPECT_TRUE(modal.window->TranslateKey(NativeKey{VK_ESCAPE, 0, true, {}}, 0));
    EXPECT_EQ(modal.modal_result, 1);
    EXPECT_FALSE(modal.IsShown());
    TestFrame& compose = Shown(FT_COMPOSE);
    EXPECT_FALSE(compose.window->TranslateKey(NativeKey{VK_ESCAPE, 0, true, {}}, 0));
    EXPECT_TRUE(compose.IsShown());
    TestFrame& variables = Shown(17);
    EXPECT_TRUE(variables.window->TranslateKey(NativeKey{VK_ESCAPE, 0, true, {}}, 0));
    EXPECT_TRUE(OFrame::IsDeleted(&variables));
    run_deferred();
}

// The modal loop runs until its frame closes (Escape here gives 1); input
// for other windows is dropped and a click there beeps; commands are
// accepted in the modal frame while an outer command is busy, and the
// command depth stays up for the periodic check.
TEST_F(FrameWindows, TheModalLoopRunsUntilItsFrameCloses) {
    TestFrame& main = Main();
    int tag = 9;
    TestControl* outside = nullptr;
    main.build = nullptr;
    outside = main.Add(NativeKind::button, "Out", command_ids().Allocate(record_press, &tag));
    int inside_tag = 8;
    auto* dialog = new TestFrame(28, FF_MODAL | FF_HIDE_ON_CLOSE);
    TestControl* ok = nullptr;
    dialog->build = [&](TestFrame& t) { ok = Button(t, "OK", inside_tag); };
    dialog->Show();
    gui_state().busy_count = 2;
    gui_state().command_depth = 1;
    fake.post_click(outside->GetWnd());
    fake.post_click(ok->GetWnd());
    fake.post_key(ok->GetWnd(), NativeKey{VK_ESCAPE, 0, true, {}});
    const int beeps = fake.beeps;
    EXPECT_EQ(dialog->window->RunModalLoop(), 1);
    EXPECT_EQ(pressed(), std::vector<int>{8});
    EXPECT_EQ(fake.beeps, beeps + 1);
    EXPECT_EQ(gui_state().busy_count, 2);
    EXPECT_EQ(gui_state().command_depth, 1);
    EXPECT_EQ(gui_state().modal_window, nullptr);
    EXPECT_EQ(fake.cursor, NativeCursor::wait);
    EXPECT_TRUE(fake.modes.empty());
    gui_state().busy_count = 0;
    gui_state().command_depth = 0;
}

// A timer whose tick runs the refresh pass's deferred work.
struct RefreshTick : NativeEvents {
    void on_timer(int) override { run_deferred(); }
};

// A modal frame that is destroyed when it closes gives its result even
// when a refresh among the same events deleted it before the loop looked.
TEST_F(FrameWindows, AModalFrameDeletedWhileItsLoopRunsGivesItsResult) {
    Main();
    RefreshTick tick;
    NativeCreate c;
    c.kind = NativeKind::label;
    c.parent = gui_state().main_window->wnd;
    const NativeWnd ticker = native().create(c);
    native().set_events(ticker, &tick);
    native().set_timer(ticker, 1, 1000);
    for (const bool refresh_between : {false, true}) {
        SCOPED_TRACE(refresh_between);
        TestFrame& modal = Shown(28, FF_MODAL);
        fake.post_key(modal.window->wnd, NativeKey{VK_ESCAPE, 0, true, {}});
        if (refresh_between) fake.post_timer(ticker, 1);
        EXPECT_EQ(modal.window->RunModalLoop(), 1);
        EXPECT_EQ(gui_state().modal_window, nullptr);
        run_deferred();
    }
    native().destroy(ticker);
}

// Closing a frame's window runs "dialog -close" in it, with result 1 for a
// modal one.
TEST_F(FrameWindows, ClosingAWindowClosesItsFrame) {
    Main();
    TestFrame& modal = Shown(28, FF_MODAL | FF_HIDE_ON_CLOSE);
    modal.window->on_close();
    EXPECT_FALSE(modal.IsShown());
    EXPECT_EQ(modal.modal_result, 1);
}

// While a command runs, a click is lost and a key typed meanwhile arrives
// afterwards; the count goes back to 0 with the arrow cursor.
TEST_F(FrameWindows, TheWaitCursorDropsClicksAndKeepsKeys) {
    Main();
    int tag = 5;
    TestControl *button = nullptr, *field = nullptr;
    auto* f = new TestFrame(17);
    f->build = [&](TestFrame& t) {
        button = Button(t, "Press", tag);
        field = t.Add(NativeKind::edit, "", 701);
    };
    f->Show();
    busy_click = button->GetWnd();
    busy_key = field->GetWnd();
    EXPECT_EQ(f->ExecCommand("t_busy", 0), 0);
    EXPECT_TRUE(pressed().empty());
    EXPECT_EQ(native().text(field->GetWnd()), "q");
    EXPECT_GE(fake.dropped, 1);
    EXPECT_EQ(gui_state().busy_count, 0);
    EXPECT_EQ(fake.cursor, NativeCursor::arrow);
    EXPECT_TRUE(fake.modes.empty());
    // Counted: the queue is drained only when the last one goes off.
    window_wait_cursor(true);
    window_wait_cursor(true);
    fake.post_click(button->GetWnd());
    window_wait_cursor(false);
    EXPECT_EQ(fake.cursor, NativeCursor::wait);
    window_wait_cursor(false);
    window_wait_cursor(false);   // one too many does nothing
    EXPECT_EQ(gui_state().busy_count, 0);
    EXPECT_TRUE(pressed().empty());
}

TEST_F(FrameWindows, TheMainTitleShowsTheConnection) {
    Main();
    const NativeWnd w = gui_state().main_window->wnd;
    EXPECT_EQ(native().text(w), "Orvex 4.0 (Offline)");
    ASSERT_EQ(set_var("connected", "=", "1"), 0);
    UpdateMainTitle();
    EXPECT_EQ(native().text(w), "Orvex 4.0 (Online)");
    gui_state().connected_seen = true;   // the callback's state wins once it ran
    gui_state().connected_state = false;
    UpdateMainTitle();
    EXPECT_EQ(native().text(w), "Orvex 4.0 (Offline)");
    native().show(w, SHOW_MINIMIZED);
    UpdateMainTitle();
    EXPECT_EQ(native().text(w), "5 msgs (Offline) Orvex");
    struct Case {
        bool online;
        int n, m;
        const char* title;
    };
    for (const Case& c : {Case{true, 5, 2, "5 / 2 new (Online) Orvex"}, Case{false, 1, 0, "1 msg (Offline) Orvex"},
                          Case{true, -3, -1, "0 msgs (Online) Orvex"}}) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(MainWindowTitle(true, c.online, c.n, c.m), c.title);
    }
}

TEST_F(FrameWindows, TheDefaultPlacementLeavesMargins) {
    struct Case {
        NativeSize screen;
        NativeRect rect;
    };
    for (const Case& c : {Case{{640, 480}, {32, 24, 608, 456}}, Case{{800, 600}, {80, 60, 720, 540}},
                          Case{{1024, 768}, {128, 96, 896, 672}}}) {
        SCOPED_TRACE(c.screen.cx);
        EXPECT_EQ(DefaultMainPlacement(c.screen), c.rect);
    }
    Main();
    EXPECT_EQ(native().geometry(gui_state().main_window->wnd), DefaultMainPlacement(fake.screen_size()));
}

// Ctrl+Tab goes to the next window inside the main window, with Shift to
// the one before; a top-level frame leaves the key alone.
TEST_F(FrameWindows, CtrlTabGoesToTheNextChildWindow) {
    TestFrame& main = Main();
    TestFrame& a = Shown(17, FF_MDI_CHILD);
    TestFrame& b = Shown(28, FF_MDI_CHILD);
    struct Case {
        OFrame* from;
        unsigned mods;
        OFrame* to;
    };
    for (const Case& c : {Case{&main, KM_CTRL, &a}, Case{&a, KM_CTRL, &b}, Case{&b, KM_CTRL, &main},
                          Case{&main, KM_CTRL | KM_SHIFT, &b}, Case{&a, KM_CTRL | KM_SHIFT, &main}}) {
        native().raise(c.from->window->wnd);
        EXPECT_TRUE(c.from->window->TranslateKey(NativeKey{VK_TAB, c.mods, true, {}}, 0));
        EXPECT_EQ(OFrame::GetCurrent(), c.to);
    }
    TestFrame& top = Shown(41);
    EXPECT_FALSE(top.window->TranslateKey(NativeKey{VK_TAB, KM_CTRL, true, {}}, 0));
    EXPECT_FALSE(a.window->TranslateKey(NativeKey{VK_TAB, 0, true, {}}, 0));
}

// With state saving on, the main window comes back where it was kept, and
// its placement is kept again; without, it takes the default placement.
TEST_F(FrameWindows, TheMainWindowsPlacementIsKeptInTheProfile) {
    (void)dir.write("windows/orvex.ini",
                                      "[General]\nSaveState=1\nMainWindowPos=0,1,-1,-1,-1,-1,10,20,610,420\n");
    OMdiFrameWnd* m = CreateMainMdiWindow();
    EXPECT_EQ(native().geometry(m->wnd), (NativeRect{10, 20, 610, 420}));
    EXPECT_TRUE(native().is_visible(m->wnd));
    native().set_geometry(m->wnd, {30, 40, 530, 440});
    SaveWindowPlacement(m->wnd, "MainWindowPos");
    const std::optional<std::string> file = GetStateFile();
    ASSERT_TRUE(file);
    const std::optional<WindowPlacement> kept = ReadWindowPlacement(*file, "MainWindowPos");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->show, static_cast<unsigned>(SHOW_NORMAL));
    EXPECT_EQ((NativeRect{kept->left, kept->top, kept->right, kept->bottom}), (NativeRect{30, 40, 530, 440}));
    DestroyMainMdiWindow();
    (void)dir.write("windows/orvex.ini", "[General]\nSaveState=0\nMainWindowPos=0,1,-1,-1,-1,-1,10,20,610,420\n");
    // What was kept went to the user's own copy of the shared file, which
    // is read first: state saving off there, the placement is the default.
    (void)dir.write("config/orvex/orvex.ini", "[General]\nSaveState=0\n");
    m = CreateMainMdiWindow();
    EXPECT_EQ(native().geometry(m->wnd), DefaultMainPlacement(fake.screen_size()));
}

// A child window of the main window activated becomes the current frame
// and the main window's active child.
TEST_F(FrameWindows, AnActivatedChildWindowsFrameIsCurrent) {
    TestFrame& main = Main();
    TestFrame& child = Shown(17, FF_MDI_CHILD);
    native().raise(main.window->wnd);
    EXPECT_EQ(OFrame::GetCurrent(), &main);
    native().raise(child.window->wnd);
    EXPECT_EQ(OFrame::GetCurrent(), &child);
    EXPECT_EQ(gui_state().main_window->active_child, child.window);
    EXPECT_TRUE(child.window->IsActive());
}

// The frame's resources make it modal and name its window; the items it
// builds take the ids after its resource id.
TEST_F(FrameWindows, TheFramesResourcesSayModalAndCaption) {
    Main();
    ItemResources* r = item_state().resource_data.GetOrCreate(510);
    r->mask |= IR_MODAL | IR_TEXT;
    r->style |= IS_MODAL;
    r->text = "Choose";
    auto* f = new TestFrame(28, 0, 510);
    int first_id = 0;
    f->build = [&](TestFrame&) { first_id = WinItem::GetNextItemId(); };
    f->Show();
    EXPECT_TRUE(f->IsModal());
    EXPECT_EQ(native().text(f->window->wnd), "Choose");
    EXPECT_TRUE(FrameWindowStyle(*f) & NS_MODAL);
    EXPECT_EQ(first_id, 511);
}

// A frame that grows is laid out again by the next update pass.
TEST_F(FrameWindows, AFrameThatGrowsIsLaidOutByTheUpdate) {
    Main();
    TestFrame& f = Shown(17);
    (void)f.Add(NativeKind::label, "one", 700);
    frame_db().UpdateAll(0);
    const int one = native().geometry(f.window->wnd).height();
    (void)f.Add(NativeKind::label, "two", 701);
    EXPECT_TRUE(f.pending & FU_RELAYOUT);
    frame_db().UpdateAll(0);
    EXPECT_EQ(native().geometry(f.window->wnd).height(), one + 24);
    EXPECT_FALSE(f.pending & FU_RELAYOUT);
}

// A child frame is centred over its parent's window.
TEST_F(FrameWindows, AChildFrameIsCentredOverItsParent) {
    Main();
    TestFrame& compose = Shown(FT_COMPOSE);
    native().set_geometry(compose.window->wnd, {100, 100, 500, 400});
    compose.MakeCurrent();
    auto* meter = new TestFrame(FT_TASKMETER);
    meter->build = [](TestFrame& t) { (void)t.Add(NativeKind::label, "Working", 700); };
    meter->Show();
    const NativeRect r = native().geometry(meter->window->wnd);
    EXPECT_EQ(r, CenterSizeInRect({r.width(), r.height()}, NativeRect{100, 100, 500, 400}));
}

// A top-level frame without a parent is minimised; a child of the main
// window is closed and keeps its Window-menu entry when it stays.
TEST_F(FrameWindows, IconifyMinimisesOrHides) {
    Main();
    TestFrame& top = Shown(17);
    top.Iconify();
    EXPECT_TRUE(native().is_minimized(top.window->wnd));
    TestFrame& child = Shown(28, FF_MDI_CHILD | FF_HIDE_ON_CLOSE);
    child.Iconify();
    EXPECT_FALSE(child.IsShown());
    EXPECT_NE(child.window_menu_id, 0);
    const CommandSlot* s = command_ids().Find(child.window_menu_id);
    ASSERT_NE(s, nullptr);
    s->callback(s->data, child);
    EXPECT_TRUE(child.IsShown());
}

// Moving a frame between the main window and the desktop keeps its panes
// and its title; the main frame never moves.
TEST_F(FrameWindows, AFrameMovesBetweenTheMainWindowAndTheDesktop) {
    TestFrame& main = Main();
    TestFrame& f = Shown(17, FF_MDI_CHILD);
    (void)f.Add(NativeKind::label, "kept", 700);
    const NativeWnd root = f.root_pane->GetWnd();
    EXPECT_TRUE(f.SetTopLevel(true));
    EXPECT_EQ(native().kind(f.window->wnd), NativeKind::top_level);
    EXPECT_EQ(native().parent(root), f.window->wnd);
    EXPECT_EQ(native().text(f.window->wnd), "Frame 17");
    EXPECT_FALSE(f.SetTopLevel(true));
    EXPECT_TRUE(f.SetTopLevel(false));
    EXPECT_EQ(native().kind(f.window->wnd), NativeKind::mdi_child);
    EXPECT_FALSE(main.SetTopLevel(true));
    EXPECT_TRUE(f.IsShown());
}

// A modal loop inside a command accepts commands in its frame, and the
// periodic check still waits for the command around it.
TEST_F(FrameWindows, ThePeriodicCheckWaitsInsideAModalLoopOfACommand) {
    Main();
    EXPECT_TRUE(PeriodicCheckMayRun());
    static bool may_run_inside = true;
    static int accepted = 0;
    static const CommandEntry rows[] = {{"t_modal", [](int, strvec&, msg_group*) {
                                             auto* d = new TestFrame(28, FF_MODAL);
                                             d->Show();
                                             static int tag = 1;
                                             const int id = command_ids().Allocate(
                                                 [](void*, ItemFrame&) {
                                                     ++accepted;
                                                     may_run_inside = PeriodicCheckMayRun();
                                                 },
                                                 &tag);
                                             running_fake->post_click(d->Add(NativeKind::button, "Go", id)->GetWnd());
                                             running_fake->post_key(d->window->wnd, NativeKey{VK_ESCAPE, 0, true, {}});
                                             const int r = d->window->RunModalLoop();
                                             (void)command_ids().Free(id);
                                             return r;
                                         },
                                         0}};
    register_commands(rows);
    EXPECT_EQ(gui_state().main_frame->ExecCommand("t_modal", 0), 1);
    EXPECT_EQ(accepted, 1);
    EXPECT_FALSE(may_run_inside);
    EXPECT_TRUE(PeriodicCheckMayRun());
    run_deferred();
}

}  // namespace

namespace {

// The main window's toolbar: the list of slot 9 in a band above the child
// area; a click on a button runs its script in the main frame.
TEST_F(FrameWindows, MainToolbarRunsItsButtonsInTheMainFrame) {
    register_button_commands();
    init_state().library_dir = OV_SOURCE_LIB_DIR;
    ASSERT_EQ(cmd_line("Button -b MainFrameToolbar -N Mark -I next 'set toolbar_ran=yes'", nullptr), 0);
    ASSERT_EQ(cmd_line("Button -b MainFrameToolbar -N Off -I save -s 0 'set toolbar_off=yes'", nullptr), 0);
    TestFrame& main = Main();
    OMdiFrameWnd* mw = gui_state().main_window;
    ASSERT_NE(mw, nullptr);
    ASSERT_NE(mw->toolbar, nullptr);
    OToolBar& bar = *mw->toolbar;
    ASSERT_EQ(bar.entries.size(), 2u);
    EXPECT_EQ(fake.at(mw->wnd).band, bar.bar_wnd);
    EXPECT_EQ(fake.at(mw->wnd).band_height, bar.BarHeight());
    EXPECT_EQ(fake.parent(bar.bar_wnd), mw->wnd);
    EXPECT_EQ(fake.child_area(mw->wnd).height(), fake.client_size(mw->wnd).cy - bar.BarHeight());

    for (int index : {0, 1}) {
        const NativeRect r = bar.GetItemRect(index);
        fake.post_mouse(bar.bar_wnd, {NativeMouse::down, 1, r.left + 4, r.top + 4, 0});
        fake.post_mouse(bar.bar_wnd, {NativeMouse::up, 1, r.left + 4, r.top + 4, 0});
        while (fake.pump()) {
        }
    }
    const char* ran = get_var("toolbar_ran");
    ASSERT_NE(ran, nullptr);
    EXPECT_STREQ(ran, "yes");
    EXPECT_EQ(get_var("toolbar_off"), nullptr);   // greyed
    EXPECT_EQ(OFrame::GetCurrent(), &main);
}

}  // namespace
