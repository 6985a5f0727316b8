/*
 * Tests reading and changing settings files made of [section] headers and key=value lines. Each
 * test works on files in its own scratch directory, calls the profile functions with a path, and
 * compares the results or the bytes left in the file. No handle or cache appears between calls:
 * the path is all that links a write to a later read. Besides the results, the tests fix what a
 * write must leave alone, from comments and blank lines to the whole file when a change is
 * refused.
 */
#include "platform/profile/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/outside_tool.h"

namespace {

// Mixes CR LF and LF ends, blanks around keys and values, a repeated key and a line without "=".
// The last line has no end on purpose, so do not add one.
const char* const sample =
    "; settings\r\n"
    "[SyncScenarioList]\r\n"
    "Scenario_0=SyncScenario:Union\r\n"
    "  scenario_1 =  SyncScenario:Other  \r\n"
    "[SyncScenario:Union]\n"
    "Description=\"quoted\"\n"
    "Limit=  42 KB\n"
    "Neg=-7\n"
    "Word=abc\n"
    "Empty=\n"
    "Repeated=first\n"
    "Repeated=second\n"
    "no equals sign here\n"
    "[Last]\n"
    "k=v";

TEST(Profile, ReadsSectionsAndKeysAsTheSettingsFilesDo) {
    ScratchDir d;
    std::string p = d.write("orvex.ini", sample);
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> want;
    } cases[] = {
        {"SyncScenarioList", "Scenario_0", "SyncScenario:Union"},
        {"syncscenariolist", "SCENARIO_1", "SyncScenario:Other"},  // case and blanks
        {"SyncScenario:Union", "Description", "quoted"},           // one pair of quotes
        {"SyncScenario:Union", "Empty", ""},
        {"SyncScenario:Union", "Repeated", "first"},
        {"SyncScenario:Union", "Missing", std::nullopt},
        {"Last", "k", "v"},  // no line end at the end of the file
        {"Nowhere", "k", std::nullopt},
    };
    // A missing key or section gives nullopt, while a key with nothing after "=" gives an empty
    // string. Of a repeated key the first value counts.
    for (const Case& c : cases)
        EXPECT_EQ(profile_read(p, c.section, c.key), c.want) << c.section << " " << c.key;
    // Unlike profile_read, this treats an empty value as missing and returns the default.
    EXPECT_EQ(profile_get_string(p, "SyncScenario:Union", "Empty", "dflt"), "dflt");
    // The leading number is taken and the rest ignored, so "42 KB" is 42. A word without a number
    // gives 0; the default is for a missing key.
    EXPECT_EQ(profile_get_int(p, "SyncScenario:Union", "Limit", 0x7fff), 42);
    EXPECT_EQ(profile_get_int(p, "SyncScenario:Union", "Neg", 0x7fff), -7);
    EXPECT_EQ(profile_get_int(p, "SyncScenario:Union", "Word", 0x7fff), 0);
    EXPECT_EQ(profile_get_int(p, "SyncScenario:Union", "Missing", 0x7fff), 0x7fff);
    // Keys come in file order and as spelled there, a repeated one once, and the line without "="
    // is left out.
    EXPECT_EQ(profile_keys(p, "SyncScenario:Union"),
              (std::vector<std::string>{"Description", "Limit", "Neg", "Word", "Empty", "Repeated"}));
    EXPECT_EQ(profile_read(d.path() + "/none.ini", "a", "b"), std::nullopt);
}

TEST(Profile, WritesReplaceAddAndRemoveKeepingTheRest) {
    struct Case {
        const char* what;
        const char* section;
        // Without a value the key is removed, and without a key the whole section goes.
        std::optional<std::string_view> key, value;
        const char* want;
    } cases[] = {
        {"replace in place", "A", "x", "9", "; c\n[A]\nx=9\ny=2\n\n[B]\nz=3\n"},
        {"new key after the last entry", "a", "n", "new", "; c\n[A]\nx=1\ny=2\nn=new\n\n[B]\nz=3\n"},
        {"new section at the end", "C", "k", "v", "; c\n[A]\nx=1\ny=2\n\n[B]\nz=3\n\n[C]\nk=v\n"},
        {"remove a key", "A", "X", std::nullopt, "; c\n[A]\ny=2\n\n[B]\nz=3\n"},
        {"remove a section", "A", std::nullopt, std::nullopt, "; c\n[B]\nz=3\n"},
        {"remove what is not there", "Q", "k", std::nullopt, "; c\n[A]\nx=1\ny=2\n\n[B]\nz=3\n"},
    };
    // Each case starts from a fresh copy of the same file. A new key goes before the blank line
    // that ends its section, a new section gets a blank line before it, and a removed section
    // takes the blank line after it along. Removing what is not there counts as success.
    for (const Case& c : cases) {
        ScratchDir d;
        std::string p = d.write("p.ini", "; c\n[A]\nx=1\ny=2\n\n[B]\nz=3\n");
        ASSERT_EQ(profile_write(p, c.section, c.key, c.value), 0) << c.what;
        EXPECT_EQ(ScratchDir::read(p), c.want) << c.what;
    }
}

TEST(Profile, AMissingFileIsMadePrivateAndBadNamesAreRefused) {
    ScratchDir d;
    std::string p = d.path() + "/new.ini";
    ASSERT_EQ(profile_write(p, "S", "k", "v"), 0);
    EXPECT_EQ(ScratchDir::read(p), "[S]\nk=v\n");
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    // Settings may hold private data, so a new file is readable and writable by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    struct Bad {
        const char* section;
        // Each of these would break the format when read back: "]" or a line end in a section
        // name, "=" in a key, a line end in a value, or an empty name.
        std::optional<std::string_view> key, value;
    } bad[] = {{"a]b", "k", "v"}, {"a\nb", "k", "v"}, {"S", "k=x", "v"},
               {"S", "k", "two\nlines"}, {"S", "", "v"}, {"", "k", "v"}};
    for (const Bad& b : bad) {
        // Cleared each time, since an EINVAL left by the round before would satisfy the check
        // below.
        errno = 0;
        EXPECT_EQ(profile_write(p, b.section, b.key, b.value), -1) << b.section;
        EXPECT_EQ(errno, EINVAL);
    }
    EXPECT_EQ(ScratchDir::read(p), "[S]\nk=v\n");
}

TEST(Profile, AFailedWriteLeavesTheOldFile) {
    ScratchDir d;
    std::string p = d.write("p.ini", "[S]\nk=v\n");
    // The new file cannot be made: its name is taken by a directory.
    std::string stage = p + ".new" + std::to_string(::getpid());
    ASSERT_EQ(::mkdir(stage.c_str(), 0700), 0);
    EXPECT_EQ(profile_write(p, "S", "k", "w"), -1);
    EXPECT_EQ(ScratchDir::read(p), "[S]\nk=v\n");
    ::rmdir(stage.c_str());
}

TEST(Profile, ASectionIsReadWholeAndSeveralWritesAreOneReplacement) {
    ScratchDir d;
    std::string p = d.write("p.ini", "[MyEnv]\nx=0\n[Env]\n; c\nA = \"q\"\na=again\nB=" +
                                         std::string(5000, 'b') + "\n[Other]\nk=v\n");
    ProfileSection s = profile_section(p, "env");
    ASSERT_EQ(s.status, ProfileSection::found);
    // "a=again" repeats A in another case and is dropped, which leaves A and B. "env" must find
    // [Env] and not stop at [MyEnv].
    ASSERT_EQ(s.entries.size(), 2u);
    EXPECT_EQ(s.entries[0], (std::pair<std::string, std::string>{"A", "q"}));
    EXPECT_EQ(s.entries[1].second.size(), 5000u);
    EXPECT_EQ(profile_section(p, "Nowhere").status, ProfileSection::no_section);
    EXPECT_EQ(profile_section(d.path() + "/none.ini", "Env").status, ProfileSection::no_section);
    // A missing file counts as having no such section, but a path that cannot be read as a file,
    // here a directory, is reported apart.
    EXPECT_EQ(profile_section(d.path(), "Env").status, ProfileSection::unreadable);

    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    const ino_t ino = st.st_ino;
    // Writes that change nothing leave the file as it is.
    ASSERT_EQ(profile_write_all(p, {{"Other", "k", "v"}, {"Other", "gone", std::nullopt}}), 0);
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    // Replacing the file would give it another inode, so an equal number shows that no new file
    // took its place.
    EXPECT_EQ(st.st_ino, ino);
    ASSERT_EQ(profile_write_all(p, {{"Env", std::nullopt, std::nullopt},
                                    {"Other", "k", "w"},
                                    {"New", "n", "1"}}),
              0);
    EXPECT_EQ(ScratchDir::read(p), "[MyEnv]\nx=0\n[Other]\nk=w\n\n[New]\nn=1\n");
    errno = 0;
    // The valid change comes first, so a writer that applied changes one by one would leave k=x
    // behind. One bad entry must refuse the whole list.
    EXPECT_EQ(profile_write_all(p, {{"Other", "k", "x"}, {"Bad]", "k", "v"}}), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(ScratchDir::read(p), "[MyEnv]\nx=0\n[Other]\nk=w\n\n[New]\nn=1\n");

    std::string q = d.write("q.ini", "[A]\nCONNECT_STATE=1\nz=CONNECT_STATE=2\n[B]\n connect_state =3\n");
    ASSERT_EQ(profile_drop_key(q, "CONNECT_STATE"), 0);
    // The key is dropped from every section, whatever its case and the blanks around it. The line
    // for z stays because the name stands in its value, and [B] stays although it is now empty.
    EXPECT_EQ(ScratchDir::read(q), "[A]\nz=CONNECT_STATE=2\n[B]\n");
}

}  // namespace
