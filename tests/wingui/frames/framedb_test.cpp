// The frame database: the names of the types, the update pass with its
// bounded restarts, and the opening of dialogs by type with their
// preconditions.
#include "wingui/frames/framedb.h"

#include <gtest/gtest.h>

#include "wingui/frames/frame_fixture.h"

namespace {

class FrameDb : public FrameTest {};

TEST_F(FrameDb, TypesAreFoundByNameWithoutRegardToCase) {
    struct Case {
        const char* name;
        int type;
    };
    for (const Case& c : {Case{"Main", 15}, Case{"main", 15}, Case{"COMPOPTIONS", 35}, Case{"Pinup Message", 23},
                          Case{"Signature", 58}, Case{"-x", 0}, Case{"", 0}, Case{"Mai", 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frame_db().FindType(c.name), c.type);
    }
}

// One pass gives every frame the pending bits with those of the call,
// then clears them; frames without their own folder follow the database's.
TEST_F(FrameDb, ThePassAppliesThePendingBitsOnce) {
    TestFrame& main = Main();
    TestFrame& follower = Shown(17);
    TestFrame& own = Shown(28, FF_OWN_FOLDER);
    main.update_bits.clear();
    follower.update_bits.clear();
    own.update_bits.clear();
    msg_folder* other = &folder_state().spool_folder;
    frame_db().AddUpdate(UB_ALIASES, other);
    frame_db().UpdateAll(UB_TITLES);
    EXPECT_EQ(main.update_bits, (std::vector<std::uint32_t>{UB_ALIASES | UB_TITLES}));
    EXPECT_EQ(follower.update_bits, main.update_bits);
    EXPECT_EQ(frame_db().Pending(), 0u);
    EXPECT_EQ(follower.pending, 0u);
    EXPECT_EQ(follower.folder, other);
    EXPECT_EQ(follower.folder_shown, other);
    EXPECT_EQ(own.folder, folder);
    // The main frame follows too, and the current folder is its folder.
    EXPECT_EQ(folder_state().current_folder, other);
    frame_db().UpdateAll(0);
    EXPECT_EQ(follower.update_bits.back(), 0u);
}

// A frame that ends the update makes the pass start again, at most three
// times; the last pass goes to its end.  An update asked for during the
// pass starts it again with the new bits instead of a pass inside it.
TEST_F(FrameDb, RestartsOfThePassAreBounded) {
    struct Case {
        const char* name;
        int end_updates;   // how often the first frame ends the update
        size_t first, second;   // passes each frame sees
    };
    for (const Case& c : {Case{"none", 0, 1, 1}, Case{"once", 1, 2, 1}, Case{"always", 1000, 4, 1}}) {
        SCOPED_TRACE(c.name);
        TestFrame& a = Shown(17);
        TestFrame& b = Shown(28);
        int left = c.end_updates;
        a.on_update = [&](TestFrame&) {
            if (left-- > 0) frame_db().EndUpdate();
        };
        a.update_bits.clear();
        b.update_bits.clear();
        frame_db().UpdateAll(0);
        EXPECT_EQ(a.update_bits.size(), c.first);
        EXPECT_EQ(b.update_bits.size(), c.second);
        a.on_update = nullptr;
        gui_state().exiting = true;
        a.Destroy();
        b.Destroy();
        gui_state().exiting = false;
    }
    TestFrame& a = Shown(17);
    bool asked = false;
    a.on_update = [&](TestFrame&) {
        if (!asked) {
            asked = true;
            frame_db().UpdateAll(UB_MY_HDR);
        }
    };
    a.update_bits.clear();
    frame_db().UpdateAll(UB_TITLES);
    EXPECT_EQ(a.update_bits, (std::vector<std::uint32_t>{UB_TITLES, UB_TITLES | UB_MY_HDR}));
}

// The update shows the folder's current message when the frame's folder
// changed, and drops a selection that names no message.
TEST_F(FrameDb, TheUpdateKeepsTheSelectionInTheFolder) {
    TestFrame& f = Shown(17, FF_OWN_FOLDER);
    folder->mf_group.mg_current = 2;
    f.folder_shown = nullptr;   // as after a change of folder
    frame_db().UpdateAll(0);
    EXPECT_EQ(f.selection, "3");
    f.selection = "2-4";
    frame_db().UpdateAll(0);
    EXPECT_EQ(f.selection, "2-4");
    f.selection = "9";
    frame_db().UpdateAll(0);
    EXPECT_EQ(f.selection, "");
}

// The preconditions of the named types, with their exact messages; a
// refused type opens nothing.
TEST_F(FrameDb, PreconditionsRefuseWithTheirMessages) {
    struct Case {
        const char* name;
        bool main_frame;
        const char* box;   // "" none
        int result;
    };
    const Case cases[] = {
        {"Attachments", true, "3|This dialog is only available from a Compose or Message Window", -1},
        {"CompAliases", true, "3|This dialog is only available from a Compose Window", -1},
        {"SearchReplace", true, "3|This dialog is only available from a Compose Window", -1},
        {"CompOptions", true, "3|This dialog is only available from a Compose Window", -1},
        {"Browser", true, "3|Cannot access address browser when disconnected.", -1},
        {"Search", false, "5|There is no open mail folder to search ", -1},
        {"Dates", false, "5|There is no open mail folder to search ", -1},
        {"About", false, "", -1},
        {"Compose", true, "", 0},
    };
    int made = 0;
    for (int type : {2, 3, 4, 21, 22, 27, 35, 54, 7})
        frame_db().RegisterMaker(type, {[&]() -> OFrame* {
                                            ++made;
                                            return nullptr;
                                        },
                                        nullptr});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen().boxes.clear();
        if (c.main_frame && !gui_state().main_frame) Main();
        if (!c.main_frame && gui_state().main_frame) {
            gui_state().exiting = true;
            gui_state().main_frame->Destroy();
            gui_state().exiting = false;
        }
        EXPECT_EQ(frame_db().OpenDialog(frame_db().FindType(c.name)), c.result);
        EXPECT_EQ(seen().boxes, *c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    }
    EXPECT_EQ(made, 0);
    // From a compose frame the compose types open.
    Main();
    TestFrame& compose = Shown(FT_COMPOSE);
    compose.MakeCurrent();
    seen().boxes.clear();
    EXPECT_EQ(frame_db().OpenDialog(frame_db().FindType("CompAliases")), 0);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(seen().boxes.empty());
}

// "Compose" makes no compose frame; it raises the one there is.
TEST_F(FrameDb, ComposeOnlyRaisesAnExistingFrame) {
    Main();
    EXPECT_EQ(frame_db().OpenDialog(FT_COMPOSE), 0);
    EXPECT_TRUE(frame_db().Frames(FT_COMPOSE).empty());
    TestFrame& compose = Shown(FT_COMPOSE, FF_HIDE_ON_CLOSE);
    (void)compose.Close();
    gui_state().main_frame->MakeCurrent();
    EXPECT_EQ(frame_db().OpenDialog(FT_COMPOSE), 0);
    EXPECT_TRUE(compose.IsShown());
    EXPECT_EQ(frame_db().Frames(FT_COMPOSE).size(), 1u);
}

// A frame that hides when closed is the one the next opening shows; the
// compose options frame, registered under another type, is found too.
TEST_F(FrameDb, AnOpenFrameOfTheTypeIsRaisedAgain) {
    Main();
    int made = 0;
    frame_db().RegisterMaker(17, {[&]() -> OFrame* {
                                      ++made;
                                      return new TestFrame(17, FF_HIDE_ON_CLOSE);
                                  },
                                  nullptr});
    EXPECT_EQ(frame_db().OpenDialog(17), 0);
    ASSERT_EQ(frame_db().Frames(17).size(), 1u);
    OFrame* vars = frame_db().Frames(17).front();
    EXPECT_TRUE(vars->IsShown());
    (void)vars->Close();
    EXPECT_FALSE(vars->IsShown());
    EXPECT_EQ(frame_db().OpenDialog(17), 0);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(vars->IsShown());

    TestFrame& compose = Shown(FT_COMPOSE);
    compose.owns = {6, 35};
    compose.MakeCurrent();
    frame_db().RegisterMaker(35, {[&]() -> OFrame* {
                                      ++made;
                                      return new TestFrame(6);
                                  },
                                  nullptr});
    EXPECT_EQ(frame_db().OpenDialog(35), 0);
    compose.MakeCurrent();
    EXPECT_EQ(frame_db().OpenDialog(35), 0);
    EXPECT_EQ(made, 2);
    ASSERT_EQ(frame_db().Frames(6).size(), 1u);
    EXPECT_EQ(frame_db().Frames(6).front()->parent_frame, &compose);
}

// An open modal frame is shown again and run modally: its result is the
// answer.
TEST_F(FrameDb, AnOpenModalFrameRunsAgain) {
    Main();
    TestFrame& modal = Shown(17, FF_MODAL | FF_HIDE_ON_CLOSE);
    (void)modal.Close();
    fake.post_key(modal.window->wnd, NativeKey{VK_ESCAPE, 0, true, {}});
    EXPECT_EQ(frame_db().OpenDialog(17), 1);
    EXPECT_FALSE(modal.IsShown());
}

// A dialog that runs to its end answers its result.
TEST_F(FrameDb, ARunDialogAnswersItsResult) {
    Main();
    frame_db().RegisterMaker(25, {nullptr, [] { return 4; }});
    EXPECT_EQ(frame_db().OpenDialog(25), 4);
    EXPECT_EQ(frame_db().OpenDialog(12), 0);   // a named type that opens nothing
}

TEST_F(FrameDb, ItemsAreFoundInTheCurrentFrameFirst) {
    TestFrame& main = Main();
    main.build = nullptr;
    auto* a = new TestFrame(17);
    a->build = [](TestFrame& f) { (void)f.Add(NativeKind::button, "A", 901); };
    a->Show();
    auto* b = new TestFrame(28);
    b->build = [](TestFrame& f) { (void)f.Add(NativeKind::button, "B", 901); };
    b->Show();
    b->MakeCurrent();
    ASSERT_NE(frame_db().FindItem(901), nullptr);
    EXPECT_EQ(native().text(frame_db().FindItem(901)->GetWnd()), "B");
    a->MakeCurrent();
    EXPECT_EQ(native().text(frame_db().FindItem(901)->GetWnd()), "A");
    EXPECT_EQ(frame_db().FindItem(902), nullptr);
}

}  // namespace
