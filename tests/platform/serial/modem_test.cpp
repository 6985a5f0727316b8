#include "platform/serial/modem.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/serial/serial_line.h"
#include "support/outside_tool.h"

namespace {

TEST(SerialSettings, IndexesGiveTheSettingsText) {
    struct Case {
        int baud, parity, data, stop;
        const char* text;
    } cases[] = {
        {9, 0, 0, 0, "38400,n,8,1"}, {12, 0, 0, 0, "2400,n,8,1"},  // beyond the table: the last
                                                                   // column
        {-1, 7, 9, 5, "2400,n,8,1"}, {0, 1, 1, 1, "110,e,7,1.5"}, {11, 4, 4, 2, "128000,s,4,2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(serial_settings_text(c.baud, c.parity, c.data, c.stop), c.text);
    }
    EXPECT_EQ(serial_speed_of("38400,n,8,1"), "38400");
}

TEST(ModemResult, ResultLinesAndNoise) {
    struct Case {
        const char* line;
        ModemResult r;
        const char* speed;
    } cases[] = {
        {"OK", ModemResult::ok, ""},
        {"\r\nOK\r", ModemResult::ok, ""},
        {"CONNECT 38400", ModemResult::connect, "38400"},
        {"CONNECT", ModemResult::connect, ""},
        {"NO CARRIER", ModemResult::no_carrier, ""},
        {"BUSY", ModemResult::busy, ""},
        {"NO DIALTONE", ModemResult::no_dialtone, ""},
        {"ERROR", ModemResult::error, ""},
        {"ATDT5551234", ModemResult::none, ""},  // the command's echo
        {"CONNECTED", ModemResult::none, ""},
        {"", ModemResult::none, ""},
    };
    for (const Case& c : cases) {
        std::string speed = "x";
        EXPECT_EQ(modem_result(c.line, &speed), c.r) << c.line;
        EXPECT_EQ(speed, c.speed) << c.line;
    }
}

TEST(ReplyLine, ThreeDigitsAndABlankOrDashOrTheStatusWords) {
    for (const char* line : {"250 ok", "250-first", "554", "+OK ready", "-ERR no", "421 bye\r"})
        EXPECT_TRUE(is_reply_line(line)) << line;
    for (const char* line : {"25 ok", "2500 x", "abc def", "MAIL FROM:<a@b>", "", "+O"})
        EXPECT_FALSE(is_reply_line(line)) << line;
}

TEST(EchoFilter, DropsOnlyTheEchoOfWhatWasSent) {
    struct Case {
        std::vector<std::string> sent_then_received;  // "S..." sent, "R..." received
        std::string passed;
    } cases[] = {
        // The echo comes whole, then the reply.
        {{"SRETR 1\r\n", "RRETR 1\r\n+OK\r\n"}, "+OK\r\n"},
        // The echo in pieces.
        {{"SUSER a\r\n", "RUS", "RER a\r", "R\n-ERR no\r\n"}, "-ERR no\r\n"},
        // No echo at all: the reply is handed on as it came.
        {{"SNOOP\r\n", "R-ERR busy\r\n"}, "-ERR busy\r\n"},
        // A reply that cuts into the echo ends it: nothing is skipped into
        // a wait for an echo that will not come.
        {{"SDATA\r\n", "RDA", "R554 refused\r\n"}, "554 refused\r\n"},
        // Two commands, two echoes.
        {{"SA\r\n", "SB\r\n", "RA\r\nB\r\n+OK\r\n"}, "+OK\r\n"},
    };
    for (const Case& c : cases) {
        EchoFilter f;
        std::string passed;
        for (const std::string& step : c.sent_then_received) {
            if (step[0] == 'S') {
                f.sent(step.substr(1));
            } else {
                std::string got = step.substr(1);
                f.filter(got);
                passed += got;
            }
        }
        EXPECT_EQ(passed, c.passed);
    }
}

TEST(TextWaiter, FindsTheTextAcrossReadsAndKeepsWhatFollows) {
    TextWaiter w("Escape");
    std::string after;
    EXPECT_FALSE(w.feed("Trying...\r\nEsc", &after));
    EXPECT_TRUE(w.feed("ape character\r\n+OK hi\r\n", &after));
    EXPECT_EQ(after, " character\r\n+OK hi\r\n");
    TextWaiter big("never");
    EXPECT_FALSE(big.feed(std::string(5000, 'x')));
    EXPECT_EQ(big.seen().size(), 1024u);
}

TEST(LoginLog, IsPrivateAndMasksSecrets) {
    ScratchDir dir;
    const std::string path = dir.write("login.log", "old and readable\n");
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    LoginLog log;
    ASSERT_TRUE(log.open(path));
    log.secret("hunter2");
    log.sent("hunter2\r");
    log.received("Password: hunter2\r\n\x1b[0m$ ");
    log.close();
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string text = ScratchDir::read(path);
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
    EXPECT_EQ(text.find("old and readable"), std::string::npos);
    EXPECT_NE(text.find("> ********\\r"), std::string::npos) << text;
    EXPECT_NE(text.find("\\x1b"), std::string::npos) << text;  // no terminal control in the log
    // A link planted in its place is not followed.
    const std::string link = dir.path() + "/link.log";
    ASSERT_EQ(::symlink(dir.write("target", "keep\n").c_str(), link.c_str()), 0);
    LoginLog other;
    EXPECT_FALSE(other.open(link));
    EXPECT_EQ(ScratchDir::read(dir.path() + "/target"), "keep\n");
}

TEST(SerialLine, ReadsWhatIsBufferedAtOnceAndSeesTheFarSideGo) {
    int master = -1, slave = -1;
    char name[256];
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    SerialLine line;
    ASSERT_TRUE(line.open(name, "38400,n,8,1", 0)) << line.error();
    ::close(slave);
    ASSERT_EQ(::write(master, "OK\r\n", 4), 4);
    // Data already there is read without waiting: a time-out of 0 suffices.
    std::string got;
    for (int i = 0; i < 1000 && got.size() < 4; ++i) got += line.read_some(i == 0 ? 0 : 100);
    EXPECT_EQ(got, "OK\r\n");
    EXPECT_TRUE(line.carrier());
    EXPECT_TRUE(line.write_all("ATZ\r", 1000));
    char buf[16];
    EXPECT_EQ(::read(master, buf, sizeof buf), 4);
    ::close(master);
    EXPECT_FALSE(line.carrier());
    EXPECT_TRUE(line.read_some(100).empty());
    EXPECT_TRUE(line.lost());
    EXPECT_FALSE(line.write_all("x", 100));
}

// What the hook of the test below sees and does: after `write_after` calls
// it writes the byte the wait waits for, so the test ends the wait itself.
struct HookRun {
    int calls = 0;
    int write_after = 0;
    int master = -1;
};
HookRun hook_run;

void counting_hook() {
    if (++hook_run.calls == hook_run.write_after) (void)!::write(hook_run.master, "x", 1);
}

// A read on a silent line runs the blocking hook between its slices (at
// most 100 ms each) for as long as it waits, and returns the byte written
// meanwhile: the 5 calls take half a second of the 10 the read may wait.
TEST(SerialLine, AWaitRunsTheBlockingHookBetweenItsSlices) {
    int master = -1, slave = -1;
    char name[256];
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    SerialLine line;
    ASSERT_TRUE(line.open(name, "38400,n,8,1", 0)) << line.error();
    ::close(slave);
    hook_run = HookRun{0, 5, master};
    const serial_blocking_hook before = serial_set_blocking_hook(counting_hook);
    const std::string got = line.read_some(10000);
    EXPECT_EQ(got, "x");
    EXPECT_GE(hook_run.calls, 5);
    // A write the far side takes at once waits for nothing.
    EXPECT_TRUE(line.write_all("ATZ\r", 30000));
    EXPECT_EQ(serial_set_blocking_hook(before), counting_hook);
    ::close(master);
}

TEST(SerialLine, ModemDialogueOverAPseudoTerminal) {
    int master = -1, slave = -1;
    char name[256];
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    SerialLine line;
    ASSERT_TRUE(line.open(name, "9600,n,8,1", 0));
    ::close(slave);
    // The answers are there before the commands go: the modem reader takes
    // the first result after the echo, and puts back what follows it.
    const std::string answers = "ATDT1\r\n\r\nCONNECT 38400\r\nlogin: ";
    ASSERT_EQ(::write(master, answers.data(), answers.size()),
              static_cast<ssize_t>(answers.size()));
    std::string speed;
    EXPECT_EQ(modem_read_result(line, 5000, &speed), ModemResult::connect);
    EXPECT_EQ(speed, "38400");
    EXPECT_TRUE(serial_wait_for(line, "login:", 5000));
    ::close(master);
    EXPECT_EQ(modem_read_result(line, 200), ModemResult::none);
}

}  // namespace
