// One window application per user: the lock and the local socket, a
// second start that raises the first, the line protocol, and the
// directory that must be the user's own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/qt/instance.h"
#include "qt_support.h"

// Runs the claim, raise and request calls against a real lock and socket below a scratch runtime
// directory that the fixture makes for each of its tests. Most tests first take the claim in this
// process, then let a child process or a second thread play the client. The thread that holds the
// claim must keep running the event loop meanwhile, since answers go out from there, so the tests
// poll for the client's end instead of blocking on it. The claim and the handlers belong to the
// whole process, which is why they are given up after each test.
extern char** environ;

namespace {

namespace fs = std::filesystem;

class Instance : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = std::string(std::getenv("TMPDIR")) + "/instance-XXXXXX";
        // mkdtemp writes the final name over the X's in place, so it needs the mutable buffer, and
        // scratch is set only once that has worked.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        scratch = tmpl;
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* x = std::getenv("XDG_RUNTIME_DIR")) saved = x, had = true;
        setenv("XDG_RUNTIME_DIR", scratch.c_str(), 1);
    }
    void TearDown() override {
        // The claim goes before its directory does, and the raise callback is dropped because it
        // may refer to a local of the finished test.
        instance_release();
        instance_on_raise({});
        if (had) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
        else unsetenv("XDG_RUNTIME_DIR");
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }
    std::string scratch, saved;
    // Tells a variable that was unset from one that was set but empty, so TearDown restores
    // exactly what was there.
    bool had = false;
};

TEST_F(Instance, TheSecondStartFindsTheFirstAndRaisesIt) {
    std::string error;
    ASSERT_EQ(instance_claim(error), InstanceClaim::first) << error;
    struct stat st {};
    ASSERT_EQ(stat((scratch + "/orvex").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Claiming again in the same process answers first, not running: running means that another
    // process holds it.
    EXPECT_EQ(instance_claim(error), InstanceClaim::first) << "the holder holds it still";
    bool raised = false;
    instance_on_raise([&] { raised = true; });

    // The second start is another process: this program again, running
    // only the second start's half below.
    const std::string self = fs::read_symlink("/proc/self/exe");
    // This must match the name of the test below exactly; otherwise the child claims and raises
    // nothing, and the wait for raised fails.
    const std::string filter = "--gtest_filter=InstanceSecondStart.ClaimIsRefusedAndRaiseAnswered";
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()), nullptr};
    // It runs that one test, whatever shard or order this run was told to
    // take.
    std::vector<std::string> kept;
    std::vector<char*> env;
    // environ is read after SetUp changed it, so the child inherits the scratch runtime directory
    // and finds this claim.
    for (char** e = environ; *e; ++e) {
        const std::string_view v = *e;
        if (v.starts_with("GTEST_TOTAL_SHARDS=") || v.starts_with("GTEST_SHARD_INDEX=") ||
            v.starts_with("GTEST_SHUFFLE=") || v.starts_with("GTEST_RANDOM_SEED="))
            continue;
        kept.emplace_back(v);
    }
    kept.emplace_back("OV_INSTANCE_SECOND=1");
    // The pointers are taken only when kept is complete, because a growing vector moves its
    // strings and would leave them dangling.
    for (auto& k : kept) env.push_back(k.data());
    env.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, env.data());
    ASSERT_EQ(spawned, 0);
    EXPECT_SOON(raised);
    // waitpid is polled with WNOHANG: it gives 0 while the child runs, and a blocking wait would
    // stop the loop the child depends on.
    int status = 0;
    // Its answer goes out from this loop.
    EXPECT_SOON(waitpid(child, &status, WNOHANG) == child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second start's checks failed";

    // Given up, the claim is the next start's.
    instance_release();
    EXPECT_FALSE(instance_signal_raise(error));
    EXPECT_EQ(instance_claim(error), InstanceClaim::first) << error;
}

// A plain TEST, not the fixture: SetUp would swap the inherited runtime directory for an empty
// one, where this claim would come first.
TEST(InstanceSecondStart, ClaimIsRefusedAndRaiseAnswered) {
    if (!std::getenv("OV_INSTANCE_SECOND")) GTEST_SKIP() << "runs as the second start of the test above";
    std::string error;
    EXPECT_EQ(instance_claim(error), InstanceClaim::running) << error;
    EXPECT_TRUE(instance_signal_raise(error)) << error;
}

// The answers to `lines`, asked from another thread while this one runs
// the event loop that answers them.
std::vector<std::string> ask(const std::vector<std::string>& lines) {
    std::vector<std::string> answers;
    std::atomic<bool> done = false;
    std::thread client([&] {
        for (const auto& l : lines) {
            std::string error;
            const auto a = instance_request(l, error);
            // A request without an answer is recorded with its own prefix, so it cannot pass for
            // an ERR line.
            answers.push_back(a ? *a : "none: " + error);
        }
        done = true;
    });
    const bool finished = OV_SOON(done.load());
    // answers is written by the client thread alone and read only after this join, so it needs no
    // lock.
    client.join();
    EXPECT_TRUE(finished);
    return answers;
}

TEST_F(Instance, EveryRequestGetsOneAnswerLine) {
    std::string error;
    ASSERT_EQ(instance_claim(error), InstanceClaim::first) << error;
    // A value becomes an OK line with its line break turned into a space; nullopt becomes an ERR
    // line holding err.
    instance_on("ECHO", [](std::string_view arg, std::string& err) -> std::optional<std::string> {
        if (arg.empty()) {
            err = "nothing to echo";
            return std::nullopt;
        }
        return std::string(arg) + "\nsecond line";
    });
    EXPECT_EQ(ask({"ECHO hello", "ECHO", "NOPE", "RAISE", "ECHO a\x01z"}),
              (std::vector<std::string>{"OK hello second line", "ERR nothing to echo", "ERR unknown request",
                                        "ERR nothing to raise", "ERR the request holds a control character"}));
    // An empty handler takes the request away again, so ECHO is then answered just as NOPE was.
    instance_on("ECHO", {});
    EXPECT_EQ(ask({"ECHO hello"}), std::vector<std::string>{"ERR unknown request"});
    EXPECT_FALSE(instance_request("RAISE\nRAISE", error)) << "one request is one line";
    EXPECT_FALSE(instance_request(std::string(instance_max_line + 1, 'A'), error));
}

TEST_F(Instance, ALineWithoutEndIsCutOffAtTheLimit) {
    std::string error;
    ASSERT_EQ(instance_claim(error), InstanceClaim::first) << error;
    std::string got;
    std::atomic<bool> done = false;
    // A raw socket is used because instance_request itself refuses an overlong line.
    std::thread client([&] {
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string path = scratch + "/orvex/socket";
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            // The flood holds no line break, and MSG_NOSIGNAL keeps a peer that closes midway from
            // killing the test program with SIGPIPE.
            const std::string flood(3 * instance_max_line, 'x');
            (void)send(s, flood.data(), flood.size(), MSG_NOSIGNAL);
            char buf[256];
            // The loop ends when the peer closes or the read fails, so done also stands for the
            // end of the connection.
            for (ssize_t n; (n = recv(s, buf, sizeof buf, 0)) > 0;) got.append(buf, static_cast<std::size_t>(n));
        }
        close(s);
        done = true;
    });
    const bool finished = OV_SOON(done.load());
    client.join();
    ASSERT_TRUE(finished) << "the connection was closed";
    EXPECT_EQ(got, "ERR the request is too long\n");
}

TEST_F(Instance, TheDirectoryMustBeTheUsersOwnAndClosed) {
    struct Row {
        const char* name;
        std::function<bool(const std::string& dir)> make;   // false: cannot be set up here
        const char* says;
    };
    // chmod follows mkdir because the umask trims the mode mkdir is given.
    const Row rows[] = {
        {"open to others", [](const std::string& d) { return mkdir(d.c_str(), 0700) == 0 && chmod(d.c_str(), 0777) == 0; },
         "open to other users"},
        {"group may enter", [](const std::string& d) { return mkdir(d.c_str(), 0700) == 0 && chmod(d.c_str(), 0750) == 0; },
         "open to other users"},
        {"another user's",
         [](const std::string& d) {
             if (geteuid() != 0) return false;
             return mkdir(d.c_str(), 0700) == 0 && chown(d.c_str(), 65534, 65534) == 0;
         },
         "belongs to another user"},
        {"a symbolic link",
         [this](const std::string& d) {
             // The target is itself private and the user's own, so the link alone is the reason to
             // refuse.
             const std::string real = scratch + "/real";
             return mkdir(real.c_str(), 0700) == 0 && symlink(real.c_str(), d.c_str()) == 0;
         },
         "is not a directory"},
        {"a file", [](const std::string& d) { return std::system(("touch '" + d + "'").c_str()) == 0; },
         "is not a directory"},
    };
    const std::string dir = scratch + "/orvex";
    for (const Row& r : rows) {
        std::error_code ignored;
        // A leftover would make the next mkdir fail and its row be skipped unnoticed. Removing a
        // link leaves its target, hence the second call.
        fs::remove_all(dir, ignored);
        fs::remove_all(scratch + "/real", ignored);
        if (!r.make(dir)) continue;
        std::string error;
        EXPECT_FALSE(instance_dir(error)) << r.name;
        EXPECT_NE(error.find(r.says), std::string::npos) << r.name << ": " << error;
        error.clear();
        EXPECT_EQ(instance_claim(error), InstanceClaim::failed) << r.name;
        EXPECT_FALSE(instance_signal_raise(error)) << r.name;
    }
}

TEST_F(Instance, WithoutARuntimeDirectoryTheUsersPrivateOneServes) {
    unsetenv("XDG_RUNTIME_DIR");
    std::string error;
    const auto dir = instance_dir(error);
    ASSERT_TRUE(dir) << error;
    EXPECT_EQ(*dir, std::string(std::getenv("TMPDIR")) + "/orvex-" + std::to_string(geteuid()));
    struct stat st {};
    // lstat looks at the entry itself, so a link to a private directory would not pass.
    ASSERT_EQ(lstat(dir->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::error_code ignored;
    // This directory lies outside scratch, so TearDown would leave it behind.
    fs::remove_all(*dir, ignored);
}

}  // namespace
