// A fetch at the start of orvex-term that ends with a reported failure ends
// the program with status 1, whatever the commands after it do: the
// connection lost, DELE refused, the reply to QUIT never coming.  A QUIT
// without its reply is waited for once, by the fetch (the login check
// before it does not wait for one), and what it was to delete goes with the
// next fetch, each message in the in-box once.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "custom/fetch_fixture.h"

namespace {

struct EngineRun {
    int status = -1;
    std::string said;
};

// orvex-term fetching through `port` at its start, then running `echo`.
EngineRun fetch_at_start(const ScratchDir& dir, const DovecotServer& server, int port,
                   const std::string& inbox) {
    const std::string out = dir.path() + "/said";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("MAILHOST", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
        ::setenv("PASSWD", server.password().c_str(), 1);
        ::setenv("MAIL", inbox.c_str(), 1);
        ::setenv("ORVEX_WINDIR", (dir.path() + "/win").c_str(), 1);
        ::setenv("TMPDIR", dir.path().c_str(), 1);
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        const std::string prog = std::string(OV_BIN_DIR) + "/orvex-term";
        const std::string rc = dir.path() + "/rc";
        ::execl(prog.c_str(), prog.c_str(), "-n", "-I", rc.c_str(), "-e", "echo",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    EngineRun r;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    r.said = ScratchDir::read(out);
    return r;
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(PopStatus, AFetchThatFailedAtTheStartEndsTheProgramWithStatusOne) {
    if (!DovecotServer::available()) GTEST_SKIP() << "no dovecot";
    ASSERT_EQ(::access((std::string(OV_BIN_DIR) + "/orvex-term").c_str(), X_OK), 0);
    struct Case {
        const char* name;
        const char* relay;  // the relay's mode for the failing fetch
        const char* shown;
        int times;  // it is said once for each message it concerns
        int left;  // messages still on the server after it
    };
    const Case cases[] = {
        {"connection lost", "drop 2000", "connection with the post office was lost", 1, -1},
        {"DELE refused", "delerefuse", "refused to delete", 4, 4},
        {"QUIT unanswered", "quitcut", "did not confirm the end of the session", 1, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ScratchDir dir;
        // No TLS, so that the relay reads the commands; the login goes in
        // clear to the loopback address.
        DovecotServer server(dir.path(), false, false);
        ASSERT_TRUE(server.ok());
        const std::vector<std::string> messages = fixture_messages(4, 77);
        for (std::size_t i = 0; i < messages.size(); ++i)
            server.deliver("status-" + std::to_string(i), messages[i]);
        Relay relay(dir.path(), server.port());
        ASSERT_NE(relay.port(), 0);
        dir.write("rc", "set connected\nset pop_user=" + server.user() + "\n");
        const std::string inbox = dir.path() + "/inbox";
        dir.write("inbox", "");
        relay.set(std::string("1 ") + k.relay);
        EngineRun failed = fetch_at_start(dir, server, relay.port(), inbox);
        EXPECT_EQ(failed.status, 1) << failed.said;
        EXPECT_EQ(count_of(failed.said, k.shown), k.times) << failed.said;
        if (k.left >= 0) {
            EXPECT_EQ(server.count(), k.left);
        }
        // A clean fetch brings what did not come and deletes the rest.
        relay.set("2 pass");
        EngineRun clean = fetch_at_start(dir, server, relay.port(), inbox);
        EXPECT_EQ(clean.status, 0) << clean.said;
        EXPECT_EQ(server.count(), 0);
        int in_box = 0;
        const std::string box = ScratchDir::read(inbox);
        for (int i = 0; i < 4; ++i) {
            const std::string id = "Message-ID: <77." + std::to_string(i) + "@fixture.example>";
            EXPECT_EQ(count_of(box, id), 1) << id;
            ++in_box;
        }
        EXPECT_GT(in_box, 0);
    }
}

}  // namespace
