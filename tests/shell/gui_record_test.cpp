// The recording front end the engine's tests run against: questions are
// answered from the script in order, a question the script cannot answer
// fails the test instead of waiting, and every call is written down.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/gui_fake.h"
#include "syncstore/sync_scenario.h"

namespace {

TEST(GuiRecord, AnswersEachKindFromItsOwnQueueInOrder) {
    GuiFake gui;
    GuiScript& s = gui.rec().script;
    s.confirm = {2, 1};
    s.choose_one = {{0, "beta"}, {-1, ""}};
    s.prompt = {std::string("shown")};
    s.hidden_prompt = {std::string("secret")};

    EXPECT_EQ(gui_confirm(0, "first?"), 2);
    std::string answer;
    EXPECT_EQ(gui_choose_one(answer, "Which", nullptr, {"alpha", "beta"}, 0), 0);
    EXPECT_EQ(answer, "beta");
    EXPECT_EQ(gui_prompt("Password:", "", PROMPT_HIDDEN), std::optional<std::string>("secret"));
    EXPECT_EQ(gui_prompt("Name:", "x", 0), std::optional<std::string>("shown"));
    EXPECT_EQ(gui_confirm(0, "second?"), 1);
    EXPECT_EQ(gui_choose_one(answer, "Again", "alpha", {"alpha"}, 0), -1);
    EXPECT_TRUE(s.used_up());

    std::vector<std::string> seen;
    for (const GuiCall& c : gui.rec().calls) seen.push_back(c.text());
    EXPECT_EQ(seen, (std::vector<std::string>{
                        R"x(confirm("0", "first?"))x",
                        R"x(choose_one("Which", "(null)", "0x0", "alpha", "beta"))x",
                        R"x(hidden_prompt("Password:", "", "0x1"))x",
                        R"x(prompt("Name:", "x", "0x0"))x",
                        R"x(confirm("0", "second?"))x",
                        R"x(choose_one("Again", "alpha", "0x0", "alpha"))x",
                    }));
    EXPECT_EQ(gui.rec().questions, (std::vector<std::string>{"first?", "second?"}));
}

// Each question without an answer in the script: the failure names it, and
// the engine gets the answer of no one there.
TEST(GuiRecord, AQuestionTheScriptCannotAnswerFailsTheTest) {
    GuiFake gui;
    gui.rec().confirm_answer.reset();
    int confirmed = 0;
    EXPECT_NONFATAL_FAILURE(confirmed = gui_confirm(1, "Delete all?"), "Delete all?");
    EXPECT_EQ(confirmed, 4);
    std::string answer = "kept";
    int chosen = 0;
    EXPECT_NONFATAL_FAILURE(chosen = gui_choose_one(answer, "Folder", nullptr, {"a", "b"}, 0),
                            "choose_one(\"Folder\"");
    EXPECT_EQ(chosen, -1);
    EXPECT_EQ(answer, "kept");
    std::optional<std::string> line = "x";
    EXPECT_NONFATAL_FAILURE(line = gui_prompt("Password:", "", PROMPT_HIDDEN), "hidden_prompt");
    EXPECT_EQ(line, std::nullopt);
    std::vector<SyncPreviewRow> rows;
    bool ok = true;
    EXPECT_NONFATAL_FAILURE(ok = gui_sync_preview(rows), "sync_preview");
    EXPECT_FALSE(ok);
    int picked = 0;
    EXPECT_NONFATAL_FAILURE(picked = gui_sync_select({}), "sync_select");
    EXPECT_EQ(picked, -1);
}

// The standing confirm answer the older tests set still holds once the
// script is used up.
TEST(GuiRecord, StandingConfirmAnswerFollowsTheScript) {
    GuiFake gui;
    gui.rec().script.confirm = {2};
    gui.rec().confirm_answer = 1;
    EXPECT_EQ(gui_confirm(0, "a"), 2);
    EXPECT_EQ(gui_confirm(0, "b"), 1);
}

TEST(GuiRecord, KindIsSettableAndTheBlockingHookRunsTheTestsHook) {
    GuiFake gui;
    gui.rec().kind = FrontEndKind::windows;
    EXPECT_TRUE(gui_windows_up());
    gui.rec().kind = FrontEndKind::terminal;
    EXPECT_TRUE(gui_on_terminal());
    int seen = 0;
    gui.rec().on_blocking_hook = [&] { seen = gui.rec().blocking_hooks; };
    gui_blocking_hook();
    gui_blocking_hook();
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(gui.rec().calls_named("blocking_hook").size(), 2u);
}

}  // namespace
