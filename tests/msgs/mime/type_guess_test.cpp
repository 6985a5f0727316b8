// The type a file is proposed when it is attached: by its name in the MIME
// database, then by its bytes.
#include "msgs/mime/type_guess.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "support/outside_tool.h"

namespace {

// An environment variable set for the time of a test, as it was after.
class EnvVar {
public:
    // The old value is copied before setenv, which may invalidate the pointer getenv returned.
    // Only the pointer to the name is kept, so the name must outlive the object; the tests pass
    // literals.
    EnvVar(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    // The optional keeps "was unset" apart from "was set to an empty string".
    ~EnvVar() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // A copy would put the old value back a second time, perhaps after a later change.
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Lines as shared-mime-info's update-mime-database writes them, heaviest
// first, with a few it never writes.
constexpr const char* globs2 =
    "# This file was automatically generated\n"
    "80:text/html:*.html\n"
    "50:application/pdf:*.pdf\n"
    "50:application/x-gzpdf:*.pdf.gz\n"
    "50:application/gzip:*.gz\n"
    "50:text/x-c++src:*.C:cs\n"
    "50:text/x-csrc:*.c\n"
    "50:text/x-makefile:makefile\n"
    "10:text/x-readme:readme*\n"
    "40:text/x-log:*.log\n"
    "90:text/x-ignored:***.log\n"
    "60:no-slash:*.log\n"
    "ab:text/x-bad-weight:*.log\n"
    "short line\n"
    "50:image/png:*.png";

struct GlobCase {
    const char* name;
    const char* file;
    std::optional<std::string> type;
};
// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const GlobCase& c, std::ostream* os) {
    *os << c.name;
}

// "README.log" matches readme* of weight 10 and *.log of weight 40, so weight comes before length.
// Were the malformed lines of weight 90 and 60 not passed over, they would win that name instead.
const GlobCase glob_cases[] = {
    {"extension", "report.pdf", "application/pdf"},
    {"extension_in_capitals", "REPORT.PDF", "application/pdf"},
    {"longer_glob_of_equal_weight_wins", "report.pdf.gz", "application/x-gzpdf"},
    {"case_sensitive_glob_keeps_case", "main.C", "text/x-c++src"},
    {"lower_case_falls_to_the_other_glob", "main.c", "text/x-csrc"},
    {"literal_name_whatever_its_case", "Makefile", "text/x-makefile"},
    {"heavier_glob_wins_over_a_longer_one", "README.log", "text/x-log"},
    {"last_line_without_a_line_end", "a.png", "image/png"},
    {"no_glob_matches", "notes.xyz", std::nullopt},
    {"a_name_that_is_only_the_extension", ".pdf", "application/pdf"},
    {"empty_name", "", std::nullopt},
};

class MimeGlob : public ::testing::TestWithParam<GlobCase> {};

TEST_P(MimeGlob, NameGivesType) {
    const GlobCase& c = GetParam();
    EXPECT_EQ(mime_glob_type(globs2, c.file), c.type);
}

// The names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Names, MimeGlob, ::testing::ValuesIn(glob_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The database of the user comes before the system's.
TEST(TypeGuess, UserDatabaseFirstThenTheSystems) {
    ScratchDir dir;
    const std::string user = dir.path() + "/user", system = dir.path() + "/system";
    for (const std::string& d : {user, user + "/mime", system, system + "/mime"})
        ASSERT_EQ(::mkdir(d.c_str(), 0700), 0) << d;
    (void)dir.write("user/mime/globs2", "50:application/x-mine:*.pdf\n");
    (void)dir.write("system/mime/globs2", "50:application/pdf:*.pdf\n50:text/x-log:*.log\n");

    EnvVar data_home("XDG_DATA_HOME", user);
    EnvVar data_dirs("XDG_DATA_DIRS", system);
    // None of the files asked about is created, so the answers rest on the names alone.
    EXPECT_EQ(guess_type_by_name(dir.path() + "/a.pdf"), "application/x-mine");
    EXPECT_EQ(guess_type_by_name(dir.path() + "/a.log"), "text/x-log");
    EXPECT_EQ(guess_type_by_name(dir.path() + "/binary.dat"), std::nullopt);
    // A user directory without a database is passed over. Being destroyed first, this object puts
    // back the value data_home had set, and data_home then restores the one from before the test.
    EnvVar no_user("XDG_DATA_HOME", dir.path() + "/none");
    EXPECT_EQ(guess_type_by_name(dir.path() + "/a.pdf"), "application/pdf");

}

}  // namespace
