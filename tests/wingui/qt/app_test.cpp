// The test program's one application, offscreen, made before the first
// test and ended after the last.
#include <gtest/gtest.h>

#include "qt_frames_fixture.h"
#include "support/native/qt_test_app.h"

namespace {
QtTestApplication& app = QtTestApplication::add("wingui_qt_tests");
}  // namespace

QtNative& qt() { return app.native(); }
