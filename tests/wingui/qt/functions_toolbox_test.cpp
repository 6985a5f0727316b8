// The Functions and Toolbox frames on the real window system, offscreen:
// a function typed into the Functions frame and installed with the mouse
// is the engine's, and choosing it in the list shows it again; the
// toolbox lays the toolbox's buttons out as a grid kept on top, balances
// it again when a button is added while it is open, and a click runs the
// button's script.  A picture of each is kept in the test's output
// directory.
// The button lists name a member "slots", which Qt's headers take for a
// keyword: their header goes first.
#include "uidefs/buttons.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include <map>

#include "qt_frames_fixture.h"
#include "shell/functions.h"
#include "shell/var_cmds.h"
#include "uisupp/uifunc.h"
#include "wingui/items/btnviews.h"
#include "wingui/items/labeltext.h"
#include "wingui/items/listbox.h"
#include "wingui/items/winedit.h"
#include "wingui/windows/funcfrm.h"
#include "wingui/windows/toolbox.h"
#include "wingui/windows/windows.h"

namespace {

class QtFunctionsToolbox : public QtFrames {
protected:
    void SetUp() override {
        QtFrames::SetUp();
        register_function_commands();
        register_variable_commands();
        register_button_commands();
        InstallButtonHooks();
        windows_install();
    }
    template <class F>
    F* Opened(int type) {
        EXPECT_EQ(frame_db().OpenDialog(type), 0);
        const std::list<OFrame*> open = frame_db().Frames(type);
        auto* f = open.size() == 1 ? dynamic_cast<F*>(open.front()) : nullptr;
        if (f) {
            EXPECT_SOON(frame_widget(*f) && frame_widget(*f)->isVisible());
        }
        return f;
    }
    // The lines of the toolbox's buttons, by the tops of their widgets.
    static std::vector<int> Lines(const OToolboxFrame& t) {
        std::map<int, int> per_top;
        for (WinItem* c : t.buttons->children) ++per_top[item_widget(c)->geometry().top()];
        std::vector<int> out;
        for (const auto& [top, n] : per_top) out.push_back(n);
        return out;
    }
};

TEST_F(QtFunctionsToolbox, AFunctionTypedAndInstalledIsTheEnginesAndShowsAgain) {
    Main();
    ASSERT_TRUE(uifunc_define("existing", "echo there"));
    auto* f = Opened<OFunctionsFrame>(FT_FUNCTIONS);
    ASSERT_NE(f, nullptr);
    frame_widget(*f)->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_widget(*f)));
    QWidget* name = item_widget(f->name_field->field);
    QWidget* text = item_widget(f->text);
    name->setFocus();
    QTest::keyClicks(name, "greet");
    // Return in the name goes on to the text.
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_SOON(text->hasFocus());
    QTest::keyClicks(text, "echo 'hello there'");
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, "echo $user; echo done");
    keep_screenshot(frame_widget(*f), "typed");
    QTest::mouseClick(item_widget(f->root_pane->FindChildById(OFunctionsFrame::kInstall)), Qt::LeftButton);
    EXPECT_SOON(find_function("greet") != nullptr);
    EXPECT_EQ(uifunc_body("greet", "|"), "echo 'hello there'|echo $user; echo done|");
    auto* list = qobject_cast<QListWidget*>(item_widget(f->list));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text().toStdString(), "existing");
    EXPECT_EQ(list->item(1)->text().toStdString(), "greet");

    // Chosen in the list, the other function fills both fields.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_SOON(f->Name() == "existing");
    EXPECT_EQ(f->Text(), "echo there\n");
    keep_screenshot(frame_widget(*f), "chosen");
    EXPECT_TRUE(boxes_shown().empty()) << testing::PrintToString(boxes_shown());
}

TEST_F(QtFunctionsToolbox, TheToolboxIsABalancedGridOnTopAndItsButtonsRun) {
    Main();
    for (int i = 1; i <= 7; ++i)
        ASSERT_EQ(cmd_line("button -b ToolboxItems Tool" + std::to_string(i) + " 'set used=" + std::to_string(i) + "'",
                           nullptr),
                  0);
    auto* t = Opened<OToolboxFrame>(FT_TOOLBOX);
    ASSERT_NE(t, nullptr);
    QWidget* w = frame_widget(*t);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_SOON(Lines(*t) == (std::vector<int>{3, 3, 1}));
    keep_screenshot(w, "seven");

    // One more while it is open: two lines of four, all of them inside.
    ASSERT_EQ(cmd_line("button -b ToolboxItems Tool8 'set used=8'", nullptr), 0);
    frame_db().UpdateAll(0);
    EXPECT_SOON(Lines(*t) == (std::vector<int>{4, 4}));
    for (WinItem* c : t->buttons->children) {
        QWidget* b = item_widget(c);
        EXPECT_TRUE(b->isVisible());
        EXPECT_TRUE(w->rect().contains(b->mapTo(w, b->rect().bottomRight()))) << b->geometry().x();
    }
    keep_screenshot(w, "eight");

    auto* sixth = qobject_cast<QPushButton*>(item_widget(t->buttons->children.at(5)));
    ASSERT_NE(sixth, nullptr);
    EXPECT_EQ(sixth->text().toStdString(), "Tool6");
    QTest::mouseClick(sixth, Qt::LeftButton);
    EXPECT_SOON(get_var("used") != nullptr);
    EXPECT_STREQ(get_var("used"), "6");
}

}  // namespace
