// SMTP submission against servers written elsewhere: aiosmtpd (the bytes
// on the wire, scripted faults, TLS and the login) and Postfix (a message
// delivered to a local user's mailbox).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgs/send/smtp_client.h"
#include "support/mail_servers.h"
#include "support/outside_tool.h"

namespace {

// Two recipients, so that a fault can hit the second after the first was accepted. The expected
// wire bytes and envelopes below spell out these addresses.
const SmtpEnvelope envelope{"me@client.test", {"you@peer.test", "other@peer.test"}};

// Plain settings without a login or a CA file; login_settings builds on them. The 3000 ms timeout
// is also what ends the silent_after_the_body case, so raising it makes that case slower.
SmtpSettings settings_for(int port) {
    SmtpSettings s;
    s.host = "127.0.0.1";
    s.port = port;
    s.helo_name = "client.test";
    s.timeout_ms = 3000;
    return s;
}

class AiosmtpdSubmit : public ::testing::Test {
protected:
    // An empty string means the server can be run. Otherwise the text is the reason shown for the
    // skip, and a skip in SetUp keeps the test body from running.
    void SetUp() override {
        std::string why = smtp_server_unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
    }
};

TEST_F(AiosmtpdSubmit, WireBytesAreThoseTheProtocolWants) {
    ScratchDir d;
    // Declared after the directory it works in, so it is destroyed before the directory is.
    SmtpTestServer server(d.path());
    ASSERT_NE(server.port(), 0);
    // Every kind of line end, lines a lone "." would end or shorten, a
    // "From " line (never escaped on the wire), 8-bit text and no line end
    // at the end.
    const std::string message =
        "From: me@client.test\nSubject: t\r\n\n.\n..x\n.x\nFrom here\rlone cr\r\r\nbyte \xe9\n"
        "last";
    // The expected text follows from two steps. First each line end becomes CR LF: the lone CR
    // after "From here" ends a line, "\r\r\n" is a lone CR and then a CR LF and so leaves an empty
    // line, and "last" gains an end.
    ASSERT_TRUE(smtp_submit(settings_for(server.port()), envelope, message).ok());
    const std::string body =
        "From: me@client.test\r\nSubject: t\r\n\r\n.\r\n..x\r\n.x\r\nFrom here\r\nlone cr\r\n"
        "\r\nbyte \xe9\r\nlast\r\n";
    // The second step puts one more "." before each line that starts with one, so "." becomes ".."
    // and "..x" becomes "...x". The server takes it off again, which is why its stored message
    // equals body and not stuffed.
    const std::string stuffed =
        "From: me@client.test\r\nSubject: t\r\n\r\n..\r\n...x\r\n..x\r\nFrom here\r\nlone cr\r\n"
        "\r\nbyte \xe9\r\nlast\r\n";
    ASSERT_EQ(server.stored(), 1);
    EXPECT_EQ(server.message(1), body);
    // SIZE counts the bytes as sent, with the added dots but without the closing ".\r\n".
    // BODY=8BITMIME is there because of the \xe9 byte. The recipients follow the MAIL line, one on
    // each line.
    EXPECT_EQ(server.envelope(1), "me@client.test SIZE=" + std::to_string(stuffed.size()) +
                                      " BODY=8BITMIME\nyou@peer.test\nother@peer.test\n");
    const std::string wire = server.wire();
    EXPECT_EQ(wire, "EHLO client.test\r\nMAIL FROM:<me@client.test> SIZE=" +
                        std::to_string(stuffed.size()) +
                        " BODY=8BITMIME\r\nRCPT TO:<you@peer.test>\r\nRCPT "
                        "TO:<other@peer.test>\r\nDATA\r\n" +
                        stuffed + ".\r\nQUIT\r\n");
    EXPECT_EQ(wire.find(">From"), std::string::npos);
}

TEST_F(AiosmtpdSubmit, SevenBitMessageGoesWithoutBody8BitMime) {
    ScratchDir d;
    SmtpTestServer server(d.path());
    ASSERT_TRUE(smtp_submit(settings_for(server.port()), envelope, "Subject: t\n\nhi\n").ok());
    // The first line of the envelope is the sender with its parameters. The size counts CR LF
    // ends: 12 for the subject line, 2 for the empty line and 4 for "hi", together 18.
    EXPECT_EQ(server.envelope(1).substr(0, server.envelope(1).find('\n')),
              "me@client.test SIZE=18");
}

TEST_F(AiosmtpdSubmit, TooLargeForTheOfferedSizeIsRefusedWithTheServersText) {
    ScratchDir d;
    SmtpTestServer server(d.path(), {"--size", "1000"});
    // With CR LF ends the message has 12 + 2 + 2000 + 2 = 2016 bytes, over the 1000 that the
    // server is told to offer.
    MailResult r = smtp_submit(settings_for(server.port()), envelope,
                               "Subject: t\n\n" + std::string(2000, 'x') + "\n");
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.text().find("552"), std::string::npos) << r.text();
    EXPECT_EQ(server.stored(), 0);
}

TEST_F(AiosmtpdSubmit, ScriptedFailuresAreFailuresWithTheServersText) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char* shown;
    };
    // The faults hit different stages of one submission: MAIL, the second RCPT, the body, and the
    // reply after it. In second_rcpt_deferred one recipient has already been accepted, yet the
    // whole submission must fail and nothing may be stored. The last two cases get no reply from
    // the server, so the text looked for there is the client's own.
    const Case cases[] = {
        {"refused_after_the_dot", {"--data", "1=554 5.6.0 content rejected"}, "554 5.6.0"},
        {"second_rcpt_deferred", {"--rcpt", "2=451 4.3.0 try later"}, "451 4.3.0 try later"},
        {"mail_refused", {"--mail", "1=550 5.7.1 not you"}, "550 5.7.1 not you"},
        {"silent_after_the_body", {"--silent-after-body", "1"}, "timed out"},
        {"dropped_in_the_body", {"--drop-in-body", "1"}, "the message was not taken"},
    };
    for (const Case& c : cases) {
        ScratchDir d;
        SmtpTestServer server(d.path(), c.options);
        ASSERT_NE(server.port(), 0) << c.name;
        std::string body;
        // On the wire this is 4000 lines of 77 bytes, 308000 in all, which leaves plenty of body
        // for the connection to be dropped in.
        for (int i = 0; i < 4000; ++i) body += std::string(75, 'x') + "\n";
        MailResult r = smtp_submit(settings_for(server.port()), envelope, "Subject: t\n\n" + body);
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_NE(r.text().find(c.shown), std::string::npos) << c.name << ": " << r.text();
        EXPECT_EQ(server.stored(), 0) << c.name;
    }
}

class AiosmtpdTls : public AiosmtpdSubmit {
protected:
    // Runs once before the first test of the suite, so the tests share one set of certificates.
    // The directory has to outlive them all and is therefore deleted in TearDownTestSuite and not
    // after a single test.
    static void SetUpTestSuite() {
        dir_ = new ScratchDir;
        certs_ = make_test_certificates(dir_->path());
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        AiosmtpdSubmit::SetUp();
        // GTEST_SKIP in the base SetUp returns from that function alone, so control comes back
        // here even when the test is already skipped. Without this check a second skip reason
        // could be added.
        if (IsSkipped()) return;
        if (!certs_.made) GTEST_SKIP() << "openssl could not make the certificates";
    }
    // The login given to the server must match the user and password in login_settings;
    // WrongPasswordIsRefusedWithoutShowingIt relies on changing just one side.
    static std::vector<std::string> tls_options() {
        return {"--cert", certs_.cert, "--key", certs_.key, "--login", "me:s3cret-Pa55"};
    }
    static SmtpSettings login_settings(int port) {
        SmtpSettings s = settings_for(port);
        s.host = "localhost";
        s.ca_file = certs_.ca;
        s.user = "me";
        s.password = "s3cret-Pa55";
        return s;
    }
    static inline ScratchDir* dir_ = nullptr;
    static inline TestCertificates certs_;
};

TEST_F(AiosmtpdTls, StartTlsAndLoginKeepThePasswordOffTheWire) {
    ScratchDir d;
    SmtpTestServer server(d.path(), tls_options());
    MailResult r = smtp_submit(login_settings(server.port()), envelope, "Subject: t\n\nsecret\n");
    ASSERT_TRUE(r.ok()) << r.text();
    ASSERT_EQ(server.stored(), 1);
    const std::string wire = server.wire();
    // Only the greeting and STARTTLS cross in clear.
    EXPECT_EQ(wire.rfind("EHLO client.test\r\nSTARTTLS\r\n", 0), 0u) << wire.substr(0, 80);
    // The login command and the message text are searched for as well as the password, so a
    // session that went on in clear after STARTTLS would be noticed.
    for (const char* p : {"s3cret-Pa55", "AG1oTPYvN3GozP5OWPO9", "AUTH", "secret"})
        EXPECT_EQ(wire.find(p), std::string::npos) << p;
}

TEST_F(AiosmtpdTls, WrongPasswordIsRefusedWithoutShowingIt) {
    ScratchDir d;
    SmtpTestServer server(d.path(), tls_options());
    SmtpSettings s = login_settings(server.port());
    s.password = "not-the-Pa55";
    MailResult r = smtp_submit(s, envelope, "x\n");
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.text().find("535"), std::string::npos) << r.text();
    // The error text may reach a user or a log, so it must carry the server's 535 reply but not
    // the password that was tried.
    EXPECT_EQ(r.text().find("not-the-Pa55"), std::string::npos);
    EXPECT_EQ(server.stored(), 0);
}

TEST_F(AiosmtpdTls, UntrustedServerFailsClearlyUnlessTheCheckIsOff) {
    struct Case {
        const char* name;
        const char* host;
        bool use_ca;
        bool verify;
        bool ok;
    };
    // The first two cases break one condition each: the name does not fit although the CA is
    // known, or the CA is unknown although the name fits. check_off breaks both and still has to
    // deliver, which shows that tls_verify turns off the two checks together.
    const Case cases[] = {
        {"wrong_host_name", "127.0.0.1", true, true, false},
        {"unknown_ca", "localhost", false, true, false},
        {"check_off", "127.0.0.1", false, false, true},
    };
    for (const Case& c : cases) {
        ScratchDir d;
        SmtpTestServer server(d.path(), tls_options());
        SmtpSettings s = login_settings(server.port());
        s.host = c.host;
        if (!c.use_ca) s.ca_file.clear();
        s.tls_verify = c.verify;
        MailResult r = smtp_submit(s, envelope, "x\n");
        EXPECT_EQ(r.ok(), c.ok) << c.name << ": " << r.text();
        EXPECT_EQ(server.stored(), c.ok ? 1 : 0) << c.name;
        // A refusal has to name the certificate, so that it can be told from a failed login or a
        // lost connection. Nothing may have been stored by then.
        if (!c.ok) {
            EXPECT_NE(r.text().find("certificate"), std::string::npos)
                << c.name << ": " << r.text();
        }
    }
}

class PostfixSubmit : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why = postfix_unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
    }
};

TEST_F(PostfixSubmit, MessageReachesTheLocalUsersMailboxUnharmed) {
    ScratchDir d;
    PostfixInstance postfix(d.path());
    ASSERT_NE(postfix.port(), 0) << postfix.log();
    const std::string user = test_user_name();
    const std::string message =
        "From: Me <me@client.test>\nTo: " + user +
        "@localhost\nDate: Tue, 29 Dec 2026 07:00:00 +0000\n"
        "Message-ID: <1.2@client.test>\nSubject: hello\n\n.dot line\nFrom the start\nlast line\n";
    SmtpSettings s = settings_for(postfix.port());
    MailResult r = smtp_submit(s, {"me@client.test", {user + "@localhost"}}, message);
    ASSERT_TRUE(r.ok()) << r.text();
    // Success from smtp_submit means that Postfix took the message, not that it is in the mailbox
    // yet, so the test waits for one message to arrive.
    std::string box = postfix.wait_for_mailbox(user, 1);
    ASSERT_FALSE(box.empty()) << postfix.log();
    // Python's own parser reads what Postfix delivered; the mailbox escapes
    // the "From " line, as every writer of an mbox does.
    ToolRun check =
        run_tool({"/usr/bin/python3", "-c",
                  "import mailbox, sys\n"
                  "ms = list(mailbox.mbox(sys.argv[1]))\n"
                  "m = ms[0]\n"
                  "print(len(ms), len(m.defects), m['From'], m['Date'], m['Message-ID'], sep='|')\n"
                  "sys.stdout.write(m.get_payload())\n",
                  postfix.mailbox_path(user)},
                 "");
    // "1|0" stands for one message without parse defects. ".dot line" has its single dot back, and
    // ">From" stays because get_payload does not undo the mailbox escape.
    EXPECT_EQ(check.output,
              "1|0|Me <me@client.test>|Tue, 29 Dec 2026 07:00:00 +0000|<1.2@client.test>\n"
              ".dot line\n>From the start\nlast line\n")
        << box;
}

}  // namespace
