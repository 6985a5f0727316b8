// The test program's one application, offscreen, made before the first
// test and ended after the last; and what its making promises.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QStyle>

#include "qt_support.h"
#include "support/native/qt_test_app.h"

namespace {
QtTestApplication& app = QtTestApplication::add("platform_qt_tests");
}  // namespace

QtNative& qt() { return app.native(); }

TEST(QtInstall, InstallsTheSeamWithOneLookOnEveryMachine) {
    EXPECT_EQ(&native(), &qt());
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), "DejaVu Sans");
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
}
