// The date search, pattern search, custom sort and About dialogs on the
// real window system, offscreen: each comes up from its template, is
// used through its controls with the keyboard and the mouse, and leaves
// its effect in the engine; a picture of each is kept in the test's output
// directory.  The About box's credits run from the event loop while keys
// are still taken, and end on Escape.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "qt_frames_fixture.h"
#include "msgs/cmds/pick.h"
#include "msgs/cmds/sort.h"
#include "msgs/folder/header_access.h"
#include "wingui/windows/aboutbox.h"
#include "wingui/windows/datesrch.h"
#include "wingui/windows/patsrch.h"
#include "wingui/windows/sortdlg.h"

namespace {

class QtSearchDialogs : public QtFrames {
protected:
    // The base fixture is set up first; the pick and sort commands are then registered before a
    // test opens its dialog.
    void SetUp() override {
        QtFrames::SetUp();
        register_pick_commands();
        register_sort_commands();
    }
    QWidget* Widget(const ODialog& d, int id) { return qt().widget(d.Control(id)); }
    // Reads the subjects in the folder's present order, so the result shows what a sort did. A
    // message without a subject gives an empty entry, which keeps the later ones in their places.
    std::vector<std::string> Subjects() {
        std::vector<std::string> out;
        for (int i = 0; i < folder_state().current_folder->mf_group.msg_cnt; ++i)
            out.push_back(msg_subject(i).value_or(""));
        return out;
    }
};

TEST_F(QtSearchDialogs, PatternSearchTypedIntoSelectsTheMatches) {
    QtFrame& main = Main();
    OSearchDialog d(main);
    UserSteps user;
    // The window handle is tested first, so no widget is looked up for a zero handle while the
    // dialog does not exist yet.
    user.Then("the dialog is up", [&] { return d.Wnd() != 0 && qt().widget(d.Wnd())->isVisible(); }, [&] {
        // Both texts differ in case from the messages, which have "two" and "Body.", so the
        // expected matches depend on the search ignoring case. A message has to match both fields:
        // "one" has the body but no "t".
        QTest::keyClicks(Widget(d, OSearchDialog::kSubject), "T");
        QTest::keyClicks(Widget(d, OSearchDialog::kEntire), "body.");
    });
    user.Then("the fields hold the text", [&] { return qt().text(d.Control(OSearchDialog::kEntire)) == "body."; }, [&] {
        keep_screenshot(qt().widget(d.Wnd()), "pattern-search");
        QTest::mouseClick(Widget(d, OSearchDialog::kApply), Qt::LeftButton);
    });
    // The results line containing "Found" is the sign that Apply has done its search. Return is
    // sent after that, and ends the dialog with ID_OK.
    user.Then("the results are shown", [&] { return qt().text(d.Control(OSearchDialog::kResults)).find("Found") != std::string::npos; },
              [&] {
                  keep_screenshot(qt().widget(d.Wnd()), "pattern-search-found");
                  QTest::keyClick(Widget(d, OSearchDialog::kSubject), Qt::Key_Return);
              });
    user.stuck = [&] {
        // The results line and the printed output are reported before EndDialog, while the control
        // can still be read.
        ADD_FAILURE() << qt().text(d.Control(OSearchDialog::kResults)) << printed();
        d.EndDialog(-5);
    };
    EXPECT_EQ(d.DoModal(), ID_OK) << testing::PrintToString(user.done) << testing::PrintToString(boxes_shown());
    EXPECT_TRUE(user.Finished()) << testing::PrintToString(user.done);
    // "two" and "three" have a "t" in their subjects, and every body is "Body.".
    EXPECT_EQ(main.GetSelection(), "2,3");
}

TEST_F(QtSearchDialogs, DateSearchPicksADayOnTheCalendar) {
    QtFrame& main = Main();
    ODatesDialog d(main);
    UserSteps user;
    user.Then("the dialog is up", [&] { return d.Wnd() != 0 && qt().widget(d.Wnd())->isVisible(); }, [&] {
        auto* years = qobject_cast<QComboBox*>(Widget(d, ODatesDialog::kYear));
        ASSERT_NE(years, nullptr);
        // The folder's messages are of 2024; this year is the last.
        ASSERT_EQ(years->itemText(0), "2024");
        years->setFocus();
        // Each Up moves one line towards the first year. The number of presses is fixed from the
        // starting index: from index 2, two presses reach 2024 at index 0.
        for (int i = years->currentIndex(); i > 0; --i) QTest::keyClick(years, Qt::Key_Up);
        auto* months = qobject_cast<QListWidget*>(Widget(d, ODatesDialog::kMonth));
        ASSERT_NE(months, nullptr);
        QTest::mouseClick(months->viewport(), Qt::LeftButton, {}, months->visualItemRect(months->item(0)).center());
    });
    // The calendar counts years from 1900 and months from 0, so 124 and 0 stand for January 2024.
    user.Then("January 2024 is shown", [&] { return d.Calendar().year == 124 && d.Calendar().month == 0; }, [&] {
        // 1 January 2024 was a Monday.
        QTest::mouseClick(Widget(d, ODatesDialog::kFirstDay + 1), Qt::LeftButton);
    });
    // The label is compared exactly, with the "&" that marks its shortcut key and the space at its
    // end.
    user.Then("the day is the first date",
              [&] { return qt().text(d.Control(ODatesDialog::kDate1)) == "Date &1: 1/1/2024 "; }, [&] {
                  keep_screenshot(qt().widget(d.Wnd()), "date-search");
                  QTest::mouseClick(Widget(d, ODatesDialog::kOK), Qt::LeftButton);
              });
    user.stuck = [&] { d.EndDialog(-5); };
    EXPECT_EQ(d.DoModal(), ID_OK) << testing::PrintToString(boxes_shown()) << testing::PrintToString(user.done);
    EXPECT_TRUE(user.Finished()) << testing::PrintToString(user.done);
    // All three messages are selected. A run of three is written as a range, while the two
    // neighbours in the pattern search test come out as "2,3".
    EXPECT_EQ(main.GetSelection(), "1-3");
}

TEST_F(QtSearchDialogs, CustomSortTickedWithTheKeyboardSortsTheFolder) {
    QtFrame& main = Main();
    OSortDialog d(main);
    UserSteps user;
    // Alt+S is sent once the first key's box has the focus, since the dialog must be active to
    // take the shortcut.
    user.Then("the first key has the focus", [&] { return d.Wnd() != 0 && qt().focus() == d.Control(OSortDialog::kFirstKey); },
              [&] {
                  // Alt+S ticks Subject, Tab then goes on to Author.
                  QTest::keyClick(Widget(d, OSortDialog::kFirstKey), Qt::Key_S, Qt::AltModifier);
              });
    user.Then("Subject is the first key",
              [&] { return qt().text(d.Control(OSortDialog::kOrder)) == "1: subject"; }, [&] {
                  // The box has no label: the press goes on its indicator.
                  QWidget* reverse = Widget(d, OSortDialog::kFirstReverse + 1);
                  QTest::mouseClick(reverse, Qt::LeftButton, {}, QPoint(6, reverse->height() / 2));
              });
    user.Then("it is reversed", [&] { return qt().text(d.Control(OSortDialog::kOrder)) == "1: subject (reversed)"; }, [&] {
        keep_screenshot(qt().widget(d.Wnd()), "custom-sort");
        QTest::keyClick(Widget(d, OSortDialog::kFirstReverse + 1), Qt::Key_Return);
    });
    user.stuck = [&] { d.EndDialog(-5); };
    EXPECT_EQ(d.DoModal(), ID_OK) << testing::PrintToString(boxes_shown()) << testing::PrintToString(user.done);
    EXPECT_TRUE(user.Finished()) << testing::PrintToString(user.done);
    // In ascending order the subjects are "one", "three", "two"; reversed, that gives "two",
    // "three", "one".
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"two", "three", "one"}));
}

TEST_F(QtSearchDialogs, AboutBoxCreditsRunInTheEventLoopUntilEscape) {
    Main();
    OAboutDialog d(gui_state().main_frame);
    UserSteps user;
    user.Then("the dialog is up", [&] { return d.Wnd() != 0 && qt().widget(d.Wnd())->isVisible(); }, [&] {
        keep_screenshot(qt().widget(d.Wnd()), "about");
        QWidget* ok = Widget(d, ID_OK);
        // keyPress leaves a key down, so Home and End are both held when Return arrives. That
        // combination starts the credits, whereas the plain Return in the last step closes the
        // box. Releasing either key before the Return would change what is tested.
        QTest::keyPress(ok, Qt::Key_Home);
        QTest::keyPress(ok, Qt::Key_End);
        QTest::keyClick(ok, Qt::Key_Return);
        QTest::keyRelease(ok, Qt::Key_End);
        QTest::keyRelease(ok, Qt::Key_Home);
    });
    // Animating() is tested first, so Credits() is dereferenced only while the credits run.
    // Waiting for more than five letters in use also makes sure the picture shows some.
    user.Then("letters fly", [&] { return d.Animating() && d.Credits()->InUse() > 5; }, [&] {
        keep_screenshot(qt().widget(d.Wnd()), "credits");
        // Escape goes to the credits' own window and ends just the animation. The dialog stays up,
        // and the next step closes it through OK.
        QTest::keyClick(qt().widget(d.CreditsWnd()), Qt::Key_Escape);
    });
    user.Then("the credits ended", [&] { return !d.Animating(); }, [&] {
        QTest::keyClick(Widget(d, ID_OK), Qt::Key_Return);
    });
    user.stuck = [&] { d.EndDialog(-5); };
    EXPECT_EQ(d.DoModal(), ID_OK) << testing::PrintToString(user.done);
    EXPECT_TRUE(user.Finished()) << testing::PrintToString(user.done);
}

}  // namespace
