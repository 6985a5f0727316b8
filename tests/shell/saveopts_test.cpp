// Saving options: what saveopts writes against the snapshot taken after
// system.rc, that a fresh engine reads it back as the same values, and that
// a failed write leaves the old file as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/saveopts.h"
#include "shell/var_assign.h"
#include "shell/var_cmds.h"
#include "support/gui_fake.h"
#include "shell/startup_fixture.h"

namespace {

// Reads in binary mode, so comparisons see the exact bytes. A file that cannot be opened gives an
// empty string, not a failure.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The status is dropped: a set-up line that fails shows up later as text missing from, or left in,
// what saveopts writes.
void run(const std::string& line) {
    (void)cmd_line(line, nullptr);
}

// Gives each test its own GUI record and temporary directory, both built before SetUp runs. The
// commands have to be registered before the first command line, because tests set up their state
// by running lines such as "set" and "alias".
class Saveopts : public ::testing::Test {
protected:
    void SetUp() override {
        register_variable_commands();
        register_saveopts_commands();
    }
    // Everything shown: printed text and messages.
    std::string shown() {
        // Printed text comes first and the message boxes after it, whatever order they appeared
        // in, so search this for a part and don't rely on the order of the two.
        std::string all = gui.rec().printed;
        for (const auto& b : gui.rec().boxes) all += b.text + "\n";
        return all;
    }
    GuiFake gui;
    TempDir dir;
};

// The entries of `present` and `absent` are plain substrings of the saved text. A `present` entry
// with several lines also fixes their order and that nothing stands between them.
struct TextCase {
    const char* name;
    const char* before;  // command lines run before the snapshot (as system.rc)
    const char* after;   // and after it (as the user)
    strvec words;        // the categories asked for
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

// In the first row "keep" is 1 at the snapshot and still 1 when saving, so its name must not occur
// at all. In the second it goes from 1 to 2, and "set keep=2" must be written.
const TextCase text_cases[] = {
    {"unchanged_setting_is_left_out", "set keep=1", "", {}, {"unset warning\n"}, {"keep"}},
    {"changed_value_is_written", "set keep=1", "set keep=2", {}, {"set keep=2\n"}, {}},
    {"removed_variable_is_unset_in_quotes", "set gone=x; set kept", "unset gone", {}, {"unset 'gone'\n"},
     {"set gone"}},
    {"value_with_blanks_in_single_quotes", "", "set sp='a b'", {}, {"set sp='a b'\n"}, {}},
    {"value_with_single_quote_in_double_quotes", "", "set sq=\"it's\"", {},
     {"set sq=\"it's\"\n"}, {}},
    {"value_with_double_quote_in_single_quotes", "", "set dq='say \"hi\"'", {},
     {"set dq='say \"hi\"'\n"}, {}},
    {"variable_without_value_is_the_name_alone", "", "set flag", {}, {"set flag\n"}, {}},
    {"program_variables_and_hidden_names_are_left_out", "", "set cwd=/x; set __mine=1", {}, {},
     {"cwd", "__mine"}},
    {"all_aliases_removed_writes_nothing_for_them", "alias a a@x", "unalias a", {},
     {}, {"alias", "Address aliases"}},
    {"removed_alias_among_others_is_unaliased", "alias a a@x; alias b b@x", "unalias a", {},
     {"unalias 'a'\n"}, {"alias b"}},
    {"headers_guard_follows_the_variables", "", "set v=1; alias a a@x", {},
     {"set v=1\n#\nif hdrs_only\n    exit\nendif\n#\n# Address aliases\n"}, {}},
    {"one_category_has_no_headers_guard", "", "set v=1; alias a a@x", {"alias"},
     {"alias a a@x\n"}, {"hdrs_only", "set v"}},
    {"header_lines_in_the_order_given", "", "my_hdr X-B: 2; my_hdr X-A: 1", {"my_hdr"},
     {"my_hdr X-B: 2\nmy_hdr X-A: 1\n"}, {}},
    {"ignore_retain_and_cmd_are_written", "",
     "ignore Received; retain Subject; cmd hi 'echo hi'", {},
     {"ignore Received\n", "retain Subject\n", "cmd hi 'echo hi'\n"}, {}},
    {"warning_set_is_set_again_at_the_end", "", "set warning", {}, {"#\nset warning\n"}, {}},
    {"warning_unset_is_not_set_again", "set warning", "unset warning", {}, {},
     {"#\nset warning"}},
};

// Adds the parameter to the Saveopts fixture by a second base, so the plain TEST_F tests can go on
// using that fixture without one.
class SaveoptsText : public Saveopts, public ::testing::WithParamInterface<TextCase> {};

TEST_P(SaveoptsText, WritesWhatChanged) {
    const TextCase& c = GetParam();
    // The order is what is being tested: lines run before snapshot_options become the baseline,
    // and those run after it are the user's changes. Empty strings are skipped, so no empty
    // command line is run.
    if (*c.before) run(c.before);
    snapshot_options();
    if (*c.after) run(c.after);
    // An empty `words` asks for all categories; a list such as {"alias"} limits the text to those
    // named.
    const std::string text = saveopts_text(c.words, false, false);
    for (const std::string& p : c.present) EXPECT_NE(text.find(p), std::string::npos) << p << "\n" << text;
    for (const std::string& a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << a << "\n" << text;
}

INSTANTIATE_TEST_SUITE_P(Table, SaveoptsText, ::testing::ValuesIn(text_cases),
                         [](const ::testing::TestParamInfo<TextCase>& info) {
                             // GoogleTest refuses duplicate test names, so `name` has to be unique
                             // within its table.
                             return std::string(info.param.name);
                         });

// What a fresh engine shows for its variables after reading `file`.
std::map<std::string, std::string> variables_read_back(const std::string& file) {
    // popen hands the line to a shell, hence the single quotes around the path. Error output is
    // folded in, so a complaint from the engine becomes one more line in the map; callers look up
    // just the names they set.
    const std::string command =
        std::string(OV_BIN_DIR) + "/orvex-term -n! -I '" + file + "' -e set 2>&1";
    FILE* p = popen(command.c_str(), "r");
    std::map<std::string, std::string> vars;
    // With no child process the map stays empty, and the caller's lookup of the first variable
    // then fails the test.
    if (!p) return vars;
    std::string out;
    char buf[4096];
    // The output is read to its end before pclose, which waits for the child; closing the pipe
    // earlier could cut the listing short.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    (void)pclose(p);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // The separator is five blanks and a tab, six characters in all. For "plain     \t1" the
        // gap is at 5, the name is the first five characters and the value starts at 11. Searching
        // for the first separator leaves a tab inside the value alone, as in "a\tb". A line
        // without the separator is a variable without a value.
        const size_t gap = line.find("     \t");
        if (gap == std::string::npos)
            vars[line] = "";
        else
            vars[line.substr(0, gap)] = line.substr(gap + 6);
    }
    return vars;
}

TEST_F(Saveopts, AFreshEngineReadsTheSameCharactersBack) {
    // The values hold characters that mean something to the command reader, such as quotes, "!",
    // ";", "|", "#", "$", backquotes and backslashes. "both" contains the two kinds of quotes, so
    // neither kind can simply be put around it.
    const std::map<std::string, std::string> values = {
        {"plain", "1"},
        {"blanks", "a  b"},
        {"single", "it's"},
        {"double", "say \"hi\""},
        {"both", "it's \"both\""},
        {"bang", "a\\!b"},
        {"marks", "semi;colon|pipe#hash&amp"},
        {"tilde", "~/x"},
        {"dollar", "$HOME and ${x}"},
        {"backquote", "`date`"},
        {"backslashes", "c:\\dir\\ end\\"},
        {"tab", "a\tb"},
        {"bang_alone", "!!"},
    };
    snapshot_options();
    // set_var takes the value directly, without a command line that would need quoting of its own.
    // What is checked below is therefore the quoting in the written file and the way it is read
    // back.
    for (const auto& [name, value] : values) ASSERT_EQ(set_var(name, "=", value), 0) << name;
    const std::string file = dir / "saved.rc";
    ASSERT_TRUE(saveopts_write_file(file, saveopts_text({}, false, true), false));
    const std::map<std::string, std::string> back = variables_read_back(file);
    for (const auto& [name, value] : values) {
        const auto b = back.find(name);
        // This has to be an ASSERT: going on with an end iterator would dereference it on the next
        // line.
        ASSERT_NE(b, back.end()) << name << "\n" << read_file(file);
        EXPECT_EQ(b->second, value) << name << "\n" << read_file(file);
    }
}

// A limit on the size of files makes a write fail part of the way.
class FileSizeLimit {
public:
    // By default SIGXFSZ ends the process, so it is ignored before the limit is lowered; a write
    // past the limit then fails with an error code instead. Only the soft limit changes, because a
    // lowered hard limit could not be raised again without privileges.
    explicit FileSizeLimit(rlim_t bytes) {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit small = old_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        // The limit goes back up before the signal handler is restored, so there is no moment with
        // a low limit and a deadly signal.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit old_{};
    void (*old_handler_)(int);
};

struct FailCase {
    const char* name;
    bool append;
};

const FailCase fail_cases[] = {{"replacing", false}, {"appending", true}};

// Runs the same failure once with the old text to be replaced and once with it to be kept in
// front.
class SaveoptsFailure : public Saveopts, public ::testing::WithParamInterface<FailCase> {};

TEST_P(SaveoptsFailure, LeavesTheOldFileAsItWasAndSaysSo) {
    const std::string old = "set old=1\n";
    const std::string file = dir.write("opts.rc", old);
    bool ok;
    {
        // The old file has 10 bytes and the new text 10001, so the write crosses the 64 byte limit
        // whether it replaces or appends. The limit holds for the whole process; the block ends it
        // before the checks, whose own output may go to a file.
        FileSizeLimit limit(64);
        ok = saveopts_write_file(file, std::string(10000, '#') + "\n", GetParam().append);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(read_file(file), old);
    EXPECT_NE(shown().find("cannot write"), std::string::npos) << shown();
    size_t entries = 0;
    // Counts what lies directly in the directory. opts.rc is the one entry expected, so a partly
    // written file left beside it would make two.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.exists();
    EXPECT_EQ(entries, 1u);  // the new file is gone
}

INSTANTIATE_TEST_SUITE_P(Table, SaveoptsFailure, ::testing::ValuesIn(fail_cases),
                         [](const ::testing::TestParamInfo<FailCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Saveopts, AppendingKeepsTheOldTextInFrontAndTheMode) {
    const std::string file = dir.write("opts.rc", "set old=1\n");
    // Owner read and write only is narrower than the usual mode of a new file, so a mode that is
    // not carried over shows up below.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write);
    ASSERT_TRUE(saveopts_write_file(file, "set new=2\n", true));
    EXPECT_EQ(read_file(file), "set old=1\nset new=2\n");
    // The mask keeps the nine read, write and execute bits and leaves the set-id and sticky bits
    // out of the comparison.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(Saveopts, ALinkStaysALinkAndItsTargetIsReplaced) {
    // The target lies in a subdirectory and the link outside it. If the link itself were replaced,
    // it would become a regular file and real.rc would keep "set old=1", so the two checks below
    // tell the cases apart.
    const std::string target = dir.write("kept/real.rc", "set old=1\n");
    const std::string link = dir / "link.rc";
    std::filesystem::create_symlink(target, link);
    ASSERT_TRUE(saveopts_write_file(link, "set new=2\n", false));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_file(target), "set new=2\n");
}

struct DefinitionCase {
    const char* name;
    bool snapshot;         // whether the list's snapshot was taken
    const char* replaced;  // the old body handed over, or null
    const char* defined;   // the name now defined
    const char* body;      // and its body
    bool save_all;
    bool write;
};

// The snapshot holds "f" with body "old".
const DefinitionCase definition_cases[] = {
    {"unchanged_since_the_snapshot", true, nullptr, "f", "old", false, false},
    {"replaced_with_another_body", true, "old", "f", "new", false, true},
    {"replaced_with_the_same_body", true, "old", "f", "old", false, false},
    {"defined_after_the_snapshot", true, nullptr, "g", "any", false, true},
    {"save_all_writes_everything", true, nullptr, "f", "old", true, true},
    {"no_snapshot_writes_everything", false, nullptr, "f", "old", false, true},
};

class SaveoptsDefinitions : public Saveopts, public ::testing::WithParamInterface<DefinitionCase> {};

TEST_P(SaveoptsDefinitions, AreWrittenWhenChanged) {
    const DefinitionCase& c = GetParam();
    // The snapshot takes names alone. The body reaches the record only when a definition is
    // replaced, through keep_old_definition, so "f" with no body handed over counts as unchanged.
    if (c.snapshot) snapshot_definitions("function", {"f"});
    if (c.replaced) {
        keep_old_definition("function", "f", c.replaced);
        // The first body handed over is the one from the snapshot and has to stay. If this call
        // overwrote it, "replaced_with_the_same_body" would compare "old" with the later text and
        // ask for a needless write.
        keep_old_definition("function", "f", "a later body is not kept");
    }
    EXPECT_EQ(definition_to_write("function", c.defined, c.body, c.save_all), c.write);
}

INSTANTIATE_TEST_SUITE_P(Table, SaveoptsDefinitions, ::testing::ValuesIn(definition_cases),
                         [](const ::testing::TestParamInfo<DefinitionCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Saveopts, RemovedDefinitionsAreWrittenAsRemovals) {
    // "gone" and "two words" are in the snapshot but not in the list of current names, so they are
    // written as removals, the second in quotes for its blank. "new" was not in the snapshot and
    // yields nothing.
    snapshot_definitions("function", {"kept", "gone", "two words"});
    std::string out;
    write_removed_definitions("function", "function", {"kept", "new"}, out);
    EXPECT_EQ(out, "unfunction gone\nunfunction 'two words'\n");
    std::string none;
    write_removed_definitions("filter", "filter", {}, none);  // no snapshot of filters
    EXPECT_EQ(none, "");
}

// An empty `printed` is found in any text, so such a row checks the status and the file alone.
struct CommandCase {
    const char* name;
    const char* line;  // {dir} stands for the test directory
    int status;
    const char* printed;  // a part of what is shown
    bool writes;          // whether {dir}/out.rc is written
};

const CommandCase command_cases[] = {
    {"forced_save", "saveopts -f {dir}/out.rc", 0, "options saved in", true},
    {"quiet_save", "saveopts -fq {dir}/out.rc", 0, "", true},
    {"unknown_letter", "saveopts -z {dir}/out.rc", -1, "unknown option -z", false},
    {"category_missing", "saveopts -o", -1, "option -o needs a value", false},
    {"unknown_category", "saveopts -o colours {dir}/out.rc", -1, "colours is not a category",
     false},
    {"directory", "saveopts -f {dir}", -2, "is a directory", false},
    {"one_category", "saveopts -f -o set -o alias {dir}/out.rc", 0, "", true},
};

class SaveoptsCommand : public Saveopts, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(SaveoptsCommand, Runs) {
    const CommandCase& c = GetParam();
    std::string line = c.line;
    // The placeholder is five characters long and replaced once; "category_missing" has none and
    // runs as it stands.
    if (const size_t at = line.find("{dir}"); at != std::string::npos)
        line.replace(at, 5, dir.path());
    gui.rec().printed.clear();
    EXPECT_EQ(cmd_line(line, nullptr), c.status);
    EXPECT_NE(shown().find(c.printed), std::string::npos) << shown();
    // The directory is new for each row, so out.rc can only exist if this command wrote it. For
    // the "directory" row this also shows that nothing was put inside the directory named.
    EXPECT_EQ(std::filesystem::exists(dir / "out.rc"), c.writes);
}

INSTANTIATE_TEST_SUITE_P(Table, SaveoptsCommand, ::testing::ValuesIn(command_cases),
                         [](const ::testing::TestParamInfo<CommandCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Saveopts, WhileStartupFilesAreReadOnlyForceSaves) {
    // With this flag on, a plain saveopts fails with -1 and creates nothing, while -f gets past it
    // to the same path. The refused call comes first, so the file seen at the end is the work of
    // the forced one.
    ov_engine().engine_flags |= EF_STARTUP;
    EXPECT_EQ(cmd_line("saveopts " + (dir / "a.rc"), nullptr), -1);
    EXPECT_FALSE(std::filesystem::exists(dir / "a.rc"));
    EXPECT_EQ(cmd_line("saveopts -fq " + (dir / "a.rc"), nullptr), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "a.rc"));
}

// Stands in for the user at the prompt: it ignores the question and answers "n".
bool answer_no(const char*, std::string& line) {
    line = "n";
    return true;
}

TEST_F(Saveopts, ReplacingIsAskedAndARefusalKeepsTheFile) {
    const std::string file = dir.write("opts.rc", "set old=1\n");
    // The earlier reader is put back right after the command; EXPECT_EQ does not leave the
    // function when it fails, so that line is always reached. The refusal has a status of its own,
    // -3, apart from the -1 and -2 of the command table.
    line_reader_fn old = msgout_set_line_reader(answer_no);
    EXPECT_EQ(cmd_line("saveopts " + file, nullptr), -3);
    msgout_set_line_reader(old);
    EXPECT_EQ(read_file(file), "set old=1\n");
}

// Another subsystem's category is written in its place, and takes its part
// of the snapshot.
TEST_F(Saveopts, RegisteredCategoriesWriteInTheirPlace) {
    int snapshots = 0;
    // The first function appends the category's text to ctx.out when options are saved; the second
    // is called by snapshot_options, here exactly once.
    ASSERT_TRUE(saveopts_add_category(
        "function", {[](SaveoptsContext& ctx) { ctx.out += "function f() {\n}\n"; },
                     [&] { ++snapshots; }}));
    // Only a known category name can be registered; "colours" is also what the -o option turns
    // down in the command table.
    EXPECT_FALSE(saveopts_add_category("colours", {}));
    snapshot_options();
    EXPECT_EQ(snapshots, 1);
    run("set v=1; cmd c 'echo'");
    const std::string text = saveopts_text({}, false, false);
    // The offsets show the order: the registered text has to come after the "cmd" lines. Both are
    // written because "c" is set after the snapshot and the registered writer puts out its text
    // unconditionally.
    const size_t cmd = text.find("cmd c"), fn = text.find("function f()");
    ASSERT_NE(fn, std::string::npos);
    EXPECT_LT(cmd, fn);
    EXPECT_EQ(saveopts_text({"set"}, false, false).find("function"), std::string::npos);
}

}  // namespace
