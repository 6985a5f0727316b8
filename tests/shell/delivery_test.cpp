// Delivery files: opening them, and telling file and program recipients
// from addresses.
#include "shell/delivery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "compat/env_guard.h"
#include "general/catalog.h"
#include "general/strfmt.h"
#include "shell/var_assign.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

// Reads from the first byte whatever position the open left, so the stream must allow reading. The
// flush comes before the rewind so that text just written is in the file when it is read back; a
// null write leaves the contents alone.
std::string contents_after(FILE* f, const char* write) {
    if (write) std::fputs(write, f);
    std::fflush(f);
    std::rewind(f);
    std::string out;
    // An int, since EOF must stay distinct from a byte of value 255.
    int c;
    while ((c = std::fgetc(f)) != EOF) out += static_cast<char>(c);
    return out;
}

TEST(Delivery, OpenUpdateHonoursItsMode) {
    ScratchDir dir;
    struct Case {
        const char* what;
        const char* mode;
        bool exists;
        const char* write;   // written after the open
        // Null differs from an empty string here: "r+" on a missing file succeeds and leaves "",
        // while "r" on a missing file gives no stream at all.
        const char* result;  // the file afterwards; null: the open fails
    };
    const Case cases[] = {
        {"w empties the file", "w", true, "new", "new"},
        {"w+ empties the file", "w+", true, "new", "new"},
        {"wb creates a file", "wb", false, "new", "new"},
        {"a appends", "a", true, "new", "oldnew"},
        {"ab+ appends", "ab+", true, "new", "oldnew"},
        {"r+ keeps the contents", "r+", true, nullptr, "old"},
        {"r+ creates a missing file", "r+", false, nullptr, ""},
        {"r reads", "r", true, nullptr, "old"},
        {"r does not create", "r", false, nullptr, nullptr},
        {"another mode", "x", true, nullptr, nullptr},
        {"a mode with more", "wq", true, nullptr, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh name for each case, so a file made by one case cannot be found by a later one
        // that expects it missing.
        const std::string path = dir.path() + "/f" + std::to_string(n++);
        // ScratchDir takes a name relative to its directory, so the directory and the slash are
        // cut off again: the fourth case writes "f3".
        if (c.exists) dir.write(path.substr(dir.path().size() + 1), "old");
        // Cleared first, so that a nonzero value after a refused open comes from this case and not
        // from an earlier call.
        errno = 0;
        FILE* f = open_update(path, c.mode);
        if (!c.result) {
            EXPECT_EQ(f, nullptr);
            EXPECT_NE(errno, 0);
            continue;
        }
        ASSERT_NE(f, nullptr);
        // A stream opened with plain "r" cannot be written, so its contents are checked through
        // the stream itself. The other modes get their text, and a null text becomes "", which
        // leaves the old contents of "r+" to be compared below.
        if (c.mode[0] == 'r' && !std::strchr(c.mode, '+'))
            EXPECT_EQ(contents_after(f, nullptr), c.result);
        else
            std::fputs(c.write ? c.write : "", f);
        // Closing writes out the buffered text; the comparison by path would miss it otherwise.
        std::fclose(f);
        EXPECT_EQ(ScratchDir::read(path), c.result);
        struct stat sb {};
        ASSERT_EQ(stat(path.c_str(), &sb), 0);
        // Only a file the open itself created must have mode 0600; the mode of an existing one was
        // settled by the setup.
        if (!c.exists) {
            EXPECT_EQ(sb.st_mode & 0777, 0600u);
        }
    }
}

// Gives the whole list one origin, which decides whether "+inbox" or "|cat" may name a file or
// program at all.
std::vector<Recipient> from(RecipientOrigin origin, std::initializer_list<const char*> addresses) {
    std::vector<Recipient> list;
    for (const char* a : addresses) list.push_back({a, origin});
    return list;
}

struct Sorted {
    std::vector<std::string> files;  // "|" before a program
    std::vector<std::string> addresses;
};

// Keeps the order of the result and does not sort, so the comparisons below pin the order too. A
// program's name comes without its bar, which is put back here: "cat" with is_pipe set becomes
// "|cat".
Sorted sorted(const FileRecipients& r) {
    Sorted s;
    for (const DeliveryFile& f : r.files) s.files.push_back((f.is_pipe ? "|" : "") + f.name);
    for (const Recipient& a : r.addresses) s.addresses.push_back(a.address);
    return s;
}

// The home variable points into a scratch directory, so "~/saved" and "+inbox" resolve to paths
// the tests can predict. FOLDER is given no value because the tests expect "+" names under Mail in
// that home.
class Recipients : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(set_var("home", "=", home_.path()), 0);
        ASSERT_EQ(mkdir((home_.path() + "/Mail").c_str(), 0700), 0);
        home_.write("Mail/joe", "");
        home_.write("Mail/inbox", "");
        // A directory where a folder file could be, for the tests of names that resolve to
        // something that is no file.
        ASSERT_EQ(mkdir((home_.path() + "/Mail/dir").c_str(), 0700), 0);
    }
    std::string h(const std::string& rest) const { return home_.path() + rest; }

    ScratchDir home_;
    EnvGuard env_{{"FOLDER", std::nullopt}};
};

TEST_F(Recipients, FilesAndProgramsComeOnlyFromTheUser) {
    using O = RecipientOrigin;
    struct Case {
        const char* what;
        std::vector<Recipient> list;
        // When true, a bare word from the user such as "saved" is a file name; it does not turn
        // entries from a message into files.
        bool all_files;
        std::vector<std::string> files, addresses;
    };
    // The near misses matter most: "/x=y" is a file although it has an equals sign, "~joe" has no
    // slash and stays an address, and " +new " loses its blanks before it is resolved.
    const Case cases[] = {
        {"a folder, an address and a program",
         from(O::user, {"+inbox", "joe@example.org", "|sort -u > x"}),
         false,
         {h("/Mail/inbox"), "|sort -u > x"},
         {"joe@example.org"}},
        {"a home path, an absolute path, a missing file",
         from(O::user, {"~/saved", "/tmp/out.log", " +new "}),
         false,
         {h("/saved"), "/tmp/out.log", h("/Mail/new")},
         {}},
        {"an X.400 address stays an address",
         from(O::user, {"/C=US/O=Example/S=Smith/", "/x=y"}),
         false,
         {"/x=y"},
         {"/C=US/O=Example/S=Smith/"}},
        {"a tilde without a path is an address", from(O::user, {"~joe"}), false, {}, {"~joe"}},
        {"every entry a file",
         from(O::user, {"saved", "|cat", "+inbox"}),
         true,
         {"saved", "|cat", h("/Mail/inbox")},
         {}},
        {"from a message everything is an address",
         from(O::message, {"|rm -rf ~", "/etc/passwd", "+inbox", "~/x/y"}),
         false,
         {},
         {"|rm -rf ~", "/etc/passwd", "+inbox", "~/x/y"}},
        {"from a message, even as Fcc",
         from(O::message, {"+inbox", "|cat"}),
         true,
         {},
         {"+inbox", "|cat"}},
        {"empty entries go", from(O::user, {"", " ", "a@b"}), false, {}, {"a@b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With RecordFolders::none each file must come from an entry itself, not from a copy kept
        // for an address.
        const Sorted s = sorted(file_recipients(c.list, c.all_files, RecordFolders::none));
        EXPECT_EQ(s.files, c.files);
        EXPECT_EQ(s.addresses, c.addresses);
    }
}

TEST_F(Recipients, NamesThatAreNoFilesArePrintedAndDropped) {
    GuiFake gui;
    const Sorted s = sorted(file_recipients(
        from(RecipientOrigin::user, {"+dir", "~nosuchuser/x", "a@b"}), false, RecordFolders::none));
    EXPECT_TRUE(s.files.empty());
    // One unusable name does not take the rest of the list with it.
    EXPECT_EQ(s.addresses, std::vector<std::string>{"a@b"});
    // The expected line is built from the same catalog entry, so a change of wording there does
    // not break the test.
    const std::string dir_line =
        str_format(win_catlookup(26641, __FILE__, __LINE__), h("/Mail/dir").c_str());
    EXPECT_NE(gui.rec().printed.find(dir_line + "\n"), std::string::npos) << gui.rec().printed;
    EXPECT_NE(gui.rec().printed.find("~nosuchuser/x: "), std::string::npos);
}

TEST_F(Recipients, AddressesCanKeepACopyInTheirFolder) {
    using O = RecipientOrigin;
    struct Case {
        const char* what;
        std::vector<Recipient> list;
        RecordFolders record;
        std::vector<std::string> files, addresses;
    };
    const Case cases[] = {
        {"an existing folder",
         from(O::user, {"Joe <joe@example.org>"}),
         RecordFolders::existing,
         {h("/Mail/joe")},
         {"Joe <joe@example.org>"}},
        {"a path-form address",
         from(O::user, {"host!joe"}),
         RecordFolders::existing,
         {h("/Mail/joe")},
         {"host!joe"}},
        {"a route and a comment",
         from(O::user, {"joe%relay@example.org (Joe)"}),
         RecordFolders::existing,
         {h("/Mail/joe")},
         {"joe%relay@example.org (Joe)"}},
        {"no folder yet: the address alone",
         from(O::user, {"ann@example.org"}),
         RecordFolders::existing,
         {},
         {"ann@example.org"}},
        {"no folder yet, with all folders",
         from(O::user, {"ann@example.org"}),
         RecordFolders::all,
         {h("/Mail/ann")},
         {"ann@example.org"}},
        {"a directory is no folder file",
         from(O::user, {"dir@example.org"}),
         RecordFolders::all,
         {},
         {"dir@example.org"}},
        {"from a message: a plain name",
         from(O::message, {"joe@example.org"}),
         RecordFolders::existing,
         {h("/Mail/joe")},
         {"joe@example.org"}},
        {"from a message: no path",
         from(O::message, {"../../etc/passwd@example.org"}),
         RecordFolders::all,
         {},
         {"../../etc/passwd@example.org"}},
        {"from a message: no prefix",
         from(O::message, {"~root@example.org", "..@x"}),
         RecordFolders::all,
         {},
         {"~root@example.org", "..@x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Sorted s = sorted(file_recipients(c.list, false, c.record));
        EXPECT_EQ(s.files, c.files);
        EXPECT_EQ(s.addresses, c.addresses);
    }
    EXPECT_EQ(join_addresses(from(O::user, {"a@b", "c@d"})), "a@b, c@d");
}

TEST_F(Recipients, DeliveryFilesOpenForAppendingAndProgramsReportTheirStatus) {
    home_.write("old", "before\n");
    const std::string piped = h("/piped");
    std::vector<DeliveryFile> files;
    files.emplace_back(h("/old"), false);
    files.emplace_back("~/new", false);
    // The redirection and the exit show that the text is run by a shell. The cat reads until the
    // stream is closed, and only then does the shell exit with 3.
    files.emplace_back("cat > '" + piped + "'; exit 3", true);
    files.emplace_back(h("/Mail/dir"), false);  // a directory: not opened
    GuiFake gui;
    // The count is of entries opened, not of entries given: the directory stays in the list with a
    // null stream, so callers must check each one.
    EXPECT_EQ(open_out_files(files), 3);
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_NE(files[i].stream, nullptr) << i;
        std::fputs("line\n", files[i].stream);
    }
    EXPECT_EQ(files[3].stream, nullptr);
    EXPECT_EQ(close_out_file(files[0]), 0);
    EXPECT_EQ(close_out_file(files[1]), 0);
    // This is a wait status, not the exit code, hence the macros. The close also waits for the
    // program, so the file it writes is complete when it is read below.
    const int status = close_out_file(files[2]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    // Closing an entry that was never opened counts as success.
    EXPECT_EQ(close_out_file(files[3]), 0);
    EXPECT_EQ(ScratchDir::read(h("/old")), "before\nline\n");
    EXPECT_EQ(ScratchDir::read(h("/new")), "line\n");
    EXPECT_EQ(ScratchDir::read(piped), "line\n");
    struct stat sb {};
    ASSERT_EQ(stat(h("/new").c_str(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0600u);

    // A program that cannot be found is refused at the open, before anything is written to it.
    DeliveryFile missing("no-such-program-x", true);
    EXPECT_EQ(open_out_file(missing, false), nullptr);
}

TEST(Delivery, AccessFollowsTheProcessIdentity) {
    struct stat sb {};
    errno = 0;
    EXPECT_EQ(check_access(nullptr, S_IWUSR), -1);
    EXPECT_EQ(errno, EINVAL);
    // With the process as owner, the owner bits decide for an ordinary user; the record is filled
    // in by hand and no file is involved.
    sb.st_uid = geteuid();
    sb.st_gid = getegid();
    sb.st_mode = S_IFREG | 0444;
    const int write = check_access(&sb, S_IWUSR);
    // Root may write without a write bit, but may execute only if some execute bit is set, and
    // 0444 has none.
    if (geteuid() == 0) {
        EXPECT_EQ(write, 0);
        EXPECT_EQ(check_access(&sb, S_IXUSR), -1);
    } else {
        EXPECT_EQ(write, -1);
        EXPECT_EQ(errno, EACCES);
    }
    sb.st_mode = S_IFREG | 0644;
    EXPECT_EQ(check_access(&sb, S_IRUSR | S_IWUSR), 0);
}

TEST(Delivery, TouchAndSize) {
    ScratchDir dir;
    const std::string path = dir.path() + "/t";
    EXPECT_EQ(touch_file(path), 0);
    EXPECT_EQ(ScratchDir::read(path), "");
    dir.write("t", "12345");
    // The second touch meets an existing file and must leave its five bytes in place, which the
    // size below confirms.
    EXPECT_EQ(touch_file(path), 0);
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(file_size(f), 5);
    std::fclose(f);
    EXPECT_EQ(file_size(nullptr), 0);
    // The parent directory is missing, and touching does not create it.
    EXPECT_EQ(touch_file(dir.path() + "/no/dir"), -1);
}

}  // namespace
