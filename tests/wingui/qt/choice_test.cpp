// The engine's questions in prompt frames on the real window system: the
// list prompt of "ask" picked with the mouse, Escape in the prompts, the
// Retry/Omit and input prompts typed into, and the file dialog behind
// "Browse".
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "qt_frames_fixture.h"
#include "shell/ask.h"
#include "wingui/frames/choice.h"
#include "wingui/items/listbox.h"
#include "wingui/items/winedit.h"

namespace {

// The test program's front end with the windows' own questions.
const FrontEnd& choice_front_end() {
    static const FrontEnd table = [] {
        FrontEnd t = qt_front_end();
        t.choose_one = choice_choose_one;
        t.prompt = choice_prompt;
        return t;
    }();
    return table;
}

OChoiceFrame* prompt_up() {
    for (OFrame* f : gui_state().frames)
        if (auto* c = dynamic_cast<OChoiceFrame*>(f); c && c->IsShown() && c->window && qt().is_visible(c->window->wnd))
            return c;
    return nullptr;
}

// The prompt is up and its window has the user's keys.
bool prompt_active() {
    OChoiceFrame* f = prompt_up();
    return f && QApplication::activeWindow() == frame_widget(*f);
}

QWidget* prompt_item(int id) {
    OChoiceFrame* f = prompt_up();
    if (!f || !f->root_pane) return nullptr;
    WinItem* item = f->root_pane->FindChildById(id);
    return item ? item_widget(item) : nullptr;
}

void press(int id) {
    auto* b = qobject_cast<QPushButton*>(prompt_item(id));
    ASSERT_NE(b, nullptr) << id;
    QTest::mouseClick(b, Qt::LeftButton);
}

QLineEdit* answer_widget() {
    OChoiceFrame* f = prompt_up();
    return f ? qobject_cast<QLineEdit*>(item_widget(f->answer_field)) : nullptr;
}

void type_answer(const QString& text) {
    QLineEdit* e = answer_widget();
    ASSERT_NE(e, nullptr);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

class QtChoice : public QtFrames {
protected:
    void SetUp() override {
        QtFrames::SetUp();
        register_ask_commands();
        front_end_install(&choice_front_end());
        main = &Main();
    }
    void TearDown() override {
        front_end_install(&qt_front_end());
        QtFrames::TearDown();
    }
    // Ends a prompt that the steps left up, so that a fault fails the test
    // instead of hanging it.
    static void Unstick(UserSteps& user) {
        user.stuck = [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
            if (OChoiceFrame* f = prompt_up()) f->flags |= FF_END_MODAL;
        };
    }

    QtFrame* main = nullptr;
};

TEST_F(QtChoice, AskShowsAListPromptAndTheLinePickedSetsTheVariable) {
    ASSERT_EQ(set_var("v", "=", "before"), 0);
    QStringList shown;
    UserSteps user;
    Unstick(user);
    user.Then("the list prompt is up", prompt_active, [&] {
        OChoiceFrame* f = prompt_up();
        auto* list = qobject_cast<QListWidget*>(prompt_item(CHOICE_ID_LIST));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(f->type, FT_LIST_CHOICE);
        for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
        keep_screenshot(frame_widget(*f), "list-prompt");
        const QRect b = list->visualItemRect(list->item(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, b.center());
    });
    user.Then("b is in the answer field", [] { return answer_widget() && answer_widget()->text() == "b"; },
              [] { press(CHOICE_ID_LIST_OK); });
    EXPECT_EQ(main->ExecCommand("ask -i v \"Pick\" a b c", 0), 0);
    EXPECT_TRUE(user.Finished()) << testing::PrintToString(user.done);
    EXPECT_EQ(shown, (QStringList{"a", "b", "c"}));
    EXPECT_STREQ(get_var("v"), "b");
    EXPECT_EQ(prompt_up(), nullptr);
    EXPECT_EQ(gui_state().modal_window, nullptr);
}

// Escape where the user's keys are (the list, the answer field) closes the
// modal prompt with Cancel: nothing is answered.
TEST_F(QtChoice, EscapeClosesAPromptWithCancel) {
    struct Row {
        const char* what;
        const char* command;
    };
    const Row rows[] = {
        {"the list prompt", "ask -i v Pick a b c"},
        {"the input prompt", "ask -i v Name"},
        {"a hidden input", "ask -n -i v Password"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_EQ(set_var("v", "=", "before"), 0);
        UserSteps user;
        Unstick(user);
        user.Then("the prompt is up", prompt_active, [] {
            if (QLineEdit* e = answer_widget(); e && e->isVisible()) type_answer("typed");
            QWidget* keys = QApplication::focusWidget();
            ASSERT_NE(keys, nullptr);
            QTest::keyClick(keys, Qt::Key_Escape);
        });
        EXPECT_EQ(main->ExecCommand(r.command, 0), -1);
        EXPECT_TRUE(user.Finished()) << testing::PrintToString(user.done);
        EXPECT_STREQ(get_var("v"), "before");
        EXPECT_EQ(prompt_up(), nullptr);
    }
}

// The input prompt answers what is typed with Return; the selection prompt
// answers Retry with the text and 1, Omit with nothing and 0.
TEST_F(QtChoice, TypedAnswersAndRetryOrOmit) {
    struct Row {
        const char* what;
        std::uint32_t flags;
        int button;   // 0: Return in the field
        int result;
        std::string answer;
    };
    const Row rows[] = {
        {"input, Return", 0, 0, 0, "typed here"},
        {"selection, Retry", CHOOSE_CONFIRM, CHOICE_ID_SELECTION_RETRY, 1, "typed here"},
        {"selection, Omit", CHOOSE_CONFIRM, CHOICE_ID_SELECTION_OMIT, 0, ""},
    };
    bool first = true;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        UserSteps user;
        Unstick(user);
        user.Then("the prompt is up", prompt_active, [&] {
            type_answer("typed here");
            if (first && r.flags & CHOOSE_CONFIRM) {
                keep_screenshot(frame_widget(*prompt_up()), "selection-prompt");
                first = false;
            }
            if (r.button) press(r.button);
            else QTest::keyClick(answer_widget(), Qt::Key_Return);
        });
        std::string answer = "kept";
        EXPECT_EQ(gui_choose_one(answer, "Which?", nullptr, {}, r.flags), r.result);
        EXPECT_TRUE(user.Finished()) << testing::PrintToString(user.done);
        EXPECT_EQ(answer, r.answer);
    }
}

// Browse in an input prompt hands the question to the file dialog, whose
// file is the answer.
TEST_F(QtChoice, BrowseAnswersWithTheChosenFile) {
    const std::string file = dir.write("a b.txt", "x\n");
    UserSteps user;
    Unstick(user);
    user.Then("the input prompt is up", prompt_active, [] { press(CHOICE_ID_INPUT_BROWSE); });
    user.Then("the file dialog is up",
              [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; },
              [&] {
                  auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                  d->setDirectory(QString::fromStdString(dir.path()));
                  auto* name = d->findChild<QLineEdit*>("fileNameEdit");
                  auto* box = d->findChild<QDialogButtonBox*>("buttonBox");
                  QPushButton* open = box ? box->button(QDialogButtonBox::Open) : nullptr;
                  if (!name || !open) return static_cast<QDialog*>(d)->reject();
                  name->setText("a b.txt");
                  QTest::mouseClick(open, Qt::LeftButton);
                  // A dialog that would not take the name is turned down,
                  // never waited for.
                  if (d->isVisible()) static_cast<QDialog*>(d)->reject();
              });
    std::string answer;
    EXPECT_EQ(gui_choose_one(answer, "Attach:", nullptr, {}, CHOOSE_FILE_LIST | CHOOSE_FILE_MUST_EXIST), 0);
    EXPECT_TRUE(user.Finished()) << testing::PrintToString(user.done);
    EXPECT_EQ(answer, file);
    EXPECT_EQ(prompt_up(), nullptr);
}

}  // namespace
