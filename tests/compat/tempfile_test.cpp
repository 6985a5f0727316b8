// Temporary files: private, exclusive, and gone when the program ends.
#include "compat/tempfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "compat/dirlist.h"
#include "compat/env_guard.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "shell/exit.h"
#include "shell/paths.h"
#include "shell/signals.h"
#include "shell/var_assign.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

struct stat stat_of(const std::string& path) {
    // lstat looks at the entry itself, so a symbolic link would show as a link and not as what it
    // points to. When it fails, the test is marked failed and a zeroed record comes back.
    struct stat sb {};
    EXPECT_EQ(lstat(path.c_str(), &sb), 0) << path;
    return sb;
}

std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    // A directory that cannot be listed gives an empty vector, just as an empty one does.
    if (std::optional<DirListing> l = open_listing(dir))
        for (const std::string& n : l->names)
            if (n != "." && n != "..") names.push_back(n);
    return names;
}

bool reported(GuiFake& gui, int id) {
    // Only the first 10 characters of the catalogue text are compared, so whatever a message
    // carries after them does not matter.
    const std::string start = std::string(win_catlookup(id, __FILE__, __LINE__)).substr(0, 10);
    for (const GuiRecord::Box& b : gui.rec().boxes)
        if (b.text.rfind(start, 0) == 0) return true;
    return false;
}

// Temporary files below a scratch directory that stands for $TMPDIR.
class TempFiles : public ::testing::Test {
protected:
    std::string private_dir() const {
        return scratch_.path() + "/orvex-" + std::to_string(geteuid());
    }

    ScratchDir scratch_;
    // Must stay declared after scratch_: its initializer reads the scratch path, and members are
    // destroyed in reverse order, so the guard ends while the directory still exists.
    EnvGuard env_{{"TMPDIR", scratch_.path()}};
};

TEST_F(TempFiles, FilesAreMadeOwnerOnlyInAPrivateDirectory) {
    // The hint is longer than the suffix made from it: "funct" ends up as ".fun" in the pattern
    // below.
    std::optional<TmpFile> t = open_tmp_file("funct");
    ASSERT_TRUE(t.has_value());
    // The name says whose it is: this process on this host.
    EXPECT_TRUE(std::regex_match(t->name, std::regex(private_dir() + "/ov[a-z0-9]{6}\\.[0-9]+@[-._a-zA-Z0-9]+\\.fun")))
        << t->name;
    const std::optional<FileOwner> owner = tmp_name_owner(t->name);
    ASSERT_TRUE(owner.has_value());
    EXPECT_EQ(owner->pid, static_cast<long>(getpid()));
    EXPECT_FALSE(owner_gone(*owner));
    EXPECT_EQ(stat_of(t->name).st_mode & 07777, 0600u);
    const struct stat dir = stat_of(private_dir());
    EXPECT_TRUE(S_ISDIR(dir.st_mode));
    EXPECT_EQ(dir.st_mode & 07777, 0700u);
    EXPECT_EQ(dir.st_uid, geteuid());
    // glibc's fputs returns 1 on success. The stream is open for both writing and reading, and the
    // rewind between the two is required by the C library when changing direction.
    EXPECT_EQ(std::fputs("text", t->file.get()), 1);
    std::rewind(t->file.get());
    char buf[8] = {};
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, t->file.get()), 4u);

    struct Case {
        const char* hint;
        const char* suffix;
    };
    // An empty hint falls back to "tmp"; others are cut to three characters, with a dot or slash
    // turned into an underscore. So "ov.pipe" gives "ov_", and "a/b" cannot lead into another
    // directory.
    const Case cases[] = {{"", ".tmp"}, {"ov.pipe", ".ov_"}, {"a/b", ".a_b"}, {"ed", ".ed"}};
    for (const Case& c : cases) {
        const std::optional<std::string> name = tmp_file_name(c.hint);
        ASSERT_TRUE(name.has_value()) << c.hint;
        EXPECT_EQ(name->substr(name->size() - std::strlen(c.suffix)), c.suffix);
        EXPECT_EQ(stat_of(*name).st_mode & 07777, 0600u);
    }
    // One file from open_tmp_file plus four from the loop: both ways of making a file enter the
    // same record.
    EXPECT_EQ(tmp_file_record().size(), 5u);
}

// Names come from the test here, so a file and symbolic links can wait at
// the names that will be tried first.
std::vector<std::string> next_uniques;
// Hands out the planned names in order and uses each up. The list must not be empty when this is
// called, so a test has to plan at least as many names as will be tried.
std::string planned_unique() {
    std::string u = next_uniques.front();
    next_uniques.erase(next_uniques.begin());
    return u;
}

TEST_F(TempFiles, AnExistingNameIsNeverOpened) {
    std::string error;
    // The private directory has to exist before anything can be planted in it.
    ASSERT_TRUE(private_tmp_dir(error).has_value()) << error;
    const std::string target = scratch_.write("precious", "keep me");
    // The tag is part of each file name, so the planted names must carry it to collide exactly
    // with the ones tried.
    const std::string tag = "." + owner_tag();
    const std::string planted = private_dir() + "/ovaaaaaa" + tag + ".fun";
    const std::string dangling = private_dir() + "/ovbbbbbb" + tag + ".fun";
    const std::string taken = private_dir() + "/ovcccccc" + tag + ".fun";
    ASSERT_EQ(symlink(target.c_str(), planted.c_str()), 0);
    // This link points at a file that does not exist. An open that followed it would create
    // "created" in the scratch directory, which the access check at the end would find.
    ASSERT_EQ(symlink((scratch_.path() + "/created").c_str(), dangling.c_str()), 0);
    {
        FILE* f = std::fopen(taken.c_str(), "w");
        std::fputs("old", f);
        std::fclose(f);
    }
    // The first three names are taken, by a link to a file, a dangling link and a plain file, so
    // the fourth is the first that can be made.
    next_uniques = {"aaaaaa", "bbbbbb", "cccccc", "dddddd"};
    tmp_set_unique_source(planned_unique);
    std::optional<TmpFile> t = open_tmp_file("fun");
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->name, private_dir() + "/ovdddddd" + tag + ".fun");
    std::fputs("new text", t->file.get());
    // Without the flush the text could still sit in the stream's buffer, and the unchanged
    // contents read next would prove nothing.
    std::fflush(t->file.get());
    EXPECT_EQ(ScratchDir::read(target), "keep me");
    EXPECT_EQ(ScratchDir::read(taken), "old");
    EXPECT_NE(access((scratch_.path() + "/created").c_str(), F_OK), 0);
    // The refused names must not enter the record, since files on it are removed later and these
    // belong to someone else.
    EXPECT_EQ(tmp_file_record(), std::vector<std::string>{t->name});
}

// What a killed process left in the private directory goes at the next
// sweep; the files of a process that runs, of another host, and files whose
// names carry no owner stay.
TEST_F(TempFiles, TheSweepRemovesOnlyTheFilesOfProcessesThatAreGone) {
    std::string error;
    ASSERT_TRUE(private_tmp_dir(error).has_value()) << error;
    const pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    // The child must be reaped before the sweep: until then its process id still exists as a
    // zombie. Afterwards the id serves as an owner that is gone.
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const std::string mine = owner_tag();
    const std::string host = mine.substr(mine.find('@') + 1);
    struct Case {
        std::string name;
        bool goes;
    };
    // Only the first two have a dead owner on this host and a three-character suffix. Each of the
    // others differs in one respect: a live process, another host, no owner in the name, a foreign
    // name, or a suffix that is too long.
    const Case cases[] = {
        {"ovaaaaaa." + std::to_string(dead) + "@" + host + ".fld", true},
        {"ovbbbbbb." + std::to_string(dead) + "@" + host + ".stg", true},
        {"ovcccccc." + mine + ".fld", false},
        {"ovdddddd." + std::to_string(dead) + "@elsewhere.example.fld", false},
        {"ovffffff.fld", false},
        {"notes.txt", false},
        {"ovgggggg." + std::to_string(dead) + "@" + host + ".long-hint", false},
    };
    for (const Case& c : cases) scratch_.write("orvex-" + std::to_string(geteuid()) + "/" + c.name, "x");
    // A file the caller holds on to stays too.
    const std::string held = "ovhhhhhh." + std::to_string(dead) + "@" + host + ".fld";
    scratch_.write("orvex-" + std::to_string(geteuid()) + "/" + held, "x");
    // The callback answers true for a path to be kept. The held file has a dead owner and would
    // otherwise go as well, making the count 3 and not 2.
    EXPECT_EQ(sweep_tmp_dir(private_dir(), [](const std::string& path) {
                  return path.find("/ovhhhhhh.") != std::string::npos;
              }),
              2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failing access means the file is gone, so the comparison checks both directions with
        // one line.
        EXPECT_EQ(access((private_dir() + "/" + c.name).c_str(), F_OK) != 0, c.goes);
    }
    EXPECT_EQ(access((private_dir() + "/" + held).c_str(), F_OK), 0);
}

TEST_F(TempFiles, APrivateDirectoryThatIsNotTheUsersIsRefused) {
    const std::string other = scratch_.path() + "/elsewhere";
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    struct Case {
        const char* what;
        // The functions return void because the ASSERT macros inside them need that; a failed one
        // leaves only the function, not the test.
        void (*plant)(const std::string& dir, const std::string& other);
        bool root_only;
    };
    const Case cases[] = {
        {"a symbolic link to a directory",
         [](const std::string& d, const std::string& o) {
             ASSERT_EQ(symlink(o.c_str(), d.c_str()), 0);
         },
         false},
        {"a plain file",
         [](const std::string& d, const std::string&) {
             FILE* f = std::fopen(d.c_str(), "w");
             ASSERT_NE(f, nullptr);
             std::fclose(f);
         },
         false},
        {"another user's directory",
         [](const std::string& d, const std::string&) {
             ASSERT_EQ(mkdir(d.c_str(), 0777), 0);
             ASSERT_EQ(chown(d.c_str(), 65534, 65534), 0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.root_only && geteuid() != 0)
            continue;  // only the superuser can give a directory away
        GuiFake gui;
        const std::string dir = private_dir();
        c.plant(dir, other);
        EXPECT_FALSE(open_tmp_file("x").has_value());
        EXPECT_TRUE(reported(gui, 26841));
        // For the symbolic link this shows that nothing was made in the directory behind it.
        EXPECT_TRUE(entries(other).empty());
        // Whichever call does not fit the planted entry fails harmlessly: unlink takes the link or
        // the file, rmdir the directory. The name must be free for the next case.
        unlink(dir.c_str());
        rmdir(dir.c_str());
    }
}

TEST_F(TempFiles, APrivateDirectoryOthersMayReadIsMadePrivate) {
    // Group and others can read this directory but not write to it, and it belongs to the user, so
    // it is tightened to 0700 and used, not refused.
    ASSERT_EQ(mkdir(private_dir().c_str(), 0755), 0);
    ASSERT_TRUE(tmp_file_name("x").has_value());
    EXPECT_EQ(stat_of(private_dir()).st_mode & 07777, 0700u);
}

TEST_F(TempFiles, TheVariableTmpdirNamesTheDirectoryWhenItIsPrivate) {
    struct Case {
        const char* what;
        mode_t mode;  // 0: missing
        bool used;
    };
    const Case cases[] = {
        {"a directory of the user's", 0700, true},
        {"one others may read", 0755, true},
        {"a missing one is made", 0, true},
        {"one others may write into", 0777, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = scratch_.path() + "/mine" + std::to_string(n++);
        if (c.mode) {
            ASSERT_EQ(mkdir(dir.c_str(), c.mode), 0);
            // mkdir's mode is reduced by the umask: with 022, 0777 would become 0755 and the case
            // would no longer be one that others may write into. chmod sets the exact bits.
            ASSERT_EQ(chmod(dir.c_str(), c.mode), 0);
        }
        ASSERT_EQ(set_var("tmpdir", "=", dir), 0);
        std::optional<TmpFile> t = open_tmp_file("v");
        ASSERT_TRUE(t.has_value());
        // When the named directory is not accepted, the file is still made, in the private
        // directory below $TMPDIR.
        EXPECT_EQ(t->name.rfind((c.used ? dir : private_dir()) + "/ov", 0), 0u) << t->name;
    }
    if (geteuid() == 0) {
        const std::string dir = scratch_.path() + "/theirs";
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        // The mode of 0700 is acceptable by itself, so the owner alone must cause the fallback.
        // Giving a directory away needs the superuser.
        ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
        ASSERT_EQ(set_var("tmpdir", "=", dir), 0);
        std::optional<TmpFile> t = open_tmp_file("v");
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->name.rfind(private_dir() + "/ov", 0), 0u) << t->name;
    }
}

TEST_F(TempFiles, RemovedFilesLeaveTheRecord) {
    const std::optional<std::string> a = tmp_file_name("a");
    const std::optional<std::string> b = tmp_file_name("b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(remove_tmp_file(*a), 0);
    EXPECT_EQ(tmp_file_record(), std::vector<std::string>{*b});
    // A second removal of the same name reports failure and leaves the other file's entry alone.
    EXPECT_EQ(remove_tmp_file(*a), -1);
    EXPECT_EQ(access(a->c_str(), F_OK), -1);
    remove_all_tmp_files();
    EXPECT_TRUE(tmp_file_record().empty());
    EXPECT_TRUE(entries(private_dir()).empty());
    // A record dropped with files on it removes them.
    ASSERT_TRUE(tmp_file_name("c").has_value());
    ov_state_reset();
    EXPECT_TRUE(entries(private_dir()).empty());
}

TEST_F(TempFiles, TheEndOfTheProgramRemovesThem) {
    register_path_commands();
    GuiFake gui;
    ASSERT_TRUE(tmp_file_name("end").has_value());
    // The stream stays open across the exit, so a file still in use must go too.
    std::optional<TmpFile> open = open_tmp_file("opn");
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(entries(private_dir()).size(), 2u);
    // Under the fake front end the exit arrives as an exception, which lets the test carry on and
    // look at the directory.
    try {
        cleanup_and_exit(0);
    } catch (const FakeExit&) {
    }
    EXPECT_TRUE(entries(private_dir()).empty());
}

// A terminating signal ends the program through the same way out: the
// signal is acted on at the next poll, and the end removes the files.
TEST_F(TempFiles, ATerminatingSignalRemovesThemToo) {
    register_path_commands();
    GuiFake gui;
    // Has to come before the raise: the default action of SIGTERM would end the test process
    // itself.
    signals_install();
    ASSERT_TRUE(tmp_file_name("trm").has_value());
    ASSERT_EQ(entries(private_dir()).size(), 1u);
    raise(SIGTERM);
    try {
        // The poll turns the noted signal into an ov_exit_request. Its code is handed to
        // cleanup_and_exit, as 128 + 15 = 143 for SIGTERM.
        poll_signals();
        ADD_FAILURE() << "the signal did not end the program";
    } catch (const ov_exit_request& request) {
        try {
            cleanup_and_exit(request.code);
        } catch (const FakeExit&) {
        }
    }
    EXPECT_EQ(gui.rec().exits, std::vector<int>{128 + SIGTERM});
    EXPECT_TRUE(entries(private_dir()).empty());
}

}  // namespace
