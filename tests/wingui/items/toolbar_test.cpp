// Toolbars: entries built from a script list with the images of its size
// prefix, kept in step with their buttons by the button (never by their
// place), pressed and run with the mouse, greyed and rebuilt as their
// conditions change; the command-id table's report; the bar in a frame.
#include "wingui/items/toolbar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "item_fixture.h"
#include "shell/cmdline.h"
#include "shell/init.h"
#include "shell/var_cmds.h"
#include "support/gui_fake.h"
#include "uidefs/buttons.h"
#include "wingui/items/btnviews.h"
#include "wingui/items/cmdids.h"

namespace {

constexpr int kChildSlot = 17;   // MainChildToolbar

class Toolbar : public ItemTest {
protected:
    Toolbar() {
        register_button_commands();
        register_variable_commands();
        init_state().library_dir = OV_SOURCE_LIB_DIR;
    }
    ~Toolbar() override { bars_.clear(); }

    static void Run(const std::string& line) { ASSERT_EQ(cmd_line(line.c_str(), nullptr), 0) << line; }

    // A bar of the slot as a pane of the test's frame.
    OShittyToolBar& Pane(int slot = kChildSlot) {
        auto* t = new OShittyToolBar(*root, slot, 0);
        Place(600, 200);
        return *t;
    }
    // The main window's kind of bar, its commands to the recorder.
    OToolBar& Bar(int slot = MAIN_TOOLBAR_SLOT) {
        bars_.push_back(std::make_unique<OToolBar>());
        EXPECT_TRUE(bars_.back()->Create(frame.wnd, &recorder, slot));
        return *bars_.back();
    }

    // "name WxH" of each button's image, gaps as "|" and the combo as "[combo]".
    std::vector<std::string> Shown(const OToolBar& t) {
        std::vector<std::string> out;
        for (const auto& e : t.entries) {
            if (e->command_id == TOOLBAR_COMBO_ID) out.emplace_back("[combo]");
            else if (e->style & TBS_SEPARATOR) out.emplace_back("|");
            else {
                const NativeFake::Image& img = fake.images.at(e->bitmap);
                out.push_back(std::filesystem::path(img.path).filename().string() + " " +
                              std::to_string(img.size.cx) + "x" + std::to_string(img.size.cy) +
                              ((e->style & TBS_DISABLED) ? " grey" : ""));
            }
        }
        return out;
    }
    // A click on entry `index` as the user makes it.
    void Click(const OToolBar& t, int index) {
        const NativeRect r = t.GetItemRect(index);
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        fake.post_mouse(t.bar_wnd, {NativeMouse::down, 1, x, y, 0});
        fake.post_mouse(t.bar_wnd, {NativeMouse::up, 1, x, y, 0});
        while (fake.pump()) {
        }
    }
    void Move(const OToolBar& t, int x, int y) {
        fake.post_mouse(t.bar_wnd, {NativeMouse::move, 0, x, y, 0});
        while (fake.pump()) {
        }
    }
    void MoveOnto(const OToolBar& t, int index) {
        const NativeRect r = t.GetItemRect(index);
        Move(t, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    CBubble& Bubble() { return *bubble_state().bubble; }

    GuiFake gui;
    std::vector<std::unique_ptr<OToolBar>> bars_;
};

const char* const kSample =
    "button -b MainFrameToolbar -N Next -I next next\n"
    "button -b MainFrameToolbar -N Prev -L Previous -I previous previous\n"
    "button -b MainFrameToolbar -type separator -N gap\n"
    "button -b MainFrameToolbar -N Delete -I delete delete\n";

void RunAll(const std::string& text) {
    size_t from = 0;
    while (from < text.size()) {
        const size_t nl = text.find('\n', from);
        const std::string line = text.substr(from, nl - from);
        if (!line.empty()) {
            EXPECT_EQ(cmd_line(line.c_str(), nullptr), 0) << line;
        }
        if (nl == std::string::npos) break;
        from = nl + 1;
    }
}

// The size variable picks the prefix and the cell: the images are the
// program's own of that size, each entry a button of image + (8, 6).
TEST_F(Toolbar, SizeVariableChoosesPrefixAndCells) {
    struct Case {
        const char* setting;   // null: unset
        const char* first;     // the first button's image
        NativeSize image, button;
    };
    for (const Case& c : {Case{"medium", "md_next.svg 24x24", {24, 24}, {32, 30}},
                          Case{"small", "sm_next.svg 16x15", {16, 15}, {24, 21}},
                          Case{"large", "next.svg 32x32", {32, 32}, {40, 38}},
                          Case{nullptr, "next.svg 16x15", {16, 15}, {24, 21}}}) {
        SCOPED_TRACE(c.setting ? c.setting : "(unset)");
        if (get_button_list("MainFrameToolbar")->items.empty()) RunAll(kSample);
        if (c.setting) Run(std::string("set MainFrameToolbar_size=") + c.setting);
        else (void)cmd_line("unset MainFrameToolbar_size", nullptr);
        OToolBar& t = Bar();
        ASSERT_EQ(t.entries.size(), 4u);
        EXPECT_EQ(Shown(t)[0], c.first);
        EXPECT_EQ(Shown(t)[2], "|");
        EXPECT_EQ(t.image_size, c.image);
        EXPECT_EQ(t.ButtonSize(), c.button);
        EXPECT_EQ(t.GetItemRect(1).width(), c.button.cx);
        EXPECT_EQ(t.GetItemRect(2).width(), 8);
        // Fault: a rebuild keeps the images of the first build.
        t.Rebuild();
        EXPECT_EQ(Shown(t)[0], c.first);
        bars_.clear();
    }
}

// A name with an extension is a file, never prefixed, and asks for no
// size: alone on its bar, the cell is 32 x 32.
TEST_F(Toolbar, IconFileIsNeverPrefixed) {
    const std::string file = std::string(OV_SOURCE_LIB_DIR) + "/icons/reply.png";
    Run("set MainFrameToolbar_size=small");
    Run("button -b MainFrameToolbar -N Reply -I " + file + " reply");
    OToolBar& t = Bar();
    EXPECT_EQ(t.image_size, (NativeSize{32, 32}));
    EXPECT_EQ(Shown(t), std::vector<std::string>{"reply.png 32x32"});
    EXPECT_EQ(t.entries[0]->image_name, file);
}

// No image anywhere: the prefixed HELP_BMP stands in; a name the theme
// and the library lack is no file.
TEST_F(Toolbar, MissingImageFallsBackToHelp) {
    Run("set MainFrameToolbar_size=medium");
    Run("button -b MainFrameToolbar -N Odd -I no_such_icon odd");
    OToolBar& t = Bar();
    EXPECT_EQ(Shown(t), std::vector<std::string>{"md_HELP_BMP.svg 24x24"});
}

// Fault: entries are the buttons', not positions.  A button whose image
// fails everywhere (no library, no theme, no fallback) has no entry; the
// later buttons' operations still reach their own entries.
TEST_F(Toolbar, SkippedButtonShiftsNothing) {
    // A library with the buttons' images and no HELP_BMP.
    const std::filesystem::path lib = std::filesystem::path(std::getenv("TMPDIR")) / "skipped-lib";
    std::filesystem::create_directories(lib / "icons");
    for (const char* n : {"md_next.svg", "md_previous.svg", "md_delete.svg", "md_reply.svg"})
        std::filesystem::copy_file(std::filesystem::path(OV_SOURCE_LIB_DIR) / "icons" / n, lib / "icons" / n,
                                   std::filesystem::copy_options::overwrite_existing);
    init_state().library_dir = lib.string();
    RunAll(kSample);
    Run("set MainFrameToolbar_size=medium");
    Run("button -b MainFrameToolbar -N Lost -I lost -p 1 lost");
    OToolBar& t = Bar();
    ASSERT_EQ(t.entries.size(), 4u);   // Lost is not shown
    ButtonList* l = get_button_list("MainFrameToolbar");
    EXPECT_EQ(l->items[0]->name, "Lost");
    // Removing the second button of the list takes Next, not Prev.
    t.RemoveButton(*l->items[1]);
    EXPECT_EQ(t.entries.size(), 3u);
    EXPECT_EQ(t.FindEntryByButton(l->items[1].get()), nullptr);
    EXPECT_EQ(t.entries[0]->text, "Previous");
    // A button added at the front goes before the first shown one.
    Run("button -b MainFrameToolbar -N Reply -I reply -p 1 reply");
    ButtonItem& reply = *l->items[0];
    ASSERT_EQ(reply.name, "Reply");
    t.AddButton(reply);
    EXPECT_EQ(t.entries[0]->text, "Reply");
    EXPECT_EQ(t.entries[1]->text, "Previous");
}

// A toggle with an on-icon shows it while its value holds; when the
// variable changes, the bar is rebuilt with the other image.  A disabled
// button becomes enabled with a redraw, no rebuild.
TEST_F(Toolbar, ConditionsRedrawOrRebuild) {
    Run("set MainFrameToolbar_size=medium");
    Run("set flagged");
    Run("button -b MainFrameToolbar -N Flag -type toggle -I previous -o next -v '$?flagged' flag");
    Run("button -b MainFrameToolbar -N Save -I save -s '$?writable' save");
    OToolBar& t = Bar();
    ButtonList* l = get_button_list("MainFrameToolbar");
    EXPECT_EQ(Shown(t), (std::vector<std::string>{"md_next.svg 24x24", "md_save.svg 24x24 grey"}));
    const NativeImage save_image = t.entries[1]->bitmap;
    const int save_id = t.entries[1]->command_id;

    Run("set writable");
    EXPECT_EQ(t.RefreshEntry(t.FindEntryByButton(l->items[1].get())), 1);
    t.ApplyButtons();
    EXPECT_EQ(t.entries[1]->bitmap, save_image);   // no rebuild
    EXPECT_EQ(Shown(t)[1], "md_save.svg 24x24");

    (void)cmd_line("unset flagged", nullptr);
    t.UpdateButton(*l->items[0]);
    EXPECT_EQ(Shown(t)[0], "md_previous.svg 24x24");
    // A rebuild keeps the prefix of the first build (no "sm_" creeping in)
    // and gives every entry a fresh id.
    EXPECT_EQ(t.prefix, "md_");
    EXPECT_EQ(Shown(t)[1], "md_save.svg 24x24");
    EXPECT_NE(t.entries[1]->command_id, save_id);
    EXPECT_NE(command_ids().Find(t.entries[1]->command_id), nullptr);
    EXPECT_EQ(command_ids().Find(save_id), nullptr);
}

// A condition that cannot be evaluated leaves its button enabled and is
// reported the first time only, however often the bar refreshes it.
TEST_F(Toolbar, BrokenConditionIsReportedOnce) {
    Run("button -b MainFrameToolbar -N Save -I save -s '1 2' save");
    OToolBar& t = Bar();
    ButtonList* l = get_button_list("MainFrameToolbar");
    for (int i = 0; i < 3; ++i) t.UpdateButton(*l->items[0]);
    t.Rebuild();
    EXPECT_EQ(Shown(t), (std::vector<std::string>{"save.svg 16x15"}));   // enabled
    EXPECT_EQ(gui.rec().printed, "the condition left 2 values where it should leave one\n");
}

// A press shows the button down and its script in the status bar; the
// release on it runs the entry's command id; off it, nothing runs.  A
// greyed button does not press.
TEST_F(Toolbar, ClickRunsTheEntrysCommand) {
    RunAll(kSample);
    Run("button -b MainFrameToolbar -N Save -I save -s 0 save");
    OToolBar& t = Bar();
    Click(t, 1);
    ASSERT_EQ(recorder.commands.size(), 1u);
    EXPECT_EQ(recorder.commands[0], (std::pair<int, int>{t.entries[1]->command_id, NC_CLICKED}));
    const CommandSlot* s = command_ids().Find(t.entries[1]->command_id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(static_cast<ButtonItem*>(s->data)->name, "Prev");

    // Pressed, moved off, released: nothing.
    const NativeRect r = t.GetItemRect(0);
    fake.post_mouse(t.bar_wnd, {NativeMouse::down, 1, r.left + 2, r.top + 2, 0});
    while (fake.pump()) {
    }
    EXPECT_EQ(t.pressed, 0);
    EXPECT_EQ(fake.captured, t.bar_wnd);
    fake.post_mouse(t.bar_wnd, {NativeMouse::move, 0, r.right + 30, r.top + 2, 0});
    fake.post_mouse(t.bar_wnd, {NativeMouse::up, 1, r.right + 30, r.top + 2, 0});
    while (fake.pump()) {
    }
    EXPECT_EQ(recorder.commands.size(), 1u);
    EXPECT_EQ(fake.captured, 0u);

    Click(t, 2);   // the gap
    Click(t, 4);   // greyed
    EXPECT_EQ(recorder.commands.size(), 1u);
}

// The status bar of the main window shows the pressed button's text and
// script, and gets its text back at the release.
TEST_F(Toolbar, PressShowsScriptInStatusBar) {
    RunAll(kSample);
    NativeCreate main_params;
    main_params.kind = NativeKind::main_window;
    const NativeWnd main = fake.create(main_params);
    fake.set_geometry(main, {0, 0, 800, 600});
    fake.set_status_text(main, 0, "Ready");
    bars_.push_back(std::make_unique<OToolBar>());
    OToolBar& t = *bars_.back();
    ASSERT_TRUE(t.Create(main, &recorder, MAIN_TOOLBAR_SLOT));
    t.PlaceInBand(main);
    EXPECT_EQ(fake.at(main).band, t.bar_wnd);
    EXPECT_EQ(fake.child_area(main).height(), fake.client_size(main).cy - t.BarHeight());
    const NativeRect r = t.GetItemRect(1);
    fake.post_mouse(t.bar_wnd, {NativeMouse::down, 1, r.left + 3, r.top + 3, 0});
    while (fake.pump()) {
    }
    EXPECT_EQ(fake.status_text(main, 0), "Previous (previous)");
    fake.post_mouse(t.bar_wnd, {NativeMouse::up, 1, r.left + 3, r.top + 3, 0});
    while (fake.pump()) {
    }
    EXPECT_EQ(fake.status_text(main, 0), "Ready");
    EXPECT_EQ(recorder.commands.size(), 1u);
}

// The bar paints itself: the face colour, then each image centred in its
// cell (a 32 x 32 file in a 24 x 24 cell too), the pressed one a pixel
// down and right; a greyed button veiled in the face colour.
TEST_F(Toolbar, PaintCentresEachImageOnTheFace) {
    Run("set MainFrameToolbar_size=medium");
    Run("button -b MainFrameToolbar -N Next -I next next");
    Run("button -b MainFrameToolbar -N Reply -I " + std::string(OV_SOURCE_LIB_DIR) + "/icons/reply.png reply");
    Run("button -b MainFrameToolbar -N Save -I save -s 0 save");
    OToolBar& t = Bar();
    fake.set_geometry(t.bar_wnd, {0, 0, 300, t.BarHeight()});
    const std::vector<std::string> p = fake.paint(t.bar_wnd);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p[0], "fill 0,0,300,35 #c0c0c0");
    auto image_at = [&](int index) {
        const std::string tag = "image " + std::to_string(t.entries[static_cast<size_t>(index)]->bitmap) + " ";
        auto it = std::find_if(p.begin(), p.end(), [&](const std::string& l) { return l.rfind(tag, 0) == 0; });
        return it == p.end() ? std::string() : it->substr(tag.size());
    };
    const NativeRect r0 = t.GetItemRect(0), r1 = t.GetItemRect(1);
    EXPECT_EQ(image_at(0), std::to_string(r0.left + 4) + "," + std::to_string(r0.top + 3));
    // 32 x 32 in a 32 x 30 button.
    EXPECT_EQ(image_at(1), std::to_string(r1.left) + "," + std::to_string(r1.top - 1));
    const NativeRect r2 = t.GetItemRect(2);
    EXPECT_NE(std::find(p.begin(), p.end(),
                        "line " + std::to_string(r2.left + 2) + "," + std::to_string(r2.top + 2) + "," +
                            std::to_string(r2.right - 2) + "," + std::to_string(r2.top + 2) + " #c0c0c0"),
              p.end());

    fake.post_mouse(t.bar_wnd, {NativeMouse::down, 1, r0.left + 2, r0.top + 2, 0});
    while (fake.pump()) {
    }
    const std::vector<std::string> down = fake.paint(t.bar_wnd);
    const std::string tag = "image " + std::to_string(t.entries[0]->bitmap) + " ";
    EXPECT_NE(std::find(down.begin(), down.end(),
                        tag + std::to_string(r0.left + 5) + "," + std::to_string(r0.top + 4)),
              down.end());
    fake.post_mouse(t.bar_wnd, {NativeMouse::up, 1, -10, -10, 0});
    while (fake.pump()) {
    }
}

// Fault: a full command-id table is told once, however many buttons
// could not get an id; such a button is shown and runs nothing.
TEST_F(Toolbar, FullCommandTableIsReportedOnce) {
    RunAll(kSample);
    int data = 0;
    while (command_ids().Allocate([](void*, ItemFrame&) {}, &data) != -1) {
    }
    gui.rec().printed.clear();
    OToolBar& t = Bar();
    ASSERT_EQ(t.entries.size(), 4u);
    EXPECT_EQ(t.entries[0]->command_id, -1);
    EXPECT_EQ(gui.rec().printed, "Orvex system error allocating command id! Please exit!\n");
    t.Rebuild();
    Bar();
    EXPECT_EQ(gui.rec().printed, "Orvex system error allocating command id! Please exit!\n");
    Click(t, 0);
    EXPECT_TRUE(recorder.commands.empty());
}

// Removing and clearing free every id the bar took.
TEST_F(Toolbar, IdsAreFreedWithTheirEntries) {
    RunAll(kSample);
    std::vector<int> ids;
    {
        OToolBar& t = Bar();
        for (const auto& e : t.entries)
            if (e->command_id > 0) ids.push_back(e->command_id);
        ASSERT_EQ(ids.size(), 3u);
        t.RemoveButton(*get_button_list("MainFrameToolbar")->items[0]);
        EXPECT_EQ(command_ids().Find(ids[0]), nullptr);
        EXPECT_NE(command_ids().Find(ids[1]), nullptr);
    }
    bars_.clear();
    for (int id : ids) EXPECT_EQ(command_ids().Find(id), nullptr) << id;
    EXPECT_TRUE(fake.images.empty());
}

// A folder-popup becomes the one combo of the bar (id 11001, 100 wide);
// a second one is not shown; its selection goes where the buttons go.
TEST_F(Toolbar, FolderPopupIsOneCombo) {
    Run("button -b MainFrameToolbar -N Folders -type folder-popup x");
    Run("button -b MainFrameToolbar -N More -type folder-popup y");
    Run("button -b MainFrameToolbar -N Next -I next next");
    OToolBar& t = Bar();
    EXPECT_EQ(Shown(t), (std::vector<std::string>{"[combo]", "next.svg 16x15"}));
    ASSERT_NE(t.folder_combo, 0u);
    EXPECT_EQ(fake.control_id(t.folder_combo), TOOLBAR_COMBO_ID);
    EXPECT_EQ(fake.parent(t.folder_combo), t.bar_wnd);
    EXPECT_EQ(fake.geometry(t.folder_combo).width(), 100);
    EXPECT_EQ(t.GetItemRect(1).left, t.GetItemRect(0).right);
    fake.list_set_items(t.folder_combo, {"[0] inbox", "[1] saved"});
    fake.user_select(t.folder_combo, {1});
    ASSERT_EQ(recorder.commands.size(), 1u);
    EXPECT_EQ(recorder.commands[0], (std::pair<int, int>{TOOLBAR_COMBO_ID, NC_SELCHANGE}));
}

// The pane: registered in its list's views, hooks reach it by button,
// cut/copy/paste recorded in the frame, minimum size from the image size.
TEST_F(Toolbar, PaneJoinsItsListAndFrame) {
    Run("button -b MainChildToolbar -N copy -I save copy");
    Run("button -b MainChildToolbar -N Next -I next next");
    OShittyToolBar& t = Pane();
    ButtonList* l = get_button_list("MainChildToolbar");
    const auto& views = GetListViews(*l).toolbars;
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0], static_cast<ButtonListView*>(&t));
    EXPECT_EQ(frame.edit_ids[1], t.entries[0]->command_id);
    EXPECT_EQ(t.min_size, (NativeSize{t.image_size.cx + 11, t.image_size.cy + 11}));
    EXPECT_EQ(t.id, 2);
    EXPECT_EQ(std::count(frame.panes.begin(), frame.panes.end(), static_cast<OFrameItem*>(&t)), 1);

    Run("button -b MainChildToolbar -N Reply -I reply -p 1 reply");
    views[0]->AddButton(*l->items[0], *l);
    EXPECT_EQ(t.entries[0]->text, "Reply");
    const int made_current = frame.made_current;
    views[0]->UpdateButton(*l->items[0]);
    EXPECT_EQ(frame.made_current, made_current + 1);
    // A relabelled button shows its new text at once.
    ButtonItem old;
    old.type = l->items[2]->type;
    l->items[2]->label = "Onward";
    views[0]->ButtonChanged(*l->items[2], old);
    EXPECT_EQ(t.FindEntryByButton(l->items[2].get())->text, "Onward");
    views[0]->RemoveButton(*l->items[0]);
    EXPECT_EQ(t.entries.size(), 2u);

    Click(t, 0);
    ASSERT_EQ(recorder.commands.size(), 1u);
    EXPECT_EQ(recorder.commands[0].first, t.entries[0]->command_id);

    root->RemoveChild(&t);
    delete &t;
    EXPECT_TRUE(GetListViews(*l).toolbars.empty());
    EXPECT_TRUE(frame.panes.empty());
}

}  // namespace

namespace {

// With the windows up, the engine's hooks reach the main window's kind of
// bar by button: a relabelled button shows its text at once, a removed one
// leaves the bar with its id (its entry never keeps a button that is gone),
// and an added one takes its place in the list's order.
TEST_F(Toolbar, EngineHooksReachTheBarByButton) {
    FrontEnd windows = front_end_plain();
    windows.kind = [] { return FrontEndKind::windows; };
    const FrontEnd* before = front_end_install(&windows);
    InstallButtonHooks();
    RunAll(kSample);
    OToolBar& t = Bar();
    const int next_id = t.entries[0]->command_id;
    ASSERT_EQ(GetListViews(*get_button_list("MainFrameToolbar")).toolbars.size(), 1u);

    Run("button -b MainFrameToolbar -relabel Next Onward");
    EXPECT_EQ(t.entries[0]->text, "Onward");
    Run("unbutton -b MainFrameToolbar -name Next");
    EXPECT_EQ(t.entries.size(), 3u);
    EXPECT_EQ(t.entries[0]->text, "Previous");
    EXPECT_EQ(command_ids().Find(next_id), nullptr);
    Run("button -b MainFrameToolbar -N Reply -I reply -p 1 reply");
    EXPECT_EQ(t.entries[0]->text, "Reply");
    EXPECT_EQ(t.entries.size(), 4u);

    bars_.clear();
    EXPECT_TRUE(GetListViews(*get_button_list("MainFrameToolbar")).toolbars.empty());
    front_end_install(before);
}

}  // namespace

namespace {

// A main window's bar with nothing to show is hidden and takes no band;
// its first button brings the band.  A pane takes no height until then.
TEST_F(Toolbar, EmptyBarTakesNoBand) {
    NativeCreate main_params;
    main_params.kind = NativeKind::main_window;
    const NativeWnd main = fake.create(main_params);
    fake.set_geometry(main, {0, 0, 800, 600});
    bars_.push_back(std::make_unique<OToolBar>());
    OToolBar& t = *bars_.back();
    ASSERT_TRUE(t.Create(main, &recorder, MAIN_TOOLBAR_SLOT));
    t.PlaceInBand(main);
    EXPECT_EQ(fake.at(main).band_height, 0);
    EXPECT_FALSE(fake.is_visible(t.bar_wnd));
    EXPECT_EQ(fake.child_area(main).height(), fake.client_size(main).cy);
    Run("button -b MainFrameToolbar -N Next -I next next");
    t.AddButton(*get_button_list("MainFrameToolbar")->items[0]);
    EXPECT_EQ(fake.at(main).band_height, t.BarHeight());
    EXPECT_TRUE(fake.is_visible(t.bar_wnd));

    // So does a pane: no height in its frame until it shows a button.
    OShittyToolBar& pane = Pane();
    SizeRequest req;
    req.flags = REQ_RECOMPUTE;
    pane.GetPreferredSize(req);
    EXPECT_EQ(req.height, 0);
    Run("button -b MainChildToolbar -N Next -I next next");
    pane.AddButton(*get_button_list("MainChildToolbar")->items[0], *get_button_list("MainChildToolbar"));
    req = {};
    req.flags = REQ_RECOMPUTE;
    pane.GetPreferredSize(req);
    EXPECT_EQ(req.height, pane.BarHeight());
}

}  // namespace
