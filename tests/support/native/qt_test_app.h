#pragma once
// The one application of a test program that runs on the toolkit: made
// before the first test (offscreen, unless QT_QPA_PLATFORM names another
// platform), ended after the last.  A program names
// it once:
//     QtTestApplication& app = QtTestApplication::add("program_tests");

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/qt/qt_install.h"

class QtTestApplication : public ::testing::Environment {
public:
    static QtTestApplication& add(const char* program) {
        auto* app = new QtTestApplication(program);
        ::testing::AddGlobalTestEnvironment(app);
        return *app;
    }
    void SetUp() override {
        // Offscreen unless the run names a platform (xcb under an Xvfb).
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        installed_ = std::make_unique<QtInstall>(argc_, argv_);
    }
    void TearDown() override { installed_.reset(); }
    [[nodiscard]] QtNative& native() { return installed_->native(); }

private:
    explicit QtTestApplication(const char* program) : name_(program) { argv_[0] = name_.data(); }
    std::string name_;
    int argc_ = 1;
    char* argv_[2] = {nullptr, nullptr};
    std::unique_ptr<QtInstall> installed_;
};
