// The preference actions: to and from the mail host through the test O-POP
// server (tests/syncstore/opop_server.py, started for each test on a free
// port of 127.0.0.1 with its files in the scratch directory), or through a
// file the user names.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "custom/custom_install.h"
#include "custom/pop_client.h"
#include "msgs/cmds/msgs_install.h"
#include "shell/engine_main.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/refresh.h"
#include "shell/var_assign.h"
#include "shell/vartab.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"
#include "support/stdin_feed.h"
#include "support/test_util.h"
#include "uisupp/uiprint.h"

namespace {

// The script is found from the source tree, so the test doesn't depend on the directory it is run
// from.
const std::string server_script = std::string(OV_SOURCE_LIB_DIR) + "/../tests/syncstore/opop_server.py";

// Owns one server process, started by the constructor and ended by the destructor. A test reads
// the log to see which requests reached the host.
class OpopServer {
public:
    OpopServer(const ScratchDir& dir, const std::string& prefs) : dir_(dir.path()) {
        const std::string portfile = dir_ + "/port";
        std::vector<std::string> argv = {find_tool("python3"), server_script, dir_ + "/maildrop", portfile,
                                         "--user", "tester", "--password", "s3cret", "--log", log_path(),
                                         "--prefs", prefs};
        // The child only builds its argument list and replaces itself with python. If that fails
        // it leaves through _exit, so it never goes on to run the tests a second time.
        pid_ = ::fork();
        if (pid_ == 0) {
            std::vector<char*> args;
            args.reserve(argv.size() + 1);
            // The pointers lead into the strings of argv, which therefore stay alive and unchanged
            // until execv. The list has to end with a null pointer.
            for (std::string& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        // The server writes its port once it listens.
        for (int i = 0; i < 400 && port_ == 0; ++i) {
            // An empty text means the port isn't there yet. The wait is at most 400 times 25 ms,
            // about 10 seconds; after that port_ stays 0, which on_host reports.
            const std::string text = ScratchDir::read(portfile);
            if (!text.empty())
                port_ = std::stoi(text);
            else
                ::usleep(25000);
        }
    }
    ~OpopServer() {
        // After a failed fork pid_ is -1, and kill with -1 would signal every process the user may
        // signal. Waiting for the child afterwards keeps it from staying behind as a zombie.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would kill and wait for the same process a second time.
    OpopServer(const OpopServer&) = delete;
    OpopServer& operator=(const OpopServer&) = delete;

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] std::string log_path() const { return dir_ + "/server.log"; }
    [[nodiscard]] std::string log() const { return ScratchDir::read(log_path()); }

private:
    std::string dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// The terminal's answers to the host question, and the questions asked.
std::string host_answer;
// Kept outside the fixture because the reader is a plain function with no object to hold them.
// SetUp clears the questions but not the answer, so a test that expects a question sets its own.
std::vector<std::string> host_questions;

bool answer_host_question(const char* prompt, std::string& line) {
    host_questions.emplace_back(prompt);
    line = host_answer;
    return true;
}

class Prefs : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("OYNCHOST");
        msgs_install();
        custom_install();
        register_engine_commands();
        for (void (*rows)() : startup_seams().register_commands) rows();
        host_questions.clear();
        // The reader replaced here is kept and put back in TearDown, so later tests don't get this
        // one's answers.
        previous_reader_ = msgout_set_line_reader(answer_host_question);
    }
    void TearDown() override {
        (void)msgout_set_line_reader(previous_reader_);
        ::unsetenv("OYNCHOST");
    }

    // The engine connected, asked to keep its preferences on the server.
    static void on_host(const OpopServer& s) {
        // A failed ASSERT leaves only this helper, not the test that called it. The user and
        // password set below must match those the server was started with.
        ASSERT_GT(s.port(), 0);
        ASSERT_EQ(set_var("oynchost", "=", "127.0.0.1:" + std::to_string(s.port())), 0);
        ASSERT_EQ(set_var("user", "=", "tester"), 0);
        ASSERT_EQ(set_var("oync_options", "=", "prefs"), 0);
        ASSERT_EQ(set_var("connected", "=", ""), 0);
        pop_state().pop_password = "s3cret";
    }

    GuiFake gui;
    // Outlives the server, which is a local of each test, so the process is gone before its
    // directory is.
    ScratchDir dir;
    line_reader_fn previous_reader_ = nullptr;
};

TEST_F(Prefs, YesSavesOnTheHostAndLoadsFromIt) {
    const std::string served = dir.path() + "/served";
    OpopServer s(dir, served);
    on_host(s);
    ASSERT_EQ(set_var("pref_saved_test", "=", "to the host"), 0);
    host_answer = "yes";
    EXPECT_TRUE(ui_prefs(true));
    EXPECT_NE(ScratchDir::read(served).find("pref_saved_test"), std::string::npos) << s.log();

    (void)dir.write("served", "set pref_loaded_test=from_the_host\n");
    // The served file now holds only a variable that was never set here, so finding its value
    // proves that it came from the host.
    EXPECT_TRUE(ui_prefs(false));
    ASSERT_NE(get_var("pref_loaded_test"), nullptr);
    EXPECT_STREQ(get_var("pref_loaded_test"), "from_the_host");
    // One question for each call, and saving is worded differently from loading.
    ASSERT_EQ(host_questions.size(), 2U);
    EXPECT_NE(host_questions[0], host_questions[1]);
}

TEST_F(Prefs, CancelDoesNothingAndNoUsesAFile) {
    OpopServer s(dir, dir.path() + "/served");
    on_host(s);
    host_answer = "cancel";
    EXPECT_FALSE(ui_prefs(true));
    // SPRF would show in the log had the preferences been sent; cancel must end before that.
    EXPECT_EQ(s.log().find("SPRF"), std::string::npos);

    // The name has a blank and is typed without quotes, so the whole line has to be taken as one
    // file name.
    const std::string file = dir.path() + "/my prefs";
    ASSERT_EQ(set_var("pref_file_test", "=", "in a file"), 0);
    host_answer = "no";
    ov_engine().engine_flags |= EF_NOT_TTY;
    {
        const StdinFeed in(file + "\n");
        EXPECT_TRUE(ui_prefs(true));
    }
    EXPECT_NE(ScratchDir::read(file).find("pref_file_test"), std::string::npos);
    EXPECT_EQ(s.log().find("SPRF"), std::string::npos);
    // Two calls asked two host questions, so the file name was read from standard input and not
    // through the host reader.
    EXPECT_EQ(host_questions.size(), 2U);
}

TEST_F(Prefs, OfflineUsesAFileWithoutTheHostQuestion) {
    const std::string file = dir.write("rc", "set pref_offline_test=from_a_file\n");
    // The option alone isn't enough: with connected left unset, the host isn't offered and the
    // file name is asked for at once.
    ASSERT_EQ(set_var("oync_options", "=", "prefs"), 0);
    ov_engine().engine_flags |= EF_NOT_TTY;
    {
        const StdinFeed in(file + "\n");
        EXPECT_TRUE(ui_prefs(false));
    }
    ASSERT_NE(get_var("pref_offline_test"), nullptr);
    EXPECT_STREQ(get_var("pref_offline_test"), "from_a_file");
    EXPECT_TRUE(host_questions.empty());
}

}  // namespace
