// The program's help: its index read and searched, and the help window
// asked for the page of a topic.
#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "guiapi_fixture.h"
#include "shell/init.h"
#include "wingui/frames/helpset.h"

namespace {

// Checks the help index at two levels: the parser alone on a text held in memory, then the whole
// request through gui_show_help against a scratch library directory. The index is plain text, one
// keyword, a tab and a page per line, with an optional anchor after "#". The fixture builds the
// directory and points the global init_state().library_dir at it, so a test must write its index
// before it asks for help. Results are read from the fake front end, as pages shown or message
// boxes raised.
TEST(HelpSet, ReadsKeywordsAndRefusesPagesOutsideIt) {
    const HelpSet set = HelpSet::Parse(
        "# a comment\n"
        "\n"
        "Mail Aliases\tovui/addresses.html#aliases\r\n"
        "Contents\tovui/index.html\n"
        "no tab here\n"
        "\tovui/empty-keyword.html\n"
        "Empty Page\t\n"
        "Up and out\tovui/../../etc/passwd\n"
        "Absolute\t/etc/passwd\n"
        "Dots in a name\tovui/a..b.html\n");
    EXPECT_EQ(set.Entries().size(), 3u);
    // Comments and blank lines count neither way. The five are the line without a tab, the empty
    // keyword, the empty page, the path climbing through ".." and the absolute path.
    EXPECT_EQ(set.Refused(), 5);
    struct Row {
        const char* keyword;
        const char* page;   // nullptr: not found
        const char* anchor;
    };
    // Lookup ignores case and outer blanks and takes a run of blanks as one, but does not drop it:
    // "MailAliases" finds nothing.
    const Row rows[] = {
        {"Mail Aliases", "ovui/addresses.html", "aliases"},
        {"  mail \t ALIASES ", "ovui/addresses.html", "aliases"},
        {"MailAliases", nullptr, ""},
        {"Contents", "ovui/index.html", ""},
        {"Dots in a name", "ovui/a..b.html", ""},
        {"Up and out", nullptr, ""},
        {"", nullptr, ""},
    };
    for (const Row& r : rows) {
        const std::optional<HelpTarget> t = set.Find(r.keyword);
        if (!r.page) {
            EXPECT_FALSE(t) << r.keyword;
            continue;
        }
        ASSERT_TRUE(t) << r.keyword;
        EXPECT_EQ(t->page, r.page) << r.keyword;
        EXPECT_EQ(t->anchor, r.anchor) << r.keyword;
    }
}

class ProgramHelp : public GuiApiTest {
protected:
    void SetUp() override {
        GuiApiTest::SetUp();
        saved_ = init_state().library_dir;
        lib_ = dir.path() + "/lib";
        ASSERT_EQ(mkdir(lib_.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((lib_ + "/ovui").c_str(), 0700), 0);
        init_state().library_dir = lib_;
        (void)dir.write("lib/ovui/index.html", "<html>contents</html>");
        (void)dir.write("lib/ovui/addresses.html", "<html>aliases</html>");
    }
    void TearDown() override {
        // The library directory is global to the process, so it is put back for the tests that
        // follow.
        init_state().library_dir = saved_;
        GuiApiTest::TearDown();
    }
    void WriteIndex(const std::string& text) { (void)dir.write("lib/ovui.hlp", text); }

    std::string lib_, saved_;
};

TEST_F(ProgramHelp, ATopicOpensItsPageAndAnUnknownOneTheKeywords) {
    MakeMain();
    WriteIndex("Contents\tovui/index.html\nMail Aliases\tovui/addresses.html#aliases\n"
               "Outside\t../secret.html\n");
    (void)dir.write("lib/secret.html", "<html>not help</html>");
    struct Row {
        const char* topic;
        std::uint32_t flags;
        int result;
        const char* shown;   // "" nothing
    };
    // With 0x2 the topic is looked up, and a miss still succeeds by showing the contents page at
    // "#keywords". With 0x10 the topic is ignored. Another flag, here 0x1, gives -1 and shows
    // nothing.
    const Row rows[] = {
        {"Mail Aliases", 0x2, 0, "ovui/addresses.html#aliases"},
        {"mail aliases", 0x2, 0, "ovui/addresses.html#aliases"},
        {"No Such Topic", 0x2, 0, "ovui/index.html#keywords"},
        {"Outside", 0x2, 0, "ovui/index.html#keywords"},
        {"Mail Aliases", 0x10, 0, "ovui/index.html#"},
        {"", 0x10, 0, "ovui/index.html#"},
        {"Mail Aliases", 0x1, -1, ""},
    };
    for (const Row& r : rows) {
        fake.help_pages.clear();
        EXPECT_EQ(gui_show_help(r.topic, r.flags), r.result) << r.topic << " " << r.flags;
        if (*r.shown) {
            ASSERT_EQ(fake.help_pages.size(), 1u) << r.topic;
            EXPECT_EQ(fake.help_pages[0], lib_ + "/" + r.shown) << r.topic;
        } else {
            EXPECT_TRUE(fake.help_pages.empty()) << r.topic;
        }
    }
    EXPECT_TRUE(fake.boxes.empty()) << fake.boxes[0];
}

TEST_F(ProgramHelp, HelpThatCannotBeShownSaysWhy) {
    MakeMain();
    struct Row {
        const char* index;   // nullptr: no index file
        const char* says;
    };
    const Row rows[] = {
        {nullptr, "ovui.hlp cannot be read"},
        {"Mail Aliases\tovui/addresses.html#aliases\n", "names no contents page"},
        {"Contents\tovui/gone.html\n", "gone.html cannot be shown"},
    };
    for (const Row& r : rows) {
        (void)unlink((lib_ + "/ovui.hlp").c_str());
        // The index changes between rows within one process, so an index kept from an earlier call
        // would give the wrong message.
        if (r.index) WriteIndex(r.index);
        fake.boxes.clear();
        fake.help_pages.clear();
        // No row's index holds this topic, so each call falls back on the contents page, which is
        // what fails.
        EXPECT_EQ(gui_show_help("Unknown", 0x2), -1) << r.says;
        ASSERT_EQ(fake.boxes.size(), 1u) << r.says;
        EXPECT_NE(fake.boxes[0].find(r.says), std::string::npos) << fake.boxes[0];
        EXPECT_TRUE(fake.help_pages.empty());
    }
}

}  // namespace
