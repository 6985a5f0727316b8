// Script menus on the real window system: a bar's choice reaches its frame
// once, by the mouse through the bar and its popups; keys go to the frames'
// key tables only, never to a Qt shortcut; a child frame's bar stands in
// the main window's menu bar while the child is active; a top-level
// frame's bar sits above its panes.
// The engine's button state has a member named "slots", which Qt's
// keywords would take: its header comes before Qt's.
#include "uidefs/buttons.h"
#include "wingui/items/btnviews.h"
#include "wingui/items/menupanel.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include "qt_frames_fixture.h"
#include "shell/echo_cmds.h"

namespace {

class QtMenus : public QtFrames {
protected:
    void SetUp() override {
        QtFrames::SetUp();
        register_button_commands();
        register_echo_commands();
        InstallButtonHooks();
        Run("menu -window main -no-msgs -mnemonic F -menu MainFile File");
        Run("menu -menulist MainFile -no-msgs -accelerator ctrl-q -label Quit echo main-quit");
        Run("menu -window main -no-msgs -label Direct echo main-direct");
        Run("menu -window main -no-msgs -help-menu -label Help echo main-help");
        Run("menu -window message -no-msgs -label Reply echo child-reply");
    }
    static void Run(const std::string& line) { ASSERT_EQ(cmd_line(line, nullptr), 0) << line; }
    static QMainWindow* MainWindow() {
        return qobject_cast<QMainWindow*>(qt().widget(gui_state().main_window->wnd));
    }
    static QStringList Texts(const QMenuBar* bar) {
        QStringList out;
        for (const QAction* a : bar->actions()) out << a->text();
        return out;
    }
    static QMenuBar* Right(QMenuBar* bar) { return qobject_cast<QMenuBar*>(bar->cornerWidget(Qt::TopRightCorner)); }
    static int Count(const std::string& word) {
        int n = 0;
        for (size_t at = printed().find(word); at != std::string::npos; at = printed().find(word, at + 1)) ++n;
        return n;
    }
    static QAction* Named(QWidget* w, const QString& text) {
        for (QAction* a : w->actions())
            if (a->text() == text) return a;
        return nullptr;
    }
    // A frame with a bar over `slot`; the bar is a pane of the frame.
    static OMenuBarPanel* BarOn(OFrame& f, int slot) {
        auto* bar = new OMenuBarPanel;
        bar->BuildMenuBar(f, slot);
        return bar;
    }
};

TEST_F(QtMenus, AChoiceByTheMouseNotifiesOnce) {
    QtFrame& m = Main();
    (void)BarOn(m, 4);
    QMenuBar* bar = MainWindow()->menuBar();
    ASSERT_SOON(bar->isVisible());
    EXPECT_EQ(Texts(bar), (QStringList{"&File", "Direct"}));
    ASSERT_NE(Right(bar), nullptr);
    EXPECT_EQ(Texts(Right(bar)), QStringList{"Help"});
    keep_screenshot(MainWindow(), "bar");

    QAction* direct = Named(bar, "Direct");
    ASSERT_NE(direct, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(direct).center());
    ASSERT_SOON(Count("main-direct") > 0);
    pump_events();
    EXPECT_EQ(Count("main-direct"), 1);

    // Through the popup: it opens, the frame is told first, the item runs.
    QAction* file = Named(bar, "&File");
    ASSERT_NE(file, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
    ASSERT_SOON(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QAction* quit = Named(popup, "Quit\tctrl-q");
    ASSERT_NE(quit, nullptr);
    keep_screenshot(popup, "popup");
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(quit).center());
    ASSERT_SOON(Count("main-quit") > 0);
    pump_events();
    EXPECT_EQ(Count("main-quit"), 1);
}

TEST_F(QtMenus, KeysGoToTheKeyTableAndNoQtShortcut) {
    QtFrame& m = Main([](QtFrame& t) { (void)t.Field("typed"); });
    (void)BarOn(m, 4);
    ASSERT_NE(frame_widget(m), nullptr);
    QTest::keyClick(MainWindow()->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_SOON(Count("main-quit") > 0);
    pump_events();
    EXPECT_EQ(Count("main-quit"), 1);
    // With the item gone the key does nothing, whatever its text said.
    Run("unmenu -menulist MainFile Quit");
    QTest::keyClick(MainWindow()->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    pump_events();
    EXPECT_EQ(Count("main-quit"), 1);
    // A mnemonic of the bar is no shortcut of Qt's: when no receiver takes
    // Alt and the letter, the bar opens the item's popup itself, once.
    QTest::keyClick(MainWindow()->windowHandle(), Qt::Key_F, Qt::AltModifier);
    ASSERT_SOON(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_EQ(popup->actions().size(), 0);   // the one item was removed
    popup->close();
}

// Keys the window system gives no virtual key (punctuation) reach the key
// table as their characters, and a character never stands in for the named
// key that shares its classic number ("." and Delete are both 46).
TEST_F(QtMenus, PunctuationAndNamedKeysReachTheKeyTableApart) {
    Run("menu -window main -no-msgs -accelerator ctrl-, -label Comma echo key-comma");
    Run("menu -window main -no-msgs -accelerator ctrl-. -label Stop echo key-stop");
    Run("menu -window main -no-msgs -accelerator ctrl-( -label Paren echo key-paren");
    Run("menu -window main -no-msgs -accelerator ctrl-PageDown -label Next echo key-next");
    QtFrame& m = Main([](QtFrame& t) { (void)t.Field("typed"); });
    (void)BarOn(m, 4);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* word;   // what the press runs; nullptr nothing
    };
    const Case cases[] = {
        {Qt::Key_Comma, Qt::ControlModifier, "key-comma"},
        {Qt::Key_Period, Qt::ControlModifier, "key-stop"},
        {Qt::Key_Delete, Qt::ControlModifier, nullptr},
        {Qt::Key_ParenLeft, Qt::ControlModifier | Qt::ShiftModifier, "key-paren"},
        {Qt::Key_Down, Qt::ControlModifier, nullptr},
        {Qt::Key_PageDown, Qt::ControlModifier, "key-next"},
        {Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier, nullptr},
        {Qt::Key_Comma, Qt::NoModifier, nullptr},
    };
    const char* const words[] = {"key-comma", "key-stop", "key-paren", "key-next"};
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.mods).toString().toStdString());
        printed().clear();
        QTest::keyClick(MainWindow()->windowHandle(), c.key, c.mods);
        if (c.word) {
            ASSERT_SOON(Count(c.word) > 0);
        }
        pump_events();
        for (const char* w : words) EXPECT_EQ(Count(w), c.word && std::string(w) == c.word ? 1 : 0) << w;
    }
}

TEST_F(QtMenus, TheActiveChildsBarStandsInTheMainWindow) {
    QtFrame& m = Main();
    (void)BarOn(m, 4);
    auto* child = new QtFrame(FT_MESSAGE, FF_MDI_CHILD);
    child->Show();
    (void)BarOn(*child, 5);
    QMenuBar* bar = MainWindow()->menuBar();
    auto* area = qobject_cast<QMdiArea*>(MainWindow()->centralWidget());
    ASSERT_NE(area, nullptr);
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(frame_widget(*child)));
    ASSERT_SOON(Texts(bar) == QStringList{"Reply"});
    EXPECT_TRUE(Texts(Right(bar)).isEmpty());
    keep_screenshot(MainWindow(), "child-bar");
    QAction* reply = Named(bar, "Reply");
    ASSERT_NE(reply, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(reply).center());
    ASSERT_SOON(Count("child-reply") > 0);
    pump_events();
    EXPECT_EQ(Count("child-reply"), 1);
    // It ran in the child's frame.
    EXPECT_EQ(OFrame::GetCurrent(), child);
    // A change to the child's list shows at once in the main window.
    Run("menu -window message -no-msgs -label Forward echo child-forward");
    EXPECT_EQ(Texts(bar), (QStringList{"Reply", "Forward"}));
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(frame_widget(m)));
    ASSERT_SOON(Texts(bar) == (QStringList{"&File", "Direct"}));
}

TEST_F(QtMenus, ATopLevelFramesBarSitsAbovePanes) {
    Run("menu -window compose -no-msgs -label Send echo sent");
    auto* f = new QtFrame(28);
    f->build = [](QtFrame& t) { (void)t.Field("field"); };
    Shown(f);
    (void)BarOn(*f, 6);
    QWidget* w = frame_widget(*f);
    auto* bar = w->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(bar, nullptr);
    ASSERT_SOON(bar->isVisible());
    EXPECT_EQ(Texts(bar), QStringList{"Send"});
    f->pending |= FU_RELAYOUT;
    f->RecalcLayout();
    pump_events();
    QWidget* root = qt().widget(f->root_pane->GetWnd());
    ASSERT_NE(root, nullptr);
    const QPoint top = root->mapTo(w, QPoint(0, 0));
    EXPECT_GE(top.y(), bar->height());
    EXPECT_EQ(qt().client_size(f->window->wnd).cy, w->height() - bar->height());
    keep_screenshot(w, "top-level");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(Named(bar, "Send")).center());
    ASSERT_SOON(Count("sent") > 0);
}

}  // namespace

namespace {

TEST_F(QtMenus, TheWindowMenuIsUpToDateWhenItOpens) {
    Run("menu -window main -no-msgs -position 1 -type windows-menu Window");
    QtFrame& m = Main();
    (void)BarOn(m, 4);
    QMenuBar* bar = MainWindow()->menuBar();
    QAction* window = Named(bar, "Window");
    ASSERT_NE(window, nullptr);
    // Its entries changed after it was put in the bar.
    gui_state().window_menu.push_back({"Late entry", 0, false});
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(window).center());
    ASSERT_SOON(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QStringList texts;
    for (const QAction* a : popup->actions()) texts << (a->isChecked() ? "*" : "") + a->text();
    ASSERT_GE(texts.size(), 7);
    EXPECT_EQ(texts.mid(0, 4), (QStringList{"&Cascade", "&Arrange Icons", "Tile &Horizontally", "Tile &Vertically"}));
    EXPECT_EQ(texts.last(), "Late entry");
    // Opened from the main frame: its entry carries the check.
    EXPECT_TRUE(texts.at(5).startsWith("*")) << texts.join(",").toStdString();
    popup->close();
}

}  // namespace

namespace {

TEST_F(QtMenus, AChoiceMayTakeAwayTheMenuItCameFrom) {
    Run("menu -menulist MainFile -no-msgs -label Rebind menu -window main -menulist Plain");
    Run("menu -menulist Plain -no-msgs -label Gone unmenu -menulist Plain Gone");
    Run("menu -menulist Plain -no-msgs -label Stays echo stays");
    QtFrame& m = Main();
    (void)BarOn(m, 4);
    QMenuBar* bar = MainWindow()->menuBar();
    // From the popup, an item whose script rebuilds the bar (its popup goes).
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(Named(bar, "&File")).center());
    ASSERT_SOON(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QAction* rebind = Named(popup, "Rebind");
    ASSERT_NE(rebind, nullptr);
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(rebind).center());
    ASSERT_SOON(Texts(bar) == (QStringList{"Gone", "Stays"}));
    // From the bar, an item whose script removes it.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(Named(bar, "Gone")).center());
    ASSERT_SOON(Texts(bar) == QStringList{"Stays"});
    pump_events();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(Named(bar, "Stays")).center());
    ASSERT_SOON(Count("stays") == 1);
}

}  // namespace
