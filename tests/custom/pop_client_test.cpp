/*
 * Checks the POP3 client against a Dovecot server started for the test, and its helpers for errors
 * and addresses without one. A session runs from pop_open through the commands to pop_close or
 * pop_abort, which take over the connection. The remembered password in pop_state() is shared by
 * all tests in the process, so those that depend on it set it first. Tests that need Dovecot are
 * skipped where it is not available.
 */
#include "custom/pop_client.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "general/report.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "support/dovecot_server.h"
#include "custom/fetch_fixture.h"
#include "support/outside_tool.h"
#include "support/test_util.h"

namespace {

// Opens a session: null, with the failure's text in `why`, when it failed.
std::unique_ptr<PopConnection> open_session(const PopSettings& s, std::string& why) {
    MailValue<std::unique_ptr<PopConnection>> o = pop_open(s);
    if (!o.ok()) {
        why = o.result().text();
        return nullptr;
    }
    // The connection has a single owner, so it is moved out to the caller.
    return std::move(o.value());
}

// The text of an open that must fail; "opened" when it did not.
std::string open_failure(const PopSettings& s) {
    MailValue<std::unique_ptr<PopConnection>> o = pop_open(s);
    if (o.ok()) {
        // An open that succeeds against expectation still has to give up its session.
        pop_abort(std::move(o.value()));
        return "opened";
    }
    return o.result().text();
}

// Settings that should log in to the given server. TLS from the first byte is chosen only when the
// port is the server's TLS port; on another port the client has to ask for it. Tests change single
// fields to provoke a failure.
PopSettings settings_for(const DovecotServer& d, int port) {
    PopSettings s;
    s.host = "127.0.0.1";
    s.port = port;
    s.user = d.user();
    s.password = d.password();
    s.ca_file = d.ca_file();
    s.implicit_tls = port == d.tls_port();
    s.timeout_ms = 10000;
    return s;
}

TEST(PopClient, LogsInOverTlsOnBothPortsAndReadsTheMaildrop) {
    if (!DovecotServer::available()) GTEST_SKIP() << "no dovecot";
    ScratchDir dir;
    DovecotServer d(dir.path());
    ASSERT_TRUE(d.ok());
    // The body line that begins with a dot is sent with a second dot by POP3, which the client has
    // to take off again.
    d.deliver("m1", "Subject: one\n\n.starts with a dot\nbody\n");
    d.deliver("m2", "Subject: two\n\nsecond\n");
    // The first port starts in clear and changes over to TLS, the second speaks TLS from the
    // start. Both must give the same session.
    for (int port : {d.port(), d.tls_port()}) {
        SCOPED_TRACE(port);
        std::string why;
        std::unique_ptr<PopConnection> c = open_session(settings_for(d, port), why);
        ASSERT_TRUE(c) << why;
        EXPECT_TRUE(c->conn->is_tls());
        EXPECT_EQ(c->server_kind, pop_kind_pop3);
        MailValue<PopStat> st = pop_stat(*c);
        ASSERT_TRUE(st.ok());
        EXPECT_EQ(st->count, 2);
        MailValue<std::vector<PopListEntry>> list = pop_list(*c);
        ASSERT_TRUE(list.ok());
        ASSERT_EQ(list->size(), 2u);
        EXPECT_EQ((*list)[0].number, 1);
        MailValue<std::vector<PopUid>> uids = pop_uidl(*c);
        ASSERT_TRUE(uids.ok());
        ASSERT_EQ(uids->size(), 2u);
        EXPECT_NE((*uids)[0].uid, (*uids)[1].uid);
        std::string msg;
        ASSERT_TRUE(pop_retr(*c, 1, msg).ok());
        EXPECT_EQ(msg, "Subject: one\n\n.starts with a dot\nbody\n");
        MailValue<std::string> top = pop_top(*c, 2, 0);
        ASSERT_TRUE(top.ok());
        // Zero body lines leave the header and the empty line that ends it.
        EXPECT_EQ(*top, "Subject: two\n\n");
        // A refused command leaves the session open.
        MailResult refused = pop_dele(*c, 99);
        EXPECT_EQ(refused.code(), MailCode::refused);
        EXPECT_TRUE(refused.text().starts_with("-ERR ")) << refused.text();
        EXPECT_TRUE(pop_noop(*c).ok());
        EXPECT_FALSE(pop_last(*c).ok());  // gone from POP3
        EXPECT_TRUE(pop_rset(*c).ok());
        EXPECT_TRUE(pop_close(std::move(c)).ok());
    }
    // The only deletion asked for was refused, so both messages outlast the two sessions.
    EXPECT_EQ(d.count(), 2);
}

TEST(PopClient, LoginFailuresSayWhyAndNeverShowThePassword) {
    if (!DovecotServer::available()) GTEST_SKIP() << "no dovecot";
    ScratchDir dir;
    DovecotServer d(dir.path());
    ASSERT_TRUE(d.ok());
    struct Case {
        const char* name;
        std::string password;
        bool trust;
        std::string error_part;
    } cases[] = {
        {"wrong password", "not-the-password", true, "-ERR invalid password"},
        {"certificate not trusted", d.password(), false, "TLS"},
        {"control byte in the password", std::string("pass\r\nDELE 1"), true, "control character"},
    };
    for (const Case& c : cases) {
        PopSettings s = settings_for(d, d.port());
        // With the line break in it, the third password would end the PASS line and send "DELE 1"
        // as a command of its own.
        s.password = c.password;
        // An empty file holds no authority, so the server's certificate cannot be verified.
        if (!c.trust) s.ca_file = dir.write("other.pem", "");
        // Set anew in each round, because a refused password clears it.
        pop_state().pop_password = "remembered-secret";
        const std::string e = open_failure(s);
        EXPECT_NE(e.find(c.error_part), std::string::npos) << c.name << ": " << e;
        EXPECT_EQ(e.find(c.password), std::string::npos) << c.name << ": " << e;
    }
    // A refused password is forgotten.
    EXPECT_EQ(pop_state().pop_password, "remembered-secret");
    PopSettings s = settings_for(d, d.port());
    s.password = "wrong";
    EXPECT_EQ(open_failure(s), "-ERR invalid password");
    EXPECT_EQ(pop_state().pop_password, "");
    // The user may trust the certificate as it is.
    s = settings_for(d, d.tls_port());
    s.ca_file = dir.write("other2.pem", "");
    // The authority file is empty again, so the open can succeed only because verification is off.
    s.tls_verify = false;
    MailValue<std::unique_ptr<PopConnection>> trusted = pop_open(s);
    ASSERT_TRUE(trusted.ok()) << trusted.result().text();
    // The session says so, once, for the command to show.
    ASSERT_EQ(trusted.result().reports().size(), 1u);
    EXPECT_EQ(trusted.result().reports()[0].level, MSG_WARNING);
    EXPECT_NE(trusted.result().text().find("127.0.0.1"), std::string::npos)
        << trusted.result().text();
    EXPECT_TRUE(pop_close(std::move(trusted.value())).ok());
}

TEST(PopClient, ErrorTextsMaskThePassword) {
    pop_state().pop_password = "hunter2";
    // No session is needed: the error text is kept in the connection record itself.
    PopConnection c;
    // Two secrets are masked: the remembered password and the one passed along with the call.
    pop_set_error(c, "-ERR PASS hunter2 refused, also xyz", MailCode::refused, "xyz");
    EXPECT_EQ(c.error, "-ERR PASS $password refused, also $password");
    const MailResult r = pop_failure(c);
    EXPECT_EQ(r.code(), MailCode::refused);
    EXPECT_EQ(r.text(), "-ERR PASS $password refused, also $password");
    // Controls are shown as the display sink shows them, wherever the text
    // goes: a file or a pipe gets them visible too.
    pop_set_error(c, "line\r\nwith\x1b[2Jcontrols \xe2\x80\xae\xc2\x9b");
    EXPECT_EQ(c.error, "line\nwith^[[2Jcontrols \\u202e\\x9b");
    EXPECT_EQ(pop_failure("PASS hunter2").text(), "PASS $password");
    // The state outlives the test, so the password is not left for the next one.
    pop_state().pop_password.clear();
}

TEST(PopClient, ASilentServerIsAFailureNotAHang) {
    // A listening socket that never answers: the kernel completes the
    // connection, and the greeting never comes.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the kernel picks a free one at bind; getsockname then tells which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(fd, 1), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    PopSettings s;
    s.host = "127.0.0.1";
    s.port = ntohs(a.sin_port);
    s.user = "u";
    s.password = "p";
    // Short, because the test has to wait this time out.
    s.timeout_ms = 300;
    const std::string e = open_failure(s);
    EXPECT_NE(e.find("receive failed"), std::string::npos) << e;
    ::close(fd);
}

// Port 0 stands for no usable port. "host:99999" is above 65535 and "host:12x" is not a number,
// yet the host is still split off. A bare "::1" is an address as a whole; only brackets separate
// an IPv6 address from a port.
TEST(PopClient, HostAndPortAreSplit) {
    struct Case {
        const char* text;
        const char* host;
        int port;
    } cases[] = {
        {"mail.example", "mail.example", 0},
        {"mail.example:995", "mail.example", 995},
        {"10.0.0.1:110", "10.0.0.1", 110},
        {"[::1]:2110", "::1", 2110},
        {"::1", "::1", 0},
        {"host:99999", "host", 0},
        {"host:12x", "host", 0},
    };
    for (const Case& c : cases) {
        HostPort hp = split_host_port(c.text);
        EXPECT_EQ(hp.host, c.host) << c.text;
        EXPECT_EQ(hp.port, c.port) << c.text;
    }
}

}  // namespace

namespace {

TEST(PopClient, WithoutTlsThePasswordGoesOnlyAsAnApopDigest) {
    if (!DovecotServer::available()) GTEST_SKIP() << "no dovecot";
    ScratchDir dir;
    // Starts the server without TLS, so the login has to go over the open connection.
    DovecotServer d(dir.path(), false);
    ASSERT_TRUE(d.ok());
    d.deliver("m1", "Subject: one\n\nbody\n");
    PopSettings s = settings_for(d, d.port());
    std::string why;
    std::unique_ptr<PopConnection> c = open_session(s, why);
    ASSERT_TRUE(c) << why;
    EXPECT_FALSE(c->conn->is_tls());
    MailValue<PopStat> st = pop_stat(*c);
    ASSERT_TRUE(st.ok());
    EXPECT_EQ(st->count, 1);
    EXPECT_TRUE(pop_close(std::move(c)).ok());
    // The client gives no sign of the method it used, so it is read from the server's log.
    EXPECT_NE(ScratchDir::read(dir.path() + "/log/dovecot.log").find("method=APOP"),
              std::string::npos);
    // A wrong password is refused as with USER/PASS.
    s.password = "wrong";
    EXPECT_EQ(open_failure(s), "-ERR invalid password");
}

}  // namespace

namespace {

TEST(PopClient, TheDebugTraceShowsTheDialogueButNoPassword) {
    if (!DovecotServer::available()) GTEST_SKIP() << "no dovecot";
    ScratchDir dir;
    const std::string trace = dir.path() + "/trace";
    setenv("DBFILE", trace.c_str(), 1);
    ov_engine().debug_level = 1;
    // One run cannot show everything: the run with TLS gives the STLS and PASS lines, the one
    // without gives the APOP line. Both go to the same trace.
    for (bool tls : {true, false}) {
        ScratchDir sd;
        DovecotServer d(sd.path(), tls);
        ASSERT_TRUE(d.ok());
        std::string why;
        std::unique_ptr<PopConnection> c = open_session(settings_for(d, d.port()), why);
        ASSERT_TRUE(c) << why;
        EXPECT_TRUE(pop_close(std::move(c)).ok());
    }
    // Tracing is switched off and the variable removed before the call that closes the file, and
    // the file is read only after that, when its text is complete.
    ov_engine().debug_level = 0;
    unsetenv("DBFILE");
    debug_print("%s", "");  // closes the trace file
    const std::string t = ScratchDir::read(trace);
    EXPECT_NE(t.find("POP> STLS"), std::string::npos) << t;
    EXPECT_NE(t.find("POP> PASS $password"), std::string::npos) << t;
    EXPECT_NE(t.find("POP> APOP tester $digest"), std::string::npos) << t;
    EXPECT_EQ(t.find("s3cret-pass"), std::string::npos) << t;
}

}  // namespace

namespace {

// An IPv4 address of this machine that is not a loopback one; empty when
// there is none.
std::string outside_address() {
    struct ifaddrs* list = nullptr;
    // On failure there is no list to free.
    if (::getifaddrs(&list) != 0) return {};
    std::string found;
    // Stops at the first address that fits.
    for (struct ifaddrs* i = list; i && found.empty(); i = i->ifa_next) {
        // An interface may have no address at all, so the null check must come before the family
        // is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_LOOPBACK))
            continue;
        char buf[INET_ADDRSTRLEN];
        const auto* a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        if (::inet_ntop(AF_INET, &a->sin_addr, buf, sizeof buf)) found = buf;
    }
    ::freeifaddrs(list);
    return found;
}

TEST(PopClient, APasswordGoesInClearOnlyToLoopbackOrWhenAllowed) {
    if (!DovecotServer::available()) GTEST_SKIP() << "no dovecot";
    const std::string outside = outside_address();
    // Without such an address, the refusal on a connection that leaves loopback cannot be tried.
    if (outside.empty()) GTEST_SKIP() << "no address but loopback";
    ScratchDir dir;
    DovecotServer d(dir.path(), false, false);  // neither TLS nor APOP
    ASSERT_TRUE(d.ok());
    // On loopback USER/PASS may go in clear.
    std::string why;
    // The server offers neither TLS nor APOP, so USER and PASS in clear are the only way in.
    std::unique_ptr<PopConnection> c = open_session(settings_for(d, d.port()), why);
    ASSERT_TRUE(c) << why;
    EXPECT_TRUE(pop_close(std::move(c)).ok());
    // Reached through an outside address it is refused before USER.
    Relay relay(dir.path(), d.port(), outside);
    ASSERT_NE(relay.port(), 0);
    // The relay's port is not the server's TLS port, so the session starts in clear. The host is
    // then changed, as settings_for fills in loopback.
    PopSettings s = settings_for(d, relay.port());
    s.host = outside;
    const std::string e = open_failure(s);
    EXPECT_NE(e.find("offers no TLS"), std::string::npos) << e;
    // Unless the user allowed it.
    s.allow_clear = true;
    c = open_session(s, why);
    ASSERT_TRUE(c) << why;
    EXPECT_TRUE(pop_close(std::move(c)).ok());
    // Two logins reached the server: the refused one never sent USER.
    const std::vector<std::string> log = lines_of(ScratchDir::read(dir.path() + "/log/dovecot.log"));
    // The two are the loopback session and the one with allow_clear set.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) {
                                return l.find("Login: user=<tester>") != std::string::npos;
                            }),
              2);
    // A refused attempt that had got as far as USER would have left a failed login, or a line with
    // the user's name that is not a login. Neither may be there.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) {
                                return l.find("auth failed") != std::string::npos ||
                                       (l.find("user=<tester>") != std::string::npos &&
                                        l.find("Login:") == std::string::npos);
                            }),
              0);
}

}  // namespace
