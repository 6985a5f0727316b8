#include "custom/pop_client.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "support/dovecot_server.h"
#include "support/outside_tool.h"

namespace {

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
    d.deliver("m1", "Subject: one\n\n.starts with a dot\nbody\n");
    d.deliver("m2", "Subject: two\n\nsecond\n");
    for (int port : {d.port(), d.tls_port()}) {
        SCOPED_TRACE(port);
        std::unique_ptr<PopConnection> c = pop_open(settings_for(d, port));
        ASSERT_TRUE(c) << pop_state().pop_errbuf;
        EXPECT_TRUE(c->conn->is_tls());
        EXPECT_EQ(c->server_kind, pop_kind_pop3);
        std::optional<PopStat> st = pop_stat(*c);
        ASSERT_TRUE(st);
        EXPECT_EQ(st->count, 2);
        std::optional<std::vector<PopListEntry>> list = pop_list(*c);
        ASSERT_TRUE(list);
        ASSERT_EQ(list->size(), 2u);
        EXPECT_EQ((*list)[0].number, 1);
        bool unsupported = true;
        std::optional<std::vector<PopUid>> uids = pop_uidl(*c, unsupported);
        ASSERT_TRUE(uids);
        ASSERT_EQ(uids->size(), 2u);
        EXPECT_NE((*uids)[0].uid, (*uids)[1].uid);
        std::string msg;
        ASSERT_TRUE(pop_retr(*c, 1, msg));
        EXPECT_EQ(msg, "Subject: one\n\n.starts with a dot\nbody\n");
        std::optional<std::string> top = pop_top(*c, 2, 0);
        ASSERT_TRUE(top);
        EXPECT_EQ(*top, "Subject: two\n\n");
        // A refused command leaves the session open.
        EXPECT_EQ(pop_dele(*c, 99), -1);
        EXPECT_EQ(pop_noop(*c), 0);
        EXPECT_EQ(pop_last(*c), -1);  // gone from POP3
        EXPECT_EQ(pop_rset(*c), 0);
        EXPECT_EQ(pop_close(std::move(c)), 0);
    }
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
        s.password = c.password;
        if (!c.trust) s.ca_file = dir.write("other.pem", "");
        pop_state().pop_password = "remembered-secret";
        EXPECT_FALSE(pop_open(s)) << c.name;
        const std::string& e = pop_state().pop_errbuf;
        EXPECT_NE(e.find(c.error_part), std::string::npos) << c.name << ": " << e;
        EXPECT_EQ(e.find(c.password), std::string::npos) << c.name << ": " << e;
    }
    // A refused password is forgotten.
    EXPECT_EQ(pop_state().pop_password, "remembered-secret");
    PopSettings s = settings_for(d, d.port());
    s.password = "wrong";
    EXPECT_FALSE(pop_open(s));
    EXPECT_EQ(pop_state().pop_password, "");
    // The user may trust the certificate as it is.
    s = settings_for(d, d.tls_port());
    s.ca_file = dir.write("other2.pem", "");
    s.tls_verify = false;
    std::unique_ptr<PopConnection> c = pop_open(s);
    ASSERT_TRUE(c) << pop_state().pop_errbuf;
    EXPECT_EQ(pop_close(std::move(c)), 0);
}

TEST(PopClient, ErrorTextsMaskThePassword) {
    pop_state().pop_password = "hunter2";
    pop_set_error("-ERR PASS hunter2 refused, also xyz", "xyz");
    EXPECT_EQ(pop_state().pop_errbuf, "-ERR PASS $password refused, also $password");
    pop_set_error("line\r\nwith\x1b[2Jcontrols");
    EXPECT_EQ(pop_state().pop_errbuf, "line??with?[2Jcontrols");
}

TEST(PopClient, ASilentServerIsAFailureNotAHang) {
    // A listening socket that never answers: the kernel completes the
    // connection, and the greeting never comes.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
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
    s.timeout_ms = 300;
    EXPECT_FALSE(pop_open(s));
    EXPECT_NE(pop_state().pop_errbuf.find("receive failed"), std::string::npos)
        << pop_state().pop_errbuf;
    ::close(fd);
}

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
