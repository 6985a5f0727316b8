#pragma once
// The frames' fixture with the windows' own front end installed, as the
// window program installs it.

#include <string>
#include <type_traits>

#include "frame_fixture.h"
#include "shell/startup_options.h"
#include "wingui/frames/guiapi.h"

class GuiApiTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        before_ = gui_front_end_install();
        ov_engine().gui_mode = static_cast<int>(FrontEndKind::windows_starting);
    }
    void TearDown() override {
        front_end_install(before_);
        FrameTest::TearDown();
    }

    // The main frame made through the front end, its output pane kept in
    // `pane`.
    TestFrame& MakeMain() { return MakeMainAs<TestFrame>(); }
    // The same with a frame kind of the test's own (made with no arguments).
    template <class F>
    F& MakeMainAs() {
        guiapi_set_output_pane([this](std::string_view text) { pane += text; });
        guiapi_set_main_frame_maker([this]() -> OFrame* {
            if constexpr (std::is_same_v<F, TestFrame>) return &Main();
            else return &MainAs<F>();
        });
        gui_create_main_window(CmdLineOptions{});
        return static_cast<F&>(*gui_state().main_frame);
    }
    [[nodiscard]] NativeWnd MainWnd() const { return gui_state().main_window->wnd; }

    std::string pane;
    const FrontEnd* before_ = nullptr;
};
