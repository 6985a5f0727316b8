// The user's password entry and the environment that overrides it.
#include "compat/passwd.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "compat/env_guard.h"
#include "general/engine_record.h"

namespace {

using Opt = std::optional<std::string>;

// The database's own entry of the process's user.
struct DbEntry {
    Opt login, home;
    std::string comment;
};
// getpwuid() points into storage that a later lookup may overwrite, so the fields are copied out
// at once. Without an entry, login and home stay empty and the comment is "".
DbEntry db_entry() {
    const passwd* pw = getpwuid(getuid());
    if (!pw) return {};
    return {pw->pw_name, pw->pw_dir, pw->pw_gecos ? pw->pw_gecos : ""};
}

TEST(Passwd, TheEnvironmentOverridesTheDatabase) {
    const DbEntry db = db_entry();
    struct Case {
        const char* what;
        Opt user, home, realname, name;
        Opt login, home_dir, full_name;
    };
    // Each row holds four variables, then the three expected answers. {} unsets a variable and ""
    // sets it to nothing; both must fall back to the database, except that the full name then
    // stays empty.
    const Case cases[] = {
        {"nothing set", {}, {}, {}, {}, db.login, db.home, {}},
        {"USER names the login", "someone", {}, {}, {}, "someone", db.home, {}},
        {"HOME names the home", {}, "/some/where", {}, {}, db.login, "/some/where", {}},
        {"REALNAME before NAME", {}, {}, "Real Name", "Other Name", db.login, db.home, "Real Name"},
        {"NAME without REALNAME", {}, {}, {}, "Other Name", db.login, db.home, "Other Name"},
        {"empty values stand for nothing", "", "", "", "", db.login, db.home, {}},
        {"all of them", "me", "/h", "R", "N", "me", "/h", "R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnvGuard env{
            {"USER", c.user}, {"HOME", c.home}, {"REALNAME", c.realname}, {"NAME", c.name}};
        // The entry is kept until a reset, so this must follow the guard; otherwise a case would
        // see the answers of the one before.
        ov_state_reset();
        const UserRecord& r = ov_getpwuid();
        EXPECT_EQ(r.login, c.login);
        EXPECT_EQ(r.home, c.home_dir);
        EXPECT_EQ(r.full_name, c.full_name);
        EXPECT_EQ(r.comment, db.comment);
        EXPECT_EQ(r.uid, getuid());
        EXPECT_EQ(ov_getlogin() ? Opt(ov_getlogin()) : Opt(), c.login);
    }
    // The last guard has put the environment back by now; this drops the record that was read
    // under it.
    ov_state_reset();
}

TEST(Passwd, TheEntryIsReadOncePerEngine) {
    EnvGuard env{{"USER", "first"}};
    EXPECT_EQ(ov_getpwuid().login, Opt("first"));
    env.set("USER", "second");
    EXPECT_EQ(ov_getpwuid().login, Opt("first"));
    ov_state_reset();
    EXPECT_EQ(ov_getpwuid().login, Opt("second"));
}

TEST(Passwd, AnotherUserComesFromTheDatabaseAlone) {
    const passwd* root = getpwnam("root");
    ASSERT_NE(root, nullptr);
    // Copied because ov_getpwnam() may overwrite the storage that `root` points into.
    const std::string root_home = root->pw_dir;
    // Even with USER naming root, HOME must not leak into root's entry.
    EnvGuard env{{"HOME", "/not/roots"}, {"USER", "root"}};
    const std::optional<UserRecord> r = ov_getpwnam("root");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->login, Opt("root"));
    EXPECT_EQ(r->home, Opt(root_home));
    EXPECT_FALSE(r->full_name.has_value());
    EXPECT_FALSE(ov_getpwnam("no-such-user-of-this-system").has_value());
    EXPECT_FALSE(ov_getpwnam("").has_value());
    // Six bytes: "root", a NUL and "x". Cut at the NUL, the name would be found.
    EXPECT_FALSE(ov_getpwnam(std::string("root\0x", 6)).has_value());
}

}  // namespace
