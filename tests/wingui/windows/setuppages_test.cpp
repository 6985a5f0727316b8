// The setup dialog's pages on the fake window system: what each page shows
// of a user's and the shared profile, what it stores back (and what it
// leaves to the shared profile), the checks and their messages, the
// user's profile and directories, the fonts and the modem list.
#include "wingui/windows/setupdlg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/profile/profile.h"
#include "wingui/frames/ovapp.h"
#include "wingui/frames/profhelp.h"
#include "wingui/frames/pwstore.h"
#include "wingui/frames/settings_env.h"
#include "wingui/frames/timezone.h"
#include "wingui/items/fontset.h"
#include "wingui/items/gdicache.h"

namespace {

// Permission bits with setuid, setgid and sticky included. A failed stat gives 0, which equals
// neither 0700 nor 0600, so a path that was never made fails the mode checks instead of passing
// them.
mode_t mode_of(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Follows symbolic links, since it uses stat and not lstat, and answers false for a path that does
// not exist.
bool is_dir(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// gtest builds a new fixture object for every TEST_F, so env and its scratch files are not shared
// between tests. gui_state() is global, however, and whatever a test points it at must be undone
// by that test.
class SetupPages : public ::testing::Test {
protected:
    // env is a member and therefore built before this body runs, so its scratch directory can be
    // used here. The root below it is where the default directories are expected
    // (root/users/reader), and the user name is the one OnInitDialog hands to FindUserIni.
    SetupPages() {
        env.keep("OVROOT", env.dir.path() + "/root");
        gui_state().user_name = "reader";
    }

    // The shared profile's and the user's, from their texts.
    std::string shared(std::string_view text) { return env.write("windows/orvex.ini", text); }
    // The file name is fixed, as it is in shared(), so a loop that calls this for each case starts
    // every case from that case's text alone. The returned path is what OUserSettings and
    // profile_read take.
    std::string own(std::string_view text) { return env.write("own/reader.ini", text); }
    std::string root() const { return env.dir.path() + "/root"; }

    // Runs the dialog with `body` as what the user does, then cancels.
    void WithDialog(CParentDlg& d, const std::function<void()>& body) {
        // The step is queued before DoModal because DoModal does not return until the dialog ends.
        // When the step runs, OnInitDialog has already loaded the profiles and shown the first
        // page. The captures by reference stay valid, since this function is still waiting in
        // DoModal.
        env.fake.loop_steps.push_back([&] {
            // A failing ASSERT inside body returns from body only, so EndDialog below is still
            // reached and the modal loop cannot hang.
            body();
            d.EndDialog(IDC_SETUP_CANCEL);
        });
        (void)d.DoModal();
    }
    NativeWnd Control(const CParentDlg& d, int id) const { return d.Control(id); }
    // The fake records a box as "caption|message". The empty string for no box keeps back() off an
    // empty vector, and makes a search for an expected message fail normally.
    std::string LastBox() const { return env.fake.boxes.empty() ? "" : env.fake.boxes.back(); }

    // Boxes and queued answers pile up here for the length of one test, so tests that run several
    // cases clear env.fake.boxes themselves.
    SettingsEnv env;
};

// --- what the pages show -----------------------------------------------

TEST_F(SetupPages, LoadShowsTheUsersValuesElseTheSharedOnesElseTheDefaults) {
    // shared and own are whole profile texts, not paths. check is given the root because the
    // default directories lie below a scratch path known only at run time.
    struct Case {
        const char* name;
        const char* shared;
        const char* own;
        std::function<void(const SetupValues&, const std::string& root)> check;
    };
    const Case cases[] = {
        {"nothing set anywhere", "", "",
         [](const SetupValues& v, const std::string& root) {
             // With HOME unset the home is built from the root and the user name. The mail folder
             // hangs off that home and the detach directory off the folder, as the next two lines
             // show.
             EXPECT_EQ(v.home_dir, root + "/users/reader");
             EXPECT_EQ(v.folder_dir, root + "/users/reader/mail");
             EXPECT_EQ(v.detach_dir, root + "/users/reader/mail/detach.dir");
             EXPECT_EQ(v.temp_dir, root + "/tmp");
             EXPECT_EQ(v.inbox, "mailbox");
             EXPECT_EQ(v.outbox, "mail.que");
             // Zones are held as an index into the zone table; 44 is the PST+08:00 entry that
             // SetupTimeZoneLines lists at that place.
             EXPECT_EQ(v.time_zone, 44);
             EXPECT_EQ(v.realname_source, 1);
             EXPECT_EQ(v.connect_mode, 0);
             // The modem settings are list indexes too. Port 1 is COM2, as COM4 below loads as 3;
             // handshaking 2 is CTS/RTS and baud 6 is 9600, as the Modem page's lists show.
             EXPECT_EQ(v.port, 1);
             EXPECT_EQ(v.handshaking, 2);
             EXPECT_EQ(v.baud, 6);
             EXPECT_EQ(v.redial_delay, "5");
             EXPECT_EQ(v.redial_tries, "10");
             EXPECT_EQ(v.dial_timeout, "30");
             EXPECT_EQ(v.serial_timeout, "30");
             EXPECT_EQ(v.script_timeout, "10");
             EXPECT_EQ(v.host_prompt, "%");
             EXPECT_EQ(v.mail_host, "");
         }},
        {"the user's own values, hosts in lower case, paths as typed",
         "[Environment]\nMAILHOST=shared.example.org:995\nTZ=EST+05:00EDT\n",
         "[Environment]\nHOME=/Users/Reader\nFOLDER=/Users/Reader/Mail\nMAIL=/Users/Reader/Mail/Inbox\n"
         "MAILHOST=POP.Example.ORG:110\nMAIL_QUEUE=/elsewhere/out.q\nCONNECTMODE=serial\n"
         "OYNC_OPTIONS=realname\nTZ=JST-09:00\n"
         "[Modem Settings]\nBaud=19200\nPort=COM4\nPhoneNumber=555 0100\n"
         "[Script Settings]\nHostPrompt=$\nLogScriptExchange=On\n",
         [](const SetupValues& v, const std::string&) {
             // Only host names are put in lower case; a path keeps the letters it was typed with.
             EXPECT_EQ(v.home_dir, "/Users/Reader");
             // The profile has no DETACH_DIR, so the value comes from its FOLDER:
             // /Users/Reader/Mail plus /detach.dir.
             EXPECT_EQ(v.detach_dir, "/Users/Reader/Mail/detach.dir");
             // MAIL lies directly in FOLDER, so the folder part is dropped:
             // /Users/Reader/Mail/Inbox is shown as Inbox.
             EXPECT_EQ(v.inbox, "Inbox");
             // MAILHOST is split at the colon into host and port. Both come from the user's entry,
             // POP.Example.ORG:110, and the shared 995 does not show through.
             EXPECT_EQ(v.mail_host, "pop.example.org");
             EXPECT_EQ(v.mail_port, "110");
             // The out-box shows just the last part of MAIL_QUEUE even though /elsewhere is not
             // the mail folder. The in-box differs: a path outside the folder is shown whole.
             EXPECT_EQ(v.outbox, "out.q");
             EXPECT_EQ(v.connect_mode, 1);
             EXPECT_EQ(v.realname_source, 0);
             EXPECT_EQ(v.time_zone, 30);
             EXPECT_EQ(v.baud, 8);
             EXPECT_EQ(v.port, 3);
             EXPECT_EQ(v.phone, "555 0100");
             EXPECT_EQ(v.host_prompt, "$");
             EXPECT_EQ(v.log_login, 1);
         }},
        {"an in-box outside the folder shown whole; the shared profile's hosts and zone",
         "[Environment]\nSMTPHOST=smtp.example.org\nTZ=EST+05:00EDT\nPOP_OPTIONS=preserve, use_sync\n"
         "TMPDIR=/var/tmp/orvex\n",
         "[Environment]\nFOLDER=/mail\nMAIL=/MAIL/INBOX\n",
         [](const SetupValues& v, const std::string&) {
             // The comparison with the folder minds case, so /MAIL/INBOX does not count as lying
             // in /mail and keeps its full path.
             EXPECT_EQ(v.inbox, "/MAIL/INBOX");
             EXPECT_EQ(v.smtp_host, "smtp.example.org");
             // The shared SMTPHOST has no colon, which leaves the port empty; no default number is
             // filled in.
             EXPECT_EQ(v.smtp_port, "");
             EXPECT_EQ(v.time_zone, 17);
             // POP_OPTIONS is one comma-separated list feeding three boxes. preserve and use_sync
             // are named in it, and init_check, which is not, loads as 0.
             EXPECT_EQ(v.preserve, 1);
             EXPECT_EQ(v.use_sync, 1);
             EXPECT_EQ(v.init_check, 0);
             EXPECT_EQ(v.temp_dir, "/var/tmp/orvex");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OUserSettings system(shared(c.shared));
        OUserSettings user(own(c.own));
        // The dialog is never run here. LoadPages and Values work on a CParentDlg without a
        // window, so loading can be tested apart from the controls.
        CParentDlg d(0);
        (void)d.FindUserIni("reader");
        d.LoadPages(system, user);
        c.check(d.Values(), root());
        // Clears the modified marks before the settings objects are destroyed, the same order
        // CParentDlg::Release keeps when nothing is to be written.
        user.SetModified(false);
        system.SetModified(false);
    }
}

// The user's profile holds a PASSWD entry in all three cases, so the result depends on StorePW
// alone. A missing StorePW counts as not allowed.
TEST_F(SetupPages, RememberPasswordShowsOnlyWhereTheSharedProfileAllowsStoring) {
    struct Case {
        const char* setup;
        int shown;
    };
    for (const Case& c : {Case{"", 0}, Case{"[Setup]\nStorePW=0\n", 0}, Case{"[Setup]\nStorePW=1\n", 1}}) {
        SCOPED_TRACE(c.setup);
        // StorePW is read from this orvex.ini below config, not from windows/orvex.ini, which
        // shared() writes. That is why the shared text may stay empty.
        env.write("config/orvex/orvex.ini", c.setup);
        OUserSettings system(shared(""));
        OUserSettings user(own("[Environment]\nPASSWD=stored\n"));
        CParentDlg d(0);
        d.LoadPages(system, user);
        EXPECT_EQ(d.Values().remember_password, c.shown);
        user.SetModified(false);
    }
}

// --- what OK stores ---------------------------------------------------------

// A full profile, every page's keys set: storing what was loaded changes
// not a byte of it.
const char* const kFullProfile =
    "[Environment]\nHOME=/home/reader/ov\nFOLDER=/home/reader/ov/mail\n"
    "DETACH_DIR=/home/reader/ov/mail/detach.dir\nTMPDIR=/home/reader/ov/tmp\nCONNECTMODE=network\n"
    "MAILHOST=pop.example.org:110\nMAIL=/home/reader/ov/mail/inbox\nPOP_OPTIONS=nolock, preserve\n"
    "SMTPHOST=smtp.example.org:25\nADDRESS_BOOK=book.example.org:389\nOVHOST=pc.example.org\n"
    "MAIL_QUEUE=/home/reader/ov/mail/mail.que\nTZ=NFT-01:00FET\nOYNC_OPTIONS=config\nREALNAME=Rita Reader\n"
    "OYNCHOST=sync.example.org:3000\n"
    "[Modem Settings]\nModemBrand=0\nPhoneNumber=5550100\nPort=COM2\nBaud=115200\nParity=None\nDataBits=8\n"
    "StopBits=1\nHandshaking=CTS/RTS\nDialRetries=10\nTimeoutSeconds=30\nRedialDelaySeconds=5\n"
    "IOTimeoutSeconds=30\nTerminalEmulation=VT100\n"
    "[Script Settings]\nTimeoutSeconds=10\nLogScriptExchange=Off\nHostPrompt=%\n";

TEST_F(SetupPages, StoringWhatWasLoadedLeavesAFullProfileAsItWas) {
    const std::string file = own(kFullProfile);
    {
        // With an empty shared profile no value can be dropped for matching a shared one, so every
        // key of the full profile has to survive on its own.
        OUserSettings system(shared(""));
        OUserSettings user(file);
        CParentDlg d(0);
        d.LoadPages(system, user);
        // A Baud the list does not know is kept while the page shows none.
        EXPECT_EQ(d.Values().baud, 6);
        // The page holds index 6, which is 9600, for a profile that says 115200. Writing the index
        // out as it stands would change the user's Baud, and the byte comparison below would catch
        // it.
        d.StorePages(system, user);
        EXPECT_TRUE(user.Save());
        system.SetModified(false);
    }
    // Read after the inner block has closed, so that anything the settings objects write when they
    // are destroyed is part of the comparison as well.
    EXPECT_EQ(ScratchDir::read(file), kFullProfile);
}

TEST_F(SetupPages, StoreKeepsOnlyWhatDiffersFromTheSharedProfile) {
    // In want, std::nullopt means the key must be absent from the user's file, so that the shared
    // profile's value goes on applying. That differs from a key present with an empty value.
    struct Case {
        const char* name;
        std::function<void(SetupValues&)> edit;
        std::vector<std::pair<const char*, std::optional<std::string>>> want;   // Environment keys
    };
    const Case cases[] = {
        {"hosts typed as the shared profile's, in another case",
         [](SetupValues& v) {
             // Host and port are compared after the host is put in lower case: POP.Shared.ORG and
             // 110 become pop.shared.org:110, the shared entry, so nothing is stored. The SMTP
             // host has no shared counterpart and is stored without a colon, as no port is set.
             v.mail_host = "POP.Shared.ORG";
             v.mail_port = "110";
             v.smtp_host = "Smtp.Own.Org";
         },
         {{"MAILHOST", std::nullopt}, {"SMTPHOST", "smtp.own.org"}}},
        {"the three POP boxes as the shared profile has them",
         [](SetupValues& v) {
             v.preserve = 1;
             v.init_check = 0;
             v.use_sync = 1;
         },
         {{"POP_OPTIONS", std::nullopt}}},
        {"one POP box changed stores the three",
         [](SetupValues& v) {
             // The three boxes share one key, so an override cannot hold only the box that
             // changed. Leaving out preserve or use_sync would switch them off for this user,
             // since the user's list replaces the shared one.
             v.preserve = 1;
             v.init_check = 1;
             v.use_sync = 1;
         },
         {{"POP_OPTIONS", "preserve, init_check, use_sync"}}},
        {"an in-box name goes into the folder, a path stays whole",
         [](SetupValues& v) {
             // The reverse of loading: in and /m are joined to /m/in. A later change of the folder
             // alone would therefore move the in-box and out-box with it.
             v.folder_dir = "/m";
             v.inbox = "in";
             v.outbox = "out.q";
         },
         {{"MAIL", "/m/in"}, {"MAIL_QUEUE", "/m/out.q"}}},
        {"an in-box path", [](SetupValues& v) { v.inbox = "/var/mail/reader"; }, {{"MAIL", "/var/mail/reader"}}},
        {"the shared temporary directory and zone",
         [](SetupValues& v) {
             // Both values equal the shared profile's: TMPDIR literally, and zone index 17 because
             // it stands for EST+05:00EDT. The next case is the opposite: 44 is the built-in
             // default but differs from the shared zone, so it must be written.
             v.temp_dir = "/var/tmp/shared";
             v.time_zone = 17;
         },
         {{"TMPDIR", std::nullopt}, {"TZ", std::nullopt}}},
        {"the built-in zone where the shared profile has another",
         [](SetupValues& v) { v.time_zone = 44; },
         {{"TZ", "PST+08:00"}}},
        {"a home with its trailing slash",
         [](SetupValues& v) { v.home_dir = "/home/Reader/"; },
         {{"HOME", "/home/Reader/"}}},
        {"the name set by the O-POP host",
         [](SetupValues& v) { v.realname_source = 0; },
         {{"OYNC_OPTIONS", "realname"}}},
    };
    // Written once and only read by the cases; each iteration clears its modified mark rather than
    // saving it.
    const std::string sys_file = shared(
        "[Environment]\nMAILHOST=pop.shared.org:110\nPOP_OPTIONS=preserve, use_sync\nTMPDIR=/var/tmp/shared\n"
        "TZ=EST+05:00EDT\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts every case from an empty user file, so a key found afterwards was stored by this
        // case and not left by the one before.
        const std::string file = own("");
        {
            OUserSettings system(sys_file);
            OUserSettings user(file);
            CParentDlg d(0);
            (void)d.FindUserIni("reader");
            d.LoadPages(system, user);
            // Values() gives the dialog's own values by reference, so the edit stands for typing
            // on the pages. It has to come after LoadPages, which would overwrite it, and before
            // StorePages.
            c.edit(d.Values());
            d.StorePages(system, user);
            EXPECT_TRUE(user.Save());
            system.SetModified(false);
        }
        for (const auto& [key, value] : c.want)
            EXPECT_EQ(profile_read(file, "Environment", key), value) << key;
        // LoadPages filled in baud 6 although neither profile names a Baud. Storing that default
        // would pin it in the user's file, so the key must stay absent.
        EXPECT_EQ(profile_read(file, "Modem Settings", "Baud"), std::nullopt) << "defaults are not written";
    }
}

// The password goes to the password store; the profile says only that one
// is kept.
TEST_F(SetupPages, RememberPasswordKeepsThePasswordOutOfTheProfile) {
    env.write("config/orvex/orvex.ini", "[Setup]\nStorePW=1\n");
    // Set in addition to StorePW=1 above; this flag lives in the global state and not in a
    // profile.
    gui_state().password_file_allowed = true;
    OApp app(strvec{});
    app.password = "s3cret-Pw";
    // app is a local object while gui_state() outlives the test, so the pointer is set back to
    // null at the end, before app is destroyed.
    gui_state().app = &app;
    const std::string file = own("");
    {
        OUserSettings system(shared(""));
        OUserSettings user(file);
        CParentDlg d(0);
        d.LoadPages(system, user);
        d.Values().remember_password = 1;
        d.StorePages(system, user);
        EXPECT_TRUE(user.Save());
        system.SetModified(false);
    }
    // The fragment alone is searched for, in the whole file, so the password would be found under
    // any key or section.
    EXPECT_EQ(ScratchDir::read(file).find("s3cret"), std::string::npos) << ScratchDir::read(file);
    EXPECT_TRUE(profile_read(file, "Environment", "PASSWD").has_value());
    // The lookup takes the profile's path and the key name, so the stored password belongs to this
    // one profile file.
    EXPECT_EQ(pw_lookup(file, "PASSWD"), "s3cret-Pw");
    gui_state().app = nullptr;
}

// --- the user's profile and directories ---------------------------------

TEST_F(SetupPages, FindUserIniMakesASafeBaseNumberedPastExistingDirectories) {
    // An empty base means FindUserIni must return an empty path. told says whether the refusal
    // also puts up a box: an empty name is refused silently, a name with a slash or \"..\" with a
    // message.
    struct Case {
        const char* name;
        std::vector<std::string> dirs;   // below the users directory
        const char* base;                // empty: refused
        bool told;
    };
    // A base has at most eight characters: postmaster becomes postmast. If that directory exists,
    // the last character gives way to a number, postmas1. The same happens to a short name, so
    // reader with reader, reade1 and reade2 taken becomes reade3 and not reader3.
    const Case cases[] = {
        {"postmaster", {}, "postmast", false},
        {"postmaster", {"postmast"}, "postmas1", false},
        {"reader", {"reader", "reade1", "reade2"}, "reade3", false},
        {"Jo Smith", {}, "Jo_Smith", false},
        {".hidden", {}, "_hidden", false},
        {"../../etc", {}, "", true},
        {"a/b", {}, "", true},
        {"..", {}, "", true},
        {"", {}, "", false},
    };
    // The working directory is noted before all cases and compared after them, because it belongs
    // to the whole process and a change would upset later tests.
    char before[4096];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new users directory for each case, so that the directories made for one case do not
        // push the numbering of the next.
        ScratchDir users;
        env.write("config/orvex/orvex.ini", "[Setup]\nUSERSDIR=" + users.path() + "\n");
        for (const std::string& d : c.dirs) ASSERT_EQ(::mkdir((users.path() + "/" + d).c_str(), 0700), 0);
        env.fake.boxes.clear();
        CParentDlg d(0);
        const std::string path = d.FindUserIni(c.name);
        // Tests the first character, not the pointer: base is never null, and an empty string
        // marks a refused name.
        if (*c.base) {
            EXPECT_EQ(path, users.path() + "/" + c.base + "/" + c.base + ".ini");
            EXPECT_EQ(d.UserName(), c.base);
        } else {
            EXPECT_EQ(path, "");
        }
        EXPECT_EQ(env.fake.boxes.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_NE(LastBox().find("may not hold \"/\", \"..\""), std::string::npos) << LastBox();
        }
    }
    char after[4096];
    ASSERT_NE(::getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(after, before) << "asking whether a directory exists never changes into it";
}

// A [Users] entry is followed only if the file it names exists. The entry for ghost points
// nowhere, so the path is built from the name instead, below root/users because no USERSDIR is
// set.
TEST_F(SetupPages, FindUserIniTakesTheProfileUsersNamesWhenItExists) {
    const std::string file = own("[Environment]\nUSER=reader\n");
    env.write("config/orvex/orvex.ini", "[Users]\nreader=" + file + "\nghost=/nowhere/ghost.ini\n");
    CParentDlg d(0);
    EXPECT_EQ(d.FindUserIni("reader"), file);
    EXPECT_EQ(d.FindUserIni("ghost"), root() + "/users/ghost/ghost.ini");
}

TEST_F(SetupPages, CreateUserIniMakesTheDirectoriesAndAPrivateProfile) {
    const std::string base = env.dir.path() + "/home/reader";
    CParentDlg d(0);
    SetupValues& v = d.Values();
    v.home_dir = base + "/";
    v.folder_dir = base + "/mail";
    v.detach_dir = base + "/mail/detach.dir";
    v.temp_dir = base + "/tmp";
    // Takes the first choice, reader.ini, so the new profile must be numbered to reade1.ini and
    // this file left alone. It also means the base directory exists beforehand, and it is still
    // held to mode 0700 below.
    env.write("home/reader/reader.ini", "");   // someone else's file of that name
    const std::string path = d.CreateUserIni("reader");
    EXPECT_EQ(path, base + "/reade1.ini") << "the home's trailing slash is not in the path";
    EXPECT_EQ(d.UserName(), "reade1");
    for (const std::string& dir : {base, base + "/mail", base + "/mail/detach.dir", base + "/tmp"}) {
        EXPECT_TRUE(is_dir(dir)) << dir;
        EXPECT_EQ(mode_of(dir), 0700u) << dir;
    }
    EXPECT_EQ(mode_of(path), 0600u);
    // The profile is registered under the login name reader, although its base became reade1. That
    // entry is what lets the second CreateUserIni return the same path instead of going on to
    // another number.
    EXPECT_EQ(FindUserIniFile("reader"), path);
    EXPECT_TRUE(env.fake.boxes.empty()) << testing::PrintToString(env.fake.boxes);
    // The next time the same profile is found, not another made.
    EXPECT_EQ(d.CreateUserIni("reader"), path);
}

// A user who moves to another home keeps every setting: the new profile
// starts as a copy of the old one.
TEST_F(SetupPages, CreateUserIniInAnotherHomeCarriesTheProfileAlong) {
    // The Fonts entry is one the setup pages do not handle by name here; it shows that the copy
    // takes the file whole and not just known keys.
    const std::string old_file = own("[Environment]\nUSER=reader\nREALNAME=Rita Reader\n[Fonts]\nx=y\n");
    env.write("config/orvex/orvex.ini", "[Users]\nreader=" + old_file + "\n");
    const std::string home = env.dir.path() + "/moved";
    CParentDlg d(0);
    SetupValues& v = d.Values();
    v.home_dir = home;
    v.folder_dir = home + "/mail";
    v.detach_dir = home + "/mail/detach.dir";
    v.temp_dir = home + "/tmp";
    const std::string path = d.CreateUserIni("reader");
    // Nothing in the new home is called reader.ini, so no number is needed, in contrast to the
    // test above.
    EXPECT_EQ(path, home + "/reader.ini");
    EXPECT_EQ(ScratchDir::read(path), ScratchDir::read(old_file));
    EXPECT_EQ(mode_of(path), 0600u);
    // The [Users] entry has moved from the old file to the new one, so the next start opens the
    // copy.
    EXPECT_EQ(FindUserIniFile("reader"), path);
}

TEST_F(SetupPages, ValidatePathSaysWhatIsWrongWithAPath) {
    struct Case {
        std::string path;
        int result;
        const char* said;   // the message's start, after the caption
    };
    // Each refused path breaks one rule: empty, doubled slash, not starting with a slash, a . or
    // .. part, a control character, a part of 256 characters. Spaces and one trailing slash are
    // accepted. In the escaped literal, \x1b ends at the bracket because that is not a hex digit.
    const Case cases[] = {
        {"", 0, "Please enter a path."},
        {"/home//reader", 0, "Repeated '/' found in: \"/home//reader\""},
        {"mail/box", 0, "Please specify an absolute path"},
        {"~/mail", 0, "Please specify an absolute path"},
        {"/home/../etc", 0, "Invalid directory name in path: \"/home/../etc\""},
        {"/home/./reader", 0, "Invalid directory name in path"},
        {std::string("/home/a\x1b[2Jb"), 0, "Invalid directory name in path"},
        {"/home/" + std::string(256, 'x'), 0, "Invalid directory name in path"},
        {"/home/Jo Smith/Mail", 1, ""},
        {"/home/reader/", 1, ""},
    };
    CParentDlg d(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        env.fake.boxes.clear();
        EXPECT_EQ(d.ValidatePath(c.path), c.result);
        // An accepted path must stay silent. For the others, rfind with position 0 can match only
        // at the very start, which makes it a prefix test on caption and message together.
        if (c.result)
            EXPECT_TRUE(env.fake.boxes.empty());
        else
            EXPECT_EQ(LastBox().rfind(std::string("Orvex 4.0 - Error|") + c.said, 0), 0u) << LastBox();
    }
}

TEST_F(SetupPages, MakeDirectoriesNamesTheDirectoryItCouldNotMake) {
    // A plain file where a directory is needed. The message must name this file's path and not the
    // full one asked for, as this is the level at which making /mail/box stops.
    const std::string file = env.write("in-the-way", "x");
    CParentDlg d(0);
    EXPECT_EQ(d.MakeDirectories(file + "/mail/box"), 0);
    EXPECT_NE(LastBox().find("Create \"" + file + "\" directory failed"), std::string::npos) << LastBox();
    EXPECT_NE(LastBox().find("Not a directory"), std::string::npos) << LastBox();
    // None of a, b and c exists yet, so one call has to make all three levels, and the trailing
    // slash must not count as a further, nameless one.
    EXPECT_EQ(d.MakeDirectories(env.dir.path() + "/a/b/c/"), 1);
    EXPECT_TRUE(is_dir(env.dir.path() + "/a/b/c"));
}

// --- the pages in the dialog -------------------------------------------

TEST_F(SetupPages, ValidateAllShowsThePageAndFieldAtFault) {
    struct Case {
        const char* name;
        std::function<void(SetupValues&)> spoil;
        int page;
        int control;
        std::string said;
    };
    // 300 characters, of which the message quotes the first 100 followed by dots. The quoted part
    // is all o, so an x in the message would mean the cut came too late.
    const std::string long_name = std::string(150, 'o') + std::string(150, 'x');
    const Case cases[] = {
        {"a relative folder", [](SetupValues& v) { v.folder_dir = "mail"; }, IDD_SETUP_DIRECTORIES, 1071,
         "Please specify an absolute path"},
        {"no in-box", [](SetupValues& v) { v.inbox.clear(); }, IDD_SETUP_INCOMING, 121,
         "Please enter an inbox name."},
        {"a long in-box", [](SetupValues& v) { v.inbox = std::string(65, 'i'); }, IDD_SETUP_INCOMING, 121,
         "Inbox string must be less than 65 characters."},
        {"an in-box path that is not absolute", [](SetupValues& v) { v.inbox = "mail/in"; }, IDD_SETUP_INCOMING,
         121, "Please specify an absolute path"},
        {"an in-box named ..", [](SetupValues& v) { v.inbox = ".."; }, IDD_SETUP_INCOMING, 121,
         "Invalid file name: \"..\""},
        {"no out-box", [](SetupValues& v) { v.outbox.clear(); }, IDD_SETUP_OUTGOING, 119,
         "Please enter an outbox name."},
        {"an out-box too long to be a name", [&](SetupValues& v) { v.outbox = long_name; }, IDD_SETUP_OUTGOING,
         119, "Invalid file name: \"" + long_name.substr(0, 100) + "...\""},
        {"no PC host name", [](SetupValues& v) { v.pc_host.clear(); }, IDD_SETUP_OUTGOING, 110,
         "Please enter a PC host name."},
        {"a real name too long", [](SetupValues& v) { v.real_name = std::string(121, 'r'); },
         IDD_SETUP_USERINFO, 108, "Please enter a real name no greater than 120 characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CParentDlg d(0);
        WithDialog(d, [&] {
            SetupValues& v = d.Values();
            // The PC host is empty unless set, and that is a fault of its own. Filling it in first
            // leaves the case's spoiled field as the only thing ValidateAll can object to.
            v.pc_host = "pc.example.org";
            c.spoil(v);
            // Opening the dialog without a modem.lst already puts up a box. It is removed here so
            // that the count below covers ValidateAll alone.
            env.fake.boxes.clear();
            EXPECT_EQ(d.ValidateAll(), 0);
            // The dialog opens on the Connection page and no case expects that page, so a match
            // proves that ValidateAll itself changed pages. The page must be shown before the
            // focus is set, since a page's controls exist only while it is shown.
            EXPECT_EQ(d.CurrentTemplate(), c.page);
            EXPECT_EQ(env.fake.focus(), Control(d, c.control));
            ASSERT_EQ(env.fake.boxes.size(), 1u) << testing::PrintToString(env.fake.boxes);
            EXPECT_EQ(LastBox().rfind("Orvex 4.0 - Error|" + c.said, 0), 0u) << LastBox();
        });
    }
    // The counterpart to the spoiled cases: the same defaults with just the PC host filled in must
    // pass, which shows that nothing else in the set-up was at fault.
    CParentDlg d(0);
    WithDialog(d, [&] {
        d.Values().pc_host = "pc.example.org";
        EXPECT_EQ(d.ValidateAll(), 1);
    });
}

// Making the directories fails at OK: the Directories page is shown with
// the field at fault, and nothing the user typed is lost.
TEST_F(SetupPages, CreateUserIniThatFailsStaysOnTheDirectoriesPage) {
    const std::string file = env.write("in-the-way", "x");
    CParentDlg d(0);
    WithDialog(d, [&] {
        SetupValues& v = d.Values();
        v.real_name = "Rita Reader";
        // The detach directory is put below a plain file, so making the directories fails at that
        // field, control 1072, and not at the others.
        v.detach_dir = file + "/detach";
        EXPECT_EQ(d.CreateUserIni("reader"), "");
        EXPECT_EQ(d.CurrentTemplate(), IDD_SETUP_DIRECTORIES);
        EXPECT_EQ(env.fake.focus(), Control(d, 1072));
        EXPECT_EQ(env.fake.text(Control(d, 1072)), file + "/detach");
        // v refers to the dialog's live values, so this sees any loss caused by changing to the
        // Directories page, which saves the page being left and rebuilds the controls.
        EXPECT_EQ(v.real_name, "Rita Reader");
        EXPECT_NE(LastBox().find("directory failed"), std::string::npos) << LastBox();
    });
    // The name may be entered under [Users] only once the directories and profile exist; otherwise
    // the next start would look for a file that was never made.
    EXPECT_FALSE(FindUserIniFile("reader").has_value()) << "no profile is named for a failed OK";
}

TEST_F(SetupPages, EveryPageShowsItsValuesAndReadsThemBack) {
    struct Case {
        int page;
        std::function<void(CParentDlg&, NativeFake&)> user;   // what the user changes
        std::function<void(const SetupValues&)> check;
    };
    const Case cases[] = {
        {IDD_SETUP_CONNECTION,
         [](CParentDlg& d, NativeFake& f) {
             // Both buttons of the pair are set explicitly, so that exactly one is checked when
             // the exchange reads them.
             f.set_check(d.Control(1195), false);
             f.set_check(d.Control(1196), true);
         },
         [](const SetupValues& v) { EXPECT_EQ(v.connect_mode, 1); }},
        {IDD_SETUP_INCOMING,
         [](CParentDlg& d, NativeFake& f) {
             f.set_text(d.Control(106), "pop.example.org");
             f.set_check(d.Control(117), true);
         },
         [](const SetupValues& v) {
             EXPECT_EQ(v.mail_host, "pop.example.org");
             EXPECT_EQ(v.init_check, 1);
         }},
        {IDD_SETUP_OUTGOING,
         [](CParentDlg& d, NativeFake& f) {
             EXPECT_EQ(f.list_count(d.Control(120)), tz_count);
             // Checks what the page shows before changing it: 44 is the default zone, so the
             // loaded value reached the list.
             EXPECT_EQ(f.list_current(d.Control(120)), 44);
             f.list_set_current(d.Control(120), 43);
         },
         [](const SetupValues& v) { EXPECT_EQ(v.time_zone, 43); }},
        {IDD_SETUP_OPOP, [](CParentDlg& d, NativeFake& f) { f.set_text(d.Control(106), "3000"); },
         [](const SetupValues& v) { EXPECT_EQ(v.opop_port, "3000"); }},
        {IDD_SETUP_MODEM,
         [](CParentDlg& d, NativeFake& f) {
             // Ties the default indexes to the words the user sees: baud 6 is 9600 and handshaking
             // 2 is CTS/RTS. A reordered list would change the meaning of the stored index and
             // fail here.
             EXPECT_EQ(f.list_current(d.Control(1051)), 6);
             EXPECT_EQ(f.list_text(d.Control(1051), 6), "9600");
             EXPECT_EQ(f.list_text(d.Control(1055), 2), "CTS/RTS");
             f.list_set_current(d.Control(1051), 9);
             f.set_text(d.Control(1057), "5550100");
         },
         [](const SetupValues& v) {
             EXPECT_EQ(v.baud, 9);
             EXPECT_EQ(v.phone, "5550100");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        CParentDlg d(0);
        WithDialog(d, [&] {
            // ShowPage fills the new page's controls from the values, except for the page already
            // shown, where it returns at once. The Connection case therefore works on the page
            // made when the dialog opened.
            d.ShowPage(SetupPageIndex(c.page));
            ASSERT_EQ(d.CurrentTemplate(), c.page);
            c.user(d, env.fake);
            EXPECT_TRUE(d.DoDataExchange(true));
            c.check(d.Values());
        });
    }
}

TEST_F(SetupPages, ADirectoryLongerThanItsFieldFailsTheExchange) {
    CParentDlg d(0);
    WithDialog(d, [&] {
        d.ShowPage(SetupPageIndex(IDD_SETUP_DIRECTORIES));
        const std::string before = d.Values().temp_dir;
        // A slash and 63 letters make 64 characters, the longest allowed, so these three fields
        // pass. The next line sets 65, which leaves control 1074 as the only one that can fail.
        for (int id : {1070, 1071, 1072}) env.fake.set_text(Control(d, id), "/" + std::string(63, 'd'));
        env.fake.set_text(Control(d, 1074), "/" + std::string(64, 't'));
        EXPECT_FALSE(d.DoDataExchange(true));
        // The failed exchange must leave the old value in place and not store a shortened one.
        EXPECT_EQ(d.Values().temp_dir, before);
        EXPECT_EQ(env.fake.focus(), Control(d, 1074));
        EXPECT_NE(LastBox().find("no more than 64 characters"), std::string::npos) << LastBox();
    });
}

TEST_F(SetupPages, UserInfoHidesRememberPasswordWhereNoneMayBeStored) {
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        // yes is accepted here just as 1 is in the tests above, and an empty file means not
        // allowed.
        env.write("config/orvex/orvex.ini", allowed ? "[Setup]\nStorePW=yes\n" : "");
        CParentDlg d(0);
        WithDialog(d, [&] {
            d.ShowPage(SetupPageIndex(IDD_SETUP_USERINFO));
            // Controls 107 and 109 are hidden together. 108, the real name, is on the same page
            // and must stay visible either way, so the whole page is not being hidden.
            EXPECT_EQ(env.fake.is_visible(Control(d, 107)), allowed);
            EXPECT_EQ(env.fake.is_visible(Control(d, 109)), allowed);
            EXPECT_TRUE(env.fake.is_visible(Control(d, 108)));
        });
    }
}

TEST_F(SetupPages, TheModemListFollowsHayesCompatible) {
    // The lines mix both line endings, and the last has no tab. The file holds three names; the
    // list shows four because Hayes compatible is put in front.
    env.write("root/modem.lst", "Acme 2400\tATZ\r\nZoom 56k\tAT&F\nPlain line\n");
    // ModemBrand counts from that built-in first entry: 0 is Hayes compatible, 1 is Acme 2400 and
    // 2 is Zoom 56k.
    env.write("own/reader.ini", "[Modem Settings]\nModemBrand=2\n");
    env.write("config/orvex/orvex.ini", "[Users]\nreader=" + env.dir.path() + "/own/reader.ini\n");
    CParentDlg d(0);
    WithDialog(d, [&] {
        // The list file is opened once, when the dialog starts, yet the page is built anew at each
        // visit. The second round shows that the list is again complete, without doubled entries.
        for (int twice = 0; twice < 2; ++twice) {
            d.ShowPage(SetupPageIndex(IDD_SETUP_MODEM));
            const NativeWnd modems = Control(d, 1056);
            ASSERT_EQ(env.fake.list_count(modems), 4);
            EXPECT_EQ(env.fake.list_text(modems, 0), "Hayes compatible");
            EXPECT_EQ(env.fake.list_text(modems, 1), "Acme 2400");
            EXPECT_EQ(env.fake.list_text(modems, 3), "Plain line");
            EXPECT_EQ(env.fake.list_current(modems), 2);
            env.fake.user_select(modems, {1});
            // The handler stores the choice in the values at once, without waiting for the page to
            // be left.
            d.OnSelchangeModem();
            EXPECT_EQ(d.Values().modem, 1);
            // Puts entry 2 back in the control, because leaving the page saves what the control
            // holds. Without this the second round would find 1 selected.
            env.fake.list_set_current(modems, 2);
            // Leaving is needed for the second round to test anything: ShowPage returns without
            // rebuilding when asked for the page it already shows.
            d.ShowPage(SetupPageIndex(IDD_SETUP_CONNECTION));
        }
    });
    EXPECT_TRUE(env.fake.boxes.empty()) << testing::PrintToString(env.fake.boxes);
}

TEST_F(SetupPages, AMissingModemListIsSaidOnceAndLeavesHayesCompatible) {
    CParentDlg d(0);
    WithDialog(d, [&] {
        // The box is there before the body does anything, so it comes from opening the dialog.
        // Showing the Modem page afterwards must not add another.
        EXPECT_EQ(env.fake.boxes, std::vector<std::string>{
                                      "Orvex 4.0 - Error|Modem database open file failed!\nWill use Hayes Compatible."});
        d.ShowPage(SetupPageIndex(IDD_SETUP_MODEM));
        EXPECT_EQ(env.fake.list_count(Control(d, 1056)), 1);
        EXPECT_EQ(env.fake.boxes.size(), 1u);
    });
}

TEST(ModemListNames, EachLineUpToItsFirstTab) {
    EXPECT_EQ(ModemListNames(""), std::vector<std::string>{});
    // A blank line yields an empty name instead of being skipped, so positions still match the
    // lines of the file. The carriage return is dropped, and a last line without a newline counts.
    // The outer parentheses keep the macro from splitting at the commas in the braces.
    EXPECT_EQ(ModemListNames("A\tinit\tmore\r\n\nB"), (std::vector<std::string>{"A", "", "B"}));
    EXPECT_EQ(ModemListNames("\tno name\n"), std::vector<std::string>{""});
}

TEST(SetupTimeZoneLines, OneLineForEachZoneOfTheSettings) {
    const std::vector<std::string> lines = SetupTimeZoneLines();
    // ASSERT and not EXPECT, because the fixed indexes below would read past the end of a shorter
    // vector.
    ASSERT_EQ(lines.size(), static_cast<size_t>(tz_count));
    EXPECT_EQ(lines[0], "Alaska; Yukon (YST+09:00)");
    EXPECT_EQ(lines[1], "Alaska; Yukon*(YST+09:00YDT)");
    EXPECT_EQ(lines[44], "Pacific U.S./Canada; Yukon; Tijuana (PST+08:00)");
    EXPECT_EQ(lines[64], "United Kingdom, British Summer Time (UCT00:00BST)");
    EXPECT_EQ(lines[65], "United Kingdom; Coordinated Universal Time (UCT00:00)");
    EXPECT_EQ(lines[67], "Western Australia*(WAT-08:00WDT)");
    // Each line names the zone its index stores, and that zone has its
    // rules for the environment.
    for (int i = 0; i < tz_count; ++i) {
        SCOPED_TRACE(i);
        // The closing parenthesis matters: without it YST+09:00 would also be found in the line
        // for YST+09:00YDT, and two swapped zones could pass.
        EXPECT_NE(lines[static_cast<size_t>(i)].find("(" + std::string(tz_table_value(i)) + ")"), std::string::npos);
        EXPECT_TRUE(tz_env_value(tz_table_value(i)).has_value());
    }
}

// --- fonts ----------------------------------------------------------------

TEST_F(SetupPages, TheFontChooserChangesTheSettingOnlyOnOk) {
    CParentDlg d(0);
    WithDialog(d, [&] {
        d.ShowPage(SetupPageIndex(IDD_SETUP_FONTS));
        const NativeWnd list = Control(d, 104);
        ASSERT_EQ(env.fake.list_count(list), FONT_SETTING_COUNT);
        const std::string label(FontSettingsTable()[1].label);
        // A copy, so that it still holds the old description after OnChooseFont has changed the
        // setting.
        const std::string before(FontSettingsTable()[1].description);
        env.fake.user_select(list, {1});
        d.OnSelchangeFontList();
        EXPECT_EQ(env.fake.text(Control(d, 105)), "Current font : " + before);

        // Answers are queued before the call that uses them. std::nullopt plays the user
        // cancelling, after which label text and setting must be as before.
        env.fake.font_answers.push_back(std::nullopt);   // Cancel
        d.OnChooseFont();
        ASSERT_EQ(env.fake.font_queries.size(), 1u);
        // The chooser is opened with the current font already selected, obtained by parsing the
        // setting's description.
        EXPECT_EQ(env.fake.font_queries[0], ParseFontDescription(before));
        EXPECT_EQ(env.fake.text(Control(d, 105)), "Current font : " + before);

        NativeFont chosen;
        chosen.family = "DejaVu Serif";
        chosen.points = 12;
        chosen.weight = 700;
        env.fake.font_answers.push_back(chosen);
        d.OnChooseFont();
        EXPECT_EQ(env.fake.text(Control(d, 105)), "Current font : " + font_description_format(chosen));
        // The new font must reach the sample control 103 as well as the text in 105.
        EXPECT_EQ(env.fake.at(Control(d, 103)).font, chosen);

        // -1 means no entry is selected. The call then ends in a message, and the count of two
        // queries shows that the chooser was not opened a third time.
        env.fake.list_set_current(list, -1);
        d.OnChooseFont();
        EXPECT_EQ(LastBox(), "Orvex Setup - Font Settings|You must select a font before you can change it.");
        EXPECT_EQ(env.fake.font_queries.size(), 2u);
    });
}

TEST(SafeBaseName, RefusesWhatCouldSteerAPath) {
    struct Case {
        const char* name;
        std::optional<std::string> base;
    };
    // Characters outside the plain set become one underscore per byte, so the two-byte letter in
    // the fourth name gives j__rg. A slash, two dots in a row, an equals sign or a control
    // character refuses the name outright, since std::nullopt differs from an empty base.
    const Case cases[] = {
        {"reader", "reader"},        {"postmaster", "postmast"}, {"-rf", "_rf"},
        {"j\xc3\xb6rg", "j__rg"},    {"a/b", std::nullopt},      {"x..y", std::nullopt},
        {"...", std::nullopt},       {"", std::nullopt},         {"..", std::nullopt},
        {"a=b", std::nullopt},       {"ab\ncd", std::nullopt},   {"\x1b[31m", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(SafeBaseName(c.name), c.base) << c.name;
}

}  // namespace
