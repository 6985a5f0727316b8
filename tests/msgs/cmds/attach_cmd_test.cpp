/*
 * Exercises the attach command, the table of attachment types and the parts of a composition,
 * using real files in a scratch directory and a faked GUI. The fixture loads the type table from
 * the source library before each test. Some tests then change it by command lines, while others
 * add, count and remove attachments directly or bring in the parts of a stored message. The type
 * guess is compared with the file tool where that is installed. The prompt test at the end needs
 * no fixture and reads its answers from a fed standard input.
 */
#include "msgs/cmds/attach_cmd.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "msgs/cmds/folder_open.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/folder_fixture.h"
#include "msgs/compose/composition.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/attach_types.h"
#include "msgs/mime/mime_params.h"
#include "msgs/mime/type_guess.h"
#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "shell/init.h"
#include "shell/var_assign.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"
#include "support/stdin_feed.h"

namespace {

// The length is given because the bytes contain NULs; from the pointer alone the string would end
// at the first one.
const std::string gif_bytes(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
    "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
    43);

class AttachCmd : public ::testing::Test {
protected:
    void SetUp() override {
        msgs_install();
        register_attach_commands();
        // Both paths must be in place before reload_attach_types() at the end, which reads the
        // table from them.
        init_state().library_dir = OV_SOURCE_LIB_DIR;
        init_state().attach_types_path = std::string(OV_SOURCE_LIB_DIR) + "/attach.typ";
        ov_engine().engine_flags |= EF_NOT_TTY;
        reload_attach_types();
    }
    static int run(const std::string& line) { return cmd_line(line, nullptr); }

    // It returns a reference, so it can't use ASSERT_EQ; a failed start is reported but does not
    // end the test here.
    Composition& composition() {
        EXPECT_EQ(new_composition(), 0);
        return *comp_current();
    }
    // The records form a ring: the last one's next is the first again. The loop therefore tests
    // after each step, and an empty list, which is a null pointer, has to be handled before it.
    static int count(const Composition& c) {
        int n = 0;
        if (!c.attachments) return 0;
        const attach_rec* r = c.attachments;
        do {
            ++n;
            r = attach_next(r);
        } while (r != c.attachments);
        return n;
    }

    GuiFake gui;
    ScratchDir dir;
};

}  // namespace

// The types are already in the table when a.typ is loaded. If loading doubled an entry or lost a
// field, the second file would differ from the first.
TEST_F(AttachCmd, SaveLoadSaveGivesTheSameFile) {
    const std::string a = dir.path() + "/a.typ";
    const std::string b = dir.path() + "/b.typ";
    ASSERT_EQ(run("attach -TYPE image/x-test None None \"A test picture\""), 0);
    EXPECT_EQ(run("attach -s " + a), 0);
    EXPECT_EQ(run("attach -l " + a), 0);
    EXPECT_EQ(run("attach -s " + b), 0);
    const std::string first = ScratchDir::read(a);
    EXPECT_NE(first.find("image/x-test"), std::string::npos);
    EXPECT_EQ(ScratchDir::read(b), first);
}

TEST_F(AttachCmd, OptionWordsDefineLikeFileLines) {
    const std::string file = dir.write("one.typ", "TYPE image/x-one \"|view %s\" None \"One\"\n");
    ASSERT_TRUE(load_attach_types(file));
    const attach_type_entry* from_file = lookup_attach_type(ATTACH_TYPE, nullptr, "image/x-one");
    ASSERT_NE(from_file, nullptr);
    // The text is copied out before the next command adds a type, so nothing here depends on the
    // entry staying in place while the table changes.
    const std::string file_text = program_text(from_file->write_program);
    EXPECT_EQ(run("attach -TYPE image/x-two \"|view %s\" None One"), 0);
    const attach_type_entry* from_cmd = lookup_attach_type(ATTACH_TYPE, nullptr, "image/x-two");
    ASSERT_NE(from_cmd, nullptr);
    EXPECT_EQ(program_text(from_cmd->write_program), file_text);
    EXPECT_EQ(from_cmd->description, "One");
    EXPECT_EQ(run("attach -TYPE"), -1) << "a keyword alone";
    // The short form reports success and yet defines nothing, so the return value alone would not
    // show the difference; the loop looks through the table itself.
    EXPECT_EQ(run("attach -t image/x-three None None"), 0);
    for (const attach_type_entry& e : attach_types().types)
        EXPECT_NE(e.name, "image/x-three") << "a short option word changes nothing";
    EXPECT_EQ(run("attach -z"), -1);
    EXPECT_EQ(run("attach -save"), -1);
}

TEST_F(AttachCmd, AttachingTheSameFileTwiceAddsASecondWhenNotReplaced) {
    Composition& c = composition();
    const std::string file = dir.write("plain.txt", "hello\n");
    AttachRequest r;
    r.file = file;
    // An empty optional means success; a refusal carries its reason as text.
    EXPECT_EQ(add_attachment(c, r), std::nullopt);
    EXPECT_EQ(add_attachment(c, r), std::nullopt);
    EXPECT_EQ(count(c), 2);
    // An attachment is named by its number, counted from 1, or by its path. A number past the end,
    // an unknown path and an empty list all give -1.
    EXPECT_EQ(remove_attachment(c, std::string_view("2")), 0);
    EXPECT_EQ(count(c), 1);
    EXPECT_EQ(remove_attachment(c, std::string_view("7")), -1);
    EXPECT_EQ(remove_attachment(c, std::string_view("/no/such")), -1);
    EXPECT_EQ(remove_attachment(c, std::string_view(file)), 0);
    EXPECT_EQ(count(c), 0);
    EXPECT_EQ(remove_attachment(c, std::string_view(file)), -1);
}

TEST_F(AttachCmd, TypesCharsetsAndEncodingsComeFromTheFile) {
    Composition& c = composition();
    struct Case {
        const char* label;
        std::string name, bytes;
        const char* data_type;
        const char* charset;  // "" none
        const char* encoding;
    };
    // The bytes decide, not the file's name: any non-ASCII but valid UTF-8 text stays text without
    // an encoding, while data with a NUL becomes application/octet-stream in base64.
    const std::vector<Case> cases = {
        {"ascii text", "a.txt", "plain words\n", "text", "us-ascii", ""},
        {"utf-8 text", "b.txt", "caf\xc3\xa9\n", "text", "utf-8", ""},
        {"binary", "c.bin", std::string("\x00\x01\x02\xff", 4), "application/octet-stream", "",
         "base64"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        AttachRequest r;
        r.file = dir.write(k.name, k.bytes);
        attach_rec* made = nullptr;
        ASSERT_EQ(add_attachment(c, r, &made), std::nullopt);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->data_type.view(), k.data_type);
        // The lookup gives a null pointer when there is no charset, and the table writes that as
        // an empty text.
        const std::string* cs = mime_param_get("charset", made->params);
        EXPECT_EQ(cs ? *cs : "", k.charset);
        EXPECT_EQ(made->encoding.view(), k.encoding);
    }
    AttachRequest bad;
    // This is the file that the loop's last row wrote, so its bytes are known to be binary.
    bad.file = dir.path() + "/c.bin";
    bad.encoding = "none";
    EXPECT_NE(add_attachment(c, bad), std::nullopt) << "binary data without an encoding";
    bad.encoding = "rot13";
    EXPECT_NE(add_attachment(c, bad), std::nullopt) << "an encoding without a CODE entry";
    AttachRequest dirs;
    dirs.file = dir.path();
    EXPECT_NE(add_attachment(c, dirs), std::nullopt);
    // The three from the loop are still the only ones: a refused request must leave no record
    // behind.
    EXPECT_EQ(count(c), 3);
}

TEST_F(AttachCmd, InTheWindowsANonMimeTypeIsRefused) {
    ASSERT_EQ(run("attach -TYPE sunword None None Sunny"), 0);
    Composition& c = composition();
    // The mode is set only after the type and the composition exist, and is put back before the
    // first ASSERT, so that a failure can't leave it on for other tests.
    ov_engine().gui_mode = 2;
    AttachRequest r;
    r.file = dir.write("x.txt", "x\n");
    r.type = "sunword";
    const std::optional<std::string> why = add_attachment(c, r);
    ov_engine().gui_mode = 0;
    ASSERT_TRUE(why.has_value());
    // The refusal has to be the catalogue's own message for this case, which tells it apart from
    // other reasons why the file might not be attached.
    EXPECT_EQ(*why, catalogue_text(23531));
    EXPECT_EQ(count(c), 0);
}

// The type guess against file(1): text and binary as it judges them.
TEST_F(AttachCmd, TheTypeGuessAgreesWithFile) {
    const std::string file_tool = find_tool("file");
    if (file_tool.empty()) GTEST_SKIP() << "file is not installed";
    std::string random;
    // The bytes look random but are the same on every run: 13, 252, 235 and so on. As 7919 is odd,
    // each stretch of 256 holds every byte value once, NUL included.
    for (int i = 0; i < 4096; ++i) random += static_cast<char>((i * 7919 + 13) % 256);
    const std::vector<std::pair<std::string, std::string>> fixtures = {
        {"ascii.txt", "Dear all,\n\nthe meeting is at ten.\n"},
        {"utf8.txt", "Gr\xc3\xbc\xc3\x9f" "e aus K\xc3\xb6ln, \xe2\x82\xac 5\n"},
        {"script.sh", "#!/bin/sh\necho hello\n"},
        {"pixel.gif", gif_bytes},
        {"zeros.bin", std::string(600, '\0')},
        {"random.bin", random},
    };
    for (const auto& [name, bytes] : fixtures) {
        SCOPED_TRACE(name);
        const std::string path = dir.write(name, bytes);
        const ToolRun r = run_tool({file_tool, "-b", "--mime-type", path}, "");
        ASSERT_EQ(r.status, 0);
        // Only the main type is compared, since file has names for kinds of text, such as shell
        // scripts, that the guess by content reports as text/plain.
        const bool file_says_text = r.output.starts_with("text/");
        // The judgement of the bytes; the name is the MIME database's to
        // judge first (type_guess_test.cpp).
        EXPECT_EQ(guess_type_by_content(path), file_says_text ? "text/plain" : "application/octet-stream")
            << "file says " << r.output;
    }
    // The proposal names what the MIME database of the system calls the
    // name, where it has one.
    if (::access("/usr/share/mime/globs2", R_OK) == 0) {
        // Both files were written by the loop above, so their names in the table matter here as
        // well.
        EXPECT_EQ(uichoose_attach_type(dir.path() + "/pixel.gif"), "image/gif");
        EXPECT_EQ(uichoose_attach_type(dir.path() + "/ascii.txt"), "text/plain");
    }
}

TEST_F(AttachCmd, TemplatesComeFromTheFormsDirectoryFirst) {
    const std::string lib = dir.path() + "/lib";
    ASSERT_EQ(::mkdir(lib.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((lib + "/forms").c_str(), 0700), 0);
    (void)dir.write("lib/forms/letter", "system\n");
    ASSERT_EQ(::mkdir((dir.path() + "/one").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir.path() + "/two").c_str(), 0700), 0);
    (void)dir.write("one/letter", "one\n");
    (void)dir.write("two/letter", "two\n");
    // The library is switched only now, after SetUp has loaded the types from the real one.
    init_state().library_dir = lib;
    // The blanks before, between and after the directories are deliberate: they must not count as
    // further entries.
    ASSERT_EQ(set_var("templates", "=", "  " + dir.path() + "/one " + dir.path() + "/two "), 0);
    std::vector<std::string> found;
    ASSERT_EQ(find_template(found, "letter", true), 3);
    // The same name exists in three places and all are returned, with the library's forms
    // directory ahead of those in the variable.
    EXPECT_EQ(found[0], lib + "/forms/letter");
    EXPECT_EQ(find_template(found, "nothing", true), 0);
}

TEST_F(AttachCmd, AForwardedMessageBringsItsPartsAlong) {
    const std::string box = dir.write(
        "box",
        "From a@example.org Mon Jan  1 09:00:00 2024\nFrom: a@example.org\nSubject: parts\n"
        "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n--b\n"
        "Content-Type: text/plain\n\nhello\n--b\n"
        "Content-Type: application/octet-stream; name=data.bin\n"
        "Content-Transfer-Encoding: base64\n\nAAECAwQ=\n--b--\n\n");
    // The folder is opened first because attach_messages() takes the parts from a message in it.
    ASSERT_NE(open_folder_path(box, true, nullptr), nullptr);
    Composition& c = composition();
    EXPECT_EQ(attach_messages(0), 0);
    ASSERT_EQ(count(c), 2);
    // The first record is the text part, so the data part is the next one in the ring.
    const attach_rec* data = attach_next(c.attachments);
    EXPECT_EQ(data->content_name.view(), "data.bin");
    EXPECT_EQ(data->encoding.view(), "base64");
    EXPECT_TRUE(data->flags & AF_TEMPORARY);
    // The temporary file holds the five decoded bytes, although the record still names base64 as
    // its encoding.
    EXPECT_EQ(ScratchDir::read(std::string(data->path.view())), std::string("\0\1\2\3\4", 5));
    // The path is copied because the record that holds it is freed on the next line.
    const std::string file(data->path.view());
    free_attach_list(c.attachments, true);
    EXPECT_NE(::access(file.c_str(), F_OK), 0) << "the temporary file goes with its record";
}

TEST(PromptRecord, AnAnswerIsKeptAndACancelLeavesItEmpty) {
    PromptRecord p;
    uichoose_init(p);
    p.question = "Name: ";
    {
        // Each feed lives in its own block, so the first is gone before the second takes over
        // standard input.
        StdinFeed typed("weekly\n");
        EXPECT_EQ(uichoose_ask(p), 1);
        EXPECT_EQ(p.answer, "weekly");
    }
    {
        StdinFeed nothing("");  // the end of the input: cancelled
        EXPECT_EQ(uichoose_ask(p), 0);
        // The record is used twice on purpose: a cancel must also clear the answer left from the
        // first question.
        EXPECT_TRUE(p.answer.empty());
    }
    uichoose_free(p);
}
