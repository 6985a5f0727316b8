// The waits of mail retrieval reach the front end's blocking hook once the
// program's start has set it up (custom_install): a POP fetch waiting for
// its server, and a wait on the serial line.  Each test ends the wait
// itself from the hook, after a number of calls, so nothing depends on how
// fast the machine is.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "custom/custom_install.h"
#include "custom/fetch_fixture.h"
#include "platform/serial/serial_line.h"
#include "platform/sockets/net_error.h"
#include "support/gui_fake.h"

namespace {

// Takes the hooks of the lower layers down again: they outlive the engine
// record the test runs in.
struct HooksInstalled {
    HooksInstalled() { custom_install(); }
    ~HooksInstalled() {
        (void)net_set_blocking_hook(nullptr);
        (void)serial_set_blocking_hook(nullptr);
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

}  // namespace
