// The detach command over real mail: the parts Python's email package finds,
// the bytes it decodes, what munpack and reformime extract, damaged data,
// hostile names and the detach directory.
#include "msgs/cmds/detach.h"
#include "msgs/cmds/display_cmds.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "compat/process.h"
#include "general/strfmt.h"
#include "msgs/cmds/folder_open.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/cmds/uudecode_cmd.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_group.h"
#include "msgs/folder/msg_parts.h"
#include "msgs/folder_fixture.h"
#include "msgs/mime/attach_types.h"
#include "msgs/mime/header_words.h"
#include "msgs/mime/mime_params.h"
#include "msgs/mime/mime_types.h"
#include "msgs/python_mail.h"
#include "shell/cmdline.h"
#include "shell/init.h"
#include "shell/var_assign.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

// Every file below `dir`, as paths relative to it.
std::set<std::string> tree(const std::string& dir, const std::string& prefix = "") {
    // A directory that can't be opened gives an empty set, so a path that does not exist reads the
    // same as an empty directory.
    std::set<std::string> out;
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        out.insert(prefix + n);
        struct stat st {};
        // lstat does not follow links: a symbolic link to a directory is listed by name but not
        // entered, so the walk stays below `dir` and cannot loop.
        if (lstat((dir + "/" + n).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            for (const std::string& s : tree(dir + "/" + n, prefix + n + "/")) out.insert(s);
    }
    closedir(d);
    return out;
}

// Each test starts with the decoders, the attachment types and the `folder` variable set by SetUp,
// opens a mailbox with open(), then drives commands through run() and compares status, files and
// variables. Everything the tests write goes below dir_.
class Detach : public ::testing::Test {
protected:
    void SetUp() override {
        // Left empty when python3 is not found; the tests that need Python skip on that.
        python_ = find_tool("python3");
        msgs_install();
        register_detach_commands();
        install_detach_seams();
        install_attach_types_hooks();
        // The hook returns its result while decode_header_text fills an output argument, so this
        // lambda joins the two.
        mime_hooks().decode_header_value = [](std::string_view value) {
            std::string out;
            decode_header_text(value, false, out);
            return out;
        };
        mime_hooks().decode_param_value = decode_param_text;
        set_header_display_charset("UTF-8");
        init_state().library_dir = OV_SOURCE_LIB_DIR;
        init_state().attach_types_path = std::string(OV_SOURCE_LIB_DIR) + "/attach.typ";
        // Mail is only named here, not created. Tests that need it to exist beforehand make it
        // themselves; otherwise the detach command creates it together with detach.dir.
        ASSERT_EQ(set_var("folder", "=", dir_.path() + "/Mail"), 0);
        detach_dir_ = dir_.path() + "/Mail/detach.dir";
    }
    // Read-only is the default; a test that marks parts for deletion passes false.
    void open(const std::string& path, bool readonly = true) {
        folder_ = open_folder_path(path, readonly, nullptr);
        ASSERT_NE(folder_, nullptr);
    }
    int run(const std::string& line) { return cmd_line(line, nullptr); }

    GuiFake gui_;
    ScratchDir dir_;
    std::string python_;
    std::string detach_dir_;
    msg_folder* folder_ = nullptr;
};

// Every leaf Python finds is listed in its order with its type, name and
// decoded size, and extracts to exactly the bytes Python decodes.
TEST_F(Detach, PartsAndBytesAreThoseOfPython) {
    if (python_.empty()) GTEST_SKIP() << "python3 is not installed";
    const std::string mbox = dir_.path() + "/fixture.mbox";
    ASSERT_TRUE(make_python_mail(python_, {mbox}));
    const std::vector<PythonLeaf> expected = python_leaves(python_, mbox);
    ASSERT_GT(expected.size(), 25u);
    open(mbox);
    ASSERT_EQ(folder_->mf_group.msg_cnt, 12);
    // m counts from 1, as the command line and Python's records do, while message_parts and
    // list_parts take the index from 0, hence m - 1.
    for (int m = 1; m <= 12; ++m) {
        std::vector<const PythonLeaf*> leaves;
        for (const PythonLeaf& l : expected)
            if (l.msg == m) leaves.push_back(&l);
        std::optional<msg_parts> parts = message_parts(*folder_, m - 1);
        ASSERT_TRUE(parts);
        // The counts must agree before the lines are looked at, since the part numbers from Python
        // are used below as indexes into `lines`.
        ASSERT_EQ(parts->parts.size(), leaves.size()) << "message " << m;
        const std::vector<std::string> lines = list_parts(parts->parts, m - 1);
        for (const PythonLeaf* l : leaves) {
            const std::string what = str_format("message %d part %d", m, l->part);
            const std::string size =
                l->size == "-" ? lines[static_cast<size_t>(l->part)].substr(0, 0) : l->size;
            // The name column is 28 terminal columns wide; every name here
            // is of characters one column wide.
            const auto columns = static_cast<size_t>(std::count_if(
                l->name.begin(), l->name.end(), [](char c) { return (c & 0xc0) != 0x80; }));
            // Padding goes by columns, not bytes: UTF-8 continuation bytes were left out of the
            // count, so a two-byte letter takes one column. A name of 9 columns gets 19 blanks.
            // The min keeps a name longer than 28 from wrapping the unsigned subtraction round to
            // a huge count.
            const std::string name = l->name + std::string(28 - std::min<size_t>(28, columns), ' ');
            const std::string want =
                catalogue_text(24324, std::to_string(l->part).c_str(), name.c_str(),
                               l->type.c_str(), l->encoding.c_str(), size.c_str(), "-");
            // Where Python gives no size, just the type is looked for in the line, and the part is
            // neither compared in full nor extracted.
            if (l->size == "-") {
                EXPECT_TRUE(lines[static_cast<size_t>(l->part)].find(l->type) != std::string::npos)
                    << what;
                continue;
            }
            // The part number is the index as it stands, without subtracting one, so element 0 of
            // `lines` belongs to no part.
            EXPECT_EQ(lines[static_cast<size_t>(l->part)], want) << what;
            // The message and part numbers are both in the file name, so each extraction has a
            // file of its own.
            const std::string out = dir_.path() + str_format("/out-%d-%d", m, l->part);
            ASSERT_EQ(run(str_format("detach -part %d %d %s", l->part, m, out.c_str())), 0) << what;
            EXPECT_EQ(md5_hex(ScratchDir::read(out)), l->md5) << what;
        }
    }
}

// The same bytes as the two programs Debian's mail tools extract with.
TEST_F(Detach, BytesAreThoseOfMunpackAndReformime) {
    if (python_.empty()) GTEST_SKIP() << "python3 is not installed";
    const std::string munpack = find_tool("munpack");
    const std::string reformime = find_tool("reformime");
    // One of the two tools is enough to go on; each comparison below is guarded by its own check.
    if (munpack.empty() && reformime.empty()) GTEST_SKIP() << "neither munpack nor reformime";
    const std::string eml = dir_.path() + "/tools.eml";
    ASSERT_TRUE(make_python_mail(python_, {"--tools", eml}));
    const std::string message = ScratchDir::read(eml);
    // The folder needs a "From " line before the message and a line end after it. The outside
    // tools are given the message without these, so both sides decode the same bytes.
    open(dir_.write("tools.mbox",
                    "From ann@example.com Mon Jan  1 09:00:00 2024\n" + message + "\n"));
    // Part n stands at index n - 1. The first part has no name, and the empty string keeps its
    // place so that the length of the list is also the number of parts.
    const std::vector<std::string> names = {"", "pixel.png", "blob.bin", "doc.pdf"};
    // This writes the named parts into the detach directory, where the munpack comparison further
    // down reads them.
    ASSERT_EQ(run("detach -all 1"), 0);
    if (!reformime.empty()) {
        // Covers all four parts, the unnamed one too, because parts are addressed by number here.
        // Part 2, for instance, is section 1.2 to reformime, which reads the message from its
        // standard input and writes the section to its standard output.
        for (size_t n = 1; n <= names.size(); ++n) {
            const ToolRun r = run_tool({reformime, "-e", "-s", "1." + std::to_string(n)}, message);
            ASSERT_EQ(r.status, 0);
            const std::string ours = dir_.path() + str_format("/reformime-%zu", n);
            ASSERT_EQ(run(str_format("detach -part %zu 1 %s", n, ours.c_str())), 0);
            EXPECT_EQ(md5_hex(ScratchDir::read(ours)), md5_hex(r.output)) << "part " << n;
        }
    }
    if (!munpack.empty()) {
        // munpack gets a directory of its own, since it writes files under the same names as the
        // detach command.
        const std::string out = dir_.path() + "/munpack";
        ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
        ASSERT_EQ(run_tool({munpack, "-q", "-C", out, eml}, "").status, 0);
        // Starts at 1 to pass over the unnamed part, for which there is no file name to compare
        // by.
        for (size_t n = 1; n < names.size(); ++n)
            EXPECT_EQ(md5_hex(ScratchDir::read(detach_dir_ + "/" + names[n])),
                      md5_hex(ScratchDir::read(out + "/" + names[n])))
                << names[n];
    }
}

// A damaged base64 part gives every byte that can be decoded, and the
// count of the damage is told.
TEST_F(Detach, DamagedBase64GivesWhatItCan) {
    if (python_.empty()) GTEST_SKIP() << "python3 is not installed";
    const std::string mbox = dir_.path() + "/damaged.mbox";
    ASSERT_TRUE(make_python_mail(python_, {"--damaged", mbox}));
    std::string text = ScratchDir::read(mbox);
    // Taken while the mailbox is still whole: these digests are what the damaged copy has to match
    // after decoding.
    const std::vector<PythonLeaf> clean = python_leaves(python_, mbox);
    ASSERT_EQ(clean.size(), 2u);
    // Junk within two lines of the encoded data; the characters around
    // it still decode.
    const size_t data = text.find("AAECAwQF");
    ASSERT_NE(data, std::string::npos);
    text.insert(data + 100, "*");
    // This offset counts the "*" already inserted, so the junk lands at 299 in the undamaged text.
    // One character and two make the 3 that the report must mention.
    text.insert(data + 300, "!!");
    open(dir_.write("damaged.mbox", text));
    const std::string out = dir_.path() + "/hurt";
    // Damage alone does not fail the command: the status is still 0 and the trouble is told in the
    // report.
    ASSERT_EQ(run("detach -part 2 1 " + out), 0);
    EXPECT_EQ(md5_hex(ScratchDir::read(out)), clean[1].md5) << "every byte is there";
    EXPECT_NE(reported(gui_).find("3"), std::string::npos) << reported(gui_);
    EXPECT_NE(reported(gui_).find("error"), std::string::npos) << reported(gui_);
}

// Names from the message never lead outside the detach directory, and no
// program runs while parts are written.
TEST_F(Detach, HostileNamesStayInsideTheDetachDirectory) {
    // `sent` is the name as the message gives it, `file` the name expected in the detach
    // directory.
    struct Case {
        std::string sent;
        std::string file;
    };
    // Directories in front are cut off, a leading dot becomes an underscore, a line end becomes a
    // blank, and a name of 5000 characters is held to 255. In the last case "$", "(" and ")" each
    // turn into an underscore while the blank stays, giving "__touch pwned_".
    const Case cases[] = {
        {"../../x", "x"},          {"/etc/passwd-copy", "passwd-copy"},
        {".profile", "_profile"},  {"a/../../b", "b"},
        {"|cmd", "_cmd"},          {std::string(5000, 'n'), std::string(255, 'n')},
        {"new\nline", "new line"}, {"$(touch pwned)", "__touch pwned_"},
    };
    std::string body =
        "From ann@example.com Mon Jan  1 09:00:00 2024\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=b\n\n";
    for (const Case& c : cases) {
        std::string quoted;
        for (char ch : c.sent) quoted += ch == '\n' ? std::string("\\n") : std::string(1, ch);
        // A name with a line end comes in an RFC 2231 value.
        const std::string param = c.sent.find('\n') != std::string::npos
                                      ? "filename*=us-ascii''new%0Aline"
                                      : "filename=\"" + quoted + "\"";
        // The line end before a boundary belongs to the boundary, not to the part, so each file
        // must hold "data" with no line end after it.
        body += "--b\nContent-Type: application/octet-stream\nContent-Disposition: attachment; " +
                param + "\n\ndata\n";
    }
    body += "--b--\n";
    open(dir_.write("hostile.mbox", body));
    // Being static, the counter can be used by the runner without a capture. Its initializer runs
    // once in a process, so the assignment below sets it back if the test is repeated.
    static int programs = 0;
    programs = 0;
    // Stands in for the real runner: it counts the call and starts nothing, so even a command that
    // got through would only show up in the count.
    process_set_runner([](const std::vector<std::string>&, const run_options&) {
        ++programs;
        return run_result{};
    });
    // The snapshot follows the writing of the mailbox, so that file does not count as made by the
    // command.
    const std::set<std::string> before = tree(dir_.path());
    ASSERT_EQ(run("detach -all 1"), 0);
    process_set_runner(nullptr);
    EXPECT_EQ(programs, 0);
    std::set<std::string> made;
    for (const std::string& f : tree(dir_.path()))
        if (!before.count(f)) made.insert(f);
    // The whole scratch tree is compared, not just the detach directory. Two levels up from
    // Mail/detach.dir is the scratch directory itself, so "../../x" followed literally would
    // appear as "x" and break the equality.
    std::set<std::string> want{"Mail", "Mail/detach.dir"};
    for (const Case& c : cases) want.insert("Mail/detach.dir/" + c.file);
    EXPECT_EQ(made, want);
    struct stat st {};
    ASSERT_EQ(stat(detach_dir_.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: the new directory is open to
    // its owner alone, and the files below are 0600.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const Case& c : cases) {
        ASSERT_EQ(stat((detach_dir_ + "/" + c.file).c_str(), &st), 0) << c.file;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << c.file;
        EXPECT_EQ(ScratchDir::read(detach_dir_ + "/" + c.file), "data") << c.file;
    }
}

// With the detach directory writable by others, the part must go to tmpdir instead; once it is
// private again, a link waiting under the part's name must make the command fail.
TEST_F(Detach, TheDetachDirectoryMustBePrivate) {
    const std::string mbox = dir_.write(
        "one.mbox",
        "From ann@example.com Mon Jan  1 09:00:00 2024\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: image/gif; name=a.gif\n"
        "Content-Transfer-Encoding: base64\n\nR0lG\n--b--\n");
    open(mbox);
    ASSERT_EQ(mkdir((dir_.path() + "/Mail").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(detach_dir_.c_str(), 0700), 0);
    // mkdir's mode is cut by the umask, so chmod is needed to be sure that the directory really is
    // writable by others.
    ASSERT_EQ(chmod(detach_dir_.c_str(), 0777), 0);
    const std::string tmp = dir_.path() + "/tmp";
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    ASSERT_EQ(set_var("tmpdir", "=", tmp), 0);
    ASSERT_EQ(run("detach -part 1 1"), 0);
    EXPECT_EQ(ScratchDir::read(tmp + "/a.gif"), "GIF") << "others may write into the other";
    EXPECT_EQ(tree(detach_dir_).size(), 0u);

    // The rest of the test concerns detach_dir_ itself, where the link is planted, so the earlier
    // fallback to tmpdir must no longer hold.
    clear_detach_dir();
    ASSERT_EQ(chmod(detach_dir_.c_str(), 0700), 0);
    // A symbolic link planted where the part goes is not written through.
    const std::string victim = dir_.write("victim", "keep me");
    ASSERT_EQ(symlink(victim.c_str(), (detach_dir_ + "/a.gif").c_str()), 0);
    // The status and the file are both checked: a refusal that came after the target had been
    // truncated would still return -1.
    EXPECT_EQ(run("detach -part 1 1"), -1);
    EXPECT_EQ(ScratchDir::read(victim), "keep me");
}

TEST_F(Detach, OptionsAndTheirErrors) {
    // Message 1 has an unnamed text part and a named, encoded picture; message 2 has no parts. The
    // folder is opened for writing because -delete and -undelete are tried below.
    open(dir_.write("one.mbox",
                    "From ann@example.com Mon Jan  1 09:00:00 2024\nMIME-Version: 1.0\n"
                    "Content-Type: multipart/mixed; boundary=b\n\n--b\n\nhello\n--b\n"
                    "Content-Type: image/gif; name=a.gif\nContent-Transfer-Encoding: base64\n"
                    "Content-Description: a picture\n\nR0lG\n--b--\n\n"
                    "From bob@example.com Tue Jan  2 09:00:00 2024\nSubject: plain\n\nno parts\n"),
         false);
    struct Case {
        const char* line;
        int status;
    };
    // Missing values, numbers out of range, options that exclude each other and surplus words must
    // all fail. "detach -list 2" fails because message 2 has no parts, while the same option
    // succeeds on message 1.
    const Case cases[] = {
        {"detach -part", -1},
        {"detach -part 0 1", -1},
        {"detach -part x 1", -1},
        {"detach -part 1 -part 2 1", -1},
        {"detach -name", -1},
        {"detach -code", -1},
        {"detach -type", -1},
        {"detach -bogus 1", -1},
        {"detach -all -name a 1", -1},
        {"detach -all -type x 1", -1},
        {"detach -interactive -part 1 1", -1},
        {"detach -part 9 1", -1},
        {"detach -name nothing.gif 1", -1},
        {"detach -info", -1},
        {"detach -info type", -1},
        {"detach -part 1 1 a b", -1},
        {"detach -part 2 -info type v 1 extra", -1},
        {"detach -part 2 -info bogus v 1", -1},
        {"detach -list 2", -1},
        {"detach -rehash", 0},
        {"detach -part 2 -list 1", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.line), c.status) << c.line;

    ASSERT_EQ(run("detach -part 2 -info description v 1"), 0);
    EXPECT_STREQ(get_var("v"), "a picture");
    ASSERT_EQ(run("detach -part 2 -info size v 1"), 0);
    // The size is that of the decoded part, 3 bytes, not of the 4 encoded characters.
    EXPECT_STREQ(get_var("v"), "3");
    ASSERT_EQ(run("detach -info parts-list v 1"), 0);
    // Each part number has a blank before it, the first one included.
    EXPECT_STREQ(get_var("v"), " 1 2");
    ASSERT_EQ(run("detach -name a.gif -info type v 1"), 0);
    EXPECT_STREQ(get_var("v"), "image/gif");

    // Deletion is only a mark at this stage: the pruning state reports it, and -undelete takes it
    // back to "none".
    ASSERT_EQ(run("detach -part 2 -delete 1"), 0);
    ASSERT_EQ(run("detach -part 2 -info pruning v 1"), 0);
    EXPECT_STREQ(get_var("v"), "to-be-deleted");
    ASSERT_EQ(run("detach -part 2 -undelete 1"), 0);
    ASSERT_EQ(run("detach -part 2 -info pruning v 1"), 0);
    EXPECT_STREQ(get_var("v"), "none");

    // The word after the list names the part, which goes to the detach
    // directory; a part without a name of its own gets one made up.
    ASSERT_EQ(run("detach 1 a.gif"), 0);
    EXPECT_EQ(ScratchDir::read(detach_dir_ + "/a.gif"), "GIF");
    ASSERT_EQ(run("detach -part 1 1"), 0);
    EXPECT_EQ(ScratchDir::read(detach_dir_ + "/message1.part1.txt"), "hello");
    // -code none writes the part as it stands.
    const std::string raw = dir_.path() + "/raw";
    ASSERT_EQ(run("detach -part 2 -code none 1 " + raw), 0);
    EXPECT_EQ(ScratchDir::read(raw), "R0lG");
    // A message without parts is shown.
    gui_.rec().printed.clear();
    ASSERT_EQ(run("detach -all 2"), 0);
    EXPECT_NE(gui_.rec().printed.find("no parts"), std::string::npos);
}

// uudecode replaces a Macintosh file it decodes by the file's data fork.
TEST_F(Detach, UudecodeUnwrapsMacintoshFiles) {
    if (python_.empty()) GTEST_SKIP() << "python3 is not installed";
    // These 10 bytes are the data fork, the only content that may be left at the end. The resource
    // fork below is there to be dropped.
    const std::string data = dir_.write("data", "ten bytes!");
    const std::string resource = dir_.write("resource", "dropped");
    const std::string packed = dir_.path() + "/packed";
    ASSERT_EQ(run_tool({python_, std::string(OV_TEST_DATA_DIR) + "/mac/mac_pack.py", "macbinary",
                        "Read Me", data, resource, packed},
                       "")
                  .status,
              0);
    // A uuencoded line carries at most 45 bytes, so the file is cut into pieces of that length:
    // 100 bytes would give lines of 45, 45 and 10. The lone backquote is the line of length zero
    // that comes before "end".
    const ToolRun uu = run_tool({python_, "-c",
                                 "import binascii,sys\n"
                                 "d=open(sys.argv[1],'rb').read()\n"
                                 "print('begin 644 readme.bin')\n"
                                 "for i in range(0,len(d),45): "
                                 "sys.stdout.write(binascii.b2a_uu(d[i:i+45]).decode())\n"
                                 "print('`\\nend')\n",
                                 packed},
                                "");
    ASSERT_EQ(uu.status, 0);
    open(dir_.write("uu.mbox", "From ann@example.com Mon Jan  1 09:00:00 2024\nSubject: mac\n\n" +
                                   uu.output + "\n"));
    const std::string out = dir_.path() + "/out";
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    ASSERT_EQ(set_var("detach_dir", "=", out), 0);
    // The command function is called directly, so the argument vector is built by hand, with the
    // count of 4 including the command's own name. After -f comes the variable that receives the
    // path of the file.
    strvec argv{"uudecode", "-f", "names", "1"};
    msg_group group;
    ASSERT_EQ(ov_uudecode(4, argv, &group), 0) << reported(gui_);
    // Equality with a single name shows two things: no readme.bin is left behind, and the result
    // takes its name from the Macintosh header and not from the "begin" line.
    EXPECT_EQ(tree(out), (std::set<std::string>{"Read Me.txt"}));
    EXPECT_EQ(ScratchDir::read(out + "/Read Me.txt"), "ten bytes!");
    EXPECT_STREQ(get_var("names"), (out + "/Read Me.txt").c_str());
}

}  // namespace

namespace {

// The viewers a message's reading started, by the base names of their files.
std::vector<std::string>& viewed() {
    // A static inside the function lets the runner, which captures nothing, and the test share one
    // list. The test empties it before each row.
    static std::vector<std::string> files;
    return files;
}

}  // namespace

// Reading a message in the windows shows, each with its viewer, the parts
// whose types autodisplay names; on the terminal, or without the variable,
// none.  A message without parts is read without a word.
TEST_F(Detach, ReadingInTheWindowsShowsThePartsAutodisplayNames) {
    // Only these two types have a viewer in the file. It takes the place of the library's list
    // that SetUp named, and is loaded by the reload below once the variable is set.
    const std::string types = dir_.write("types", "TYPE\timage/png\t\"view %s\"\tNone\n"
                                                   "TYPE\tapplication/pdf\t\"view %s\"\tNone\n");
    ASSERT_EQ(set_var("attach_types", "=", types), 0);
    reload_attach_types();
    register_display_commands();
    // Message 1 mixes the two types that have viewers with a plain text part and an attachment
    // that declares no type. Message 2 has no parts.
    open(dir_.write("parts.mbox",
                    "From ann@example.com Mon Jan  1 09:00:00 2024\nMIME-Version: 1.0\n"
                    "Content-Type: multipart/mixed; boundary=b\n\n"
                    "--b\nContent-Type: text/plain\n\nHello.\n"
                    "--b\nContent-Type: image/png; name=pic.png\nContent-Transfer-Encoding: base64\n\niVBORw0K\n"
                    "--b\nContent-Type: application/pdf; name=doc.pdf\n\n%PDF-1.4\n"
                    "--b\nContent-Disposition: attachment; filename=untyped.bin\n\nbytes\n"
                    "--b--\n"
                    "From bob@example.com Mon Jan  1 10:00:00 2024\nSubject: plain\n\nNo parts.\n"));
    process_set_runner([](const std::vector<std::string>& argv, const run_options&) {
        // The viewer's last argument is the path of the part's file, cut here to what follows the
        // last slash. Without a slash, rfind gives npos, and adding 1 wraps to 0, which keeps the
        // whole word.
        if (!argv.empty()) viewed().push_back(argv.back().substr(argv.back().rfind('/') + 1));
        // Answering that the program started keeps the display from taking the viewer for one that
        // failed.
        return run_result{.started = true};
    });
    struct Row {
        const char* autodisplay;   // nullptr: unset
        FrontEndKind kind;
        const char* message;
        std::vector<std::string> shown;
    };
    // Types match without regard to case and may be separated by commas, blanks or tabs. The
    // viewers follow the order of the parts, not of the variable: the fourth row names the PDF
    // first and still expects pic.png first. "text/plain2" must not match the text/plain part by
    // its beginning.
    const Row rows[] = {
        {nullptr, FrontEndKind::windows, "1", {}},
        {"image/png", FrontEndKind::windows, "1", {"pic.png"}},
        {"IMAGE/PNG,application/pdf", FrontEndKind::windows, "1", {"pic.png", "doc.pdf"}},
        {" application/pdf\timage/png ", FrontEndKind::windows, "1", {"pic.png", "doc.pdf"}},
        {"application/octet-stream text/plain2", FrontEndKind::windows, "1", {}},
        {"image/png", FrontEndKind::terminal, "1", {}},
        {"image/png", FrontEndKind::windows, "2", {}},
    };
    for (const Row& r : rows) {
        // The variable outlives a row, so a row without a value has to unset it explicitly.
        if (r.autodisplay) ASSERT_EQ(set_var("autodisplay", "=", r.autodisplay), 0);
        else (void)unset_var(OptionListId::set_options, "autodisplay");
        gui_.rec().kind = r.kind;
        gui_.rec().boxes.clear();
        viewed().clear();
        EXPECT_EQ(run(std::string("print ") + r.message), 0) << r.autodisplay;
        EXPECT_EQ(viewed(), r.shown) << (r.autodisplay ? r.autodisplay : "(unset)") << " message " << r.message;
        // Reading must raise no message box in any row. The text streamed after the check is
        // evaluated only if the check fails, so front() is not called on an empty list.
        EXPECT_TRUE(gui_.rec().boxes.empty()) << gui_.rec().boxes.front().text;
    }
    // The runner and the front end kind are put back so that later tests do not inherit them.
    process_set_runner(nullptr);
    gui_.rec().kind.reset();
}
