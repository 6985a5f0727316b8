// Menus built from script lists: what a bar shows for each kind of item,
// choices and keys, and the bar kept in step with the list by the item
// when items are removed, redefined, greyed or checked, with submenus
// owned by their items.
#include "wingui/items/menupanel.h"

#include <gtest/gtest.h>

#include <set>

#include "panel_fixture.h"

namespace {

using Texts = std::vector<std::string>;

class MenuTest : public PanelTest {
protected:
    // A bar on the frame over the list bound to the main window's menu.
    OMenuBarPanel& Bar(std::string_view list = "TestMenu") {
        Run("menu -window main -menulist " + std::string(list));
        bar = std::make_unique<OMenuBarPanel>();
        bar->BuildMenuBar(frame, 4);
        return *bar;
    }
    Texts Shown() { return fake.menu_texts(bar->menu); }
    int IdOf(std::string_view name) {
        for (const auto& e : bar->Entries())
            if (e.button->name == name) return e.command_id;
        return 0;
    }
    std::unique_ptr<OMenuBarPanel> bar;
};

TEST_F(MenuTest, EachKindOfItemShowsAsTheBarSays) {
    Run("set checked");
    Run("menu -menulist TestMenu -mnemonic O -accelerator ctrl-o Open folder");
    Run("menu -menulist TestMenu -label \"Save & Quit\" -mnemonic Q quit");
    Run("menu -menulist TestMenu -name sep -separator");
    Run("menu -menulist TestMenu -sensitivity '$?nothing' Grey echo");
    Run("menu -menulist TestMenu -value '$?checked' Wrap echo");
    Run("menu -menulist TestMenu -menu Empty Tools");
    Run("menu -menulist TestMenu -help-menu Help echo");
    Bar();
    EXPECT_EQ(fake.at(frame.wnd).menu, bar->menu);
    EXPECT_EQ(Shown(), (Texts{"&Open\tctrl-o", "Save && &Quit", "-", "(Grey)", "*Wrap", "Tools>", "Help"}));
    // The separator takes no command id; every other item one of its own.
    const auto& entries = bar->Entries();
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[2].command_id, 0);
    std::set<int> ids;
    for (const auto& e : entries)
        if (e.command_id != 0) ids.insert(e.command_id);
    EXPECT_EQ(ids.size(), 6u);
    // The empty submenu opens an empty popup; the help item stands right.
    const NativeFake::MenuItem& tools = fake.menus[bar->menu].items[5];
    ASSERT_NE(tools.popup, 0u);
    EXPECT_TRUE(fake.menus[tools.popup].items.empty());
    EXPECT_NE(fake.menus[bar->menu].items[6].flags & MF_RIGHT, 0u);
    EXPECT_EQ(frame.accelerators, (std::vector<std::pair<std::string, int>>{{"ctrl-o", IdOf("Open")}}));
    EXPECT_NE(frame.pending & 0x200, 0u);
}

// A condition that cannot be evaluated leaves the item enabled, and is
// reported the first time only however often the bar asks again.
TEST_F(MenuTest, ABrokenConditionIsReportedOnce) {
    Run("menu -menulist TestMenu -sensitivity '1 2' Odd echo");
    Bar();
    for (int i = 0; i < 3; ++i) bar->UpdateButton(Button("TestMenu", "Odd"));
    EXPECT_EQ(Shown(), (Texts{"Odd"}));
    EXPECT_EQ(panel_printed(), "the condition left 2 values where it should leave one\n");
}

TEST_F(MenuTest, AChoiceRunsItsButtonInTheFrame) {
    Run("menu -menulist TestMenu Open folder");
    Run("menu -menulist TestMenu -menu Sub Tools");
    Run("menu -menulist Sub Deep echo");
    Bar();
    ASSERT_TRUE(fake.choose_menu(bar->menu, 0));
    const NativeMenu sub = fake.menus[bar->menu].items[1].popup;
    ASSERT_TRUE(fake.choose_menu(sub, 0));
    ASSERT_EQ(frame.buttons_run.size(), 2u);
    EXPECT_EQ(frame.buttons_run[0]->name, "Open");
    EXPECT_EQ(frame.buttons_run[1]->name, "Deep");
    EXPECT_EQ(runner.received.size(), 2u);
}

TEST_F(MenuTest, RemovingAnItemTakesItsIdAndKeyAtOnce) {
    for (const char* n : {"a", "b", "c", "d", "e"})
        Run(std::string("menu -menulist TestMenu -accelerator ctrl-") + n + " " + n + " echo");
    Bar();
    const int b_id = IdOf("b");
    ASSERT_GT(b_id, 0);
    Run("unmenu -menulist TestMenu b");
    // Positions 3 to 5 moved up by one; the engine renumbered them.
    EXPECT_EQ(Shown(), (Texts{"a\tctrl-a", "c\tctrl-c", "d\tctrl-d", "e\tctrl-e"}));
    EXPECT_EQ(Button("TestMenu", "c").position, 2);
    EXPECT_EQ(command_ids().Find(b_id), nullptr);
    EXPECT_EQ(frame.accelerators.size(), 4u);
    for (const auto& a : frame.accelerators) EXPECT_NE(a.second, b_id);
    // The entries after it still answer for their own items.
    ASSERT_TRUE(fake.choose_menu(bar->menu, 1));
    EXPECT_EQ(frame.buttons_run.back()->name, "c");
    // Clearing leaves no key and no id behind.
    std::vector<int> ids;
    for (const auto& e : bar->Entries()) ids.push_back(e.command_id);
    bar->Clear();
    EXPECT_TRUE(frame.accelerators.empty());
    for (int id : ids) EXPECT_EQ(command_ids().Find(id), nullptr);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(GetListViews(*get_button_list("TestMenu")).panels.empty());
}

TEST_F(MenuTest, ARedefinitionShowsAtOnce) {
    Run("menu -menulist TestMenu -accelerator ctrl-a Alpha echo");
    Run("menu -menulist TestMenu Beta echo");
    Bar();
    const int old_id = IdOf("Alpha");
    struct Case {
        const char* line;
        Texts shown;
    };
    const Case cases[] = {
        {"menu -menulist TestMenu -name Alpha -accelerator F5", {"Alpha\tF5", "Beta"}},
        {"menu -menulist TestMenu -name Alpha -mnemonic p", {"Al&pha\tF5", "Beta"}},
        {"menu -relabel -menulist TestMenu Beta Gamma", {"Al&pha\tF5", "Gamma"}},
        {"menu -menulist TestMenu -name Alpha -separator", {"-", "Gamma"}},
        {"menu -menulist TestMenu -name Alpha -separator! -menu Sub", {"Al&pha\tF5>", "Gamma"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Run(c.line);
        EXPECT_EQ(Shown(), c.shown);
    }
    EXPECT_EQ(command_ids().Find(old_id), nullptr);
    // Each definition's key went with it: one key is left, of the last.
    EXPECT_EQ(frame.accelerators, (std::vector<std::pair<std::string, int>>{{"F5", IdOf("Alpha")}}));
}

TEST_F(MenuTest, ASkippedItemShiftsNothingAfterIt) {
    // No Window popup exists: the windows-menu item shows nothing.
    Run("menu -menulist TestMenu -type windows-menu Window");
    Run("menu -menulist TestMenu -sensitivity '$?on' -value '$?on' First echo");
    Run("menu -menulist TestMenu Second echo");
    Bar();
    EXPECT_EQ(Shown(), (Texts{"(First)", "Second"}));
    Run("set on");
    EXPECT_EQ(Shown(), (Texts{"*First", "Second"}));
    Run("unset on");
    EXPECT_EQ(Shown(), (Texts{"(First)", "Second"}));
    Run("unmenu -menulist TestMenu First");
    EXPECT_EQ(Shown(), (Texts{"Second"}));
}

TEST_F(MenuTest, TheWindowPopupIsSharedNotOwned) {
    item_state().window_popup = fake.menu_create(false);
    native().menu_insert(item_state().window_popup, 0, 0, 57650, "&Cascade");
    Run("menu -menulist TestMenu -type windows-menu Window");
    Bar();
    EXPECT_EQ(Shown(), (Texts{"Window>"}));
    EXPECT_EQ(fake.menus[bar->menu].items[0].popup, item_state().window_popup);
    bar.reset();
    EXPECT_EQ(fake.menus.count(item_state().window_popup), 1u);
}

TEST_F(MenuTest, ASubmenuThatOpensItselfIsRefused) {
    Run("menu -menulist TestMenu -menu A Tools");
    Run("menu -menulist A -menu B More");
    Run("menu -menulist B -menu A Again");
    Run("menu -menulist B -menu TestMenu Top");
    Bar();
    const std::string said = panel_printed();
    EXPECT_NE(said.find("Again: the submenu A is a menu it stands in"), std::string::npos) << said;
    EXPECT_NE(said.find("Top: the submenu TestMenu"), std::string::npos) << said;
    const NativeMenu a = fake.menus[bar->menu].items[0].popup;
    const NativeMenu b = fake.menus[a].items[0].popup;
    EXPECT_EQ(fake.menu_texts(b), (Texts{"(Again)", "(Top)"}));
    // Rebuilding again and again makes no more menus than the first build.
    const size_t menus = fake.menus.size();
    const size_t views = GetListViews(*get_button_list("A")).panels.size();
    for (int i = 0; i < 3; ++i) {
        Run("menu -window main -menulist Other");
        Run("menu -window main -menulist TestMenu");
    }
    EXPECT_EQ(fake.menus.size(), menus);
    EXPECT_EQ(GetListViews(*get_button_list("A")).panels.size(), views);
    // A definition that would close a loop later is refused the same way.
    panel_printed().clear();
    Run("menu -menulist A -menu TestMenu Loop");
    EXPECT_NE(panel_printed().find("Loop: the submenu TestMenu"), std::string::npos);
    bar.reset();
    EXPECT_EQ(fake.menus.size(), 0u);
    for (const char* l : {"TestMenu", "A", "B"}) EXPECT_TRUE(GetListViews(*get_button_list(l)).panels.empty()) << l;
}

TEST_F(MenuTest, TheCopyItemOfAFrameIsTheFirstOne) {
    Run("menu -menulist TestMenu -name em_copy Copy echo");
    Run("menu -menulist TestMenu -name em_copy2 -label Again echo");
    Run("menu -menulist TestMenu -name em_paste Paste echo");
    Bar();
    const int first = IdOf("em_copy");
    const int paste = IdOf("em_paste");
    Run("menu -menulist Other -name em_copy Copy echo");
    Run("menu -window main -menulist Other");
    EXPECT_EQ(frame.edit_ids[1], first);
    EXPECT_EQ(frame.edit_ids[2], paste);
    EXPECT_EQ(frame.edit_ids[0], 0);
}

TEST_F(MenuTest, AFullIdTableStillShowsItemsThatDoNothing) {
    std::vector<int> taken;
    for (int id; (id = command_ids().Allocate([](void*, ItemFrame&) {}, nullptr)) > 0;) taken.push_back(id);
    Run("menu -menulist TestMenu -accelerator ctrl-x Cut echo");
    Bar();
    EXPECT_EQ(Shown(), (Texts{"Cut\tctrl-x"}));
    EXPECT_EQ(bar->Entries()[0].command_id, -1);
    EXPECT_TRUE(frame.accelerators.empty());
    EXPECT_TRUE(fake.choose_menu(bar->menu, 0));
    EXPECT_TRUE(frame.buttons_run.empty());
    bar.reset();
    for (int id : taken) ASSERT_NE(command_ids().Find(id), nullptr);
}

TEST_F(MenuTest, AConditionChangePutsTheCurrentFrameBack) {
    Run("menu -menulist TestMenu -sensitivity '$?on' Item echo");
    Bar();
    PanelFrame other;
    other.MakeCurrent();
    Run("set on");
    EXPECT_EQ(Shown(), (Texts{"Item"}));
    EXPECT_EQ(PanelFrame::current(), &other);
    EXPECT_GT(frame.made_current, 0);
}

TEST_F(MenuTest, RebindingTheSlotRebuildsTheBar) {
    Run("menu -menulist TestMenu Old echo");
    Run("menu -menulist Other New echo");
    Bar();
    const int old_id = IdOf("Old");
    Run("menu -window main -menulist Other");
    EXPECT_EQ(Shown(), (Texts{"New"}));
    EXPECT_EQ(command_ids().Find(old_id), nullptr);
    EXPECT_EQ(bar->list_name, "Other");
    // The old list no longer reaches the bar.
    Run("menu -menulist TestMenu Later echo");
    EXPECT_EQ(Shown(), (Texts{"New"}));
}

}  // namespace
