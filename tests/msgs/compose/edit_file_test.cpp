/*
 * Checks what happens to a composition's edit file from its making to its reading back, also after
 * a failure or a crash. composing() sets up a composition with a body in its file.
 * make_edit_file() then closes the stream, or first rewrites the file with a header part, and the
 * test plays the editor by changing the file on disk. reopen_edit_file() reads the headers back
 * into the fields and sets header_len, the byte where the body starts.
 */
#include "msgs/compose/edit_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "compat/process.h"
#include "compat/tempfile.h"
#include "general/report.h"
#include "msgs/compose/compose_fields.h"
#include "msgs/compose/compose_fixture.h"
#include "msgs/folder_fixture.h"

namespace {

std::string slurp(const std::string& path) {
    return ScratchDir::read(path);
}

// Opens with r+, so the file must exist already. The length is set to that of the new text because
// a shorter text would otherwise leave the old end behind it.
void overwrite(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "r+");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    ASSERT_EQ(ftruncate(fileno(f), static_cast<off_t>(text.size())), 0);
    std::fclose(f);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The files in the directory temporary files go to.
size_t tmp_dir_entries() {
    const std::optional<std::string> dir = tmp_dir();
    size_t n = 0;
    if (!dir) return 0;
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir->c_str()), closedir);
    while (d && readdir(d.get())) ++n;
    // The entries . and .. are counted too, so the number only means something when compared with
    // that of another call. A directory that cannot be opened counts as 0.
    return n;
}

class EditFiles : public ComposeTest {
protected:
    // A temporary directory of the test's own, so that what other tests
    // make meanwhile does not count.
    void SetUp() override {
        ComposeTest::SetUp();
        ASSERT_EQ(set_var("tmpdir", "=", tmp.path()), 0);
        ASSERT_EQ(tmp_dir(), tmp.path());
    }
    ScratchDir tmp;

    // The current composition with To and Subject, its headers assembled,
    // and an edit file holding `body`.
    Composition& composing(const std::string& body, bool edit_headers) {
        Composition& c = start(edit_headers ? uint32_t{CF_EDIT_HEADERS} : 0u);
        c.fields[FIELD_TO] = "al@example.org";
        c.fields[FIELD_SUBJECT] = "plans";
        assemble_headers(c);
        resume_composition(c);
        EXPECT_EQ(new_edit_file(c), 0);
        std::fputs(body.c_str(), c.edit_stream.get());
        // The tests read the file by its name, so the bytes have to leave the stream's buffer
        // first.
        std::fflush(c.edit_stream.get());
        return c;
    }
};

TEST_F(EditFiles, WithoutAHeaderPartTheStreamIsOnlyClosed) {
    Composition& c = composing("hello\n", false);
    const std::string name = c.edit_file;
    ASSERT_EQ(make_edit_file(), 0);
    EXPECT_EQ(c.edit_file, name) << "the file is not copied";
    EXPECT_EQ(c.edit_stream, nullptr);
    EXPECT_EQ(c.header_len, 0);
    EXPECT_EQ(slurp(name), "hello\n");
}

TEST_F(EditFiles, HeadersRoundTripThroughAnEditor) {
    Composition& c = composing("hello\n", true);
    const std::string old = c.edit_file;
    ASSERT_EQ(make_edit_file(), 0);
    EXPECT_NE(c.edit_file, old);
    struct stat st {};
    EXPECT_NE(stat(old.c_str(), &st), 0) << "the old file is gone";
    const std::string text = slurp(c.edit_file);
    // header_len takes in the blank line after the headers, so cutting there gives the body alone.
    ASSERT_EQ(text.substr(static_cast<size_t>(c.header_len)), "hello\n");
    EXPECT_TRUE(text.substr(0, static_cast<size_t>(c.header_len)).ends_with("\n\n"));
    EXPECT_NE(text.find("To: al@example.org\n"), std::string::npos);
    EXPECT_EQ(c.edit_stream, nullptr);

    // The editor changes To and adds a line to the body.
    overwrite(c.edit_file, replaced(text, "To: al@example.org", "To: bob@example.org") + "more\n");
    // The new To is one byte longer, so header_len has to be worked out again on reading: with the
    // old offset the cut below would start with the blank line before hello.
    ASSERT_EQ(reopen_edit_file(), 0);
    EXPECT_EQ(field_text(c, FIELD_TO), "bob@example.org");
    EXPECT_EQ(field_text(c, FIELD_SUBJECT), "plans");
    ASSERT_NE(c.edit_stream, nullptr);
    EXPECT_EQ(ftello(c.edit_stream.get()), static_cast<off_t>(slurp(c.edit_file).size()))
        << "ready for appending";
    EXPECT_EQ(slurp(c.edit_file).substr(static_cast<size_t>(c.header_len)), "hello\nmore\n");
}

TEST_F(EditFiles, TheyArePrivateFilesOfTheTemporaryDirectory) {
    Composition& c = composing("x", true);
    ASSERT_EQ(make_edit_file(), 0);
    struct stat st {};
    ASSERT_EQ(stat(c.edit_file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(c.edit_file.substr(0, c.edit_file.rfind('/')), tmp_dir().value_or("?"));
}

// A failed rewrite leaves the composition its file as it was, and no new
// file behind.
TEST_F(EditFiles, AFailureLeavesTheOldFileUnchanged) {
    // The body of 64 KiB is far over the 4096 bytes allowed further down, so the second rewrite
    // must fail part way, while the first is made before the limit is set.
    Composition& c = composing(std::string(64 * 1024, 'b') + "\n", true);
    ASSERT_EQ(make_edit_file(), 0);
    const std::string name = c.edit_file;
    const std::string before = slurp(name);
    const size_t records = tmp_file_record().size();
    const size_t entries = tmp_dir_entries();

    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the file size limit raises SIGXFSZ, whose default action ends the process.
    // Ignored, it lets the write fail with an error that make_edit_file() can report.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int r = make_edit_file();
    // The limit holds for the whole process, so it is lifted before the checks. Only the soft
    // limit was lowered, which is why it can be raised again.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(r, -1);
    EXPECT_EQ(c.edit_file, name);
    EXPECT_EQ(slurp(name), before);
    EXPECT_EQ(tmp_file_record().size(), records);
    EXPECT_EQ(tmp_dir_entries(), entries);
    const auto& boxes = box.gui().rec().boxes;
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const GuiRecord::Box& b) {
        return b.level == MSG_SYS_ERROR;
    })) << "the failure is reported with its system error";
}

// After a crash the edit file is there, whole, and a new engine reads its
// headers and body back.
struct CrashCase {
    const char* name;
    bool during_rewrite;  // killed while the next rewrite writes, not while the editor runs
};

class Crash : public EditFiles, public ::testing::WithParamInterface<CrashCase> {};

// A forked child makes the edit file, sends its name through a pipe and dies by a signal; the
// parent then reopens that file in a fresh composition. The temporary directory is set up before
// the fork, so both use the same one, and a death by signal runs no destructors in the child.
TEST_P(Crash, TheEditFileReopens) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Written out before the fork, so that the child does not hold a second copy of buffered
    // output.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        Composition& c = composing(std::string(20000, 'w') + "\nthe end\n", true);
        // The exit codes 3 to 6 tell at which step the child went wrong. The parent prints them,
        // as the only expected end is a signal.
        if (make_edit_file() != 0) _exit(3);
        const std::string line = c.edit_file + "\n";
        if (write(fds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(4);
        close(fds[1]);
        if (GetParam().during_rewrite) {
            // The next rewrite dies of the file size limit part way.
            struct rlimit small {};
            getrlimit(RLIMIT_FSIZE, &small);
            small.rlim_cur = 8192;
            setrlimit(RLIMIT_FSIZE, &small);
            // With the default action, the write that passes 8192 bytes kills the child inside
            // make_edit_file(). The body alone has 20009 bytes, so the rewrite cannot finish
            // before that.
            std::signal(SIGXFSZ, SIG_DFL);
            (void)make_edit_file();
            _exit(5);
        }
        raise(SIGKILL);
        _exit(6);
    }
    // If the parent kept its own writing end open, the read loop would wait forever when the child
    // dies before sending a name.
    close(fds[1]);
    std::string name;
    char ch;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n') name += ch;
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    ASSERT_FALSE(name.empty());

    // Neither To nor Subject is set here, so the values checked below can only come from the file.
    Composition& c = start(CF_EDIT_HEADERS);
    assemble_headers(c);
    resume_composition(c);
    c.edit_file = name;
    ASSERT_EQ(reopen_edit_file(), 0);
    EXPECT_EQ(field_text(c, FIELD_TO), "al@example.org");
    EXPECT_EQ(field_text(c, FIELD_SUBJECT), "plans");
    EXPECT_EQ(slurp(name).substr(static_cast<size_t>(c.header_len)),
              std::string(20000, 'w') + "\nthe end\n");
    c.edit_stream.reset();
    EXPECT_EQ(unlink(name.c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Crash,
                         ::testing::Values(CrashCase{"WhileTheEditorHasIt", false},
                                           CrashCase{"InTheMiddleOfARewrite", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditFiles, CuttingIntoTheHeadersSaysSo) {
    Composition& c = composing("body text\n", true);
    ASSERT_EQ(make_edit_file(), 0);
    ASSERT_EQ(open_edit_file(c), 0);
    const int64_t headers = c.header_len;
    // This cut keeps the headers and four bytes of the body, so message 24134 must not appear. The
    // later cut at 10 lies inside the headers: header_len shrinks to 10 with the file, and the
    // message is shown.
    ASSERT_EQ(truncate_body(c, headers + 4), 0);
    EXPECT_EQ(c.header_len, headers);
    EXPECT_EQ(slurp(c.edit_file).substr(static_cast<size_t>(headers)), "body");
    EXPECT_EQ(reported(box.gui()).find(catalogue_text(24134)), std::string::npos);
    ASSERT_EQ(truncate_body(c, 10), 0);
    EXPECT_EQ(c.header_len, 10);
    EXPECT_EQ(slurp(c.edit_file).size(), 10u);
    EXPECT_NE(reported(box.gui()).find(catalogue_text(24134)), std::string::npos);
}

TEST_F(EditFiles, AMissingEditFileIsReportedAndTheCompositionEnds) {
    Composition& c = composing("", true);
    ASSERT_EQ(make_edit_file(), 0);
    ASSERT_EQ(unlink(c.edit_file.c_str()), 0);
    const std::string name = c.edit_file;
    EXPECT_EQ(reopen_edit_file(), -1);
    EXPECT_NE(reported(box.gui()).find(catalogue_text(24135, name.c_str())), std::string::npos);
    EXPECT_EQ(comp_current(), nullptr);
}

// The editor a test stands in for: it changes the subject in the file.
std::vector<std::string> editor_calls;
// Takes the place of the process runner: the program is the first word and the edit file the last.
// The name broken plays an editor that cannot be started; any other name leads to a changed
// subject in the file.
run_result fake_editor(const std::vector<std::string>& argv, const run_options&) {
    editor_calls.push_back(argv.front());
    if (argv.front() == "broken") return {false, 0, ENOENT};
    const std::string& file = argv.back();
    overwrite(file, replaced(slurp(file), "Subject: plans", "Subject: new plans"));
    return {true, 0, 0};
}

TEST_F(EditFiles, EditingRunsTheEditorAndReadsItsWorkBack) {
    editor_calls.clear();
    process_set_runner(fake_editor);
    ASSERT_EQ(set_var("editor", "=", "myeditor -n"), 0);
    Composition& c = composing("hello\n", true);
    c.comp_flags |= CF_AUTOEDIT;
    ASSERT_EQ(edit_composition(std::nullopt), 0);
    EXPECT_EQ(field_text(c, FIELD_SUBJECT), "new plans");
    EXPECT_FALSE(c.comp_flags & CF_AUTOEDIT) << "not started again";
    EXPECT_NE(box.gui().rec().printed.find(catalogue_text(24136, "~")), std::string::npos);

    c.comp_flags |= CF_AUTOEDIT;
    // The editor given here is used instead of the variable. That it does not start is no failure
    // of the call, which still returns 0.
    ASSERT_EQ(edit_composition("broken"), 0);
    EXPECT_TRUE(c.comp_flags & CF_AUTOEDIT) << "an editor that did not start leaves it";
    EXPECT_EQ(editor_calls, (std::vector<std::string>{"myeditor", "broken"}));
    process_set_runner(nullptr);
}

}  // namespace
