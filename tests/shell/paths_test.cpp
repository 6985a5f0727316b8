// File and folder names: prefixes, absolute and display forms, directories.
#include "shell/paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "compat/env_guard.h"
#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/strfmt.h"
#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "shell/option_list.h"
#include "shell/var_assign.h"
#include "shell/var_hooks.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"
#include "support/in_directory.h"

namespace {

using Opt = std::optional<std::string>;

// Sets a variable to a value, or unsets it.
void set_or_unset(const char* name, const Opt& value) {
    // A failed ASSERT_EQ here returns from this helper alone; the calling test goes on with the
    // variable as it was. The result of the unset is dropped because the variable may well not be
    // set.
    if (value)
        ASSERT_EQ(set_var(name, "=", *value), 0) << name;
    else
        (void)unset_var(OptionListId::set_options, name);
}

// Expected error texts come from the catalog by number, so the tests don't repeat its wording.
// Without an argument the text is returned unformatted, and a percent sign in it would stay as it
// is.
std::string catalogue(int id, const char* arg = nullptr) {
    const char* text = win_catlookup(id, __FILE__, __LINE__);
    return arg ? str_format(text, arg) : std::string(text);
}

// The tests that unset home, folder or cwd rely on these environment names being absent: a value
// found there could stand in for the variable and change the expected path.
class Paths : public ::testing::Test {
protected:
    // The variables' environment stand-ins are out of the way.
    EnvGuard env_{{"HOME", std::nullopt}, {"FOLDER", std::nullopt}, {"MBOX", std::nullopt},
                  {"CWD", std::nullopt},  {"SPOOL", std::nullopt},  {"MAIL", std::nullopt}};
};

TEST_F(Paths, PrefixesExpand) {
    const passwd* root = getpwnam("root");
    ASSERT_NE(root, nullptr);
    // The home is copied at once because getpwnam may return static storage, which a later user
    // lookup, such as one for "~root" or "~nosuchuser", may overwrite.
    const std::string root_home = root->pw_dir;
    std::string ignored;
    const Opt tmp = private_tmp_dir(ignored);
    // The case table dereferences tmp while it is built, so the test has to stop here if there is
    // no directory.
    ASSERT_TRUE(tmp.has_value());
    set_spool_dir("/var/spool/in");
    // The doubled slash is deliberate: "%" must give "/var/spool/in/me", so the mailbox path is
    // tidied on expansion. "%joe" is built from the spool directory instead.
    set_mailbox_path("/var/spool/in//me");

    struct Case {
        const char* what;
        Opt home, folder, mbox;
        std::string name;
        Opt path;           // nothing: an error
        std::string error;  // the error's text
    };
    const Opt h = "/h/me";
    // Runs of slashes are folded in a plain name, "a//b///c" to "a/b/c", but not in the value of
    // home: "/H//Me/" with "~/x" gives "/H//Me/x", where only the joining slash is kept single.
    // What "=" yields is not expanded again, nor is an mbox beginning with "&". A folder directory
    // that itself begins with "+" is an error, since it would be defined by itself.
    const Case cases[] = {
        {"home alone", h, {}, {}, "~", "/h/me", ""},
        {"below home", h, {}, {}, "~/x/y", "/h/me/x/y", ""},
        {"home's value stands as it is", "/H//Me/", {}, {}, "~/x", "/H//Me/x", ""},
        {"no home: the private temporary directory", {}, {}, {}, "~/x", *tmp + "/x", ""},
        {"another user's home", h, {}, {}, "~root", root_home, ""},
        {"below another user's home", h, {}, {}, "~root/a", root_home + "/a", ""},
        {"an unknown user", h, {}, {}, "~nosuchuser/a", {}, catalogue(26814, "nosuchuser")},
        {"the default folder directory", h, {}, {}, "+", "/h/me/Mail", ""},
        {"a folder", h, {}, {}, "+inbox", "/h/me/Mail/inbox", ""},
        {"slashes after the plus", h, {}, {}, "+//inbox", "/h/me/Mail/inbox", ""},
        {"a relative folder directory is below home",
         h,
         "Letters",
         {},
         "+in",
         "/h/me/Letters/in",
         ""},
        {"an absolute folder directory", h, "/var/f", {}, "+in", "/var/f/in", ""},
        {"a folder directory below home", h, "~/F", {}, "+in", "/h/me/F/in", ""},
        {"a folder directory that is a folder", h, "+x", {}, "+in", {}, catalogue(26817)},
        {"the system mailbox", h, {}, {}, "%", "/var/spool/in/me", ""},
        {"the system mailbox before a blank", h, {}, {}, "% rest", "/var/spool/in/me", ""},
        {"a spool file", h, {}, {}, "%joe", "/var/spool/in/joe", ""},
        {"the default mbox", h, {}, {}, "&", "/h/me/mbox", ""},
        {"an mbox that is a folder", h, {}, "+saved", "&", "/h/me/Mail/saved", ""},
        {"an mbox beginning with &", h, {}, "&odd", "&", "&odd", ""},
        {"& with more is a name", h, {}, {}, "&x", "&x", ""},
        {"= takes the rest as written", h, {}, {}, "=+odd", "+odd", ""},
        {"= before a tilde", h, {}, {}, "=~x", "~x", ""},
        {"case and backslashes stay", h, {}, {}, "Dir\\B.TXT", "Dir\\B.TXT", ""},
        {"doubled slashes become one", h, {}, {}, "a//b///c", "a/b/c", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three variables are set or unset for each case, so no value is left over from the
        // case before.
        set_or_unset("home", c.home);
        set_or_unset("folder", c.folder);
        set_or_unset("mbox", c.mbox);
        // Most of these paths need not exist on the machine running the test, hence accept. For
        // the same reason the success branch rules out only the error kind: whether a path is a
        // directory depends on the machine.
        const ExpandedPath e = expand_path(c.name, IfMissing::accept);
        if (c.path) {
            EXPECT_NE(e.kind, PathKind::error);
            EXPECT_EQ(e.text, *c.path);
        } else {
            EXPECT_EQ(e.kind, PathKind::error);
            // On an error the text field holds the message instead of a path.
            EXPECT_EQ(e.text, c.error);
        }
    }
}

TEST_F(Paths, ExpandPathTellsWhatIsThere) {
    ScratchDir dir;
    const std::string file = dir.write("B.TXT", "x");
    ASSERT_EQ(set_var("home", "=", dir.path()), 0);
    struct Case {
        const char* what;
        std::string name;
        IfMissing missing;
        PathKind kind;
        std::string text;
        int error;
    };
    // Accept forgives only a name that is absent; a file used as a directory still fails with
    // ENOTDIR. The NUL case passes the length 9 (seven characters of "~/B.TXT", the NUL and the
    // "x"), because without it the string would end at the NUL and name the existing file. The
    // lower-case row needs a file system that tells case apart.
    const Case cases[] = {
        {"a directory", "~", IfMissing::error, PathKind::directory, dir.path(), 0},
        {"a file, its case kept", "~/B.TXT", IfMissing::error, PathKind::other, file, 0},
        {"another case is another name", "~/b.txt", IfMissing::error, PathKind::error,
         std::strerror(ENOENT), ENOENT},
        {"a missing file accepted", "~/new", IfMissing::accept, PathKind::other,
         dir.path() + "/new", 0},
        {"below a file", "~/B.TXT/x", IfMissing::accept, PathKind::error, std::strerror(ENOTDIR),
         ENOTDIR},
        {"a NUL byte names nothing", std::string("~/B.TXT\0x", 9), IfMissing::accept,
         PathKind::error, std::strerror(EINVAL), EINVAL},
        {"an empty name is the current directory", "", IfMissing::error, PathKind::directory, ".",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExpandedPath e = expand_path(c.name, c.missing);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.error, c.error);
    }
}

TEST_F(Paths, ExpandDirFileJoinsRelativeNames) {
    ASSERT_EQ(set_var("home", "=", "/h"), 0);
    struct Case {
        const char* what;
        std::string dir, name, path;
    };
    // The name is expanded before it is judged relative or absolute: "~/x" becomes "/h/x", so
    // "/lib" is not put in front of it.
    const Case cases[] = {
        {"a relative name", "/lib", "forms", "/lib/forms"},
        {"a directory ending in a slash", "/lib/", "forms", "/lib/forms"},
        {"a directory with a prefix", "~/lib", "x", "/h/lib/x"},
        {"an absolute name stands", "/lib", "~/x", "/h/x"},
        {"no name: the directory", "~/lib", "", "/h/lib"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExpandedPath e = expand_dir_file(c.dir, c.name, IfMissing::accept);
        EXPECT_EQ(e.text, c.path);
    }
}

TEST_F(Paths, AbsolutePathsAreMadeLexically) {
    ScratchDir dir;
    InDirectory cd(dir.path());
    // The expected prefix is asked of the system, since the scratch path may be spelled
    // differently if it passes through a symbolic link. The string returned is allocated with
    // malloc and has to be freed by the caller.
    char* here = get_current_dir_name();
    const std::string cwd = here;
    std::free(here);
    ASSERT_EQ(set_var("home", "=", "/h/me"), 0);
    struct Case {
        const char* what;
        std::string path, want;
    };
    // None of the components has to exist. In "a/./b/../c" the dot is dropped and ".." takes away
    // "b", which leaves "a/c" below the current directory. At the root ".." has nothing to take
    // away, so "/../.." stays "/".
    const Case cases[] = {
        {"relative to the current directory", "a/./b/../c", cwd + "/a/c"},
        {"dot alone", ".", cwd},
        {"never above the root", "/../..", "/"},
        {"up from the root and down again", "/x/../../y", "/y"},
        {"runs of separators and a trailing one", "//a//b//", "/a/b"},
        {"a prefix first", "~/x/..", "/h/me"},
        {"a folder", "+in", "/h/me/Mail/in"},
        {"case kept", "/A/B.TXT", "/A/B.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(absolute_path(c.path), Opt(c.want));
    }
    // Cleared so that the ENOTDIR checked below can only come from this call, which reports an
    // unknown user through errno and not through a message.
    errno = 0;
    EXPECT_EQ(absolute_path("~nosuchuser/x"), std::nullopt);
    EXPECT_EQ(errno, ENOTDIR);
}

TEST_F(Paths, AbbreviationsForDisplay) {
    struct Case {
        const char* what;
        Opt home, folder, cwd;
        std::string path, shown;
    };
    const Opt h = "/h/me";
    // A prefix counts only up to a whole component: "/h/me/Mailbox" begins with "/h/me/Mail" but
    // the next character is no slash, so it is not shortened. When folder and home are the same
    // directory, "+" is not used at all. A path that is not shortened still has its doubled
    // slashes folded.
    const Case cases[] = {
        {"a folder", h, {}, {}, "/h/me/Mail/inbox", "+inbox"},
        {"the folder directory", h, {}, {}, "/h/me/Mail", "+"},
        {"a name that only begins like it", h, {}, {}, "/h/me/Mailbox", "/h/me/Mailbox"},
        {"a folder directory written with a prefix", h, "~/F/", {}, "/h/me/F/x", "+x"},
        {"folder directory and home the same", h, "/h/me", {}, "/h/me/x", "/h/me/x"},
        {"below the current directory", h, {}, "/w", "/w/a//b", "a/b"},
        {"the current directory itself", h, {}, "/w", "/w/", "/w/"},
        {"elsewhere", h, {}, "/w", "/else//where", "/else/where"},
        {"the folder first", h, {}, "/h/me/Mail", "/h/me/Mail/in", "+in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_or_unset("home", c.home);
        set_or_unset("folder", c.folder);
        // The display form follows the variable cwd, not the directory of the process, so "/w"
        // need not exist.
        set_or_unset("cwd", c.cwd);
        EXPECT_EQ(abbrev_path(c.path), c.shown);
    }
}

TEST_F(Paths, DirectoriesAreMadeAsAsked) {
    ScratchDir dir;
    const std::string base = dir.path();
    dir.write("file", "x");
    auto is_dir = [](const std::string& p) {
        struct stat sb {};
        return stat(p.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
    };
    // With false the last component is left out and only the directories above it are made; with
    // true, three lines on, it is made as well.
    EXPECT_EQ(make_dirs(base + "/a/b/c", 0700, false), 0);
    EXPECT_TRUE(is_dir(base + "/a/b"));
    EXPECT_FALSE(is_dir(base + "/a/b/c"));
    EXPECT_EQ(make_dirs(base + "/a/b/c", 0700, true), 0);
    EXPECT_TRUE(is_dir(base + "/a/b/c"));
    errno = 0;
    EXPECT_EQ(make_dirs(base + "/file/x/y", 0700, true), -1);
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_EQ(make_dir(base + "/a", 0700), 0);  // there already
    errno = 0;
    // A directory already there counts as success, a file of that name does not.
    EXPECT_EQ(make_dir(base + "/file", 0700), -1);
    EXPECT_EQ(errno, EEXIST);

    EXPECT_EQ(ensure_dir(base + "/a", false), Opt(base + "/a"));
    // Without leave to create, a missing directory is replaced by the temporary one. A file in the
    // way gives nothing instead, as the later checks show.
    EXPECT_EQ(ensure_dir(base + "/new", false), tmp_dir());
    EXPECT_EQ(ensure_dir(base + "/new", true), Opt(base + "/new"));
    struct stat sb {};
    ASSERT_EQ(stat((base + "/new").c_str(), &sb), 0);
    // The mask strips the file type bits, leaving the permissions: a directory made here is open
    // to its owner alone.
    EXPECT_EQ(sb.st_mode & 0777, 0700u);
    EXPECT_EQ(ensure_dir(base + "/file", true), std::nullopt);
    EXPECT_EQ(ensure_dir(base + "/file/x", true), std::nullopt);

    EXPECT_TRUE(is_dir_path(base + "/a", true));
    EXPECT_FALSE(is_dir_path(base + "/file", true));
    // With false the path itself need not be a directory: the file passes, while a name below a
    // missing directory does not.
    EXPECT_TRUE(is_dir_path(base + "/file", false));
    EXPECT_FALSE(is_dir_path(base + "/nothing/x", false));
}

TEST_F(Paths, VerifyAsksBeforeADirectoryIsMade) {
    ScratchDir dir;
    GuiFake gui;
    ov_engine().gui_mode = 1;  // the question goes to the fake windows
    ASSERT_EQ(set_var("verify", "=", "mkdir"), 0);
    struct Case {
        const char* what;
        uint32_t flags;
        int answer;
        bool asked, made;
    };
    // The rows that must not ask carry the answer 2, a refusal, so a question put by mistake would
    // also show in the directory not being made.
    const Case cases[] = {
        {"yes", 0, 1, true, true},
        {"no", 0, 2, true, false},
        {"no questions while start-up files are read", EF_STARTUP, 2, false, true},
        {"no questions without a terminal", EF_NOT_TTY, 2, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh name, because make_dir succeeds on a directory that is already
        // there.
        const std::string path = dir.path() + "/d" + std::to_string(n++);
        // Assigned, not or-ed in, so the flag of the previous case is gone.
        ov_engine().engine_flags = c.flags;
        gui.rec().questions.clear();
        gui.rec().confirm_answer = c.answer;
        errno = 0;
        EXPECT_EQ(make_dir(path, 0700), c.made ? 0 : -1);
        // Checked only after a refusal, since errno means nothing after a call that succeeded.
        if (!c.made) {
            EXPECT_EQ(errno, ECANCELED);
        }
        EXPECT_EQ(gui.rec().questions.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(access(path.c_str(), F_OK) == 0, c.made);
    }
}

TEST_F(Paths, DosNames) {
    struct Case {
        const char* name;
        bool valid;
    };
    // Length decides several rows: "12345678" fits in eight characters and "123456789" does not,
    // and "a.abcd" has an extension longer than three. The long row of signs fails although its
    // first eight characters pass as a name of their own.
    const Case cases[] = {
        {"readme.txt", true}, {"a.b.c", true},        {"README.TXT", true},
        {"12345678", true},   {"12345678.abc", true}, {"$#&@!%()-{}`_", false},
        {"$#&@!%()", true},   {".profile", false},    {"toolongname.txt", false},
        {"123456789", false}, {"a.abcd", false},      {"a b", false},
        {"", false},          {"a/b", false},         {"a\\b", false},
    };
    for (const Case& c : cases) EXPECT_EQ(valid_dos_name(c.name), c.valid) << c.name;
}

TEST_F(Paths, OpenfdsListsTheOpenDescriptors) {
    register_path_commands();
    GuiFake gui;
    ScratchDir dir;
    const int fd = open(dir.write("f", "").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(cmd_line("openfds", nullptr), 0);
    const std::string listed = gui.rec().printed;
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // listing begins with the heading.
    EXPECT_EQ(listed.rfind(catalogue(26831), 0), 0u) << listed;
    // The blanks on both sides keep descriptor 3 from being found inside 13.
    EXPECT_NE(listed.find(" " + std::to_string(fd) + " "), std::string::npos) << listed;
    EXPECT_EQ(listed.substr(listed.size() - 3), " 0\n");
    close(fd);
    // The record accumulates, so without this the first listing would still hold the closed
    // descriptor.
    gui.rec().printed.clear();
    EXPECT_EQ(cmd_line("openfds", nullptr), 0);
    EXPECT_EQ(gui.rec().printed.find(" " + std::to_string(fd) + " "), std::string::npos);
    EXPECT_EQ(cmd_line("openfds x", nullptr), -1);
}

// The variables expand names through the hook once it is installed; a
// missing file is no error for them.
TEST_F(Paths, TheVariablesExpandNamesThroughTheHook) {
    // The test has to start with no hook installed, although the openfds test registers the same
    // commands; state carried over from it would fail here.
    EXPECT_FALSE(var_hooks().expand_path);
    register_path_commands();
    ASSERT_TRUE(var_hooks().expand_path);
    ASSERT_EQ(set_var("home", "=", "/h/me"), 0);
    std::string error;
    EXPECT_EQ(var_hooks().expand_path("~/missing", error), Opt("/h/me/missing"));
    // Through the hook a failure is an empty result with the message in the second argument.
    EXPECT_EQ(var_hooks().expand_path("~nosuchuser", error), std::nullopt);
    EXPECT_EQ(error, catalogue(26814, "nosuchuser"));
}

}  // namespace
