// The Mail Aliases dialog and the Address Browser on the real window
// system, offscreen: each comes up from its template, is used with the
// keyboard and the mouse, and leaves its effect in the engine (an alias
// defined and removed, a looked-up address chosen); a picture of each is
// kept in the test's output directory.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QListWidget>
#include <QMessageBox>

#include "qt_frames_fixture.h"
#include "msgs/addr/addr_cache.h"
#include "shell/option_list.h"
#include "shell/var_cmds.h"
#include "support/lookup_service.h"
#include "support/outside_tool.h"
#include "wingui/windows/aliasdlg.h"
#include "wingui/windows/browser.h"

namespace {

// Plays a user against modal dialogs. DoModal does not return until the dialog ends, so each test
// first queues its steps in a UserSteps: a step waits for its condition, then acts, and the last
// one closes the dialog. The stuck handler ends the dialog with -5, which differs from the
// expected ID_CANCEL, so a stalled step fails the test instead of hanging it. After DoModal the
// tests check that every step ran, and then the result left in the engine or the dialog.
class QtAliasDialogs : public QtFrames {
protected:
    void SetUp() override {
        QtFrames::SetUp();
        register_variable_commands();
    }
    QWidget* Widget(const ODialog& d, int id) { return qt().widget(d.Control(id)); }
    // The dialog under test is modal too, so the cast matters: it gives null until the active
    // modal widget is a message box.
    static QMessageBox* BoxUp() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }
};

TEST_F(QtAliasDialogs, AnAliasTypedInIsDefinedByReturnAndDeletedAfterTheQuestion) {
    QtFrame& main = Main();
    OAliasesDialog d(main);
    UserSteps user;
    // The step is queued before the dialog has a window, so the handle is checked first and the
    // widget is only looked up once there is one.
    user.Then("the dialog is up", [&] { return d.Wnd() != 0 && qt().widget(d.Wnd())->isVisible(); }, [&] {
        QTest::keyClicks(Widget(d, OAliasesDialog::kName), "team");
        QTest::keyClicks(Widget(d, OAliasesDialog::kAdd), "\"Smith; Ann\" <ann@example.com>");
        // Return presses Define Alias, the default button.
        QTest::keyClick(Widget(d, OAliasesDialog::kAdd), Qt::Key_Return);
    });
    user.Then("the alias is listed", [&] { return qt().list_count(d.Control(OAliasesDialog::kAliases)) == 1; }, [&] {
        // Defining an alias must not close the dialog, though it is done by the default button.
        EXPECT_TRUE(qt().widget(d.Wnd())->isVisible());
        keep_screenshot(qt().widget(d.Wnd()), "defined");
        QTest::mouseClick(Widget(d, OAliasesDialog::kDeleteAlias), Qt::LeftButton);
    });
    // The question gets a step of its own because the click that raises it may not return until it
    // is answered.
    user.Then("the question is up", [&] { return BoxUp() != nullptr; }, [&] {
        QMessageBox* box = BoxUp();
        keep_screenshot(box, "question");
        box->button(QMessageBox::Yes)->click();
    });
    user.Then("the alias is gone", [&] { return qt().list_count(d.Control(OAliasesDialog::kAliases)) == 0; }, [&] {
        QTest::mouseClick(Widget(d, OAliasesDialog::kClose), Qt::LeftButton);
    });
    user.stuck = [&] { d.EndDialog(-5); };
    EXPECT_EQ(d.DoModal(), ID_CANCEL) << testing::PrintToString(user.done) << testing::PrintToString(boxes_shown());
    EXPECT_TRUE(user.Finished()) << testing::PrintToString(user.done);
    // An empty list on the screen is not enough: the engine's own alias list must have lost the
    // entry too.
    EXPECT_EQ(find_option(OptionListId::alias_list, "team"), nullptr);
    EXPECT_EQ(option_list_size(OptionListId::alias_list), 0u);
}

TEST_F(QtAliasDialogs, TheBrowserSearchesAndClosesWithTheFirstEntryChosen) {
    if (find_tool("python3").empty()) GTEST_SKIP() << "python3 is not installed";
    // The service's answer for "ann" holds two addresses separated by a tab, which must become two
    // rows in the list.
    LookupService service("ann\t0\tAnn Smith <ann@smith.example>\tAnn Jones <ajones@jones.example>\n");
    ASSERT_NE(service.port(), 0);
    ASSERT_EQ(set_var("address_book", "=", service.address()), 0);
    // Answers kept from an earlier lookup would let the search succeed without asking this
    // service.
    addr_cache_clear();
    QtFrame& main = Main();
    OBrowserDialog d(main, false);
    UserSteps user;
    user.Then("the dialog is up", [&] { return d.Wnd() != 0 && qt().widget(d.Wnd())->isVisible(); }, [&] {
        QTest::keyClicks(Widget(d, OBrowserDialog::kPattern), "ann");
        QTest::keyClick(Widget(d, OBrowserDialog::kPattern), Qt::Key_Return);
    });
    user.Then("the matches are shown", [&] { return qt().list_count(d.Control(OBrowserDialog::kMatches)) == 2; }, [&] {
        auto* list = qobject_cast<QListWidget*>(Widget(d, OBrowserDialog::kMatches));
        // A failed ASSERT leaves only this lambda, not the test; the dialog stays up until a later
        // step or the stuck handler ends it.
        ASSERT_NE(list, nullptr);
        // Clicks go to the viewport, whose coordinates visualItemRect uses. Choosing row 1 and
        // then row 0 shows that a plain click replaces the selection: the next step waits for
        // exactly {0}, not {0, 1}.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    });
    user.Then("the first is the one selected",
              [&] { return qt().list_selection(d.Control(OBrowserDialog::kMatches)) == std::vector<int>{0}; }, [&] {
                  keep_screenshot(qt().widget(d.Wnd()), "matches");
                  QTest::mouseClick(Widget(d, OBrowserDialog::kClose), Qt::LeftButton);
              });
    user.stuck = [&] { d.EndDialog(-5); };
    EXPECT_EQ(d.DoModal(), ID_CANCEL) << testing::PrintToString(user.done) << testing::PrintToString(boxes_shown());
    EXPECT_TRUE(user.Finished()) << testing::PrintToString(user.done);
    // The chosen address can still be read after the dialog has ended, even though closing it
    // returns ID_CANCEL.
    EXPECT_EQ(d.Result(), "Ann Smith <ann@smith.example>");
}

TEST_F(QtAliasDialogs, TheComposeFormHasItsFieldButtonsAndNoMenu) {
    QtFrame& main = Main();
    OBrowserDialog d(main, true);
    UserSteps user;
    user.Then("the dialog is up", [&] { return d.Wnd() != 0 && qt().widget(d.Wnd())->isVisible(); }, [&] {
        for (const int id : {OBrowserDialog::kTo, OBrowserDialog::kCc, OBrowserDialog::kBcc})
            EXPECT_NE(d.Control(id), 0u) << id;
        // Control gives 0 for an id that the form does not have, which is how the absence of a
        // control is checked.
        EXPECT_EQ(d.Control(OBrowserDialog::kMail), 0u);
        keep_screenshot(qt().widget(d.Wnd()), "compose-form");
        // Escape in the pattern field ends the dialog like Close does, and as nothing was chosen
        // the result stays empty.
        QTest::keyClick(Widget(d, OBrowserDialog::kPattern), Qt::Key_Escape);
    });
    user.stuck = [&] { d.EndDialog(-5); };
    EXPECT_EQ(d.DoModal(), ID_CANCEL) << testing::PrintToString(user.done);
    EXPECT_TRUE(user.Finished()) << testing::PrintToString(user.done);
    EXPECT_EQ(d.Result(), "");
}

}  // namespace
