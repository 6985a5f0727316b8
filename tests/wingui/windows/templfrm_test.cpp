// The Templates frame driven through its list and buttons, over two
// template directories (a read-only one of the system's, the user's own):
// what it lists, which command lines its buttons run and with which
// words.  The compose and page commands here only record their words, so
// what reaches them is exactly what the engine's own commands would get.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "shell/cmdtab.h"
#include "support/outside_tool.h"
#include "wingui/frames/choice.h"
#include "wingui/frames/guiapi_fixture.h"
#include "wingui/frames/guicmds.h"
#include "wingui/items/listbox.h"
#include "wingui/windows/templfrm.h"
#include "wingui/windows/windows.h"

namespace {

// Shared between the recording commands and the tests. Assigning {} to it drops the recorded lines
// and also puts the status back to 0, so a test that made the commands fail makes them succeed
// again by resetting.
struct Ran {
    std::vector<std::vector<std::string>> lines;   // the words after the command word
    int status = 0;                                 // what the commands answer
};
// The function-local static lives as long as the test program, so lines left by one test would be
// seen by the next if SetUp did not reset it.
Ran& ran() {
    static Ran r;
    return r;
}

// Stands in for both mail and page. The recorded words begin with the command's own name, as the
// expected {"mail", "-p", path} shows, which is how a test tells the two apart.
int record(int argc, strvec& argv, msg_group*) {
    std::vector<std::string> words(argv.begin(), argv.begin() + argc);
    ran().lines.push_back(words);
    return ran().status;
}

class TemplatesFrame : public GuiApiTest {
protected:
    void SetUp() override {
        GuiApiTest::SetUp();
        static const CommandEntry rows[] = {{"mail", record, 0}, {"page", record, 0}};
        register_commands(rows);
        windows_install();
        register_gui_commands();
        ran() = {};
        system_ = dir.path() + "/system";
        own_ = dir.path() + "/own";
        ASSERT_EQ(::mkdir(system_.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(own_.c_str(), 0755), 0);
        // Files go in before the directory loses its write permission below; afterwards nothing
        // could be created in it.
        ASSERT_EQ(::chmod(dir.write("system/reply", "Thanks for your mail.\n").c_str(), 0444), 0);
        (void)dir.write("system/both", "the system's\n");
        (void)dir.write("own/both", "mine\n");
        ASSERT_EQ(::chmod(system_.c_str(), 0555), 0);
        // The quotes make the two paths one value, separated by a space. The order counts: here
        // the system's directory comes first, and a test that needs the user's copy of "both" sets
        // the variable the other way round.
        ASSERT_EQ(cmd_line("set templates='" + system_ + " " + own_ + "'", nullptr), 0);
        MakeMain();
        fake.boxes.clear();
    }
    // Write permission comes back before the base class cleans up, since files in a 0555 directory
    // cannot be removed.
    void TearDown() override {
        (void)::chmod(system_.c_str(), 0755);
        GuiApiTest::TearDown();
    }
    OTemplatesFrame& Open() {
        EXPECT_EQ(cmd_line("dialog Templates", nullptr), 0);
        auto* f = dynamic_cast<OTemplatesFrame*>(frame_db().FindByParent(FT_TEMPLATES, nullptr));
        EXPECT_NE(f, nullptr);
        return *f;
    }
    std::vector<std::string> Listed(OTemplatesFrame& f) {
        std::vector<std::string> out;
        for (int i = 0; i < f.list->GetCount(); ++i) out.push_back(f.list->GetText(i));
        return out;
    }
    void Press(OTemplatesFrame& f, int id) { fake.click(f.root_pane->FindChildById(id)->GetWnd()); }
    // Turns the name into its row, since the fake list is selected by index: with "both" and
    // "reply" listed, "reply" is row 1.
    void Select(OTemplatesFrame& f, const std::string& name) {
        const std::vector<std::string> l = Listed(f);
        const auto at = std::find(l.begin(), l.end(), name);
        ASSERT_NE(at, l.end()) << name;
        fake.user_select(f.list->GetWnd(), {static_cast<int>(at - l.begin())});
    }
    // Answers the next question with `answer` (OK), as the user would type it.
    void Answer(const std::string& answer) {
        // Queued, not run here, so Answer has to come before the click that raises the question.
        // The text is captured by value because the step runs after this function has returned.
        fake.loop_steps.push_back([this, answer] {
            const NativeWnd asking = fake.active_window();
            const NativeWnd field = fake.find_id(asking, CHOICE_ID_INPUT_FIELD);
            ASSERT_NE(field, 0u);
            fake.set_text(field, answer);
            fake.post_click(fake.find_id(asking, CHOICE_ID_INPUT_OK));
        });
    }
    std::string Boxes() const { return testing::PrintToString(fake.boxes); }

    std::string system_, own_;
};

using Words = std::vector<std::vector<std::string>>;

TEST_F(TemplatesFrame, ListsEachTemplateOnceAndFollowsTheVariable) {
    OTemplatesFrame& f = Open();
    EXPECT_TRUE(f.IsShown());
    // "both" lies in the two directories but gives one row, and the names come sorted.
    EXPECT_EQ(Listed(f), (std::vector<std::string>{"both", "reply"}));
    EXPECT_EQ(f.list->GetSelectedIndex(), 0);
    EXPECT_EQ(f.GetCaption(), "Mail Templates");
    // Setting the variable lists its directories at once.
    ASSERT_EQ(cmd_line("set templates=" + own_, nullptr), 0);
    EXPECT_EQ(Listed(f), std::vector<std::string>{"both"});
    // A template made meanwhile shows when the frame is shown again.
    (void)dir.write("own/later", "x\n");
    Press(f, OTemplatesFrame::kCancel);
    EXPECT_FALSE(f.IsShown());
    OTemplatesFrame& again = Open();
    EXPECT_EQ(Listed(again), (std::vector<std::string>{"both", "later"}));
}

TEST_F(TemplatesFrame, ComposingClosesTheFrameOnlyWhenTheCommandSucceeded) {
    OTemplatesFrame& f = Open();
    Select(f, "reply");
    ran().status = -1;
    Press(f, OTemplatesFrame::kOK);
    EXPECT_EQ(ran().lines, (Words{{"mail", "-p", system_ + "/reply"}}));
    EXPECT_TRUE(f.IsShown()) << "a failed compose keeps the frame";
    // Clears the failing status too, so the double click on row 1, "reply", now composes
    // successfully and closes the frame.
    ran() = {};
    fake.user_double_click(f.list->GetWnd(), 1);
    EXPECT_EQ(ran().lines, (Words{{"mail", "-p", system_ + "/reply"}}));
    EXPECT_FALSE(f.IsShown());
}

TEST_F(TemplatesFrame, ATemplatesNameReachesTheCommandsAsOneWord) {
    // Each name holds something a command line or a mail program could interpret: word breaks,
    // quotes, a separator, substitutions, an option's dash, or a leading ~ or +.
    const char* names[] = {"with space", "it's", "semi;colon", "$(echo hi)", "-r", "\"q\" `x`", "~root", "+inbox"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        (void)dir.write(std::string("own/") + name, "text\n");
        ran() = {};
        pane.clear();
        // Opened anew each round: composing closed the frame, and showing it again lists the file
        // just written.
        OTemplatesFrame& f = Open();
        Select(f, name);
        Press(f, OTemplatesFrame::kEdit);
        Press(f, OTemplatesFrame::kOK);
        EXPECT_EQ(ran().lines, (Words{{"page", "-e", own_ + "/" + name}, {"mail", "-p", own_ + "/" + name}}));
        EXPECT_EQ(pane + seen().printed, "") << "nothing the name holds ran";
    }
}

TEST_F(TemplatesFrame, ComposingAndEditingUseTheSameFileOfANameInTwoDirectories) {
    // The user's own directory first: its copy is the one listed, edited
    // and composed from.
    ASSERT_EQ(cmd_line("set templates='" + own_ + " " + system_ + "'", nullptr), 0);
    OTemplatesFrame& f = Open();
    Select(f, "both");
    Press(f, OTemplatesFrame::kEdit);
    Press(f, OTemplatesFrame::kOK);
    EXPECT_EQ(ran().lines, (Words{{"page", "-e", own_ + "/both"}, {"mail", "-p", own_ + "/both"}}));
}

TEST_F(TemplatesFrame, EditingASystemTemplateEditsTheUsersCopy) {
    OTemplatesFrame& f = Open();
    Select(f, "reply");
    Press(f, OTemplatesFrame::kEdit);
    // "reply" exists just in the system's directory, yet page gets a path in the user's own. The
    // recording command writes no file, so the copy read below was made by the frame before page
    // ran.
    EXPECT_EQ(ran().lines, (Words{{"page", "-e", own_ + "/reply"}}));
    EXPECT_EQ(ScratchDir::read(own_ + "/reply"), "Thanks for your mail.\n");
    EXPECT_TRUE(f.IsShown());
}

TEST_F(TemplatesFrame, NewAsksForANameAndRefusesAPath) {
    struct Row {
        const char* answer;
        bool runs;
    } rows[] = {
        {"fresh one", true}, {"-x; $(y)", true}, {"../escape", false}, {"a/b", false}, {"..", false}, {".", false},
    };
    // One frame serves all the rows, as neither a new template nor a refused name closes it.
    OTemplatesFrame& f = Open();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.answer);
        ran() = {};
        fake.boxes.clear();
        Answer(r.answer);
        Press(f, OTemplatesFrame::kNew);
        if (r.runs) {
            // A new file is passed with -E, where editing an existing template uses -e. Spaces, a
            // semicolon or a leading dash are accepted in the name; a slash, "." and ".." are
            // refused before any command runs.
            EXPECT_EQ(ran().lines, (Words{{"page", "-E", own_ + "/" + r.answer}}));
            EXPECT_TRUE(fake.boxes.empty()) << Boxes();
        } else {
            EXPECT_TRUE(ran().lines.empty());
            EXPECT_NE(Boxes().find("cannot name a template"), std::string::npos) << Boxes();
        }
    }
}

TEST_F(TemplatesFrame, NewWithNoWritableDirectorySaysSo) {
    // Leaves the 0555 directory as the sole one, so even a valid name has nowhere to go: page is
    // not run and a box gives the reason.
    ASSERT_EQ(cmd_line("set templates=" + system_, nullptr), 0);
    OTemplatesFrame& f = Open();
    Answer("fresh");
    Press(f, OTemplatesFrame::kNew);
    EXPECT_TRUE(ran().lines.empty());
    EXPECT_NE(Boxes().find("can be written"), std::string::npos) << Boxes();
}

}  // namespace
