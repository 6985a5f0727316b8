// Help, the external editor, the status-bit listing, the folder title line
// and the bell.
#include "shell/help.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "compat/process.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "support/gui_fake.h"

namespace {

// Stands in for the engine's variables. Tests fill it directly, and var_lookup hands out pointers
// into it, which last until that entry is changed or erased.
std::map<std::string, std::string> vars;
// Returns null for a variable that is not set and "" for one set to nothing. The bell and editor
// tables have rows for both.
const char* var_lookup(const char* name) {
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
}

// Holds its own copy of the topic, so it can be compared after the call has returned. The
// defaulted comparison lets whole vectors of calls be checked at once.
struct HelpCall {
    std::string topic;
    uint32_t flags;
    bool operator==(const HelpCall&) const = default;
};
std::vector<HelpCall> help_calls;
// Always refuses, so a test that gets 0 or 1 back shows that the caller does not pass the refusal
// on.
int record_help(const char* topic, uint32_t flags) {
    help_calls.push_back({topic, flags});
    return -1;  // as when the help system refuses
}

class Help : public ::testing::Test {
protected:
    // Clears the engine state, the variables and the recorded calls, since all three are global
    // and would carry over from the test before. The table is copied from the front end gui_ has
    // already installed, and only show_help is replaced.
    void SetUp() override {
        ov_engine() = EngineState{};
        vars.clear();
        help_calls.clear();
        msgout_set_var_lookup(var_lookup);
        table_ = front_end();
        table_.show_help = record_help;
        front_end_install(&table_);
    }
    // Takes the lookup out again, so that later tests do not read this file's variables.
    void TearDown() override { msgout_set_var_lookup(nullptr); }

    GuiFake gui_;

private:
    FrontEnd table_{};
};

TEST_F(Help, HelpAndAboutChooseTopicAndHelpSystem) {
    struct Case {
        strvec argv;
        int gui_mode;
        HelpCall call;
    };
    // Options end at the first plain word: in "help -x -i folder -t" the unknown -x is passed
    // over, -i asks for HELP_PROGRAM, and -t becomes part of the topic "folder -t". HELP_PROGRAM
    // is expected only in rows with gui_mode 2; in modes 0 and 1 the same request falls back to
    // flags 0.
    const Case cases[] = {
        {{"help"}, 0, {"help", 0}},
        {{"help", "-t"}, 0, {"help", HELP_INDEX}},
        {{"help", "set", "var"}, 0, {"set var", 0}},
        {{"help", "-?"}, 2, {"help", 0}},
        {{"help", "-x", "-i", "folder", "-t"}, 2, {"folder -t", HELP_PROGRAM}},
        {{"help", "-c", "folder"}, 2, {"folder", HELP_NOTHING}},
        {{"help", "-t", "-i"}, 2, {"help", HELP_INDEX}},
        {{"help", "-i", "folder"}, 1, {"folder", 0}},  // no windows yet: the command help
        {{"about"}, 2, {"About This Program", HELP_PROGRAM}},
        {{"about"}, 0, {"About This Program", 0}},
        {{"about", "-?"}, 2, {"about", 0}},
        {{}, 0, {"general", 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.argv.size() << " words, gui_mode " << c.gui_mode);
        help_calls.clear();
        ov_engine().gui_mode = c.gui_mode;
        strvec argv = c.argv;
        EXPECT_EQ(ov_help(static_cast<int>(argv.size()), argv, nullptr), 0);
        // Comparing with a vector of one call also shows that the help system was asked exactly
        // once.
        EXPECT_EQ(help_calls, std::vector<HelpCall>{c.call});
    }

    // Input that is no terminal still gets the topic.
    help_calls.clear();
    ov_engine().engine_flags = EF_NOT_TTY;
    ov_engine().gui_mode = 0;
    strvec argv = {"help", "set"};
    EXPECT_EQ(ov_help(2, argv, nullptr), 0);
    EXPECT_EQ(help_calls.size(), 1u);
}

TEST_F(Help, UsageLinesArePrinted) {
    EXPECT_EQ(print_help(0, strvec{"usage: set [name[=value]]", "  -? this help"}), 0);
    EXPECT_EQ(gui_.rec().printed, "usage: set [name[=value]]\n  -? this help\n");
    // With the output piped, asking for paged help gives -1 instead of the 0 above.
    ov_engine().engine_flags = EF_OUTPUT_PIPED;
    EXPECT_EQ(print_help(HELP_PAGED, strvec{"x"}), -1);
    EXPECT_EQ(print_help(0, "set", "command.hlp"), 1);  // also when the help system refuses
}

TEST_F(Help, MessageFlagNames) {
    struct Case {
        uint32_t bits;
        const char* printed;
    };
    // Names come out in bit order, lowest first: 0x21 is bits 0 and 5, so NEW and DELETE. 0x1ff
    // sets the nine bits that have names here. 0x8200 sets bits 9 and 15, which have none, so only
    // the newline is printed.
    const Case cases[] = {
        {0x21, " NEW DELETE\n"},
        {0x1ff, " NEW SAVED REPLIED RESENT PRINTED DELETE PRESERVE UNREAD OLD\n"},
        {0x8200, "\n"},
    };
    for (const Case& c : cases) {
        gui_.rec().printed.clear();
        // Cleared for each row, so that EF_PRINTED below comes from this call and not the one
        // before.
        ov_engine().engine_flags = 0;
        EXPECT_EQ(print_msg_flags(c.bits), -1);
        EXPECT_EQ(gui_.rec().printed, c.printed);
        EXPECT_TRUE(ov_engine().engine_flags & EF_PRINTED);
    }
}

TEST_F(Help, BellObeysQuiet) {
    struct Case {
        const char* quiet;  // null: unset
        int bells;
    };
    // The bell is silenced only by a whole item "bell" in any case: "BELL" counts, "bells" does
    // not. Items may be separated by blanks and commas, as in "\tnew ,bell". An empty setting
    // rings just as an unset one does.
    const Case cases[] = {
        {nullptr, 1}, {"bell,xyz", 0},    {"xyz", 1}, {"BELL", 0},
        {"bells", 1}, {"\tnew ,bell", 0}, {"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quiet ? c.quiet : "(unset)");
        vars.clear();
        if (c.quiet) vars["quiet"] = c.quiet;
        gui_.rec().bells = 0;
        ring_bell();
        EXPECT_EQ(gui_.rec().bells, c.bells);
    }
}

TEST_F(Help, FolderTitleInTheTerminal) {
    show_folder_title("[1] +inbox: 3 messages");
    EXPECT_EQ(gui_.rec().printed, "[1] +inbox: 3 messages\n");
}

// A directory with an editor script that writes each argument it receives on
// a line of its own into a file.
class Editor : public Help {
protected:
    // Runs the base SetUp first, because run_editor reads visual and editor through the lookup it
    // installs. The script is written without execute permission, so the tests start it through
    // sh. EDIT_STATUS, when set, decides its exit code.
    void SetUp() override {
        Help::SetUp();
        char tmpl[] = "/tmp/editor_testXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        script_ = dir_ + "/ed.sh";
        out_ = dir_ + "/args";
        std::ofstream(script_) << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out_
                               << "'\nexit ${EDIT_STATUS:-0}\n";
    }
    // The files must go before rmdir can succeed. EDIT_STATUS is removed because the environment
    // outlives the test and would make later editor runs fail.
    void TearDown() override {
        unlink(script_.c_str());
        unlink(out_.c_str());
        rmdir(dir_.c_str());
        unsetenv("EDIT_STATUS");
        Help::TearDown();
    }
    // Deletes the file after reading it, so an editor that was not started gives "" and not the
    // arguments of the run before.
    std::string received() {
        std::ifstream in(out_);
        std::stringstream s;
        s << in.rdbuf();
        unlink(out_.c_str());
        return s.str();
    }
    std::string dir_, script_, out_;
};

TEST_F(Editor, FileGoesAsOneArgumentAndTheSettingIsSplit) {
    // The blanks and the ";" would break this name apart if it went through a shell. The file need
    // not exist, as the script only writes down its arguments.
    const std::string file = dir_ + "/my draft; rm -rf x.txt";
    struct Case {
        const char* argument;
        const char* visual;
        const char* editor;
        const char* marker;
    };
    // The argument comes before visual, and visual before editor; an empty value is passed over
    // like a missing one. The marker tells which setting was used.
    const Case cases[] = {
        {"A", "V", "E", "A"},
        {"", "V", "E", "V"},
        {nullptr, "", "E", "E"},
        {nullptr, nullptr, "E", "E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        vars.clear();
        // Gives, for the marker A, sh '<script>' -w "A 1". Split with its quotes obeyed, the
        // script receives -w, then A 1 as one word, then the file.
        auto setting = [&](const char* m) { return "sh '" + script_ + "' -w \"" + m + " 1\""; };
        if (c.visual) vars["visual"] = *c.visual ? setting(c.visual) : "";
        if (c.editor) vars["editor"] = setting(c.editor);
        std::string arg = c.argument && *c.argument ? setting(c.argument) : "";
        // Keeps null and "" apart, since the table has a row for each.
        EXPECT_EQ(run_editor(file.c_str(), c.argument ? arg.c_str() : nullptr, false), 0);
        EXPECT_EQ(received(), std::string("-w\n") + c.marker + " 1\n" + file + "\n");
    }
}

std::vector<std::string> started;
// Replaces the real start of a program: it keeps the words and reports a finished run. The
// interrupt option is added as an extra word, so one comparison covers both. The status has the
// form wait gives, with the exit code in the second byte, hence the shift by 8.
run_result record_start(const std::vector<std::string>& argv, const run_options& options) {
    started = argv;
    if (options.program_takes_interrupts) started.emplace_back("(takes the interrupt key)");
    return {true, 3 << 8, 0};  // exit code 3
}

// The editor shares the terminal: it gets the interrupt key, and an exit
// code other than 0 is a failure.
TEST_F(Help, TheEditorRunsOnTheTerminalAndItsExitCodeCounts) {
    process_set_runner(record_start);
    EXPECT_EQ(run_editor("/tmp/x y", "ed -s", false), -1);
    EXPECT_EQ(started, (std::vector<std::string>{"ed", "-s", "/tmp/x y", "(takes the interrupt key)"}));
}

// A command of blanks alone, or one holding a bare ";", is refused with a printed message before
// anything starts. A program that cannot be started is reported in a box with the system's reason.
// An editor that runs but exits with 3 also gives -1, though it did receive the file.
TEST_F(Editor, FailuresAreReported) {
    const std::string file = dir_ + "/f";
    EXPECT_EQ(run_editor(file.c_str(), "   ", false), -1);
    EXPECT_EQ(gui_.rec().printed, "   : no editor command to run\n");

    gui_.rec().printed.clear();
    EXPECT_EQ(run_editor(file.c_str(), "sh -c 'exit 0' ; rm", false), -1);
    EXPECT_EQ(gui_.rec().printed, "sh -c 'exit 0' ; rm: no editor command to run\n");

    EXPECT_EQ(run_editor(file.c_str(), (dir_ + "/no-such-editor").c_str(), false), -1);
    ASSERT_EQ(gui_.rec().boxes.size(), 1u);
    EXPECT_EQ(gui_.rec().boxes[0].text,
              "cannot start the editor " + dir_ + "/no-such-editor: No such file or directory.");

    setenv("EDIT_STATUS", "3", 1);
    gui_.rec().printed.clear();
    EXPECT_EQ(run_editor(file.c_str(), ("sh " + script_).c_str(), true), -1);
    // Passing true as the last argument announces the start, naming only the first word of the
    // command.
    EXPECT_EQ(gui_.rec().printed, "starting sh\n");
    EXPECT_EQ(received(), file + "\n");
}

}  // namespace
