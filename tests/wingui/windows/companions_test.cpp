// The compose window's companions opened from a real compose window (one
// that the engine's mail command made): the options, the search frame and
// the aliases dialog reach its composition and its body.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "msgs/cmds/compose_actions.h"
#include "msgs/cmds/mail_cmd.h"
#include "msgs/compose/composition.h"
#include "shell/cmdline.h"
#include "wingui/frames/guiapi_fixture.h"
#include "wingui/items/button.h"
#include "wingui/items/labeltext.h"
#include "wingui/items/togglegrp.h"
#include "wingui/items/winedit.h"
#include "wingui/windows/compalias.h"
#include "wingui/windows/compopts.h"
#include "wingui/windows/compose.h"
#include "wingui/windows/srchrepl.h"
#include "wingui/windows/windows.h"
#include "wingui/windows/windows_state.h"

namespace {

class Companions : public GuiApiTest {
protected:
    void SetUp() override {
        GuiApiTest::SetUp();
        windows_state() = WindowsState{};
        init_state().library_dir = OV_SOURCE_LIB_DIR;
        register_mail_commands();
        register_compose_action_commands();
        const std::string tmp = dir.path() + "/tmp";
        ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
        ASSERT_EQ(set_var("tmpdir", "=", tmp), 0);
        ASSERT_EQ(set_var("user", "=", "tester"), 0);
        ASSERT_EQ(set_var("dead", "=", dir.path() + "/dead.ltr"), 0);
        windows_install();
        MakeMain();
        ov_engine().gui_mode = static_cast<int>(FrontEndKind::windows);
        ASSERT_EQ(cmd_line("mail -s hello bob@example.org", nullptr), 0) << pane;
        comp = comp_current();
        ASSERT_NE(comp, nullptr);
        compose = static_cast<OComposeFrame*>(comp->window);
        ASSERT_NE(compose, nullptr);
        compose->MakeCurrent();
    }
    void TearDown() override {
        while (comp_current()) free_composition();
        GuiApiTest::TearDown();
    }

    Composition* comp = nullptr;
    OComposeFrame* compose = nullptr;
};

TEST_F(Companions, OptionsSearchAndAliasesWorkOnTheComposeWindow) {
    ASSERT_EQ(FrameComposition(compose), comp);
    ASSERT_EQ(ComposeBody(compose), compose->Body());

    // Compose Options: a child of the compose window, on its composition.
    ASSERT_EQ(frame_db().OpenDialog(35), 0);
    auto* options = dynamic_cast<OCompOptionsFrame*>(frame_db().FindByParent(FT_COMP_OPTIONS, compose));
    ASSERT_NE(options, nullptr);
    OButton* receipt = options->options->GetButton(8);
    fake.post_click(receipt->GetWnd());
    while (fake.pump()) {
    }
    EXPECT_TRUE(comp->comp_flags2 & CF2_RETURN_RECEIPT);
    fake.user_type(options->log_field->GetWnd(), "outgoing.log");
    SyncCompOptionsOf(*compose);
    EXPECT_EQ(comp->log_file, "outgoing.log");

    // Search and Replace on the window's body.
    compose->MakeCurrent();
    compose->Body()->SetText("dear Bob, dear Al");
    ASSERT_EQ(frame_db().OpenDialog(FT_SEARCH_REPLACE), 0);
    auto* search = dynamic_cast<OSearchReplaceFrame*>(frame_db().Frames(FT_SEARCH_REPLACE).front());
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(search->replace_allowed);
    fake.user_type(search->search_field->field->GetWnd(), "DEAR");
    fake.user_type(search->replace_field->field->GetWnd(), "Hi");
    search->options->SetValue(OSearchReplaceFrame::kIgnoreCase);
    search->occurrence->SetValue(2);
    search->Replace();
    EXPECT_EQ(compose->Body()->GetText(), "Hi Bob, Hi Al");
    EXPECT_EQ(search->Notice(), "Replaced 2 occurrences.");

    // Choose Aliases runs from it (and closes at once in the fake).
    compose->MakeCurrent();
    EXPECT_EQ(frame_db().OpenDialog(FT_COMP_ALIASES), ID_CANCEL);

    // The options close with the compose window; the search frame stays
    // and has no body left to search.
    compose->Destroy();
    run_deferred();
    EXPECT_TRUE(frame_db().Frames(FT_COMP_OPTIONS).empty());
    search->Search();
    EXPECT_EQ(search->text_item, nullptr);
}

}  // namespace
