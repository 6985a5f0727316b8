// The initialisation: the library directory, the user, the home, the
// mailbox, the host name.
#include "shell/init.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/option_list.h"
#include "shell/startup_fixture.h"
#include "shell/var_desc.h"
#include "shell/var_hooks.h"
#include "support/gui_fake.h"

namespace {

// Runs the start-up steps in an environment and a temporary directory of the test's own, first one
// by one and finally together through init_engine. The steps leave their results in shared state
// that the tests read back: paths and the login name in init_state, home, user and realname among
// the set options, and modes in engine_flags. Reports in boxes and printed text are recorded apart
// and compared apart. The library directory has to be found before init_engine, which puts the
// chosen one into OVLIB.
std::string var(const char* name) {
    const Option* o = find_option(OptionListId::set_options, name);
    // The marker keeps a variable that does not exist apart from one with an empty value.
    return o ? o->value : "<unset>";
}

class Init : public ::testing::Test {
protected:
    // With this flag a missing library is returned as -1; without it the search throws
    // ov_exit_request.
    void SetUp() override { ov_engine().engine_flags |= EF_NOT_TTY; }
    // Joins the box texts, each with a line end, so that one comparison covers their wording,
    // number and order.
    std::string reports() {
        std::string all;
        for (const GuiRecord::Box& b : gui_.rec().boxes) all += b.text + "\n";
        return all;
    }
    StartupEnv env_;
    GuiFake gui_;
    TempDir dir_;
};

// The library search: what is given, where, and what is chosen.
struct LibCase {
    const char* name;
    std::string option;  // "{a}" and "{b}": two directories of the test
    // No value means that OVLIB is unset, an empty string that it is set to nothing.
    std::optional<std::string> ovlib;
    std::string chosen;  // "{prog}": the lib directory beside the test program; "" none
};

// Init already derives from testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class LibrarySearch : public Init, public ::testing::WithParamInterface<LibCase> {};

TEST_P(LibrarySearch, TakesTheFirstDirectory) {
    const LibCase& c = GetParam();
    // Both directories exist in every case, so the choice depends only on the option and OVLIB.
    std::filesystem::create_directories(dir_ / "a");
    std::filesystem::create_directories(dir_ / "b");
    (void)dir_.write("file", "");
    // The table is built before the temporary directory exists, so its rows hold placeholders that
    // are filled in here.
    auto fill = [&](std::string s) {
        if (s == "{a}") return dir_ / "a";
        if (s == "{b}") return dir_ / "b";
        if (s == "{file}") return dir_ / "file";
        if (s == "{prog}") return std::string(OV_BIN_DIR) + "/lib";
        return s;
    };
    env_.env().set("OVLIB", c.ovlib ? std::optional<std::string>(fill(*c.ovlib)) : std::nullopt);
    // An empty chosen value stands for no result, by way of value_or.
    EXPECT_EQ(search_library_dir(fill(c.option)).value_or(""), fill(c.chosen));
}

// An option that names no directory ends the search, even with a good OVLIB. A bad or empty OVLIB
// does not: the search goes on to the directory beside the program.
const LibCase lib_cases[] = {
    {"OptionFirst", "{a}", "{b}", "{a}"},
    {"MissingOptionFallsNowhere", "/nonexistent", "{b}", ""},
    {"FileIsNoDirectory", "{file}", std::nullopt, ""},
    {"OvlibNext", "", "{b}", "{b}"},
    {"MissingOvlibFallsBack", "", "/nonexistent", "{prog}"},
    {"EmptyOvlibIsUnset", "", "", "{prog}"},
    {"BesideTheProgram", "", std::nullopt, "{prog}"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LibrarySearch, ::testing::ValuesIn(lib_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Init, LibraryPrefixesAreExpanded) {
    std::filesystem::create_directories(dir_ / "lib");
    const std::string home = dir_.path();
    // The hook replaces a leading "~/" only. substr(1) keeps the slash, so "~/lib" becomes the
    // home followed by "/lib". The home is captured by value because the hook is stored outside
    // this function.
    var_hooks().expand_path = [home](std::string_view p,
                                     std::string&) -> std::optional<std::string> {
        std::string s(p);
        if (s.starts_with("~/")) s = home + s.substr(1);
        return s;
    };
    EXPECT_EQ(search_library_dir("~/lib").value_or(""), dir_ / "lib");
}

TEST_F(Init, ChosenLibraryIsKeptAndNamesTheFiles) {
    std::filesystem::create_directories(dir_ / "a");
    ASSERT_EQ(find_library_dir(dir_ / "a"), 0);
    // OVLIB now names another existing directory, so the second call shows that a library once
    // chosen is not searched for again.
    env_.env().set("OVLIB", dir_.path());
    ASSERT_EQ(find_library_dir(), 0);
    const InitState& s = init_state();
    EXPECT_EQ(s.library_dir, dir_ / "a");
    // The directory is empty: these three paths are put together without their files being there,
    // while the path of the GUI help stays empty.
    EXPECT_EQ(s.system_rc_path, dir_ / "a/system.rc");
    EXPECT_EQ(s.variable_file_path, dir_ / "a/variable");
    EXPECT_EQ(s.command_help_path, dir_ / "a/command.hlp");
    EXPECT_EQ(s.gui_help_path, "");
}

TEST_F(Init, MissingLibraryIsReported) {
    EXPECT_EQ(find_library_dir("/nonexistent"), -1);
    EXPECT_EQ(reports(), message_text(26892, "orvex") + "\n");
    // At a terminal it ends the program.
    ov_engine().engine_flags &= ~EF_NOT_TTY;
    try {
        (void)find_library_dir("/nonexistent");
        // Reached only when the call returns instead of throwing.
        ADD_FAILURE() << "went on";
    } catch (const ov_exit_request& r) {
        EXPECT_EQ(r.code, -1);
    }
}

TEST(MakeAbsolute, PutsRelativePathsBehindTheCurrentDirectory) {
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(make_absolute("/a/b"), "/a/b");
    EXPECT_EQ(make_absolute("a/b"), cwd + "/a/b");
    // An empty path gives the current directory itself, with no slash added.
    EXPECT_EQ(make_absolute(""), cwd);
}

struct NameCase {
    const char* name;
    const char* comment;
    const char* login;
    const char* full_name;
};

class FullName : public ::testing::TestWithParam<NameCase> {};

TEST_P(FullName, FromTheCommentField) {
    const NameCase& c = GetParam();
    EXPECT_EQ(full_name_from_comment(c.comment, c.login), c.full_name);
}

// The field is cut at the first comma, and each "&" before it becomes the login name with a
// capital first letter: "&-&" with "cy" gives "Cy-Cy". An empty login leaves nothing in its place.
const NameCase name_cases[] = {
    {"CutAtComma", "Ann Smith,Room 4,,", "ann", "Ann Smith"},
    {"AmpersandIsTheLogin", "& Jones", "bob", "Bob Jones"},
    {"EveryAmpersand", "&-&", "cy", "Cy-Cy"},
    {"AmpersandAfterTheComma", "Dee,&", "dee", "Dee"},
    {"Empty", "", "x", ""},
    {"NoLogin", "&", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, FullName, ::testing::ValuesIn(name_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Init, UserFromTheEnvironment) {
    env_.env().set("USER", "tester");
    env_.env().set("NAME", "Test User");
    env_.env().set("SPOOL", "/spool");
    init_user();
    EXPECT_EQ(var("home"), env_.home().path());
    EXPECT_EQ(var("user"), "tester");
    EXPECT_EQ(var("realname"), "Test User");
    EXPECT_EQ(init_state().login_name, "tester");
    EXPECT_EQ(init_state().spool_dir, "/spool");
    // Without MAIL the mailbox is the spool directory, a slash and the login name.
    EXPECT_EQ(init_state().mailbox_path, "/spool/tester");
    // The home is usable, so no notice about a replacement may appear.
    EXPECT_EQ(gui_.rec().printed, "");
}

TEST_F(Init, RealnameBeforeName) {
    env_.env().set("REALNAME", "Real One");
    env_.env().set("NAME", "Other");
    init_user();
    EXPECT_EQ(var("realname"), "Real One");
}

TEST_F(Init, MailboxFromMailOrTheSpool) {
    env_.env().set("USER", "tester");
    env_.env().set("MAIL", "/m/box");
    init_user();
    // MAIL is taken as the whole path, without the login name, and the spool directory still gets
    // its default.
    EXPECT_EQ(init_state().mailbox_path, "/m/box");
    EXPECT_EQ(init_state().spool_dir, "/var/mail");

    init_state().mailbox_path = "/given";  // as -m leaves it
    // MAIL is still set here, so this also shows that a mailbox path already in place wins over
    // it.
    init_user();
    EXPECT_EQ(init_state().mailbox_path, "/given");
}

TEST_F(Init, UnsetHomeComesFromThePasswordEntry) {
    const struct passwd* pw = getpwuid(getuid());
    // Where the password entry has no writable home, init_user would turn to the temporary
    // directory and the comparison below could not hold.
    if (!pw || !pw->pw_dir || access(pw->pw_dir, W_OK) != 0) GTEST_SKIP() << "no usable home";
    env_.env().set("HOME", std::nullopt);
    init_user();
    EXPECT_EQ(var("home"), pw->pw_dir);
    EXPECT_EQ(gui_.rec().printed, "");
}

TEST_F(Init, MissingHomeBecomesThePrivateTemporaryDirectory) {
    env_.env().set("HOME", "/nonexistent/home");
    // Keeps the replacement home inside the test's own directory, where it goes away with it.
    env_.env().set("TMPDIR", dir_.path());
    init_user();
    // The user's number is part of the name, so users who share a TMPDIR get separate directories.
    const std::string tmp = dir_ / ("orvex-" + std::to_string(getuid()));
    EXPECT_EQ(var("home"), tmp);
    EXPECT_EQ(reports(), "/nonexistent/home: No such file or directory.\n");
    EXPECT_EQ(gui_.rec().printed, message_text(26887, tmp.c_str()));
    // The notice was printed, and the flag records that for the engine.
    EXPECT_TRUE(ov_engine().engine_flags & EF_PRINTED);
    struct stat sb {};
    ASSERT_EQ(stat(tmp.c_str(), &sb), 0);
    // The mask leaves the permission bits alone; only the owner may have access.
    EXPECT_EQ(sb.st_mode & 0777, 0700u);
}

TEST_F(Init, UnwritableHomeIsReported) {
    // Permission bits do not stop root from writing, so the home would count as usable.
    if (geteuid() == 0) GTEST_SKIP() << "every directory is writable to root";
    const std::string home = dir_ / "ro";
    std::filesystem::create_directories(home);
    // Read and search permission without write: the directory exists, so the report is about
    // permission and not a missing file.
    ASSERT_EQ(chmod(home.c_str(), 0500), 0);
    env_.env().set("HOME", home);
    env_.env().set("TMPDIR", dir_.path());
    init_user();
    EXPECT_EQ(reports(), home + ": Permission denied.\n");
    EXPECT_EQ(var("home"), dir_ / ("orvex-" + std::to_string(getuid())));
    (void)chmod(home.c_str(), 0700);
}

TEST_F(Init, NamedUserIsPicky) {
    init_user("root");
    EXPECT_EQ(init_state().login_name, "root");
    EXPECT_TRUE(ov_engine().engine_flags & EF_PICKY);
    // Naming a user leaves the mailbox unset here rather than deriving it from the spool
    // directory.
    EXPECT_FALSE(init_state().mailbox_path.has_value());
}

TEST_F(Init, PrivateTemporaryDirectoryRefusesAPlantedName) {
    env_.env().set("TMPDIR", dir_.path());
    const std::string name = dir_ / ("orvex-" + std::to_string(getuid()));
    std::filesystem::create_directories(dir_ / "elsewhere");
    // The link leads to a real directory and is refused all the same. Following it would put
    // private files wherever the link points.
    ASSERT_EQ(symlink((dir_ / "elsewhere").c_str(), name.c_str()), 0);
    EXPECT_FALSE(private_temp_dir().has_value());
    EXPECT_EQ(reports(), name + ": Not a directory.\n");
}

TEST_F(Init, PrivateTemporaryDirectoryIsMadePrivate) {
    env_.env().set("TMPDIR", dir_.path());
    const std::string name = dir_ / ("orvex-" + std::to_string(getuid()));
    ASSERT_EQ(mkdir(name.c_str(), 0755), 0);
    // mkdir's mode is cut by the umask, so chmod sets exactly 0755 and the narrowing to 0700 below
    // is a real change.
    ASSERT_EQ(chmod(name.c_str(), 0755), 0);
    // A directory that is already there is used again, not refused.
    EXPECT_EQ(private_temp_dir(), name);
    struct stat sb {};
    ASSERT_EQ(stat(name.c_str(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0700u);
}

TEST_F(Init, HostNameIsReadOnce) {
    env_.env().set("OVHOST", "first.example");
    EXPECT_EQ(host_name(), "first.example");
    // The first answer is kept, so OVHOST has to be set before the first call to have an effect.
    env_.env().set("OVHOST", "second.example");
    EXPECT_EQ(host_name(), "first.example");
}

TEST_F(Init, EngineInitialisation) {
    make_library(dir_, "");
    env_.env().set("OVHOST", "here.example");
    env_.env().set("USER", "tester");
    ASSERT_EQ(find_library_dir(dir_ / "lib"), 0);
    EXPECT_EQ(init_engine(), 0);
    EXPECT_STREQ(std::getenv("OVLIB"), (dir_ / "lib").c_str());
    EXPECT_EQ(var("hostname"), "here.example");
    EXPECT_EQ(init_state().host_names, strvec{"here.example"});
    EXPECT_EQ(var("user"), "tester");
    // The variable descriptions have been loaded from the library directory, which is why it had
    // to be chosen first.
    EXPECT_NE(find_var_info("folder"), nullptr);
    EXPECT_EQ(var("folder"), "~/Mail");  // a default of the variable file
    // init_engine sets OVLIB in the environment of the process; left there, it would steer later
    // library searches in the same run.
    env_.env().set("OVLIB", std::nullopt);
}

}  // namespace
