// The help window on the real window system, offscreen: the library's
// pages shown at their anchors, links followed between the help's own
// pages and refused out of it, Escape closing it, and under a modal dialog
// a window of the dialog's (which the dialog's modality leaves usable).
#include <gtest/gtest.h>

#include <QDialog>
#include <QFileInfo>
#include <QTextBrowser>
#include <QTimer>

#include "qt_frames_fixture.h"

namespace {

QTextBrowser* help_window() {
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("help_window") && w->isVisible()) return qobject_cast<QTextBrowser*>(w);
    return nullptr;
}

std::string page_of(const QTextBrowser* b) {
    return QFileInfo(b->source().toLocalFile()).fileName().toStdString() + "#" + b->source().fragment().toStdString();
}

TEST(QtHelpWindow, ShowsPagesAtTheirAnchorsAndFollowsOnlyItsOwnLinks) {
    const std::string lib = OV_SOURCE_LIB_DIR;
    ASSERT_TRUE(qt().show_help_page(0, lib + "/ovui/index.html", "keywords"));
    QTextBrowser* help = help_window();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(page_of(help), "index.html#keywords");
    EXPECT_TRUE(help->toPlainText().contains(QStringLiteral("Mail Aliases")));
    keep_screenshot(help, "keywords");

    struct Row {
        const char* link;
        const char* then;   // the page shown after it
    };
    const Row rows[] = {
        {"reading.html#sort", "reading.html#sort"},
        {"#printing", "reading.html#printing"},
        {"http://example.org/help.html", "reading.html#printing"},
        {"../ovui.hlp", "reading.html#printing"},
        {"file:///etc/passwd", "reading.html#printing"},
        {"addresses.html", "addresses.html#"},
    };
    for (const Row& r : rows) {
        emit help->anchorClicked(QUrl(QString::fromUtf8(r.link)));
        EXPECT_EQ(page_of(help), r.then) << r.link;
    }
    keep_screenshot(help, "addresses");

    // Asked again, the one window shows the page asked for.
    ASSERT_TRUE(qt().show_help_page(0, lib + "/ovui/folders.html", "saving"));
    EXPECT_EQ(help_window(), help);
    EXPECT_EQ(page_of(help), "folders.html#saving");
    EXPECT_FALSE(qt().show_help_page(0, lib + "/ovui/no-such-page.html", ""));
    EXPECT_EQ(help_window(), help) << "a page that cannot be read leaves the window as it was";

    QTest::keyClick(help, Qt::Key_Escape);
    QTRY_VERIFY(help_window() == nullptr);
}

TEST(QtHelpWindow, UnderAModalDialogItIsTheDialogsWindow) {
    const std::string lib = OV_SOURCE_LIB_DIR;
    QDialog dialog;
    dialog.setModal(true);
    QWidget* parent = nullptr;
    bool shown = false;
    QTimer::singleShot(0, &dialog, [&] {
        shown = qt().show_help_page(0, lib + "/ovui/writing.html", "templates");
        if (QTextBrowser* help = help_window()) {
            parent = help->parentWidget();
            EXPECT_TRUE(help->isWindow());
            keep_screenshot(help, "templates");
        }
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(shown);
    EXPECT_EQ(parent, &dialog);
}

}  // namespace
