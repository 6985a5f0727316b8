// The unattended start's reading of its argument and of the profile it
// names, and the count of the login's server checks.
#include "wingui/frames/login.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/native/native_fake.h"
#include "support/outside_tool.h"
#include "platform/profile/profile.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/ovapp.h"
#include "wingui/frames/profhelp.h"
#include "wingui/frames/pwstore.h"

namespace {

// The variables the login reads and sets, kept and put back.
class SavedEnvironment {
public:
    SavedEnvironment() {
        for (const char* n : kNames)
            if (const char* v = std::getenv(n)) saved_.emplace_back(n, v);
    }
    ~SavedEnvironment() {
        for (const char* n : kNames) (void)unsetenv(n);
        for (const auto& [n, v] : saved_) (void)setenv(n.c_str(), v.c_str(), 1);
    }
    SavedEnvironment(const SavedEnvironment&) = delete;
    SavedEnvironment& operator=(const SavedEnvironment&) = delete;

private:
    static constexpr const char* kNames[] = {"HOME", "XDG_CONFIG_HOME", "ORVEX_WINDIR", "USER",
                                             "MAILHOST", "USE_POP", "STARTOFFLINE", "PASSWD",
                                             "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"};
    std::vector<std::pair<std::string, std::string>> saved_;
};

// A scratch home as the login sees it: its configuration directory, the
// shared files' directory, no desktop keyring (passwords go to the file).
class LoginWorld : public ::testing::Test {
protected:
    LoginWorld() {
        gui_state_reset();
        (void)setenv("HOME", dir.path().c_str(), 1);
        (void)setenv("XDG_CONFIG_HOME", (dir.path() + "/config").c_str(), 1);
        (void)setenv("ORVEX_WINDIR", (dir.path() + "/win").c_str(), 1);
        (void)setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
        for (const char* n : {"DBUS_SESSION_BUS_ADDRESS", "MAILHOST", "USE_POP", "STARTOFFLINE",
                              "PASSWD"})
            (void)unsetenv(n);
    }
    ~LoginWorld() override { gui_state_reset(); }
    std::string Profile(const std::string& name, const std::string& text) {
        std::string p = dir.write(name, text);
        (void)chmod(p.c_str(), 0600);
        return p;
    }

    SavedEnvironment env;
    ScratchDir dir;
    NativeFake fake;
};

// The whole argument after "@" is the path, blanks and capitals kept;
// anything but exactly one such argument is no unattended start.
TEST(AutoLoginPath, TakesTheWholeArgument) {
    struct Case {
        strvec args;
        std::optional<std::string> path;
    } cases[] = {
        {{"@/home/u/My Profiles/Tester Offline.INI"}, "/home/u/My Profiles/Tester Offline.INI"},
        {{"@relative.ini"}, "relative.ini"},
        {{"@@odd"}, "@odd"},
        {{"@ leading blank.ini"}, " leading blank.ini"},
        {{"@"}, std::nullopt},
        {{"profile.ini"}, std::nullopt},
        {{"@a.ini", "@b.ini"}, std::nullopt},
        {{"@a.ini", "more"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AutoLoginPath(c.args), c.path) << (c.args.empty() ? "(none)" : c.args[0]);
    }
}

// Each profile that cannot start the session unattended is refused with a
// box naming the file, and leaves no profile path behind.
TEST_F(LoginWorld, RefusesProfilesItCannotUse) {
    struct Case {
        const char* name;
        const char* contents;   // null: the file is not there
        const char* caption;
    } cases[] = {
        {"missing.ini", nullptr, "Could not find INI file"},
        {"nouser.ini", "[Environment]\nMAILHOST=127.0.0.1:9\n", "Could not find user name in INI file"},
        {"emptyuser.ini", "[Environment]\nUSER=\n", "Could not find user name in INI file"},
        {"nopass.ini", "[Environment]\nUSER=tester\n", "Could not find password in INI file"},
        {"otheruser.ini", "[Other]\nUSER=tester\nPASSWD=stored\n",
         "Could not find user name in INI file"},
    };
    for (const Case& c : cases) {
        gui_state_reset();
        fake.boxes.clear();
        const std::string path = dir.path() + "/" + c.name;
        if (c.contents) (void)dir.write(c.name, c.contents);
        OApp app(strvec{"@" + path});
        EXPECT_FALSE(ReadAutoLogin(app)) << c.name;
        EXPECT_TRUE(gui_state().user_ini_path.empty()) << c.name;
        ASSERT_EQ(fake.boxes.size(), 1u) << c.name;
        EXPECT_EQ(fake.boxes[0], std::string(c.caption) + "|" + path) << c.name;
    }
}

// An offline profile with a stored password starts the session without
// asking any server; the password reaches the engine, never the
// environment.
TEST_F(LoginWorld, OfflineProfileStarts) {
    const std::string f = Profile("Tester Offline.INI",
                                  "[Environment]\nUSER=tester\nPASSWD=stored\nMAILHOST=127.0.0.1:9\n"
                                  "USE_POP=1\nSTARTOFFLINE=1\nORVEX_SAMPLE=from-profile\n");
    ASSERT_EQ(pw_store(f, "PASSWD", "s3cret", true), PwWhere::file);
    OApp app(strvec{"@" + f});
    ASSERT_TRUE(ReadAutoLogin(app));
    EXPECT_EQ(gui_state().user_ini_path, f);
    EXPECT_EQ(gui_state().user_name, "tester");
    EXPECT_TRUE(gui_state().auto_login);
    EXPECT_EQ(app.password, "s3cret");
    EXPECT_TRUE(app.start_offline);
    EXPECT_TRUE(app.use_pop);
    EXPECT_STREQ(std::getenv("USER"), "tester");
    EXPECT_STREQ(std::getenv("ORVEX_SAMPLE"), "from-profile");
    EXPECT_EQ(std::getenv("PASSWD"), nullptr);
    (void)unsetenv("ORVEX_SAMPLE");
}

// A profile that says a password is stored when the store holds none, or
// that others can read, starts nothing.
TEST_F(LoginWorld, NoUsablePassword) {
    const std::string text = "[Environment]\nUSER=tester\nPASSWD=stored\nSTARTOFFLINE=1\n";
    const std::string none = Profile("none.ini", text);
    const std::string open = Profile("open.ini", text);
    ASSERT_EQ(pw_store(open, "PASSWD", "s3cret", true), PwWhere::file);
    (void)chmod(open.c_str(), 0644);
    for (const std::string& f : {none, open}) {
        OApp app(strvec{"@" + f});
        EXPECT_FALSE(ReadAutoLogin(app)) << f;
        EXPECT_TRUE(gui_state().user_ini_path.empty()) << f;
        EXPECT_TRUE(app.password.empty()) << f;
    }
}

// A user name is a name and nothing else: one that could reach another
// directory, or carry a control character into a profile or a terminal,
// is refused; where a name must become a file name, it is made a safe one.
TEST(UserNames, RefusedWhereTheyCouldSteerAPath) {
    struct Case {
        std::string name;
        bool refused;          // UserNameRefusal
        bool setup_valid;      // SetupUserNameValid
        const char* base;      // UserBaseName
    } cases[] = {
        {"tester", false, true, "tester"},
        {"Tester_2", false, true, "Tester_2"},
        {"o'brien{x}", false, true, "o_brien_x_"},
        {"a b", false, false, "a_b"},
        {"j.doe", false, false, "j.doe"},
        {".hidden", false, false, "_hidden"},
        {"..", true, false, "_."},
        {"../../etc/passwd", true, false, "_._.._etc_passwd"},
        {"a/b", true, false, "a_b"},
        {"x..y", true, false, "x..y"},
        {"back\\slash", false, false, "back_slash"},
        {"bell\a", true, false, "bell_"},
        {"line\nbreak", true, false, "line_break"},
        {"esc\x1b[2J", true, false, "esc__2J"},
        {"", false, false, "user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::string> why = UserNameRefusal(c.name);
        EXPECT_EQ(why.has_value(), c.refused);
        if (why) {
            EXPECT_EQ(why->find_first_of("\n\x1b"), std::string::npos) << *why;
        }
        EXPECT_EQ(SetupUserNameValid(c.name), c.setup_valid);
        EXPECT_EQ(UserBaseName(c.name), c.base);
    }
}

// An unattended start whose profile names a user that could steer a path
// starts nothing.
TEST_F(LoginWorld, RefusesAPathAsTheUserName) {
    const std::string f = Profile("evil.ini", "[Environment]\nUSER=../../tmp/x\nPASSWD=stored\nSTARTOFFLINE=1\n");
    ASSERT_EQ(pw_store(f, "PASSWD", "s3cret", true), PwWhere::file);
    OApp app(strvec{"@" + f});
    EXPECT_FALSE(ReadAutoLogin(app));
    EXPECT_TRUE(gui_state().user_ini_path.empty());
    EXPECT_TRUE(gui_state().user_name.empty());
    EXPECT_TRUE(app.password.empty());
}

// After failed checks, a later successful one ends the login as a
// success, even once the count has run out.
TEST(LoginAttempts, ALaterSuccessIsASuccess) {
    for (int failures : {0, 1, LoginAttempts::kTries - 1, LoginAttempts::kTries,
                         LoginAttempts::kTries + 3}) {
        LoginAttempts a;
        for (int i = 0; i < failures; ++i) EXPECT_EQ(a.Check(false), 0);
        EXPECT_EQ(a.TriesLeft(), std::max(0, LoginAttempts::kTries - failures));
        EXPECT_EQ(a.Check(true), 1) << failures << " failures before";
    }
}

}  // namespace
