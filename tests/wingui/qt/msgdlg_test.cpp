// The message dialog on the real window system, offscreen: an ordinary
// dialog window of the program (never kept above others) with the logo as
// its own icon and a picture repeated behind it; the message is shown
// black on light grey and can be neither focused nor typed into; Escape
// gives Cancel, and the owner took no input meanwhile.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>

#include "qt_frames_fixture.h"
#include "wingui/items/msgdlg.h"

namespace {

struct Owner : NativeEvents {
    int commands = 0;
    bool on_command(int, int, NativeWnd) override {
        ++commands;
        return true;
    }
};

// The window, or the client inside it, that fills itself with a picture.
bool shows_picture(QWidget* dlg) {
    auto textured = [](QWidget* w) {
        return w->autoFillBackground() && !w->palette().brush(QPalette::Window).texture().isNull();
    };
    if (textured(dlg)) return true;
    for (QWidget* c : dlg->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (textured(c)) return true;
    return false;
}

TEST(QtMessageDialog, AnOrdinaryModalWindowWithItsOwnIconAndAMessageThatCannotBeTouched) {
    init_state().library_dir = OV_SOURCE_LIB_DIR;
    Owner owner_events;
    NativeCreate oc;
    oc.kind = NativeKind::top_level;
    oc.text = "owner";
    const NativeWnd owner = qt().create(oc);
    qt().set_events(owner, &owner_events);
    qt().set_geometry(owner, {50, 50, 650, 450});
    const NativeImage owner_icon = qt().load_image(std::string(OV_SOURCE_LIB_DIR) + "/icons/compose.svg", {});
    qt().set_image(owner, owner_icon);
    const qint64 owner_icon_key = qt().widget(owner)->windowIcon().cacheKey();
    const qint64 app_icon_key = QApplication::windowIcon().cacheKey();
    NativeCreate bc;
    bc.kind = NativeKind::button;
    bc.parent = owner;
    bc.control_id = 77;
    bc.text = "Outside";
    const NativeWnd outside = qt().create(bc);
    qt().set_geometry(outside, {10, 10, 110, 40});
    qt().show(owner, SHOW_NORMAL);

    OMessageDialog d(owner, "Login", "The server did not answer.\nTry again later.");
    ASSERT_TRUE(d.SetBackground(MessageDialogPicture(0)));
    UserSteps user;
    user.Then("the dialog is up", [&] { return d.Wnd() != 0 && qt().is_visible(d.Wnd()); }, [&] {
        QWidget* dlg = qt().widget(d.Wnd());
        keep_screenshot(dlg, "message-dialog");
        EXPECT_EQ(dlg->windowTitle(), "Login");
        EXPECT_TRUE(dlg->windowFlags() & Qt::Dialog);
        EXPECT_FALSE(dlg->windowFlags() & Qt::WindowStaysOnTopHint) << "modal for the program only";
        EXPECT_FALSE(dlg->windowIcon().isNull()) << "the logo";
        EXPECT_NE(dlg->windowIcon().cacheKey(), owner_icon_key);
        EXPECT_EQ(qt().widget(owner)->windowIcon().cacheKey(), owner_icon_key) << "the owner keeps its icon";
        EXPECT_EQ(QApplication::windowIcon().cacheKey(), app_icon_key) << "and so does the program";
        EXPECT_TRUE(shows_picture(dlg));

        auto* text = dlg->findChild<QPlainTextEdit*>("736");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->toPlainText(), "The server did not answer.\nTry again later.");
        EXPECT_FALSE(text->isEnabled());
        EXPECT_TRUE(text->isReadOnly());
        const QPalette pal = text->palette();
        EXPECT_EQ(pal.color(QPalette::Disabled, QPalette::Text), QColor(Qt::black));
        EXPECT_EQ(pal.color(QPalette::Disabled, QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
        // Neither a click nor the keyboard reaches it.
        QTest::mouseClick(text->viewport(), Qt::LeftButton);
        QTest::keyClicks(text, "typed");
        QTest::keyClick(dlg->windowHandle(), Qt::Key_Tab);
        QTest::mouseClick(qt().widget(outside), Qt::LeftButton);
    });
    user.Then("OK keeps the focus", [&] { return qt().focus() == d.Control(ID_OK); }, [&] {
        EXPECT_EQ(qobject_cast<QPlainTextEdit*>(qt().widget(d.Control(IDC_MESSAGE_TEXT)))->toPlainText(),
                  "The server did not answer.\nTry again later.");
        QTest::keyClick(qt().widget(d.Control(ID_OK)), Qt::Key_Escape);
    });
    user.stuck = [&] { d.EndDialog(-5); };
    EXPECT_EQ(d.DoModal(), ID_CANCEL);
    EXPECT_TRUE(user.Finished()) << testing::PrintToString(user.done);
    EXPECT_EQ(owner_events.commands, 0) << "the owner took no input while the dialog was up";
    EXPECT_EQ(qt().widget(owner)->windowIcon().cacheKey(), owner_icon_key);

    qt().set_events(owner, nullptr);
    qt().destroy(owner);
    qt().free_image(owner_icon);
    init_state().library_dir.clear();
}

}  // namespace
