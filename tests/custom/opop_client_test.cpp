// The O-POP client verbs against the test O-POP server
// (tests/syncstore/opop_server.py), started for each test on a free port
// of 127.0.0.1 with its files in the test's scratch directory.
#include "custom/opop_client.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "custom/custom_install.h"
#include "msgs/cmds/msgs_install.h"
#include "shell/engine_main.h"
#include "shell/option_list.h"
#include "shell/refresh.h"
#include "shell/var_assign.h"
#include "shell/var_desc.h"
#include "shell/vartab.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"
#include "support/test_util.h"

namespace {

const std::string server_script =
    std::string(OV_SOURCE_LIB_DIR) + "/../tests/syncstore/opop_server.py";

// Runs the server script as a child process for as long as the object lives. The constructor waits
// for the port, so once it returns port() is usable, or 0 when the server did not come up. The
// destructor kills the child and reaps it. The scratch directory must outlive the server, since
// only its path is kept; the tests therefore declare it first.
class OpopServer {
public:
    OpopServer(const ScratchDir& dir, std::vector<std::string> extra) : dir_(dir.path()) {
        // The constructor removes this file again at its end.
        // PreferencesAreSourcedOnlyFromAPrefAnswer starts two servers one after the other in the
        // same directory, and a port left by the first would be taken for the port of the second.
        const std::string portfile = dir_ + "/port";
        std::vector<std::string> argv = {find_tool("python3"),
                                         server_script,
                                         dir_ + "/maildrop",
                                         portfile,
                                         "--user",
                                         "tester",
                                         "--password",
                                         "s3cret",
                                         "--log",
                                         log_path()};
        // The options of the single test come after the fixed ones.
        argv.insert(argv.end(), extra.begin(), extra.end());
        pid_ = ::fork();
        // The child must not return into the test. If execv fails, _exit ends it without running
        // the exit handlers or writing out the buffered output it inherited from the test program.
        if (pid_ == 0) {
            std::vector<char*> args;
            args.reserve(argv.size() + 1);
            // The pointers lead into the strings of argv, which stay alive and unchanged until
            // execv has replaced the process.
            for (std::string& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        // The server writes its port once it listens.
        for (int i = 0; i < 400 && port_ == 0; ++i) {
            // Up to 400 tries of 25 ms give the server about ten seconds. If it dies early the
            // wait runs to its end and port_ stays 0, which point_at reports as a failure.
            std::string text = ScratchDir::read(portfile);
            if (!text.empty())
                port_ = std::stoi(text);
            else
                ::usleep(25000);
        }
        ::unlink(portfile.c_str());
    }
    ~OpopServer() {
        // A failed fork leaves -1 here, and kill with -1 would signal every process the user may
        // signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would kill and wait for the same process a second time.
    OpopServer(const OpopServer&) = delete;
    OpopServer& operator=(const OpopServer&) = delete;

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] std::string log_path() const { return dir_ + "/server.log"; }
    [[nodiscard]] std::string log() const { return ScratchDir::read(log_path()); }
    // What the client sent, one line each.
    [[nodiscard]] std::string sent() const {
        // Keeps the log lines marked "C: " and cuts those three characters, so "C: OHAV" becomes
        // "OHAV". With the server's own lines gone, a test can search for several client lines in
        // a row.
        std::string out;
        for (const std::string& line : lines_of(log()))
            if (line.starts_with("C: ")) out += line.substr(3) + "\n";
        return out;
    }

private:
    std::string dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// oynchost and realname are exported to the environment, which outlives
// the engine record: each test leaves it as it found it.
class OpopClient : public ::testing::Test {
protected:
    // Cleared beforehand too, since the shell that runs the tests may have set them.
    void SetUp() override {
        ::unsetenv("OYNCHOST");
        ::unsetenv("NAME");
    }
    void TearDown() override {
        ::unsetenv("OYNCHOST");
        ::unsetenv("NAME");
        ::unsetenv("MAILHOST");
        ::unsetenv("PASSWD");
    }
};

// The engine pointed at the server: oynchost, user and the remembered
// password.
void point_at(const OpopServer& s) {
    // A failed ASSERT leaves only this function. The calling test goes on, with the failure
    // recorded.
    ASSERT_GT(s.port(), 0);
    ASSERT_EQ(set_var("oynchost", "=", "127.0.0.1:" + std::to_string(s.port())), 0);
    ASSERT_EQ(set_var("user", "=", "tester"), 0);
    // Must match the --password the server was started with.
    pop_state().pop_password = "s3cret";
}

// The engine with its commands (source, saveopts) registered.
void with_commands() {
    // The installs come before the loop, which can run only the rows registered by then.
    msgs_install();
    custom_install();
    register_engine_commands();
    for (void (*rows)() : startup_seams().register_commands) rows();
}

// Joins the printed text and the texts of the message boxes, so a test finds a message whichever
// way it reached the user.
std::string shown(GuiFake& gui) {
    std::string all = gui.rec().printed;
    for (const GuiRecord::Box& b : gui.rec().boxes) all += b.text + "\n";
    return all;
}

std::vector<std::string> files_in(const std::string& dir) {
    // The iterator gives names in no fixed order, hence the sort before they are compared. It also
    // gives hidden names, so a temporary file left behind would show up in the list.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The two sides of a configuration transfer, with OVLIB pointing at the local one while the object
// lives. scratch must stay the first member, because the other two are built from its path. Tests
// create this before the OpopServer, so the server is stopped before the directories go.
struct LibraryDirs {
    ScratchDir scratch;
    std::string served;  // the server's copies
    std::string local;   // $OVLIB
    LibraryDirs() : served(scratch.path() + "/served"), local(scratch.path() + "/lib") {
        std::filesystem::create_directory(served);
        std::filesystem::create_directory(local);
        ::setenv("OVLIB", local.c_str(), 1);
    }
    ~LibraryDirs() { ::unsetenv("OVLIB"); }
};

// Covers a file that is replaced (system.rc), one that is new (attach.typ) and one only the client
// has (variable).
TEST_F(OpopClient, OgetReplacesTheFilesTheServerSendsAndLinesOfDotsComeThrough) {
    GuiFake gui;
    LibraryDirs d;
    (void)d.scratch.write("served/system.rc", "# version 2\n.x\n..\nset a=1\n");
    (void)d.scratch.write("served/attach.typ", "text/plain txt\n");
    (void)d.scratch.write("lib/system.rc", "# version 1\r\nold\n");
    (void)d.scratch.write("lib/variable", ".hidden first line\n");
    OpopServer s(d.scratch, {"--library", d.served});
    point_at(s);
    EXPECT_EQ(mail_report(opop_get_config_files()), 0) << shown(gui);
    // The lines ".x" and ".." must neither end the file early nor gain or lose a dot on the way.
    EXPECT_EQ(ScratchDir::read(d.local + "/system.rc"), "# version 2\n.x\n..\nset a=1\n");
    EXPECT_EQ(ScratchDir::read(d.local + "/attach.typ"), "text/plain txt\n");
    // The server has no file named variable, so the local one is left in place.
    EXPECT_EQ(files_in(d.local), (std::vector<std::string>{"attach.typ", "system.rc", "variable"}));
    // OHAV told the server the first lines, the one beginning "." stuffed.
    EXPECT_NE(s.sent().find("OHAV\n# version 1\n..hidden first line\n.\n"), std::string::npos)
        << s.sent();
    EXPECT_EQ(s.log().find("s3cret"), std::string::npos);
}

TEST_F(OpopClient, AnEmptyLibrarySendsOnlyTheEndOfTheList) {
    GuiFake gui;
    LibraryDirs d;
    OpopServer s(d.scratch, {"--library", d.served});
    point_at(s);
    EXPECT_EQ(mail_report(opop_get_config_files()), 0) << shown(gui);
    // With no files to name, OHAV still needs the closing dot before OGET can follow.
    EXPECT_NE(s.sent().find("OHAV\n.\nOGET\n"), std::string::npos) << s.sent();
}

TEST_F(OpopClient, ANameThatLeavesTheLibraryIsRefusedAndNothingOutsideIsWritten) {
    GuiFake gui;
    LibraryDirs d;
    const std::string text = d.scratch.write("payload", "echo owned\n");
    // Every name is served with the same text, so only the name can decide between refusal and
    // writing. Refused files do not stop the transfer: "good" comes last and still arrives, and
    // the result is 0.
    OpopServer s(d.scratch, {"--serve", "../escape=" + text, "--serve", "/tmp/abs=" + text,
                             "--serve", ".hidden=" + text, "--serve", "good=" + text});
    point_at(s);
    EXPECT_EQ(mail_report(opop_get_config_files()), 0) << shown(gui);
    // The library is a direct child of the scratch directory, so "../escape" would land exactly
    // here.
    EXPECT_FALSE(std::filesystem::exists(d.scratch.path() + "/escape"));
    EXPECT_EQ(files_in(d.local), (std::vector<std::string>{"good"}));
    EXPECT_EQ(ScratchDir::read(d.local + "/good"), "echo owned\n");
    EXPECT_NE(shown(gui).find("../escape"), std::string::npos) << shown(gui);
}

TEST_F(OpopClient, ATransferCutShortLeavesTheOldFile) {
    GuiFake gui;
    LibraryDirs d;
    (void)d.scratch.write("served/system.rc", "new 1\nnew 2\nnew 3\n");
    (void)d.scratch.write("lib/system.rc", "old\n");
    ::chmod((d.local + "/system.rc").c_str(), 0640);
    OpopServer s(d.scratch, {"--library", d.served, "--cut-oget", "2"});
    point_at(s);
    EXPECT_EQ(mail_report(opop_get_config_files()), -1);
    // The old text can survive only if the new lines are not written straight over the file as
    // they come in.
    EXPECT_EQ(ScratchDir::read(d.local + "/system.rc"), "old\n");
    EXPECT_EQ(files_in(d.local), (std::vector<std::string>{"system.rc"}));  // no partial file left
    EXPECT_NE(shown(gui).find("Error receiving configuration files"), std::string::npos)
        << shown(gui);
}

TEST_F(OpopClient, AReplacedFileKeepsItsMode) {
    GuiFake gui;
    LibraryDirs d;
    (void)d.scratch.write("served/system.rc", "new\n");
    (void)d.scratch.write("lib/system.rc", "old\n");
    ::chmod((d.local + "/system.rc").c_str(), 0640);
    OpopServer s(d.scratch, {"--library", d.served});
    point_at(s);
    ASSERT_EQ(mail_report(opop_get_config_files()), 0) << shown(gui);
    struct stat st {};
    ASSERT_EQ(::stat((d.local + "/system.rc").c_str(), &st), 0);
    // 0640 is not what a new file gets under the common umask of 022, so a replacement that did
    // not carry the mode over would be noticed. The mask drops the file type bits.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(OpopClient, OwhoSetsTheRealNameReadOnlyAndAnEmptyNameChangesNothing) {
    GuiFake gui;
    // The read-only flag looked up below is kept in the variable's description, so the
    // descriptions are loaded first.
    ASSERT_GE(load_var_descriptions(std::string(OV_SOURCE_LIB_DIR) + "/variable"), 0);
    ScratchDir dir;
    {
        OpopServer s(dir, {"--realname", "Ada Lovelace"});
        point_at(s);
        // Host and user are left empty, so they come from the oynchost and user variables that
        // point_at set.
        EXPECT_EQ(mail_report(opop_get_realname({}, {}, "s3cret", 0)), 0) << shown(gui);
        ASSERT_NE(get_var("realname"), nullptr);
        EXPECT_STREQ(get_var("realname"), "Ada Lovelace");
        VariableInfo* info = find_var_info("realname");
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(info->flags & VAR_READONLY);
    }
    ScratchDir dir2;
    // This server is given no real name. The call still succeeds, and the name from the first
    // server stays.
    OpopServer s(dir2, {});
    point_at(s);
    EXPECT_EQ(mail_report(opop_get_realname({}, {}, "s3cret", 0)), 0);
    EXPECT_STREQ(get_var("realname"), "Ada Lovelace");
}

TEST_F(OpopClient, PreferencesAreSourcedOnlyFromAPrefAnswer) {
    GuiFake gui;
    with_commands();
    ScratchDir dir;
    const std::string prefs = dir.write("prefs", "set opop_pref_test=fetched\n");
    {
        // An answer that is not a preferences answer must fail without being sourced, and must not
        // count as fetched.
        OpopServer s(dir, {"--prefs-reply", "Nothing here"});
        point_at(s);
        EXPECT_EQ(mail_report(opop_get_prefs(nullptr)), -1);
        EXPECT_EQ(get_var("opop_pref_test"), nullptr);
        EXPECT_FALSE(opop_prefs_fetched());
    }
    OpopServer s(dir, {"--prefs", prefs});
    point_at(s);
    EXPECT_EQ(mail_report(opop_get_prefs(nullptr)), 0) << shown(gui);
    ASSERT_NE(get_var("opop_pref_test"), nullptr);
    EXPECT_STREQ(get_var("opop_pref_test"), "fetched");
    EXPECT_TRUE(opop_prefs_fetched());
}

TEST_F(OpopClient, SavedPreferencesReachTheServerWhole) {
    GuiFake gui;
    with_commands();
    ScratchDir dir;
    const std::string prefs = dir.path() + "/saved";
    // A value longer than one 511-byte block.
    const std::string long_value(1500, 'v');
    // 1500 bytes take up parts of at least three such blocks, so a byte lost or doubled where two
    // blocks meet would make the search below fail.
    ASSERT_EQ(set_var("opop_save_test", "=", long_value), 0);
    // The file does not exist yet; the server creates it from what the client saves.
    OpopServer s(dir, {"--prefs", prefs});
    point_at(s);
    EXPECT_EQ(mail_report(opop_save_prefs()), 0) << shown(gui);
    const std::string saved = ScratchDir::read(prefs);
    EXPECT_NE(saved.find(long_value), std::string::npos) << saved;
    EXPECT_NE(shown(gui).find("Saved preferences on server."), std::string::npos);
}

TEST_F(OpopClient, OpenFailuresSayWhatFailedAndNeverShowThePassword) {
    GuiFake gui;
    ScratchDir dir;
    OpopServer s(dir, {});
    ASSERT_GT(s.port(), 0);
    const std::string at = "127.0.0.1:" + std::to_string(s.port());
    struct Case {
        std::string host, user, password, expect;
    } cases[] = {
        {at, "tester", "wrong-Pa55", "You did not enter the correct password"},
        {at, "tester", "", "Could not determine password"},
        {"", "tester", "x", "Address of server not set"},
        {std::string(300, 'h') + ":1", "tester", "x", "Address of server is too long"},
        // Port 0 is the default port.
        {"127.0.0.1:0", "tester", "x", "at port 15232"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        // Both places that shown() reads are emptied, so a message from the case before cannot
        // satisfy this one.
        gui.rec().printed.clear();
        gui.rec().boxes.clear();
        // Set before each open, so that the refused password is seen to clear it.
        mail_check_clock().login_verified = true;
        EXPECT_EQ(mail_report(opop_open(c.host, c.user, c.password).result()), -1);
        EXPECT_NE(shown(gui).find(c.expect), std::string::npos) << shown(gui);
        // A search for an empty string succeeds at position 0, so the check makes sense only for a
        // password with text. With the password "x" it is strict: the letter may not occur
        // anywhere in the message.
        if (!c.password.empty()) {
            EXPECT_EQ(shown(gui).find(c.password), std::string::npos);
        }
        if (c.expect.starts_with("You did not")) {
            EXPECT_FALSE(mail_check_clock().login_verified);
        }
    }
    // Cleared so that the successful open is seen to set it.
    mail_check_clock().login_verified = false;
    MailValue<std::unique_ptr<PopConnection>> opened = opop_open(at, "tester", "s3cret");
    ASSERT_TRUE(opened.ok()) << shown(gui);
    std::unique_ptr<PopConnection> c = std::move(opened.value());
    EXPECT_TRUE(mail_check_clock().login_verified);
    EXPECT_TRUE(pop_close(std::move(c)).ok());
    EXPECT_NE(s.sent().find("OMOI\nproduct orvex\nversion 4.0.0\nplatform windows\n.\n"),
              std::string::npos);
    // Nothing is expected to listen on port 1, so the connection fails and the raising form must
    // raise "oync".
    EXPECT_EQ(raised([] { (void)opop_open_or_raise("127.0.0.1:1", "tester", "s3cret"); }).first,
              "oync");
}

TEST_F(OpopClient, AFirstVerifiedLoginBringsDownTheRealNameAndTheConfigurationFiles) {
    GuiFake gui;
    with_commands();
    LibraryDirs d;
    (void)d.scratch.write("served/system.rc", "# from the server\n");
    OpopServer s(d.scratch, {"--library", d.served, "--realname", "Grace Hopper"});
    point_at(s);
    // The POP login goes to the same server, which speaks POP3 as well.
    ASSERT_EQ(set_var("mailhost", "=", "127.0.0.1:" + std::to_string(s.port())), 0);
    ::setenv("PASSWD", "s3cret", 1);
    // Names the two things to bring down after the login; both are checked below.
    ASSERT_EQ(set_var("oync_options", "=", "realname,config"), 0);
    ASSERT_EQ(set_var("connected"), 0);
    // with_commands must have installed this hook. The single call to it drives the POP login and
    // both transfers.
    ASSERT_TRUE(refresh_hooks().pop_login);
    EXPECT_TRUE(refresh_hooks().pop_login("tester")) << shown(gui);
    ASSERT_NE(get_var("realname"), nullptr);
    EXPECT_STREQ(get_var("realname"), "Grace Hopper");
    EXPECT_EQ(ScratchDir::read(d.local + "/system.rc"), "# from the server\n");
    EXPECT_EQ(s.log().find("s3cret"), std::string::npos);
}

// Feeds the transfer one line at a time, each with a flag for the ending dot, and compares the
// step it answers with.
TEST(ConfigTransfer, HeadersFilesAndTheFinalDot) {
    using Step = ConfigTransfer::Step;
    struct Line {
        const char* text;
        bool end;
        Step step;
    };
    // In the first case "a.rc 3" opens a file, "x" is its line and the end closes it, so the 3 is
    // not held against the number of lines. "../b 1" is refused and its lines are skipped up to
    // its own end. An end where a header is due finishes the transfer, and a line after that is an
    // error. The other cases show that a header needs a name and that its number may be missing
    // but not be a word.
    const std::vector<std::vector<Line>> cases = {
        {{"a.rc 3", false, Step::open},
         {"x", false, Step::line},
         {"", true, Step::close},
         {"../b 1", false, Step::refused},
         {"y", false, Step::skipped},
         {"", true, Step::skipped},
         {"", true, Step::done},
         {"late", false, Step::error}},
        {{"", true, Step::done}},
        {{" 12", false, Step::error}},
        {{"name twelve", false, Step::error}},
        {{"name", false, Step::open}, {"", true, Step::close}, {"", true, Step::done}},
    };
    for (const auto& lines : cases) {
        // The state carries over from line to line, so each case needs a fresh transfer.
        ConfigTransfer t;
        for (const Line& l : lines) EXPECT_EQ(t.next(l.text, l.end), l.step) << l.text;
    }
}

TEST(ConfigTransfer, OnlyPlainNamesAreTaken) {
    // Spaces, backslashes and dots inside a name are taken.
    for (const char* name : {"system.rc", "attach.typ", "a b\\c", "x..y"})
        EXPECT_TRUE(plain_config_name(name)) << name;
    // Refused are the empty name, a leading dot, a slash anywhere and a control character.
    for (const char* name : {"", ".", "..", "../escape", "/etc/passwd", "a/b", ".hidden", "a\nb"})
        EXPECT_FALSE(plain_config_name(name)) << name;
    // One byte more than the 255 that common file systems allow in a name.
    EXPECT_FALSE(plain_config_name(std::string(256, 'n')));
}

}  // namespace
