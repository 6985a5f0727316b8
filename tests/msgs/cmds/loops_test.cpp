// each and foreach over the messages of a fabricated folder, and the file
// lists of foreach.
#include "msgs/cmds/loops.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "msgs/folder_fixture.h"
#include "msgs/folder/msg_list.h"
#include "msgs/cmds/msgs_install.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/option_list.h"
#include "shell/var_assign.h"
#include "shell/var_hooks.h"

namespace {

std::vector<std::string> seen;  // what note received
msg_folder* other = nullptr;    // the folder "away" makes current

// Records its arguments without the command name, and adds a mark while EF_NO_REFRESH is up, so
// the expected strings also prove that the loop raised the flag around each run.
int note(int, strvec& argv, msg_group*) {
    std::string words = vec_join(strvec(argv.begin() + 1, argv.end()), " ");
    if (ov_engine().engine_flags & EF_NO_REFRESH) words += " (no refresh)";
    seen.push_back(words);
    return 0;
}
// Fails for the message 3.
int failthree(int, strvec& argv, msg_group*) {
    seen.push_back(argv.back());
    return argv.back() == "3" ? -1 : 0;
}
// Makes another folder current, as a folder command would.
int away(int, strvec& argv, msg_group*) {
    // Notes the size of the folder that is current on entry, before switching. "2@6" therefore
    // shows that the loop put its own folder back after the first run; otherwise it would read
    // "2@2".
    seen.push_back(argv.back() + "@" + std::to_string(current_folder().mf_group.msg_cnt));
    folder_state().current_folder = other;
    return 0;
}
// Puts index 1, which is message 2, into the set it is given, to provide the left side of a pipe.
int sel(int, strvec&, msg_group* group) {
    return msg_group_add(*group, 1) ? 0 : -1;
}

constexpr CommandEntry rows[] = {
    {"note", note, 0}, {"failthree", failthree, 0}, {"away", away, 0}, {"sel", sel, 0}};

class Loops : public ::testing::Test {
protected:
    void SetUp() override {
        // seen is shared by all tests in the file, so it would otherwise carry over from one to
        // the next.
        seen.clear();
        msgs_install();
        register_commands(rows);
        register_loop_commands();
        // The two-message folder is made first, because the folder made last is the current one
        // and the loops are to run over the six messages.
        other = &fake_folder(2, 1, "/tmp/other-folder", 2);
        fake_folder(6, 1);
    }
    GuiFake gui;
};

TEST_F(Loops, EachAndForeachRunTheCommandPerMessageInFolderOrder) {
    struct Case {
        const char* line;
        std::vector<std::string> seen;
        int status;
    };
    // "5,2" runs as 2 then 5, and "* {2-5}" leaves 1 and 6 of six. each puts the message number
    // after the command's own words, but takes a single word as the command, so an unquoted
    // "extra" never reaches note. foreach adds no number: the command gets it only where it names
    // the variable, as in "m$n".
    const Case cases[] = {
        {"each 5,2 note", {"2 (no refresh)", "5 (no refresh)"}, 0},
        {"each 2,5 'note del'", {"del 2 (no refresh)", "del 5 (no refresh)"}, 0},
        {"each * {2-5} note extra", {"1 (no refresh)", "6 (no refresh)"}, 0},
        {"foreach n 4-6 'note m$n'", {"m4 (no refresh)", "m5 (no refresh)", "m6 (no refresh)"}, 0},
        // The first negative status ends the loop and is its status.
        {"each 1-6 failthree", {"1", "2", "3"}, -1},
        {"foreach n 2-5 'failthree $n'", {"2", "3"}, -1},
        // A command that changes folders does not move the loop.
        {"each 1-3 away", {"1@6", "2@6", "3@6"}, 0},
    };
    for (const Case& c : cases) {
        seen.clear();
        EXPECT_EQ(cmd_line(c.line, nullptr), c.status) << c.line;
        EXPECT_EQ(seen, c.seen) << c.line << reported(gui);
        // Folder and flag are checked after every line, so they must also be restored when a
        // command fails or changes folders in the middle of a loop.
        EXPECT_EQ(current_folder().mf_group.msg_cnt, 6) << c.line;
        EXPECT_FALSE(ov_engine().engine_flags & EF_NO_REFRESH) << c.line;
    }
}

TEST_F(Loops, TheLoopVariableGetsItsEarlierValueBack) {
    ASSERT_EQ(set_var("n", "=", "earlier"), 0);
    EXPECT_EQ(cmd_line("foreach n 1,2 'note $n'", nullptr), 0);
    EXPECT_STREQ(get_var("n"), "earlier");
    // Also when the loop ends early, and an empty value stays empty.
    ASSERT_EQ(set_var("n", "=", ""), 0);
    EXPECT_EQ(cmd_line("foreach n 1-6 'failthree $n'", nullptr), -1);
    // Looks the option up itself, which tells a variable that is set to an empty value from one
    // that no longer exists.
    ASSERT_NE(find_option(OptionListId::set_options, "n"), nullptr);
    EXPECT_STREQ(get_var("n"), "");
    // A variable that was unset is unset again.
    EXPECT_EQ(cmd_line("foreach fresh (a b) 'note $fresh'", nullptr), 0);
    EXPECT_EQ(seen.back(), "b (no refresh)");
    EXPECT_EQ(find_option(OptionListId::set_options, "fresh"), nullptr);
}

TEST_F(Loops, BadFormsAreRefusedWithTheirMessages) {
    struct Case {
        const char* line;
        std::string report;
    };
    // The refusals differ by what is missing: the list, a valid list or the command. A list whose
    // parenthesis is never closed, "(a b note", gets the same report as no list at all.
    const Case cases[] = {
        {"sel | each 1 note", catalogue_text(26876)},
        {"each note", catalogue_text(26877)},
        {"each", catalogue_text(26877)},
        {"foreach", catalogue_text(26878, "foreach")},
        {"foreach n", catalogue_text(26879, "foreach")},
        {"foreach n note", catalogue_text(26880, "foreach")},
        {"foreach n (a b note", catalogue_text(26879, "foreach")},
        {"each 1-2", catalogue_text(26881, "each")},
        {"foreach n 1-2", catalogue_text(26881, "foreach")},
        {"foreach n (a b)", catalogue_text(26881, "foreach")},
    };
    for (const Case& c : cases) {
        // Both records are emptied for each line, so that back() is this line's report and seen
        // shows only what this line ran.
        gui.rec().boxes.clear();
        seen.clear();
        EXPECT_EQ(cmd_line(c.line, nullptr), -1) << c.line;
        // Has to stop the test on failure, since back() on an empty vector is undefined.
        ASSERT_FALSE(gui.rec().boxes.empty()) << c.line;
        EXPECT_EQ(gui.rec().boxes.back().text, c.report) << c.line;
        EXPECT_TRUE(seen.empty()) << c.line;
    }
}

TEST_F(Loops, ACommandMadeFromAMessageStaysOneWord) {
    // The hook stands in for formatting a message and returns text with a ";" in it. Were that
    // text split like typed input, note would run and fill seen; instead the line fails and the
    // report quotes the text.
    var_hooks().message_format = [](std::string_view) -> std::optional<std::string> {
        return std::string("note x; note injected");
    };
    EXPECT_EQ(cmd_line("each 1 \"$[%s]\"", nullptr), -1);
    EXPECT_TRUE(seen.empty());
    EXPECT_NE(reported(gui).find("note x; note injected: text from a message is not a command"), std::string::npos)
        << reported(gui);
}

TEST(FileList, TheParenthesesAndThePatternsBetweenThem) {
    struct Case {
        strvec words;
        size_t used;
        strvec names;
    };
    // "used" is the number of words the list takes up, and 0 means there is no list: "()" is an
    // empty list of one word, while "(a b" without its end uses none. Text after the closing
    // parenthesis is dropped, as the "c" in "b)c". A comma separates only inside braces, so
    // "(x,y)" is one name and "({p,q}r)" is two.
    const Case cases[] = {
        {{"(a", "b)", "cmd"}, 2, {"a", "b"}},
        {{"(a)"}, 1, {"a"}},
        {{"()"}, 1, {}},
        {{"(", ")"}, 2, {}},
        {{"(x,y)"}, 1, {"x,y"}},
        {{"({p,q}r)"}, 1, {"pr", "qr"}},
        {{"(a", "b)c", "d"}, 2, {"a", "b"}},
        {{"(a", "b)", "(c)"}, 3, {"a", "b)", "(c"}},  // the last ")" closes
        {{"a", "b)"}, 0, {}},
        {{"(a", "b"}, 0, {}},
        {{}, 0, {}},
    };
    for (const Case& c : cases) {
        FileList got = get_file_list(c.words);
        EXPECT_EQ(got.words, c.used) << vec_join(c.words, " ");
        EXPECT_EQ(got.names, c.names) << vec_join(c.words, " ");
        // Having no list is not a failure; the caller tells the two apart by words being 0 with
        // failed unset.
        EXPECT_FALSE(got.failed);
    }
}

TEST(FileList, PatternsNameTheFilesThatExistInOrder) {
    // mkdtemp writes the final name into this buffer, so it must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/ov-loops-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    for (const char* f : {"b.txt", "a.txt", "c.md"}) std::ofstream(dir + "/" + f) << "x";
    // The names are sorted within each pattern, while the patterns keep their own order: b.txt was
    // created first but a.txt comes first, and c.md follows both. A pattern that matches nothing
    // adds no name.
    FileList got = get_file_list(strvec{"(" + dir + "/*.txt", dir + "/*.md", dir + "/*.none)"});
    EXPECT_EQ(got.names, (strvec{dir + "/a.txt", dir + "/b.txt", dir + "/c.md"}));
    // rmdir removes only an empty directory, so the files go first.
    for (const char* f : {"b.txt", "a.txt", "c.md"}) std::remove((dir + "/" + f).c_str());
    rmdir(dir.c_str());
}

}  // namespace
