/*
 * Checks where a stored password ends up: in the keyring, in a file the user agreed to, or
 * nowhere. The first two tests are a pair: the second starts this same program again under a
 * private session bus with gnome-keyring, filtered to the first, and OV_PWSTORE_SESSION tells the
 * inner run where it is. The last test runs without a session bus and covers the file.
 */
#include "wingui/frames/pwstore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "platform/profile/profile.h"
#include "settings_env.h"
#include "wingui/frames/usersett.h"

namespace {

// The two texts differ, so a lookup that returned the wrong item would be noticed.
const std::string secret = "Kx9-keyring-only-pw";
const std::string script_secret = "dialup-s3cret";

// readlink adds no terminating zero, so the length it returns ends the string. The outer test
// hands this path to sh as $0.
std::string self_exe() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Keyring items are looked up by the profile's resolved path, so the test must ask with the same
// form. A path that cannot be resolved is returned unchanged.
std::string absolute(const std::string& p) {
    char buf[PATH_MAX];
    return ::realpath(p.c_str(), buf) ? buf : p;
}

// Runs inside a session of its own (see the test below): a real Secret
// Service, gnome-keyring, answers on the session bus.
TEST(PasswordStore, InsideASessionWithAKeyring) {
    const char* outer = std::getenv("OV_PWSTORE_SESSION");
    if (!outer) GTEST_SKIP() << "run by TheKeyringHoldsThePasswordAndNoFileDoes";
    // Keeps the bus that dbus-run-session supplied; the default would remove it and the keyring
    // with it.
    SettingsEnv env(true);
    std::string p = env.write("joe.ini", "[Environment]\nUSER=joe\n");
    ::chmod(p.c_str(), 0600);
    env.write("config/orvex/orvex.ini", "[Users]\njoe=" + p + "\n");
    {
        // There is no explicit save: both secrets must be stored by the time the block ends and
        // `s` is destroyed.
        OUserSettings s(p);
        s.SetStorePassword(true);
        s.SetPassword(secret);
        s.GetLoginScript().push_back({true, CStatement::Send, {}, script_secret, true});
    }
    EXPECT_TRUE(env.fake.boxes.empty()) << env.fake.boxes.front();
    std::string tool = find_tool("secret-tool");
    ToolRun pw = run_tool({tool, "lookup", "profile", absolute(p), "item", "PASSWD"}, "");
    EXPECT_EQ(pw.status, 0);
    EXPECT_EQ(pw.output, secret);
    ToolRun line = run_tool({tool, "lookup", "profile", absolute(p), "item", "Login Script Line1"}, "");
    EXPECT_EQ(line.output, script_secret);
    // Neither the profile nor the configuration directory holds them.
    for (const std::string& s : {secret, script_secret}) {
        ToolRun grep = run_tool({find_tool("grep"), "-ri", s, p, env.dir.path() + "/config"}, "");
        // grep answers 1 for no match and 2 for an error, so a file it could not read does not
        // pass as free of the secret.
        EXPECT_EQ(grep.status, 1) << grep.output;
    }
    struct stat st {};
    EXPECT_NE(::stat(pw_file_path().c_str(), &st), 0);
    // The profile holds just this marker in place of the password.
    EXPECT_EQ(profile_read(p, "Environment", "PASSWD"), "stored");
    {
        OUserSettings s(p);
        EXPECT_EQ(s.GetPassword(), secret);
        ASSERT_EQ(s.GetLoginScript().size(), 1u);
        EXPECT_EQ(s.GetLoginScript()[0].text, script_secret);
        s.SetStorePassword(false);
    }
    EXPECT_EQ(pw_lookup(p, "PASSWD"), std::nullopt);
    // Asked from outside as well, so the item is really gone from the keyring and not merely
    // hidden by pw_lookup.
    EXPECT_NE(run_tool({tool, "lookup", "profile", absolute(p), "item", "PASSWD"}, "").status, 0);
}

TEST(PasswordStore, TheKeyringHoldsThePasswordAndNoFileDoes) {
    for (const char* t : {"dbus-run-session", "gnome-keyring-daemon", "secret-tool", "grep", "sh"})
        if (find_tool(t).empty()) GTEST_SKIP() << t << " is not installed";
    if (std::getenv("OV_PWSTORE_SESSION")) GTEST_SKIP() << "already inside";
    SettingsEnv env;
    // The keyring's own files and sockets stay in the scratch directory.
    const std::string rt = env.dir.path() + "/run";
    ASSERT_EQ(::mkdir(rt.c_str(), 0700), 0);
    env.keep("HOME", env.dir.path());
    env.keep("XDG_DATA_HOME", env.dir.path() + "/data");
    env.keep("XDG_RUNTIME_DIR", rt);
    env.keep("OV_PWSTORE_SESSION", "1");
    // The keyring's password comes on standard input.  The inner run is
    // one test, whatever shard or order the outer run was told to take.
    ToolRun r = run_tool({find_tool("dbus-run-session"), "--", find_tool("sh"), "-c",
                          "gnome-keyring-daemon --unlock --components=secrets >/dev/null && "
                          "unset GTEST_TOTAL_SHARDS GTEST_SHARD_INDEX GTEST_SHUFFLE GTEST_RANDOM_SEED && "
                          "exec \"$0\" --gtest_filter=PasswordStore.InsideASessionWithAKeyring",
                          self_exe()},
                         "keyring-password");
    EXPECT_EQ(r.status, 0) << r.output;
    // A skipped test also exits with 0, but then the count of passed tests is 0; this line proves
    // that the inner test really ran.
    EXPECT_NE(r.output.find("[  PASSED  ] 1 test"), std::string::npos) << r.output;
}

TEST(PasswordStore, WithoutAKeyringOnlyAnAgreedFileHoldsIt) {
    SettingsEnv env;
    std::string p = env.write("joe.ini", "[Environment]\nUSER=joe\n");
    // The last argument is the consent to a file: without it nothing is stored and nothing is
    // said.
    EXPECT_EQ(pw_store(p, "PASSWD", secret, false), PwWhere::none);
    EXPECT_EQ(pw_lookup(p, "PASSWD"), std::nullopt);
    EXPECT_TRUE(env.fake.boxes.empty());
    EXPECT_EQ(pw_store(p, "PASSWD", secret, true), PwWhere::file);
    ASSERT_EQ(env.fake.boxes.size(), 1u);
    EXPECT_EQ(pw_lookup(p, "PASSWD"), secret);
    // An item is found by profile and name together, so neither another name nor another profile
    // gets this password.
    EXPECT_EQ(pw_lookup(p, "other"), std::nullopt);
    EXPECT_EQ(pw_lookup(env.dir.path() + "/ann.ini", "PASSWD"), std::nullopt);
    // A file others can read is not believed.
    ::chmod(pw_file_path().c_str(), 0644);
    EXPECT_EQ(pw_lookup(p, "PASSWD"), std::nullopt);
    // The refusal is announced, while the three lookups before it added no box to the first.
    EXPECT_EQ(env.fake.boxes.size(), 2u);
    ::chmod(pw_file_path().c_str(), 0600);
    pw_clear(p, "PASSWD");
    EXPECT_EQ(pw_lookup(p, "PASSWD"), std::nullopt);
    ::chmod(p.c_str(), 0640);
    // Read permission for the group is already enough for a refusal.
    EXPECT_TRUE(pw_profile_refusal(p));
    ::chmod(p.c_str(), 0600);
    EXPECT_FALSE(pw_profile_refusal(p));
}

}  // namespace
