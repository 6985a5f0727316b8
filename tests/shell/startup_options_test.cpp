// The command-line options: the long words, the first pass, the main pass
// and the ways the program ends there.
#include "shell/startup_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "shell/engine_main.h"
#include "shell/engine_state.h"
#include "shell/function_frame.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/startup_fixture.h"
#include "shell/var_effects.h"
#include "support/gui_fake.h"

namespace {

// Table-driven and fixture-based checks of the two passes over the command line. The long-word and
// first-pass tables call their functions directly, while parse() runs the first pass and then the
// main pass on one vector, under a GuiFake, and hands back either the options or the exit status.
// Much of the outcome is not returned but left in shared state (ov_engine(), init_state(),
// var_words(), current_frame()), so the tests read that after parse() has come back.
struct LongCase {
    const char* name;
    const char* word;
    const char* letters;
};

class LongOptions : public ::testing::TestWithParam<LongCase> {};

TEST_P(LongOptions, BecomeLetters) {
    // A copy, because map_long_options rewrites the string in place and the parameter is const.
    std::string w = GetParam().word;
    map_long_options(w, long_command_options());
    EXPECT_EQ(w, GetParam().letters);
}

// The longest matching word has to win: "-evaluate" gives "-e" and not "-euate", "-blindcarbon"
// gives "-b" and not "-bcarbon". What follows the matched word is kept, so "-eval!" becomes "-e!"
// and "-libx" becomes "-Lx". A word without a match comes back unchanged.
const LongCase long_cases[] = {
    {"Blind", "-blind", "-b"},
    {"Blindcarbon", "-blindcarbon", "-b"},
    {"Bcc", "-bcc", "-b"},
    {"Eval", "-eval", "-e"},
    {"Evaluate", "-evaluate", "-e"},
    {"EvalWithBang", "-eval!", "-e!"},
    {"Execute", "-execute", "-e"},
    {"Echo", "-echo", "-E"},
    {"NoinitWithBang", "-noinit!", "-n!"},
    {"Noinitialize", "-noinitialize", "-n"},
    {"Init", "-init", "-I"},
    {"Interact", "-interact", "-i"},
    {"Help", "-help", "-?"},
    {"Version", "-version", "-\x15"},
    {"HeadersWithLetters", "-headers:ad", "-H:ad"},
    {"Ovlib", "-ovlib", "-L"},
    {"RestIsKept", "-libx", "-Lx"},
    {"LettersStay", "-e", "-e"},
    {"UnknownWordStays", "-zap", "-zap"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LongOptions, ::testing::ValuesIn(long_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The first pass.
struct PrescanCase {
    const char* name;
    strvec args;  // without the program name
    // Given as the second argument of prescan_options; with no options at all it is enough to make
    // gui_mode 1.
    bool windowed;
    int gui_mode;
    uint32_t flags;  // of EF_GUI_READY and EF_SEND_MODE
    strvec left;     // the vector afterwards, without the program name
    // Left out of a row, this and the mailbox mean that the pass must report none.
    std::optional<std::string> library = std::nullopt;
    std::optional<std::string> mailbox = std::nullopt;
};

class Prescan : public ::testing::TestWithParam<PrescanCase> {};

TEST_P(Prescan, SetsTheLevelAndTheFlags) {
    const PrescanCase& c = GetParam();
    // Index 0 holds the program name, which the rows leave out; hence the begin() + 1 in the
    // comparison below.
    strvec argv{"orvex"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    PrescanResult r = prescan_options(argv, c.windowed);
    EXPECT_EQ(ov_engine().gui_mode, c.gui_mode);
    // Masked to the two bits under test, so other engine flags may have any value.
    EXPECT_EQ(ov_engine().engine_flags & (EF_GUI_READY | EF_SEND_MODE), c.flags);
    EXPECT_EQ(strvec(argv.begin() + 1, argv.end()), c.left);
    EXPECT_EQ(r.library_dir, c.library);
    EXPECT_EQ(r.mailbox, c.mailbox);
}

constexpr uint32_t ready = EF_GUI_READY, sending = EF_SEND_MODE;

// The first pass removes the letters that are finished with and leaves what the main pass still
// needs: "-nt" shrinks to "-n", while "-T 5" stays whole. It must also know which options take a
// word. In "-e -g" the "-g" is the text of -e, so gui_mode stays 0; in "-f -n ann" the -f does not
// take "-n", which leaves "ann" as a recipient, but in "-f box" the word is the folder and nothing
// is sent. After "-R" nothing more is looked at, so "-g" survives.
const PrescanCase prescan_cases[] = {
    {"NothingGiven", {}, false, 0, 0, {}},
    {"WindowApplication", {}, true, 1, 0, {}},
    {"GuiWordRemoved", {"-g", "-n"}, false, 1, ready, {"-n"}},
    {"ToolLetterRemovedFromWord", {"-nt"}, false, 1, ready, {"-n"}},
    {"LongGuiWord", {"-gui"}, false, 1, ready, {}},
    {"TimeoutKeepsItsNumber", {"-T", "5"}, false, 1, ready, {"-T", "5"}},
    {"EvalTakesTheNextWord", {"-e", "-g"}, false, 0, ready, {"-e", "-g"}},
    {"ShellLetter", {"-S"}, false, 0, ready, {"-S"}},
    {"LibraryAndMailbox",
     {"-lib", "/d", "-m", "/mb"},
     false,
     0,
     0,
     {"-L", "/d", "-m", "/mb"},
     "/d",
     "/mb"},
    {"WordsAreRecipients", {"ann"}, false, 0, sending, {"ann"}},
    {"WordsUnderTheWindows", {"-g", "ann"}, false, 1, ready, {"ann"}},
    {"FolderLeavesAnOption", {"-f", "-n", "ann"}, false, 0, sending, {"-f", "-n", "ann"}},
    {"FolderTakesAWord", {"-f", "box"}, false, 0, 0, {"-f", "box"}},
    {"EndOfThePass", {"-R", "-g"}, false, 0, 0, {"-R", "-g"}},
    {"TwoDashesAsOne", {"--version", "--eval", "x"}, false, 0, ready, {"-\x15", "-e", "x"}},
    {"TwoDashesAlone", {"--"}, false, 0, 0, {"--"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Prescan, ::testing::ValuesIn(prescan_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Both passes over a vector: the options, or the status the program ended
// with.
struct Parsed {
    // Set when both passes return; exit is set instead when one of them ends the program, so a
    // test checks which one it got before using it.
    std::optional<CmdLineOptions> options;
    std::optional<int> exit;
    std::string printed;
};

// With `sender`, a sender is installed, so that the sending options are
// taken; without it they are refused as not built.
Parsed parse(strvec args, bool sender = true) {
    // Has to exist before the passes run: it turns the program's exit into a FakeExit and records
    // what is printed.
    GuiFake gui;
    if (sender) startup_seams().send_from_command_line = [](const CmdLineOptions&) { return 0; };
    strvec argv{"orvex-term"};
    argv.insert(argv.end(), args.begin(), args.end());
    Parsed p;
    try {
        (void)prescan_options(argv);
        // Works on the vector as the first pass left it, with the long words already turned into
        // letters and the window options gone.
        p.options = parse_options(argv);
    } catch (const FakeExit& e) {
        p.exit = e.status;
    }
    // Read after the try block, so the text is there for a normal return and for an exit alike.
    p.printed = gui.rec().printed;
    return p;
}

class Options : public ::testing::Test {
protected:
    // A fixed spool directory makes the path for a user predictable: "-u ann" must give
    // "/spool/ann".
    void SetUp() override { init_state().spool_dir = "/spool"; }
    // Relative file names are expected back as absolute paths below this directory.
    const std::string cwd_ = std::filesystem::current_path().string();
};

TEST_F(Options, Commands) {
    // "-eval!" takes the next word whatever it looks like, so "-n" is stored as a command here.
    // That init_mode is still 1 below shows it was not read as an option too.
    Parsed p = parse({"-e", "calc 1", "-eval!", "-n"});
    ASSERT_TRUE(p.options);
    EXPECT_EQ(p.options->commands, (strvec{"calc 1", "-n"}));
    EXPECT_EQ(p.options->script_flags, SCRIPT_COMMANDS_BANG);
    EXPECT_EQ(p.options->init_mode, 1);
}

// init_mode is 1 by default, 0 after -n and -1 after -n! or its long form. Naming a file with -I
// leaves it at 1.
TEST_F(Options, StartupFileChoice) {
    EXPECT_EQ(parse({}).options->init_mode, 1);
    EXPECT_EQ(parse({"-n"}).options->init_mode, 0);
    EXPECT_EQ(parse({"-n!"}).options->init_mode, -1);
    EXPECT_EQ(parse({"-noinit!"}).options->init_mode, -1);
    Parsed p = parse({"-I", "my.rc"});
    EXPECT_EQ(p.options->init_file, cwd_ + "/my.rc");
    EXPECT_EQ(p.options->init_mode, 1);
    // The bang on -I lowers the mode from 1 to 0, but it must not raise the -1 that an earlier -n!
    // has set, as the next line checks.
    EXPECT_EQ(parse({"-I!", "/a.rc"}).options->init_mode, 0);
    EXPECT_EQ(parse({"-n!", "-I!", "/a.rc"}).options->init_mode, -1);
}

TEST_F(Options, SourceFile) {
    Parsed p = parse({"-F!", "s.rc"});
    EXPECT_EQ(p.options->source_file, cwd_ + "/s.rc");
    EXPECT_EQ(p.options->script_flags, SCRIPT_SOURCE_BANG);
    // Giving a source file also adds "-N " to the letters for the folder, although no such option
    // was typed.
    EXPECT_EQ(p.options->folder_letters, "-N ");
}

TEST_F(Options, FolderAndUserWords) {
    struct Case {
        strvec args;
        std::string folder;
        int init_mode;
        bool from_stdin;
    };
    // A bare -f means "&" and a bare -u means root. Neither takes a following word that begins
    // with a dash, so in "-f -n" the "-n" still counts as an option and init_mode drops to 0. A
    // lone "-" is the exception: it is taken as the folder and stands for standard input, as -G
    // does.
    const Case cases[] = {
        {{"-f"}, "&", 1, false},
        {{"-f", "box"}, "box", 1, false},
        {{"-f", "-n"}, "&", 0, false},
        {{"-u"}, "/spool/root", 1, false},
        {{"-u", "ann"}, "/spool/ann", 1, false},
        {{"-u", "-n"}, "/spool/root", 0, false},
        // Standard input: the start-up files are read even after -n.
        {{"-f", "-"}, "-", 1, true},
        {{"-n", "-f", "-"}, "-", 1, true},
        {{"-G"}, "-", 1, true},
    };
    for (const Case& c : cases) {
        // Names the arguments of the failing row, since all rows share the same checks.
        SCOPED_TRACE(vec_join(c.args, " "));
        Parsed p = parse(c.args);
        ASSERT_TRUE(p.options);
        EXPECT_EQ(p.options->folder, c.folder);
        EXPECT_EQ(p.options->init_mode, c.init_mode);
        EXPECT_EQ(p.options->folder_from_stdin, c.from_stdin);
    }
    // The user's spool file only: the identity stays the invoker's.
    EXPECT_FALSE(ov_engine().engine_flags & EF_PICKY);
}

TEST_F(Options, HeadersOnly) {
    Parsed p = parse({"-H:ad"});
    EXPECT_EQ(init_state().hdrs_only_arg, ":ad");
    EXPECT_EQ(p.options->folder_letters, "-N -r ");
    (void)parse({"-Hn"});
    // With no colon after the letter, ":a" is stored as the argument.
    EXPECT_EQ(init_state().hdrs_only_arg, ":a");
}

TEST_F(Options, LettersTogether) {
    // Three letters in one word, each with its own effect: n sets init_mode to 0, S marks the
    // engine ready and r adds "-r " to the folder letters.
    Parsed p = parse({"-nSr"});
    EXPECT_EQ(p.options->init_mode, 0);
    EXPECT_TRUE(ov_engine().engine_flags & EF_GUI_READY);
    EXPECT_EQ(p.options->folder_letters, "-r ");
}

TEST_F(Options, EngineFlags) {
    // Set beforehand, so that the check below sees the bit being cleared and not merely never set.
    ov_engine().engine_flags |= EF_NOT_TTY;
    (void)parse({"-i", "-P", "-E"});
    const uint32_t f = ov_engine().engine_flags;
    EXPECT_FALSE(f & EF_NOT_TTY);
    EXPECT_TRUE(f & EF_PICKY);
    EXPECT_TRUE(f & EF_TERM_MODES);
}

TEST_F(Options, Timeout) {
    (void)parse({"-T", "0"});
    // A timeout of 0 is raised to 1, while 90 further down is kept as given. The option also
    // switches gui_mode to 1, which the first pass does.
    EXPECT_EQ(var_words().timeout, 1);
    EXPECT_EQ(ov_engine().gui_mode, 1);
    (void)parse({"-timeout", "90"});
    EXPECT_EQ(var_words().timeout, 90);
}

TEST_F(Options, WordsAfterTheOptions) {
    Parsed p = parse({"-n", "ann", "bob"});
    EXPECT_EQ(p.options->recipients, (strvec{"ann", "bob"}));
    // Ordinary words stay recipients and open no function frame; compare the -S! case below.
    EXPECT_EQ(current_frame(), nullptr);
}

// With -S! the words go into a frame in place of the recipients, and send mode must stay off. The
// frame's argv starts with "orvex", not with the "orvex-term" of the vector, and args_text joins
// only the words after it.
TEST_F(Options, ShellWithBangMakesThemPositional) {
    Parsed p = parse({"-S!", "ann", "bob"});
    EXPECT_TRUE(p.options->recipients.empty());
    EXPECT_FALSE(ov_engine().engine_flags & EF_SEND_MODE);
    ASSERT_NE(current_frame(), nullptr);
    EXPECT_EQ(current_frame()->argv, (strvec{"orvex", "ann", "bob"}));
    EXPECT_EQ(current_frame()->args_text, "ann bob");
}

// The ways the option pass ends the program.
struct EndCase {
    const char* name;
    strvec args;
    int status;
    std::string printed_begins;  // the start of what was printed
    // Put into the engine before the passes run; 1 stands for the window interface.
    int gui_mode = 0;
    bool sender = true;  // a sender is installed
};

class OptionsEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(OptionsEnd, WithStatus) {
    const EndCase& c = GetParam();
    // Must come before parse(), because the passes consult the engine's level while they run.
    ov_engine().gui_mode = c.gui_mode;
    Parsed p = parse(c.args, c.sender);
    // An assertion and not an expectation, since the status is dereferenced right after it.
    ASSERT_TRUE(p.exit) << "went on";
    EXPECT_EQ(*p.exit, c.status);
    // Compares only as many characters as the row gives, so a row can stop at "Options:\n" and
    // need not repeat the whole list.
    EXPECT_EQ(p.printed.substr(0, c.printed_begins.size()), c.printed_begins);
}

const std::string usage = "usage: orvex-term [options] [address ...]\n";

// Asking for help ends with 0, the other rows with 2. A message names the option and not the word
// it stood in: "-nZ" complains of "-Z", and "-n3" of "-offerCommands", the long name of the letter
// 3.
const EndCase end_cases[] = {
    {"UnknownOption", {"-Z"}, 2, "orvex-term: unknown option -Z\n" + usage + "Options:\n"},
    {"UnknownLetterInAWord", {"-nZ"}, 2, "orvex-term: unknown option -Z\n" + usage},
    {"Help", {"-help"}, 0, usage + "Options:\n    -acceptFolders"},
    {"QuestionMark", {"-?"}, 0, usage + "Options:\n"},
    {"EvalWithoutCommand", {"-e"}, 2, "orvex-term: -eval needs a command\n"},
    {"SourceWithoutFile", {"-F"}, 2, "orvex-term: -source needs a file name\n"},
    {"InitWithoutFile", {"-I"}, 2, "orvex-term: -init needs a file name\n"},
    {"UserAfterFolder",
     {"-f", "box", "-u"},
     2,
     "orvex-term: -user chooses a folder, and one was given already\n"},
    {"FolderAfterUser",
     {"-u", "-f"},
     2,
     "orvex-term: only one folder can be opened at the start\n"},
    {"SendWithoutDraft", {"-U"}, 2, "orvex-term: -send needs -draft\n"},
    {"SubjectWithoutWord",
     {"-s"},
     2,
     usage + "Type \"orvex-term -help\" for the list of options.\n"},
    {"LibraryWithoutWord", {"-L"}, 2, usage},
    {"SubjectUnderTheWindows",
     {"-s", "hi"},
     2,
     "orvex-term: -subject is not for the window interface\n",
     1},
    // Options of features this build does not have say so and end the
    // start as a usage error does: sending while no sender is installed,
    // the servers of folders and commands.
    {"AttachWithoutSender",
     {"-attach", "a.txt"},
     2,
     "orvex-term: -attach: composing and sending mail is not built yet\n",
     0,
     false},
    {"PickyWithoutSender",
     {"-n", "-P"},
     2,
     "orvex-term: -picky: composing and sending mail is not built yet\n",
     0,
     false},
    {"RecipientsWithoutSender",
     {"-n", "ann", "bob"},
     2,
     "orvex-term: ann: sending mail to the words after the options is not built yet; a folder is "
     "opened with -f\n",
     0,
     false},
    {"FolderServer",
     {"-acceptFolders"},
     2,
     "orvex-term: -acceptFolders: serving folders and commands to other programs is not built\n"},
    {"CommandServerInAWord",
     {"-n3"},
     2,
     "orvex-term: -offerCommands: serving folders and commands to other programs is not built\n"},
    {"HelpWithTwoDashes", {"--help"}, 0, usage + "Options:\n    -acceptFolders"},
};

INSTANTIATE_TEST_SUITE_P(Cases, OptionsEnd, ::testing::ValuesIn(end_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The version text is the same in both runs. Alone, the option ends the program with 0; with a
// command to evaluate, the start goes on and no exit is recorded.
TEST(OptionsVersion, EndsUnlessTheEngineGoesOn) {
    const std::string version = version_value() + "\n" + version_notice() + "\n";
    Parsed alone = parse({"-version"});
    EXPECT_EQ(alone.exit, 0);
    EXPECT_EQ(alone.printed, version);
    Parsed with_eval = parse({"-version", "-e", "calc 1"});
    EXPECT_FALSE(with_eval.exit);
    EXPECT_EQ(with_eval.printed, version);
}

TEST(OptionsHeaders, IgnoredUnderTheWindows) {
    // Unlike -subject, which ends the start with status 2 at this level, -headers only prints a
    // notice: options come back and no header argument is stored.
    ov_engine().gui_mode = 1;
    Parsed p = parse({"-H:a"});
    ASSERT_TRUE(p.options);
    EXPECT_FALSE(init_state().hdrs_only_arg);
    EXPECT_EQ(p.printed, "orvex-term: -headers is not for the window interface; ignored\n");
}

}  // namespace
