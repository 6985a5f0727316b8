#include "msgs/compose/copies.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "compose_fixture.h"
#include "msgs/compose/edit_file.h"
#include "msgs/folder/folder_state.h"
#include "msgs/send/mail_queue.h"
#include "shell/delivery.h"
#include "shell/option_list.h"

namespace {

// A body that a careless writer would split or change: separator-like
// lines, lines already escaped, and a last line without its line end.
const std::string tricky_body =
    "First line\nFrom the start of a line\n>From quoted once\n>>From twice\nFrom \n"
    "\nFrom me Mon Jan  1 09:00:00 2024\nlast line without end";
// What the copy of it must hold: the "From " lines escaped, the rest as it
// was, the last line ended.
const std::string tricky_copy =
    "First line\n>From the start of a line\n>From quoted once\n>>From twice\n>From \n"
    "\n>From me Mon Jan  1 09:00:00 2024\nlast line without end\n";
// The queue, which only the program reads back, escapes ">From " lines too,
// so that its reader gives the body back as it was.
const std::string tricky_queue_copy =
    "First line\n>From the start of a line\n>>From quoted once\n>>>From twice\n>From \n"
    "\n>From me Mon Jan  1 09:00:00 2024\nlast line without end\n";
const std::string copy_headers = "From: tester@home.example\nSubject: copy test\n\n";

// The messages of a mailbox as Python's mailbox.mbox reads them, each
// without its "From " line; nothing when Python is not there.
std::optional<std::vector<std::string>> python_mbox(const std::string& path) {
    const std::string python = find_tool("python3");
    if (python.empty()) return std::nullopt;
    const ToolRun r = run_tool(
        {python, "-c",
         "import mailbox,sys\n"
         "for k in mailbox.mbox(sys.argv[1], create=False).keys():\n"
         "    print(mailbox.mbox(sys.argv[1]).get_bytes(k).hex())\n",
         path},
        "");
    if (r.status != 0) return std::nullopt;
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < r.output.size()) {
        const size_t nl = r.output.find('\n', pos);
        std::string hex = r.output.substr(pos, nl - pos);
        std::string bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        out.push_back(bytes);
        pos = nl == std::string::npos ? r.output.size() : nl + 1;
    }
    return out;
}

class CopiesTest : public ComposeTest {
protected:
    void SetUp() override {
        ComposeTest::SetUp();
        ASSERT_EQ(set_var("cwd", "=", dir.path()), 0);
        ASSERT_EQ(set_var("home", "=", dir.path()), 0);
        ASSERT_EQ(set_var("folder", "=", dir.path() + "/Mail"), 0);
        ASSERT_EQ(::mkdir((dir.path() + "/Mail").c_str(), 0700), 0);
    }

    // The current composition with an edit file holding `body` and the
    // two headers of copy_headers.
    Composition& with_body(const std::string& body, uint32_t flags = CF_EDITED) {
        Composition& c = start(flags);
        c.headers.push_back(new_header("From", "tester@home.example"));
        c.headers.push_back(new_header("Subject", "copy test"));
        EXPECT_EQ(new_edit_file(c), 0);
        EXPECT_EQ(std::fwrite(body.data(), 1, body.size(), c.edit_stream.get()), body.size());
        EXPECT_EQ(std::fflush(c.edit_stream.get()), 0);
        c.header_len = 0;
        return c;
    }

    // One copy as a delivery writes it: the separator (and envelope), the
    // headers, the body in pieces of `piece` bytes, the closing text.
    static MailResult copy_to(CopyOutput& out, const std::string& body, size_t piece,
                              std::optional<std::string_view> envelope = std::nullopt) {
        EXPECT_TRUE(begin_copy(out, envelope));
        EXPECT_GE(std::fputs(copy_headers.c_str(), out.stream()), 0);
        bool ok = true;
        for (size_t i = 0; i < body.size(); i += piece)
            ok = copy_body(out, std::string_view(body).substr(i, piece)) && ok;
        return end_copy(out, ok);
    }

    ScratchDir dir;
};

}  // namespace

// Every kind of copy, written twice with a body that holds separator-like
// lines and ends inside a line, loads back as exactly the two messages
// written: by Python's mailbox module byte for byte, and by our loader.
TEST_F(CopiesTest, EveryCopyLoadsBackAsTheMessagesWritten) {
    ASSERT_EQ(set_var("mail_queue", "=", dir.path() + "/queue"), 0);
    ASSERT_EQ(set_var("dead", "=", "~/dead.letter"), 0);
    struct Kind {
        const char* label;
        std::string path;  // where the copy lands
        std::function<MailResult(size_t piece)> write;
        std::string envelope;  // the envelope header line the copy carries
    };
    auto open_named = [](const std::string& name) {
        MailValue<std::unique_ptr<CopyOutput>> out = open_copy_output(name, false);
        EXPECT_TRUE(out.ok()) << out.result().text();
        return out;
    };
    auto by_name = [&](const std::string& name) {
        return [&, name](size_t piece) {
            MailValue<std::unique_ptr<CopyOutput>> out = open_named(name);
            return out.ok() ? copy_to(*out.value(), tricky_body, piece) : out.take_result();
        };
    };
    // "+sent" is a folder recipient, taken as the delivery takes it.
    FileRecipients fcc = file_recipients({{"+sent"}}, true, RecordFolders::none);
    ASSERT_EQ(fcc.files.size(), 1u);
    const std::string envelope = "X-Ov-Envelope-To: a@example.org, b@example.org\n";
    std::vector<Kind> kinds = {
        {"record", dir.path() + "/record", by_name(copy_path("record")), ""},
        {"log", dir.path() + "/mail.log", by_name(default_log_file), ""},
        {"fcc file", dir.path() + "/fcc", by_name(dir.path() + "/fcc"), ""},
        {"fcc folder", dir.path() + "/Mail/sent", by_name(fcc.files[0].name), ""},
        {"queue", dir.path() + "/queue",
         [&](size_t piece) {
             std::vector<std::unique_ptr<CopyOutput>> outs;
             const int at = open_queue_output(outs);
             EXPECT_EQ(at, 0);
             if (at < 0) return MailResult(MailCode::system);
             return copy_to(*outs[0], tricky_body, piece, "a@example.org, b@example.org");
         },
         envelope},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.label);
        // The body in one piece, then in pieces of one byte: the escape
        // does not depend on where the pieces end.
        EXPECT_TRUE(k.write(1 << 20).ok());
        EXPECT_TRUE(k.write(1).ok());
        const std::string text = ScratchDir::read(k.path);
        EXPECT_TRUE(text.starts_with("From tester@home.example ")) << "no leading empty line";
        const bool queue = !k.envelope.empty();
        const std::string message = k.envelope + copy_headers + (queue ? tricky_queue_copy : tricky_copy);
        if (auto py = python_mbox(k.path)) {
            EXPECT_EQ(*py, (std::vector<std::string>{message, message}));
        }
        if (queue) {
            for (const QueuedMessage& m : split_queue(text))
                EXPECT_EQ(m.text, k.envelope + copy_headers + tricky_body + "\n");
        }
        ASSERT_NE(box.open(text, "reload"), nullptr);
        EXPECT_EQ(current_folder().mf_group.msg_cnt, 2);
    }
    // The dead letter, written twice.
    with_body(tricky_body);
    save_dead_letter(-1);
    save_dead_letter(-1);
    const std::string dead = ScratchDir::read(dir.path() + "/dead.letter");
    EXPECT_TRUE(dead.starts_with("From tester@home.example "));
    if (auto py = python_mbox(dir.path() + "/dead.letter")) {
        const std::string message = copy_headers + tricky_copy;
        EXPECT_EQ(*py, (std::vector<std::string>{message, message}));
    }
}

// A message sent from the queue that did not go is still in the queue: a
// dead letter beside it would be a second copy, sent twice by a later
// resend of both.  The user is told where it is.
TEST_F(CopiesTest, AMessageFromTheQueueThatFailedStaysOnlyInTheQueue) {
    const std::string queue = dir.path() + "/queue";
    ASSERT_EQ(set_var("mail_queue", "=", queue), 0);
    ASSERT_EQ(set_var("dead", "=", dir.path() + "/dead"), 0);
    Composition& c = with_body("queued body\n");
    c.comp_flags |= CF_FORWARD;
    c.comp_flags2 |= CF2_FROM_QUEUE | CF2_UNEDITED;
    box.gui().rec() = GuiRecord{};
    finish_composition(-1);
    EXPECT_EQ(comp_current(), nullptr);
    EXPECT_NE(::access((dir.path() + "/dead").c_str(), F_OK), 0);
    const std::string said = box.gui().rec().printed;
    EXPECT_NE(said.find("stays in the queue " + queue), std::string::npos) << said;
    // Any other failed message is kept as the dead letter.
    with_body("other body\n");
    finish_composition(-1);
    EXPECT_NE(ScratchDir::read(dir.path() + "/dead").find("other body"), std::string::npos);
}

TEST_F(CopiesTest, ADelimitedCopyIsEnclosedInDelimiterLines) {
    ASSERT_EQ(set_var("folder_type", "=", "delimited"), 0);
    ASSERT_EQ(set_var("dead", "=", dir.path() + "/dead"), 0);
    with_body("From here\nno end");
    finish_composition(-1);
    const std::string sep(msg_separator);
    EXPECT_EQ(ScratchDir::read(dir.path() + "/dead"),
              sep + copy_headers + "From here\nno end\n" + sep);
}

// A copy that cannot be written whole leaves the folder as it was: the
// append is taken back.
TEST_F(CopiesTest, AFailedCopyLeavesTheFolderByteIdentical) {
    const std::string before = "From a Mon Jan  1 09:00:00 2024\nSubject: old\n\nold body\n";
    const std::string path = dir.write("record", before);
    ASSERT_EQ(set_var("dead", "=", path), 0);
    const std::string big(200000, 'x');
    with_body(big + "\n");
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit low = old;
    low.rlim_cur = before.size() + 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    MailValue<std::unique_ptr<CopyOutput>> out = open_copy_output(path, false);
    MailResult copied = out.ok() ? copy_to(*out.value(), big, 4096) : out.take_result();
    const int written = write_message_file(path, std::nullopt);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    EXPECT_FALSE(copied.ok());
    EXPECT_EQ(copied.error_number(), EFBIG) << copied.text();
    EXPECT_EQ(written, -1);
    EXPECT_EQ(ScratchDir::read(path), before);
    EXPECT_NE(::access((path + ".lock").c_str(), F_OK), 0);
    // A device that is always full: the copy is a failure, reported as one.
    MailValue<std::unique_ptr<CopyOutput>> full = open_copy_output("/dev/full", false);
    EXPECT_TRUE(full.ok()) << full.result().text();
    if (full.ok()) {
        const MailResult r = copy_to(*full.value(), big, 4096);
        EXPECT_EQ(r.code(), MailCode::no_space) << r.text();
    }
}

TEST_F(CopiesTest, RecordAllowedFollowsTheSettings) {
    struct Case {
        const char* label;
        std::vector<std::pair<const char*, const char*>> vars;
        std::string body;
        bool with_priority;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"offline", {}, "text\n", false, false},
        {"connected", {{"connected", ""}}, "text\n", false, true},
        {"under record_max", {{"connected", ""}, {"record_max", "100"}}, std::string(99, 'a'),
         false, true},
        {"over record_max", {{"connected", ""}, {"record_max", "100"}}, std::string(150, 'a'),
         false, false},
        {"record_max 0", {{"connected", ""}, {"record_max", "0"}}, std::string(150, 'a'), false,
         true},
        {"priority wanted, none", {{"connected", ""}, {"record_control", "priority"}}, "t\n",
         false, false},
        {"priority wanted, given", {{"connected", ""}, {"record_control", "resend, priority"}},
         "t\n", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const char* v : {"connected", "record_max", "record_control"})
            (void)unset_var(OptionListId::set_options, v);
        for (const auto& [n, v] : c.vars) ASSERT_EQ(set_var(n, "=", v), 0);
        Composition& comp = with_body(c.body);
        if (c.with_priority) comp.headers.push_back(new_header("X-Ov-Priority", "A"));
        EXPECT_EQ(record_allowed(comp), c.allowed);
        free_composition();
    }
}

TEST_F(CopiesTest, DeadLettersFollowTheEnd) {
    ASSERT_EQ(set_var("dead", "=", dir.path() + "/dead"), 0);
    struct Case {
        const char* label;
        std::string body;
        int signal;
        bool nosave;
        uint32_t flags;
        bool saved;
    };
    const std::vector<Case> cases = {
        {"failure", "text\n", -1, false, CF_EDITED, true},
        {"failure with nosave", "text\n", -1, true, CF_EDITED, true},
        {"interrupt with nosave", "text\n", 2, true, CF_EDITED, false},
        {"interrupt", "text\n", 2, false, CF_EDITED, true},
        {"interrupt, never edited", "text\n", 2, false, 0, false},
        {"one byte", "x", -1, false, CF_EDITED, false},
        {"empty", "", -1, false, CF_EDITED, false},
        {"normal end", "text\n", 0, false, CF_EDITED, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        (void)::unlink((dir.path() + "/dead").c_str());
        (void)unset_var(OptionListId::set_options, "nosave");
        if (c.nosave) {
            ASSERT_EQ(set_var("nosave"), 0);
        }
        Composition& comp = with_body(c.body, c.flags);
        const std::string edit = comp.edit_file;
        EXPECT_EQ(finish_composition(c.signal), 0);
        EXPECT_EQ(comp_current(), nullptr);
        EXPECT_NE(::access(edit.c_str(), F_OK), 0) << "the edit file is removed";
        const std::string dead = ScratchDir::read(dir.path() + "/dead");
        EXPECT_EQ(!dead.empty(), c.saved);
        if (c.saved) {
            EXPECT_TRUE(dead.ends_with(c.body + "\n"));
        }
    }
}

TEST_F(CopiesTest, CopyPathsStayOrGoUnderTheDirectory) {
    EXPECT_EQ(copy_path("record"), dir.path() + "/record");
    for (const char* kept : {"~/record", "+sent", "|prog", "/abs/file"}) {
        EXPECT_EQ(copy_path(kept), kept);
    }
}

// A program named by the user gets the message on its input, framed as a
// copy is, and its failure is one of the copy.
TEST_F(CopiesTest, AProgramGetsTheMessageOnItsInput) {
    const std::string out = dir.path() + "/piped";
    with_body("From the top\nend");
    EXPECT_EQ(write_message_file("|cat > " + out, std::nullopt), 0);
    const std::string text = ScratchDir::read(out);
    EXPECT_TRUE(text.starts_with("From tester@home.example ")) << text;
    EXPECT_TRUE(text.ends_with(copy_headers + ">From the top\nend\n")) << text;
    EXPECT_EQ(write_message_file("|exit 3", std::nullopt), -1);
}
