// The setup dialog on the real window system, offscreen: a picture of it
// with each of its pages kept in the test's output directory; on the
// login script page the scroll bar's arrow moves the rows, Hide turns a
// text into asterisks and an action list taking the focus selects its
// row; Escape ends it with nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "qt_frames_fixture.h"
#include "wingui/windows/setupdlg.h"

namespace {

// Points the environment at a scratch directory holding a user profile and the ini file that names
// it, so the dialog finds a known user and login script there. The former values are put back
// after the test.
class QtSetupDialog : public ::testing::Test {
protected:
    void SetUp() override {
        gui_state_reset();
        // The values are copied into strings before the setenv calls below, which can invalidate
        // the pointers getenv returned. A variable that is not set gives null and is passed over.
        for (const char* n : {"HOME", "XDG_CONFIG_HOME", "ORVEX_WINDIR", "XDG_RUNTIME_DIR"})
            if (const char* v = std::getenv(n)) saved_.emplace_back(n, v);
        (void)setenv("HOME", dir.path().c_str(), 1);
        (void)setenv("XDG_CONFIG_HOME", (dir.path() + "/config").c_str(), 1);
        (void)setenv("ORVEX_WINDIR", (dir.path() + "/win").c_str(), 1);
        (void)setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
        // Both directories are made first because the two files written next go into them.
        for (const char* d : {"/win", "/tester"}) (void)mkdir((dir.path() + d).c_str(), 0700);
        // Seven statements, shown from row 0: "login:" is row 0, "tester" row 1, "word:" row 2 and
        // "pass" row 3. The row checks in the test count on this order. The path that comes back
        // is also what the [Users] entry names.
        profile = dir.write("tester/tester.ini", "[Environment]\nHOME=" + dir.path() +
                                                     "/tester\n[Login Script]\n"
                                                     "Line1=HideOff Expect login: CROff\n"
                                                     "Line2=HideOff Send tester CROn\n"
                                                     "Line3=HideOff Expect word: CROff\n"
                                                     "Line4=HideOff Send pass CROn\n"
                                                     "Line5=HideOff Expect $ CROff\n"
                                                     "Line6=HideOff Send telnet host CROn\n"
                                                     "Line7=HideOff Pause 2 CROff\n");
        (void)chmod(profile.c_str(), 0600);
        (void)dir.write("win/orvex.ini", "[Users]\ntester=" + profile + "\n");
        // Must be the same name as the key in the [Users] section, which leads to the profile.
        gui_state().user_name = "tester";
    }
    void TearDown() override {
        gui_state_reset();
        for (const auto& [n, v] : saved_) (void)setenv(n.c_str(), v.c_str(), 1);
    }
    ScratchDir dir;
    std::string profile;
    std::vector<std::pair<std::string, std::string>> saved_;
};

// A row's text field; null while the page is not shown.
QLineEdit* row_text(const CParentDlg& d, int row) {
    // The rows' controls have consecutive ids, so the row number is added to the id of row 0. The
    // cast also gives null if the control is not a line edit.
    const NativeWnd w = d.Control(IDC_SCRIPT_TEXT + row);
    return w != 0 ? qobject_cast<QLineEdit*>(qt().widget(w)) : nullptr;
}
// Gives false while the row has no field, so it can be polled safely as a wait condition.
bool row_shows(const CParentDlg& d, int row, const char* text) {
    const QLineEdit* e = row_text(d, row);
    return e && e->text() == text;
}

TEST_F(QtSetupDialog, EveryPageShowsAndTheScriptPageWorksItsRows) {
    const std::string before = ScratchDir::read(profile);
    CParentDlg d(0);
    UserSteps user;
    user.Then("the dialog is up", [&] { return d.Wnd() != 0 && qt().is_visible(d.Wnd()); }, [&] {
        QWidget* dlg = qt().widget(d.Wnd());
        EXPECT_EQ(dlg->windowTitle(), "Orvex Setup - tester");
        for (size_t i = 0; i < SetupPageList().size(); ++i) {
            // Entries with template id 0 have no page to show. The last entry that has one must be
            // the script page, since the rest of this step works on whatever page the loop leaves
            // up.
            if (SetupPageList()[i].template_id == 0) continue;
            d.ShowPage(static_cast<int>(i));
            // Lets the page be laid out and painted before its picture is taken.
            pump_events();
            std::string name = SetupPageList()[i].text;
            std::replace(name.begin(), name.end(), ' ', '-');
            keep_screenshot(dlg, name);
        }
        ASSERT_EQ(d.CurrentTemplate(), IDD_SETUP_SCRIPT);
        EXPECT_TRUE(row_shows(d, 0, "login:"));
        // The scroll bar's lower arrow: one statement down.
        auto* bar = qobject_cast<QScrollBar*>(qt().widget(d.Control(IDC_SCRIPT_SCROLL)));
        ASSERT_NE(bar, nullptr);
        // The point is centred across the bar and 3 pixels above its bottom edge, which falls on
        // the lower arrow and not on the track.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 3));
    });
    user.Then("the rows moved down one", [&] { return row_shows(d, 0, "tester"); }, [&] {
        auto* bar = qobject_cast<QScrollBar*>(qt().widget(d.Control(IDC_SCRIPT_SCROLL)));
        // Integer division gives 499. One statement down puts the bar there and not at 1, so its
        // value is a position within its range and not a statement number.
        EXPECT_EQ(bar->value(), 999 / 2);
        // With the first statement scrolled off, row 4 shows the sixth, and row 2 shows the
        // fourth, "pass", the text hidden next.
        EXPECT_TRUE(row_shows(d, 4, "telnet host"));
        // Hide on the row of the password.
        QTest::mouseClick(qt().widget(d.Control(IDC_SCRIPT_HIDE + 2)), Qt::LeftButton);
    });
    user.Then("the password is hidden", [&] { return row_text(d, 2) && row_text(d, 2)->echoMode() == QLineEdit::Password; }, [&] {
        keep_screenshot(qt().widget(d.Wnd()), "hidden-row");
        // The focus is set directly, without a click, so the row's selection has to follow from
        // the focus change alone.
        qt().widget(d.Control(IDC_SCRIPT_ACTION + 3))->setFocus(Qt::TabFocusReason);
    });
    user.Then("the action's row is selected", [&] { return d.SelectedRow() == 3; }, [&] {
        QTest::keyClick(qt().widget(d.Control(IDC_SETUP_PAGES)), Qt::Key_Escape);
    });
    user.stuck = [&] { d.EndDialog(-5); };
    // Escape gives the id of the dialog's own Cancel button, not the general ID_CANCEL.
    EXPECT_EQ(d.DoModal(), IDC_SETUP_CANCEL);
    EXPECT_TRUE(user.Finished()) << testing::PrintToString(user.done);
    // The hidden row existed only in the dialog: after Cancel the profile must match its earlier
    // contents exactly.
    EXPECT_EQ(ScratchDir::read(profile), before);
}

}  // namespace
