#pragma once
// Compose and message windows over the real engine, for the tests of their
// attachments: the commands that open them, the coders of the transfer
// encodings (library files), and the private temporary and detach
// directories inside the test's own directory.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "msgs/cmds/compose_actions.h"
#include "msgs/cmds/detach.h"
#include "msgs/cmds/display_cmds.h"
#include "msgs/cmds/mail_cmd.h"
#include "msgs/compose/composition.h"
#include "shell/pager.h"
#include "wingui/frames/guiapi_fixture.h"
#include "wingui/windows/compose.h"
#include "wingui/windows/msgwin.h"
#include "wingui/windows/windows.h"
#include "wingui/windows/windows_state.h"

class AttachWindowsFixture : public GuiApiTest {
protected:
    void SetUp() override {
        GuiApiTest::SetUp();
        windows_state() = WindowsState{};
        init_state().library_dir = OV_SOURCE_LIB_DIR;
        register_mail_commands();
        register_compose_action_commands();
        register_display_commands();
        tmp = dir.path() + "/tmp";
        detach = dir.path() + "/detach";
        ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
        ASSERT_EQ(set_var("tmpdir", "=", tmp), 0);
        keep_env("TMPDIR", dir.path());
        ASSERT_EQ(set_var("detach_dir", "=", detach), 0);
        clear_detach_dir();
        ASSERT_EQ(set_var("user", "=", "tester"), 0);
        ASSERT_EQ(set_var("hostname", "=", "home.example"), 0);
        ASSERT_EQ(set_var("nosave"), 0);
        windows_install();
        (void)MakeMain();
        pager_install_window_rows();
        PagerWindowMakers& makers = pager_window_makers();
        makers.message_window = [this, make = makers.message_window](bool pinned) {
            made_ = make(pinned);
            return made_;
        };
        ov_engine().gui_mode = static_cast<int>(FrontEndKind::windows);
    }
    void TearDown() override {
        while (comp_current()) free_composition();
        (void)pager_install_gui_table(nullptr);
        pager_window_makers().message_window = nullptr;
        clear_detach_dir();
        GuiApiTest::TearDown();
    }

    // A new composition in its compose window.
    OComposeFrame& Compose() {
        EXPECT_EQ(cmd_line("mail -s 'with files' bob@example.org", nullptr), 0) << pane;
        Composition* c = comp_current();
        EXPECT_NE(c, nullptr);
        return *static_cast<OComposeFrame*>(c->window);
    }

    std::string tmp, detach;
    OPagerFrame* made_ = nullptr;  // the last message window made
};
