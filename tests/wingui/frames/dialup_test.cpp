// The dial-up link's windows on the window system in memory: the terminal
// screen fed with ordinary and hostile bytes and painted, the terminal
// window the link shows and hides, the Prompt and Expect time-out boxes in
// a real login over a pseudo-terminal, and the "Connecting ..." box whose
// button ends a dial that is under way.
#include "wingui/frames/dialup.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "custom/serial_link.h"
#include "frame_fixture.h"
#include "wingui/frames/terminal.h"

namespace {

// --- the screen ------------------------------------------------------------

TEST(TerminalScreen, ShowsTheLinesTextAndKeepsItsControlsInside) {
    struct Row {
        const char* what;
        std::vector<std::string> feeds;
        std::string text;
    };
    const Row rows[] = {
        {"a login exchange", {"login: dialer\r\nPassword: \r\n$ "}, "login: dialer\nPassword:\n$"},
        {"a long line wraps at the width", {"0123456789ABCDEFGH"}, "0123456789ABCDEF\nGH"},
        {"the screen cleared, the cursor home", {"old text\x1b[2J\x1b[Hnew"}, "new"},
        {"a sequence split across reads", {"x\x1b[", "2J\x1b[H", "y"}, "y"},
        {"a window title and bells stay inside", {"\x1b]0;evil\x07ok\x07"}, "ok"},
        {"control bytes show nothing", {std::string("a\x01\x02\x7f") + "b"}, "ab"},
        {"UTF-8, split across reads", {"caf\xc3", "\xa9 \xe2\x82", "\xac"}, "caf\xc3\xa9 \xe2\x82\xac"},
        {"a byte that starts nothing", {"a\xff", "b"}, "a\xef\xbf\xbd" "b"},
        {"queries are answered to no one", {"\x1b[6n\x1b[cz"}, "z"},
        {"the cursor sent past the screen stays on it", {"\x1b[999;999Hq"}, "\n\n\n               q"},
        {"scrolling keeps the last rows", {"1\r\n2\r\n3\r\n4\r\n5"}, "2\n3\n4\n5"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TerminalScreen s(4, 16);
        for (const std::string& f : r.feeds) s.Feed(f);
        EXPECT_EQ(s.Text(), r.text);
    }
}

TEST(TerminalScreen, ColoursBoldAndReverseReachTheCells) {
    TerminalScreen s(2, 10);
    s.Feed("\x1b[31mR\x1b[0m\x1b[7mV\x1b[0m\x1b[1mB\x1b[0m.");
    const TerminalScreen::Cell red = s.CellAt(0, 0), rev = s.CellAt(0, 1), bold = s.CellAt(0, 2),
                               plain = s.CellAt(0, 3);
    EXPECT_NE(red.fg, TerminalScreen::kForeground);
    EXPECT_EQ(red.bg, TerminalScreen::kBackground);
    EXPECT_EQ(rev.fg, TerminalScreen::kBackground);
    EXPECT_EQ(rev.bg, TerminalScreen::kForeground);
    EXPECT_TRUE(bold.bold);
    EXPECT_FALSE(plain.bold);
    EXPECT_EQ(plain.fg, TerminalScreen::kForeground);
    // Outside the screen: an empty cell, no fault.
    EXPECT_EQ(s.CellAt(5, 50).text, " ");
}

// --- the far end of a line -------------------------------------------------

// A pseudo-terminal whose far side a thread plays: what it heard (lines up
// to a CR) is kept for the test.  Every read waits at most five seconds, so
// that a link that never comes ends the play instead of the test.
class FarEnd {
public:
    explicit FarEnd(std::function<void(FarEnd&)> play) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        device_ = ::ptsname(master_);
        thread_ = std::thread([this, play = std::move(play)] {
            if (WaitForLink()) play(*this);
        });
    }
    ~FarEnd() {
        if (thread_.joinable()) thread_.join();
        if (master_ >= 0) ::close(master_);
    }
    FarEnd(const FarEnd&) = delete;
    FarEnd& operator=(const FarEnd&) = delete;

    [[nodiscard]] const std::string& Device() const { return device_; }
    void Say(std::string_view text) const { (void)!::write(master_, text.data(), text.size()); }
    // The next line the link sent, or nothing when it went or was silent.
    std::optional<std::string> Line() {
        for (;;) {
            if (const std::size_t cr = buf_.find('\r'); cr != std::string::npos) {
                std::string line = buf_.substr(0, cr);
                buf_.erase(0, cr + 1);
                std::lock_guard lock(mutex_);
                heard_.push_back(line);
                return line;
            }
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0) return std::nullopt;
            char chunk[256];
            const ssize_t n = ::read(master_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buf_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // Answers every line with a shell prompt until the link goes.
    void Shell() {
        while (Line()) Say("\r\n$ ");
    }
    [[nodiscard]] std::vector<std::string> Heard() {
        std::lock_guard lock(mutex_);
        return heard_;
    }

private:
    // Until the link opened the line and made it raw: before that the
    // line would echo and edit what the far end says.
    bool WaitForLink() const {
        for (int i = 0; i < 5000; ++i) {
            termios t{};
            if (::tcgetattr(master_, &t) == 0 && !(t.c_lflag & ICANON)) return true;
            ::usleep(1000);
        }
        return false;
    }

    int master_ = -1;
    std::string device_;
    std::string buf_;
    std::mutex mutex_;
    std::vector<std::string> heard_;
    std::thread thread_;
};

ScriptStatement Statement(int action, std::string text, bool cr, bool hide = false) {
    ScriptStatement st;
    st.action = action;
    st.text = std::move(text);
    st.cr = cr;
    st.hide = hide;
    return st;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class DialupTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        saved_ = serial_dialogs();
        dialup_install();
        // The link keeps the settings of its last login: a login that
        // cannot open its line leaves those of a terminal that shows.
        ASSERT_EQ(serial_login(Settings(dir.path() + "/no-such-line")), -1);
        seen() = {};
        ASSERT_EQ(set_var("connected", "=", "1"), 0);
    }
    void TearDown() override {
        dialup_close_windows();
        serial_dialogs() = saved_;
        FrameTest::TearDown();
    }
    // Settings for a line on `device`, fast: one of the settings' seconds
    // lasts 10 ms.
    SerialSettings Settings(const std::string& device) const {
        SerialSettings s;
        s.device = device;
        s.port_settings = "38400,n,8,1";
        s.second_ms = 10;
        s.io_timeout_s = 100;
        s.script_timeout_s = 100;
        s.dial_timeout_s = 100;
        s.home = dir.path();
        s.log_exchange = true;
        return s;
    }
    NativeWnd Terminal() { return dialup_terminal().Wnd(); }
    NativeWnd Control(std::string_view dialog_name, int id) {
        const NativeWnd d = fake.find_name(dialog_name);
        return d ? fake.find_id(d, id) : 0;
    }
    // Runs `step` as the user's hand once the next modal box is up.
    void Then(std::function<void()> step) { fake.loop_steps.push_back(std::move(step)); }

    SerialDialogs saved_;
};

// The Prompt answer goes over the line, and neither the terminal nor the
// log shows it: hidden or not, what the user typed is a secret.
TEST_F(DialupTest, ALoginShowsTheExchangeAndNoAnswerTheUserTyped) {
    struct Row {
        const char* what;
        bool hide;        // the Prompt statement's HideOn
        bool terminal;    // TerminalEmulation is not "Disabled"
    };
    const Row rows[] = {{"a plain Prompt, the terminal on", false, true},
                        {"a hidden Prompt, the terminal disabled", true, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FarEnd far([](FarEnd& f) {
            f.Say("login: ");
            if (!f.Line()) return;
            f.Say("\r\nPassword: ");
            if (!f.Line()) return;
            f.Say("\r\nWelcome\r\n$ ");
            f.Shell();
        });
        ASSERT_FALSE(far.Device().empty());
        SerialSettings s = Settings(far.Device());
        s.terminal = r.terminal;
        s.host_prompt = "$";
        s.script = {Statement(ScriptStatement::expect, "login:", false),
                    Statement(ScriptStatement::send, "dialer", true),
                    Statement(ScriptStatement::expect, "Password:", false),
                    Statement(ScriptStatement::prompt, "Shell password:", true, r.hide)};
        std::string prompt_shown;
        bool blind = false;
        Then([&] {
            prompt_shown = native().text(Control("dialog100", OScriptPromptDlg::ID_PROMPT));
            const NativeWnd field = Control("dialog100", OScriptPromptDlg::ID_ANSWER);
            blind = (fake.at(field).params.style & NS_PASSWORD) != 0;
            fake.user_type(field, "Sh3ll-pw");
            fake.post_click(Control("dialog100", OScriptPromptDlg::ID_GO));
        });
        ASSERT_EQ(serial_login(s), 0) << seen().printed;
        EXPECT_TRUE(fake.loop_steps.empty()) << "the Prompt box never came";
        EXPECT_EQ(prompt_shown, "Shell password:");
        EXPECT_EQ(blind, r.hide);
        EXPECT_EQ(native().is_visible(Terminal()), r.terminal);
        const std::string screen = dialup_terminal().Comm()->Screen().Text();
        EXPECT_NE(screen.find("login: dialer"), std::string::npos) << screen;
        EXPECT_NE(screen.find("Password: ********"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("Sh3ll-pw"), std::string::npos) << screen;

        const std::string log_path = dir.path() + "/login.log";
        struct stat st{};
        ASSERT_EQ(::stat(log_path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        const std::string log = ReadFile(log_path);
        EXPECT_NE(log.find("********"), std::string::npos) << log;
        EXPECT_EQ(log.find("Sh3ll-pw"), std::string::npos) << log;

        serial_hangup();
        EXPECT_FALSE(native().is_visible(Terminal())) << "the hang-up hides the terminal";
        EXPECT_FALSE(serial_carrier());
        const std::vector<std::string> heard = far.Heard();
        ASSERT_GE(heard.size(), 2u);
        EXPECT_EQ(heard[0], "dialer");
        EXPECT_EQ(heard[1], "Sh3ll-pw") << "the answer itself went over the line";
    }
}

// The Expect that never comes: the box says how long and what for; OK goes
// on with the script, Cancel and Escape end the login with connected unset.
TEST_F(DialupTest, AnExpectTimeOutAsksWhetherToGoOn) {
    struct Row {
        const char* what;
        std::function<void()> user;
        int result;
    };
    const Row rows[] = {
        {"OK", [this] { fake.post_click(Control("dialog145", OScriptTimeoutDlg::ID_GO)); }, 0},
        {"Cancel",
         [this] { fake.post_click(Control("dialog145", OScriptTimeoutDlg::ID_ABANDON)); }, -1},
        {"Escape",
         [this] { fake.post_key(fake.find_name("dialog145"), NativeKey{VK_ESCAPE, 0, true, {}}); },
         -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_EQ(set_var("connected", "=", "1"), 0);
        FarEnd far([](FarEnd& f) { f.Shell(); });
        SerialSettings s = Settings(far.Device());
        s.script_timeout_s = 3;
        s.script = {Statement(ScriptStatement::expect, "Username:", false),
                    Statement(ScriptStatement::send, "after", true)};
        std::string seconds, expect;
        Then([&] {
            seconds = native().text(Control("dialog145", OScriptTimeoutDlg::ID_SECONDS));
            expect = native().text(Control("dialog145", OScriptTimeoutDlg::ID_EXPECT));
            r.user();
        });
        EXPECT_EQ(serial_login(s), r.result);
        EXPECT_EQ(seconds, "3");
        EXPECT_EQ(expect, "Username:");
        EXPECT_EQ(get_var("connected") != nullptr, r.result == 0);
        serial_hangup();
        const std::vector<std::string> heard = far.Heard();
        EXPECT_EQ(!heard.empty() && heard[0] == "after", r.result == 0) << "the next statement ran";
    }
}

// The box's button during a dial that hangs: with a frame, "unset
// connected" runs in it and the link hangs up; the login ends quietly.
TEST_F(DialupTest, TheConnectingBoxsButtonEndsTheDial) {
    Main();
    FarEnd far([](FarEnd& f) {
        // The modem: OK to everything but the dial, which it never answers.
        while (std::optional<std::string> cmd = f.Line())
            if (cmd->find("ATDT") == std::string::npos) f.Say("\r\nOK\r\n");
    });
    SerialSettings s = Settings(far.Device());
    s.phone = "5551234";
    std::string caption, button;
    // The user presses the button once the dial went out.
    const auto shown = serial_dialogs().traffic;
    serial_dialogs().traffic = [&](bool sent, std::string_view bytes) {
        shown(sent, bytes);
        if (!sent || bytes.find("ATDT") == std::string_view::npos) return;
        const NativeWnd box = fake.find_name("dialog138");
        ASSERT_NE(box, 0u) << "no box while dialling";
        caption = native().text(box);
        button = native().text(fake.find_id(box, ODialupDlg::ID_STOP));
        fake.post_click(fake.find_id(box, ODialupDlg::ID_STOP));
    };
    EXPECT_EQ(serial_login(s), -1);
    EXPECT_EQ(caption, "Orvex Serial Dialup");
    EXPECT_EQ(button, "Press Return Key To Cancel");
    EXPECT_EQ(get_var("connected"), nullptr);
    EXPECT_EQ(fake.find_name("dialog138"), 0u) << "the box is gone";
    EXPECT_EQ(dialup_terminal().DialDlg(), nullptr);
    EXPECT_EQ(seen().boxes, std::vector<std::string>{}) << "a cancelled dial says nothing";
    const std::vector<std::string> heard = far.Heard();
    EXPECT_TRUE(std::any_of(heard.begin(), heard.end(),
                            [](const std::string& l) { return l.find("ATH0") != std::string::npos; }))
        << "the modem was hung up";
}

// With no frame yet (during the start) the box hangs the line up itself;
// connected is left to the link.
TEST_F(DialupTest, TheConnectingBoxWithoutAFrameHangsUpDirectly) {
    ASSERT_EQ(OFrame::GetCurrent(), nullptr);
    serial_terminal_show();
    ASSERT_TRUE(native().is_visible(Terminal()));
    serial_dialogs().connecting(true);
    const NativeWnd box = fake.find_name("dialog138");
    ASSERT_NE(box, 0u);
    EXPECT_EQ(fake.at(box).params.owner, Terminal());
    fake.post_key(box, NativeKey{VK_RETURN, 0, true, {}});
    (void)fake.pump();
    EXPECT_EQ(fake.find_name("dialog138"), 0u);
    EXPECT_NE(get_var("connected"), nullptr);
    EXPECT_FALSE(native().is_visible(Terminal())) << "the hang-up hides the terminal";
}

// The window: made hidden where it belongs, its child filling it; closing
// it hides it.
TEST_F(DialupTest, TheTerminalWindowIsMadeHiddenAndClosingHidesIt) {
    const NativeWnd w = Terminal();
    ASSERT_NE(w, 0u);
    EXPECT_EQ(native().text(w), "Orvex Terminal");
    EXPECT_EQ(native().geometry(w), (NativeRect{20, 20, 320, 220}));
    EXPECT_FALSE(native().is_visible(w));
    OTerminal* comm = dialup_terminal().Comm();
    ASSERT_NE(comm, nullptr);
    const NativeSize client = native().client_size(w);
    EXPECT_EQ(native().geometry(comm->Wnd()), (NativeRect{0, 0, client.cx, client.cy}));
    EXPECT_EQ(comm->Screen().Cols(), client.cx / comm->CellSize().cx);
    EXPECT_EQ(comm->Screen().Rows(), client.cy / comm->CellSize().cy);

    serial_dialogs().terminal(true);
    EXPECT_TRUE(native().is_visible(w));
    fake.at(w).events->on_close();
    EXPECT_FALSE(native().is_visible(w));
    EXPECT_TRUE(native().exists(w)) << "never destroyed by the user";
}

// What the line said is painted from the cells: text in its colours on the
// background, a coloured background filled.
TEST_F(DialupTest, TheTerminalPaintsTheCells) {
    OTerminal* comm = dialup_terminal().Comm();
    ASSERT_NE(comm, nullptr);
    comm->Feed(false, "hi \x1b[41mX\x1b[0m");
    const std::vector<std::string> drawn = fake.paint(comm->Wnd());
    auto has = [&](const std::string& part) {
        return std::any_of(drawn.begin(), drawn.end(),
                           [&](const std::string& d) { return d.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(has("#d0d0d0 hi")) << ::testing::PrintToString(drawn);
    const int w = comm->CellSize().cx, h = comm->CellSize().cy;
    EXPECT_TRUE(has("fill " + std::to_string(3 * w) + ",0," + std::to_string(4 * w) + "," +
                    std::to_string(h)))
        << ::testing::PrintToString(drawn);
}

}  // namespace
