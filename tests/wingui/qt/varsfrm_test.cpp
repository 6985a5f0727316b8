// The Variables frame on the real window system, offscreen, over a
// variable library file of the test's own: each kind's controls used with
// the mouse and the keyboard (the On toggle, a typed value with Return, the
// slider dragged, a choice button past the sixteenth, a radio button), the
// engine holding the result; a picture of each kind is kept in the test's
// output directory.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>

#include <string>

#include "qt_frames_fixture.h"
#include "shell/var_cmds.h"
#include "shell/var_desc.h"
#include "wingui/items/labeltext.h"
#include "wingui/items/listbox.h"
#include "wingui/items/slider.h"
#include "wingui/items/togglegrp.h"
#include "wingui/items/winedit.h"
#include "wingui/windows/varsfrm.h"
#include "wingui/windows/windows.h"

namespace {

constexpr int kManyChoices = 18;

std::string library() {
    std::string f =
        "version 4.0\n"
        "--\nflag\ntty, boolean\nfalse\nA flag\nTurns something on.\n%%\n"
        "--\nwords\ntty, gui, string\nnone\nWords:\nAny text at all.\n%%\n"
        "--\nlines\ngui, numeric, gui_max=50\nnone\nLines:\nHow many lines.\n%%\n"
        "--\nlevel\ntty, singlevalue\nnone\n3\nlow\nLow.\n%%\nmid\nMid.\n%%\nhigh\nHigh.\n%%\n"
        "Level\nOne of three.\n%%\n";
    f += "--\nmany\ntty, multivalue\nnone\n" + std::to_string(kManyChoices) + "\n";
    for (int i = 0; i < kManyChoices; ++i) f += "word" + std::to_string(i) + "\nA word.\n%%\n";
    f += "Many\nEighteen words to choose from.\n%%\n";
    return f;
}

class QtVariablesFrame : public QtFrames {
protected:
    void SetUp() override {
        QtFrames::SetUp();
        register_variable_commands();
        windows_install();
        ASSERT_EQ(load_var_descriptions(dir.write("variable", library())), 0);
        frame = new OVariablesFrame;
        frame->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_widget(*frame)));
    }
    void Choose(const char* name) {
        auto* l = qobject_cast<QListWidget*>(item_widget(frame->list));
        ASSERT_NE(l, nullptr);
        const QList<QListWidgetItem*> found = l->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(found[0]).center());
        ASSERT_SOON(frame->current_row == l->row(found[0]));
        pump_events();
    }
    void Press(const WinItem* button) {
        auto* b = qobject_cast<QAbstractButton*>(item_widget(button));
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->text().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        pump_events();
    }
    void Picture(const char* what) { keep_screenshot(frame_widget(*frame), what); }
    static std::string Value(const char* name) {
        const char* v = get_var(name);
        return v ? std::string(v) : std::string("(unset)");
    }

    OVariablesFrame* frame = nullptr;
};

TEST_F(QtVariablesFrame, EachKindIsSetThroughItsControls) {
    // A toggle.
    Choose("flag");
    Picture("toggle");
    Press(frame->onoff->GetButton(0));
    EXPECT_EQ(Value("flag"), "");

    // A text typed with Return: the words and marks are the value's own.
    Choose("words");
    Press(frame->onoff->GetButton(0));
    auto* field = qobject_cast<QLineEdit*>(item_widget(frame->value_field->field));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isVisible());
    field->setFocus();
    field->selectAll();
    const char* typed = "it's \"two\" words; set intruder=$(x)";
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_SOON(Value("words") == typed);
    EXPECT_EQ(get_var("intruder"), nullptr);
    Picture("text");

    // A number: the slider dragged to the right end gives its maximum.
    Choose("lines");
    Press(frame->onoff->GetButton(0));
    QWidget* slider = item_widget(frame->slider);
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(slider->isVisible() && slider->isEnabled());
    const int y = slider->height() / 2;
    const int thumb = frame->slider->ThumbPos() + OSlider::kThumbWidth / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(thumb, y));
    QTest::mouseMove(slider, QPoint(slider->width() - 1, y));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, y));
    EXPECT_SOON(Value("lines") == "50");
    Picture("number");

    // Choice words: the seventeenth and eighteenth buttons add their words.
    Choose("many");
    Press(frame->onoff->GetButton(0));
    ASSERT_EQ(frame->ChoiceButtons().size(), static_cast<size_t>(kManyChoices));
    Press(frame->ChoiceButtons()[16]);
    Press(frame->ChoiceButtons()[17]);
    EXPECT_EQ(Value("many"), "word16,word17");
    Picture("choices");
    Press(frame->ChoiceButtons()[16]);
    EXPECT_EQ(Value("many"), "word17");

    // One word of three: radio buttons.
    Choose("level");
    Press(frame->onoff->GetButton(0));
    Press(frame->ChoiceButtons()[1]);
    EXPECT_EQ(Value("level"), "mid");
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(item_widget(frame->ChoiceButtons()[1]))->isChecked());
    Picture("one-choice");
}

TEST_F(QtVariablesFrame, SearchSelectsTheRowAndTheText) {
    auto* field = qobject_cast<QLineEdit*>(item_widget(frame->search_field->field));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, "eighteen");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_SOON(frame->current_row == 4);
    EXPECT_EQ(frame->description->GetSelectedText(), "Eighteen");
    Picture("found");
}

}  // namespace
