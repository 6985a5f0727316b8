/*
 * Checks how profile files are read, merged and written, and what reaches the environment, the
 * window placements and the items from them. All tests but the one on short file names start with
 * a SettingsEnv, which moves the windows and configuration directories into a scratch directory
 * and resets the window state. A test that reads through ProfileFile::user sets auto_login and
 * user_ini_path before its first read. Results are then compared with the environment, the files
 * on disk and the message boxes the fake window system collected, so silence is tested as well as
 * complaint.
 */
#include "wingui/frames/profhelp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/profile/profile.h"
#include "settings_env.h"
#include "wingui/frames/gui_state.h"
#include "wingui/items/item_state.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/resdata.h"

namespace {

// The callback gets a view, so the entry is copied into a string of its own. `found` passes on the
// walk's own answer, which an empty list alone would not tell.
std::vector<std::string> entries_of(ProfileFile which, std::string_view section, bool* found = nullptr) {
    std::vector<std::string> out;
    bool f = ForEachProfileEntry(which, section, [&](std::string_view e) { out.emplace_back(e); });
    if (found) *found = f;
    return out;
}

// The environment of a program started now, as the kernel shows it.
std::string child_environ() {
    // /proc/self is the process that opens it, here cat, so this is what a child inherits. The
    // test's own environ file would still show its start-up values, without later setenv calls.
    std::string cat = find_tool("cat");
    if (cat.empty()) return {};
    return run_tool({cat, "/proc/self/environ"}, "").output;
}

TEST(ProfileHelpers, TheEnvironmentSectionIsTheOneOfThatNameWholeAndUncut) {
    SettingsEnv env;
    const std::string long_value(300, 'v');
    std::string big;  // more than the 20 KB a section once held
    // The lines are 70 to 72 bytes long and 28,690 bytes together, so a cut at the old size would
    // also lose the entries after them.
    for (int i = 0; i < 400; ++i) big += "OV_BIG_" + std::to_string(i) + "=" + std::string(60, 'b') + "\n";
    std::string user = env.write("joe.ini",
                                 "[MyEnvironment]\nOV_WRONG=1\n"
                                 "[environment]\n"
                                 "; a comment\n\n"
                                 "9DIGIT=skipped\n"
                                 "OV_LONG=" + long_value + "\n"
                                 "  OV_SPACED  =  padded  \n" + big +
                                 "PASSWD=stored\n"
                                 "OV_LAST=end\n"
                                 "[Login Script]\nLine1=HideOn Send s3cr3t-text CROn\n");
    gui_state().auto_login = true;
    gui_state().user_ini_path = user;
    bool found = false;
    auto got = entries_of(ProfileFile::user, "Environment", &found);
    EXPECT_TRUE(found);
    // 404 is OV_LONG, OV_SPACED, the 400 OV_BIG lines, PASSWD and OV_LAST; the comment, the blank
    // line and the name that starts with a digit are not handed out. Index 401 is 2 + 399, and
    // PASSWD sits at 402.
    ASSERT_EQ(got.size(), 404u);
    EXPECT_EQ(got[0], "OV_LONG=" + long_value);
    EXPECT_EQ(got[1], "OV_SPACED=padded");
    EXPECT_EQ(got[401], "OV_BIG_399=" + std::string(60, 'b'));
    EXPECT_EQ(got[403], "OV_LAST=end");

    // With the names cleared first, a value found below can only come from LoadEnvironment.
    for (const char* n : {"OV_WRONG", "OV_LONG", "OV_SPACED", "OV_BIG_399", "OV_LAST", "PASSWD"})
        env.keep(n, std::nullopt);
    EXPECT_TRUE(LoadEnvironment());
    EXPECT_EQ(std::getenv("OV_WRONG"), nullptr);
    EXPECT_STREQ(std::getenv("OV_LONG"), long_value.c_str());
    EXPECT_STREQ(std::getenv("OV_SPACED"), "padded");
    EXPECT_STREQ(std::getenv("OV_LAST"), "end");
    // The walk above does hand out PASSWD, so LoadEnvironment itself has to hold it back;
    // otherwise programs started later would inherit it.
    EXPECT_EQ(std::getenv("PASSWD"), nullptr);
    const std::string environ = child_environ();
    EXPECT_NE(environ.find("OV_LAST=end"), std::string::npos);
    EXPECT_EQ(environ.find("PASSWD"), std::string::npos);
    EXPECT_EQ(environ.find("s3cr3t-text"), std::string::npos);
    EXPECT_TRUE(env.fake.boxes.empty());
}

TEST(ProfileHelpers, TheUsersEnvironmentWinsAndTheSharedOneIsOptional) {
    SettingsEnv env;
    env.keep("OV_WHO", std::nullopt);
    env.keep("OV_SHARED", std::nullopt);
    env.keep("TZ", std::nullopt);
    std::string user = env.write("joe.ini", "[Environment]\nOV_WHO=user\nTZ=EET-10:00DET\n");
    gui_state().auto_login = true;
    gui_state().user_ini_path = user;
    // No "orvex.ini" at all: nothing of it to put in.
    EXPECT_TRUE(LoadEnvironment());
    EXPECT_STREQ(std::getenv("OV_WHO"), "user");
    // In a POSIX zone string -10:00 means ten hours east of UTC, which is Sydney's standard time.
    EXPECT_STREQ(std::getenv("TZ"), "Australia/Sydney");  // the zone's rules, not the list's text
    env.write("windows/orvex.ini", "[Environment]\nOV_WHO=shared\nOV_SHARED=yes\n");
    // Now both files have the section: OV_WHO is in both and keeps the user's value, while
    // OV_SHARED is in the shared one alone and still gets in.
    EXPECT_TRUE(LoadEnvironment());
    EXPECT_STREQ(std::getenv("OV_WHO"), "user");
    EXPECT_STREQ(std::getenv("OV_SHARED"), "yes");
    // A shared file without the section (the copy the program writes
    // holds only what it wrote) is no error.
    env.write("config/orvex/orvex.ini", "[General]\nLastUser=joe\n");
    env.write("windows/orvex.ini", "[General]\nLastUser=joe\n");
    EXPECT_TRUE(LoadEnvironment(7));
    // The argument is kept in the window state as the owner for profile message boxes.
    EXPECT_EQ(gui_state().profile_box_owner, 7u);
    EXPECT_TRUE(env.fake.boxes.empty());
    // No user profile: false, silently.
    gui_state().user_ini_path.clear();
    env.write("windows/orvex.ini", "[Environment]\n");
    // The shared file has its section here, so the false comes from the missing user profile.
    EXPECT_FALSE(LoadEnvironment());
    EXPECT_TRUE(env.fake.boxes.empty());
}

TEST(ProfileHelpers, AnUnreadableProfileIsSaidOnceAndReadsAsEmpty) {
    SettingsEnv env;
    // A directory where the profile should be: it exists and cannot be read.
    std::string bad = env.dir.path() + "/bad.ini";
    ASSERT_EQ(::mkdir(bad.c_str(), 0700), 0);
    gui_state().auto_login = true;
    gui_state().user_ini_path = bad;
    EXPECT_TRUE(entries_of(ProfileFile::user, "Environment").empty());
    EXPECT_TRUE(entries_of(ProfileFile::user, "ResourceData").empty());
    // Two failed reads give one box, and its text names the section asked for first.
    ASSERT_EQ(env.fake.boxes.size(), 1u);
    EXPECT_EQ(env.fake.boxes[0], "Orvex 4.0 - Error|Can't read Environment section from " + bad + ".");
    // A missing one is simply empty.
    gui_state().user_ini_path = env.dir.path() + "/none.ini";
    // Starts as true so that the false below must have been written by the read.
    bool found = true;
    EXPECT_TRUE(entries_of(ProfileFile::user, "Environment", &found).empty());
    EXPECT_FALSE(found);
    EXPECT_EQ(env.fake.boxes.size(), 1u);
}

TEST(ProfileHelpers, BooleansColoursAndTheConnectionWords) {
    SettingsEnv env;
    std::string p = env.write("p.ini",
                              "[S]\nyes=Yes\ntwo=2\nneg=-1\nabc=abc\noff=OFF\nzero=000\nempty=\n"
                              "rgb=10, 300,-5\nshort=1,2\n");
    // Rows with a key that is present take the opposite of the wanted answer as default, so
    // falling back to the default would fail them. Numbers count as true unless zero, and unknown
    // or empty text is false.
    struct Case {
        const char* key;
        bool dflt, want;
    } bools[] = {{"yes", false, true}, {"two", false, true},  {"neg", false, true},
                 {"abc", true, false}, {"off", true, false},  {"zero", true, false},
                 {"empty", true, false}, {"absent", true, true}, {"absent", false, false}};
    for (const Case& c : bools)
        EXPECT_EQ(GetPrivateProfileBool("S", c.key, c.dflt, p), c.want) << c.key;
    // Parts are held to 0..255, so 300 becomes 255 and -5 becomes 0. Red is the low byte: 10 + 255
    // * 256 + 0 = 65290. A list of two numbers gives the default instead.
    EXPECT_EQ(GetPrivateProfileRgb("S", "rgb", 7, p), 10u | 255u << 8 | 0u << 16);
    EXPECT_EQ(GetPrivateProfileRgb("S", "short", 7, p), 7u);
    EXPECT_EQ(GetPrivateProfileRgb("S", "absent", 7, p), 7u);

    // Unset words differ: POP is then on and UUCP off. The other rows show that the case of a word
    // does not matter.
    struct Env {
        std::optional<std::string> pop, uucp;
        bool using_pop, using_uucp;
    } words[] = {{std::nullopt, std::nullopt, true, false},
                 {"off", "yes", false, true},
                 {"FALSE", "No", false, false},
                 {"1", "0", true, false}};
    for (const Env& w : words) {
        // Calling keep again for the same name is fine: SettingsEnv restores in reverse order, so
        // the value from before the loop is put back last.
        env.keep("USE_POP", w.pop);
        env.keep("USE_UUCP", w.uucp);
        EXPECT_EQ(using_pop(), w.using_pop) << w.pop.value_or("unset");
        EXPECT_EQ(using_uucp(), w.using_uucp) << w.uucp.value_or("unset");
    }
    env.keep("CONNECTED", "1");
    EXPECT_TRUE(is_connected());
    gui_state().connected_seen = true;
    // CONNECTED is still 1 here; setting connected_seen alone turns the answer round.
    EXPECT_FALSE(is_connected());  // what the callback last saw wins
}

TEST(ProfileHelpers, TheSharedFileIsReadFromTheUsersCopyFirstAndWrittenOnlyThere) {
    SettingsEnv env;
    std::string system = env.write("windows/orvex.ini",
                                   "[Users]\njoe=/srv/joe.ini\nann=ann.ini\n[General]\nSaveState=yes\n");
    ::chmod(system.c_str(), 0444);
    const std::string before = ScratchDir::read(system);
    // A relative entry in [Users] is taken from the windows directory; joe's absolute path below
    // is returned as it stands.
    EXPECT_EQ(FindUserIniFile("ann"), env.windir() + "/ann.ini");
    ASSERT_EQ(app_ini_write("Users", "joe", "/home/joe/joe.ini"), 0);
    // The shared file still says /srv/joe.ini, so this answer can only come from the copy just
    // written.
    EXPECT_EQ(FindUserIniFile("joe"), "/home/joe/joe.ini");
    EXPECT_EQ(FindUserIniFile("nobody"), std::nullopt);

    // Placements follow SaveState: here the shared file's.
    gui_state().user_name = "nobody";
    auto state = GetStateFile();
    // "nobody" has no profile of its own, so the shared file decides. The answer is its bare name,
    // not a path, and the placement calls below accept it as such.
    ASSERT_EQ(state, "orvex.ini");
    WindowPlacement w{1, 1, -1, -1, -1, -1, 10, 10, 500, 400};
    ASSERT_TRUE(WriteWindowPlacement(*state, "MainFramePos", w));
    EXPECT_EQ(ReadWindowPlacement(*state, "MainFramePos"), w);
    EXPECT_EQ(ScratchDir::read(system), before);
    EXPECT_EQ(profile_read(env.config() + "/orvex.ini", "General", "MainFramePos"),
              "1,1,-1,-1,-1,-1,10,10,500,400");
    struct stat st {};
    // Nothing in the test made this directory, so the write did, and it must be closed to other
    // users.
    ASSERT_EQ(::stat(env.config().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(ProfileHelpers, PlacementsAreTenNumbersAndTheUsersSaveStateComesFirst) {
    SettingsEnv env;
    std::string user = env.write("joe.ini",
                                 "[General]\nSaveState=1\nthree=1,2,3\nwords=a,b,c,d,e,f,g,h,i,j\n"
                                 "eleven=1,1,1,1,1,1,1,1,1,1,1\nnegflags=-1,1,0,0,0,0,0,0,0,0\n");
    env.write("windows/orvex.ini", "[Users]\njoe=" + user + "\n");
    gui_state().user_name = "joe";
    // The shared file only leads to joe's profile here; the SaveState=1 that counts is in the
    // profile itself.
    EXPECT_EQ(GetStateFile(), user);
    // Refused are too few numbers, too many, words, a negative first number and a missing key.
    for (const char* bad : {"three", "words", "eleven", "negflags", "absent"})
        EXPECT_EQ(ReadWindowPlacement(user, bad), std::nullopt) << bad;
    // Negative positions are valid, unlike the negative first number above: -32000 has to survive
    // the round trip.
    WindowPlacement w{2, 3, -32000, -32000, -1, -1, 0, 0, 1024, 768};
    ASSERT_TRUE(WriteWindowPlacement(user, "MDIFramePos", w));
    EXPECT_EQ(ReadWindowPlacement(user, "MDIFramePos"), w);
    env.write("joe.ini", "[General]\nSaveState=no\n");
    EXPECT_EQ(GetStateFile(), std::nullopt);
}

TEST(ProfileHelpers, ConnectStateLinesGoAsWholeLinesAndTheModeStays) {
    SettingsEnv env;
    // The name stands 125 characters into the line, so a search that does not insist on the start
    // of a line would damage this entry.
    const std::string long_line = "NOTE=" + std::string(120, 'x') + "CONNECT_STATE=kept";
    std::string p = env.write("JOE.INI", "[Environment]\nCONNECT_STATE=1\nUSER=joe\n" + long_line +
                                             "\n[General]\nconnect_state = 0\nSaveState=yes\n");
    ::chmod(p.c_str(), 0640);
    // Both sections lose their line, also the one in small letters with spaces around the equals
    // sign.
    ASSERT_TRUE(RemoveConnectState(p));
    EXPECT_EQ(ScratchDir::read(p),
              "[Environment]\nUSER=joe\n" + long_line + "\n[General]\nSaveState=yes\n");
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Nothing to remove: the file is not rewritten.
    ino_t ino = st.st_ino;
    ASSERT_TRUE(RemoveConnectState(p));
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    // A file replaced by a new one would normally have another inode number, so an equal one shows
    // that it was left in place.
    EXPECT_EQ(st.st_ino, ino);
    EXPECT_TRUE(RemoveConnectState(env.dir.path() + "/missing.ini"));
    // Nothing but the profile is left in the directory.
    int files = 0;
    // A temporary file left over from the rewrite would raise the count above one.
    for (const auto& e : std::filesystem::directory_iterator(env.dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

// Names are cut to eight characters and extensions to three. A given extension beats the path's
// own, with or without its dot, and OV4 stands in for none. The dot in "x.y/" belongs to the
// directory and does not count. The accented letter is two bytes in UTF-8, hence two underscores.
TEST(ProfileHelpers, ShortFileNames) {
    struct Case {
        const char* path;
        std::optional<std::string_view> ext;
        const char* want;
    } cases[] = {
        {"/mail/longfilename.text", std::nullopt, "/mail/longfile.tex"},
        {"/mail/a b.txt", std::nullopt, "/mail/a_b.txt"},
        {"", "doc", "ovtemp.doc"},
        {"x.y/noext", std::nullopt, "x.y/noext.OV4"},
        {"rep\xc3\xa9.pdf", ".pdfx", "rep__.pdf"},
        {"trailing.", std::nullopt, "trailing.OV4"},
    };
    for (const Case& c : cases) EXPECT_EQ(make_dos_filename(c.path, c.ext), c.want) << c.path;
    // Exactly one slash joins the parts, even after an empty directory.
    EXPECT_EQ(AppendPathComponent("", "a"), "/a");
    EXPECT_EQ(AppendPathComponent("/d/", "a"), "/d/a");
    EXPECT_EQ(AppendPathComponent("/d", "a"), "/d/a");
}

}  // namespace

namespace {

// The look of items comes from the ResourceData sections: the shared
// file's first, then the user's, whose entry for the same name wins.
TEST(ProfileHelpers, ResourceDataOfBothFilesReachesTheItems) {
    SettingsEnv env;
    // SettingsEnv resets the window state but not the item state, so the test does this itself,
    // here and at its end.
    item_state_reset();
    const std::string user = env.write("joe.ini", "[ResourceData]\nButton.text=mine\n");
    gui_state().auto_login = true;
    gui_state().user_ini_path = user;
    env.write("windows/orvex.ini",
              "[ResourceData]\nTaskmeter.therm_color=0 0 200\nButton.text=shared\nno entry at all\n");
    EXPECT_TRUE(LoadResourceData(ProfileFile::app));
    EXPECT_EQ(item_state().therm_color, RgbColor(0, 0, 200));
    // The pointer is kept across the second load, which must change this entry in place for the
    // checks below to see "mine".
    const ItemResources* button = item_state().resource_data.Get(RC_BUTTON);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text, "shared");
    EXPECT_TRUE(LoadResourceData(ProfileFile::user));
    EXPECT_EQ(button->text, "mine");
    // A profile without the section changes nothing.
    env.write("joe.ini", "[Environment]\nOV_X=1\n");
    // False means that there was no section, not that something went wrong: no box is shown.
    EXPECT_FALSE(LoadResourceData(ProfileFile::user));
    EXPECT_EQ(button->text, "mine");
    EXPECT_TRUE(env.fake.boxes.empty());
    item_state_reset();
}

}  // namespace
