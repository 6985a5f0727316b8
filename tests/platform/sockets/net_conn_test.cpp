/*
 * Runs NetConn against real loopback sockets, with the test process itself playing the far side.
 * SilentListener provides the port; a test that needs a live peer accepts on its descriptor, then
 * writes or closes by hand. Failures are read back through error(), and in several tests through
 * net_error_text as well. The timeout test also installs a blocking hook, which outlives the
 * connection and must be put back.
 */
#include "platform/sockets/net_conn.h"

#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

// A socket listening on 127.0.0.1 that never accepts: connects succeed
// (the kernel's backlog takes them) and then nothing is ever said.
struct SilentListener {
    int fd = -1;
    int port = 0;
    // The zeroed address leaves the port at 0, so the kernel picks a free one at bind; getsockname
    // can report it only after that.
    SilentListener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::listen(fd, 4), 0);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~SilentListener() { ::close(fd); }
};

struct ErrorTextCase {
    NetError error;
    const char* text;
};

TEST(NetErrorText, NamesEachKindFromItsOwnCodes) {
    const ErrorTextCase cases[] = {
        {{NetErrorKind::system, ECONNREFUSED, ""}, "connection refused"},
        {{NetErrorKind::system, ECONNRESET, ""}, "connection reset by peer"},
        {{NetErrorKind::lookup, EAI_NONAME, "mx.example"}, "host not found: mx.example"},
        // EAI codes and errno values share small numbers; the kind keeps them apart.
        {{NetErrorKind::lookup, 12345, ""}, "Unknown error"},
        {{NetErrorKind::timeout, 0, ""}, "connection timed out"},
        {{NetErrorKind::tls, 0, "certificate not trusted"}, "TLS failure: certificate not trusted"},
    };
    for (const ErrorTextCase& c : cases) EXPECT_EQ(net_error_text(c.error), c.text);
}

TEST(NetConn, RefusedPortIsReportedAsRefused) {
    // The port outlives its listener: the inner block closes the socket, so the connect meets a
    // port that was valid a moment ago and now refuses.
    int port;
    {
        SilentListener l;
        port = l.port;
    }
    auto c = NetConn::open("127.0.0.1", port, 2000);
    EXPECT_FALSE(c->is_open());
    EXPECT_EQ(net_error_text(c->error()), "connection refused");
}

TEST(NetConn, UnknownHostIsALookupFailure) {
    // The .invalid domain is reserved and never resolves, so port 25 is never contacted.
    auto c = NetConn::open("no-such-host.invalid", 25, 2000);
    EXPECT_FALSE(c->is_open());
    EXPECT_EQ(c->error().kind, NetErrorKind::lookup);
    EXPECT_EQ(net_error_text(c->error()).rfind("host not found", 0), 0u)
        << net_error_text(c->error());
}

// The hook takes no arguments, so its count has to live outside the test.
int hook_calls = 0;
void count_hook() {
    ++hook_calls;
}

TEST(NetConn, SilentServerTimesOutAndRunsTheBlockingHook) {
    SilentListener l;
    auto c = NetConn::open("127.0.0.1", l.port, 400);
    ASSERT_TRUE(c->is_open()) << net_error_text(c->error());
    hook_calls = 0;
    net_blocking_hook old = net_set_blocking_hook(count_hook);
    auto start = std::chrono::steady_clock::now();
    std::string got = c->read_some();
    auto took = std::chrono::steady_clock::now() - start;
    // Restored before the checks, with no ASSERT in between that could return early and leave the
    // counting hook to later tests.
    net_set_blocking_hook(old);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(c->error().kind, NetErrorKind::timeout);
    EXPECT_LT(took, std::chrono::seconds(3));
    // Two calls within the 400 ms limit show that the wait is cut into slices.
    EXPECT_GE(hook_calls, 2);
    // The failure is sticky: a write after it does not reach the socket.
    EXPECT_FALSE(c->write_all("x"));
}

TEST(NetConn, EveryAddressOfANameIsTried) {
    // "localhost" may give ::1 before 127.0.0.1; the listener is only on
    // the second, so the connect must go on past a refusal.
    SilentListener l;
    auto c = NetConn::open("localhost", l.port, 2000);
    EXPECT_TRUE(c->is_open()) << net_error_text(c->error());
    EXPECT_EQ(c->local_address_literal(), "[127.0.0.1]");
}

TEST(NetConn, WritingToAClosedPeerFailsWithoutASignal) {
    SilentListener l;
    auto c = NetConn::open("127.0.0.1", l.port, 2000);
    ASSERT_TRUE(c->is_open());
    int peer = ::accept(l.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    ::close(peer);
    std::string block(65536, 'x');
    bool ok = true;
    // The first writes may succeed, since the kernel buffers them before the peer's reset arrives.
    // Up to 100 blocks of 65536 bytes, 6553600 in all, give the failure time to show. An unhandled
    // SIGPIPE would end the test process here.
    for (int i = 0; i < 100 && ok; ++i) ok = c->write_all(block);
    EXPECT_FALSE(ok);
    EXPECT_EQ(c->error().kind, NetErrorKind::system);
}

TEST(NetConn, PeerClosingIsEndOfData) {
    SilentListener l;
    auto c = NetConn::open("127.0.0.1", l.port, 2000);
    int peer = ::accept(l.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    ASSERT_EQ(::write(peer, "hello", 5), 5);
    ::close(peer);
    // Bytes sent before the close are still delivered; only the next read reports the end, as an
    // empty string with kind closed.
    EXPECT_EQ(c->read_some(), "hello");
    EXPECT_EQ(c->read_some(), "");
    EXPECT_EQ(c->error().kind, NetErrorKind::closed);
}

}  // namespace
