// The login dialog on the window system in memory: what it shows at the
// start, what each button refuses and says, the check of the password at
// a real POP server (Dovecot) with its repeated failures, the question of
// the profile for a new user and the way to the setup dialog, and what it
// does with a stored password.
#include "wingui/frames/logindlg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "custom/pop_client.h"
#include "platform/profile/profile.h"
#include "settings_env.h"
#include "shell/init.h"
#include "support/dovecot_server.h"
#include "support/mail_servers.h"
#include "wingui/items/bmp_fixture.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/ovapp.h"
#include "wingui/frames/profhelp.h"
#include "wingui/frames/pwstore.h"

namespace {

class LoginDialog : public ::testing::Test {
protected:
    LoginDialog() {
        for (const char* n : {"USER", "MAILHOST", "PASSWD", "TZ", "USE_POP", "USE_UUCP", "ORVEX_SAMPLE"})
            env.keep(n, std::nullopt);
        env.keep("HOME", env.dir.path());
        init_state().library_dir = OV_SOURCE_LIB_DIR;
        pop_state().pop_password.clear();
    }
    ~LoginDialog() override {
        init_state().library_dir.clear();
        pop_state().pop_password.clear();
    }

    // A user [Users] knows, with a private profile of these lines.
    std::string User(const std::string& name, const std::string& environment) {
        const std::string p = env.write("users/" + name + ".ini", "[Environment]\n" + environment);
        // A profile that says a password is stored is trusted only when
        // it is private.
        EXPECT_EQ(chmod(p.c_str(), 0600), 0);
        EXPECT_EQ(app_ini_write("Users", name, p), 0);
        return p;
    }

    // The dialog on top.
    NativeWnd Top() const {
        NativeWnd top = 0;
        for (const auto& [w, win] : fake().windows)
            if (win.params.name.rfind("dialog", 0) == 0) top = w;
        return top;
    }
    NativeWnd Field(int id) const { return fake().find_id(Top(), id); }
    NativeFake& fake() const { return const_cast<NativeFake&>(env.fake); }

    // At the next dialog: note what it is, then act in it.
    void Then(std::function<void()> act = {}) {
        fake().loop_steps.push_back([this, act] {
            Note();
            if (act) act();
        });
    }
    void Note() {
        const NativeWnd d = Top();
        const std::string name = fake().at(d).params.name.substr(6);
        std::string line = name + " " + fake().text(d);
        if (name == "735") line += "|" + fake().text(fake().find_id(d, 736));
        seen.push_back(line);
    }
    void NoteFocus() { seen.push_back("focus " + std::to_string(fake().control_id(fake().focus()))); }
    void Type(int id, const std::string& text) { fake().set_text(Field(id), text); }
    // A button pressed, and where the focus is once it is done.
    void Press(int id) {
        fake().click(Field(id));
        NoteFocus();
    }

    int Run(bool uucp = false, bool pop = true) {
        OLoginDlg dialog(app, uucp, pop);
        const int result = dialog.DoModal();
        EXPECT_TRUE(fake().loop_steps.empty()) << "a dialog did not come";
        return result;
    }

    SettingsEnv env;
    OApp app{strvec{}};
    std::vector<std::string> seen;
};

constexpr char error_box[] = "735 Orvex 4.0 - Error|";

// Each button refuses what it cannot use, says why, puts the focus where
// the fault is, and keeps the dialog open.
TEST_F(LoginDialog, RefusesWhatItCannotUse) {
    (void)User("alice", "USER=alice\n");
    struct Case {
        const char* user;
        int button;
        bool setup_disabled;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {"", IDC_LOGIN_CONNECT, false, {std::string(error_box) + "Please enter a user name.", "focus 101"}},
        {"../x", IDC_LOGIN_CONNECT, false,
         {std::string(error_box) +
              "The user name \"../x\" cannot be used: a user name may not hold \"/\", \"..\" or a control "
              "character.",
          "focus 101"}},
        {"a/b", IDC_LOGIN_OFFLINE, false,
         {std::string(error_box) +
              "The user name \"a/b\" cannot be used: a user name may not hold \"/\", \"..\" or a control "
              "character.",
          "focus 101"}},
        {"nobody", IDC_LOGIN_CONNECT, true,
         {std::string(error_box) + "Unknown user. Please enter another user name", "focus 101"}},
        {"nobody", IDC_LOGIN_OFFLINE, true,
         {std::string(error_box) + "Unknown user. Please enter another user name", "focus 101"}},
        // Setup allowed: the unknown user is asked about a profile (and
        // cancels).
        {"nobody", IDC_LOGIN_CONNECT, false, {"139 Orvex User - nobody", "focus 101"}},
        {"alice", IDC_LOGIN_CONNECT, false, {std::string(error_box) + "Please enter a password.", "focus 102"}},
        {"a b", IDC_LOGIN_SETUP, false,
         {std::string(error_box) + "User name \"a b\" is not valid. Please try another name.", "focus 101"}},
        {"", IDC_LOGIN_SETUP, false,
         {"735 Orvex 4.0|Setup needs to know your user name. Please enter your name.", "focus 101"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " button " + std::to_string(c.button));
        seen.clear();
        gui_state().user_name.clear();
        ASSERT_EQ(app_ini_write("Setup", "DisableUserSetup", c.setup_disabled ? "1" : "0"), 0);
        Then([&] {
            Type(IDC_LOGIN_USER, c.user);
            Press(c.button);
        });
        for (size_t i = 0; i + 1 < c.seen.size(); ++i) Then();
        std::vector<std::string> want = {"147 Orvex Login"};
        want.insert(want.end(), c.seen.begin(), c.seen.end());
        // The loop runs out with the dialog still open.
        EXPECT_EQ(Run(), LOGIN_EXIT);
        EXPECT_EQ(seen, want);
        EXPECT_EQ(std::getenv("PASSWD"), nullptr);
    }
}

// What the dialog shows when it comes up, by how mail is fetched.
TEST_F(LoginDialog, WhatItShowsAtTheStart) {
    (void)User("alice", "USER=alice\n");
    struct Case {
        const char* name;
        bool uucp, pop, setup_disabled;
        const char* connect;   // the Connect button's text
        bool password;         // the password field is enabled
        int focus;
    };
    const Case cases[] = {
        {"POP", false, true, false, "&Connect", true, IDC_LOGIN_PASSWORD},
        {"UUCP", true, true, false, "UUCP", false, IDC_LOGIN_USER},
        {"no POP", false, false, true, "&Connect", false, IDC_LOGIN_USER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gui_state().user_name = "alice";
        ASSERT_EQ(app_ini_write("Setup", "DisableUserSetup", c.setup_disabled ? "yes" : "no"), 0);
        Then([&] {
            EXPECT_EQ(fake().text(Field(IDC_LOGIN_CONNECT)), c.connect);
            EXPECT_EQ(fake().is_enabled(Field(IDC_LOGIN_PASSWORD)), c.password);
            EXPECT_EQ(fake().is_enabled(Field(IDC_LOGIN_PASSWORD_LABEL)), c.password);
            EXPECT_EQ(fake().is_visible(Field(IDC_LOGIN_SETUP)), !c.setup_disabled);
            EXPECT_EQ(fake().text(Field(IDC_LOGIN_USER)), c.uucp ? "" : "alice");
            EXPECT_EQ(fake().control_id(fake().focus()), c.focus);
            EXPECT_NE(fake().at(Top()).image, 0u) << "the window has the logo";
        });
        EXPECT_EQ(Run(c.uucp, c.pop), LOGIN_EXIT);
    }
}

// The login picture fills its frame: the picture LoginBitmap names,
// stretched over it, else the program's own, centred; a named file that
// is no picture leaves the frame empty.
TEST_F(LoginDialog, ThePictureFillsItsFrame) {
    // Two pixels, red then blue, in one row of a 24-bit bitmap.
    bmp::Shape two;
    two.width = 2;
    two.bits = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0, 0};
    const std::string named = env.write("login.bmp", bmp::Text(bmp::Make(two)));
    const std::string junk = env.write("junk.bmp", "not a bitmap");
    struct Case {
        const char* name;
        std::optional<std::string> login_bitmap;
        bool shown;
        std::optional<std::uint32_t> left, right;   // the first row's end pixels (RGB)
    };
    const Case cases[] = {
        {"the program's own", std::nullopt, true, std::nullopt, std::nullopt},
        {"a named picture", named, true, 0xFF0000, 0x0000FF},
        {"a named file that is no picture", junk, false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(app_ini_write("General", "LoginBitmap",
                                c.login_bitmap ? std::optional<std::string_view>(*c.login_bitmap) : std::nullopt),
                  0);
        Then([&] {
            const NativeWnd frame = Field(IDC_LOGIN_PICTURE);
            const NativeImage shown = fake().at(frame).image;
            ASSERT_EQ(shown != 0, c.shown);
            if (!c.shown) return;
            const NativeRect r = fake().geometry(frame);
            EXPECT_EQ(fake().image_size(shown), (NativeSize{r.width(), r.height()}));
            const std::vector<std::uint32_t>& px = fake().argb_pixels.at(shown);
            if (c.left) {
                EXPECT_EQ(px.front() & 0xFFFFFF, *c.left);
            }
            if (c.right) {
                EXPECT_EQ(px[static_cast<size_t>(r.width()) - 1] & 0xFFFFFF, *c.right);
            }
        });
        EXPECT_EQ(Run(), LOGIN_EXIT);
    }
}

// Offline takes the known user's profile without asking any server: the
// profile's environment is in force, the password is with the engine and
// never in the environment.
TEST_F(LoginDialog, OfflineTakesTheProfile) {
    const std::string p = User("alice", "USER=alice\nMAILHOST=127.0.0.1:9\nORVEX_SAMPLE=from-profile\n");
    Then([&] {
        Type(IDC_LOGIN_USER, "alice");
        Type(IDC_LOGIN_PASSWORD, "typed-pw");
        fake().click(Field(IDC_LOGIN_OFFLINE));
    });
    EXPECT_EQ(Run(), LOGIN_OFFLINE);
    EXPECT_EQ(gui_state().user_ini_path, p);
    EXPECT_EQ(gui_state().user_name, "alice");
    EXPECT_STREQ(std::getenv("USER"), "alice");
    EXPECT_STREQ(std::getenv("ORVEX_SAMPLE"), "from-profile");
    EXPECT_EQ(std::getenv("PASSWD"), nullptr);
    EXPECT_EQ(app.password, "typed-pw");
    EXPECT_EQ(pop_state().pop_password, "typed-pw");
    EXPECT_EQ(profile_read(p, "Environment", "USER"), "alice");
    EXPECT_EQ(profile_read(p, "General", "SAVESTATE"), "yes");
}

// Against Dovecot: each refused password says so and leaves the focus on
// the password; after five the dialog says how often, and still a right
// password connects.  "Remember password" keeps only the password the
// server took, in the password store.
TEST_F(LoginDialog, ChecksThePasswordAtTheServer) {
    if (!DovecotServer::available()) GTEST_SKIP() << "no dovecot";
    ScratchDir server_dir;
    DovecotServer server(server_dir.path(), false, false);
    ASSERT_TRUE(server.ok());
    gui_state().password_file_allowed = true;
    ASSERT_EQ(app_ini_write("Setup", "STOREPW", "yes"), 0);
    const std::string p = User(server.user(), "USER=" + server.user() + "\nPASSWD=stored\nMAILHOST=127.0.0.1:" +
                                                   std::to_string(server.port()) + "\n");
    ASSERT_EQ(pw_store(p, "PASSWD", "old-pass", true), PwWhere::file);
    gui_state().user_name = server.user();
    const std::string refused = "735 Orvex 4.0 - Warning|POP:\nYou did not enter the correct password.";
    std::vector<std::string> want = {"147 Orvex Login"};
    constexpr int failures = LoginAttempts::kTries + 1;
    for (int i = 1; i <= failures; ++i) {
        want.push_back(refused);
        if (i >= LoginAttempts::kTries)
            want.push_back(std::string(error_box) +
                           "The mail server has refused the login 5 times. Check the user name and the "
                           "password, or choose Offline to start without the server.");
        want.push_back("focus 102");
    }
    std::vector<std::string> stored_between;
    Then([&] {
        // The stored password was offered first.
        EXPECT_EQ(fake().text(Field(IDC_LOGIN_PASSWORD)), "old-pass");
        for (int i = 1; i <= failures; ++i) {
            Then();
            if (i >= LoginAttempts::kTries) Then();
            Type(IDC_LOGIN_PASSWORD, "wrong-" + std::to_string(i));
            Press(IDC_LOGIN_CONNECT);
            stored_between.push_back(pw_lookup(p, "PASSWD").value_or("none"));
        }
        Type(IDC_LOGIN_PASSWORD, server.password());
        fake().click(Field(IDC_LOGIN_CONNECT));
    });
    EXPECT_EQ(Run(), LOGIN_CONNECT);
    EXPECT_EQ(seen, want);
    EXPECT_EQ(stored_between, std::vector<std::string>(failures, "old-pass"));
    EXPECT_EQ(pw_lookup(p, "PASSWD"), server.password());
    EXPECT_EQ(profile_read(p, "Environment", "PASSWD"), "stored");
    EXPECT_EQ(app.password, server.password());
    EXPECT_EQ(pop_state().pop_password, server.password());
    EXPECT_EQ(gui_state().user_ini_path, p);
    EXPECT_EQ(std::getenv("PASSWD"), nullptr);
}

// A server that does not answer is not a refused password.
TEST_F(LoginDialog, AServerThatDoesNotAnswer) {
    const std::string p =
        User("alice", "USER=alice\nMAILHOST=127.0.0.1:" + std::to_string(free_loopback_port()) + "\n");
    Then([&] {
        Type(IDC_LOGIN_USER, "alice");
        Type(IDC_LOGIN_PASSWORD, "pw");
        Press(IDC_LOGIN_CONNECT);
    });
    Then();
    EXPECT_EQ(Run(), LOGIN_EXIT);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].rfind(std::string(error_box) + "POP:\nError opening connection with post office:", 0), 0u)
        << seen[1];
    EXPECT_EQ(seen[2], "focus 102");
    EXPECT_EQ(profile_read(p, "Environment", "PASSWD"), std::nullopt);
}

// A user without a profile: New goes to the setup dialog for a new
// profile, Browse names the chosen one in [Users] first; without a setup
// dialog the user is told.
TEST_F(LoginDialog, SetupForAUserWithoutAProfile) {
    const std::string existing = env.write("elsewhere/Mine.ini", "[Environment]\nUSER=newbie\n");
    struct Case {
        const char* name;
        int answer;                     // the button pressed in the question
        bool registered;                // a setup dialog is there
        const char* profile_at_setup;   // the session's profile when setup runs; null: it does not
        const char* users_entry;        // [Users] newbie afterwards; null none
    };
    const Case cases[] = {
        {"New", IDC_USER_INI_NEW, true, "", nullptr},
        {"Browse", IDC_USER_INI_BROWSE, true, "existing", "existing"},
        {"no setup dialog", IDC_USER_INI_NEW, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        ASSERT_EQ(app_ini_write("Users", "newbie", std::nullopt), 0);
        std::optional<std::string> at_setup;
        std::string user_at_setup;
        if (c.registered)
            gui_state().dialogs.setup = [&](std::uint32_t) {
                at_setup = gui_state().user_ini_path;
                user_at_setup = gui_state().user_name;
                return 902;
            };
        else
            gui_state().dialogs.setup = nullptr;
        fake().file_answers.push_back({existing});
        Then([&] {
            Type(IDC_LOGIN_USER, "newbie");
            Type(IDC_LOGIN_PASSWORD, "pw");
            fake().click(Field(IDC_LOGIN_SETUP));
        });
        Then([&] {
            EXPECT_EQ(fake().text(Field(IDC_USER_INI_NAME)), "newbie");
            fake().click(Field(c.answer));
        });
        if (!c.registered) Then();
        EXPECT_EQ(Run(), LOGIN_EXIT);
        fake().file_answers.clear();
        std::vector<std::string> want = {"147 Orvex Login", "139 Orvex User - newbie"};
        if (!c.registered) want.push_back(std::string(error_box) + "The setup dialog could not be started.");
        EXPECT_EQ(seen, want);
        auto named = [&](const char* what) -> std::optional<std::string> {
            if (!what) return std::nullopt;
            return std::string(what) == "existing" ? existing : std::string(what);
        };
        EXPECT_EQ(at_setup, named(c.profile_at_setup));
        if (c.registered) {
            EXPECT_EQ(user_at_setup, "newbie");
        }
        EXPECT_EQ(FindUserIniFile("newbie"), named(c.users_entry));
        EXPECT_EQ(app.password, "pw");
    }
}

// A stored password is offered only where the installation allows it
// (STOREPW); elsewhere it is forgotten, the mark and the secret alike.  A
// password typed before a button is pressed is never replaced.
TEST_F(LoginDialog, AStoredPasswordWhereItIsAllowed) {
    struct Case {
        const char* name;
        const char* storepw;   // null: absent
        const char* shown;     // the password field when the dialog is up
        bool kept;             // the profile still says a password is stored
    };
    const Case cases[] = {
        {"STOREPW absent", nullptr, "", false},
        {"STOREPW no", "no", "", false},
        {"STOREPW yes", "yes", "kept-pass", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = User("carol", "USER=carol\nPASSWD=stored\nTZ=Europe/Berlin\n");
        ASSERT_EQ(pw_store(p, "PASSWD", "kept-pass", true), PwWhere::file);
        ASSERT_EQ(app_ini_write("Setup", "STOREPW",
                                c.storepw ? std::optional<std::string_view>(c.storepw) : std::nullopt),
                  0);
        gui_state().user_name = "carol";
        Then([&] {
            EXPECT_EQ(fake().text(Field(IDC_LOGIN_PASSWORD)), c.shown);
            Type(IDC_LOGIN_PASSWORD, "typed-now");
            fake().click(Field(IDC_LOGIN_HELP));
            EXPECT_EQ(fake().text(Field(IDC_LOGIN_PASSWORD)), "typed-now");
        });
        EXPECT_EQ(Run(), LOGIN_EXIT);
        EXPECT_EQ(profile_read(p, "Environment", "PASSWD").has_value(), c.kept);
        EXPECT_EQ(pw_lookup(p, "PASSWD").has_value(), c.kept);
        EXPECT_STREQ(std::getenv("TZ"), "Europe/Berlin");
        EXPECT_EQ(std::getenv("PASSWD"), nullptr);
    }
}

}  // namespace
