// Keys on the real window system, through the whole stack: the window
// system offers each key to the receivers from the focused control outward
// (items, managers, the frame's window) before the control sees it, so Tab
// and the arrows move the focus by the managers' rules, Return presses a
// focused button, and a letter presses the button whose label marks it.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>

#include "qt_frames_fixture.h"

namespace {

std::vector<int>& pressed() {
    static std::vector<int> p;
    return p;
}

void record_press(void* data, ItemFrame&) { pressed().push_back(*static_cast<int*>(data)); }

// A column of: a label naming the first field, the field, a panel of three
// buttons, a multi-line field, a second field.
class Keys : public QtFrames {
protected:
    void SetUp() override {
        QtFrames::SetUp();
        pressed().clear();
        auto* f = new QtFrame(28);
        f->build = [this](QtFrame& t) {
            label = t.Label("&Name");
            field = t.Field("typed");
            panel = new OActionArea(t.pane_parent, 0, 0);
            save = t.Button(*panel, "&Save", record_press, &tags[0]);
            two = t.Button(*panel, "Item &2", record_press, &tags[1]);
            zero = t.Button(*panel, "&0 zero", record_press, &tags[2]);
            multi = t.Field("", 0, NativeKind::multiline);
            last = t.Field("last");
        };
        frame = &Shown(f);
    }
    // The key as the window system delivers it: to the frame's window,
    // which hands it to the control that has the focus.
    void Type(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(frame_widget(*frame)->windowHandle(), key, mods);
    }

    int tags[3] = {1, 2, 3};
    QtFrame* frame = nullptr;
    Control *label = nullptr, *field = nullptr, *multi = nullptr, *last = nullptr;
    OActionArea* panel = nullptr;
    OButton *save = nullptr, *two = nullptr, *zero = nullptr;
};

TEST_F(Keys, TabArrowsReturnAndMnemonicsFollowTheManagersAndTheFrame) {
    keep_screenshot(frame_widget(*frame), "frame");
    // The window is as large as its panes ask, and they fill it.
    SizeRequest want{10000, 10000, REQ_HEIGHT_STRETCHED | REQ_WIDTH_STRETCHED};
    frame->root_pane->GetPreferredSize(want);
    EXPECT_EQ(qt().client_size(frame->window->wnd), (NativeSize{want.width, want.height}));
    EXPECT_EQ(qt().geometry(frame->root_pane->GetWnd()), (NativeRect{0, 0, want.width, want.height}));
    struct Case {
        const char* name;
        WinItem* from;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        WinItem* focus;
        std::vector<int> presses;
        std::string field_text;
        std::string multi_text;
    };
    const Case cases[] = {
        {"Tab from a field enters the panel at its first button", field, Qt::Key_Tab, {}, save, {}, "typed", ""},
        {"Tab leaves the panel for the item after it", two, Qt::Key_Tab, {}, multi, {}, "typed", ""},
        {"Right moves to the next button", save, Qt::Key_Right, {}, two, {}, "typed", ""},
        {"Right wraps around inside the panel", zero, Qt::Key_Right, {}, save, {}, "typed", ""},
        {"Left wraps around the other way", save, Qt::Key_Left, {}, zero, {}, "typed", ""},
        {"Up moves back", two, Qt::Key_Up, {}, save, {}, "typed", ""},
        {"Tab is typed into a multi-line field", multi, Qt::Key_Tab, {}, multi, {}, "typed", "\t"},
        {"Shift+Tab leaves the multi-line field backward", multi, Qt::Key_Backtab, Qt::ShiftModifier, save, {},
         "typed", ""},
        {"Tab after the last item comes round to the first", last, Qt::Key_Tab, {}, field, {}, "typed", ""},
        {"Shift+Tab before the first comes round to the last", field, Qt::Key_Backtab, Qt::ShiftModifier, last, {},
         "typed", ""},
        {"an arrow in a field is the field's", field, Qt::Key_Left, {}, field, {}, "typed", ""},
        {"Return presses the focused button", two, Qt::Key_Return, {}, two, {2}, "typed", ""},
        {"a letter presses the button it marks", two, Qt::Key_S, {}, two, {1}, "typed", ""},
        {"a digit presses the button it marks", save, Qt::Key_2, {}, save, {2}, "typed", ""},
        {"0 is never a mnemonic", save, Qt::Key_0, {}, save, {}, "typed", ""},
        {"a letter typed into a field is the field's", field, Qt::Key_S, {}, field, {}, "typeds", ""},
        {"with Alt the letter presses the button", field, Qt::Key_S, Qt::AltModifier, field, {1}, "typed", ""},
        {"a label's letter gives the focus to its field", save, Qt::Key_N, {}, field, {}, "typed", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pressed().clear();
        native().set_text(field->GetWnd(), "typed");
        native().set_text(multi->GetWnd(), "");
        c.from->SetFocus();
        ASSERT_SOON(native().focus() == c.from->GetWnd());
        Type(c.key, c.mods);
        EXPECT_SOON(native().focus() == c.focus->GetWnd());
        EXPECT_EQ(QApplication::focusWidget(), item_widget(c.focus));
        EXPECT_EQ(pressed(), c.presses);
        EXPECT_EQ(native().text(field->GetWnd()), c.field_text);
        EXPECT_EQ(native().text(multi->GetWnd()), c.multi_text);
    }
    // The label's field has its whole text selected, ready to be typed over.
    save->SetFocus();
    Type(Qt::Key_N);
    ASSERT_SOON(native().focus() == field->GetWnd());
    EXPECT_EQ(qobject_cast<QLineEdit*>(item_widget(field))->selectedText(), "typed");
    Type(Qt::Key_X);
    EXPECT_EQ(native().text(field->GetWnd()), "x");
    EXPECT_TRUE(frame->IsShown()) << "no key closed a frame that is not cancellable";
}

// Escape closes a cancellable frame by its key handling, whatever control
// has the focus, and leaves one that is not cancellable alone.
TEST_F(Keys, EscapeClosesOnlyACancellableFrame) {
    field->SetFocus();
    Type(Qt::Key_Escape);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_TRUE(qt().is_visible(frame->window->wnd));

    auto* variables = new QtFrame(17, FF_HIDE_ON_CLOSE, 510);
    variables->build = [](QtFrame& t) { (void)t.Field("x"); };
    Shown(variables);
    QTest::keyClick(frame_widget(*variables)->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(variables->IsShown());
    EXPECT_EQ(variables->modal_result, 1);
    EXPECT_SOON(!qt().is_visible(variables->window->wnd));

    // The same inside the main window: the key goes through the child
    // window to its frame.
    (void)Main();
    auto* child = new QtFrame(17, FF_MDI_CHILD | FF_HIDE_ON_CLOSE, 530);
    Control* in_child = nullptr;
    child->build = [&](QtFrame& t) { in_child = t.Field("x"); };
    child->Show();
    in_child->SetFocus();
    ASSERT_SOON(native().focus() == in_child->GetWnd());
    keep_screenshot(qt().widget(gui_state().main_window->wnd), "child");
    QTest::keyClick(qt().widget(gui_state().main_window->wnd)->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(child->IsShown());
    EXPECT_SOON(!qt().is_visible(child->window->wnd));
}

}  // namespace
