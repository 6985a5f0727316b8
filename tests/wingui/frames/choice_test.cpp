// The engine's questions in prompt frames on the window system in memory:
// which frame a question gets, what the user's picks, keys and buttons
// answer, the file dialog behind "Browse", the message choice's lines, and
// the list's width.
#include "wingui/frames/choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guiapi_fixture.h"
#include "shell/ask.h"
#include "shell/var_effects.h"
#include "wingui/items/edit.h"
#include "wingui/items/listbox.h"
#include "wingui/items/static.h"
#include "wingui/items/winedit.h"

namespace {

class Choice : public GuiApiTest {
protected:
    void SetUp() override {
        GuiApiTest::SetUp();
        register_ask_commands();
        main = &MakeMain();
    }

    // The prompt frame that is up; null when none.
    static OChoiceFrame* Up() {
        for (OFrame* f : gui_state().frames)
            if (auto* c = dynamic_cast<OChoiceFrame*>(f); c && c->IsShown()) return c;
        return nullptr;
    }
    static OListChoiceFrame* ListUp() { return dynamic_cast<OListChoiceFrame*>(Up()); }
    NativeWnd Item(int id) const {
        OChoiceFrame* f = Up();
        if (!f || !f->root_pane) return 0;
        WinItem* item = f->root_pane->FindChildById(id);
        return item ? item->GetWnd() : 0;
    }
    void Press(int id) { fake.post_click(Item(id)); }
    void Type(const std::string& text) {
        OChoiceFrame* f = Up();
        ASSERT_NE(f, nullptr);
        native().select_text(f->answer_field->GetWnd(), 0, -1);
        fake.user_type(f->answer_field->GetWnd(), text);
    }
    void Key(int vk, NativeWnd target = 0) {
        OChoiceFrame* f = Up();
        ASSERT_NE(f, nullptr);
        fake.post_key(target ? target : f->window->wnd, NativeKey{vk, 0, true, {}});
    }
    // Runs `step` as the user's hand once the next prompt frame is up.
    void Then(std::function<void()> step) { fake.loop_steps.push_back(std::move(step)); }

    TestFrame* main = nullptr;
};

// ask -i with choices: the list prompt, and every way out of it.
TEST_F(Choice, AskWithChoicesShowsAListAndTheUsersPickSetsTheVariable) {
    struct Row {
        const char* what;
        std::function<void()> user;
        int status;
        const char* value;   // null: unchanged
    };
    const Row rows[] = {
        {"b selected, OK", [this] {
             fake.user_select(ListUp()->list->GetWnd(), {1});
             Press(CHOICE_ID_LIST_OK);
         }, 0, "b"},
        {"c double-clicked", [this] { fake.user_double_click(ListUp()->list->GetWnd(), 2); }, 0, "c"},
        {"a typed answer, Return", [this] {
             Type("zed");
             Key(VK_RETURN, Up()->answer_field->GetWnd());
         }, 0, "zed"},
        {"the default kept, OK", [this] { Press(CHOICE_ID_LIST_OK); }, 0, "a"},
        {"Cancel", [this] {
             fake.user_select(ListUp()->list->GetWnd(), {1});
             Press(CHOICE_ID_LIST_CANCEL);
         }, -1, nullptr},
        {"Escape", [this] {
             fake.user_select(ListUp()->list->GetWnd(), {1});
             Key(VK_ESCAPE);
         }, -1, nullptr},
        {"the close box", [this] { Up()->window->on_close(); }, -1, nullptr},
        {"a double click below the lines", [this] { fake.user_double_click(ListUp()->list->GetWnd(), -1); },
         -1, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_EQ(set_var("v", "=", "before"), 0);
        std::vector<std::string> shown;
        std::string prompt;
        bool browse_shown = true, field_shown = false;
        Then([&] {
            OListChoiceFrame* f = ListUp();
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->type, FT_LIST_CHOICE);
            EXPECT_EQ(f->parent_frame, main);
            EXPECT_TRUE(f->IsModal());
            for (int i = 0; i < f->list->GetCount(); ++i) shown.push_back(f->list->GetText(i));
            prompt = f->prompt_label->Text();
            browse_shown = native().is_visible(Item(CHOICE_ID_LIST_BROWSE));
            field_shown = native().is_visible(f->answer_field->GetWnd());
            r.user();
        });
        EXPECT_EQ(main->ExecCommand("ask -i v Pick a b c", 0), r.status);
        EXPECT_EQ(shown, (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_EQ(prompt, "Pick");
        EXPECT_FALSE(browse_shown) << "no file question, no Browse";
        EXPECT_TRUE(field_shown) << "a free answer may be typed";
        EXPECT_STREQ(get_var("v"), r.value ? r.value : "before");
        EXPECT_EQ(Up(), nullptr) << "the prompt is gone";
        EXPECT_TRUE(fake.loop_steps.empty());
        EXPECT_EQ(gui_state().modal_window, nullptr);
    }
}

// A list that must be picked from has no answer field, and OK without a
// line picked is refused until one is.
TEST_F(Choice, AListThatMustBePickedFromTakesOnlyALine) {
    ASSERT_EQ(set_var("v", "=", "before"), 0);
    bool field_shown = true;
    int beeps_after_ok = 0;
    bool still_up = false;
    Then([&] {
        OListChoiceFrame* f = ListUp();
        ASSERT_NE(f, nullptr);
        field_shown = native().is_visible(f->answer_field->GetWnd());
        f->list->ClearSelection();
        const int beeps = fake.beeps;
        ASSERT_TRUE(f->OnCommand(CHOICE_ID_LIST_OK, NC_CLICKED, 0));
        beeps_after_ok = fake.beeps - beeps;
        still_up = f->IsShown();
        fake.user_select(f->list->GetWnd(), {2});
        Press(CHOICE_ID_LIST_OK);
    });
    EXPECT_EQ(main->ExecCommand("ask -m -i v Pick a b c", 0), 0);
    EXPECT_FALSE(field_shown);
    EXPECT_EQ(beeps_after_ok, 1);
    EXPECT_TRUE(still_up);
    EXPECT_STREQ(get_var("v"), "c");
}

// Several selections: an extended list, the picks joined with blanks.
TEST_F(Choice, SeveralPicksAreJoined) {
    bool multi = false;
    Then([&] {
        OListChoiceFrame* f = ListUp();
        ASSERT_NE(f, nullptr);
        multi = f->list->IsMultiSelect();
        fake.user_select(f->list->GetWnd(), {0, 2});
        Press(CHOICE_ID_LIST_OK);
    });
    EXPECT_EQ(main->ExecCommand("ask -M -i v Pick a b c", 0), 0);
    EXPECT_TRUE(multi);
    EXPECT_STREQ(get_var("v"), "a c");
}

// Which frame a question gets.
TEST_F(Choice, TheQuestionDecidesTheFrame) {
    struct Row {
        const char* what;
        strvec choices;
        const char* deflt;
        std::uint32_t flags;
        int type;
        std::string field;   // the answer field's text when it comes up
    };
    const Row rows[] = {
        {"no choices", {}, nullptr, 0, FT_INPUT, ""},
        {"one choice equal to the default", {"x"}, "x", 0, FT_INPUT, "x"},
        {"one choice, no default", {"x"}, nullptr, 0, FT_INPUT, "x"},
        {"one choice unlike the default", {"x"}, "y", 0, FT_LIST_CHOICE, "y"},
        {"two choices", {"x", "y"}, nullptr, 0, FT_LIST_CHOICE, ""},
        {"confirmed afterwards", {}, "typed", CHOOSE_CONFIRM, FT_SELECTION, "typed"},
        {"messages", {"1-2"}, nullptr, CHOOSE_MESSAGE, FT_MESSAGE_CHOICE, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        int type = -1;
        std::string field;
        OFrame* parent = nullptr;
        Then([&] {
            OChoiceFrame* f = Up();
            ASSERT_NE(f, nullptr);
            type = f->type;
            field = f->answer_field->GetText();
            parent = f->parent_frame;
            Press(f->type == FT_SELECTION ? CHOICE_ID_SELECTION_CANCEL
                  : f->type == FT_INPUT   ? CHOICE_ID_INPUT_CANCEL
                                          : CHOICE_ID_LIST_CANCEL);
        });
        std::string answer = "kept";
        EXPECT_EQ(gui_choose_one(answer, "Q", r.deflt, r.choices, r.flags), -1);
        EXPECT_EQ(type, r.type);
        EXPECT_EQ(field, r.field);
        EXPECT_EQ(parent, r.type == FT_MESSAGE_CHOICE ? nullptr : main) << "a message choice has no parent";
        EXPECT_EQ(answer, "kept");
    }
}

// The input and the selection frames: each button's answer.
TEST_F(Choice, InputAndSelectionButtonsAnswer) {
    struct Row {
        const char* what;
        std::uint32_t flags;
        int button;
        int result;
        const char* answer;
    };
    const Row rows[] = {
        {"input OK", 0, CHOICE_ID_INPUT_OK, 0, "typed"},
        {"input Cancel", 0, CHOICE_ID_INPUT_CANCEL, -1, "kept"},
        {"selection OK", CHOOSE_CONFIRM, CHOICE_ID_SELECTION_OK, 0, "typed"},
        {"Retry: the typed text, 1", CHOOSE_CONFIRM, CHOICE_ID_SELECTION_RETRY, 1, "typed"},
        {"Omit: nothing, 0", CHOOSE_CONFIRM, CHOICE_ID_SELECTION_OMIT, 0, ""},
        {"selection Cancel", CHOOSE_CONFIRM, CHOICE_ID_SELECTION_CANCEL, -1, "kept"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Then([&] {
            Type("typed");
            Press(r.button);
        });
        std::string answer = "kept";
        EXPECT_EQ(gui_choose_one(answer, "Which?", nullptr, {}, r.flags), r.result);
        EXPECT_EQ(answer, r.answer);
    }
}

// "Browse" appears only for a file question that offers choices; in an
// input prompt it asks the file dialog, whose path is the answer.
TEST_F(Choice, BrowseAnswersWithTheFileDialogsPath) {
    const std::string chosen = dir.path() + "/a b.txt";
    fake.file_answers.push_back({chosen});
    bool browse_shown = false;
    Then([&] {
        browse_shown = native().is_visible(Item(CHOICE_ID_INPUT_BROWSE));
        Type("not this");
        Press(CHOICE_ID_INPUT_BROWSE);
    });
    std::string answer;
    EXPECT_EQ(gui_choose_one(answer, "Attach:", nullptr, {}, CHOOSE_FILE_LIST), 0);
    EXPECT_TRUE(browse_shown);
    EXPECT_EQ(answer, chosen);
    ASSERT_EQ(fake.file_queries.size(), 1u);
    EXPECT_EQ(fake.file_queries[0].title, "Attach:");

    // Browse in a list, then Cancel in the dialog: no answer.
    fake.file_queries.clear();
    Then([&] { Press(CHOICE_ID_LIST_BROWSE); });
    answer = "kept";
    EXPECT_EQ(gui_choose_one(answer, "Attach:", nullptr, {"x", "y"}, CHOOSE_FILE_LIST), -1);
    EXPECT_EQ(fake.file_queries.size(), 1u);
    EXPECT_EQ(answer, "kept");
}

// The file dialog: "Executable files" go by the permission (the seam's
// filter), never by a name pattern; the folder-removal prompt titles it.
TEST_F(Choice, TheFileSelectionAsksTheDialog) {
    ASSERT_EQ(set_var("__ask_folder_remove", "=", "Folder to remove:"), 0);
    struct Row {
        const char* prompt;
        std::uint32_t flags;
        const char* title;
        bool executables;
    };
    const Row rows[] = {
        {"Program:", CHOOSE_FILE | CHOOSE_EXECUTABLES, "Program:", true},
        {"Any file:", CHOOSE_FILE, "Any file:", false},
        {"Folder to remove:", CHOOSE_FILE, "Remove Mail Folder", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.prompt);
        fake.file_queries.clear();
        std::string answer;
        EXPECT_EQ(gui_choose_one(answer, r.prompt, nullptr, {}, r.flags), -1);
        ASSERT_EQ(fake.file_queries.size(), 1u);
        const NativeFileQuery& q = fake.file_queries[0];
        EXPECT_EQ(q.title, r.title);
        EXPECT_EQ(q.executables, r.executables);
        for (const NativeFileFilter& f : q.filters)
            for (const std::string& p : f.patterns) EXPECT_EQ(p.find(".exe"), std::string::npos) << p;
    }
}

// The list is as wide as its longest line; ask_list_width narrows it only
// with a number above 10 and below that width.
TEST_F(Choice, AskListWidthNarrowsOnlyWithinItsBounds) {
    const std::string sixty(60, 'w');
    struct Row {
        const char* width;   // null: unset
        strvec choices;
        int columns;
    };
    const Row rows[] = {
        {nullptr, {sixty, "b"}, 60},
        {"8", {sixty, "b"}, 60},
        {"10", {sixty, "b"}, 60},
        {"40", {sixty, "b"}, 40},
        {"40", {"short", "b"}, 5},
        {"wide", {sixty, "b"}, 60},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.width ? r.width : "unset");
        if (r.width) ASSERT_EQ(set_var("ask_list_width", "=", r.width), 0);
        else (void)unset_var(OptionListId::set_options, "ask_list_width");
        int columns = -1;
        Then([&] {
            columns = ListUp()->list->columns;
            Press(CHOICE_ID_LIST_CANCEL);
        });
        std::string answer;
        (void)gui_choose_one(answer, "Pick", nullptr, r.choices, 0);
        EXPECT_EQ(columns, r.columns);
    }
}

// The message choice: a line for each message of the list in the choice's
// own summary format, the engine's format untouched; its answer is a
// message number.
TEST_F(Choice, TheMessageChoiceShowsSummariesAndAnswersANumber) {
    ASSERT_EQ(set_var("summary_fmt", "=", "ENGINE %s"), 0);
    const std::string engine_format = var_words().summary_fmt;
    ASSERT_EQ(engine_format, "ENGINE %s");
    std::vector<std::string> lines;
    std::string field;
    int selected = -1;
    Then([&] {
        auto* f = dynamic_cast<OMessageChoiceFrame*>(Up());
        ASSERT_NE(f, nullptr);
        for (int i = 0; i < f->list->GetCount(); ++i) lines.push_back(f->list->GetText(i));
        field = f->answer_field->GetText();
        selected = f->list->GetSelectedIndex();
        fake.user_select(f->list->GetWnd(), {2});
        Press(CHOICE_ID_LIST_OK);
    });
    std::string answer;
    EXPECT_EQ(gui_choose_one(answer, "Which message?", "3", {"2-4"}, CHOOSE_MESSAGE | CHOOSE_MUST_PICK), 0);
    ASSERT_EQ(lines.size(), 3u);
    const char* subjects[] = {"delta", "charlie", "bravo"};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(std::atoi(lines[i].c_str()), static_cast<int>(i) + 2) << lines[i];
        EXPECT_NE(lines[i].find(subjects[i]), std::string::npos) << lines[i];
        EXPECT_EQ(lines[i].find("ENGINE"), std::string::npos) << "not the engine's format: " << lines[i];
    }
    EXPECT_EQ(field, "3") << "the default shows as its number";
    EXPECT_EQ(selected, 1) << "and its line is selected";
    EXPECT_EQ(answer, "4");
    EXPECT_EQ(var_words().summary_fmt, engine_format);
}

// ask -l: the message prompt over the list given, its first message the
// default; the variable takes the number of the message picked.
TEST_F(Choice, AskForAMessageSetsItsNumber) {
    struct Row {
        const char* what;
        std::vector<int> pick;   // empty: the default stays
        const char* value;
    };
    const Row rows[] = {
        {"the fourth picked", {2}, "4"},
        {"the default kept", {}, "2"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        int type = -1, selected = -1;
        Then([&] {
            OListChoiceFrame* f = ListUp();
            ASSERT_NE(f, nullptr);
            type = f->type;
            selected = f->list->GetSelectedIndex();
            if (!r.pick.empty()) fake.user_select(f->list->GetWnd(), r.pick);
            Press(CHOICE_ID_LIST_OK);
        });
        EXPECT_EQ(main->ExecCommand("ask -l v Which 2-4", 0), 0);
        EXPECT_EQ(type, FT_MESSAGE_CHOICE);
        EXPECT_EQ(selected, 0);
        EXPECT_STREQ(get_var("v"), r.value);
    }
}

// The front end's line question is the input frame; a hidden one types
// into a password field that keeps nothing afterwards.
TEST_F(Choice, PromptsAskInTheInputFrame) {
    bool password = false;
    OWinEdit* field = nullptr;
    Then([&] {
        OChoiceFrame* f = Up();
        ASSERT_NE(f, nullptr);
        field = f->answer_field;
        password = field->IsPassword();
        Type("s3cret");
        Press(CHOICE_ID_INPUT_OK);
    });
    EXPECT_EQ(gui_prompt("Password: ", "", PROMPT_HIDDEN), std::optional<std::string>("s3cret"));
    EXPECT_TRUE(password);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetText(), "") << "the field forgot the password";

    std::string shown;
    Then([&] {
        shown = Up()->answer_field->GetText();
        Key(VK_ESCAPE);
    });
    EXPECT_EQ(gui_prompt("Name: ", "Ann", 0), std::nullopt);
    EXPECT_EQ(shown, "Ann");
}

// A prompt whose loop ends without the user (its parent frame goes, the
// program ends) answers nothing.
TEST_F(Choice, APromptThatGoesWithoutTheUserAnswersNothing) {
    Then([&] { Up()->Destroy(); });
    std::string answer = "kept";
    EXPECT_EQ(gui_choose_one(answer, "Pick", nullptr, {"a", "b"}, 0), -1);
    EXPECT_EQ(answer, "kept");
    // Nothing typed and nothing delivered: the loop just ends.
    EXPECT_EQ(gui_choose_one(answer, "Name", nullptr, {}, 0), -1);
    EXPECT_EQ(Up(), nullptr);
}

}  // namespace
