// SMTP over the dial-up line: the pseudo-terminal harness of
// serial_harness.py dials, logs in and relays the telnet hop to a scripted
// SMTP peer (tests/msgs/send/smtp_peer.py), echoing what the client sends as
// a terminal would, after two busy lines (DialRetries 2 dials three times).
// The message arrives whole; a refusal that follows the
// echo is the reply the client reports, never a time-out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "custom/serial_link.h"
#include "msgs/send/smtp_client.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

// OV_TEST_DATA_DIR is a string set when compiling; the scripts are found from its parent
// directory.
const std::string tests_dir = std::string(OV_TEST_DATA_DIR) + "/..";

// Ties a helper process to a scope: the constructor starts it and waits for its ready file, and
// the destructor ends it.
class Child {
public:
    // argv is taken by value because execvp wants pointers to writable characters, which data()
    // gives only on strings that aren't const.
    Child(std::vector<std::string> argv, const std::string& ready_file) {
        pid_ = ::fork();
        if (pid_ == 0) {
            std::vector<char*> v;
            v.reserve(argv.size() + 1);
            for (std::string& s : argv) v.push_back(s.data());
            // execvp finds the end of the arguments by this null pointer.
            v.push_back(nullptr);
            ::execvp(v[0], v.data());
            ::_exit(127);
        }
        // Polls up to 400 times at 25 ms, about ten seconds in all. If nothing appears, ready_
        // stays empty, and the test asserts on that rather than the constructor failing.
        for (int i = 0; i < 400 && ready_.empty(); ++i) {
            ready_ = ScratchDir::read(ready_file);
            if (ready_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    // SIGKILL can't be caught or ignored, so the wait that follows ends; it also reaps the process
    // so that no zombie remains.
    ~Child() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    // A copy would kill and wait for the same process a second time.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    [[nodiscard]] const std::string& ready() const { return ready_; }

private:
    pid_t pid_ = -1;
    std::string ready_;
};

// Clearing the environment in TearDown also covers a test body left early by a failed ASSERT, so
// the serial mode doesn't leak into later tests.
class SerialSmtp : public ::testing::Test {
protected:
    void TearDown() override {
        ::unsetenv("CONNECTMODE");
        ::unsetenv("ORVEX_WINDIR");
    }
};

TEST_F(SerialSmtp, AMessageGoesOverTheLineAndARefusalIsTheReply) {
    GuiFake gui;
    ScratchDir dir;
    // Declared after dir and so destroyed before it. The content of the tty file becomes the
    // Device value of the profile.
    Child harness({"python3", tests_dir + "/custom/serial_harness.py", dir.path() + "/tty",
                   dir.path() + "/harness.log", "--user", "dialer", "--password", "pw", "--echo",
                   "--busy", "2"},
                  dir.path() + "/tty");
    ASSERT_FALSE(harness.ready().empty());
    ScratchDir good_dir, bad_dir;
    // The port file holds the number that profile() appends to SMTPHOST.
    Child good({"python3", tests_dir + "/msgs/send/smtp_peer.py", good_dir.path()},
               good_dir.path() + "/port");
    Child bad({"python3", tests_dir + "/msgs/send/smtp_peer.py", bad_dir.path(), "--rcpt",
               "550 no such user"},
              bad_dir.path() + "/port");
    ASSERT_FALSE(good.ready().empty());
    ASSERT_FALSE(bad.ready().empty());
    // Rewrites the whole profile, with the peer's port as the only part that varies. DialRetries=2
    // matches the two busy answers asked of the harness, so the third dial gets through, and a
    // redial delay of 0 keeps the test from waiting between them.
    auto profile = [&](const std::string& port) {
        (void)dir.write("orvex.ini",
                        "[Modem Settings]\nDevice=" + harness.ready() +
                            "\nPhoneNumber=1\nTimeoutSeconds=10\nIOTimeoutSeconds=10\n"
                            "DialRetries=2\nRedialDelaySeconds=0\n\n"
                            "[Script Settings]\nTimeoutSeconds=10\nHostPrompt=$\n\n"
                            "[Login Script]\nLine1=HideOff Expect login: CROff\n"
                            "Line2=HideOff Send dialer CROn\nLine3=HideOff Expect Password: CROff\n"
                            "Line4=HideOn Send pw CROn\n\n"
                            "[Environment]\nSMTPHOST=127.0.0.1:" +
                            port + "\n");
    };
    ::setenv("ORVEX_WINDIR", dir.path().c_str(), 1);
    ::setenv("CONNECTMODE", "serial", 1);
    ASSERT_TRUE(serial_link_enabled());
    SmtpSettings s;
    s.host = "127.0.0.1";
    s.helo_name = "client.test";
    s.timeout_ms = 10000;
    // With this transport the client reaches its peer through the serial line instead of a socket
    // of its own; the port is given only in the profile.
    s.transport = serial_open_smtp;
    const SmtpEnvelope env{"me@client.test", {"you@peer.test"}};

    profile(good.ready());
    MailResult r = smtp_submit(s, env, "Subject: over the line\n\nbody\n");
    ASSERT_TRUE(r.ok()) << r.text();
    // The carrier must outlast the first submission, since the second message goes over the same
    // line.
    EXPECT_TRUE(serial_carrier());
    // The peer is a separate process and may write its file after the client has returned, so the
    // test waits up to about five seconds (200 times 25 ms).
    for (int i = 0; i < 200 && ScratchDir::read(good_dir.path() + "/message").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // The message was submitted with bare LF line ends and must arrive with CRLF.
    EXPECT_EQ(ScratchDir::read(good_dir.path() + "/message"),
              "Subject: over the line\r\n\r\nbody\r\n");

    // The same line, a second hop.
    profile(bad.ready());
    r = smtp_submit(s, env, "Subject: refused\n\nbody\n");
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.text().find("550"), std::string::npos) << r.text();
    const std::string log = ScratchDir::read(dir.path() + "/harness.log");
    EXPECT_NE(log.find("login: dialer password right"), std::string::npos) << log;
    // Two retries after two busy lines: three dials, one reset before them.
    EXPECT_NE(log.find("modem: ATZ\nmodem: ATDT1\nmodem: ATDT1\nmodem: ATDT1\nlogin:"),
              std::string::npos)
        << log;
    // Hangs up while the harness still runs; the Child destructors kill it only when the test
    // returns.
    serial_hangup();
}

}  // namespace
