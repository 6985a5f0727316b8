// The waits below the front end reach its blocking hook once the program's
// start has set it up (custom_install): a POP fetch waiting for its server,
// a wait on the serial line, a pause of the dial-up link's login and a
// program the engine waits for.  Each test ends the wait itself from the
// hook, after a number of calls, or watches what the line carried when the
// hook ran, so nothing depends on how fast the machine is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "compat/popen.h"
#include "compat/process.h"
#include "custom/custom_install.h"
#include "custom/fetch_fixture.h"
#include "custom/serial_link.h"
#include "platform/serial/serial_line.h"
#include "platform/sockets/net_error.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/var_assign.h"
#include "shell/var_cmds.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

// Takes the hooks of the lower layers down again: they outlive the engine
// record the test runs in.
struct HooksInstalled {
    HooksInstalled() { custom_install(); }
    ~HooksInstalled() {
        (void)net_set_blocking_hook(nullptr);
        (void)serial_set_blocking_hook(nullptr);
        (void)process_set_blocking_hook(nullptr);
    }
};

// Dovecot is stopped (SIGSTOP, the whole process group) before the fetch:
// the connection is accepted by the kernel, but no greeting comes until
// the hook lets the server go on after its 5th call.
TEST(BlockingHook, APopFetchRunsItWhileTheServerKeepsItWaiting) {
    if (!DovecotServer::available()) GTEST_SKIP() << "no dovecot";
    GuiFake gui;
    FetchSetup f;
    ASSERT_TRUE(f.ok());
    f.deliver(fixture_messages(3));
    HooksInstalled hooks;
    const pid_t group = f.server.pid();
    // However the test ends, the server goes on (a stopped server could not
    // be stopped at the end).
    struct Resume {
        pid_t group;
        ~Resume() { ::kill(-group, SIGCONT); }
    } resume{group};
    ASSERT_EQ(::kill(-group, SIGSTOP), 0);
    gui.rec().on_blocking_hook = [&] {
        if (gui.rec().blocking_hooks == 5) ::kill(-group, SIGCONT);
    };
    bool failed = true;
    EXPECT_EQ(f.fetch(false, &failed), 3);
    EXPECT_FALSE(failed) << gui.rec().printed;
    EXPECT_GE(gui.rec().blocking_hooks, 5);
    EXPECT_EQ(f.server.count(), 0);
}

TEST(BlockingHook, ASerialReadRunsItTillTheByteComes) {
    int master = -1, slave = -1;
    char name[256];
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    SerialLine line;
    ASSERT_TRUE(line.open(name, "38400,n,8,1", 0)) << line.error();
    ::close(slave);
    GuiFake gui;
    HooksInstalled hooks;
    gui.rec().on_blocking_hook = [&] {
        if (gui.rec().blocking_hooks == 3) (void)!::write(master, "y", 1);
    };
    EXPECT_EQ(line.read_some(10000), "y");
    EXPECT_GE(gui.rec().blocking_hooks, 3);
    ::close(master);
}

// The program waits for a file that the hook makes at its 3rd call: the
// engine's wait for it can end only through the hook.
TEST(BlockingHook, AProgramTheEngineWaitsForRunsItTillTheProgramEnds) {
    ScratchDir dir;
    const std::string release = dir.path() + "/release";
    // Never released, it gives up after some thousand looks and fails, so
    // a wait without the hook fails instead of hanging.
    const std::string wait_line =
        "sh " + dir.write("waiter", "n=0\nuntil [ -e '" + release +
                                        "' ]; do\n  n=$((n+1))\n  [ $n -gt 3000 ] && exit 9\n"
                                        "  sleep 0.01\ndone\n");
    struct Case {
        const char* what;
        bool (*run)(const std::string& line);
    } cases[] = {
        // A command line naming a program while unix is set.
        {"a program named as a command",
         [](const std::string& line) { return cmd_line(line, nullptr) == 0; }},
        // The stream the engine writes a message into for a program
        // recipient, the pipe command and the pager's program.
        {"a pipe into a program",
         [](const std::string& line) {
             FILE* f = ov_popen("cat >/dev/null; " + line, "w");
             if (!f) return false;
             (void)std::fputs("text\n", f);
             const int status = ov_pclose(f);
             return WIFEXITED(status) && WEXITSTATUS(status) == 0;
         }},
    };
    GuiFake gui;
    register_table_commands();
    register_variable_commands("");
    ASSERT_EQ(set_var("unix"), 0);
    HooksInstalled hooks;
    gui.rec().on_blocking_hook = [&] {
        if (gui.rec().blocking_hooks != 3) return;
        if (FILE* f = std::fopen(release.c_str(), "w")) (void)std::fclose(f);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gui.rec().blocking_hooks = 0;
        (void)std::remove(release.c_str());
        EXPECT_TRUE(c.run(wait_line)) << gui.rec().printed;
        EXPECT_GE(gui.rec().blocking_hooks, 3);
    }
}

// A Pause of the login script between two statements: the hook runs while
// the line carries the text sent before the pause and not yet the text
// after it.
TEST(BlockingHook, ALoginScriptPauseRunsItBetweenTheStatementsAround) {
    int master = -1, slave = -1;
    char name[256];
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    ASSERT_EQ(::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK), 0);
    SerialSettings s;
    s.device = name;
    s.port_settings = "38400,n,8,1";
    s.script_timeout_s = 0;  // no host prompt to wait for after the script
    s.io_timeout_s = 5;
    s.second_ms = 200;
    s.script = {{ScriptStatement::send, "before", false, false},
                {ScriptStatement::pause, "1", false, false},
                {ScriptStatement::send, "after", false, false}};
    std::string carried;
    auto drain = [&] {
        char buf[64];
        for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;)
            carried.append(buf, static_cast<size_t>(n));
    };
    GuiFake gui;
    std::vector<std::string> seen_at_hook;
    gui.rec().on_blocking_hook = [&] {
        drain();
        seen_at_hook.push_back(carried);
    };
    EXPECT_EQ(serial_login(s), 0) << gui.rec().printed;
    drain();
    serial_hangup();
    ::close(slave);
    ::close(master);
    EXPECT_EQ(carried, "beforeafter\r");
    ASSERT_FALSE(seen_at_hook.empty());
    for (const std::string& at : seen_at_hook) EXPECT_EQ(at, "before");
}

}  // namespace
