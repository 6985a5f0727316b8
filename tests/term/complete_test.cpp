// Completion of file names, on a small directory tree:
//   <home>/notes.txt  <home>/docs/\xc3\xa9t\xc3\xa9 (UTF-8)
//   <home>/Mail/{inbox,outbox,out.o,sent-2023,sent-2024,.hidden,sub/draft}
#include "term/complete.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "term/key_script.h"
#include "term/line_input.h"
#include "support/gui_fake.h"

namespace {

namespace fs = std::filesystem;

// Builds a fresh home directory for each test, then checks completion at two levels. The table
// tests call complete_word directly and compare what to erase, what to insert, the bell and the
// listing. The later tests type keys into read_line and check the line and the echo. Settings are
// variables stored through in_, so they have to be set before the call, and a test loads its keys
// by assigning a new KeyScript to term_.
class Complete : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so it needs this writable string, and
        // home_ can be taken only afterwards.
        std::string tmpl = (fs::temp_directory_path() / "ov-complete-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        home_ = tmpl;
        // create_directory makes a single level, so Mail has to come before Mail/sub.
        for (const char* d : {"docs", "Mail", "Mail/sub"}) fs::create_directory(home_ + "/" + d);
        for (const char* f :
             {"notes.txt", "docs/\xc3\xa9t\xc3\xa9", "Mail/inbox", "Mail/outbox", "Mail/out.o",
              "Mail/sent-2023", "Mail/sent-2024", "Mail/.hidden", "Mail/sub/draft"})
            std::ofstream(home_ + "/" + f) << "x\n";
        in_.set("home", home_);
    }
    void TearDown() override { fs::remove_all(home_); }

    // `text` with "{home}" replaced by the home directory.
    std::string at_home(std::string text) const {
        // The search starts over after each replacement, so the home path itself must not contain
        // the marker.
        for (size_t p; (p = text.find("{home}")) != std::string::npos;) text.replace(p, 6, home_);
        return text;
    }

    std::string home_;
    KeyScript term_;
    // Hands the address of term_ to the editor, so it is declared after term_ and detaches before
    // term_ is destroyed.
    ScriptedInput in_{term_};
};

struct CompleteCase {
    const char* name;
    const char* line;  // "{home}" stands for the home directory
    bool list;
    bool complete;
    std::map<std::string, std::string> vars;
    // How much to take off the end of the line before inserting: 4 for "+i*x", which is replaced,
    // but 0 for "+in", which only grows.
    size_t erase;
    // Ends in a blank once a single name is settled ("box "), but not when several names merely
    // share a beginning ("nt-202").
    std::string insert;
    bool bell;
    std::vector<std::string> listing;
};
// gtest finds this by argument-dependent lookup, so it stays in the namespace of CompleteCase.
void PrintTo(const CompleteCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr bool L = true, C = true, no = false;

// clang-format off
const CompleteCase complete_cases[] = {
    {"folder_word_gives_its_one_name", "save +in", no, C, {}, 0, "box ", false, {}},
    {"folder_variable_relative_to_home", "+in", no, C, {{"folder", "Mail"}}, 0, "box ", false, {}},
    {"folder_variable_absolute", "+in", no, C, {{"folder", "{home}/Mail/sub"}}, 0, "", true, {}},
    {"folder_variable_with_plus_is_refused", "+in", no, C, {{"folder", "+x"}}, 0, "", true, {}},
    {"common_beginning_of_several_names", "+se", no, C, {}, 0, "nt-202", false, {}},
    {"word_that_does_not_grow_rings", "+sent-202", no, C, {}, 0, "", true, {}},
    {"word_matching_nothing_rings", "+zz", no, C, {}, 0, "", true, {}},
    {"fignore_leaves_names_out", "+out", no, C, {{"fignore", ".o"}}, 0, "box ", false, {}},
    {"fignore_not_for_a_single_name", "+out.", no, C, {{"fignore", ".o"}}, 0, "o ", false, {}},
    {"fignore_pattern_against_the_name", "+sent", no, C, {{"fignore", "x 'sent-2023'"}}, 0,
     "-2024 ", false, {}},
    {"fignore_not_while_listing", "+out", L, no, {{"fignore", ".o"}}, 0, "", false,
     {"out.o     outbox"}},
    {"hidden_names_need_a_dot", "+.h", no, C, {}, 0, "idden ", false, {}},
    {"pattern_with_one_name_replaces_the_word", "+i*x", no, C, {}, 4, "+inbox ", false, {}},
    {"pattern_matching_nothing_gets_a_star", "+in*b", no, C, {}, 5, "+inbox ", false, {}},
    {"pattern_with_several_names_rings", "+*box", no, C, {}, 0, "", true, {}},
    {"home_directory", "cat ~/no", no, C, {}, 0, "tes.txt ", false, {}},
    {"lone_tilde_takes_a_blank", "~", no, C, {}, 0, " ", false, {}},
    {"directory_inside_the_word", "+sub/d", no, C, {}, 0, "raft ", false, {}},
    {"absolute_path", "{home}/do", no, C, {}, 0, "cs ", false, {}},
    {"word_after_a_command_separator", "calc 1;~/no", no, C, {}, 0, "tes.txt ", false, {}},
    {"word_after_a_pipe", "x|+in", no, C, {}, 0, "box ", false, {}},
    {"listing_shows_the_names_in_columns", "+sent", L, no, {}, 0, "", false,
     {"sent-2023  sent-2024"}},
    {"listing_plus_alone_lists_the_folder", "+", L, no, {}, 0, "", false,
     {"inbox     out.o     outbox    sent-2023  sent-2024  sub"}},
    {"listing_nothing_rings", "+zz", L, no, {}, 0, "", true, {}},
    {"both_keys_complete_a_single_name", "+in", L, C, {}, 0, "box ", false, {}},
    {"both_keys_list_several_names", "+se", L, C, {}, 0, "", false, {"sent-2023  sent-2024"}},
};
// clang-format on

class CompleteWord : public Complete, public ::testing::WithParamInterface<CompleteCase> {};

TEST_P(CompleteWord, Completes) {
    const CompleteCase& c = GetParam();
    // Values pass through at_home too, since a folder can be an absolute path under the temporary
    // directory.
    for (const auto& [name, value] : c.vars) in_.set(name, at_home(value));
    const Completion r = complete_word(at_home(c.line), c.list, c.complete);
    EXPECT_EQ(r.erase, c.erase);
    EXPECT_EQ(r.insert, c.insert);
    EXPECT_EQ(r.bell, c.bell);
    EXPECT_EQ(word_texts(r.listing), c.listing);
}

INSTANTIATE_TEST_SUITE_P(Files, CompleteWord, ::testing::ValuesIn(complete_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Complete, KeysFollowTheCompleteVariable) {
    struct Case {
        const char* value;  // null: unset
        int complete, list;
    };
    // The unset row has to come first, because a value set for one row stays in place for the
    // next. An empty value gives Escape (27) and Ctrl-D (4). Otherwise the first key named
    // completes and the second lists, and -1 means that no key does so.
    const Case cases[] = {
        {nullptr, -1, -1}, {"", 27, 4}, {"\\Ct\\Cl", 20, 12}, {"x", 'x', -1}, {"^I^[", 9, 27},
    };
    for (const Case& c : cases) {
        if (c.value) in_.set("complete", c.value);
        const CompletionKeys k = completion_keys();
        EXPECT_EQ(k.complete, c.complete) << (c.value ? c.value : "unset");
        EXPECT_EQ(k.list, c.list) << (c.value ? c.value : "unset");
    }
}

TEST_F(Complete, TheEditorCompletesAndLists) {
    GuiFake gui;
    in_.set("complete", "");
    // Assigning keeps the object's address, so the editor still reads from term_. The one script
    // serves all three reads, each going on where the last stopped.
    term_ = KeyScript("save +in\x1b\r+se\x04\r\x04");
    std::string line;
    EXPECT_EQ(read_line("p> ", line), 12);
    EXPECT_EQ(line, "save +inbox ");
    EXPECT_EQ(term_.screen, "p> save +inbox \n");
    term_.screen.clear();
    // Ctrl-D after "+se" shows the names below the line, then the prompt and the unchanged line
    // again.
    EXPECT_EQ(read_line("p> ", line), 3);
    EXPECT_EQ(line, "+se");
    EXPECT_EQ(term_.screen, "p> +se\nsent-2023  sent-2024\np> +se\n");
    // Ctrl-D lists only on a line with text: on an empty one it ends input.
    EXPECT_EQ(read_line("p> ", line), -1);
    EXPECT_EQ(gui.rec().bells, 0);
}

// Escape erases the four characters of "+i*x", each echoed as back, blank, back, and puts in
// "+inbox ". The 4 bytes of "cat " plus 7 make 11.
TEST_F(Complete, APatternIsReplacedInTheLine) {
    in_.set("complete", "");
    term_ = KeyScript("cat +i*x\x1b\r");
    std::string line;
    EXPECT_EQ(read_line("", line), 11);
    EXPECT_EQ(line, "cat +inbox ");
    EXPECT_EQ(term_.screen, "cat +i*x\b \b\b \b\b \b\b \b+inbox \n");
}

// The word is 9 characters but 10 bytes long. Erasing 10 characters would also take the blank
// after "cat", so mixing up the two counts fails here.
TEST_F(Complete, AWordWithUtf8CharactersIsReplacedWhole) {
    in_.set("complete", "");
    term_ = KeyScript("cat ~/docs/\xc3\xa9*\x1b\r");
    std::string line;
    EXPECT_GT(read_line("", line), 0);
    EXPECT_EQ(line, "cat ~/docs/\xc3\xa9t\xc3\xa9 ");
}

// With no "complete" set, Escape is an ordinary key and is stored as the fourth byte.
TEST_F(Complete, WithoutTheVariableTheKeysAreTyped) {
    term_ = KeyScript("+in\x1b\r");
    std::string line;
    EXPECT_EQ(read_line("", line), 4);
    EXPECT_EQ(line, "+in\x1b");
}

TEST_F(Complete, BellUnlessQuietHoldsComplete) {
    GuiFake gui;
    in_.set("complete", "");
    term_ = KeyScript("+zz\x1b\r+zz\x1b\r");
    std::string line;
    EXPECT_EQ(read_line("", line), 3);
    EXPECT_EQ(gui.rec().bells, 1);
    // The entry counts whatever its case and its place in the list. The second "+zz" stays as
    // typed, and the bell count remains at 1.
    in_.set("quiet", "bells, Complete");
    EXPECT_EQ(read_line("", line), 3);
    EXPECT_EQ(gui.rec().bells, 1);
}

}  // namespace
