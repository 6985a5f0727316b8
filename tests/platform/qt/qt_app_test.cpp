// The test program's one application, offscreen, made before the first
// test and ended after the last; and what its making promises.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QStyle>

#include <cstdlib>

#include "platform/qt/qt_install.h"
#include "qt_support.h"

namespace {

QtInstall* installed = nullptr;

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "platform_qt_tests";
        static char* argv[] = {name, nullptr};
        installed = new QtInstall(argc, argv);
    }
    void TearDown() override {
        delete installed;
        installed = nullptr;
    }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

QtNative& qt() { return installed->native(); }

TEST(QtInstall, InstallsTheSeamWithOneLookOnEveryMachine) {
    EXPECT_EQ(&native(), &qt());
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), "DejaVu Sans");
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
}
