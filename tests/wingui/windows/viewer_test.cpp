// The viewers of attachments: which mailcap entries can start a viewer
// without a shell reading a file name, what a desktop entry's Exec becomes,
// how the file goes into the argument vector, and the lookups against
// mailcap files and a stand-in for xdg-mime in a scratch directory.
#include "wingui/windows/viewer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/outside_tool.h"

namespace {

using Words = std::vector<std::string>;

// Each line goes through the parser alone, so a case fixes what one entry becomes with no files
// involved. In the expected words %s still marks the place of the file and %% is a literal
// percent; both are filled in later by viewer_argv. For instance --zoom=100\% in the mailcap line
// is kept as --zoom=100%%, which ends as --zoom=100% in the argument vector.
TEST(MailcapEntry, OnlyPlainCommandsWithTheFileBecomeViewers) {
    struct Case {
        const char* line;
        // No value means that the whole entry must be refused, not that it yields an empty
        // command.
        std::optional<Words> words;
        // The text after test= exactly as written, with quotes and $DISPLAY unexpanded; empty when
        // the entry has no test.
        const char* test;
    };
    const Case cases[] = {
        {"image/png; display %s", Words{"display", "%s"}, ""},
        {"image/png; /usr/bin/display-im6.q16 -nostdin %s; test=test -n \"$DISPLAY\"",
         Words{"/usr/bin/display-im6.q16", "-nostdin", "%s"}, "test -n \"$DISPLAY\""},
        {"image/gif; display-im6.q16 'gif:%s'", Words{"display-im6.q16", "gif:%s"}, ""},
        {"image/png; \"/opt/my viewer\" \"%s\"", Words{"/opt/my viewer", "%s"}, ""},
        {"image/png; view --zoom=100\\% %s", Words{"view", "--zoom=100%%", "%s"}, ""},
        {"  image/*  ;  xv   %s  ", Words{"xv", "%s"}, ""},
        // Commands a shell would have to read.
        {"application/x-tar; /bin/tar tvf %s | less", std::nullopt, ""},
        {"image/png; viewer $HOME/%s", std::nullopt, ""},
        {"image/png; viewer \"`id`\" %s", std::nullopt, ""},
        {"image/png; viewer %s > /tmp/out", std::nullopt, ""},
        {"image/png; a\\;b %s", std::nullopt, ""},
        {"image/png; viewer 'open %s", std::nullopt, ""},
        // No file, another code, or the file as the program.
        {"image/png; xv", std::nullopt, ""},
        {"image/png; view -t %t %s", std::nullopt, ""},
        {"text/html; w3m -I %{charset} %s", std::nullopt, ""},
        {"image/png; %s", std::nullopt, ""},
        // Entries for a terminal or a pager.
        {"text/plain; less %s; needsterminal", std::nullopt, ""},
        {"text/html; lynx -dump %s; copiousoutput", std::nullopt, ""},
        {"# image/png; display %s", std::nullopt, ""},
        {"image/png", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<MailcapEntry> e = parse_mailcap_entry(c.line);
        // ASSERT leaves the test at the first mismatch, which keeps the dereferences of e and
        // c.words below from touching an empty optional. The cases after a failing one are then
        // not run.
        ASSERT_EQ(e.has_value(), c.words.has_value());
        if (!e) continue;
        EXPECT_EQ(e->view.words, *c.words);
        EXPECT_EQ(e->test, c.test);
    }
}

TEST(MailcapEntry, TypePatterns) {
    const struct {
        const char* pattern;
        const char* type;
        bool matches;
    } cases[] = {
        {"image/png", "image/png", true},   {"IMAGE/PNG", "image/png", true},
        {"image/*", "image/jpeg", true},    {"image", "image/jpeg", true},
        {"image/*", "imagex/jpeg", false},  {"image/png", "image/jpeg", false},
        {"text/*", "image/png", false},     {"*", "image/png", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mailcap_type_matches(c.pattern, c.type), c.matches) << c.pattern << " " << c.type;
}

// The codes %f, %F, %u and %U all become %s, but only the first one is kept: "%F %u" gives a
// single %s. The codes %i, %c and %k vanish, and a command with no file code gets %s added at its
// end, so "app %i %c %k -x" becomes app, -x, %s. A stray percent as in 50% is doubled to survive
// the later expansion. Only the [Desktop Entry] group counts, even when an action's group comes
// first.
TEST(DesktopEntry, ExecBecomesTheViewerWithTheFileOneArgument) {
    const struct {
        const char* text;
        std::optional<Words> words;
    } cases[] = {
        {"[Desktop Entry]\nName=Eye\nExec=eog %U\n", Words{"eog", "%s"}},
        {"[Desktop Entry]\nExec=\"/opt/My App/bin/app\" --new-window %f\n",
         Words{"/opt/My App/bin/app", "--new-window", "%s"}},
        {"[Desktop Entry]\nExec=app %i %c %k -x\n", Words{"app", "-x", "%s"}},
        {"[Desktop Entry]\nExec=app --zoom=100%% %F %u\n", Words{"app", "--zoom=100%%", "%s"}},
        {"[Desktop Entry]\nExec=app --open=%f\n", Words{"app", "--open=%s"}},
        {"[Desktop Entry]\nExec=app --at=50%\n", Words{"app", "--at=50%%", "%s"}},
        {"[Desktop Entry]\nExec=app \"a \\\"q\\\"\" %f\n", Words{"app", "a \"q\"", "%s"}},
        {"[Desktop Action New]\nExec=other %f\n[Desktop Entry]\nExec=main %f\n", Words{"main", "%s"}},
        {"[Desktop Entry]\nExec=app %f\nHidden=true\n", std::nullopt},
        {"[Desktop Entry]\nName=No program\n", std::nullopt},
        {"[Desktop Action New]\nExec=other %f\n", std::nullopt},
        {"[Desktop Entry]\nExec=\"app %f\n", std::nullopt},
        {"[Desktop Entry]\nExec=%f\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<ViewerCommand> v = desktop_entry_viewer(c.text);
        ASSERT_EQ(v.has_value(), c.words.has_value());
        if (v) {
            EXPECT_EQ(v->words, *c.words);
        }
    }
}

// The words are expanded once and never split again: "gif:%s" with the path "x; rm -rf ~" stays
// one argument, blanks and semicolon included. A path that begins with a dash gets "./" in front,
// so -rf arrives as ./-rf. The path itself is not expanded, which is why a file named "f%s" keeps
// its name.
TEST(ViewerArgv, TheFileIsOneArgumentAndNeverAnOption) {
    const struct {
        Words words;
        const char* path;
        Words argv;
    } cases[] = {
        {{"view", "%s"}, "/tmp/a b.png", {"view", "/tmp/a b.png"}},
        {{"view", "%s"}, "-rf", {"view", "./-rf"}},
        {{"view", "%s"}, "--help", {"view", "./--help"}},
        {{"view", "-nostdin", "gif:%s"}, "x; rm -rf ~", {"view", "-nostdin", "gif:x; rm -rf ~"}},
        {{"view", "--zoom=100%%", "%s"}, "f%s", {"view", "--zoom=100%", "f%s"}},
    };
    for (const auto& c : cases) EXPECT_EQ(viewer_argv(ViewerCommand{c.words}, c.path), c.argv) << c.path;
    // A program path is taken literally, so its percent signs must be doubled here for viewer_argv
    // to turn them back. Without that, /opt/100%/view would not come through the expansion
    // unchanged.
    EXPECT_EQ(viewer_for_program("/opt/100%/view").words, (Words{"/opt/100%%/view", "%s"}));
    EXPECT_EQ(viewer_argv(viewer_for_program("/opt/100%/view"), "-x"), (Words{"/opt/100%/view", "./-x"}));
}

// A plain type has exactly one slash, neither half begins with a dash, and blanks, parameters and
// control characters are refused. Dashes, dots and plus signs further inside a half are fine, as
// in text/x-c++.
TEST(ViewerArgv, PlainMimeTypes) {
    const struct {
        const char* type;
        bool plain;
    } cases[] = {
        {"image/png", true},     {"text/x-c++", true},     {"application/vnd.ms-excel", true},
        {"-v/png", false},       {"image/-x", false},      {"image", false},
        {"image/png; x=1", false}, {"image/png/x", false}, {"", false},
        {"image/p\x1b[0m", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_plain_mime_type(c.type), c.plain) << c.type;
}

// The environment of a lookup: mailcap files, the XDG folders and a
// stand-in for xdg-mime that records its arguments, all in a scratch
// directory.
class ViewerLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        bin = dir.path() + "/bin";
        ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
        const char* path = std::getenv("PATH");
        keep("PATH", bin + ":" + (path ? path : "/usr/bin:/bin"));
        // The order matters: the tests expect entries of the first file to win over those of the
        // second.
        keep("MAILCAPS", dir.path() + "/user.mailcap:" + dir.path() + "/system.mailcap");
        keep("XDG_DATA_HOME", dir.path() + "/home-share");
        // Replacing both XDG folders keeps desktop entries installed on the machine from deciding
        // a result.
        keep("XDG_DATA_DIRS", dir.path() + "/share");
        // xdg-mime answers what the file "default" holds, and records how it
        // was asked.
        const std::string tool = dir.write("bin/xdg-mime",
                                           "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + dir.path() +
                                               "/asked'\n[ -f '" + dir.path() + "/default' ] || exit 1\ncat '" +
                                               dir.path() + "/default'\n");
        // A PATH search only runs an executable file. The script appends its arguments to "asked",
        // one per line, before it looks for "default", so a call that fails with status 1 is
        // recorded too.
        ASSERT_EQ(chmod(tool.c_str(), 0700), 0);
    }
    void TearDown() override {
        // Going backwards means that a variable kept twice ends with its oldest value.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
            else unsetenv(it->first.c_str());
        }
    }
    // A file below the scratch directory, its folders made.
    void put(const std::string& name, const std::string& text) {
        // Existing folders are no error here, so several files can be put into the same one.
        std::filesystem::create_directories(std::filesystem::path(dir.path() + "/" + name).parent_path());
        dir.write(name, text);
    }
    void keep(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        // The old value is copied before setenv runs, since the pointer from getenv may not
        // outlive the change. A variable that was unset is stored as no value, so TearDown removes
        // it again and does not leave it empty.
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

    ScratchDir dir;
    std::string bin;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(ViewerLookupTest, MailcapEntriesInOrderWithTheirTests) {
    dir.write("user.mailcap",
              "# the user's own\n"
              "image/png; never-shown %s; test=false\n"
              "image/png; less %s; needsterminal\n"
              "image/png; first \\\n  --joined %s\n"
              "image/*; any-image %s\n");
    dir.write("system.mailcap", "image/png; system-viewer %s\naudio/basic; play %s; test=true\n"
                                "audio/x-wav; probe %s; test=test -f %s\n");
    const struct {
        const char* type;
        std::optional<Words> words;
    } cases[] = {
        {"image/png", Words{"first", "--joined", "%s"}},
        {"image/jpeg", Words{"any-image", "%s"}},
        {"audio/basic", Words{"play", "%s"}},
        // A test that needs the file is never put into a shell line.
        {"audio/x-wav", std::nullopt},
        {"video/mpeg", std::nullopt},
        {"-x/y", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const std::optional<ViewerCommand> v = mailcap_viewer(c.type);
        ASSERT_EQ(v.has_value(), c.words.has_value());
        if (v) {
            EXPECT_EQ(v->words, *c.words);
        }
    }
}

// The dash in vendor-pics.desktop stands for a folder, so the entry is found at
// applications/vendor/pics.desktop. For mine.desktop both data folders have a file, and the one
// under XDG_DATA_HOME wins. An answer without the .desktop ending, an empty line or a path gives
// no viewer.
TEST_F(ViewerLookupTest, TheDesktopsDefaultApplication) {
    put("share/applications/vendor/pics.desktop", "[Desktop Entry]\nExec=pics --view %U\n");
    put("home-share/applications/mine.desktop", "[Desktop Entry]\nExec=mine %f\n");
    put("share/applications/mine.desktop", "[Desktop Entry]\nExec=not-the-users %f\n");
    const struct {
        const char* answer;  // what xdg-mime prints; null: it fails
        std::optional<Words> words;
    } cases[] = {
        {"vendor-pics.desktop\n", Words{"pics", "--view", "%s"}},
        {"mine.desktop\n", Words{"mine", "%s"}},
        {"missing.desktop\n", std::nullopt},
        {"../../applications/mine.desktop\n", std::nullopt},
        {"mine\n", std::nullopt},
        {"\n", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "(fails)");
        // The answer changes between lookups, so each call has to ask xdg-mime anew. Removing the
        // file makes the script exit with status 1.
        if (c.answer) dir.write("default", c.answer);
        else std::remove((dir.path() + "/default").c_str());
        const std::optional<ViewerCommand> v = desktop_default_viewer("image/png");
        ASSERT_EQ(v.has_value(), c.words.has_value());
        if (v) {
            EXPECT_EQ(v->words, *c.words);
        }
    }
    // "asked" grows with each lookup, so only the first call is compared: 6, 8 and 10 characters
    // with their newlines make 24.
    EXPECT_EQ(ScratchDir::read(dir.path() + "/asked").substr(0, 24), "query\ndefault\nimage/png\n");
}

TEST_F(ViewerLookupTest, ATypeThatCouldBeAnOptionIsNeverAsked) {
    // A usable default is set up first, so a lookup that got as far as xdg-mime would find a
    // viewer. The refusals below therefore have to come from the type itself.
    dir.write("default", "mine.desktop\n");
    put("home-share/applications/mine.desktop", "[Desktop Entry]\nExec=mine %f\n");
    for (const char* type : {"--help/x", "image/png --help", "image/\x1b]2;x"})
        EXPECT_FALSE(find_viewer_for_type(type)) << type;
    // The script creates "asked" on its first run, so empty text shows that it was never started.
    // This check must stay ahead of the image/gif lookup, which does ask.
    EXPECT_EQ(ScratchDir::read(dir.path() + "/asked"), "");
    // Mailcap before the desktop's default.
    dir.write("system.mailcap", "image/png; from-mailcap %s\n");
    // The desktop would answer mine.desktop for this type as well, so from-mailcap proves the
    // order. No mailcap entry matches image/gif, which falls through to the desktop's default; the
    // absent user.mailcap is simply passed over.
    ASSERT_TRUE(find_viewer_for_type("image/png"));
    EXPECT_EQ(find_viewer_for_type("image/png")->words.front(), "from-mailcap");
    ASSERT_TRUE(find_viewer_for_type("image/gif"));
    EXPECT_EQ(find_viewer_for_type("image/gif")->words.front(), "mine");
}

}  // namespace
