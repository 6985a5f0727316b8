// The mail command and the reply commands through a recording transport:
// the message sent from a script, the recipients and subject the options
// and the words give, resending each message on its own, replies with
// their headers, inclusion, forwarding, and drafts that outlive a crash.
#include "msgs/cmds/mail_cmd.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "compat/tempfile.h"
#include "msgs/cmds/compose_actions.h"
#include "msgs/cmds/compose_start.h"
#include "msgs/compose/compose_escape.h"
#include "msgs/compose/compose_fields.h"
#include "msgs/compose/compose_fixture.h"
#include "msgs/compose/edit_file.h"
#include "msgs/compose/header_assembly.h"
#include "msgs/folder_fixture.h"
#include "msgs/mbox_fixture.h"
#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"
#include "support/stdin_feed.h"

namespace {

std::vector<std::string> sent;  // each message the transport took: headers, empty line, body

// Takes the place of the real sending. It must do what a transport does for the caller: mark the
// composition delivered, free it and return 0. The text is copied into sent first, because c is
// gone after free_composition().
int record_send(Composition& c) {
    assemble_headers(c);
    std::string text = written_text([&](FILE* f) { (void)write_headers(c.headers, f, false); });
    text += "\n";
    // Text still in the stream's buffer is not in the file yet, and the read below opens the file
    // by name.
    if (c.edit_stream) std::fflush(c.edit_stream.get());
    // Skips the header part at the start of the edit file. A negative header_len counts as 0; cast
    // to size_t as it is, it would be huge and make substr throw.
    text += ScratchDir::read(c.edit_file).substr(static_cast<size_t>(std::max<int64_t>(c.header_len, 0)));
    sent.push_back(text);
    c.comp_flags2 |= CF2_DELIVERED;
    free_composition();
    return 0;
}

class MailCmd : public ComposeTest {
protected:
    void SetUp() override {
        ComposeTest::SetUp();
        register_mail_commands();
        register_compose_action_commands();
        // Temporary files go into this test's scratch directory.
        ASSERT_EQ(set_var("tmpdir", "=", dir.path()), 0);
        compose_action_hooks().send_composition = record_send;
        ov_engine().engine_flags |= EF_INTERACTIVE;
        sent.clear();
    }

    // Finds a header only at the start of a line; the first line has no newline before it and
    // needs the starts_with case. In "To: a\nCc: b\n", Cc is found at 5, so start is 6 and end is
    // 11, and the value is the one character at 10.
    static std::string header(const std::string& msg, const std::string& name) {
        const size_t at = msg.find("\n" + name + ": ");
        const size_t start = msg.starts_with(name + ": ") ? 0 : at == std::string::npos ? at : at + 1;
        if (start == std::string::npos) return "<none>";
        const size_t end = msg.find('\n', start);
        return msg.substr(start + name.size() + 2, end - start - name.size() - 2);
    }
    // The first empty line ends the headers. record_send writes one into each message, so the
    // search succeeds even when the body is empty.
    static std::string body(const std::string& msg) { return msg.substr(msg.find("\n\n") + 2); }

    ScratchDir dir;
    MboxTest box;  // its recorder is the one installed
};

TEST_F(MailCmd, ScriptedMessageTakesTheInputAsItsBody) {
    StdinFeed input("first line\n~x stays text\n.\n");
    EXPECT_EQ(cmd_line("mail -s 'Hello there' -c carol@example.org bob@example.org", nullptr), 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(header(sent[0], "Subject"), "Hello there");
    EXPECT_EQ(header(sent[0], "To"), "bob@example.org");
    EXPECT_EQ(header(sent[0], "Cc"), "carol@example.org");
    // In a scripted message the "~x" line and the lone "." are plain text: neither is acted on and
    // neither ends the body.
    EXPECT_EQ(body(sent[0]), "first line\n~x stays text\n.\n");
    EXPECT_EQ(comp_current(), nullptr);
}

// With its input redirected, mail takes the body from the front end's
// input, asking nothing.
TEST_F(MailCmd, RedirectedInputIsTheFrontEndsInput) {
    GuiRecord& rec = box.gui().rec();
    rec.input = "from the input\n";
    EXPECT_EQ(cmd_line("mail -s x bob@example.org", nullptr), 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(body(sent[0]), "from the input\n");
    // The input is read in a single call, and no kind of question may be asked, since nobody is
    // there to answer.
    EXPECT_EQ(rec.calls_named("read_input").size(), 1u);
    for (const char* question : {"prompt", "hidden_prompt", "choose_one", "confirm"})
        EXPECT_TRUE(rec.calls_named(question).empty()) << question;
    EXPECT_EQ(comp_current(), nullptr);
}

TEST_F(MailCmd, RefusalsCreateNothing) {
    StdinFeed input("");
    for (const char* line : {"mail -x bob@example.org", "mail -f bob@example.org", "mail -t"}) {
        EXPECT_EQ(cmd_line(line, nullptr), -1) << line;
        // A refusal has to leave no composition behind, which is more than sending nothing.
        EXPECT_EQ(comp_current(), nullptr) << line;
    }
    // Stands for a message already being composed, when a second mail command must be refused. The
    // flag is engine state, so it is lowered again straight after.
    ov_engine().engine_flags |= EF_COMPOSE_MODE;
    EXPECT_EQ(cmd_line("mail bob@example.org", nullptr), -1);
    ov_engine().engine_flags &= ~EF_COMPOSE_MODE;
    EXPECT_TRUE(sent.empty());
}

TEST_F(MailCmd, FailedSendIsReportedAndTheStatusFails) {
    // Replaces the recorder that SetUp installed, so the command sees its transport fail.
    compose_action_hooks().send_composition = [](Composition&) { return -1; };
    StdinFeed input("body\n");
    EXPECT_EQ(cmd_line("mail -s x bob@example.org", nullptr), -1);
    EXPECT_NE(reported(box.gui()).find("not sent"), std::string::npos) << reported(box.gui());
}

TEST_F(MailCmd, ResendSendsEachMessageAsItIs) {
    ASSERT_NE(box.open(mbox_of({"From: ann@example.org\nSubject: one\n", "From: al@example.org\nSubject: two\n"},
                               "original body\n")),
              nullptr);
    StdinFeed input("");
    EXPECT_EQ(cmd_line("mail -resend 1 2 bob@example.org", nullptr), 0);
    ASSERT_EQ(sent.size(), 2u);
    // The new message has only its Resent- headers at the top. The original, headers included,
    // forms its body, which is why the old subjects are looked for in body().
    for (const std::string& m : sent) {
        EXPECT_EQ(header(m, "Resent-To"), "bob@example.org") << m;
        EXPECT_NE(body(m).find("original body\n"), std::string::npos) << m;
    }
    EXPECT_NE(body(sent[0]).find("Subject: one"), std::string::npos) << sent[0];
    EXPECT_NE(body(sent[1]).find("Subject: two"), std::string::npos) << sent[1];
}

TEST_F(MailCmd, ReplyAnswersTheSenderWithItsHeaders) {
    ASSERT_NE(box.open(mbox_of({"From: Ann <ann@example.org>\nSubject: question\nMessage-Id: <q1@example.org>\n"},
                               "what now?\n")),
              nullptr);
    ASSERT_EQ(set_var("in_reply_to", "=", ""), 0);
    StdinFeed input("the answer\n");
    EXPECT_EQ(cmd_line("reply 1", nullptr), 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(header(sent[0], "To").find("ann@example.org"), std::string::npos) << sent[0];
    EXPECT_EQ(header(sent[0], "Subject"), "Re: question");
    // The reply names the original's Message-Id, which is what ties the two into one thread.
    EXPECT_NE(header(sent[0], "References").find("<q1@example.org>"), std::string::npos) << sent[0];
    EXPECT_EQ(body(sent[0]), "the answer\n");
}

TEST_F(MailCmd, ForwardAndIncludeCopyTheMessage) {
    ASSERT_NE(box.open(mbox_of({"From: ann@example.org\nSubject: one\n"}, "forward me\n~q not an escape\n")),
              nullptr);
    StdinFeed input("my note\n");
    EXPECT_EQ(cmd_line("mail -f 1 -s fwd bob@example.org", nullptr), 0);
    ASSERT_EQ(sent.size(), 1u);
    const std::string b = body(sent[0]);
    // The "~q" line of the forwarded message must come through as text; taken as an escape it
    // could end the composition.
    EXPECT_NE(b.find("forward me\n~q not an escape\n"), std::string::npos) << b;
    EXPECT_NE(b.find("my note\n"), std::string::npos) << b;
    EXPECT_LT(b.find("forward me"), b.find("my note"));
}

TEST_F(MailCmd, DefaultTemplateStartsTheMessage) {
    (void)dir.write("default", "X-Template: yes\n\nDear reader,\n");
    // The template called "default" is used without being asked for. Its lines up to the empty one
    // become headers, the rest opens the body, and the input follows it.
    ASSERT_EQ(set_var("templates", "=", dir.path()), 0);
    StdinFeed input("typed after it\n");
    EXPECT_EQ(cmd_line("mail -s x bob@example.org", nullptr), 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(header(sent[0], "X-Template"), "yes") << sent[0];
    EXPECT_EQ(body(sent[0]), "Dear reader,\ntyped after it\n") << sent[0];
}

TEST_F(MailCmd, DraftLeftByACrashIsResumedWithItsHeaders) {
    // A composition of a process that is gone: its edit file and the file
    // of its headers, as the compose loop keeps them.
    const pid_t child = fork();
    // _exit leaves the child at once, without running the parent's exit handlers or flushing its
    // copied buffers.
    if (child == 0) _exit(0);
    int status = 0;
    // Until it is waited for, an ended child still exists as a zombie, and its number would not
    // yet belong to a process that is gone.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Keeps everything from the "@" on in this process's own tag and changes only the number
    // before it, so the draft seems to come from the same place but from the ended child.
    std::string mine = owner_tag();
    const std::string tag = std::to_string(child) + mine.substr(mine.find('@'));
    const std::string priv = private_tmp_path();
    const std::string edit = "ovAAAAAA." + tag + ".ed";
    (void)dir.write("unused", "");
    ASSERT_EQ(std::system(("mkdir -p '" + priv + "'").c_str()), 0);
    FILE* e = std::fopen((priv + "/" + edit).c_str(), "w");
    ASSERT_NE(e, nullptr);
    std::fputs("half a letter\n", e);
    std::fclose(e);
    FILE* h = std::fopen((priv + "/ovBBBBBB." + tag + ".eh").c_str(), "w");
    ASSERT_NE(h, nullptr);
    // The first line of the header file names the edit file it belongs to; the headers follow, up
    // to an empty line.
    std::fprintf(h, "%s\nTo: bob@example.org\nSubject: unfinished\n\n", edit.c_str());
    std::fclose(h);

    EXPECT_EQ(recover_drafts(), 1);
    Composition* c = comp_current();
    ASSERT_NE(c, nullptr);
    // The draft becomes the current composition without entering compose mode, so the ordinary
    // command lines below still work, and compcmd acts on it.
    EXPECT_FALSE(in_compose_mode());
    EXPECT_EQ(field_text(*c, FIELD_SUBJECT), "unfinished");
    EXPECT_EQ(field_text(*c, FIELD_TO), "bob@example.org");
    EXPECT_EQ(cmd_line("jobs", nullptr), 0);
    EXPECT_NE(reported(box.gui()).find("unfinished"), std::string::npos) << reported(box.gui());
    EXPECT_EQ(cmd_line("compcmd append-text and the rest", nullptr), 0);
    EXPECT_EQ(cmd_line("compcmd send", nullptr), 0);
    ASSERT_EQ(sent.size(), 1u);
    // The appended text starts on a line of its own after what the draft held, and sending removes
    // the edit file.
    EXPECT_EQ(body(sent[0]), "half a letter\nand the rest\n");
    EXPECT_EQ(access((priv + "/" + edit).c_str(), F_OK), -1);
}

}  // namespace
