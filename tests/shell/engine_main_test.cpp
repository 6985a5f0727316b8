// The engine's start as orvex-term runs it: the start-up files, the
// privileged system.rc, the -e commands, the exit status, and the calls
// into the subsystems that are not there yet.
#include "shell/engine_main.h"
#include "term/term_main.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/except.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/signals.h"
#include "shell/startup_fixture.h"
#include "support/gui_fake.h"

namespace {

// A variable only system.rc may set.
const std::string admin_variable =
    "--\nsitewide\ntty, string, admin\nnone\nSite setting\nSet by the site.\n%%\n";

struct EngineRun {
    int status = -100;
    std::string printed;
    std::string reports;  // the message boxes, a line each
};

class Engine : public ::testing::Test {
protected:
    void SetUp() override { make_library(dir_, system_rc_, admin_variable); }

    // Runs engine_main with the test's library and the words given, on a
    // fresh engine as a new process would; `prepare` installs what the run
    // needs first.
    EngineRun run(strvec words, const std::function<void()>& prepare = {}) {
        ov_state_reset();
        std::string error;
        EXPECT_TRUE(catalog_load(std::string(OV_SOURCE_LIB_DIR) + "/" + catalog_file_name, error));
        msgout_init();
        if (prepare) prepare();
        GuiFake gui;
        strvec argv{"orvex-term", "-L", dir_ / "lib"};
        argv.insert(argv.end(), words.begin(), words.end());
        EngineRun r;
        try {
            term_main(argv);
            ADD_FAILURE() << "term_main returned";
        } catch (const FakeExit& e) {
            r.status = e.status;
        }
        r.printed = gui.rec().printed;
        for (const GuiRecord::Box& b : gui.rec().boxes) r.reports += b.text + "\n";
        return r;
    }

    static std::string var(const char* name) {
        const Option* o = find_option(OptionListId::set_options, name);
        return o ? o->value : "<unset>";
    }

    std::string system_rc_ = "calc 2\n";
    StartupEnv env_;
    TempDir dir_;
};

TEST_F(Engine, EvalPrintsAndEnds) {
    EngineRun r = run({"-n!", "-e", "calc 1+2"});
    EXPECT_EQ(r.printed, "3\n");
    EXPECT_EQ(r.reports, "");
    EXPECT_EQ(r.status, 0);
}

// The terminal's start has the engine bind the terminal's keys where it
// binds the signals that end the program.
TEST_F(Engine, TheTerminalsStartBindsItsKeysWithTheEnginesSignals) {
    EXPECT_EQ(run({"-n!", "-e", "calc 1"}).status, 0);
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
        struct sigaction now {};
        sigaction(s, nullptr, &now);
        EXPECT_EQ(now.sa_handler, fatal_signal) << s;
    }
}

TEST_F(Engine, ExitStatusFollowsTheLastCommand) {
    EXPECT_EQ(run({"-n!", "-e", "calc 1", "-eval", "calc 1/0"}).status, 1);
    EXPECT_EQ(run({"-n!", "-e", "calc 1/0", "-e", "calc 2"}).status, 0);
    EXPECT_EQ(run({"-n!", "-e", "exit 3"}).status, 1);
}

TEST_F(Engine, CommandsAreAScript) {
    EngineRun r = run({"-n!", "-e", "if 1", "-e", "calc 5 # five", "-e", "endif"});
    EXPECT_EQ(r.printed, "5\n");
}

// Which start-up files are read, and in which order: my.rc (calc 1),
// system.rc (calc 2), the user's orvex.rc (calc 3), then -e (calc 4).
struct OrderCase {
    const char* name;
    strvec words;
    std::string printed;
};

class StartupOrder : public Engine, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(StartupOrder, ReadsTheChosenFiles) {
    const std::string my = dir_.write("my.rc", "calc 1\n");
    (void)env_.home().write("orvex.rc", "calc 3\n");
    strvec words;
    for (const std::string& w : GetParam().words) words.push_back(w == "{my}" ? my : w);
    words.insert(words.end(), {"-e", "calc 4"});
    EngineRun r = run(words);
    EXPECT_EQ(r.printed, GetParam().printed);
    EXPECT_EQ(r.status, 0);
}

const OrderCase order_cases[] = {
    {"Everything", {"-I", "{my}"}, "1\n2\n3\n4\n"},
    {"WithoutInitFile", {}, "2\n3\n4\n"},
    {"NoUserFile", {"-n", "-I", "{my}"}, "1\n2\n4\n"},
    {"NoFilesButTheInitFile", {"-n!", "-I", "{my}"}, "1\n4\n"},
    {"InitFileInPlaceOfTheUsers", {"-I!", "{my}"}, "1\n2\n4\n"},
    {"LongWords", {"-noinit!", "-init", "{my}"}, "1\n4\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, StartupOrder, ::testing::ValuesIn(order_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Engine, SystemRcIsPrivilegedAndNothingAfterIt) {
    system_rc_ = "set sitewide=corp\ndisable version\n";
    SetUp();
    const std::string my = dir_.write("my.rc", "set warning\nset sitewide=mine\nenable version\n");
    (void)env_.home().write("orvex.rc", "set sitewide=user\n");
    EngineRun r =
        run({"-I", my, "-e", "set sitewide=typed", "-e", "disable calc", "-e", "version"});
    EXPECT_EQ(var("sitewide"), "corp");
    EXPECT_EQ(r.reports,
              "sitewide: this variable cannot be changed\n"  // the -I file, before system.rc
              "enable: this command has been disabled\n"
              "sitewide: this variable cannot be changed\n"  // the user's file
              "sitewide: this variable cannot be changed\n"  // -e
              "disable: this command has been disabled\n"
              "version: this command has been disabled\n");
    EXPECT_FALSE(ov_engine().engine_flags & EF_PRIVILEGED);
    EXPECT_EQ(r.status, 1);
}

TEST_F(Engine, SettingsOfTheInitFileOnly) {
    system_rc_ = "set from_system\n";
    SetUp();
    (void)env_.home().write("orvex.rc", "set from_user\n");
    const std::string my = dir_.write("my.rc", "set from_init=1\n");
    EngineRun r = run({"-n!", "-I", my, "-e", "set"});
    EXPECT_NE(r.printed.find("from_init     \t1\n"), std::string::npos);
    EXPECT_EQ(r.printed.find("from_system"), std::string::npos);
    EXPECT_EQ(r.printed.find("from_user"), std::string::npos);
}

TEST_F(Engine, TheEngineKnowsItsPlace) {
    (void)run({"-n!", "-e", "calc 0"});
    EXPECT_EQ(var("cmd_help"), dir_ / "lib/command.hlp");
    EXPECT_EQ(var("cwd"), std::filesystem::current_path().string());
    EXPECT_EQ(var("home"), env_.home().path());
    EXPECT_EQ(init_state().library_dir, dir_ / "lib");
}

TEST_F(Engine, MissingLibraryDirectory) {
    EngineRun r = run({"-L", "/nonexistent", "-e", "calc 1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.reports, "orvex-term: no library directory /nonexistent\n");
    EXPECT_EQ(r.printed, "");
}

TEST_F(Engine, MissingMailboxOption) {
    EngineRun r = run({"-m", "/nonexistent/box", "-e", "calc 1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.reports, "orvex-term: no mailbox /nonexistent/box\n");
}

TEST_F(Engine, UsageError) {
    EXPECT_EQ(run({"-Z"}).status, 2);
}

// Without a sender, words after the options are refused before anything
// is read; with one, it sends and the program ends with its status.
TEST_F(Engine, SendingNeedsASender) {
    EngineRun r = run({"-n!", "ann@example"});
    EXPECT_EQ(r.printed,
              "orvex-term: ann@example: sending mail to the words after the options is not built "
              "yet; a folder is opened with -f\n");
    EXPECT_EQ(r.status, 2);
    strvec sent_to;
    r = run({"-n!", "ann@example"}, [&] {
        startup_seams().send_from_command_line = [&](const CmdLineOptions& o) {
            sent_to = o.recipients;
            return 0;
        };
    });
    EXPECT_EQ(sent_to, strvec{"ann@example"});
    EXPECT_EQ(r.status, 0);
}

// -g, -t and -T ask for the windows: a build without them says so and
// runs at their level in the terminal.
TEST_F(Engine, WindowOptionsWithoutWindows) {
    const std::string notice =
        "orvex-term: the window interface is not built yet; the engine runs in the terminal at "
        "the level of the windows\n";
    for (const strvec& options : {strvec{"-g"}, strvec{"-t"}, strvec{"-gui"}, strvec{"-T", "30"}}) {
        SCOPED_TRACE(options[0]);
        strvec args{"-n!"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {"-e", "calc $is_gui"});
        EngineRun r = run(args);
        EXPECT_EQ(r.printed, notice + "1\n");
        EXPECT_EQ(r.status, 0);
    }
}

TEST_F(Engine, FailedMimeTablesFailTheStart) {
    EngineRun r =
        run({"-n!", "-e", "calc 1"}, [] { startup_seams().mime_init = [] { return -1; }; });
    EXPECT_EQ(r.printed, version_value() + "\n" + version_notice() + "\n");
    EXPECT_EQ(r.status, 1);
}

// No new mail: the start ends, unless a shell, commands, a script or a
// folder of its own were asked for.
TEST_F(Engine, NoMailEndsTheStart) {
    env_.env().set("MAIL", dir_ / "mbox");
    std::string asked;
    EngineRun r = run({"-n!"}, [&] {
        startup_seams().folder_has_changed = [&](const std::string& f) {
            asked = f;
            return false;
        };
    });
    EXPECT_EQ(asked, dir_ / "mbox");
    EXPECT_EQ(r.printed, "No mail in " + dir_ / "mbox" + ".\n");
    EXPECT_EQ(r.status, 0);
}

TEST_F(Engine, NoMailIsNoReasonToStopWith) {
    const std::string script = dir_.write("s.rc", "calc 7\n");
    const strvec cases[] = {
        {"-e", "calc 7"},
        {"-F", script},
        {"-S", "-e", "calc 7"},
        {"-f", "box", "-e", "calc 7"},
    };
    for (const strvec& c : cases) {
        SCOPED_TRACE(vec_join(c, " "));
        strvec words{"-n!"};
        words.insert(words.end(), c.begin(), c.end());
        EngineRun r = run(words, [] {
            startup_seams().folder_has_changed = [](const std::string&) { return false; };
        });
        EXPECT_EQ(r.printed, "7\n");
        EXPECT_EQ(r.status, 0);
    }
}

// A folder command of the test's own shows what the start hands it.
int fake_folder(int, strvec& argv, msg_group*) {
    print("[%s]\n", vec_join(argv, "|").c_str());
    return argv.back().ends_with("bad") ? -1 : 0;
}
int fake_hook(int, strvec&, msg_group*) {
    print("hook\n");
    return 0;
}
constexpr CommandEntry folder_rows[] = {
    {"folder", fake_folder, 0},
    {"startup_hook", fake_hook, 0},
};

TEST_F(Engine, FirstFolderCommand) {
    env_.env().set("MAIL", "/spool/me");
    auto folders = [](bool named) {
        return [named] {
            register_commands(folder_rows);
            StartupSeams& s = startup_seams();
            s.function_exists = [](const char* name) {
                return std::string(name) == "startup_hook";
            };
            if (named) s.named_folder_current = [] { return true; };
        };
    };
    EXPECT_EQ(run({"-n!", "-r", "-e", "calc 1"}, folders(false)).printed,
              "[folder|-r|/spool/me]\nhook\n1\n");
    EXPECT_EQ(run({"-n!", "-f", "my box", "-e", "calc 1"}, folders(false)).printed,
              "[folder|my box]\nhook\n1\n");
    // A folder is open already: only one named on the command line is opened,
    // beside it.
    EXPECT_EQ(run({"-n!", "-e", "calc 1"}, folders(true)).printed, "hook\n1\n");
    EXPECT_EQ(run({"-n!", "-f", "other", "-e", "calc 1"}, folders(true)).printed,
              "[folder|-a|other]\nhook\n1\n");
}

TEST_F(Engine, FailedFirstFolderEndsTheStart) {
    env_.env().set("MAIL", "/spool/bad");
    auto folders = [] { register_commands(folder_rows); };
    EngineRun r = run({"-n!"}, folders);
    EXPECT_EQ(r.printed, "[folder|/spool/bad]\n");
    EXPECT_EQ(r.status, 1);
    // With commands to run the engine stays in no folder.
    r = run({"-n!", "-e", "calc 1"}, folders);
    EXPECT_EQ(r.printed, "[folder|/spool/bad]\n1\n");
    EXPECT_EQ(r.status, 0);
    // A folder named with -f that cannot be opened ends the start all the
    // same: what the commands would work on is not there.
    r = run({"-n!", "-f", "/mail/bad", "-e", "calc 1"}, folders);
    EXPECT_EQ(r.printed, "[folder|/mail/bad]\n");
    EXPECT_EQ(r.status, 1);
}

TEST(ExecuteCmd, RunsTheProgramFromItsWords) {
    GuiFake gui;
    EXPECT_EQ(execute_cmd({"sh", "-c", "exit 3"}), 3);
    EXPECT_EQ(execute_cmd({"true"}), 0);
    EXPECT_EQ(execute_cmd({"no-such-program-anywhere"}), -1);
    ASSERT_EQ(gui.rec().boxes.size(), 1u);
    EXPECT_EQ(gui.rec().boxes[0].text, "no-such-program-anywhere: No such file or directory.");
    EXPECT_FALSE(ov_engine().engine_flags & EF_IN_LIST);
}

// An error that no handler takes is reported with its name and value, and
// ends the program with 1.
[[noreturn]] void raise_unhandled() noexcept {
    except_Raise("boom", "somewhere");
}

TEST(UncaughtException, IsReportedAndEndsTheProgram) {
    EXPECT_EXIT(
        {
            except_SetUncaughtHook(uncaught_exception);
            raise_unhandled();
        },
        ::testing::ExitedWithCode(1), "an error nobody handled: \"boom\" \\(somewhere\\)");
}

TEST(Version, CommandPrintsTheVersion) {
    GuiFake gui;
    strvec argv{"version"};
    EXPECT_EQ(ov_version(1, argv, nullptr), 0);
    EXPECT_EQ(gui.rec().printed, version_value() + "\n" + version_notice() + "\n");
    ov_engine().engine_flags |= EF_OUTPUT_PIPED;
    EXPECT_EQ(ov_version(1, argv, nullptr), -1);
}

}  // namespace
