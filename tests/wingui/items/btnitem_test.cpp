// Button items: the widget kind a script button gets, its command id and
// what that id runs, its label and mnemonic, and how its conditions keep
// the widget's sensitivity, check state, image, visibility and focus.
#include "wingui/items/btnitem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "item_fixture.h"
#include "shell/dyncond.h"
#include "shell/option_list.h"
#include "support/gui_fake.h"
#include "uidefs/buttons.h"
#include "wingui/items/button.h"
#include "wingui/items/cmdids.h"

namespace {

void set_var(const char* name) {
    if (!find_option(OptionListId::set_options, name)) option_list_add(OptionListId::set_options, name, "");
}
void unset_var(const char* name) { (void)option_remove(OptionListId::set_options, name); }

std::unique_ptr<DyncondWatch> cond(const std::string& text) {
    auto w = std::make_unique<DyncondWatch>();
    w->text = text;
    return w;
}

// A script button and its item, made in the panels' order: the command
// id, the label, the widget with that id, then the label shown on it.
struct Shown {
    std::unique_ptr<OButtonItem> item;
    WinItem* widget = nullptr;
};

class ButtonItems : public ItemTest {
protected:
    ButtonItems() {
        row = new ORowColumn(root.get(), 0);
    }
    Shown Make(const ButtonItem& b) {
        Shown s;
        s.item = MakeButtonItem(b);
        const int id = s.item->AllocateCommandId(b);
        const std::string label = s.item->GetLabel(b);
        s.widget = s.item->CreateWidget(b, *row, id);
        s.item->Relabel(b, *s.widget, label);
        return s;
    }
    // A file of the test's own that the fake window system loads as an image.
    std::string ImageFile(const std::string& name) {
        const auto p = std::filesystem::path(::testing::TempDir()) / name;
        std::ofstream(p) << "image";
        return p.string();
    }
    [[nodiscard]] std::string ImagePath(const WinItem* w) const {
        const auto* b = dynamic_cast<const OBitmapButton*>(w);
        if (!b || b->icon == 0) return {};
        return fake.images.at(b->icon).path;
    }

    ORowColumn* row = nullptr;
};

// The mnemonic's "&" goes before the first occurrence of its character
// (letter case counts), after every "&" already there was doubled, so a
// label with an "&" of its own still reads as it was written.
TEST(ButtonLabels, MnemonicIsMarkedAndAmpersandsDoubled) {
    struct Case {
        const char* label;
        char mnemonic;
        const char* shown;
    } cases[] = {
        {"Exit", 'x', "E&xit"},          {"Exit", 'E', "&Exit"},
        {"exit", 'E', "exit"},           {"Gogo", 'o', "G&ogo"},
        {"Save & Quit", 'Q', "Save && &Quit"},
        {"Save & Quit", 0, "Save && Quit"},
        {"A&B", '&', "A&&B"},            {"", 'a', ""},
        {"Rock&Roll", 'R', "&Rock&&Roll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(LabelWithMnemonic(c.label, c.mnemonic), c.shown);
    }
}

// The Part's own case: a lower-case x in "Exit" is no mnemonic for E.
TEST(ButtonLabels, SearchIsCaseSensitive) { EXPECT_EQ(LabelWithMnemonic("Exit", 'e'), "Exit"); }

TEST_F(ButtonItems, TheFactoryPicksTheWidgetByIconAndType) {
    struct Case {
        const char* icon;
        const char* on_icon;
        uint16_t type;
        const std::type_info& kind;
    };
    const Case cases[] = {
        {nullptr, nullptr, BTN_PUSHBUTTON, typeid(OPushButtonItem)},
        {nullptr, nullptr, BTN_TYPE_TOGGLE, typeid(OToggleButtonItem)},
        {nullptr, nullptr, BTN_TYPE_SEPARATOR, typeid(OPushButtonItem)},
        {nullptr, nullptr, BTN_TYPE_SUBMENU, typeid(OPushButtonItem)},
        {nullptr, nullptr, BTN_TYPE_FOLDER_POPUP, typeid(OFolderPopupItem)},
        {nullptr, nullptr, 5, typeid(OPushButtonItem)},
        {nullptr, nullptr, 6, typeid(OPushButtonItem)},
        // No priority selector yet: shown as a push button.
        {nullptr, nullptr, BTN_TYPE_PRIORITY_POPUP, typeid(OPushButtonItem)},
        {nullptr, nullptr, 8, typeid(OPushButtonItem)},
        {"sm_a", nullptr, BTN_PUSHBUTTON, typeid(OBitmapButtonItem)},
        {"sm_a", nullptr, BTN_TYPE_TOGGLE, typeid(OBitmapButtonItem)},
        {"sm_a", "sm_b", BTN_PUSHBUTTON, typeid(OBitmapButtonItem)},
        {"sm_a", "sm_b", BTN_TYPE_TOGGLE, typeid(OBitmapToggleItem)},
        {"sm_a", "sm_b", BTN_TYPE_FOLDER_POPUP, typeid(OBitmapButtonItem)},
        // An empty icon name is no icon.
        {"", "sm_b", BTN_TYPE_TOGGLE, typeid(OToggleButtonItem)},
    };
    for (const Case& c : cases) {
        ButtonItem b;
        b.name = "b";
        b.type = c.type;
        if (c.icon) b.icon = c.icon;
        if (c.on_icon) b.on_icon = c.on_icon;
        SCOPED_TRACE(std::to_string(c.type) + " " + (c.icon ? c.icon : "-") + " " + (c.on_icon ? c.on_icon : "-"));
        const std::unique_ptr<OButtonItem> item = MakeButtonItem(b);
        const OButtonItem& made = *item;
        EXPECT_EQ(typeid(made), c.kind);
    }
}

// The widget's control id is the command id, so its click reaches the
// frame as that id, and the id's routine runs the button in the frame.
TEST_F(ButtonItems, AClickRunsTheButtonThroughItsCommandId) {
    ButtonItem b;
    b.name = "Exit";
    b.mnemonic = 'x';
    Shown s = Make(b);
    const int id = s.item->command_id;
    EXPECT_EQ(id, COMMAND_ID_FIRST);
    EXPECT_EQ(native().control_id(s.widget->GetWnd()), id);
    EXPECT_EQ(native().text(s.widget->GetWnd()), "E&xit");

    fake.post_click(s.widget->GetWnd());
    while (fake.pump()) {
    }
    ASSERT_EQ(recorder.commands, (std::vector<std::pair<int, int>>{{id, NC_CLICKED}}));
    const CommandSlot* slot = command_ids().Find(id);
    ASSERT_NE(slot, nullptr);
    slot->callback(slot->data, frame);
    EXPECT_EQ(frame.buttons_run, std::vector<const ButtonItem*>{&b});

    // The item's end gives its id back.
    s.item.reset();
    EXPECT_EQ(command_ids().Find(id), nullptr);
}

// Labels: a text button shows its label, else its name; an image button
// its label or nothing.
TEST_F(ButtonItems, LabelIsTheLabelElseTheNameForTextButtons) {
    ButtonItem named;
    named.name = "Next";
    ButtonItem labelled;
    labelled.name = "n";
    labelled.label = "Forward";
    ButtonItem image;
    image.name = "Next";
    image.icon = "sm_next";
    EXPECT_EQ(MakeButtonItem(named)->GetLabel(named), "Next");
    EXPECT_EQ(MakeButtonItem(labelled)->GetLabel(labelled), "Forward");
    EXPECT_EQ(MakeButtonItem(image)->GetLabel(image), "");
    image.label = "Go on";
    EXPECT_EQ(MakeButtonItem(image)->GetLabel(image), "Go on");
}

// Items take their ids from the program's table: the 1401st finds none
// (its widget carries -1, which nothing matches), and ids given back are
// reused lowest first, not in the order they were given back.
TEST_F(ButtonItems, TheTableRunsOutAndFreedIdsAreReusedLowestFirst) {
    ButtonItem b;
    b.name = "b";
    std::vector<std::unique_ptr<OButtonItem>> items;
    for (int i = 0; i < COMMAND_ID_END - COMMAND_ID_FIRST; ++i) {
        items.push_back(MakeButtonItem(b));
        ASSERT_EQ(items.back()->AllocateCommandId(b), COMMAND_ID_FIRST + i);
    }
    Shown extra = Make(b);
    EXPECT_EQ(extra.item->command_id, -1);
    EXPECT_EQ(native().control_id(extra.widget->GetWnd()), -1);
    EXPECT_EQ(command_ids().Find(-1), nullptr);

    items[1234 - COMMAND_ID_FIRST].reset();
    items[2000 - COMMAND_ID_FIRST].reset();
    auto next = MakeButtonItem(b);
    EXPECT_EQ(next->AllocateCommandId(b), 1234);
    auto after = MakeButtonItem(b);
    EXPECT_EQ(after->AllocateCommandId(b), 2000);
    // The item that never got an id gives nothing back.
    extra.item.reset();
    EXPECT_EQ(MakeButtonItem(b)->AllocateCommandId(b), -1);
}

// A separator, and a button made invisible, keep their cell in the row but
// never show; the buttons after them stay where they would be.
TEST_F(ButtonItems, SeparatorsAndInvisibleButtonsKeepTheirCellHidden) {
    ButtonItem a, sep, hidden, c;
    a.name = "a";
    sep.name = "sep";
    sep.type = BTN_TYPE_SEPARATOR;
    hidden.name = "hid";
    hidden.flags = BTN_INVISIBLE;
    c.name = "c";
    Shown sa = Make(a), ss = Make(sep), sh = Make(hidden), sc = Make(c);
    for (auto* s : {&sa, &ss, &sh, &sc}) {
        ButtonItem& rec = s == &sa ? a : s == &ss ? sep : s == &sh ? hidden : c;
        s->item->Update(rec, *s->widget);
    }
    Place(400, 40);
    EXPECT_TRUE(native().is_visible(sa.widget->GetWnd()));
    EXPECT_FALSE(native().is_visible(ss.widget->GetWnd()));
    EXPECT_FALSE(native().is_visible(sh.widget->GetWnd()));
    EXPECT_TRUE(native().is_visible(sc.widget->GetWnd()));
    const int c_left = native().geometry(sc.widget->GetWnd()).left;
    EXPECT_GT(c_left, native().geometry(sa.widget->GetWnd()).right + 2 * 8 * 3);

    // Shown, the two take the same cells: nothing after them moves.
    sep.type = BTN_PUSHBUTTON;
    hidden.flags = 0;
    ss.item->Update(sep, *ss.widget);
    sh.item->Update(hidden, *sh.widget);
    Place(400, 40);
    EXPECT_TRUE(native().is_visible(ss.widget->GetWnd()));
    EXPECT_TRUE(native().is_visible(sh.widget->GetWnd()));
    EXPECT_EQ(native().geometry(sc.widget->GetWnd()).left, c_left);
}

// Sensitivity follows its condition; a condition that cannot be evaluated
// leaves the button enabled and is reported the first time only.
TEST_F(ButtonItems, SensitivityFollowsItsConditionAndABrokenOneIsReportedOnce) {
    GuiFake gui;
    ButtonItem b;
    b.name = "b";
    b.sensitivity = cond("$?sens_on");
    Shown s = Make(b);
    const NativeWnd w = s.widget->GetWnd();
    s.item->Update(b, *s.widget);
    EXPECT_FALSE(native().is_enabled(w));
    set_var("sens_on");
    s.item->Update(b, *s.widget);
    EXPECT_TRUE(native().is_enabled(w));
    EXPECT_EQ(gui.rec().printed, "");

    ButtonItem broken;
    broken.name = "broken";
    broken.sensitivity = cond("1 2");
    ButtonItem same;   // another button with the same broken text
    same.name = "same";
    same.sensitivity = cond("1 2");
    Shown sb = Make(broken), ss = Make(same);
    native().enable(sb.widget->GetWnd(), false);
    for (int i = 0; i < 3; ++i) {
        sb.item->Update(broken, *sb.widget);
        ss.item->Update(same, *ss.widget);
    }
    EXPECT_TRUE(native().is_enabled(sb.widget->GetWnd()));
    EXPECT_TRUE(native().is_enabled(ss.widget->GetWnd()));
    EXPECT_EQ(gui.rec().printed, "the condition left 2 values where it should leave one\n");
    // Output outside the evaluation is not swallowed.
    gui_print("%s", "after\n");
    EXPECT_EQ(gui.rec().printed, "the condition left 2 values where it should leave one\nafter\n");
}

// The focus is given once each time the focus condition turns true: a
// user who moved the focus away keeps it away until the condition was
// false in between; a disabled button gets it once it is enabled.
TEST_F(ButtonItems, FocusIsGivenOncePerTrueCondition) {
    ButtonItem b;
    b.name = "b";
    b.focus = cond("$?give_focus");
    b.sensitivity = cond("!$?disabled");
    Shown s = Make(b);
    Leaf elsewhere(row, {10, 10}, 0, NativeKind::edit);
    const NativeWnd w = s.widget->GetWnd();
    struct Step {
        const char* what;
        bool focus_var, disabled;
        bool focus_here;   // after the update
        bool given;        // the button's record says the focus was given
        bool move_away;    // the user moves the focus afterwards
    } steps[] = {
        {"condition false", false, false, false, false, false},
        {"turns true: given", true, false, true, true, true},
        {"still true: left where the user put it", true, false, false, true, false},
        {"false again", false, false, false, false, false},
        {"true but disabled: not given", true, true, false, false, false},
        {"enabled: given now", true, false, true, true, false},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        if (st.focus_var) set_var("give_focus");
        else unset_var("give_focus");
        if (st.disabled) set_var("disabled");
        else unset_var("disabled");
        s.item->Update(b, *s.widget);
        EXPECT_EQ(fake.focus() == w, st.focus_here);
        EXPECT_EQ((b.flags & BTN_FOCUS_GIVEN) != 0, st.given);
        if (st.move_away) native().set_focus(elsewhere.GetWnd());
    }
}

// A toggle shows its value condition; clicking it runs the button in the
// frame (whose script flips the variable, and the next update shows it).
TEST_F(ButtonItems, AToggleShowsItsValueAndAClickRunsTheButton) {
    ButtonItem b;
    b.name = "Wrap";
    b.type = BTN_TYPE_TOGGLE;
    b.value = cond("$?wrap_on");
    Shown s = Make(b);
    const NativeWnd w = s.widget->GetWnd();
    EXPECT_EQ(fake.kind(w), NativeKind::check);
    s.item->Update(b, *s.widget);
    EXPECT_FALSE(native().checked(w));
    fake.post_click(w);
    while (fake.pump()) {
    }
    ASSERT_EQ(recorder.commands.size(), 1u);
    const CommandSlot* slot = command_ids().Find(recorder.commands[0].first);
    ASSERT_NE(slot, nullptr);
    slot->callback(slot->data, frame);
    EXPECT_EQ(frame.buttons_run.size(), 1u);
    set_var("wrap_on");   // what the script did
    s.item->Update(b, *s.widget);
    EXPECT_TRUE(native().checked(w));
    EXPECT_EQ(dynamic_cast<OButton*>(s.widget)->GetCheck(), 1);
    unset_var("wrap_on");
    s.item->Update(b, *s.widget);
    EXPECT_FALSE(native().checked(w));
}

// An image toggle shows the icon while its value is 0 and the on-icon
// otherwise, giving up the image it showed before.
TEST_F(ButtonItems, AnImageToggleSwitchesBetweenItsImages) {
    ButtonItem b;
    b.name = "Flag";
    b.type = BTN_TYPE_TOGGLE;
    b.icon = ImageFile("md_flag_off.png");
    b.on_icon = ImageFile("md_flag_on.png");
    b.value = cond("$?flag_on");
    Shown s = Make(b);
    EXPECT_EQ(ImagePath(s.widget), *b.icon);
    const auto* bb = dynamic_cast<OBitmapButton*>(s.widget);
    ASSERT_NE(bb, nullptr);
    EXPECT_EQ(bb->GetFaceSize(), (NativeSize{24, 22}));
    for (bool on : {false, true, true, false, true}) {
        if (on) set_var("flag_on");
        else unset_var("flag_on");
        s.item->Update(b, *s.widget);
        EXPECT_EQ(ImagePath(s.widget), on ? *b.on_icon : *b.icon);
        EXPECT_EQ(fake.images.size(), 1u);
    }
    s.item.reset();
    delete s.widget;
    EXPECT_TRUE(fake.images.empty());
}

// An image button keeps its label as the status text, never as the
// window's text.
TEST_F(ButtonItems, AnImageButtonsLabelIsItsStatusText) {
    ButtonItem b;
    b.name = "Print";
    b.label = "Print it";
    b.mnemonic = 'P';
    b.icon = ImageFile("sm_print.png");
    Shown s = Make(b);
    const auto* bb = dynamic_cast<OBitmapButton*>(s.widget);
    ASSERT_NE(bb, nullptr);
    EXPECT_EQ(bb->status_text, "&Print it");
    EXPECT_EQ(native().text(s.widget->GetWnd()), "");
    EXPECT_EQ(native().control_id(s.widget->GetWnd()), s.item->command_id);
}

}  // namespace
