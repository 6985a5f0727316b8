// The command lines of the sort, print, template and function dialogs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "msgs/cmds/msgs_install.h"
#include "shell/cmdline.h"
#include "shell/functions.h"
#include "shell/var_cmds.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"
#include "uisupp/uifunc.h"
#include "uisupp/uiprint.h"
#include "uisupp/uisort.h"
#include "uisupp/uitempl.h"

namespace {

// Each test starts with the variable and function commands registered, because the tests set
// variables through real command lines and the function dialog works on the shell's own functions.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        register_variable_commands();
        register_function_commands();
    }
    // Runs the line without a message group and gives back its status, 0 when it succeeded.
    static int run(const std::string& line) { return cmd_line(line, nullptr); }
    GuiFake gui;
};

TEST_F(Dialogs, SortChoices) {
    SortChoice c;
    // Without a single key there is no command to build and nothing to run, so both calls report
    // failure instead of falling back to a bare sort.
    EXPECT_FALSE(uisort_command(c));
    EXPECT_FALSE(uisort_run(c));
    uisort_add_key(c, 2);
    uisort_set_reverse(c, 2, true);
    uisort_add_key(c, 0);
    uisort_add_key(c, 2);  // twice: one entry
    c.options = SORT_IGNORE_CASE;
    EXPECT_EQ(*uisort_command(c), "sort  -i  -r  -a -d");
    EXPECT_EQ(uisort_describe(c), (strvec{"1: author (reversed)", "2: date sent"}));
    // Removing key 2 and adding it again moves it behind key 0, since the order of adding is the
    // order of sorting. Its reverse mark outlives the removal: "-r" is back before "-a" without a
    // second call of uisort_set_reverse.
    uisort_remove_key(c, 2);
    uisort_add_key(c, 2);
    EXPECT_EQ(*uisort_command(c), "sort  -i  -d -r  -a");
    // Assigning replaces the earlier options, so "-i" goes away. Key 1 then comes out as "-R", the
    // form this option gives it.
    c.options = SORT_SUBJECT_RE;
    uisort_add_key(c, 1);
    EXPECT_EQ(*uisort_command(c), "sort  -d -r  -a -R ");
}

TEST_F(Dialogs, PrintLinesAndPrinters) {
    PrintOptions o;
    EXPECT_EQ(uiprint_line(o), "lpr  -h ");
    o.header_mode = 2;
    o.options = PRINT_ONE_JOB;
    o.printer = "laser";
    EXPECT_EQ(uiprint_line(o), "lpr  -n  -s  -Plaser");
    // Quoting starts at the first character the shell would act on, so "odd; name" becomes odd';
    // name' and still forms one word with its "-P". In the same way $HOME reaches the print
    // command unexpanded.
    o.printer = "odd; name";
    o.command = "cat > $HOME/x";
    EXPECT_EQ(uiprint_line(o), "lpr  -n  -s  -Podd'; name' -ccat' > $HOME/x'");
    EXPECT_EQ(uiprint_printers(), strvec{"lp"});
    // The value is split at the comma and the blank after it is dropped. An empty value gives an
    // empty list, unlike the state before any value was set, which offers "lp".
    ASSERT_EQ(run("set printer='laser, ink'"), 0);
    EXPECT_EQ(uiprint_printers(), (strvec{"laser", "ink"}));
    ASSERT_EQ(run("set printer="), 0);
    EXPECT_TRUE(uiprint_printers().empty());
    EXPECT_FALSE(uiprint_ignores_headers());
    ASSERT_EQ(run("set alwaysignore=printer"), 0);
    EXPECT_TRUE(uiprint_ignores_headers());
}

// A name with a blank, an empty name and an empty body are all refused, and a refusal leaves no
// function behind.
TEST_F(Dialogs, FunctionsAreDefinedShownAndRemoved) {
    EXPECT_FALSE(uifunc_define("two words", "echo x"));
    EXPECT_FALSE(uifunc_define("", "echo x"));
    EXPECT_FALSE(uifunc_define("f", ""));
    EXPECT_TRUE(function_list().empty());
    // Line ends may be mixed: "\r\n" and "\n" both separate lines here, which gives three. Reading
    // back puts the caller's line end after each line, the last included, so the text returned can
    // be longer than the text given.
    ASSERT_TRUE(uifunc_define("greet", "echo one\r\necho two\necho three"));
    EXPECT_EQ(uifunc_body("greet", "\r\n"), "echo one\r\necho two\r\necho three\r\n");
    EXPECT_FALSE(uifunc_body("nosuch", "\n"));
    ASSERT_TRUE(uifunc_define("alpha", "echo a"));
    // With true the names come sorted; with false they come in the order they were defined, here
    // greet before alpha.
    EXPECT_EQ(uifunc_names(true), (strvec{"alpha", "greet"}));
    EXPECT_EQ(uifunc_names(false), (strvec{"greet", "alpha"}));
    EXPECT_TRUE(uifunc_delete("greet"));
    EXPECT_EQ(uifunc_names(true), strvec{"alpha"});
}

TEST_F(Dialogs, FunctionWordsAreTakenAsTyped) {
    // Bodies go in line by line as typed, never read as a command line.
    struct Row {
        const char* name;
        const char* body;
        // Whether the definition must be accepted. In the last row the second line starts with a
        // closing brace after blanks, which would end the function early, so the whole body is
        // refused.
        bool defined;
    } rows[] = {
        {"spaced", "echo 'a b'  \"c d\"", true},
        {"semi", "echo one; echo two", true},
        {"subst", "echo $(x) `y`", true},
        {"-lead", "echo -n -x", true},
        {"a;b", "echo x", false},
        {"$(x)", "echo x", false},
        {"*", "echo x", false},
        {"closing", "echo x\n  } echo y", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(uifunc_define(r.name, r.body), r.defined);
        if (r.defined) EXPECT_EQ(uifunc_body(r.name, "\n"), std::string(r.body) + "\n");
        else EXPECT_FALSE(find_function(r.name));
    }
    ASSERT_EQ(uifunc_names(true), (strvec{"-lead", "semi", "spaced", "subst"}));
    // Removal quotes the name; "*" names no function and removes none.
    EXPECT_FALSE(uifunc_delete("*"));
    // Both words name existing functions, but the string is taken as one name, which nothing
    // bears. Splitting it would delete two functions.
    EXPECT_FALSE(uifunc_delete("semi spaced"));
    EXPECT_EQ(function_list().size(), 4u);
    for (const char* n : {"-lead", "semi"}) EXPECT_TRUE(uifunc_delete(n)) << n;
    EXPECT_EQ(uifunc_names(true), (strvec{"spaced", "subst"}));
}

TEST_F(Dialogs, ATemplateFromAReadOnlyDirectoryIsCopiedOnce) {
    ScratchDir dirs;
    const std::string system = dirs.path() + "/system";
    const std::string own = dirs.path() + "/own";
    ASSERT_EQ(::mkdir(system.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(own.c_str(), 0755), 0);
    const std::string original = dirs.write("system/reply", "the system's text\n");
    (void)dirs.write("system/both", "system copy\n");
    (void)dirs.write("own/both", "own copy\n");
    ASSERT_EQ(::chmod(original.c_str(), 0444), 0);
    // The write permission goes only after the files are in place, as nothing can be created in
    // the directory afterwards.
    ASSERT_EQ(::chmod(system.c_str(), 0555), 0);
    ASSERT_EQ(run("set templates='" + system + " " + own + "'"), 0);
    // "both" exists in the two directories and is listed once. The directory for new copies is the
    // first one that can be written, so the search passes over system and settles on own.
    EXPECT_EQ(uitempl_names(), (strvec{"both", "reply"}));
    EXPECT_EQ(uitempl_dir(), own);
    const auto copy = uitempl_copy(original, "reply");
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, own + "/reply");
    EXPECT_EQ(ScratchDir::read(*copy), "the system's text\n");
    // The user's own copy is never overwritten by a later copy.
    (void)dirs.write("own/reply", "edited by the user\n");
    EXPECT_EQ(uitempl_copy(original, "reply"), own + "/reply");
    EXPECT_EQ(ScratchDir::read(own + "/reply"), "edited by the user\n");
    // Names are file names in the directory, never paths.
    EXPECT_FALSE(uitempl_copy(original, "../escape"));
    EXPECT_FALSE(uitempl_path("../system/reply"));
    // Entries can't be removed from a directory without write permission, so it is given back once
    // the checks that need it are done.
    ASSERT_EQ(::chmod(system.c_str(), 0755), 0);
    // No writable directory: reported, nothing returned.
    ASSERT_EQ(run("set templates='" + system + "/nosuch'"), 0);
    // Boxes from earlier calls are dropped, so the last check can only be met by one that
    // uitempl_dir raised itself.
    gui.rec().boxes.clear();
    EXPECT_FALSE(uitempl_dir());
    ASSERT_FALSE(gui.rec().boxes.empty());
}

}  // namespace
