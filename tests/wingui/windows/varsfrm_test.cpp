// The Variables frame on the fake window system, over a variable library
// file of the test's own: which variables it lists, the controls of each
// kind, the assignments its controls make, a choice list longer than the
// old sixteen buttons, read-only and administrator variables, following
// the engine's changes, the description search, and showing the frame
// again.
#include "wingui/windows/varsfrm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/var_desc.h"
#include "wingui/frames/guiapi_fixture.h"
#include "wingui/items/button.h"
#include "wingui/items/labeltext.h"
#include "wingui/items/listbox.h"
#include "wingui/items/slider.h"
#include "wingui/items/static.h"
#include "wingui/items/togglegrp.h"
#include "wingui/items/winedit.h"
#include "wingui/windows/windows.h"

namespace {

constexpr int kManyChoices = 20;

// Every kind once, the variables of other interfaces, and a multi-value
// variable of more choices than a row of sixteen buttons could hold.
std::string library() {
    std::string f =
        "version 4.0\n"
        "--\nflag\ntty, boolean\nfalse\nA flag\nTurns the apple on.\n%%\n"
        "--\nwords\ntty, gui, string\nnone\nWords:\nAn apple of a text.\nThe second apple line.\n%%\n"
        "--\nlines\ngui, numeric, gui_max=50\nnone\nLines:\nHow many lines.\n%%\n"
        "--\nlevel\ntty, singlevalue\nnone\n3\nlow\nLow.\n%%\nmid\nMid.\n%%\nhigh\nHigh.\n%%\n"
        "Level\nOne of three.\n%%\n"
        "--\nscreenonly\nfullscreen, boolean\nfalse\nScreen\nOnly the full screen.\n%%\n"
        "--\nmaconly\nmac, vesk, string\nnone\nMac\nOnly elsewhere.\n%%\n"
        "--\nwinonly\nfullscreen, mswindows, boolean\nfalse\nWin\nAlso this one.\n%%\n"
        "--\nfixed\ntty, readonly, string\nFixed\nCannot change. An apple.\n%%\n"
        "--\nguarded\ntty, admin, string\nnone\nGuarded\nOnly the administrator.\n%%\n";
    f += "--\nmany\ntty, multivalue\nnone\n" + std::to_string(kManyChoices) + "\n";
    for (int i = 0; i < kManyChoices; ++i) f += "c" + std::to_string(i) + "\nChoice.\n%%\n";
    f += "Many\nTwenty choices.\n%%\n";
    return f;
}

enum Row { FLAG, WORDS, LINES, LEVEL, WINONLY, FIXED, GUARDED, MANY };

class VariablesFrame : public GuiApiTest {
protected:
    void SetUp() override {
        GuiApiTest::SetUp();
        windows_install();
        ASSERT_EQ(load_var_descriptions(dir.write("variable", library())), 0);
    }
    OVariablesFrame& Open() {
        EXPECT_EQ(frame_db().OpenDialog(FT_VARIABLES), 0);
        auto* f = dynamic_cast<OVariablesFrame*>(frame_db().FindByParent(FT_VARIABLES, nullptr));
        EXPECT_NE(f, nullptr);
        return *f;
    }
    void Pump() {
        while (fake.pump()) {
        }
    }
    void Click(const WinItem* item) {
        fake.post_click(item->GetWnd());
        Pump();
    }
    void Choose(OVariablesFrame& f, int row) {
        fake.user_select(f.list->GetWnd(), {row});
        Pump();
    }
    void Type(OLabelText* field, const std::string& text) {
        fake.select_text(field->field->GetWnd(), 0, -1);
        fake.user_type(field->field->GetWnd(), text);
    }
    void Return(OLabelText* field) {
        fake.post_key(field->field->GetWnd(), NativeKey{VK_RETURN, 0, true, U"\r"});
        Pump();
    }
    // The slider let go at `value`, as the user's drag ends.
    void Slide(OVariablesFrame& f, int value) {
        f.slider->SetValue(value);
        (void)f.slider->SendCommandToParent(NC_SETFOCUS);
        Pump();
    }
    [[nodiscard]] bool Enabled(const WinItem* item) { return fake.is_enabled(item->GetWnd()); }
    [[nodiscard]] bool Shown(const WinItem* item) { return (item->flags & WI_VISIBLE) != 0; }
    [[nodiscard]] std::string Value(const char* name) {
        const char* v = get_var(name);
        return v ? std::string(v) : std::string("(unset)");
    }
    [[nodiscard]] std::vector<int> Checked(const OVariablesFrame& f) {
        std::vector<int> out;
        for (OButton* b : f.ChoiceButtons()) out.push_back(b->GetCheck());
        return out;
    }
};

TEST_F(VariablesFrame, ListsTheVariablesOfThisInterface) {
    OVariablesFrame& f = Open();
    std::vector<std::string> names;
    for (int i = 0; i < f.list->GetCount(); ++i) names.push_back(f.list->GetText(i));
    // Those of the full screen, the Macintosh or the small terminal alone
    // are not listed; one also marked for Windows is.
    EXPECT_EQ(names, (std::vector<std::string>{"flag", "words", "lines", "level", "winonly", "fixed", "guarded",
                                               "many"}));
    EXPECT_EQ(f.list->GetSelectedIndex(), 0);
    EXPECT_EQ(f.description->GetText(), "A flag\nTurns the apple on.\n");
}

TEST_F(VariablesFrame, EachKindShowsItsControls) {
    OVariablesFrame& f = Open();
    struct Case {
        int row;
        bool value_field, slider;
        size_t radios, toggles;
        const char* onoff;
        const char* label;   // of the value field or the slider
    } cases[] = {
        {FLAG, false, false, 0, 0, "On", nullptr},
        {WORDS, true, false, 0, 0, "Set", "Words:"},
        {LINES, false, true, 0, 0, "Set", "Lines:"},
        {LEVEL, false, false, 3, 0, "Set", nullptr},
        {MANY, false, false, 0, kManyChoices, "Set", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Choose(f, c.row);
        EXPECT_EQ(f.value_field->row_column->flags & WI_VISIBLE ? 1 : 0, c.value_field ? 1 : 0);
        // A hidden value field keeps its place; the slider gives its up.
        EXPECT_TRUE(f.value_field->row_column->flags & WI_MANAGED);
        EXPECT_EQ(Shown(f.slider_row), c.slider);
        EXPECT_EQ(Shown(f.value_directions), c.value_field || c.slider);
        EXPECT_EQ(Shown(f.radio_choices), c.radios > 0);
        EXPECT_EQ(Shown(f.toggle_choices), c.toggles > 0);
        const size_t buttons = c.radios + c.toggles;
        ASSERT_EQ(f.ChoiceButtons().size(), buttons);
        ORowColumn* holder = c.radios ? f.radio_choices : f.toggle_choices;
        EXPECT_EQ(static_cast<size_t>(buttons ? holder->GetChildCount() : 0), buttons);
        for (OButton* b : f.ChoiceButtons()) EXPECT_EQ(b->IsRadio(), c.radios > 0);
        EXPECT_EQ(fake.text(f.onoff->GetButton(0)->GetWnd()), c.onoff);
        EXPECT_FALSE(Shown(f.expand->outer));
        if (c.value_field) {
            EXPECT_EQ(f.value_field->label->Text(), c.label);
        }
        if (c.slider) {
            EXPECT_EQ(f.slider_label->Text(), c.label);
            EXPECT_EQ(f.slider->range, 50);
        }
    }
    // The labels of the twenty choices, each on its own button.
    Choose(f, MANY);
    EXPECT_EQ(fake.text(f.ChoiceButtons().back()->GetWnd()), "c19");
}

TEST_F(VariablesFrame, TypedValuesAreSetAsTheyWereTyped) {
    OVariablesFrame& f = Open();
    Choose(f, WORDS);
    Click(f.onoff->GetButton(0));
    ASSERT_EQ(Value("words"), "");
    // Nothing of these is read as a command line: no second command, no
    // substitution, the quotes are the value's own.
    const char* const values[] = {
        "two words",
        "it's \"quoted\"",
        "a; set intruder=1",
        "$(set intruder=2) `set intruder=3` $HOME",
        "| set intruder=4",
        "  leading and trailing  ",
    };
    for (const char* v : values) {
        SCOPED_TRACE(v);
        Type(f.value_field, v);
        Click(f.value_field->button);
        EXPECT_EQ(Value("words"), v);
        EXPECT_EQ(f.value_field->field->GetText(), v);
    }
    // Return in the field sets it too.
    Type(f.value_field, "by return");
    Return(f.value_field);
    EXPECT_EQ(Value("words"), "by return");
    EXPECT_EQ(get_var("intruder"), nullptr);
}

TEST_F(VariablesFrame, TheSliderSetsTheNumber) {
    OVariablesFrame& f = Open();
    Choose(f, LINES);
    EXPECT_FALSE(Enabled(f.slider));   // unset
    Click(f.onoff->GetButton(0));
    ASSERT_TRUE(Enabled(f.slider));
    Slide(f, 37);
    EXPECT_EQ(Value("lines"), "37");
    ASSERT_EQ(cmd_line("set lines=12", nullptr), 0);
    EXPECT_EQ(f.slider->GetValue(), 12);
}

TEST_F(VariablesFrame, ChoicesAddAndRemoveExactlyTheirWord) {
    OVariablesFrame& f = Open();
    Choose(f, MANY);
    ASSERT_EQ(cmd_line("set many=c1", nullptr), 0);
    std::vector<int> want(kManyChoices, 0);
    want[1] = 1;
    EXPECT_EQ(Checked(f), want);
    // Buttons past the sixteenth are buttons like the first.
    struct Step {
        int button;
        const char* value;
    } steps[] = {{18, "c1,c18"}, {19, "c1,c18,c19"}, {1, "c18,c19"}, {18, "c19"}, {0, "c19,c0"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        Click(f.ChoiceButtons()[static_cast<size_t>(s.button)]);
        EXPECT_EQ(Value("many"), s.value);
    }
    want.assign(kManyChoices, 0);
    want[0] = want[19] = 1;
    EXPECT_EQ(Checked(f), want);

    // One word of a single-value variable: a radio button replaces it.
    Choose(f, LEVEL);
    ASSERT_EQ(cmd_line("set level=mid", nullptr), 0);
    EXPECT_EQ(Checked(f), (std::vector<int>{0, 1, 0}));
    Click(f.ChoiceButtons()[2]);
    EXPECT_EQ(Value("level"), "high");
    EXPECT_EQ(Checked(f), (std::vector<int>{0, 0, 1}));
}

TEST_F(VariablesFrame, TurningOffAndOnAgainRestoresTheValue) {
    OVariablesFrame& f = Open();
    Choose(f, WORDS);
    ASSERT_EQ(cmd_line("set words='kept value'", nullptr), 0);
    Click(f.onoff->GetButton(0));
    EXPECT_EQ(Value("words"), "(unset)");
    // While off, the field still shows what comes back, and cannot be used.
    EXPECT_EQ(f.value_field->field->GetText(), "kept value");
    EXPECT_FALSE(Enabled(f.value_field->field));
    Click(f.onoff->GetButton(0));
    EXPECT_EQ(Value("words"), "kept value");
    // A variable that had no value is set without one.
    Choose(f, FLAG);
    Click(f.onoff->GetButton(0));
    EXPECT_EQ(Value("flag"), "");
    EXPECT_EQ(f.onoff->GetValue(), 1U);
    Click(f.onoff->GetButton(0));
    EXPECT_EQ(Value("flag"), "(unset)");
}

TEST_F(VariablesFrame, ReadOnlyAndAdministratorsVariablesCannotBeChanged) {
    ASSERT_EQ(set_var("fixed", "=", "4.0"), 0);
    ASSERT_EQ(set_var("guarded", "=", "admin's"), 0);
    OVariablesFrame& f = Open();
    for (int row : {FIXED, GUARDED}) {
        SCOPED_TRACE(row);
        Choose(f, row);
        EXPECT_EQ(f.value_field->field->GetText(), row == FIXED ? "4.0" : "admin's");
        EXPECT_FALSE(Enabled(f.onoff->GetButton(0)));
        EXPECT_FALSE(Enabled(f.value_field->field));
        EXPECT_FALSE(Enabled(f.value_field->button));
        // Return in the field changes nothing either.
        f.OnSetValue();
        f.OnOnOff(false);
    }
    EXPECT_EQ(Value("fixed"), "4.0");
    EXPECT_EQ(Value("guarded"), "admin's");
}

TEST_F(VariablesFrame, FollowsChangesMadeElsewhere) {
    OVariablesFrame& f = Open();
    Choose(f, WORDS);
    ASSERT_EQ(cmd_line("set words=from-a-command", nullptr), 0);
    EXPECT_EQ(f.value_field->field->GetText(), "from-a-command");
    EXPECT_EQ(f.onoff->GetValue(), 1U);
    EXPECT_TRUE(Enabled(f.value_field->field));
    ASSERT_EQ(cmd_line("unset words", nullptr), 0);
    EXPECT_EQ(f.onoff->GetValue(), 0U);
    EXPECT_FALSE(Enabled(f.value_field->field));
    // A row reached by the search is followed too.
    Type(f.search_field, "how many lines");
    Click(f.root_pane->FindChildById(OVariablesFrame::kSearch));
    ASSERT_EQ(f.current_row, LINES);
    ASSERT_EQ(cmd_line("set lines=9", nullptr), 0);
    EXPECT_EQ(f.slider->GetValue(), 9);
    // A change of the variable shown before moves nothing now.
    ASSERT_EQ(cmd_line("set words=later", nullptr), 0);
    EXPECT_EQ(f.current_row, LINES);
}

TEST_F(VariablesFrame, SearchGoesOnThenStartsAgain) {
    OVariablesFrame& f = Open();
    WinItem* search = f.root_pane->FindChildById(OVariablesFrame::kSearch);
    ASSERT_NE(search, nullptr);
    // "apple" is in the descriptions of rows 1 (twice), 0 and 5; the
    // search starts in the current row, then goes from the top.
    Choose(f, WORDS);
    Type(f.search_field, "APPLE");
    const int rows[] = {WORDS, WORDS, FLAG, FIXED};
    int last_start = -1;
    for (int row : rows) {
        SCOPED_TRACE(row);
        Click(search);
        EXPECT_EQ(f.current_row, row);
        EXPECT_EQ(f.list->GetSelectedIndex(), row);
        const NativeSel sel = f.description->Selection();
        EXPECT_EQ(f.description->GetSelectedText(), "apple");
        if (row == WORDS) {
            EXPECT_GT(sel.start, last_start);
        }
        last_start = sel.start;
    }
    const NativeSel last = f.description->Selection();
    // No more: a warning naming the text, and the next search starts again
    // from the current row.
    const size_t boxes = fake.boxes.size();
    Click(search);
    ASSERT_EQ(fake.boxes.size(), boxes + 1);
    EXPECT_NE(fake.boxes.back().find("APPLE"), std::string::npos);
    Click(search);
    EXPECT_EQ(f.current_row, FIXED);
    EXPECT_EQ(f.description->Selection(), last);
    // Another text starts from the current row; Return in the field
    // searches as the button does.
    Type(f.search_field, "choice");
    Return(f.search_field);
    EXPECT_EQ(f.current_row, MANY);
    // An empty text is refused with a warning.
    Type(f.search_field, "");
    Click(search);
    EXPECT_EQ(fake.boxes.size(), boxes + 2);
    EXPECT_EQ(f.current_row, MANY);
}

TEST_F(VariablesFrame, ShownAgainTheFirstRowIsTheOneChanged) {
    OVariablesFrame& f = Open();
    Choose(f, WORDS);
    ASSERT_EQ(cmd_line("set words=old", nullptr), 0);
    ASSERT_EQ(frame_db().OpenDialog(FT_VARIABLES), 0);
    ASSERT_EQ(&Open(), &f);
    EXPECT_EQ(f.current_row, FLAG);
    EXPECT_EQ(f.list->GetSelectedIndex(), FLAG);
    EXPECT_EQ(fake.text(f.onoff->GetButton(0)->GetWnd()), "On");
    // A value set now goes to the first row's variable.
    Click(f.onoff->GetButton(0));
    EXPECT_EQ(Value("flag"), "");
    EXPECT_EQ(Value("words"), "old");
}

TEST_F(VariablesFrame, CloseDestroysTheFrameAndItsWatch) {
    OVariablesFrame& f = Open();
    Choose(f, WORDS);
    Click(f.root_pane->FindChildById(OVariablesFrame::kClose));
    EXPECT_TRUE(OFrame::IsDeleted(&f));
    run_deferred();
    // The watch went with the frame: the engine's next change reaches no
    // one.
    EXPECT_EQ(cmd_line("set words=after", nullptr), 0);
    EXPECT_EQ(frame_db().FindByParent(FT_VARIABLES, nullptr), nullptr);
}

}  // namespace
