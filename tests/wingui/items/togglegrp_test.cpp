// Toggle groups: the value of a row of check boxes or radio buttons, the
// clicks that change it, and groups wider than a 32-bit mask.
#include "wingui/items/togglegrp.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "item_fixture.h"
#include "wingui/items/button.h"
#include "wingui/items/itemnames.h"

namespace {

// The frame's routing of its controls' commands: offered to its panes.
struct PaneRouter : NativeEvents {
    explicit PaneRouter(FakeFrame& f) : frame(f) {}
    bool on_command(int id, int code, NativeWnd from) override {
        for (OFrameItem* pane : frame.panes)
            if (pane->OnCommand(id, code, from)) return true;
        ++unhandled;
        return false;
    }
    FakeFrame& frame;
    int unhandled = 0;
};

class ToggleGroups : public ::testing::Test {
protected:
    ToggleGroups() {
        item_state_reset();
        root = std::make_unique<OFrameManager>(&frame, WI_MANAGED | WI_VISIBLE, 1, &router);
        WinItem::SetNextItemId(1000);
    }
    ~ToggleGroups() override {
        groups.clear();
        root.reset();
        item_state_reset();
    }
    OToggleGroup& Make(int count, std::uint16_t flags) {
        groups.push_back(std::make_unique<OToggleGroup>(root.get(), count, flags, 0));
        return *groups.back();
    }
    void Click(OToggleGroup& g, int i) {
        fake.post_click(g.GetButton(i)->GetWnd());
        while (fake.pump()) {
        }
    }
    // The buttons shown checked, by index.
    static std::vector<int> Shown(const OToggleGroup& g) {
        std::vector<int> on;
        for (int i = 0; i < g.Count(); ++i) {
            const OButton* b = g.GetButton(i);
            EXPECT_EQ(native().checked(b->GetWnd()), b->GetCheck() == 1) << "button " << i;
            if (b->GetCheck()) on.push_back(i);
        }
        return on;
    }

    NativeFake fake;
    FakeFrame frame;
    PaneRouter router{frame};
    std::unique_ptr<OFrameManager> root;
    std::vector<std::unique_ptr<OToggleGroup>> groups;
};

TEST_F(ToggleGroups, ValuesShowAsCheckedButtons) {
    struct Case {
        const char* what;
        std::uint16_t flags;
        int count;
        std::uint32_t value;
        std::vector<int> shown;
        std::uint32_t read;   // what GetValue answers then
    } cases[] = {
        {"check mask 5", 0, 3, 5, {0, 2}, 5},
        {"check mask 0", 0, 3, 0, {}, 0},
        {"check bits past the buttons", 0, 3, 0xFD, {0, 2}, 5},
        {"radio 0: none", TG_RADIO, 3, 0, {}, 0},
        {"radio 2", TG_RADIO, 3, 2, {1}, 2},
        {"radio past the end", TG_RADIO, 3, 4, {}, 4},
        {"radio of 40, the 32nd", TG_RADIO, 40, 32, {31}, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OToggleGroup& g = Make(c.count, c.flags);
        g.SetValue(0xFFFFFFFF);
        g.SetValue(c.value);
        EXPECT_EQ(g.GetValue(), c.read);
        EXPECT_EQ(Shown(g), c.shown);
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(g.IsChecked(g.first_id + i), std::find(c.shown.begin(), c.shown.end(), i) != c.shown.end());
    }
}

// Clicks come from the buttons through the frame: a radio group's value is
// the clicked button's place, a check group's bit flips, and twice gives
// back the value there was.
TEST_F(ToggleGroups, ClicksChangeTheValue) {
    OToggleGroup& radio = Make(3, TG_RADIO);
    EXPECT_EQ(Shown(radio), std::vector<int>{});
    Click(radio, 1);
    EXPECT_EQ(radio.GetValue(), 2u);
    Click(radio, 2);
    EXPECT_EQ(radio.GetValue(), 3u);
    EXPECT_EQ(Shown(radio), std::vector<int>{2});

    OToggleGroup& check = Make(3, 0);
    check.SetValue(4);
    Click(check, 0);
    EXPECT_EQ(check.GetValue(), 5u);
    EXPECT_EQ(Shown(check), (std::vector<int>{0, 2}));
    Click(check, 0);
    EXPECT_EQ(check.GetValue(), 4u);
    EXPECT_EQ(Shown(check), std::vector<int>{2});
    EXPECT_EQ(router.unhandled, 0);
}

// Each group answers only for its own buttons, and tells its caller what
// the click did.
TEST_F(ToggleGroups, AGroupHandlesOnlyItsOwnButtons) {
    OToggleGroup& a = Make(2, 0);
    OToggleGroup& b = Make(2, 0);
    EXPECT_LE(a.end_id, b.first_id);
    ToggleClick out{-1, false};
    EXPECT_FALSE(a.OnButtonCommand(b.first_id, NC_CLICKED, &out));
    EXPECT_FALSE(a.OnButtonCommand(a.first_id - 1, NC_CLICKED, &out));
    EXPECT_EQ(out.index, -1);
    EXPECT_EQ(a.GetValue(), 0u);
    EXPECT_TRUE(b.OnButtonCommand(b.first_id + 1, NC_CLICKED, &out));
    EXPECT_EQ(out.index, 1);
    EXPECT_TRUE(out.checked);
    EXPECT_EQ(b.GetValue(), 2u);
    EXPECT_TRUE(b.OnButtonCommand(b.first_id + 1, NC_CLICKED, &out));
    EXPECT_FALSE(out.checked);
    // Other notifications of the buttons are no clicks.
    EXPECT_FALSE(b.OnCommand(b.first_id, NC_SETFOCUS, 0));
    EXPECT_EQ(b.GetValue(), 0u);
}

// More buttons than a mask has bits: the group keeps a set as wide as
// itself; the mask reads and writes the first 32 and leaves the others
// unchecked, never shifting past its width.
TEST_F(ToggleGroups, CheckGroupsWiderThan32Buttons) {
    OToggleGroup& g = Make(40, 0);
    std::vector<bool> set(40, false);
    set[0] = set[33] = set[39] = true;
    g.SetChecks(set);
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 33, 39}));
    EXPECT_EQ(g.GetValue(), 1u);
    EXPECT_TRUE(g.IsChecked(g.first_id + 39));
    Click(g, 35);
    Click(g, 33);
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 35, 39}));
    EXPECT_EQ(g.GetChecks()[35], true);
    Click(g, 31);
    EXPECT_EQ(g.GetValue(), 0x80000001u);
    g.SetValue(0x80000002u);
    EXPECT_EQ(Shown(g), (std::vector<int>{1, 31}));
    EXPECT_FALSE(g.IsChecked(g.first_id + 40));
}

// Without a group box the row-column is the group's item: a tab group of
// class Radiogroup or Togglegroup; with one, the box is the item and holds
// the row-column.
TEST_F(ToggleGroups, TheOuterItemIsTheBoxOrTheRowColumn) {
    OToggleGroup& radio = Make(2, TG_RADIO);
    EXPECT_EQ(radio.outer, radio.buttons);
    EXPECT_NE(radio.buttons->flags & WI_TAB_GROUP, 0u);
    EXPECT_EQ(radio.buttons->resource_class, RC_RADIOGROUP);
    EXPECT_EQ(radio.GetButton(0)->resource_class, RC_RADIO_BUTTON);
    OToggleGroup& check = Make(2, 0);
    EXPECT_EQ(check.buttons->resource_class, RC_TOGGLEGROUP);
    EXPECT_TRUE(check.GetButton(1)->IsToggle());
    OToggleGroup& boxed = Make(2, TG_GROUP_BOX | TG_ROWCOL_200);
    ASSERT_NE(dynamic_cast<OGroupBox*>(boxed.outer), nullptr);
    EXPECT_EQ(boxed.buttons->GetParent(), boxed.outer);
    EXPECT_TRUE(boxed.buttons->vertical);
    EXPECT_EQ(boxed.GetButton(2), nullptr);
    // Every group is a pane of the frame.
    EXPECT_EQ(frame.panes.size(), 3u);
}

}  // namespace
