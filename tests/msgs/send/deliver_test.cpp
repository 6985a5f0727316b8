// Sending a composition: SMTP delivery to aiosmtpd and Postfix, the copies,
// the failures that must never read as a sent message, and the offline
// queue.
#include "msgs/send/deliver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "msgs/addr/msgid.h"
#include "msgs/cmds/compose_actions.h"
#include "msgs/cmds/mail_cmd.h"
#include "msgs/compose/body_layout.h"
#include "msgs/compose/compose_fields.h"
#include "msgs/compose/compose_fixture.h"
#include "msgs/compose/edit_file.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/send/mail_queue.h"
#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "support/stdin_feed.h"
#include "support/mail_servers.h"

namespace {

// A message as aiosmtpd stored it, with LF line ends as Python reads a file.
std::string lf(const std::string& wire) {
    // Only a CR directly before an LF is dropped, so a stray CR still shows up in a comparison:
    // "a\r\nb\rc" becomes "a\nb\rc".
    std::string out;
    for (std::size_t i = 0; i < wire.size(); ++i)
        if (!(wire[i] == '\r' && i + 1 < wire.size() && wire[i + 1] == '\n')) out += wire[i];
    return out;
}

// Each test builds a composition with compose(), chooses SMTP with online() or the queue with
// offline(), sends, and then looks at three things: what the server stored, what was written to
// disk and what shown() reports.
class DeliverTest : public ComposeTest {
protected:
    void SetUp() override {
        ComposeTest::SetUp();
        // A skip in the base class returns only from its own SetUp, so it has to be looked for
        // here before going on.
        if (IsSkipped()) return;
        send_hooks() = SendHooks{};
        // Short enough that the case of a server that falls silent ends soon, with a time-out.
        send_hooks().smtp_timeout_ms = 3000;
        (void)unset_var(OptionListId::set_options, "connected");
    }
    void TearDown() override {
        while (comp_current()) free_composition();
        // Hooks set by a test capture its local variables by reference, and those are gone by now,
        // so no hook may stay behind for the next test.
        send_hooks() = SendHooks{};
    }

    // A new current composition to `to` with `body` in its edit file.
    Composition& compose(const std::string& to, const std::string& body,
                         const std::string& subject = "hello") {
        // The result refers to the current composition, which a successful send_composition()
        // frees. Use it after a send only when that send failed.
        Composition& c = start();
        store_field(c, FIELD_TO, to);
        store_field(c, FIELD_SUBJECT, subject);
        EXPECT_EQ(new_edit_file(c), 0);
        FILE* f = c.edit_stream.get();
        EXPECT_EQ(std::fwrite(body.data(), 1, body.size(), f), body.size());
        // The text must leave the stdio buffer to be seen by a reader that does not go through
        // this stream. The stream itself is left standing at the end of the text.
        std::fflush(f);
        return c;
    }
    void online(int port) {
        // An ASSERT in a helper returns from the helper only; the test goes on, with the failure
        // recorded.
        ASSERT_EQ(set_var("connected"), 0);
        ASSERT_EQ(set_var("SMTPHOST", "=", "127.0.0.1:" + std::to_string(port)), 0);
    }
    void offline(const std::string& queue) {
        (void)unset_var(OptionListId::set_options, "connected");
        // A queue alone is not enough: "connected" is unset first, as it is what selects direct
        // delivery.
        ASSERT_EQ(set_var("mail_queue", "=", queue), 0);
    }

public:
    // Everything the engine showed so far.
    std::string shown() {
        // Printed text and message boxes are joined, so a test need not know by which way a
        // message was shown. It is public because queue_messages(), which is no member, uses it.
        std::string t = box.gui().rec().printed;
        for (const auto& b : box.gui().rec().boxes) t += b.text + "\n";
        return t;
    }

protected:
    // Only tells whether the server can run. GTEST_SKIP has to stand in the test body, because it
    // returns from the function it is used in.
    bool have_aiosmtpd() {
        std::string why = smtp_server_unavailable();
        if (!why.empty()) std::cerr << "skipped: " << why << "\n";
        return why.empty();
    }
    ScratchDir dir;
};

TEST_F(DeliverTest, SentMessageReachesTheServerWithItsHeadersAndNothingElse) {
    if (!have_aiosmtpd()) GTEST_SKIP();
    ScratchDir sd;
    SmtpTestServer server(sd.path());
    online(server.port());
    // The body holds the two kinds of line that transport tends to alter: one that starts with
    // "From ", which folders escape, and one that starts with a dot, which SMTP doubles on the
    // wire and the server undoes.
    Composition& c = compose("you@peer.test", "From the start\n.dot\nlast\n");
    store_field(c, FIELD_BCC, "hidden@peer.test");
    store_field(c, FIELD_FCC, dir.path() + "/outbox");
    ASSERT_EQ(send_composition(), 0) << shown();
    EXPECT_EQ(comp_current(), nullptr);  // sent: freed
    ASSERT_EQ(server.stored(), 1);
    // The first line of the stored envelope is the sender with its options, the others one
    // recipient each. The Bcc address must be here and yet be missing from the headers checked
    // below.
    EXPECT_EQ(server.envelope(1).substr(server.envelope(1).find('\n') + 1),
              "you@peer.test\nhidden@peer.test\n");
    EXPECT_EQ(server.envelope(1).rfind("tester@home.example SIZE=", 0), 0u) << server.envelope(1);
    PyMessage m = read_with_python(lf(server.message(1)));
    SKIP_WITHOUT_PYTHON(m);
    EXPECT_TRUE(m.defects.empty());
    EXPECT_EQ(m.body, "From the start\n.dot\nlast\n");
    EXPECT_EQ(m.count("Bcc"), 0);
    EXPECT_EQ(m.count("Status"), 0);
    EXPECT_EQ(m.count("Date"), 1);
    // The two spellings are counted together: either will do, but there must be exactly one such
    // header.
    EXPECT_EQ(m.count("Message-Id") + m.count("Message-ID"), 1);
    EXPECT_EQ(m.addresses_of("From"), std::vector<std::string>{"tester@home.example"});
    // The Fcc copy is a folder message: "From " escaped there, and only there.
    // Its separator names the sender as the From header does.
    std::string outbox = ScratchDir::read(dir.path() + "/outbox");
    EXPECT_EQ(outbox.rfind("From tester@home.example ", 0), 0u) << outbox;
    EXPECT_NE(outbox.find("\n>From the start\n.dot\nlast\n\n"), std::string::npos) << outbox;
    // The sender's own copy keeps the Bcc that the sent message lacks.
    EXPECT_NE(outbox.find("Bcc: hidden@peer.test"), std::string::npos);
    EXPECT_EQ(server.wire().find(">From"), std::string::npos);
}

TEST_F(DeliverTest, HighDebugLevelTracesButStillSendsAndLogsOnlyHeaders) {
    if (!have_aiosmtpd()) GTEST_SKIP();
    ScratchDir sd;
    SmtpTestServer server(sd.path());
    online(server.port());
    const std::string trace = dir.path() + "/trace";
    setenv("DBFILE", trace.c_str(), 1);
    ov_engine().debug_level = 3;
    ASSERT_EQ(set_var("logfile", "=", dir.path() + "/mail.log"), 0);
    Composition& c = compose("you@peer.test", "secret body line\n");
    c.comp_flags2 |= CF2_LOG_MSG;
    // The result is kept and looked at only after the debug level and DBFILE are put back, since a
    // failing ASSERT would leave the test with tracing still on.
    int r = send_composition();
    ov_engine().debug_level = 0;
    unsetenv("DBFILE");
    debug_print("%s", "");  // closes the trace file
    ASSERT_EQ(r, 0) << shown();
    EXPECT_EQ(server.stored(), 1);
    EXPECT_EQ(server.wire().rfind("EHLO home.example\r\n", 0), 0u);
    // The trace must hold part of the session, or the test would not show that sending works while
    // tracing is on.
    EXPECT_NE(ScratchDir::read(trace).find("you@peer.test"), std::string::npos);
    const std::string log = ScratchDir::read(dir.path() + "/mail.log");
    EXPECT_NE(log.find("Subject: hello"), std::string::npos) << log;
    // CF2_LOG_MSG asks for an entry in the log file; the entry holds the headers, and no body text
    // may get into it.
    EXPECT_EQ(log.find("secret body"), std::string::npos) << log;
}

TEST_F(DeliverTest, EditedHeaderPartIsNotSentAgainAsBody) {
    if (!have_aiosmtpd()) GTEST_SKIP();
    ScratchDir sd;
    SmtpTestServer server(sd.path());
    online(server.port());
    Composition& c = start(CF_EDIT_HEADERS);
    c.comp_flags &= ~CF_FIELDS_APART;  // the fields are the headers read from the file
    ASSERT_EQ(new_edit_file(c), 0);
    const std::string text = "To: you@peer.test\nSubject: edited\n\nthe body\n";
    FILE* f = c.edit_stream.get();
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
    // Writing left the stream at the end, and the headers are read from where it stands.
    ASSERT_EQ(fseeko(f, 0, SEEK_SET), 0);
    int64_t len = load_composition_headers(c, f, 1);
    ASSERT_GT(len, 0);
    // Marks where the body starts in the edit file. Without it the typed "To:" and "Subject:"
    // lines would be taken for body text and go out twice.
    c.header_len = len;
    ASSERT_EQ(send_composition(), 0) << shown();
    ASSERT_EQ(server.stored(), 1);
    PyMessage m = read_with_python(lf(server.message(1)));
    SKIP_WITHOUT_PYTHON(m);
    EXPECT_EQ(m.body, "the body\n") << server.message(1);
    EXPECT_EQ(m.header("Subject").value_or(""), "edited") << server.message(1);
    EXPECT_EQ(m.count("To"), 1);
}

TEST_F(DeliverTest, BodyReadFromTheInputGoesWholeToTheServerAndEveryCopy) {
    if (!have_aiosmtpd()) GTEST_SKIP();
    ScratchDir sd;
    SmtpTestServer server(sd.path());
    online(server.port());
    // The input was spooled into the edit file; its stream stands at the
    // end, where the spooling left it.
    Composition& c = compose("you@peer.test", "line one\nline two\n");
    // Reading the body from where the stream stands would give nothing, so this fails unless
    // delivery goes back to the start, for the server and again for the Fcc copy.
    c.comp_flags2 |= CF2_BODY_FROM_INPUT;
    store_field(c, FIELD_FCC, dir.path() + "/outbox");
    ASSERT_EQ(send_composition(), 0) << shown();
    ASSERT_EQ(server.stored(), 1);
    // The same text is expected with CRLF line ends on the wire, but with LF and a closing blank
    // line in the folder copy.
    EXPECT_NE(server.message(1).find("\r\n\r\nline one\r\nline two\r\n"), std::string::npos);
    EXPECT_NE(ScratchDir::read(dir.path() + "/outbox").find("\n\nline one\nline two\n\n"),
              std::string::npos);
}

TEST_F(DeliverTest, FailedSubmissionIsNeverReportedSent) {
    if (!have_aiosmtpd()) GTEST_SKIP();
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char* shown;
        bool stopped_early;  // a refused recipient stops it before the body
    };
    // The failures come at different points: at the recipient, during the body, after the body
    // without an answer, and as a refusal after the final dot. In the server options the number
    // before "=" picks the message, so "1=554 ..." refuses the first.
    const Case cases[] = {
        {"refused_after_the_dot", {"--data", "1=554 5.6.0 content rejected"}, "554 5.6.0", false},
        {"rcpt_deferred", {"--rcpt", "1=451 4.3.0 try later"}, "451 4.3.0 try later", true},
        {"silent_after_the_body", {"--silent-after-body", "1"}, "timed out", false},
        {"dropped_in_the_body", {"--drop-in-body", "1"}, "the message was not taken", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ScratchDir sd;
        SmtpTestServer server(sd.path(), k.options);
        online(server.port());
        std::string body;
        // A hundred lines of 71 bytes, 7100 in all, so that there is a body to be cut off in.
        for (int i = 0; i < 100; ++i) body += std::string(70, 'x') + "\n";
        Composition& c = compose("you@peer.test", body);
        // An empty node stands for an answered message. It must still be there after the failure,
        // since only a delivered reply may mark what it answers.
        c.references.push_back(ReferenceNode{});
        store_field(c, FIELD_FCC, dir.path() + "/outbox-" + k.name);
        // Cleared for each case, so that shown() cannot find the text of an earlier one.
        box.gui().rec() = GuiRecord{};
        EXPECT_EQ(send_composition(), -1);
        ASSERT_EQ(comp_current(), &c);  // still open: nothing is lost
        // A failed message is marked killed but never delivered; the two flags tell it apart from
        // one that went out.
        EXPECT_FALSE(c.comp_flags2 & CF2_DELIVERED);
        EXPECT_TRUE(c.comp_flags2 & CF2_KILLED);
        EXPECT_FALSE(c.references.empty());  // the answered messages are not marked
        const std::string t = shown();
        EXPECT_NE(t.find(k.shown), std::string::npos) << t;
        // No copy says that a message went that the server never took.
        const std::string fcc = dir.path() + "/outbox-" + k.name;
        // Nor may the output name the Fcc file, which would suggest that a copy had been kept
        // there.
        EXPECT_EQ(t.find(fcc), std::string::npos) << t;
        EXPECT_EQ(ScratchDir::read(fcc), "");
        // Stopped before the body went, it can be sent again as it was: its
        // fields are put back.
        if (k.stopped_early) {
            // Only the early stop promises this; for the other cases the field is left unchecked.
            EXPECT_EQ(field_text(c, FIELD_FCC), fcc);
        }
        EXPECT_NE(t.find("dead letter"), std::string::npos) << t;
        EXPECT_EQ(t.find("Message sent"), std::string::npos) << t;
        EXPECT_EQ(server.stored(), 0);
        // The failed composition is still the current one, so it is freed before the next case
        // starts its own.
        free_composition();
    }
}

TEST_F(DeliverTest, PrecheckAsksTheServerFirstAndARefusalKeepsTheComposition) {
    if (!have_aiosmtpd()) GTEST_SKIP();
    ASSERT_EQ(set_var("picky_mta", "=", "precheck"), 0);
    // The refused case comes second and uses a server and an Fcc file of its own, so nothing left
    // by the accepted message can satisfy its checks.
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "taken");
        ScratchDir sd;
        SmtpTestServer server(
            sd.path(), refused ? std::vector<std::string>{"--rcpt", "1=550 5.1.1 no such user"}
                               : std::vector<std::string>{});
        online(server.port());
        Composition& c = compose("you@peer.test", "body\n");
        const std::string fcc = dir.path() + (refused ? "/refused" : "/taken");
        store_field(c, FIELD_FCC, fcc);
        box.gui().rec() = GuiRecord{};
        EXPECT_EQ(send_composition(), refused ? -1 : 0);
        EXPECT_EQ(server.stored(), refused ? 0 : 1);
        EXPECT_EQ(ScratchDir::read(fcc).empty(), refused);
        if (refused) {
            // A refusal by the precheck is milder than a failed delivery: the composition is kept
            // with its Fcc field, ready for another try.
            EXPECT_TRUE(c.comp_flags2 & CF2_KEPT);
            EXPECT_EQ(field_text(c, FIELD_FCC), fcc);
            EXPECT_NE(shown().find("550 5.1.1 no such user"), std::string::npos) << shown();
            free_composition();
        } else {
            // Asked, reset, then sent for real.
            EXPECT_NE(server.wire().find("RCPT TO:<you@peer.test>\r\nRSET\r\nMAIL FROM:"),
                      std::string::npos)
                << server.wire();
        }
    }
}

TEST_F(DeliverTest, EnvelopeSenderIsTheBareQualifiedAddressOfTheFrom) {
    struct Case {
        const char* from;  // null: no From header
        const char* sender;
    };
    // A bare "tester" gets the domain home.example, while the display name and the comment are
    // dropped. Without a From header the user's own address is used.
    const Case cases[] = {
        {"Tester Person <tp@example.org>", "tp@example.org"},
        {"tester", "tester@home.example"},
        {"(comment) bare@example.org", "bare@example.org"},
        {nullptr, "tester@home.example"},
    };
    for (const Case& k : cases) {
        Composition& c = start();
        if (k.from) c.headers.push_back(new_header("From", k.from));
        EXPECT_EQ(envelope_sender(c), k.sender) << (k.from ? k.from : "(none)");
        free_composition();
    }
}

TEST_F(DeliverTest, WithoutConnectionOrQueueNothingIsWritten) {
    (void)unset_var(OptionListId::set_options, "mail_queue");
    Composition& c = compose("you@peer.test", "body\n");
    store_field(c, FIELD_FCC, dir.path() + "/outbox");
    // Calls the delivery step directly, without the handling that send_composition() puts around
    // it.
    EXPECT_EQ(deliver_message(), -1);
    // The message has to name the variable, so that the user learns what to set.
    EXPECT_NE(shown().find("mail_queue"), std::string::npos) << shown();
    EXPECT_FALSE(c.comp_flags2 & CF2_DELIVERED);
    // The missing queue must be noticed before any copy is written, so the Fcc file may not even
    // exist.
    EXPECT_EQ(::access((dir.path() + "/outbox").c_str(), F_OK), -1);
}

TEST_F(DeliverTest, QueueThatCannotBeWrittenIsAFailedDelivery) {
    offline(dir.path());  // a directory: no folder can be appended to
    Composition& c = compose("you@peer.test", "body\n");
    EXPECT_EQ(send_composition(), -1);
    ASSERT_EQ(comp_current(), &c);
    EXPECT_FALSE(c.comp_flags2 & CF2_DELIVERED);
    // Queueing is held to the same rule as SMTP: a message that could not be stored is killed, not
    // delivered, and stays open.
    EXPECT_TRUE(c.comp_flags2 & CF2_KILLED);
    EXPECT_EQ(shown().find("Message queued"), std::string::npos) << shown();
}

// Delivery writes the attached files behind the text itself, and only
// once: a second try after a failed one sends the parts written before.
TEST_F(DeliverTest, AttachmentsAreWrittenOnceAcrossTries) {
    install_body_layout_hooks();
    // The length is given because the data holds a NUL byte, at which the string would otherwise
    // end: 4 bytes and the 6 of " parts" make 10.
    const std::string data = dir.write("data.bin", std::string("\x01\x02\xff\x00 parts", 10));
    Composition& c = compose("you@peer.test", "the text\n");
    // Handed to the composition's list by attach_append(); the test never deletes it.
    auto* part = new attach_rec();
    attach_set_name(*part, data);
    part->type = "text";
    part->data_type = "application/octet-stream";
    attach_append(c.attachments, part);
    offline(dir.path());  // a directory: the queue cannot take it
    EXPECT_EQ(send_composition(), -1);
    ASSERT_EQ(comp_current(), &c);
    ASSERT_NE(c.attachments, nullptr);
    // The failed try has already laid out the body: the list now starts with a multipart. The
    // second try has to recognise this and not wrap it once more.
    EXPECT_EQ(c.attachments->type.view(), "multipart");
    // The failure left this flag set; it is cleared by hand so that the second try starts from a
    // live composition.
    c.comp_flags2 &= ~CF2_KILLED;
    offline(dir.path() + "/queue");
    EXPECT_EQ(send_composition(), 0);
    const std::string queue = ScratchDir::read(dir.path() + "/queue");
    // Counts each place where the text occurs, moving on by one byte after a hit.
    const auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = queue.find(what); at != std::string::npos; at = queue.find(what, at + 1)) ++n;
        return n;
    };
    // One of each shows that the file was encoded and wrapped once. A second layout would give two
    // base64 parts or a multipart within a multipart.
    EXPECT_EQ(count("X-Ov-Content-Name: data.bin\n"), 1U) << queue;
    EXPECT_EQ(count("Content-Transfer-Encoding: base64\n"), 1U) << queue;
    EXPECT_EQ(count("multipart/mixed"), 1U) << queue;
    EXPECT_NE(queue.find("the text\n"), std::string::npos) << queue;
}

TEST_F(DeliverTest, UucpHandOffIsDeliveredOnlyWhenTheMailProgramTookIt) {
    EnvGuard uucp{{"USE_UUCP", "yes"}};
    struct Case {
        const char* name;
        bool hooked;
        bool program_ok;
    };
    // The last case asks for UUCP with no hook to carry the message out, which must count as a
    // failure and not as a quiet success.
    const Case cases[] = {
        {"taken", true, true}, {"program_failed", true, false}, {"no_hand_off", false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::string> got;
        std::string headers, body;
        // Cleared for each case, or the case without a hook would still find the one set before
        // it.
        send_hooks().uucp_send = nullptr;
        if (k.hooked)
            send_hooks().uucp_send = [&](const std::vector<std::string>& r, const std::string& h,
                                         const std::string& b) {
                got = r;
                headers = h;
                body = b;
                // A default MailResult is success; the other branch plays a mail program that ran
                // and failed.
                return k.program_ok ? MailResult()
                                    : mail_failure(MailCode::system, 0, MSG_WARNING,
                                                   "rmail ended with status 1");
            };
        Composition& c = compose("host!you", "the body\n");
        store_field(c, FIELD_BCC, "hidden@peer.test");
        box.gui().rec() = GuiRecord{};
        EXPECT_EQ(send_composition(), k.program_ok ? 0 : -1) << shown();
        if (k.program_ok) {
            // The hidden recipient goes to the mail program in the address list, while the headers
            // given to it must not mention Bcc.
            EXPECT_EQ(got, (std::vector<std::string>{"host!you", "hidden@peer.test"}));
            EXPECT_EQ(body, "the body\n");
            EXPECT_NE(headers.find("Subject: hello\n"), std::string::npos) << headers;
            EXPECT_EQ(headers.find("Bcc"), std::string::npos) << headers;
            // After a success the composition is freed, so the checks on c below are for failures
            // only.
            continue;
        }
        ASSERT_EQ(comp_current(), &c);
        EXPECT_FALSE(c.comp_flags2 & CF2_DELIVERED);
        EXPECT_NE(shown().find(k.hooked ? "status 1" : "UUCP"), std::string::npos) << shown();
        free_composition();
    }
}

TEST_F(DeliverTest, LoginPasswordComesFromTheHookAndIsNeededForTheLogin) {
    if (!have_aiosmtpd()) GTEST_SKIP();
    // Made once and kept outside the loop, because the server of each round uses the same files.
    ScratchDir cd;
    TestCertificates certs = make_test_certificates(cd.path());
    if (!certs.made) GTEST_SKIP() << "openssl could not make the certificates";
    for (bool have_password : {true, false}) {
        SCOPED_TRACE(have_password ? "password" : "none");
        ScratchDir sd;
        SmtpTestServer server(
            sd.path(), {"--cert", certs.cert, "--key", certs.key, "--login", "tester:s3cret-Pa55"});
        ASSERT_EQ(set_var("connected"), 0);
        // Written out here, not through online(), which gives the numeric address: the hook is
        // expected to be asked for the host "localhost", without its port.
        ASSERT_EQ(set_var("SMTPHOST", "=", "localhost:" + std::to_string(server.port())), 0);
        ASSERT_EQ(set_var("smtp_ca_file", "=", certs.ca), 0);
        ASSERT_EQ(set_var("smtp_user", "=", "tester"), 0);
        send_hooks().smtp_password = [&](const std::string& user, const std::string& host) {
            EXPECT_EQ(user, "tester");
            EXPECT_EQ(host, "localhost");
            // No value means that there is no password. The message must then fail, not go out
            // without a login.
            return have_password ? std::optional<std::string>("s3cret-Pa55") : std::nullopt;
        };
        box.gui().rec() = GuiRecord{};
        compose("you@peer.test", "body\n");
        EXPECT_EQ(send_composition(), have_password ? 0 : -1) << shown();
        EXPECT_EQ(server.stored(), have_password ? 1 : 0);
        // Checked in both rounds: neither the success nor the failure output may repeat the
        // password.
        EXPECT_EQ(shown().find("s3cret"), std::string::npos);
        while (comp_current()) free_composition();
    }
    (void)unset_var(OptionListId::set_options, "smtp_user");
}

// Without a hook the password is asked of the front end as a hidden
// prompt, and only where someone can answer; it appears in nothing the
// front end is shown or asked.
TEST_F(DeliverTest, LoginPasswordIsAHiddenQuestionOfTheFrontEnd) {
    if (!have_aiosmtpd()) GTEST_SKIP();
    ScratchDir cd;
    TestCertificates certs = make_test_certificates(cd.path());
    if (!certs.made) GTEST_SKIP() << "openssl could not make the certificates";
    struct Case {
        const char* name;
        bool interactive;
        std::optional<std::string> typed;  // the answer; nothing: Cancel
        int status;
        size_t asked;  // hidden prompts
    };
    // The last row shows that nobody is asked when nobody can answer: no hidden prompt, and the
    // send fails just as after Cancel.
    const Case cases[] = {
        {"typed", true, "s3cret-Pa55", 0, 1},
        {"cancelled", true, std::nullopt, -1, 1},
        {"no one there", false, std::nullopt, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir sd;
        SmtpTestServer server(
            sd.path(), {"--cert", certs.cert, "--key", certs.key, "--login", "tester:s3cret-Pa55"});
        ASSERT_EQ(set_var("connected"), 0);
        ASSERT_EQ(set_var("SMTPHOST", "=", "localhost:" + std::to_string(server.port())), 0);
        ASSERT_EQ(set_var("smtp_ca_file", "=", certs.ca), 0);
        ASSERT_EQ(set_var("smtp_user", "=", "tester"), 0);
        GuiRecord& rec = box.gui().rec();
        // rec refers to the record inside the fake, so this clears it in place. It has to come
        // before the two settings below, which it would wipe out.
        rec = GuiRecord{};
        rec.interactive = c.interactive;
        // An empty optional in the script plays the Cancel answer.
        if (c.interactive) rec.script.hidden_prompt.push_back(c.typed);
        compose("you@peer.test", "body\n");
        EXPECT_EQ(send_composition(), c.status) << shown();
        EXPECT_EQ(server.stored(), c.status == 0 ? 1 : 0);
        const std::vector<GuiCall> asked = rec.calls_named("hidden_prompt");
        // An ASSERT, because the first element is read just below.
        ASSERT_EQ(asked.size(), c.asked);
        if (!asked.empty()) {
            EXPECT_EQ(asked[0].args[0], "Password for tester at localhost: ");
        }
        // An ordinary prompt would show the password while it is typed, so it may not be used at
        // all.
        EXPECT_TRUE(rec.calls_named("prompt").empty());
        // Goes through all the recorded calls of the front end, not only the prompt, since the
        // password could also leak through a status or error text.
        for (const GuiCall& call : rec.calls)
            EXPECT_EQ(call.text().find("s3cret"), std::string::npos) << call.text();
        EXPECT_EQ(rec.printed.find("s3cret"), std::string::npos);
        EXPECT_EQ(shown().find("s3cret"), std::string::npos);
        while (comp_current()) free_composition();
    }
    (void)unset_var(OptionListId::set_options, "smtp_user");
}

// Queues `n` messages numbered from `first`, each to its own recipient.
void queue_messages(DeliverTest* t, int first, int n) {
    // Call offline() first, or the messages go to a server. Messages first to first + n - 1 are
    // made, so (1, 5) gives r1 to r5. An ASSERT here ends only this function, so callers look at
    // the queue afterwards. Each body starts with "From ", the line a folder has to escape.
    for (int i = first; i < first + n; ++i) {
        ASSERT_EQ(new_composition(), 0);
        Composition& c = *comp_current();
        store_field(c, FIELD_TO, "r" + std::to_string(i) + "@peer.test");
        store_field(c, FIELD_SUBJECT, "queued " + std::to_string(i));
        ASSERT_EQ(new_edit_file(c), 0);
        std::string body = "From message " + std::to_string(i) + "\nend\n";
        ASSERT_EQ(std::fwrite(body.data(), 1, body.size(), c.edit_stream.get()), body.size());
        ASSERT_EQ(send_composition(), 0) << t->shown();
    }
}

TEST_F(DeliverTest, OfflineQueueThenFlushSendsEachMessageOnce) {
    if (!have_aiosmtpd()) GTEST_SKIP();
    const std::string queue = dir.path() + "/queue";
    offline(queue);
    queue_messages(this, 1, 5);
    std::vector<QueuedMessage> q = split_queue(ScratchDir::read(queue));
    ASSERT_EQ(q.size(), 5u);
    // q[2] is the third message. Its recipient is stored in a header of the queue's own, as the
    // envelope has to be rebuilt when the queue is flushed.
    EXPECT_NE(q[2].text.find("X-Ov-Envelope-To: r3@peer.test\n"), std::string::npos) << q[2].text;
    // split_queue() already gives the body as it was written, with no ">" before "From ".
    EXPECT_NE(q[2].text.find("\n\nFrom message 3\nend\n"), std::string::npos) << q[2].text;

    ScratchDir sd;
    SmtpTestServer server(sd.path());
    online(server.port());
    MailValue<QueueFlush> f = flush_mail_queue();
    ASSERT_TRUE(f.ok()) << f.result().text();
    EXPECT_EQ(f.value().sent, 5);
    EXPECT_EQ(f.value().left, 0);
    ASSERT_EQ(server.stored(), 5);
    for (int i = 1; i <= 5; ++i) {
        std::string env = server.envelope(i);
        EXPECT_EQ(env.substr(env.find('\n') + 1), "r" + std::to_string(i) + "@peer.test\n");
        PyMessage m = read_with_python(lf(server.message(i)));
        // Without Python only the checks on the parsed message are left out; the loop and the
        // checks after it still run.
        if (!m.ran) continue;
        EXPECT_TRUE(m.defects.empty());
        EXPECT_EQ(m.header("Subject").value_or(""), "queued " + std::to_string(i));
        EXPECT_EQ(m.body, "From message " + std::to_string(i) + "\nend\n");
        // The queue's own header and the folder's Status must be removed before the message goes
        // out.
        EXPECT_EQ(m.count("X-Ov-Envelope-To"), 0);
        EXPECT_EQ(m.count("Status"), 0);
    }
    EXPECT_EQ(ScratchDir::read(queue), "");
    EXPECT_EQ(comp_current(), nullptr);
    // One session carried them all, and ended with QUIT.
    const std::string wire = server.wire();
    // First and last match are the same, so EHLO was sent no more than once for the five messages.
    EXPECT_EQ(wire.find("EHLO"), wire.rfind("EHLO")) << wire.substr(0, 200);
    EXPECT_TRUE(wire.ends_with("QUIT\r\n"));
}

// Without the hostname variable the From address and the Message-ID take
// the system's name for mail; when the system knows none, nothing is sent.
TEST_F(DeliverTest, TheSendersDomainComesFromTheSystemOrNothingIsSent) {
    if (!have_aiosmtpd()) GTEST_SKIP();
    (void)unset_var(OptionListId::set_options, "hostname");
    const struct {
        const char* system;
        bool sent;
    } cases[] = {{"sys.example.test", true}, {"", false}};
    // The second case gives an empty name, which means that the system knows no mail domain.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        host_name_state().system_lookup = [&c] { return std::string(c.system); };
        // Drops the remembered name, so that the lookup is asked again. Otherwise the second case
        // would still get "sys.example.test".
        host_name_state().system_name.reset();
        ScratchDir sd;
        SmtpTestServer server(sd.path());
        online(server.port());
        (void)compose("you@peer.test", "text\n");
        EXPECT_EQ(send_composition(), c.sent ? 0 : -1) << shown();
        ASSERT_EQ(server.stored(), c.sent ? 1 : 0);
        if (!c.sent) {
            EXPECT_NE(shown().find("no mail domain is known for the From address"), std::string::npos) << shown();
            // It has to fail before the envelope is begun, not after the server has been told a
            // sender without a domain.
            EXPECT_EQ(server.wire().find("MAIL FROM"), std::string::npos);
            while (comp_current()) free_composition();
            continue;
        }
        EXPECT_EQ(server.envelope(1).rfind("tester@sys.example.test ", 0), 0u) << server.envelope(1);
        PyMessage m = read_with_python(lf(server.message(1)));
        SKIP_WITHOUT_PYTHON(m);
        EXPECT_EQ(m.addresses_of("From"), std::vector<std::string>{"tester@sys.example.test"});
        EXPECT_TRUE(m.header("Message-Id").value_or(m.header("Message-ID").value_or("")).ends_with("@sys.example.test>"));
    }
}

// Body lines that begin "From " or ">From " after any number of ">"s go
// out of the queue as they were written.
TEST_F(DeliverTest, QueuedBodyLinesAreResentAsWritten) {
    if (!have_aiosmtpd()) GTEST_SKIP();
    const std::string queue = dir.path() + "/queue";
    offline(queue);
    // If only "From " lines were escaped but each ">From " line had a ">" taken off, ">From
    // quoted" would come back as "From quoted". The lines that merely resemble these must stay
    // untouched as well. The text has no final line end; one is added on the way, hence body +
    // "\n" below.
    const std::string body = "From the start\n>From quoted\n>>From twice\n>not From\n>\nFrom\n>From";
    ASSERT_EQ(new_composition(), 0);
    Composition& c = *comp_current();
    store_field(c, FIELD_TO, "r@peer.test");
    store_field(c, FIELD_SUBJECT, "escapes");
    ASSERT_EQ(new_edit_file(c), 0);
    ASSERT_EQ(std::fwrite(body.data(), 1, body.size(), c.edit_stream.get()), body.size());
    ASSERT_EQ(send_composition(), 0) << shown();
    std::vector<QueuedMessage> q = split_queue(ScratchDir::read(queue));
    ASSERT_EQ(q.size(), 1u);
    EXPECT_TRUE(q[0].text.ends_with("\n\n" + body + "\n")) << q[0].text;

    ScratchDir sd;
    SmtpTestServer server(sd.path());
    online(server.port());
    MailValue<QueueFlush> f = flush_mail_queue();
    ASSERT_TRUE(f.ok()) << f.result().text();
    ASSERT_EQ(server.stored(), 1);
    PyMessage m = read_with_python(lf(server.message(1)));
    if (m.ran) {
        EXPECT_EQ(m.body, body + "\n");
    }
}

TEST_F(DeliverTest, FailureInTheMiddleOfAFlushLeavesTheRestQueued) {
    if (!have_aiosmtpd()) GTEST_SKIP();
    const std::string queue = dir.path() + "/queue";
    offline(queue);
    queue_messages(this, 1, 5);
    {
        ScratchDir sd;
        // The third message is refused after its data, so two have gone when the failure comes.
        SmtpTestServer server(sd.path(), {"--data", "3=554 5.7.0 not now"});
        online(server.port());
        MailValue<QueueFlush> f = flush_mail_queue();
        // A refused message does not make the flush itself an error. The failure shows in the
        // counts, 2 sent and 3 left, and in the output.
        ASSERT_TRUE(f.ok()) << f.result().text();
        EXPECT_EQ(f.value().sent, 2);
        EXPECT_EQ(f.value().left, 3);
        EXPECT_EQ(server.stored(), 2);
        EXPECT_NE(shown().find("554 5.7.0 not now"), std::string::npos);
        std::vector<QueuedMessage> q = split_queue(ScratchDir::read(queue));
        ASSERT_EQ(q.size(), 3u);
        // The refused message is still first in the queue, so order is kept, and the two sent ones
        // are gone and cannot go out twice.
        EXPECT_NE(q[0].text.find("Subject: queued 3"), std::string::npos);
    }
    ScratchDir sd;
    SmtpTestServer server(sd.path());
    online(server.port());
    MailValue<QueueFlush> f = flush_mail_queue();
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f.value().sent, 3);
    ASSERT_EQ(server.stored(), 3);
    // The second server sees the rest from its own number 1 on: its message 1 is "queued 3" and
    // its message 3 is "queued 5".
    for (int i = 1; i <= 3; ++i)
        EXPECT_NE(server.message(i).find("Subject: queued " + std::to_string(i + 2)),
                  std::string::npos);
    EXPECT_EQ(ScratchDir::read(queue), "");
}

TEST_F(DeliverTest, FlushGoesOnOverANewSessionWhenTheServerClosedTheOldOne) {
    if (!have_aiosmtpd()) GTEST_SKIP();
    const std::string queue = dir.path() + "/queue";
    offline(queue);
    queue_messages(this, 1, 3);
    ScratchDir sd;
    // The server ends the session after one message, so three messages need more than one
    // connection.
    SmtpTestServer server(sd.path(), {"--close-after", "1"});
    online(server.port());
    MailValue<QueueFlush> f = flush_mail_queue();
    ASSERT_TRUE(f.ok()) << f.result().text();
    EXPECT_EQ(f.value().sent, 3) << shown();
    // Exactly three: a message that was taken just before the close must not be sent again over
    // the new session.
    ASSERT_EQ(server.stored(), 3);
    for (int i = 1; i <= 3; ++i)
        EXPECT_NE(server.message(i).find("Subject: queued " + std::to_string(i)),
                  std::string::npos);
    EXPECT_EQ(ScratchDir::read(queue), "");
}

TEST_F(DeliverTest, FlushWithoutConnectionSendsNothing) {
    const std::string queue = dir.path() + "/queue";
    // The flush below runs in this same state, since online() is never called.
    offline(queue);
    queue_messages(this, 1, 1);
    MailValue<QueueFlush> f = flush_mail_queue();
    EXPECT_FALSE(f.ok());
    // The flush must report the failure and leave the queued message where it was.
    EXPECT_EQ(split_queue(ScratchDir::read(queue)).size(), 1u);
}

TEST_F(DeliverTest, PostfixDeliversTheMessageToTheLocalUsersMailbox) {
    std::string why = postfix_unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    ScratchDir pd;
    PostfixInstance postfix(pd.path());
    // Port 0 means that the instance did not come up; its log is shown as the reason.
    ASSERT_NE(postfix.port(), 0) << postfix.log();
    online(postfix.port());
    const std::string user = test_user_name();
    compose(user + "@localhost", "From the body\nlast line\n", "to the mailbox");
    ASSERT_EQ(send_composition(), 0) << shown();
    // Acceptance over SMTP comes before local delivery, so the mailbox has to be waited for.
    std::string mbox = postfix.wait_for_mailbox(user, 1);
    ASSERT_FALSE(mbox.empty()) << postfix.log();
    ToolRun check =
        run_tool({"/usr/bin/python3", "-c",
                  "import mailbox, sys\n"
                  "ms = list(mailbox.mbox(sys.argv[1]))\n"
                  "m = ms[0]\n"
                  "print(len(ms), len(m.defects), m['From'], m['Subject'], bool(m['Date']),\n"
                  "      bool(m['Message-ID']), sep='|')\n"
                  "sys.stdout.write(m.get_payload())\n",
                  postfix.mailbox_path(user)},
                 "");
    // The leading 1 shows that the body's "From " line did not split the mailbox into two
    // messages. The ">" is the escape from local delivery, which Python's reader leaves in place.
    EXPECT_EQ(check.output,
              "1|0|<tester@home.example>|to the mailbox|True|True\n>From the body\nlast line\n")
        << mbox;
}

}  // namespace

namespace {

// A reply goes to the addresses the answered message names, never to text
// inside an encoded display name (which decodes to a phrase, not to
// addresses), as the server's envelope shows.
TEST_F(DeliverTest, RepliesReachOnlyTheRealAddressesOfEncodedNames) {
    if (!have_aiosmtpd()) GTEST_SKIP();
    // cmd_line() is given the commands by name, so they have to be registered before "reply" and
    // "replyall" can be run.
    register_mail_commands();
    register_compose_action_commands();
    ASSERT_EQ(set_var("tmpdir", "=", dir.path()), 0);
    ov_engine().engine_flags |= EF_INTERACTIVE;
    // In the encoded words =40 stands for "@" and =2C for ",". If they were decoded before the
    // list is split into addresses, the names would fall apart into extra recipients. The Cc line
    // tries this in a display name and in a comment.
    ASSERT_NE(box.open(mbox_of({"From: =?utf-8?q?attacker=40evil.org=2C?= <a@example.org>\n"
                                "To: tester@home.example\n"
                                "Cc: =?utf-8?q?x=40evil.org=2C_y=40evil.org?= <c@example.org>,"
                                " (=?utf-8?q?z=40evil.org=29=2C?=) d@example.org\n"
                                "Subject: question\n"},
                               "what now?\n")),
              nullptr);
    struct Case {
        const char* command;
        const char* recipients;
    };
    // The user's own address, which is in the To field, is not among the recipients of replyall.
    const Case cases[] = {
        {"reply 1", "a@example.org\n"},
        {"replyall 1", "a@example.org\nc@example.org\nd@example.org\n"},
    };
    for (const Case& k : cases) {
        ScratchDir sd;
        SmtpTestServer server(sd.path());
        online(server.port());
        // Supplies the text of the reply on standard input, so no editor is needed.
        StdinFeed input("the answer\n");
        EXPECT_EQ(cmd_line(k.command, nullptr), 0) << shown();
        ASSERT_EQ(server.stored(), 1) << k.command << shown();
        EXPECT_EQ(server.envelope(1).substr(server.envelope(1).find('\n') + 1), k.recipients)
            << k.command;
        // The names stay names, quoted where they hold specials.
        EXPECT_NE(server.wire().find("To: \"attacker@evil.org,\" <a@example.org>\r\n"),
                  std::string::npos)
            << server.wire();
    }
}

}  // namespace
