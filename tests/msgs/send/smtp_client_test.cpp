/*
 * Runs smtp_submit against server processes on the loopback interface and compares what reached
 * them with what was to be sent. Most tests take the same path: a scratch directory, a Peer forked
 * to work in it, settings aimed at the port that peer reports, one submission, then join() before
 * the logs are read. plain.log holds what crossed the wire in clear and tls.log what came inside
 * TLS, so a test can tell where a password or a message body travelled. The TLS tests share one
 * set of certificates, and one of them talks to aiosmtpd instead of the script. A separate test
 * covers how the settings are read from variables.
 */
#include "msgs/send/smtp_client.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/var_assign.h"
#include "support/outside_tool.h"

namespace {

const std::string peer_script = std::string(OV_TEST_DATA_DIR) + "/../msgs/send/smtp_peer.py";

// The scripted server of smtp_peer.py, serving one session in `dir`.
class Peer {
public:
    // Forks the script and waits for it to write its port into the scratch directory. After 200
    // polls of 25 ms, about 5 seconds, it gives up and leaves port_ at 0, which a test can assert
    // on before it sends.
    Peer(const std::string& dir, std::vector<std::string> args) : dir_(dir) {
        std::vector<std::string> argv = {"python3", peer_script, dir};
        argv.insert(argv.end(), args.begin(), args.end());
        pid_ = ::fork();
        // The child must never return into the test program: it either becomes python3 or leaves
        // through _exit, which skips the exit handlers and buffers copied from the parent. The
        // pointers in v refer to the strings in argv, so argv must stay unchanged until the exec.
        if (pid_ == 0) {
            std::vector<char*> v;
            for (std::string& s : argv) v.push_back(s.data());
            v.push_back(nullptr);
            ::execvp("python3", v.data());
            ::_exit(127);
        }
        // An empty read means the port is not there yet. It has to be tested first, because
        // std::stoi throws on an empty string.
        for (int i = 0; i < 200 && port_ == 0; ++i) {
            std::string p = ScratchDir::read(dir + "/port");
            if (!p.empty())
                port_ = std::stoi(p);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    ~Peer() {
        // A peer told to hang is stopped here; one that ran its session has
        // ended on its own.
        int status;
        // Allows 40 polls of 25 ms, one second, for a normal end. After that the process is killed
        // and waited for without a limit, so no zombie is left behind.
        for (int i = 0; i < 40; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
    int port() const { return port_; }
    // Waits for the session to end, so its logs are complete.
    void join() {
        int status;
        // Gives up silently after about 5 seconds. pid_ then keeps its value, so the destructor
        // can still stop the process.
        for (int i = 0; i < 200; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    std::string log(const char* name) const { return ScratchDir::read(dir_ + "/" + name); }

private:
    std::string dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// Plain settings without a user or a CA; tls_settings() builds on them. The 1.5 second timeout
// bounds how long the cases with a silent peer take.
SmtpSettings settings_for(const Peer& p) {
    SmtpSettings s;
    s.host = "127.0.0.1";
    s.port = p.port();
    s.helo_name = "client.test";
    s.timeout_ms = 1500;
    return s;
}

// Two recipients, so that a peer can take the first and refuse the second, as the "2=451" cases
// do.
const SmtpEnvelope envelope{"me@client.test", {"you@peer.test", "other@peer.test"}};

TEST(SmtpSubmit, SendsEnvelopeAndMessageAsTheProtocolWants) {
    ScratchDir d;
    // The hyphen after the first 220 says that the reply goes on. The client has to read on to the
    // line with a space after the code before it may send EHLO.
    Peer peer(d.path(), {"--greeting", "220-peer ready|220 second line"});
    ASSERT_NE(peer.port(), 0);
    // Line ends of every kind, lines a lone "." would end, a "From " line
    // (sent as it is) and no line end at the end.
    std::string message =
        "From: me@client.test\nSubject: t\r\n\n.\n..x\n.x\nFrom here\rlone cr\nbyte \xe9\nlast";
    MailResult r = smtp_submit(settings_for(peer), envelope, message);
    ASSERT_TRUE(r.ok()) << r.text();
    peer.join();
    // Each kind of line end, "\n", "\r\n" or a lone "\r", becomes CRLF, and the unfinished last
    // line gets one too. A line that starts with a dot gains another: "." becomes "..", ".x"
    // becomes "..x" and "..x" becomes "...x". Without this the line holding only "." would end the
    // message early.
    const std::string wire =
        "From: me@client.test\r\nSubject: t\r\n\r\n..\r\n...x\r\n..x\r\nFrom here\r\nlone cr\r\n"
        "byte \xe9\r\nlast\r\n";
    EXPECT_EQ(peer.log("message"), wire);
    std::string plain = peer.log("plain.log");
    // rfind with position 0 can match only at the start, so this is a prefix test. SIZE counts the
    // bytes of the converted text, with its added dots and carriage returns, not message.size().
    // BODY=8BITMIME goes with the byte 0xe9; the pipelining test below sends pure ASCII to a peer
    // offering 8BITMIME and expects a bare MAIL FROM.
    EXPECT_EQ(plain.rfind("EHLO client.test\r\nMAIL FROM:<me@client.test> SIZE=" +
                              std::to_string(wire.size()) +
                              " BODY=8BITMIME\r\n"
                              "RCPT TO:<you@peer.test>\r\nRCPT TO:<other@peer.test>\r\nDATA\r\n",
                          0),
              0u)
        << plain;
    EXPECT_NE(plain.find("\r\n.\r\nQUIT\r\n"), std::string::npos);
}

TEST(SmtpSubmit, FallsBackToHeloAndGreetsWithTheAddressLiteral) {
    ScratchDir d;
    Peer peer(d.path(), {"--ehlo", "502 no extensions here"});
    SmtpSettings s = settings_for(peer);
    // An empty name makes the client find something to greet with by itself.
    s.helo_name.clear();
    ASSERT_TRUE(smtp_submit(s, envelope, "Subject: t\n\nhi\n").ok());
    peer.join();
    std::string plain = peer.log("plain.log");
    // With no qualified host name the greeting names the local address;
    // a server without SIZE gets no SIZE parameter.
    std::size_t helo = plain.find("HELO ");
    ASSERT_NE(helo, std::string::npos) << plain;
    EXPECT_NE(plain.find("MAIL FROM:<me@client.test>\r\n"), std::string::npos) << plain;
    std::string name = plain.substr(helo + 5, plain.find("\r\n", helo) - helo - 5);
    EXPECT_FALSE(name.empty());
}

struct FailureCase {
    const char* name;
    // Added to the script's command line to make the session go wrong at one chosen step.
    std::vector<std::string> peer_args;
    const char* shown;  // part of the text the user sees
};

TEST(SmtpSubmit, EveryFailureIsReportedWithTheServersText) {
    // The cases follow the session from the greeting to the reply after the final dot. For the
    // deferred recipient the text looked for is the address, since the user has to learn which of
    // the two was not taken.
    const FailureCase cases[] = {
        {"greeting_refused", {"--greeting", "554 go away"}, "554 go away"},
        {"mail_refused", {"--mail", "550 5.7.1 not you"}, "550 5.7.1 not you"},
        {"second_rcpt_deferred", {"--rcpt", "2=451 4.3.0 try later"}, "other@peer.test"},
        {"data_refused", {"--data", "554 no data today"}, "554 no data today"},
        {"refused_after_the_end",
         {"--end", "554 5.6.0 content rejected"},
         "554 5.6.0 content rejected"},
        {"silent_at_connect", {"--silent-after", "CONNECT"}, "connection timed out"},
        {"silent_after_data", {"--silent-after", "DATA"}, "connection timed out"},
        {"dropped_in_body", {"--drop-in-body"}, "the message was not taken"},
        {"garbage_reply", {"--mail", "hello?"}, "no reply"},
    };
    for (const FailureCase& c : cases) {
        ScratchDir d;
        Peer peer(d.path(), c.peer_args);
        ASSERT_NE(peer.port(), 0) << c.name;
        // A long body keeps the client writing for a while, which gives the dropped_in_body peer a
        // transfer to break off.
        std::string body(200000, 'x');
        MailResult r = smtp_submit(settings_for(peer), envelope, "Subject: t\n\n" + body + "\n");
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_NE(r.text().find(c.shown), std::string::npos) << c.name << ": " << r.text();
    }
}

TEST(SmtpSubmit, PipelinedEnvelopeGoesTogetherAndARefusalSendsNoMessage) {
    struct Case {
        const char* name;
        std::vector<std::string> peer_args;
        bool ok;
        const char* shown;
    };
    // The empty text of the first case is found in any string, so the check of the shown text
    // passes there whatever the result says.
    const Case cases[] = {
        {"taken", {}, true, ""},
        {"second_rcpt_deferred", {"--rcpt", "2=451 4.3.0 try later"}, false, "other@peer.test"},
        {"mail_refused", {"--mail", "550 5.7.1 not you"}, false, "550 5.7.1 not you"},
        {"data_refused", {"--data", "554 no data today"}, false, "554 no data today"},
    };
    for (const Case& c : cases) {
        ScratchDir d;
        // Offering PIPELINING is what allows the client to send MAIL and both RCPT commands
        // without waiting for each reply.
        std::vector<std::string> args = {"--ehlo", "250-peer|250-PIPELINING|250 8BITMIME"};
        args.insert(args.end(), c.peer_args.begin(), c.peer_args.end());
        Peer peer(d.path(), args);
        ASSERT_NE(peer.port(), 0) << c.name;
        MailResult r = smtp_submit(settings_for(peer), envelope, "Subject: t\n\nhi\n");
        EXPECT_EQ(r.ok(), c.ok) << c.name << ": " << r.text();
        EXPECT_NE(r.text().find(c.shown), std::string::npos) << c.name << ": " << r.text();
        peer.join();
        std::string plain = peer.log("plain.log");
        // Both RCPT commands are expected even in mail_refused. A client that waited for the reply
        // to MAIL would have stopped there, so this shows that the envelope went out as a group.
        EXPECT_NE(plain.find("MAIL FROM:<me@client.test>\r\nRCPT TO:<you@peer.test>\r\nRCPT "
                             "TO:<other@peer.test>\r\n"),
                  std::string::npos)
            << c.name << ": " << plain;
        // DATA only after the whole envelope was taken.
        EXPECT_EQ(plain.find("DATA\r\n") != std::string::npos,
                  c.ok || std::string(c.name) == "data_refused")
            << c.name << ": " << plain;
        // The message, and its final ".", only when every command was taken.
        EXPECT_EQ(plain.find("\r\n.\r\n") != std::string::npos, c.ok) << c.name << ": " << plain;
    }
}

TEST(SmtpSubmit, AddressesThatWouldEndTheCommandAreRefusedBeforeConnecting) {
    SmtpSettings s;
    s.host = "127.0.0.1";
    s.port = 1;  // nothing listens: a connection attempt would show as refused
    // A line end inside an address would begin a new command on the wire, in the sender as well as
    // in a recipient. An envelope with no recipient, or with an empty one, is refused in the same
    // way.
    const SmtpEnvelope bad[] = {
        {"me@x>\r\nRCPT TO:<evil@x", {"you@y"}},
        {"me@x", {"you@y\nDATA"}},
        {"me@x", {}},
        {"me@x", {""}},
    };
    for (const SmtpEnvelope& e : bad) {
        MailResult r = smtp_submit(s, e, "x\n");
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.text().find("connection"), std::string::npos) << r.text();
    }
}

TEST(SmtpSettingsFromVars, ReadsHostPortAndTlsChoices) {
    struct Case {
        const char* smtphost;
        const char* host;
        int port;
        bool implicit;
    };
    // The port falls back to 25 when it is absent, empty, 0 or followed by other characters, as in
    // "25x". Port 465 also selects TLS from the first byte. The brackets keep the colons of an
    // IPv6 address apart from the one before the port, and they are not part of the resulting
    // host.
    const Case cases[] = {
        {"mail.test", "mail.test", 25, false},     {"mail.test:587", "mail.test", 587, false},
        {"mail.test:465", "mail.test", 465, true}, {"mail.test:0", "mail.test", 25, false},
        {"mail.test:", "mail.test", 25, false},    {"mail.test:25x", "mail.test", 25, false},
        {"[::1]:2525", "::1", 2525, false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(set_var("SMTPHOST", "=", c.smtphost), 0);
        MailValue<SmtpSettings> v = smtp_settings_from_vars();
        ASSERT_TRUE(v.ok()) << c.smtphost;
        EXPECT_EQ(v.value().host, c.host) << c.smtphost;
        EXPECT_EQ(v.value().port, c.port) << c.smtphost;
        EXPECT_EQ(v.value().implicit_tls, c.implicit) << c.smtphost;
        EXPECT_TRUE(v.value().tls_verify);
    }
    ASSERT_EQ(set_var("smtp_tls_insecure"), 0);
    EXPECT_FALSE(smtp_settings_from_vars().value().tls_verify);
    (void)unset_var(OptionListId::set_options, "SMTPHOST");
    // SMTPHOST is taken out of the environment as well as the option list, so neither can supply a
    // host for the next read.
    unsetenv("SMTPHOST");
    MailValue<SmtpSettings> none = smtp_settings_from_vars();
    ASSERT_FALSE(none.ok());
    EXPECT_NE(none.result().text().find("no SMTP server"), std::string::npos);
}

// A CA and a server certificate for "localhost", made once for the suite.
class SmtpTls : public ::testing::Test {
protected:
    // Makes a self-signed CA, then a server key with a signing request, then the certificate
    // signed by that CA. The steps are joined by &&, so the first failure stops the rest and made_
    // stays false; the same holds when openssl is not found.
    static void SetUpTestSuite() {
        dir_ = new ScratchDir;
        const std::string& d = dir_->path();
        std::string openssl = find_tool("openssl");
        if (openssl.empty()) return;
        dir_->write("ext", "subjectAltName=DNS:localhost\n");
        auto run = [&](std::vector<std::string> argv) {
            argv.insert(argv.begin(), openssl);
            return run_tool(argv, "").status == 0;
        };
        made_ = run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/ca.key",
                     "-out", d + "/ca.pem", "-days", "2", "-subj", "/CN=Orvex Test CA"}) &&
                run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/srv.key", "-out",
                     d + "/srv.csr", "-subj", "/CN=localhost"}) &&
                run({"x509", "-req", "-in", d + "/srv.csr", "-CA", d + "/ca.pem", "-CAkey",
                     d + "/ca.key", "-set_serial", "7", "-out", d + "/srv.pem", "-days", "2",
                     "-extfile", d + "/ext"});
    }
    // dir_ is an owning raw pointer shared by the whole suite, so it is freed here and not in a
    // per-test teardown.
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    // A skip in SetUp keeps the test body from running, so the tests can use the certificate files
    // without checking for them.
    void SetUp() override {
        if (!made_) GTEST_SKIP() << "openssl could not make the certificates";
    }
    static std::vector<std::string> tls_args(std::vector<std::string> more) {
        more.insert(more.end(),
                    {"--cert", dir_->path() + "/srv.pem", "--key", dir_->path() + "/srv.key"});
        return more;
    }
    static SmtpSettings tls_settings(const Peer& p) {
        SmtpSettings s = settings_for(p);
        s.host = "localhost";
        s.ca_file = dir_->path() + "/ca.pem";
        s.user = "me";
        s.password = "s3cret-Pa55";
        return s;
    }
    static inline ScratchDir* dir_ = nullptr;
    static inline bool made_ = false;
};

// Inside an AUTH exchange the password travels encoded, so a search for its clear form alone would
// miss it there. The checks go through all three forms.
const char* const password_forms[] = {"s3cret-Pa55", "AG1oTPYvN3GozP5OWPO9" /* PLAIN */,
                                      "czNjcmV0LVBhNTU=" /* LOGIN */};

TEST_F(SmtpTls, LoginGoesOnlyInsideTls) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool implicit;
    };
    // The first two cases begin in clear and switch with STARTTLS, once for each login mechanism;
    // the third is encrypted from the start.
    const Case cases[] = {
        {"starttls_plain", {"--starttls", "--auth", "PLAIN LOGIN"}, false},
        {"starttls_login", {"--starttls", "--auth", "LOGIN"}, false},
        {"implicit", {"--implicit-tls", "--auth", "PLAIN"}, true},
    };
    for (const Case& c : cases) {
        ScratchDir d;
        Peer peer(d.path(), tls_args(c.args));
        SmtpSettings s = tls_settings(peer);
        s.implicit_tls = c.implicit;
        MailResult r = smtp_submit(s, envelope, "Subject: t\n\nsecret body\n");
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.text();
        peer.join();
        std::string plain = peer.log("plain.log");
        std::string inside = peer.log("tls.log");
        EXPECT_EQ(plain.find("AUTH"), std::string::npos) << c.name;
        EXPECT_EQ(plain.find("secret body"), std::string::npos) << c.name;
        for (const char* p : password_forms)
            EXPECT_EQ(plain.find(p), std::string::npos) << c.name << " " << p;
        // Shows that a login and a body really were sent. Without these two checks, the searches
        // that find nothing in the clear log would prove little.
        EXPECT_NE(inside.find("AUTH"), std::string::npos) << c.name;
        EXPECT_NE(inside.find("secret body"), std::string::npos) << c.name;
    }
}

// Debian's aiosmtpd, a server written elsewhere, on a free port of
// 127.0.0.1 and storing what it takes in a maildir.
class RealServer {
public:
    RealServer(const std::string& dir, const std::vector<std::string>& more) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // With port 0 in the address the kernel picks a free port, and getsockname writes it back
        // into a. The same structure later serves as the address to probe.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        ::close(fd);
        port_ = ntohs(a.sin_port);
        std::vector<std::string> argv = {
            "/usr/bin/python3", "-m", "aiosmtpd", "-n", "-l", "127.0.0.1:" + std::to_string(port_)};
        argv.insert(argv.end(), more.begin(), more.end());
        argv.insert(argv.end(), {"-c", "aiosmtpd.handlers.Mailbox", dir + "/maildir"});
        pid_ = ::fork();
        if (pid_ == 0) {
            std::vector<char*> v;
            for (std::string& s : argv) v.push_back(s.data());
            v.push_back(nullptr);
            ::execv(v[0], v.data());
            ::_exit(127);
        }
        // The server counts as up once it accepts a connection. Each try uses a new socket, since
        // one whose connect failed can't be relied on for another attempt.
        for (int i = 0; i < 200; ++i) {
            int probe = ::socket(AF_INET, SOCK_STREAM, 0);
            bool up = ::connect(probe, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(probe);
            if (up) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        // After about 5 seconds without an answer, port 0 tells the test that the server did not
        // come up. The destructor still ends the process.
        port_ = 0;
    }
    // This server runs until it is told to stop, unlike Peer, whose script ends after one session.
    ~RealServer() {
        ::kill(pid_, SIGTERM);
        int status;
        ::waitpid(pid_, &status, 0);
    }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// Asks the same interpreter path that RealServer starts, since another python3 on the PATH could
// have different modules.
bool have_aiosmtpd() {
    return run_tool({"/usr/bin/python3", "-c", "import aiosmtpd"}, "").status == 0;
}

TEST_F(SmtpTls, RealServerStoresTheMessageUnharmed) {
    if (!have_aiosmtpd()) GTEST_SKIP() << "python3-aiosmtpd is not installed";
    // ".dot line" must come back with a single dot, which shows that the dot added for the wire is
    // removed again by a server. "From the start" must come back without a quoting mark in front.
    const std::string message =
        "From: Me <me@client.test>\nTo: you@peer.test\nDate: Tue, 29 Dec 2026 07:00:00 +0000\n"
        "Message-ID: <1.2@client.test>\nSubject: hello\n\n.dot line\nFrom the start\nlast line\n";
    for (bool starttls : {false, true}) {
        ScratchDir d;
        std::vector<std::string> more;
        if (starttls)
            more = {"--tlscert", dir_->path() + "/srv.pem", "--tlskey", dir_->path() + "/srv.key"};
        // Declared after d, so it is destroyed first: the server has stopped before its maildir's
        // directory goes.
        RealServer server(d.path(), more);
        ASSERT_NE(server.port(), 0);
        SmtpSettings s;
        s.host = "localhost";
        s.port = server.port();
        s.ca_file = dir_->path() + "/ca.pem";
        s.timeout_ms = 5000;
        MailResult r = smtp_submit(s, envelope, message);
        ASSERT_TRUE(r.ok()) << r.text();
        // Python's own parser reads what the server stored.
        ToolRun check = run_tool(
            {"/usr/bin/python3", "-c",
             "import email, email.policy, glob, sys\n"
             "fs = glob.glob(sys.argv[1] + '/new/*')\n"
             "m = email.message_from_binary_file(open(fs[0], 'rb'), policy=email.policy.default)\n"
             "print(len(fs), len(m.defects), m['From'], m['Date'], m['Message-ID'], sep='|')\n"
             "sys.stdout.write(m.get_content())\n",
             d.path() + "/maildir"},
            "");
        // The leading "1|0" stands for one stored file and no defects found by the parser. The
        // headers and the body follow as they were given.
        EXPECT_EQ(check.output,
                  "1|0|Me <me@client.test>|Tue, 29 Dec 2026 07:00:00 +0000|<1.2@client.test>\n"
                  ".dot line\nFrom the start\nlast line\n")
            << (starttls ? "starttls" : "plain");
    }
}

TEST_F(SmtpTls, DebugTraceShowsTheExchangeButNoPassword) {
    ScratchDir d;
    std::string trace = d.path() + "/trace";
    // The trace goes into d, which outlives the directory made for each mechanism, so one file
    // collects both sessions.
    setenv("DBFILE", trace.c_str(), 1);
    ov_engine().debug_level = 1;
    for (const char* mechs : {"PLAIN", "LOGIN"}) {
        ScratchDir pd;
        Peer peer(pd.path(), tls_args({"--starttls", "--auth", mechs}));
        ASSERT_TRUE(smtp_submit(tls_settings(peer), envelope, "x\n").ok()) << mechs;
    }
    ov_engine().debug_level = 0;
    unsetenv("DBFILE");
    debug_print("%s", "");  // closes the trace file
    std::string t = ScratchDir::read(trace);
    // AUTH PLAIN carries the credentials on the command line itself, so they appear masked there.
    // AUTH LOGIN sends them on later lines, which the search for every password form below covers.
    EXPECT_NE(t.find("AUTH PLAIN ********"), std::string::npos) << t;
    EXPECT_NE(t.find("AUTH LOGIN"), std::string::npos) << t;
    EXPECT_NE(t.find("RCPT TO:<you@peer.test>"), std::string::npos) << t;
    for (const char* p : password_forms) EXPECT_EQ(t.find(p), std::string::npos) << p;
}

TEST_F(SmtpTls, ConnectionLostInsideTlsIsAFailedDelivery) {
    // Writing into a TLS session whose peer has gone must fail the send,
    // not end the program by a signal.
    ScratchDir d;
    // This peer offers no login, so the user is cleared below; otherwise the send could fail for
    // that reason before the body is reached.
    Peer peer(d.path(), tls_args({"--starttls", "--drop-in-body"}));
    SmtpSettings s = tls_settings(peer);
    s.user.clear();
    // Four million bytes keep the client writing when the peer goes away, so the loss is met in
    // the middle of the body.
    MailResult r = smtp_submit(s, envelope, "Subject: t\n\n" + std::string(4000000, 'x') + "\n");
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.text().find("the message was not taken"), std::string::npos) << r.text();
}

TEST_F(SmtpTls, NoPasswordWhereTlsIsNotOffered) {
    ScratchDir d;
    // The peer offers AUTH but not STARTTLS. The client has to give up before both the login and
    // MAIL, and its text names the missing STARTTLS.
    Peer peer(d.path(), tls_args({"--auth", "PLAIN LOGIN"}));
    MailResult r = smtp_submit(tls_settings(peer), envelope, "x\n");
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.text().find("STARTTLS"), std::string::npos) << r.text();
    peer.join();
    std::string plain = peer.log("plain.log");
    EXPECT_EQ(plain.find("AUTH"), std::string::npos);
    EXPECT_EQ(plain.find("MAIL"), std::string::npos);
}

TEST_F(SmtpTls, UntrustedCertificateFailsUnlessTheCheckIsOff) {
    struct Case {
        const char* name;
        const char* host;
        bool use_ca;
        bool verify;
        bool ok;
    };
    // The first two cases each break one condition: the name does not match, or the CA is not
    // known. The last breaks both and still succeeds, because verification is off.
    const Case cases[] = {
        {"wrong_host_name", "127.0.0.1", true, true, false},
        {"unknown_ca", "localhost", false, true, false},
        {"check_off", "127.0.0.1", false, false, true},
    };
    for (const Case& c : cases) {
        ScratchDir d;
        Peer peer(d.path(), tls_args({"--starttls", "--auth", "PLAIN"}));
        SmtpSettings s = tls_settings(peer);
        s.host = c.host;
        if (!c.use_ca) s.ca_file.clear();
        s.tls_verify = c.verify;
        MailResult r = smtp_submit(s, envelope, "x\n");
        EXPECT_EQ(r.ok(), c.ok) << c.name << ": " << r.text();
        if (!c.ok) {
            EXPECT_NE(r.text().find("certificate"), std::string::npos)
                << c.name << ": " << r.text();
            peer.join();
            for (const char* p : password_forms)
                EXPECT_EQ(peer.log("tls.log").find(p), std::string::npos) << c.name;
        }
        // Checked for successes and failures alike, since the result text can be shown to the
        // user.
        for (const char* p : password_forms)
            EXPECT_EQ(r.text().find(p), std::string::npos) << c.name;
    }
}

}  // namespace
