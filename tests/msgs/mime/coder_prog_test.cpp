/*
 * Checks how the CODE, TYPE and ENCODE lines of an attachment table become programs that run. The
 * fixture writes small shell scripts and a table naming them into a scratch directory, then loads
 * the table into the program's global state, where the lookups find it. coder_prog picks a
 * program, and its result goes on to open_coder_pipe for data written through a sink, or to
 * run_viewer for a file. What a program writes to its error output is collected in the file
 * error_.
 */
#include "msgs/mime/coder_prog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "msgs/mime/attach_rec.h"
#include "msgs/mime/attach_types.h"
#include "shell/init.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

class CoderProg : public ::testing::Test {
protected:
    void SetUp() override {
        // A viewer script that writes each of its arguments on a line of its
        // own into the file "args".
        const std::string show =
            dir_.write("show", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >> " +
                                   dir_.path() + "/args\n");
        chmod(show.c_str(), 0755);
        // The script reads its input to the end before it fails. If it left early, the write into
        // its pipe could break first, and decode() expects that write to succeed.
        const std::string fail =
            dir_.write("fail", "#!/bin/sh\ncat > /dev/null\necho 'it went wrong' >&2\nexit 3\n");
        chmod(fail.c_str(), 0755);
        // A decoder that writes the file it is given by name.
        const std::string named = dir_.write("named", "#!/bin/sh\nbase64 -d > \"$1\"\n");
        chmod(named.c_str(), 0755);
        init_state().library_dir = dir_.path();
        // reload_attach_types() reads the table from this path, so the path must be set before
        // that call. In a command, a bar in front means that the data comes on standard input, and
        // "%s" stands for the file name.
        init_state().attach_types_path =
            dir_.write("attach.typ",
                       "CODE base64 \"|mimencode -b|\" \"|mimencode -b -u|\"\n"
                       "CODE x-outside None \"|base64 -d|\"\n"
                       "CODE x-named None \"|" +
                           named +
                           " %s\"\n"
                           "CODE x-byname None \"tool %s\"\n"
                           "CODE x-failing None \"|" +
                           fail +
                           "|\"\n"
                           "TYPE image/gif \"" +
                           show +
                           " --file=%s %s\" None\n"
                           "TYPE text/x-engine \":folder -r %s\" None\n"
                           "TYPE application/x-nothing None None\n"
                           "ENCODE image/gif base64\nENCODE application/x-nothing none\n");
        reload_attach_types();
        error_ = dir_.write("err", "");
    }
    // Runs a decoder of `encoding` over `bytes` into the file "out".
    std::string decode(const char* encoding, const std::string& bytes, int* status = nullptr) {
        attach_rec part;
        part.encoding = encoding;
        const std::string out = dir_.path() + "/out";
        // The output name is given here and again to open_coder_pipe: x-named gets it on its
        // command line, while for a plain pipe the output has to be put into that file.
        coder_run run = coder_prog(true, &part, {}, out, 'w');
        EXPECT_GE(run.check_state, 0) << encoding << ": " << run.error;
        std::unique_ptr<coder_sink> sink = open_coder_pipe(run, out, error_);
        if (!sink) return "(not opened)";
        EXPECT_TRUE(sink->write(bytes));
        int64_t errors = 0;
        const int s = sink->close(errors);
        if (status) *status = s;
        return ScratchDir::read(out);
    }

    GuiFake gui_;
    ScratchDir dir_;
    std::string error_;
};

TEST_F(CoderProg, DecodersBuiltInAndOutside) {
    const struct {
        const char* encoding;
        bool builtin;
    } cases[] = {{"base64", true}, {"x-outside", false}, {"x-named", false}};
    for (const auto& c : cases) {
        attach_rec part;
        part.encoding = c.encoding;
        const coder_run run = coder_prog(true, &part, {}, "out", 'w');
        EXPECT_EQ(run.builtin != nullptr, c.builtin) << c.encoding;
        EXPECT_EQ(run.check_state, 1) << c.encoding;
        // The line break inside the input must not disturb the decoder: "aGVs" gives "hel" and
        // "bG8=" gives "lo".
        EXPECT_EQ(decode(c.encoding, "aGVs\nbG8=\n"), "hello") << c.encoding;
    }
    // No entry at all, and an entry without decoder: the bytes as they stand.
    EXPECT_EQ(decode("x-unheard-of", "raw"), "raw");
    attach_rec part;
    part.encoding = "x-unheard-of";
    EXPECT_FALSE(coder_prog(true, &part, {}, {}, 'w').has_program);
}

TEST_F(CoderProg, Refusals) {
    attach_rec part;
    part.encoding = "x-byname";
    // The command "tool %s" has no bar in front, so it cannot take its data from a pipe. Such a
    // run has state -1 and yields no sink.
    coder_run byname = coder_prog(true, &part, {}, dir_.path() + "/f", 'w');
    EXPECT_EQ(byname.check_state, -1) << "it wants the data in a file of its own";
    EXPECT_EQ(open_coder_pipe(byname, dir_.path() + "/x", error_), nullptr);
    EXPECT_NE(gui_.rec().boxes.size(), 0u) << "the refusal is reported";

    part.data_type = "application/x-unheard-of";
    EXPECT_EQ(coder_prog(false, &part, {}, "f", 'x').check_state, -1) << "no viewer";
    // This type does have an entry, but its viewer is None, which is refused like a missing entry.
    // Without an attach_rec the type comes from the third argument.
    EXPECT_EQ(coder_prog(false, nullptr, "application/x-nothing", "f", 'x').check_state, -1);
}

TEST_F(CoderProg, SendingTakesTheTypesEncoding) {
    attach_rec gif;
    gif.data_type = "image/gif";
    // Two lookups are chained: the ENCODE line turns image/gif into base64, then the CODE line for
    // base64 supplies its first command, the encoder. The encoding found is also stored in
    // gif.encoding.
    const coder_run run = coder_prog(false, &gif, {}, "pic.gif", 'r');
    EXPECT_EQ(run.check_state, 1);
    ASSERT_NE(run.builtin, nullptr);
    EXPECT_STREQ(run.builtin->command, "mimencode -b");
    EXPECT_EQ(gif.encoding, "base64");

    attach_rec plain;
    plain.data_type = "application/x-nothing";
    const coder_run none = coder_prog(false, &plain, {}, "f", 'r');
    EXPECT_EQ(none.check_state, 0);
    EXPECT_FALSE(none.has_program) << "no encoding: the data goes as it is";
}

TEST_F(CoderProg, AViewerGetsTheFileAsOneWord) {
    // Blanks, a semicolon, "$HOME" and backquotes would all mean something to a shell. The name
    // must arrive unchanged, alone and behind "--file=".
    const std::string file = dir_.path() + "/a b; rm -rf $HOME `x`.gif";
    attach_rec gif;
    gif.data_type = "image/gif";
    coder_run run = coder_prog(false, &gif, {}, file, 'x');
    ASSERT_EQ(run.check_state, 0) << run.error;
    EXPECT_EQ(run_viewer(run, file, error_), 0);
    EXPECT_EQ(ScratchDir::read(dir_.path() + "/args"), "[--file=" + file + "]\n[" + file + "]\n");

    static strvec seen;
    seen.clear();
    coder_hooks().run_engine_command = [](strvec& words) {
        seen = words;
        return 0;
    };
    // The colon in front of "folder" marks an internal command: its words go to the hook above,
    // without the colon.
    coder_run engine = coder_prog(false, nullptr, "text/x-engine", file, 'x');
    ASSERT_EQ(engine.check_state, 0) << engine.error;
    EXPECT_TRUE(engine.internal);
    EXPECT_EQ(run_viewer(engine, file, error_), 0);
    EXPECT_EQ(seen, (strvec{"folder", "-r", file}));
}

TEST_F(CoderProg, AFailingProgramIsReported) {
    int status = 0;
    (void)decode("x-failing", "data", &status);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(report_coder_status(status, "fail", error_), 3);
    EXPECT_NE(gui_.rec().printed.find("it went wrong"), std::string::npos) << gui_.rec().printed;
    EXPECT_NE(gui_.rec().printed.find("status 3"), std::string::npos);

    gui_.rec().printed.clear();
    const std::string quiet = dir_.write("quiet", "");
    EXPECT_EQ(report_coder_status(0, "ok", quiet), 0);
    EXPECT_EQ(gui_.rec().printed, "") << "status 0 and nothing written: nothing shown";
}

}  // namespace
