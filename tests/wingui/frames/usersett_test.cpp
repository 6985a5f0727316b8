/*
 * Changes settings profiles through OUserSettings and then reads the files back by other means:
 * profile_read, the raw bytes, or crudini. The object loads a profile when it is constructed and
 * saves its changes when it is destroyed, so most changes sit in an inner block and the file is
 * checked after that block closes. Fonts and login script are changed through what their getters
 * return, yet count as changes of the whole object. Secrets go to the password store, and the
 * profile holds only a mark for them.
 */
#include "wingui/frames/usersett.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "platform/profile/profile.h"
#include "settings_env.h"
#include "support/test_util.h"
#include "wingui/frames/pwstore.h"

namespace {

const std::string fixture = std::string(OV_TEST_DATA_DIR) + "/wingui/settings.ini";

// Gives the test a copy of its own to change. The mode matters: stored secrets are refused when
// other users can read the profile, as the password test shows with 0644.
std::string copy_fixture(const SettingsEnv& env) {
    std::string p = env.write("joe.ini", ScratchDir::read(fixture));
    ::chmod(p.c_str(), 0600);
    return p;
}

TEST(UserSettings, ReadsEveryKindOfSettingAsItIsWritten) {
    SettingsEnv env;
    OUserSettings s(copy_fixture(env));
    EXPECT_EQ(s.GetUser(), "joe");
    EXPECT_EQ(s.GetHome(), "/home/joe");       // keys compare case-blind
    EXPECT_EQ(s.GetFolder(), "~/Mail");
    EXPECT_EQ(s.GetMailQueue(), "~/queue");
    EXPECT_EQ(s.GetRealName(), "Joe Q. Public");
    // An absent setting is nullopt, while one that is present and empty is an empty string; the
    // expectations here keep the two apart.
    EXPECT_EQ(s.GetDetachDir(), std::nullopt);
    EXPECT_EQ(s.GetConnectMode(), 0);           // "Network"
    EXPECT_EQ(s.GetMailHost(), "pop.example.com");
    EXPECT_EQ(s.GetMailPort(), "110");
    EXPECT_EQ(s.GetSmtpHost(), "smtp.example.com");
    EXPECT_EQ(s.GetSmtpPort(), std::nullopt);
    EXPECT_EQ(s.GetAddressBookPort(), "");
    EXPECT_EQ(s.GetOyncHost(), "");              // present and empty
    EXPECT_EQ(s.GetOyncPort(), "");
    EXPECT_EQ(s.GetPreserve(), true);            // "Preserve" is the word
    EXPECT_EQ(s.GetInitCheck(), true);
    EXPECT_EQ(s.GetUseSync(), false);
    EXPECT_EQ(s.GetSyncConfig(), false);         // "myconfig" is another word
    EXPECT_EQ(s.GetSyncRealName(), true);
    // An index into the time zone table, where 64 is UCT00:00BST.
    EXPECT_EQ(s.GetTimeZone(), 64);
    EXPECT_EQ(s.GetBaud(), std::nullopt);        // 115200 is not in the list
    EXPECT_EQ(s.GetPort(), std::nullopt);
    EXPECT_EQ(s.GetParity(), 1);
    EXPECT_EQ(s.GetDataBits(), 0);
    EXPECT_EQ(s.GetModemBrand(), 3);
    EXPECT_EQ(s.GetLogScriptExchange(), 1);
    EXPECT_EQ(s.GetScriptTimeoutSeconds(), "30");
    EXPECT_EQ(s.GetTimeoutSeconds(), std::nullopt);  // the modem's, another section
    EXPECT_EQ(s.GetStorePassword(), std::nullopt);
    EXPECT_EQ(s.GetPassword(), std::nullopt);
    ASSERT_EQ(s.GetLoginScript().size(), 3u);       // Line1, Line3 and Line4
    EXPECT_EQ(s.GetLoginScript()[1].text, "Send me");
    EXPECT_FALSE(s.IsModified());
}

TEST(UserSettings, NothingChangedWritesNothing) {
    SettingsEnv env;
    std::string p = copy_fixture(env);
    struct stat before {};
    ASSERT_EQ(::stat(p.c_str(), &before), 0);
    {
        OUserSettings s(p);
        // Each setter gets the value its getter already returns, which must not count as a change.
        // Otherwise merely confirming a dialog would respell values such as "Network".
        s.SetHome("/home/joe");
        s.SetConnectMode(0);  // "Network" stays as it is spelled
        s.SetPreserve(true);
        s.SetMailPort("110");
        s.SetBaud(std::nullopt);  // the unknown value stays
        EXPECT_FALSE(s.IsModified());
        // Forces the save past the check for changes, so that Save itself has to find that there
        // is nothing to write.
        s.SetModified(true);
        EXPECT_TRUE(s.Save());
    }
    struct stat after {};
    ASSERT_EQ(::stat(p.c_str(), &after), 0);
    // A writer that puts a new file in place of the old one would change the inode even with equal
    // contents, so both inode and bytes are compared.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ScratchDir::read(p), ScratchDir::read(fixture));
    // A new profile gets the keys that are set and nothing else.
    std::string fresh = env.dir.path() + "/new.ini";
    {
        // The file does not exist yet, and Save is not called: the destructor creates it. TZ comes
        // out before USER although it was set later, so the order of the calls does not decide the
        // order of the keys.
        OUserSettings s(fresh);
        s.SetUser("ann");
        s.SetBaud(6);
        s.SetTimeZone(65);
    }
    EXPECT_EQ(ScratchDir::read(fresh),
              "[Environment]\nTZ=UCT00:00\nUSER=ann\n\n[Modem Settings]\nBaud=9600\n");
}

// Told it is not modified, the object writes nothing of what it holds,
// whatever kind of setting changed (a cancelled dialog relies on it).
TEST(UserSettings, ToldNotModifiedItWritesNothing) {
    struct Case {
        const char* what;
        std::function<void(OUserSettings&)> change;
    } cases[] = {
        {"key", [](OUserSettings& s) { s.SetMailPort("995"); }},
        {"script", [](OUserSettings& s) { s.GetLoginScript().push_back(statement_parse("HideOff Send hi CROn")); }},
        {"font", [](OUserSettings& s) { s.GetFonts()->SetByLabel("Buttons, Attachment Panel Text", "Arial.10"); }},
        {"password", [](OUserSettings& s) {
             s.SetStorePassword(true);
             s.SetPassword("secret");
         }},
    };
    for (const Case& c : cases) {
        SettingsEnv env;
        std::string p = copy_fixture(env);
        {
            OUserSettings s(p);
            c.change(s);
            // The script case adds to the returned vector without calling a setter, so IsModified
            // has to notice changes made behind the object's back.
            EXPECT_TRUE(s.IsModified()) << c.what;
            // This has to come before the block ends, because the destructor would otherwise save
            // the change.
            s.SetModified(false);
            EXPECT_FALSE(s.IsModified()) << c.what;
        }
        EXPECT_EQ(ScratchDir::read(p), ScratchDir::read(fixture)) << c.what;
        // The store is a place of its own beside the profile, so an unchanged file alone would not
        // prove that the password was dropped.
        EXPECT_EQ(pw_lookup(p, "PASSWD"), std::nullopt) << c.what;
    }
}

// Every key as Debian's crudini reads it, one line each.
std::string crudini_lines(const std::string& file) {
    std::string tool = find_tool("crudini");
    return run_tool({tool, "--get", "--format=lines", file}, "").output;
}

TEST(UserSettings, AnIndependentReaderSeesOnlyTheChangedKeyDiffer) {
    if (find_tool("crudini").empty()) GTEST_SKIP() << "crudini is not installed";
    struct Case {
        const char* what;
        std::function<void(OUserSettings&)> change;
        std::vector<std::string> changed;  // crudini's lines after, in place of theirs
    } cases[] = {
        {"port", [](OUserSettings& s) { s.SetMailPort("995"); },
         {"[ Environment ] MAILHOST = pop.example.com:995"}},
        {"word off", [](OUserSettings& s) { s.SetPreserve(false); },
         {"[ Environment ] POP_OPTIONS = nolock , init_check"}},
        {"word on", [](OUserSettings& s) { s.SetSyncPrefs(true); },
         {"[ Environment ] OYNC_OPTIONS = myconfig, prefs"}},
        {"enumeration", [](OUserSettings& s) { s.SetParity(2); },
         {"[ Modem Settings ] parity = Odd"}},
        {"removed", [](OUserSettings& s) { s.SetFolder(std::nullopt); }, {}},
        {"zone", [](OUserSettings& s) { s.SetTimeZone(17); },
         {"[ Environment ] TZ = EST+05:00EDT"}},
        {"font", [](OUserSettings& s) { s.GetFonts()->SetByLabel("Buttons, Attachment Panel Text", "Arial.10"); },
         {"[ Fonts ] screen = Arial.10"}},
    };
    for (const Case& c : cases) {
        SettingsEnv env;
        std::string p = copy_fixture(env);
        const std::vector<std::string> before = lines_of(crudini_lines(p));
        // If crudini failed, both listings would be empty and seem equal; the count makes sure
        // there is something to compare.
        ASSERT_GT(before.size(), 25u);
        {
            OUserSettings s(p);
            c.change(s);
            EXPECT_TRUE(s.IsModified()) << c.what;
        }
        const std::vector<std::string> after = lines_of(crudini_lines(p));
        // The difference is taken both ways and ignores the order of lines. Changing the port, for
        // example, puts the old MAILHOST line in gone and the one with :995 in added.
        std::vector<std::string> gone, added;
        for (const auto& l : before)
            if (std::find(after.begin(), after.end(), l) == after.end()) gone.push_back(l);
        for (const auto& l : after)
            if (std::find(before.begin(), before.end(), l) == before.end()) added.push_back(l);
        // Holds for a removal too: the old line goes and added stays empty, which is why that case
        // lists no lines.
        EXPECT_EQ(gone.size(), 1u) << c.what;
        EXPECT_EQ(added, c.changed) << c.what;
    }
}

// Commas and blanks both separate words, and case is ignored. Removing takes out every copy, so
// "preserve, PRESERVE nolock" leaves "nolock", and "preserve," leaves the key with an empty value.
// Adding leaves the old text alone and appends, so "nolock,,x" keeps its double comma. "preserved"
// is a different word and does not count as "preserve".
TEST(UserSettings, WordListsAreReadAndChangedByWholeWords) {
    struct Case {
        const char* value;
        std::function<void(OUserSettings&)> change;
        std::optional<std::string> want;
    } cases[] = {
        {"nolock, preserve, init_check", [](OUserSettings& s) { s.SetPreserve(false); },
         "nolock, init_check"},
        {"Preserve,, NoLock", [](OUserSettings& s) { s.SetPreserve(false); }, "NoLock"},
        {"preserve,", [](OUserSettings& s) { s.SetPreserve(false); }, ""},
        {"preserve, PRESERVE nolock", [](OUserSettings& s) { s.SetPreserve(false); }, "nolock"},
        {"nolock,,x", [](OUserSettings& s) { s.SetInitCheck(true); }, "nolock,,x, init_check"},
        {"", [](OUserSettings& s) { s.SetUseSync(true); }, "use_sync"},
        {"preserved", [](OUserSettings& s) { s.SetPreserve(true); }, "preserved, preserve"},
    };
    for (const Case& c : cases) {
        SettingsEnv env;
        std::string p = env.write("p.ini", std::string("[Environment]\nPOP_OPTIONS=") + c.value + "\n");
        {
            OUserSettings s(p);
            c.change(s);
        }
        EXPECT_EQ(profile_read(p, "Environment", "POP_OPTIONS"), c.want) << c.value;
    }
    // Absent list: every word is absent; setting one makes the list.
    SettingsEnv env;
    std::string p = env.write("p.ini", "[Environment]\nUSER=joe\n");
    {
        OUserSettings s(p);
        EXPECT_EQ(s.GetPreserve(), std::nullopt);
        EXPECT_EQ(s.GetSyncRealName(), std::nullopt);
        // This word works the other way round: "realname" in the list means false, and a list
        // without it reads as true. Setting false therefore adds the word.
        s.SetSyncRealName(false);
    }
    EXPECT_EQ(profile_read(p, "Environment", "OYNC_OPTIONS"), "realname");
    // "Config" matches despite its capital and goes together with the separators around it, while
    // "myconfig" stays because only whole words count.
    EXPECT_EQ(OUserSettings::RemoveWord("a config,myconfig ,Config", "config"), "a,myconfig");
}

// Host and port share the one key MAILHOST. An empty port drops the colon when it replaces 110,
// but a value already ending in a colon stays as it is, since nothing changed. With neither host
// nor port the key is removed, and an empty host with a port gives ":110".
TEST(UserSettings, HostsAndPortsJoinAsTheyWereWritten) {
    struct Case {
        const char* value;  // nullptr: no key
        std::optional<std::string> host, port;
        std::optional<std::string> written;
    } cases[] = {
        {"pop.example.com:110", "pop.example.com", "995", "pop.example.com:995"},
        {"pop.example.com", "pop.example.com", std::nullopt, "pop.example.com"},
        {"pop.example.com:110", "pop.example.com", "", "pop.example.com"},
        {"pop.example.com:", "pop.example.com", "", "pop.example.com:"},  // unchanged
        {"pop.example.com:110", "other.example.com", "110", "other.example.com:110"},
        {nullptr, "new.example.com", "2110", "new.example.com:2110"},
        {"pop.example.com:110", std::nullopt, std::nullopt, std::nullopt},
        {"pop.example.com:110", "", "110", ":110"},
    };
    for (const Case& c : cases) {
        SettingsEnv env;
        std::string p = env.write("p.ini", c.value ? std::string("[Environment]\nMAILHOST=") + c.value + "\n"
                                                   : std::string("[Environment]\nUSER=x\n"));
        {
            OUserSettings s(p);
            // Both setters run before the block ends, so only the joined result of the two is
            // written and checked.
            s.SetMailHost(c.host);
            s.SetMailPort(c.port);
        }
        EXPECT_EQ(profile_read(p, "Environment", "MAILHOST"), c.written) << (c.value ? c.value : "none");
    }
}

// The first word is the hide flag, the second the action and the last the CR flag; what lies
// between is the text. An unknown word still uses up its place: in "Hidden Wait HideOn x CROn" the
// text is "HideOn x". One blank on each side of the text is a separator and further blanks belong
// to it, so "Send  two  blanks  CROn" yields " two  blanks ".
TEST(UserSettings, LoginScriptLinesAreReadByPosition) {
    struct Case {
        const char* line;
        std::optional<bool> hide;
        std::optional<int> action;
        std::optional<std::string> text;
        std::optional<bool> cr;
    } cases[] = {
        {"HideOff Send Send me CROn", false, CStatement::Send, "Send me", true},
        {"HideOff Expect Password: CROff", false, CStatement::Expect, "Password:", false},
        {"HideOff Prompt has CROn inside CROff", false, CStatement::Prompt, "has CROn inside", false},
        {"HideOff Send  two  blanks  CROn", false, CStatement::Send, " two  blanks ", true},
        {"HideOff Pause  CROff", false, CStatement::Pause, std::nullopt, false},
        {"HideOff Pause CROn", false, CStatement::Pause, std::nullopt, true},
        {"HideOff Send no flag", false, CStatement::Send, "no flag", std::nullopt},
        {"Hidden Wait HideOn x CROn", std::nullopt, std::nullopt, "HideOn x", true},
        {"HideOff NoAction x CROff", false, std::nullopt, "x", false},
    };
    for (const Case& c : cases) {
        CStatement s = statement_parse(c.line);
        EXPECT_EQ(s.hide, c.hide) << c.line;
        EXPECT_EQ(s.action, c.action) << c.line;
        EXPECT_EQ(s.text, c.text) << c.line;
        EXPECT_EQ(s.cr, c.cr) << c.line;
        // Only a line with both flags and a text can come back unchanged. The action may be
        // unknown: NoAction parses to nullopt and is still written back as it was spelled.
        if (s.hide && s.cr && s.text) {
            EXPECT_EQ(statement_format(s, *s.text), c.line);
        }
    }
    // An unknown hide word is not kept and becomes HideOff, whereas the unknown action Wait
    // survives.
    EXPECT_EQ(statement_format(statement_parse("Hidden Wait x CROn"), "x"), "HideOff Wait x CROn");

    // A changed script is written whole, numbered again; a line without a
    // text goes.
    SettingsEnv env;
    std::string p = copy_fixture(env);
    {
        OUserSettings s(p);
        // The text looks like a CR flag on purpose. It has to survive writing and reading, which
        // works because only the last word of the line is taken as the flag.
        s.GetLoginScript().push_back({false, CStatement::Send, {}, "CROff", true});
    }
    // Three statements were loaded and one is added. The third loaded one has no text and drops
    // out, so "Send me" is written as Line2 and the new statement as Line3.
    EXPECT_EQ(profile_keys(p, "Login Script"), (std::vector<std::string>{"Line1", "Line2", "Line3"}));
    EXPECT_EQ(profile_read(p, "Login Script", "Line2"), "HideOff Send Send me CROn");
    EXPECT_EQ(profile_read(p, "Login Script", "Line3"), "HideOff Send CROff CROn");
    OUserSettings again(p);
    ASSERT_EQ(again.GetLoginScript().size(), 3u);
    EXPECT_EQ(again.GetLoginScript()[2].text, "CROff");
}

// The PASSWD key has three states: absent when the password is not to be stored, empty when it
// should be but no store took it, and "stored" when the store holds it. The blocks below go
// through them in turn on one profile, so their order matters.
TEST(UserSettings, PasswordsLiveInTheStoreAndTheProfileOnlySaysSo) {
    SettingsEnv env;
    std::string p = copy_fixture(env);
    const std::string secret = "Pa55-w0rd-for-joe";
    // No keyring here and no leave for a file: nothing is kept anywhere.
    {
        OUserSettings s(p);
        s.SetStorePassword(true);
        s.SetPassword(secret);
        s.GetLoginScript().push_back({true, CStatement::Send, {}, secret, true});
    }
    EXPECT_EQ(profile_read(p, "Environment", "PASSWD"), "");
    // Two secrets could not be stored, the password and the hidden script text, but the user sees
    // a single message.
    ASSERT_EQ(env.fake.boxes.size(), 1u);
    EXPECT_NE(env.fake.boxes[0].find("the password is not stored"), std::string::npos);
    EXPECT_EQ(ScratchDir::read(p).find(secret), std::string::npos);
    EXPECT_EQ(ScratchDir::read(pw_file_path()), "");
    EXPECT_EQ(OUserSettings(p).GetPassword(), std::nullopt);

    // The user agreed to a file: it holds them, said with a warning.
    gui_state().password_file_allowed = true;
    {
        // SetStorePassword is not called again; the empty PASSWD key from the last block is
        // already in the profile. The hidden line was written without its secret, so back() finds
        // it and only the text has to be filled in.
        OUserSettings s(p);
        s.SetPassword(secret);
        s.GetLoginScript().back().text = secret;
    }
    EXPECT_EQ(profile_read(p, "Environment", "PASSWD"), "stored");
    // The asterisk stands in for the hidden text, which is kept in the store and put back when the
    // profile is loaded.
    EXPECT_EQ(profile_read(p, "Login Script", "Line3"), "HideOn Send * CROn");
    EXPECT_EQ(ScratchDir::read(p).find(secret), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(pw_file_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_FALSE(env.fake.boxes.empty());
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(env.fake.boxes.back().rfind("Orvex 4.0 - Warning|No keyring answers", 0), 0u);
    {
        OUserSettings s(p);
        EXPECT_EQ(s.GetPassword(), secret);
        EXPECT_EQ(s.GetLoginScript().back().text, secret);
        // Filling in secrets from the store while loading must not count as a change, or opening a
        // profile would be enough to rewrite it.
        EXPECT_FALSE(s.IsModified());
    }

    // Readable by others: the stored secrets are refused, and it says why.
    ::chmod(p.c_str(), 0644);
    // Drops the earlier messages, so that the count below covers only the refusal.
    env.fake.boxes.clear();
    {
        OUserSettings s(p);
        EXPECT_EQ(s.GetPassword(), std::nullopt);
        EXPECT_EQ(s.GetLoginScript().back().text, std::nullopt);
        ASSERT_TRUE(s.GetRefusal());
    }
    ASSERT_EQ(env.fake.boxes.size(), 1u);
    EXPECT_NE(env.fake.boxes[0].find("can be read by other users"), std::string::npos);
    // The refused secrets read as nullopt, but that must not be saved as a removal: the mark is
    // still there once the object is gone.
    EXPECT_EQ(profile_read(p, "Environment", "PASSWD"), "stored");

    // Not storing any more forgets it.
    ::chmod(p.c_str(), 0600);
    {
        OUserSettings s(p);
        s.SetStorePassword(false);
    }
    // Both halves have to go, the mark in the profile and the secret in the store; either one left
    // alone would contradict the other.
    EXPECT_EQ(profile_read(p, "Environment", "PASSWD"), std::nullopt);
    EXPECT_EQ(pw_lookup(p, "PASSWD"), std::nullopt);
}

TEST(UserSettings, FontSettingsAreReadWithTheRestAndWrittenOnlyWhenChanged) {
    SettingsEnv env;
    const std::string p = copy_fixture(env);
    const std::string before = ScratchDir::read(p);
    constexpr char screen[] = "Buttons, Attachment Panel Text";
    constexpr char text[] = "Messages, Output, and Text Pager";
    {
        OUserSettings s(p);
        ASSERT_NE(s.GetFonts(), nullptr);
        EXPECT_EQ(s.GetFonts()->GetByLabel(screen), "Arial.9b");
        // Comes back although the profile has no Text key, as the read after the next block shows.
        EXPECT_EQ(s.GetFonts()->GetByLabel(text), "Courier New.9");
        // Setting the value already in force is no change, so the file must stay the same byte for
        // byte.
        s.GetFonts()->SetByLabel(screen, "Arial.9b");
    }
    EXPECT_EQ(ScratchDir::read(p), before);
    {
        // Released fonts are not written, whatever else is.
        OUserSettings s(p);
        s.GetFonts()->SetByLabel(text, "Arial.11");
        // Drops the font settings with their pending change, and GetFonts returns null from here
        // on. The other settings are still saved, as USER shows.
        s.ReleaseFonts();
        EXPECT_EQ(s.GetFonts(), nullptr);
        s.SetUser("ann");
    }
    EXPECT_EQ(profile_read(p, "Fonts", "Text"), std::nullopt);
    EXPECT_EQ(profile_read(p, "Environment", "USER"), "ann");
    {
        // A change of the fonts alone is a change of the settings.
        OUserSettings s(p);
        s.GetFonts()->SetByLabel(text, "Arial.11");
        EXPECT_TRUE(s.Save());
        // Save also clears the fonts' own mark, so the destructor finds nothing left to write.
        EXPECT_FALSE(s.GetFonts()->IsModified());
    }
    EXPECT_EQ(profile_read(p, "Fonts", "Text"), "Arial.11");
    EXPECT_EQ(profile_read(p, "Fonts", "Body"), "Courier,10");
    {
        // Cleared, nothing is written: the fonts neither.
        OUserSettings s(p);
        s.GetFonts()->SetByLabel(text, "Arial.12");
        EXPECT_TRUE(s.IsModified());
        // Clears the mark of the fonts as well as that of the object; a mark left on the fonts
        // would have Arial.12 written at the end of the block.
        s.SetModified(false);
        EXPECT_FALSE(s.IsModified());
    }
    EXPECT_EQ(profile_read(p, "Fonts", "Text"), "Arial.11");
}

TEST(UserSettings, AnUnreadableProfileIsNotOverwritten) {
    SettingsEnv env;
    std::string p = env.dir.path() + "/dir.ini";
    // A directory in the profile's place cannot be read as a file even by root, whom permission
    // bits would not stop.
    ASSERT_EQ(::mkdir(p.c_str(), 0700), 0);
    OUserSettings s(p);
    EXPECT_EQ(s.GetUser(), std::nullopt);
    s.SetUser("joe");
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(env.fake.boxes.size(), 1u);
    // Without this the destructor would try to save once more, since the failed Save leaves the
    // change pending.
    s.SetModified(false);
}

}  // namespace
