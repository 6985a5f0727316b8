// Keyboard navigation among items: Tab leaves a button panel, arrows wrap
// inside it, Shift+Tab leaves a multi-line field, Return presses a button,
// and list keys reach the frame as notifications.
#include <gtest/gtest.h>

#include "item_fixture.h"
#include "wingui/items/button.h"

namespace {

// Build fills the item pointers, which are null until then, so each test that uses them calls it
// first. Press then sends one key and returns the window that ends up with the focus, which the
// tests compare with the expected item's.
class Navigation : public ItemTest {
protected:
    // A column of: a field, a panel of three buttons, a multi-line field,
    // a label, a second field.
    void Build(std::uint32_t multiline_style = 0) {
        rc = new ORowColumn(root.get(), RC_VERTICAL);
        e1 = new Leaf(rc, {50, 20}, 0, NativeKind::edit, 0, 501);
        // Numbering is set just before the panel so that its buttons get known ids: the Return
        // test expects 302 from b[1].
        WinItem::SetNextItemId(300);
        panel = new OActionArea(rc, 3, 0);
        WinItem::SetNextItemId(-1);
        for (int i = 0; i < 3; ++i) b[i] = panel->GetChild(i);
        m = new Leaf(rc, {50, 60}, 0, NativeKind::multiline, multiline_style, 502);
        label = new Leaf(rc, {50, 20});
        label->AddFlags(WI_NO_TABSTOP);
        e2 = new Leaf(rc, {50, 20}, 0, NativeKind::edit, 0, 503);
        Place(400, 400);
    }
    NativeWnd Press(WinItem* from, int vk, unsigned mods = 0) {
        // Focus is set outright, so a press does not depend on where the one before it ended.
        fake.set_focus(from->GetWnd());
        fake.post_key(from->GetWnd(), NativeKey{vk, mods, true, {}});
        // The focus is read only once the queue is empty, when the key has been handled.
        while (fake.pump()) {
        }
        return fake.focus();
    }
    ORowColumn* rc = nullptr;
    OActionArea* panel = nullptr;
    WinItem* b[3] = {};
    Leaf *e1 = nullptr, *m = nullptr, *label = nullptr, *e2 = nullptr;
};

TEST_F(Navigation, TabAndArrows) {
    Build();
    struct Case {
        const char* name;
        WinItem* from;
        int vk;
        unsigned mods;
        WinItem* to;
    };
    // The table copies the item pointers, so it has to come after Build.
    const Case cases[] = {
        {"Tab leaves the panel", b[0], VK_TAB, 0, m},
        {"Tab enters the panel at its first button", e1, VK_TAB, 0, b[0]},
        {"Right moves inside the panel", b[0], VK_RIGHT, 0, b[1]},
        {"Down too", b[1], VK_DOWN, 0, b[2]},
        {"Right wraps inside the panel", b[2], VK_RIGHT, 0, b[0]},
        {"Left wraps back", b[0], VK_LEFT, 0, b[2]},
        {"Shift+Tab leaves a multi-line field", m, VK_TAB, KM_SHIFT, b[0]},
        {"Tab stays in a multi-line field", m, VK_TAB, 0, m},
        {"Tab skips the label and wraps at the root", e2, VK_TAB, 0, e1},
        {"Shift+Tab wraps backward", e1, VK_TAB, KM_SHIFT, e2},
        {"arrows are the field's own", e1, VK_RIGHT, 0, e1},
        {"Ctrl+Tab is left to the frame window", b[0], VK_TAB, KM_CTRL, b[0]},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Press(c.from, c.vk, c.mods), c.to->GetWnd()) << c.name;
    }
    // Checked once for the whole table: it shows that some key cleared it, not which one.
    EXPECT_GT(frame.restore_cleared, 0);
}

TEST_F(Navigation, TabLeavesAReadOnlyMultiLineField) {
    // The style reaches only m. Tab goes from there past the label, which is no tab stop, to e2.
    Build(NS_READONLY);
    EXPECT_EQ(Press(m, VK_TAB), e2->wnd);
}

TEST_F(Navigation, DisabledAndHiddenItemsAreSkipped) {
    Build();
    fake.enable(b[1]->GetWnd(), false);
    EXPECT_EQ(Press(b[0], VK_RIGHT), b[2]->GetWnd());
    // With m hidden, Tab from the panel has to pass both it and the label.
    fake.show(m->wnd, SHOW_HIDE);
    EXPECT_EQ(Press(b[0], VK_TAB), e2->wnd);
}

TEST_F(Navigation, ReturnPressesAButton) {
    Build();
    Press(b[1], VK_RETURN);
    ASSERT_EQ(recorder.commands.size(), 1u);
    EXPECT_EQ(recorder.commands[0], (std::pair<int, int>{302, NC_CLICKED}));
    // Return in a field is the field's.
    recorder.commands.clear();
    // Only the last notification is compared, so others may come before the accept.
    Press(e2, VK_RETURN);
    ASSERT_FALSE(recorder.commands.empty());
    EXPECT_EQ(recorder.commands.back(), (std::pair<int, int>{503, NC_ACCEPT}));
}

TEST_F(Navigation, ListKeysReachTheFrame) {
    auto* rc2 = new ORowColumn(root.get(), 0);
    auto* list = new Leaf(rc2, {100, 100}, 0, NativeKind::list, NS_KEY_NOTIFY, 514);
    auto* quiet = new Leaf(rc2, {100, 100}, 0, NativeKind::list, 0, 515);
    Place(300, 200);
    Press(list, VK_DELETE);
    Press(list, VK_RETURN);
    Press(quiet, VK_DELETE);
    // Comparing the whole list also proves that the list without NS_KEY_NOTIFY sent nothing, and
    // that Return arrives as a double click.
    EXPECT_EQ(recorder.commands, (std::vector<std::pair<int, int>>{{514, NC_DELETE}, {514, NC_DBLCLK}}));
}

}  // namespace
