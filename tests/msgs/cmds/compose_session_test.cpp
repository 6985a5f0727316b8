// A user writing a message in orvex-term at a terminal (a pseudo-terminal)
// while Postfix runs as the mail server: the subject asked, text lines,
// escapes that change the subject and Cc, attach a file, run an editor and
// show the message, then the end of the input, which sends it.  Python's
// email package reads what Postfix delivered: the edits are there and the
// attachment holds the file's bytes.  And a script that resends and
// forwards a MIME message: the parts arrive byte for byte.  And the whole
// loop: sent through Postfix, fetched from Dovecot, read and replied to.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "support/dovecot_server.h"
#include "support/mail_servers.h"
#include "support/outside_tool.h"

namespace {

// The prompt of the first To line a session offers for editing.
const std::string offered_to = "To (edit, Enter to keep): ";

// orvex-term on a pseudo-terminal of its own.
class Session {
public:
    Session(const std::string& home, const std::vector<std::string>& args) {
        pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            setenv("HOME", home.c_str(), 1);
            setenv("TERM", "dumb", 1);
            setenv("MAIL", (home + "/inbox").c_str(), 1);
            // Temporary files of its own, so that only its compositions
            // are found after a crash.
            (void)mkdir((home + "/tmp").c_str(), 0700);
            setenv("TMPDIR", (home + "/tmp").c_str(), 1);
            (void)chdir(home.c_str());
            std::vector<char*> argv;
            const std::string program = std::string(OV_BIN_DIR) + "/orvex-term";
            argv.push_back(const_cast<char*>(program.c_str()));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
    }
    ~Session() { crash(); }
    // Ends the program as a crash would: SIGKILL, nothing saved.
    void crash() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            (void)waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (master_ >= 0) close(master_);
        master_ = -1;
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Reads what the program wrote within a tenth of a second: 1 when
    // something came, 0 when nothing did, -1 when the terminal closed.
    int read_some() {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) return 0;
        char buf[4096];
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return -1;
        output_.append(buf, static_cast<size_t>(n));
        return 1;
    }
    // Waits until the output from the last match on holds `text`.
    bool expect(const std::string& text, int seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (output_.find(text, seen_) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline || read_some() < 0) return false;
        }
        seen_ = output_.find(text, seen_) + text.size();
        return true;
    }
    // Waits until the output ends with `text` and nothing more has come for
    // a second: a line offered for editing is the last thing shown, however
    // many echoes of the keys typed before came first (the terminal may echo
    // a line, and the program again once it reads it).
    bool settle_on(const std::string& text, int seconds = 20) {
        using clock = std::chrono::steady_clock;
        const auto deadline = clock::now() + std::chrono::seconds(seconds);
        auto last_data = clock::now();
        for (;;) {
            if (clock::now() > deadline) return false;
            const int got = read_some();
            if (got < 0) return false;
            if (got > 0) {
                last_data = clock::now();
            } else if (output_.size() >= seen_ + text.size() && output_.ends_with(text) &&
                       clock::now() - last_data >= std::chrono::seconds(1)) {
                seen_ = output_.size();
                return true;
            }
        }
    }
    void type(const std::string& text) { (void)write(master_, text.data(), text.size()); }
    void signal(int number) const { (void)kill(pid_, number); }
    // At the first prompt, begins a letter to bob@example.org with the
    // subject `subject`: the To line kept as it is offered.
    bool begin_mail(const std::string& subject) {
        if (!expect("Msg ") || !line("mail bob@example.org") || !expect(offered_to) ||
            !expect("bob@example.org"))
            return false;
        type("\r");
        return expect("Subject: ") && line(subject);
    }
    // Types a line and waits for its echo.
    bool line(const std::string& text) {
        type(text + "\r");
        return expect(text);
    }
    // The exit status once the program ended, or -1.
    int wait_end(int seconds = 30) {
        for (int i = 0; i < seconds * 10; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            (void)expect("\x01never\x01", 0);
            usleep(100000);
        }
        return -1;
    }
    [[nodiscard]] const std::string& output() const { return output_; }

private:
    int master_ = -1;
    pid_t pid_ = -1;
    std::string output_;
    size_t seen_ = 0;
};

TEST(ComposeSession, TerminalSessionDeliveredByPostfixWithEditsAndAttachment) {
    const std::string why = postfix_unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    ScratchDir pd;
    PostfixInstance postfix(pd.path());
    ASSERT_NE(postfix.port(), 0) << postfix.log();
    const std::string user = test_user_name();

    ScratchDir home;
    // A small GIF with NUL bytes, a CR LF pair and bytes above 127 in it.
    constexpr unsigned char gif_bytes[] = {
        'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0xff,
        0x00, '\r', '\n', 0x00, '!',  0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, ',',  0x00, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 'D',  0x01, 0x00, ';'};
    const std::string gif(reinterpret_cast<const char*>(gif_bytes), sizeof gif_bytes);
    const std::string gif_path = home.write("file.gif", gif);
    (void)home.write("orvex.rc", "set connected\nset SMTPHOST=127.0.0.1:" + std::to_string(postfix.port()) +
                                     "\nset asksub\nset pager=NONE\n");

    Session s(home.path(), {"-S"});
    ASSERT_TRUE(s.expect("Msg ")) << s.output();
    ASSERT_TRUE(s.line("mail " + user + "@localhost")) << s.output();
    ASSERT_TRUE(s.expect(offered_to) && s.expect(user + "@localhost")) << s.output();
    s.type("\r");
    ASSERT_TRUE(s.expect("Subject: ")) << s.output();
    ASSERT_TRUE(s.line("First subject"));
    ASSERT_TRUE(s.line("A body line to change"));
    ASSERT_TRUE(s.line("~s new subject"));
    ASSERT_TRUE(s.expect("(continue)")) << s.output();
    ASSERT_TRUE(s.line("~c carol@orvex-test.localdomain"));
    ASSERT_TRUE(s.expect("(continue)")) << s.output();
    ASSERT_TRUE(s.line("~A " + gif_path + " image/gif base64 picture"));
    ASSERT_TRUE(s.expect("(continue)")) << s.output();
    ASSERT_TRUE(s.line("~e sed -i s/to.change/edited/"));
    ASSERT_TRUE(s.expect("(continue)")) << s.output();
    ASSERT_TRUE(s.line("~p"));
    ASSERT_TRUE(s.expect("A body line edited")) << s.output();
    ASSERT_TRUE(s.expect("(continue)")) << s.output();
    // The end of the input sends; the key is given once the loop is back at
    // its read (the line editor takes it only there).
    usleep(500000);
    s.type("\x04");
    ASSERT_TRUE(s.expect("Msg ")) << s.output();
    ASSERT_TRUE(s.line("exit"));
    EXPECT_EQ(s.wait_end(), 0) << s.output();

    const std::string mbox = postfix.wait_for_mailbox(user, 1);
    ASSERT_FALSE(mbox.empty()) << postfix.log() << s.output();
    const ToolRun check = run_tool(
        {"/usr/bin/python3", "-c",
         "import mailbox, sys\n"
         "from email import policy\n"
         "from email.parser import BytesParser\n"
         "box = mailbox.mbox(sys.argv[1])\n"
         "m = BytesParser(policy=policy.default).parsebytes(box.get_bytes(0))\n"
         "gif = open(sys.argv[2], 'rb').read()\n"
         "parts = list(m.iter_attachments())\n"
         "text = m.get_body(('plain',)).get_content()\n"
         "print(m['Subject'], m['Cc'], sep='|')\n"
         "print('edited' if 'A body line edited' in text else 'not edited: ' + text)\n"
         "print(len(parts), parts[0].get_content_type() if parts else '-',\n"
         "      parts[0].get_content() == gif if parts else False, sep='|')\n",
         postfix.mailbox_path(user), gif_path},
        "");
    EXPECT_EQ(check.output, "new subject|carol@orvex-test.localdomain\nedited\n1|image/gif|True\n")
        << mbox << s.output();
}

}  // namespace

namespace {

// A MIME message with two attachments, as another program wrote it.
const char mime_message[] =
    "From ann@example.org Mon Jan  1 09:00:00 2024\n"
    "From: Ann <ann@example.org>\n"
    "To: tester@example.org\n"
    "Subject: parts\n"
    "Date: Mon, 01 Jan 2024 09:00:00 +0000\n"
    "Message-ID: <parts1@example.org>\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"b1\"\n"
    "\n"
    "--b1\n"
    "Content-Type: text/plain; charset=us-ascii\n"
    "\n"
    "The text of the message.\n"
    "--b1\n"
    "Content-Type: image/gif; name=\"dot.gif\"\n"
    "Content-Transfer-Encoding: base64\n"
    "Content-Disposition: attachment; filename=\"dot.gif\"\n"
    "\n"
    "R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==\n"
    "--b1\n"
    "Content-Type: application/octet-stream; name=\"data.bin\"\n"
    "Content-Transfer-Encoding: base64\n"
    "Content-Disposition: attachment; filename=\"data.bin\"\n"
    "\n"
    "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4v\n"
    "--b1--\n";

// The attachments Python finds in the first message of a mailbox file: one
// line each, its type and the hexadecimal MD5 of its decoded bytes.
std::string python_attachments(const std::string& mbox_path) {
    return run_tool({"/usr/bin/python3", "-c",
                     "import mailbox, sys, hashlib\n"
                     "from email import policy\n"
                     "from email.parser import BytesParser\n"
                     "m = BytesParser(policy=policy.default).parsebytes(mailbox.mbox(sys.argv[1]).get_bytes(0))\n"
                     "for p in m.walk():\n"
                     "    if p.is_multipart() or p.get_content_type() == 'text/plain': continue\n"
                     "    print(p.get_content_type(), hashlib.md5(p.get_payload(decode=True)).hexdigest())\n",
                     mbox_path},
                    "")
        .output;
}

TEST(ForwardResend, PartsArriveByteIdenticalThroughPostfix) {
    const std::string why = postfix_unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    ScratchDir pd;
    PostfixInstance postfix(pd.path());
    ASSERT_NE(postfix.port(), 0) << postfix.log();
    ScratchDir home;
    const std::string box = home.write("mime.mbox", mime_message);
    const std::string original = python_attachments(box);
    ASSERT_NE(original.find("image/gif"), std::string::npos) << original;
    const std::string user = test_user_name();
    (void)home.write("orvex.rc", "set connected\nset SMTPHOST=127.0.0.1:" + std::to_string(postfix.port()) + "\n");
    // A script resends the message and forwards it with a note: no
    // terminal, nothing asked.
    const ToolRun run = run_tool({"/usr/bin/env", "HOME=" + home.path(), std::string(OV_BIN_DIR) + "/orvex-term",
                                  "-f", box, "-e",
                                  "mail -resend 1 " + user + "@localhost; mail -f 1 -s 'Fwd: parts' " + user +
                                      "@localhost"},
                                 "Have a look at these.\n");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string mbox = postfix.wait_for_mailbox(user, 2);
    ASSERT_FALSE(mbox.empty()) << postfix.log();
    // Each delivered message on its own, for the same reading.
    const std::string split_script =
        "import mailbox, sys\n"
        "for i, m in enumerate(mailbox.mbox(sys.argv[1])):\n"
        "    b = mailbox.mbox(sys.argv[2] + str(i)); b.add(m); b.flush()\n"
        "    print(m['Subject'])\n";
    const ToolRun split = run_tool(
        {"/usr/bin/python3", "-c", split_script, postfix.mailbox_path(user), home.path() + "/got"}, "");
    EXPECT_EQ(split.output, "parts\nFwd: parts\n") << mbox;
    EXPECT_EQ(python_attachments(home.path() + "/got0"), original) << mbox;
    EXPECT_EQ(python_attachments(home.path() + "/got1"), original) << mbox;
}

}  // namespace

namespace {

// The n-th message (from 0) of an mbox file as Python reads it: its bytes
// without the separator line.
std::string mbox_message(const std::string& path, int n) {
    const std::string script =
        "import mailbox, sys\n"
        "sys.stdout.buffer.write(mailbox.mbox(sys.argv[1]).get_bytes(int(sys.argv[2])))\n";
    return run_tool({"/usr/bin/python3", "-c", script, path, std::to_string(n)}, "").output;
}

TEST(MailLoop, SentByPostfixFetchedFromDovecotAndRepliedTo) {
    const std::string why = postfix_unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    if (!DovecotServer::available()) GTEST_SKIP() << "no dovecot";
    ScratchDir pd;
    PostfixInstance postfix(pd.path());
    ASSERT_NE(postfix.port(), 0) << postfix.log();
    ScratchDir dd;
    DovecotServer pop(dd.path());
    ASSERT_TRUE(pop.ok());
    const std::string user = test_user_name();
    const std::string smtp = "set connected\nset hostname=localhost\nset in_reply_to\nset SMTPHOST=127.0.0.1:" +
                             std::to_string(postfix.port()) + "\n";

    // The first user writes from a script.
    ScratchDir first;
    (void)first.write("rc", smtp);
    const std::string prog = std::string(OV_BIN_DIR) + "/orvex-term";
    const ToolRun sent = run_tool({"/usr/bin/env", "HOME=" + first.path(), "MAIL=" + first.path() + "/inbox",
                                   prog, "-n", "-I", first.path() + "/rc", "-s", "Question",
                                   user + "@localhost"},
                                  "Is it done?\n");
    ASSERT_EQ(sent.status, 0) << sent.output;
    ASSERT_FALSE(postfix.wait_for_mailbox(user, 1).empty()) << postfix.log();
    const std::string question = mbox_message(postfix.mailbox_path(user), 0);
    ASSERT_NE(question.find("Subject: Question"), std::string::npos) << question;

    // Its delivery agent hands it to the POP server of the second user.
    pop.deliver("q1", question);

    // The second user fetches it into an in-box of its own, reads it and
    // replies from a script.
    ScratchDir second;
    (void)second.write("rc", smtp + "set pop_user=" + pop.user() + "\nset pop_ca_file=" + pop.ca_file() + "\n");
    const std::string inbox = second.path() + "/inbox";
    const ToolRun replied =
        run_tool({"/usr/bin/env", "HOME=" + second.path(), "MAIL=" + inbox,
                  "MAILHOST=127.0.0.1:" + std::to_string(pop.port()), "PASSWD=" + pop.password(), prog, "-n", "-I",
                  second.path() + "/rc", "-e", "print 1; reply 1; quit"},
                 "Yes, it is done.\n");
    EXPECT_EQ(replied.status, 0) << replied.output;
    EXPECT_NE(replied.output.find("Is it done?"), std::string::npos) << replied.output;

    ASSERT_FALSE(postfix.wait_for_mailbox(user, 2).empty()) << postfix.log();
    const ToolRun check = run_tool(
        {"/usr/bin/python3", "-c",
         "import mailbox, sys\n"
         "from email import policy\n"
         "from email.parser import BytesParser\n"
         "box = mailbox.mbox(sys.argv[1])\n"
         "q, r = (BytesParser(policy=policy.default).parsebytes(box.get_bytes(i)) for i in (0, 1))\n"
         "print(r['Subject'], r['In-Reply-To'] == q['Message-ID'], q['Message-ID'] in (r['References'] or ''),\n"
         "      sep='|')\n"
         "print(r.get_body(('plain',)).get_content(), end='')\n",
         postfix.mailbox_path(user)},
        "");
    EXPECT_EQ(check.output, "Re: Question|True|True\nYes, it is done.\n") << mbox_message(postfix.mailbox_path(user), 1);
    // The message read and answered is marked so where quit put it, the
    // second user's mbox.
    const std::string kept = ScratchDir::read(second.path() + "/mbox");
    EXPECT_NE(kept.find("Is it done?"), std::string::npos) << kept << replied.output;
    EXPECT_TRUE(kept.find("Status: ") != std::string::npos && kept.find('r', kept.find("Status: ")) <
                                                                    kept.find('\n', kept.find("Status: ")))
        << kept;
}

}  // namespace

namespace {

TEST(ComposeSession, CompositionLeftByACrashIsListedAndResumed) {
    ScratchDir home;
    (void)home.write("orvex.rc", "set asksub\nset pager=NONE\nset mail_queue=~/queue\n");
    {
        Session s(home.path(), {"-S"});
        ASSERT_TRUE(s.begin_mail("Unfinished business")) << s.output();
        ASSERT_TRUE(s.line("half a letter"));
        ASSERT_TRUE(s.line("~c carol@example.org"));
        ASSERT_TRUE(s.expect("(continue)")) << s.output();
        // The headers are kept once the escape has been handled; then the
        // program dies as in a crash.
        usleep(500000);
        s.crash();
    }
    Session s(home.path(), {"-S"});
    ASSERT_TRUE(s.expect("Recovered 1 unfinished composition")) << s.output();
    ASSERT_TRUE(s.expect("Msg ")) << s.output();
    ASSERT_TRUE(s.line("jobs"));
    ASSERT_TRUE(s.expect("To: bob@example.org")) << s.output();
    ASSERT_TRUE(s.expect("Unfinished business")) << s.output();
    ASSERT_TRUE(s.line("resume"));
    ASSERT_TRUE(s.expect("(continue)")) << s.output();
    ASSERT_TRUE(s.line("the rest"));
    ASSERT_TRUE(s.line("~p"));
    ASSERT_TRUE(s.expect("Cc: carol@example.org")) << s.output();
    ASSERT_TRUE(s.expect("half a letter")) << s.output();
    ASSERT_TRUE(s.expect("the rest")) << s.output();
    ASSERT_TRUE(s.expect("(continue)")) << s.output();
    ASSERT_TRUE(s.line("~."));
    ASSERT_TRUE(s.expect("Message queued.")) << s.output();
    ASSERT_TRUE(s.expect("Msg ")) << s.output();
    ASSERT_TRUE(s.line("exit"));
    EXPECT_EQ(s.wait_end(), 0) << s.output();
    const std::string queue = ScratchDir::read(home.path() + "/queue");
    EXPECT_NE(queue.find("Subject: Unfinished business"), std::string::npos) << queue;
    EXPECT_NE(queue.find("half a letter\nthe rest\n"), std::string::npos) << queue;
}

// With presign the signature is in the text from the start, where the
// writer sees it, and sending does not add it a second time.
TEST(ComposeSession, EarlySignatureIsInTheTextOnceWhenSent) {
    ScratchDir home;
    const std::string sig = home.write("sig.txt", "Signed by the tester\n");
    (void)home.write("orvex.rc", "set asksub\nset pager=NONE\nset mail_queue=~/queue\nset editor=true\n"
                                 "set presign\nset autosign=" + sig + "\n");
    Session s(home.path(), {"-S"});
    ASSERT_TRUE(s.expect("Msg ")) << s.output();
    ASSERT_TRUE(s.line("mail -e bob@example.org"));
    ASSERT_TRUE(s.expect(offered_to) && s.expect("bob@example.org")) << s.output();
    s.type("\r");
    ASSERT_TRUE(s.expect("Subject: ")) << s.output();
    ASSERT_TRUE(s.line("Signed early"));
    ASSERT_TRUE(s.line("~p"));
    ASSERT_TRUE(s.expect("Signed by the tester")) << s.output();
    ASSERT_TRUE(s.expect("(continue)")) << s.output();
    ASSERT_TRUE(s.line("~."));
    ASSERT_TRUE(s.expect("Message queued.")) << s.output();
    ASSERT_TRUE(s.expect("Msg ")) << s.output();
    ASSERT_TRUE(s.line("exit"));
    EXPECT_EQ(s.wait_end(), 0) << s.output();
    const std::string queue = ScratchDir::read(home.path() + "/queue");
    const size_t first = queue.find("-- \nSigned by the tester\n");
    ASSERT_NE(first, std::string::npos) << queue;
    EXPECT_EQ(queue.find("Signed by", first + 10), std::string::npos) << queue;
}

// Terminated or hung up while a message is written: the text is kept as
// the dead letter, unless nosave says to keep nothing, and the program
// ends with a failing status.
TEST(ComposeSession, TerminateAndHangUpKeepTheTextAsTheDeadLetter) {
    struct Case {
        int signal;
        const char* settings;
        bool kept;
    };
    const Case cases[] = {
        {SIGTERM, "", true},
        {SIGHUP, "", true},
        {SIGTERM, "set nosave\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        SCOPED_TRACE(c.settings);
        ScratchDir home;
        (void)home.write("orvex.rc", std::string("set asksub\nset pager=NONE\nset dead=~/dead.letter\n") + c.settings);
        Session s(home.path(), {"-S"});
        ASSERT_TRUE(s.begin_mail("Cut short")) << s.output();
        ASSERT_TRUE(s.line("the first line"));
        ASSERT_TRUE(s.line("the second line"));
        // The signal comes while the loop waits for the next line.
        usleep(300000);
        s.signal(c.signal);
        EXPECT_NE(s.wait_end(), 0) << s.output();
        const std::string dead = ScratchDir::read(home.path() + "/dead.letter");
        if (c.kept) {
            EXPECT_NE(dead.find("Subject: Cut short\n"), std::string::npos) << dead << s.output();
            EXPECT_NE(dead.find("\nthe first line\nthe second line\n"), std::string::npos) << dead;
        } else {
            EXPECT_EQ(dead, "") << s.output();
        }
    }
}

// ~u offers the last line of the text for editing and puts the answer in
// its place: a longer line whole, a shorter one with nothing of the old
// line left behind it.
TEST(ComposeSession, EditingTheLastLineReplacesIt) {
    ScratchDir home;
    (void)home.write("orvex.rc", "set asksub\nset pager=NONE\nset mail_queue=~/queue\n");
    Session s(home.path(), {"-S"});
    ASSERT_TRUE(s.begin_mail("Second thoughts")) << s.output();
    ASSERT_TRUE(s.line("a line that stays"));
    ASSERT_TRUE(s.line("a line to grow"));
    // Keys sent before the line is offered for editing would go to the
    // escape reader, and the line typed before the escape echoes the same
    // text: the offered line is the one the output settles on.
    ASSERT_TRUE(s.line("~u"));
    ASSERT_TRUE(s.settle_on("a line to grow")) << s.output();
    ASSERT_TRUE(s.line(" and grow"));
    ASSERT_TRUE(s.line("the longest line of them all"));
    ASSERT_TRUE(s.line("~u"));
    ASSERT_TRUE(s.settle_on("the longest line of them all")) << s.output();
    // Back over " of them all".
    s.type(std::string(12, '\x7f') + "\r");
    ASSERT_TRUE(s.line("~p"));
    ASSERT_TRUE(s.expect("the longest line")) << s.output();
    ASSERT_TRUE(s.expect("(continue)")) << s.output();
    ASSERT_TRUE(s.line("~."));
    ASSERT_TRUE(s.expect("Message queued.")) << s.output();
    ASSERT_TRUE(s.expect("Msg ")) << s.output();
    ASSERT_TRUE(s.line("exit"));
    EXPECT_EQ(s.wait_end(), 0) << s.output();
    const std::string queue = ScratchDir::read(home.path() + "/queue");
    EXPECT_NE(queue.find("\n\na line that stays\na line to grow and grow\nthe longest line\n"), std::string::npos)
        << queue << s.output();
}

}  // namespace

namespace {

// At the prompt: "mail <to>", the offered To line kept (its prompt is the
// longer offered_to the first time in a session), <subject> typed at the
// Subject prompt, one line of text, and "~." to send it.
::testing::AssertionResult write_letter(Session& s, const std::string& to, const std::string& subject,
                                        const std::string& text, const std::string& to_prompt = "To: ") {
    if (!s.expect("Msg ")) return ::testing::AssertionFailure() << "no prompt: " << s.output();
    if (!s.line("mail " + to)) return ::testing::AssertionFailure() << "cannot type: " << s.output();
    if (!s.expect(to_prompt) || !s.expect(to)) return ::testing::AssertionFailure() << "no To line: " << s.output();
    s.type("\r");
    if (!s.expect("Subject: ")) return ::testing::AssertionFailure() << "no Subject prompt: " << s.output();
    if (!s.line(subject) || !s.line(text) || !s.line("~."))
        return ::testing::AssertionFailure() << "cannot type: " << s.output();
    return ::testing::AssertionSuccess();
}

// A first day with the program, at a terminal, Postfix the mail server: a
// letter whose subject is typed with non-ASCII letters at the Subject
// prompt; a send that fails with the server down, the mending typed after
// it, which must not land in the text; a letter queued off line and sent
// once the connection is back; a reply; an alias saved and used in the
// next session.  Python's email package reads every delivered message.
TEST(ComposeSession, FirstDayAtTheTerminal) {
    const std::string why = postfix_unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    ScratchDir pd;
    PostfixInstance postfix(pd.path());
    ASSERT_NE(postfix.port(), 0) << postfix.log();
    const std::string user = test_user_name();
    const std::string me = user + "@localhost";
    const std::string server = "127.0.0.1:" + std::to_string(postfix.port());
    const std::string down = "127.0.0.1:" + std::to_string(free_loopback_port());

    ScratchDir home;
    (void)home.write("orvex.rc", "set connected\nset SMTPHOST=" + server + "\nset mail_queue=~/queue pager=NONE\n");
    (void)home.write("inbox", "From " + me + " Mon Jan  1 09:00:00 2024\nFrom: Self <" + me + ">\nTo: " + me +
                                  "\nSubject: lunch\nDate: Mon, 01 Jan 2024 09:00:00 +0000\n"
                                  "Message-ID: <lunch1@example.org>\n\nAt noon?\n\n");
    {
        Session s(home.path(), {});
        // The subject typed at the prompt system.rc's asksub brings.
        ASSERT_TRUE(write_letter(s, me, "Gr\xc3\xbc\xc3\x9f" "e aus K\xc3\xb6ln", "The first letter.", offered_to));
        ASSERT_TRUE(s.expect("Message sent.")) << s.output();
        ASSERT_FALSE(postfix.wait_for_mailbox(user, 1).empty()) << postfix.log();

        // The server is down: the send fails, the program says the user is
        // back in the message, and the mending typed next is no text.
        ASSERT_TRUE(s.expect("Msg ")) << s.output();
        ASSERT_TRUE(s.line("set SMTPHOST=" + down));
        ASSERT_TRUE(write_letter(s, me, "Mended", "The text of the mended letter."));
        ASSERT_TRUE(s.expect("Message not sent")) << s.output();
        ASSERT_TRUE(s.expect("(back in the message")) << s.output();
        ASSERT_TRUE(s.line("~:set SMTPHOST=" + server));
        ASSERT_TRUE(s.expect("(continue)")) << s.output();
        ASSERT_TRUE(s.line("~."));
        ASSERT_TRUE(s.expect("Message sent.")) << s.output();
        ASSERT_FALSE(postfix.wait_for_mailbox(user, 2).empty()) << postfix.log();

        // Off line the letter is queued; coming on line sends it.
        ASSERT_TRUE(s.expect("Msg ")) << s.output();
        ASSERT_TRUE(s.line("unset connected"));
        ASSERT_TRUE(write_letter(s, me, "Queued off line", "Written on the train."));
        ASSERT_TRUE(s.expect("Message queued")) << s.output();
        ASSERT_TRUE(s.expect("Msg ")) << s.output();
        ASSERT_TRUE(s.line("set connected"));
        ASSERT_TRUE(s.expect("1 queued messages sent, 0 still queued")) << s.output();
        ASSERT_FALSE(postfix.wait_for_mailbox(user, 3).empty()) << postfix.log();

        // A reply, and an alias saved for the next session.
        ASSERT_TRUE(s.expect("Msg ")) << s.output();
        ASSERT_TRUE(s.line("reply 1"));
        ASSERT_TRUE(s.expect("To: ") && s.expect(me)) << s.output();
        s.type("\r");
        ASSERT_TRUE(s.expect("Subject: Re: lunch")) << s.output();
        s.type("\r");
        ASSERT_TRUE(s.line("Yes, at noon."));
        ASSERT_TRUE(s.line("~."));
        ASSERT_TRUE(s.expect("Message sent.")) << s.output();
        ASSERT_FALSE(postfix.wait_for_mailbox(user, 4).empty()) << postfix.log();
        ASSERT_TRUE(s.expect("Msg ")) << s.output();
        ASSERT_TRUE(s.line("alias team \"Me Myself <" + me + ">\" " + user + "@orvex-test.localdomain"));
        ASSERT_TRUE(s.expect("Msg ")) << s.output();
        ASSERT_TRUE(s.line("saveopts -a"));
        ASSERT_TRUE(s.expect("options saved")) << s.output();
        ASSERT_TRUE(s.expect("Msg ")) << s.output();
        ASSERT_TRUE(s.line("exit"));
        EXPECT_EQ(s.wait_end(), 0) << s.output();
        EXPECT_EQ(s.output().find("The text of the mended letter.~:"), std::string::npos);
    }
    {
        Session s(home.path(), {});
        ASSERT_TRUE(s.expect("Msg ")) << s.output();
        ASSERT_TRUE(s.line("set connected"));
        ASSERT_TRUE(write_letter(s, "team", "Through the alias", "To both of us.", offered_to));
        ASSERT_TRUE(s.expect("Message sent.")) << s.output();
        ASSERT_TRUE(s.expect("Msg ")) << s.output();
        ASSERT_TRUE(s.line("exit"));
        EXPECT_EQ(s.wait_end(), 0) << s.output();
    }
    ASSERT_FALSE(postfix.wait_for_mailbox(user, 5).empty()) << postfix.log();
    // Every message as Python's email reads it from the wire bytes Postfix
    // delivered: its subject, its recipients, In-Reply-To against the
    // original's Message-ID, its defects and its text.
    const ToolRun check = run_tool(
        {"/usr/bin/python3", "-c",
         "import mailbox, sys\n"
         "from email import policy\n"
         "from email.parser import BytesParser\n"
         "seen = set()\n"
         "for i in range(len(mailbox.mbox(sys.argv[1]))):\n"
         "    m = BytesParser(policy=policy.default).parsebytes(mailbox.mbox(sys.argv[1]).get_bytes(i))\n"
         "    if m['Message-ID'] in seen: continue\n"
         "    seen.add(m['Message-ID'])\n"
         "    to = sorted(a.addr_spec for a in m['To'].addresses)\n"
         "    print(m['Subject'], ','.join(to), m['In-Reply-To'] or '-', '<lunch1@example.org>' in\n"
         "          (m['References'] or ''), len(m.defects), m.get_body(('plain',)).get_content(), sep='|', end='')\n",
         postfix.mailbox_path(user)},
        "");
    const std::string both = user + "@localhost," + user + "@orvex-test.localdomain";
    EXPECT_EQ(check.output, "Gr\xc3\xbc\xc3\x9f" "e aus K\xc3\xb6ln|" + me + "|-|False|0|The first letter.\n"
                            "Mended|" + me + "|-|False|0|The text of the mended letter.\n"
                            "Queued off line|" + me + "|-|False|0|Written on the train.\n"
                            "Re: lunch|" + me + "|<lunch1@example.org>|True|0|Yes, at noon.\n"
                            "Through the alias|" + both + "|-|False|0|To both of us.\n")
        << ScratchDir::read(postfix.mailbox_path(user));
    // Nothing is left in the queue.
    EXPECT_EQ(ScratchDir::read(home.path() + "/queue"), "");
}

}  // namespace
