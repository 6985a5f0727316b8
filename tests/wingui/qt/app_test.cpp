// The test program's one application, offscreen, made before the first
// test and ended after the last.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/qt/qt_install.h"
#include "qt_frames_fixture.h"

namespace {

QtInstall* installed = nullptr;

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "wingui_qt_tests";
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
