// Button panels over script lists: the widgets stand in the container in
// list order and follow removals, redefinitions and rebindings by the
// item; right-justified runs, centred tool buttons, and the current frame
// put back after a panel made its own current.
#include "wingui/items/btnpanel.h"

#include <gtest/gtest.h>

#include "panel_fixture.h"
#include "wingui/items/btnitem.h"
#include "wingui/items/button.h"

namespace {

// A toolbar as the view records see one: it counts what it is told.
struct CountingToolbar : ButtonListView {
    void AddButton(ButtonItem&, ButtonList&) override { ++added; }
    void RemoveButton(ButtonItem&) override { ++removed; }
    void UpdateButton(ButtonItem&) override { ++updated; }
    void ButtonChanged(ButtonItem&, const ButtonItem&) override { ++changed; }
    int added = 0, removed = 0, updated = 0, changed = 0;
};

class ButtonPanelTest : public PanelTest {
protected:
    ButtonPanelTest() : root(&frame, WI_MANAGED | WI_VISIBLE, 1, &runner) {
        row = new ORowColumn(&root, 0);
    }
    template <typename Panel = OButtonPanel>
    Panel& Built(int slot = 0) {
        auto* p = new Panel;
        panel.reset(p);
        p->Attach(*row, slot);
        return *p;
    }
    std::vector<std::string> Labels() {
        std::vector<std::string> out;
        for (WinItem* c : row->children) out.push_back(native().text(c->GetWnd()));
        return out;
    }
    WinItem* WidgetOf(std::string_view name) {
        for (const auto& e : panel->entries)
            if (e.button->name == name) return e.widget;
        return nullptr;
    }
    int IdOf(std::string_view name) {
        for (const auto& e : panel->entries)
            if (e.button->name == name) return e.item->command_id;
        return 0;
    }

    OFrameManager root;
    ORowColumn* row = nullptr;          // owned by root
    std::unique_ptr<OButtonPanel> panel;
};

TEST_F(ButtonPanelTest, RemovingTheSecondOfFiveMovesTheRestUp) {
    for (const char* n : {"One", "Two", "Three", "Four", "Five"}) Run(std::string("button ") + n + " echo");
    Built();
    EXPECT_NE(row->flags & WI_TAB_GROUP, 0u);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"One", "Two", "Three", "Four", "Five"}));
    const int two = IdOf("Two");
    WinItem* three = WidgetOf("Three");
    Run("unbutton Two");
    EXPECT_EQ(Labels(), (std::vector<std::string>{"One", "Three", "Four", "Five"}));
    EXPECT_EQ(row->IndexOfChild(three), 1);
    EXPECT_EQ(command_ids().Find(two), nullptr);
    // A click on what is now second runs Three.
    fake.click(three->GetWnd());
    ASSERT_FALSE(frame.buttons_run.empty());
    EXPECT_EQ(frame.buttons_run.back()->name, "Three");
    // Clearing leaves no widget, no id and no registration.
    std::vector<int> ids;
    for (const auto& e : panel->entries) ids.push_back(e.item->command_id);
    panel->Clear();
    EXPECT_EQ(row->GetChildCount(), 0);
    for (int id : ids) EXPECT_EQ(command_ids().Find(id), nullptr);
    EXPECT_TRUE(GetListViews(*get_button_list("MainActions")).panels.empty());
}

TEST_F(ButtonPanelTest, OnlyTheFirstOfARightJustifiedRunTakesTheEnd) {
    Run("button One echo");
    Run("button Two echo");
    Run("button Three echo");
    Run("button -right-justify Four echo");
    Run("button -right-justify Five echo");
    Built();
    auto attach = [&](std::string_view n) {
        WinItem* w = WidgetOf(n);
        return w && w->constraints ? w->constraints->width_attach : -1;
    };
    EXPECT_EQ(attach("Four"), ATTACH_END);
    EXPECT_NE(attach("Five"), ATTACH_END);
    EXPECT_NE(attach("Three"), ATTACH_END);
}

TEST_F(ButtonPanelTest, ToolButtonsAreCentred) {
    Run("button One echo");
    Built<OToolButtonPanel>();
    WinItem* w = WidgetOf("One");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->constraints, nullptr);
    EXPECT_EQ(w->constraints->height_attach, ATTACH_CENTER);
}

TEST_F(ButtonPanelTest, ARedefinitionRemakesTheButtonInItsPlace) {
    Run("button One echo");
    Run("button Two echo");
    Run("button Three echo");
    Built();
    const int old_id = IdOf("Two");
    Run("button -relabel Two Second");
    EXPECT_EQ(Labels(), (std::vector<std::string>{"One", "Second", "Three"}));
    Run("button -name Two -mnemonic c");
    EXPECT_EQ(Labels(), (std::vector<std::string>{"One", "Se&cond", "Three"}));
    Run("button -name Two -value '$?on'");
    auto* toggle = dynamic_cast<OToggleButton*>(WidgetOf("Two"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(row->IndexOfChild(toggle), 1);
    EXPECT_EQ(command_ids().Find(old_id), nullptr);
    EXPECT_EQ(panel->entries.size(), 3u);
    EXPECT_EQ(row->GetChildCount(), 3);
}

TEST_F(ButtonPanelTest, RebindingTheSlotLeavesToolbarsOnTheOldList) {
    Run("button Old echo");
    Run("button -buttonlist Other New echo");
    Built();
    CountingToolbar toolbar;
    GetListViews(*get_button_list("MainActions")).toolbars.push_back(&toolbar);
    Run("button -window main -buttonlist Other");
    EXPECT_EQ(Labels(), (std::vector<std::string>{"New"}));
    EXPECT_EQ(toolbar.added + toolbar.removed + toolbar.changed, 0);
    auto& old_views = GetListViews(*get_button_list("MainActions"));
    EXPECT_EQ(old_views.toolbars, (std::vector<ButtonListView*>{&toolbar}));
    EXPECT_TRUE(old_views.panels.empty());
    // The old list still reaches its toolbar, and no longer the panel.
    Run("button -buttonlist MainActions Later echo");
    EXPECT_EQ(toolbar.added, 1);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"New"}));
    std::erase(old_views.toolbars, &toolbar);
}

TEST_F(ButtonPanelTest, AddingAndUpdatingPutTheCurrentFrameBack) {
    Run("button -sensitivity '$?on' One echo");
    Built();
    PanelFrame other;
    other.MakeCurrent();
    Run("button Two echo");
    EXPECT_EQ(PanelFrame::current(), &other);
    Run("set on");
    EXPECT_EQ(PanelFrame::current(), &other);
    EXPECT_TRUE(native().is_enabled(WidgetOf("One")->GetWnd()));
    Run("unset on");
    EXPECT_FALSE(native().is_enabled(WidgetOf("One")->GetWnd()));
    EXPECT_GT(frame.made_current, 0);
}

}  // namespace
