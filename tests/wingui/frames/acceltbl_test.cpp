// Frame key tables: how key texts are read, which presses they match, and
// keys of script menus running their items in the frame (and running
// nothing once the item is gone); the Window menu following the frames.
#include "wingui/frames/acceltbl.h"

#include <gtest/gtest.h>

#include "frame_fixture.h"
#include "uidefs/buttons.h"
#include "wingui/frames/winmenu.h"
#include "wingui/items/btnviews.h"
#include "wingui/items/menupanel.h"

namespace {

// Each text goes through ParseAccelerator, which gives an empty optional for a text it refuses. An
// accepted text fills either vk or ch and leaves the other 0, so a row states which of the two
// kinds of key it expects.
TEST(AccelTable, KeyTextsNameModifiersAndAKeyOrACharacter) {
    struct Case {
        const char* text;
        bool binds;
        unsigned modifiers;
        int vk;
        char32_t ch;
    };
    // Letters bind by their uppercase key code whichever case the text has. Function keys count up
    // from VK_F1, so F3 is VK_F1 + 2, and F24 is the last accepted while F0 and F25 are refused.
    // In "ctrl--" the first hyphen separates and the second is the key, whereas "ctrl-" has a
    // modifier but no key and binds nothing.
    const Case cases[] = {
        {"ctrl-PageDown", true, AK_KEY | AK_CTRL, VK_NEXT, 0},
        {"Ctrl+Shift+F3", true, AK_KEY | AK_CTRL | AK_SHIFT, VK_F1 + 2, 0},
        {"alt-x", true, AK_KEY | AK_ALT, 'X', 0},
        {"meta-a", true, AK_KEY | AK_ALT, 'A', 0},
        {"x", true, AK_KEY, 'X', 0},
        {"F12", true, AK_KEY, 123, 0},
        {"f1", true, AK_KEY, VK_F1, 0},
        {"F24", true, AK_KEY, VK_F1 + 23, 0},
        {"shift-Delete", true, AK_KEY | AK_SHIFT, VK_DELETE, 0},
        {"Del", true, AK_KEY, VK_DELETE, 0},
        {"ctrl-enter", true, AK_KEY | AK_CTRL, VK_RETURN, 0},
        {"Home", true, AK_KEY, VK_HOME, 0},
        {"ctrl-Up", true, AK_KEY | AK_CTRL, VK_UP, 0},
        {"ctrl-1", true, AK_KEY | AK_CTRL, '1', 0},
        {" ", true, AK_KEY, VK_SPACE, 0},
        // Characters whose classic numbers are named keys stay characters.
        {".", true, AK_KEY, 0, '.'},
        {"ctrl-,", true, AK_KEY | AK_CTRL, 0, ','},
        {"ctrl--", true, AK_KEY | AK_CTRL, 0, '-'},
        {"alt+&", true, AK_KEY | AK_ALT, 0, '&'},
        {"(", true, AK_KEY, 0, '('},
        {"$", true, AK_KEY, 0, '$'},
        {"#", true, AK_KEY, 0, '#'},
        {"!", true, AK_KEY, 0, '!'},
        {"%", true, AK_KEY, 0, '%'},
        {"'", true, AK_KEY, 0, '\''},
        {"F0", false, 0, 0, 0},
        {"Fx", false, 0, 0, 0},
        {"F25", false, 0, 0, 0},
        {"F100", false, 0, 0, 0},
        {"Escape", false, 0, 0, 0},
        {"ctrl-", false, 0, 0, 0},
        {"ctrl-12", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"C-s", false, 0, 0, 0},
        {"\x1b", false, 0, 0, 0},
        {"\xc3\xa4", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<AccelBinding> b = ParseAccelerator(c.text);
        // A mismatch here ends the whole test, so past the next line b is known to hold a binding
        // and may be dereferenced.
        ASSERT_EQ(b.has_value(), c.binds);
        if (!b) continue;
        EXPECT_EQ(b->modifiers, c.modifiers);
        EXPECT_EQ(b->vk, c.vk);
        EXPECT_EQ(b->ch, c.ch);
    }
}

// One table holds keys with and without modifiers side by side, so that a press with a missing or
// an extra modifier could be caught taking its neighbour's id.
TEST(AccelTable, APressMatchesOnlyItsExactModifiers) {
    OAccelTable t;
    ASSERT_TRUE(t.AddBinding("ctrl-PageDown", 1200));
    ASSERT_TRUE(t.AddBinding("alt-x", 1201));
    ASSERT_TRUE(t.AddBinding("x", 1202));
    // A refused text must leave no entry behind: the VK_ESCAPE press below finds nothing, and the
    // count at the end does not include it.
    EXPECT_FALSE(t.AddBinding("Escape", 1203));
    ASSERT_TRUE(t.AddBinding(".", 1204));
    ASSERT_TRUE(t.AddBinding("ctrl-(", 1205));
    ASSERT_TRUE(t.AddBinding("Delete", 1206));
    struct Case {
        int vk;
        char32_t ch;
        unsigned mods;
        bool down;
        std::optional<int> id;
    };
    // An empty id means that the press matches nothing. X shows the exactness: plain gives 1202,
    // with Alt 1201, and with Shift nothing. The release of ctrl-PageDown finds nothing either, so
    // one keystroke cannot run its command twice.
    const Case cases[] = {
        {VK_NEXT, 0, KM_CTRL, true, 1200},
        {VK_NEXT, 0, KM_CTRL | KM_SHIFT, true, std::nullopt},
        {VK_NEXT, 0, 0, true, std::nullopt},
        {VK_NEXT, 0, KM_CTRL, false, std::nullopt},
        {'X', 0, KM_ALT, true, 1201},
        {'X', 0, 0, true, 1202},
        {'X', 0, KM_SHIFT, true, std::nullopt},
        {VK_ESCAPE, 0, 0, true, std::nullopt},
        // Delete is Delete and "." is the full stop, though both are 46.
        {VK_DELETE, 0, 0, true, 1206},
        {0, '.', 0, true, 1204},
        {0, '.', KM_CTRL, true, std::nullopt},
        // "(" takes Shift on some layouts and not on others.
        {0, '(', KM_CTRL | KM_SHIFT, true, 1205},
        {0, '(', KM_CTRL, true, 1205},
        {0, '(', 0, true, std::nullopt},
        {VK_HOME, 0, KM_CTRL, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vk << " " << static_cast<int>(c.ch) << " " << c.mods);
        NativeKey k;
        k.vk = c.vk;
        k.ch = c.ch;
        k.mods = c.mods;
        k.down = c.down;
        EXPECT_EQ(t.Lookup(k), c.id);
    }
    // Removing an id takes each of its keys away.
    ASSERT_TRUE(t.AddBinding("F5", 1200));
    t.RemoveBinding(1200);
    // Six texts were accepted above and F5 makes seven; id 1200 held both ctrl-PageDown and F5, so
    // five remain.
    EXPECT_EQ(t.bindings.size(), 5u);
}

// The tests define menu items through script commands, build a bar from them and press keys at the
// frame's window. An item's command sets the variable "hit", which shows whether the item ran.
class FrameKeys : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        register_button_commands();
        InstallButtonHooks();
    }
    void TearDown() override {
        // The pointer is dropped without a delete, before the base class tears down, so that it
        // does not dangle once the frames go.
        bar = nullptr;
        FrameTest::TearDown();
    }
    // The main frame with a bar over the main menu list.
    TestFrame& WithBar() {
        TestFrame& m = Main();
        bar = new OMenuBarPanel;
        bar->BuildMenuBar(m, 4);
        return m;
    }
    // Pumps until nothing is left to deliver, so whatever the key sets off has run by the time
    // this returns and the caller can check at once.
    void Press(NativeWnd w, int vk, unsigned mods) {
        NativeKey k;
        k.vk = vk;
        k.mods = mods;
        fake.post_key(w, k);
        while (fake.pump()) {
        }
    }
    // Tells whether the variable exists, whatever its value. It stays set after a run, so a test
    // must unset it before expecting a later press to do nothing.
    static bool Hit() {
        const char* v = get_var("hit");
        return v != nullptr;
    }
    OMenuBarPanel* bar = nullptr;   // a pane of the main frame
};

TEST_F(FrameKeys, AMenuKeyRunsItsItemUntilTheItemGoes) {
    ASSERT_EQ(cmd_line("menu -window main -no-msgs -accelerator ctrl-k Keyed set hit", nullptr), 0);
    TestFrame& m = WithBar();
    // The key text follows the label after a tab, as it was written in the command.
    EXPECT_EQ(fake.menu_texts(fake.at(m.window->wnd).menu), (std::vector<std::string>{"Keyed\tctrl-k"}));
    Press(m.window->wnd, 'K', KM_CTRL);
    EXPECT_TRUE(Hit());
    ASSERT_EQ(cmd_line("unset hit", nullptr), 0);
    Press(m.window->wnd, 'K', KM_CTRL | KM_SHIFT);
    EXPECT_FALSE(Hit());
    ASSERT_EQ(cmd_line("unmenu -window main Keyed", nullptr), 0);
    // Removing the item must also empty the frame's own table; otherwise the key would still look
    // up an id with no item behind it.
    EXPECT_TRUE(m.accelerators.Empty());
    Press(m.window->wnd, 'K', KM_CTRL);
    EXPECT_FALSE(Hit());
}

TEST_F(FrameKeys, ARebindingMovesTheKey) {
    ASSERT_EQ(cmd_line("menu -window main -no-msgs -accelerator ctrl-k Keyed set hit", nullptr), 0);
    TestFrame& m = WithBar();
    // Names the existing item and gives just a new key; the command "set hit" must survive this,
    // since F7 (VK_F1 + 6) is expected to run it.
    ASSERT_EQ(cmd_line("menu -window main -name Keyed -accelerator F7", nullptr), 0);
    Press(m.window->wnd, 'K', KM_CTRL);
    EXPECT_FALSE(Hit());
    Press(m.window->wnd, VK_F1 + 6, 0);
    EXPECT_TRUE(Hit());
    // The new key replaces the old one rather than joining it.
    EXPECT_EQ(m.accelerators.bindings.size(), 1u);
}

TEST_F(FrameKeys, TheBarAndItsKeysGoWithTheFrameToItsNewWindow) {
    ASSERT_EQ(cmd_line("menu -window message -no-msgs -accelerator ctrl-k Keyed set hit", nullptr), 0);
    (void)Main();
    TestFrame& f = Shown(FT_MESSAGE, FF_MDI_CHILD);
    // Kept in a local because this bar belongs to the message frame, not to the main frame that
    // the fixture's pointer is for.
    auto* b = new OMenuBarPanel;
    b->BuildMenuBar(f, 5);
    // The handle is noted before the switch, so the checks below prove that the same menu is
    // carried over in both directions, not a rebuilt one.
    const NativeMenu menu = b->menu;
    ASSERT_TRUE(f.SetTopLevel(true));
    EXPECT_EQ(fake.kind(f.window->wnd), NativeKind::top_level);
    EXPECT_EQ(fake.at(f.window->wnd).menu, menu);
    // The window is read from the frame again after the switch, as a handle saved earlier could
    // name the old window.
    Press(f.window->wnd, 'K', KM_CTRL);
    EXPECT_TRUE(Hit());
    ASSERT_TRUE(f.SetTopLevel(false));
    EXPECT_EQ(fake.at(f.window->wnd).menu, menu);
}

TEST_F(FrameKeys, PasteCanBeChosenOnlyWithTextToPaste) {
    ASSERT_EQ(cmd_line("menu -window main -no-msgs -menu EditMenu Edit", nullptr), 0);
    ASSERT_EQ(cmd_line("menu -menulist EditMenu -no-msgs -name em_copy -label Copy echo", nullptr), 0);
    ASSERT_EQ(cmd_line("menu -menulist EditMenu -no-msgs -name em_paste -label Paste echo", nullptr), 0);
    TestFrame& m = WithBar();
    const NativeMenu edit = fake.menus[bar->menu].items.at(0).popup;
    ASSERT_NE(edit, 0u);
    // The frame must have noted the id of the em_paste item while the bar was built.
    ASSERT_GT(m.paste_id, 0);
    fake.clipboard.clear();
    // Called directly in place of the user opening the menu. The state is worked out at each
    // opening, so the same popup changes with the clipboard; parentheses in the texts mark an item
    // that cannot be chosen.
    m.window->on_init_menu(edit);
    EXPECT_EQ(fake.menu_texts(edit), (std::vector<std::string>{"Copy", "(Paste)"}));
    fake.clipboard = "x";
    m.window->on_init_menu(edit);
    EXPECT_EQ(fake.menu_texts(edit), (std::vector<std::string>{"Copy", "Paste"}));
}

TEST_F(FrameKeys, TheWindowMenuFollowsTheFrames) {
    ASSERT_EQ(cmd_line("menu -window main -type windows-menu Window", nullptr), 0);
    TestFrame& m = WithBar();
    const NativeMenu popup = item_state().window_popup;
    ASSERT_NE(popup, 0u);
    EXPECT_EQ(fake.menus[fake.at(m.window->wnd).menu].items.at(0).popup, popup);
    TestFrame& other = Shown(FT_MESSAGE, FF_MDI_CHILD);
    // Reads the popup afresh at each call, since the entries change during the test.
    auto texts = [&] { return fake.menu_texts(popup); };
    // Four commands and a separator take positions 0 to 4, so the frames' entries start at 5; with
    // two frames the menu has seven lines.
    std::vector<std::string> want = {"&Cascade", "&Arrange Icons", "Tile &Horizontally", "Tile &Vertically", "-"};
    for (const auto& e : gui_state().window_menu) want.push_back(e.caption);
    ASSERT_EQ(gui_state().window_menu.size(), 2u);
    EXPECT_EQ(texts(), want);
    // Opened from the main frame, its entry is checked.
    m.window->on_init_menu(popup);
    EXPECT_EQ(texts().at(5), "*" + gui_state().window_menu[0].caption);
    EXPECT_EQ(texts().at(6), gui_state().window_menu[1].caption);
    // An entry goes with its frame's window.
    (void)other.Close();
    EXPECT_EQ(texts().size(), 6u);
    // Tiling puts the shown children side by side.
    TestFrame& third = Shown(FT_MESSAGE, FF_MDI_CHILD);
    // Position 3, counted from 0, is "Tile &Vertically".
    ASSERT_TRUE(fake.choose_menu(popup, 3));
    const NativeRect area = fake.child_area(gui_state().main_window->wnd);
    const NativeRect a = fake.geometry(m.window->wnd), b = fake.geometry(third.window->wnd);
    EXPECT_EQ(a.left, 0);
    // The edges meet without gap or overlap, and with the checks around this one the two windows
    // fill the whole child area, so the closed frame takes no share.
    EXPECT_EQ(a.right, b.left);
    EXPECT_EQ(b.right, area.right);
    EXPECT_EQ(a.height(), area.height());
}

}  // namespace
