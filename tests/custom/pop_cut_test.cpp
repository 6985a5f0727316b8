// A hundred fetches by orvex-term, each cut at a random point: the
// connection dropped by a relay between the engine and Dovecot, Dovecot
// killed, or the engine killed, at a byte count the relay chooses, with
// preserve on or off.  After one clean fetch at the end every message
// delivered is in the in-box exactly once, as Python's mailbox reads it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "custom/fetch_fixture.h"

namespace {

const std::string proxy_script = std::string(OV_TEST_DATA_DIR) + "/../custom/cut_proxy.py";

class Relay {
public:
    Relay(const std::string& dir, int target) : control_(dir + "/cut-control") {
        const std::string port_file = dir + "/relay-port";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execlp("python3", "python3", proxy_script.c_str(), port_file.c_str(),
                     std::to_string(target).c_str(), control_.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 400 && port_ == 0; ++i) {
            std::string p = ScratchDir::read(port_file);
            if (!p.empty())
                port_ = std::stoi(p);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    ~Relay() {
        ::kill(pid_, SIGKILL);
        int status;
        ::waitpid(pid_, &status, 0);
    }
    int port() const { return port_; }
    void set(const std::string& line) {
        const std::string tmp = control_ + ".tmp";
        FILE* f = std::fopen(tmp.c_str(), "w");
        std::fputs(line.c_str(), f);
        std::fclose(f);
        ::rename(tmp.c_str(), control_.c_str());
    }

private:
    std::string control_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// orvex-term fetching through `port` at its start; `gate` is written to the
// relay once the engine's pid is known (with "PID" replaced by it), before
// the engine goes on.
pid_t start_engine(const FetchSetup& f, int port, bool preserve, Relay& relay, std::string gate) {
    const std::string rc = f.dir.path() + (preserve ? "/rc-preserve" : "/rc");
    int go[2];
    if (::pipe(go) != 0) return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(go[1]);
        char c;
        while (::read(go[0], &c, 1) > 0) {
        }
        ::setenv("MAILHOST", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
        ::setenv("PASSWD", f.server.password().c_str(), 1);
        ::setenv("MAIL", f.inbox.c_str(), 1);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        const std::string prog = std::string(OV_BIN_DIR) + "/orvex-term";
        ::execl(prog.c_str(), prog.c_str(), "-n", "-I", rc.c_str(), "-e", "echo", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(go[0]);
    const std::size_t at = gate.find("PID");
    if (at != std::string::npos) gate.replace(at, 3, std::to_string(pid));
    relay.set(gate);
    ::close(go[1]);
    return pid;
}

TEST(PopCut, AHundredCutFetchesLoseNothingAndDuplicateNothing) {
    if (!DovecotServer::available()) GTEST_SKIP() << "no dovecot";
    FetchSetup f;
    ASSERT_TRUE(f.ok());
    Relay relay(f.dir.path(), f.server.port());
    ASSERT_NE(relay.port(), 0);
    for (const char* name : {"/rc", "/rc-preserve"}) {
        std::string rc = "set connected\nset pop_user=" + f.server.user() +
                         "\nset pop_ca_file=" + f.server.ca_file() + "\n";
        if (std::string(name) == "/rc-preserve") rc += "set pop_options=preserve\n";
        f.dir.write(name + 1, rc);
    }
    const std::string delivered = f.dir.path() + "/delivered";
    ASSERT_EQ(::mkdir(delivered.c_str(), 0700), 0);
    std::mt19937 gen(20261229);
    int next = 0;
    for (int round = 0; round < 100; ++round) {
        // A few new messages each round (no NUL bytes: the delivered copies
        // are the expected ones, byte for byte).
        std::vector<std::string> fresh;
        for (std::string& m : fixture_messages(1 + static_cast<int>(gen() % 4), 1000 + round)) {
            if (m.find('\0') != std::string::npos || m.size() > 20000) continue;
            fresh.push_back(m);
        }
        for (const std::string& m : fresh) {
            f.server.deliver("cut-" + std::to_string(next), m);
            f.dir.write("delivered/" + std::to_string(next + 1), m);
            ++next;
        }
        const int bytes = static_cast<int>(gen() % 12000);
        const int how = static_cast<int>(gen() % 3);
        const bool preserve = gen() % 2 == 0;
        const std::string g = std::to_string(round) + " ";
        std::string line = how == 0   ? g + "drop " + std::to_string(bytes)
                           : how == 1 ? g + "kill " + std::to_string(bytes) + " -" +
                                            std::to_string(f.server.pid())
                                      : g + "kill " + std::to_string(bytes) + " PID";
        pid_t engine = start_engine(f, relay.port(), preserve, relay, line);
        ASSERT_GT(engine, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(engine, &status, 0), engine);
        if (how == 1) {
            int st;
            if (::waitpid(f.server.pid(), &st, WNOHANG) == f.server.pid()) {
                f.server.stop(true);
                ASSERT_TRUE(f.server.start()) << "round " << round;
            }
        }
    }
    relay.set("final pass");
    pid_t engine = start_engine(f, relay.port(), false, relay, "final pass");
    int status = 0;
    ASSERT_EQ(::waitpid(engine, &status, 0), engine);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(f.server.count(), 0);
    EXPECT_EQ(f.oracle("count", delivered), "");
}

}  // namespace
