/*
 * Opens TCP connections, or adopts another byte stream, and moves bytes over them in plain form or
 * through OpenSSL. The descriptors from open() are non-blocking, so a call that can't go on waits
 * in poll_sliced, which keeps the time-out and runs the blocking hook. start_tls() comes after
 * open(); once it has set ssl_, read_some() and write_all() go through TLS. The first error is
 * kept in err_ and makes is_open() false, which ends later transfers at their start.
 */
#include "platform/sockets/net_conn.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

constexpr int slice_ms = 100;

using Clock = std::chrono::steady_clock;

// When the blocking hook last ran.  A transfer whose every wait ends within
// a slice (a fast peer, a long fetch) still runs it every slice_ms: the
// windows must not freeze for the length of the whole transfer.
Clock::time_point last_hook_run;

// `slice_ran_out` is true after a poll that waited its slice in vain: the hook then runs at once.
// Otherwise it runs only if slice_ms has passed since the last run.
void run_hook(bool slice_ran_out) {
    const Clock::time_point now = Clock::now();
    if (!slice_ran_out && now - last_hook_run < std::chrono::milliseconds(slice_ms)) return;
    last_hook_run = now;
    net_run_blocking_hook();
}

// Waits for `events` on `fd` for at most `timeout_ms`, running the blocking
// hook between slices.  1 ready, 0 timed out, -1 poll failed (errno set).
int poll_sliced(int fd, short events, int timeout_ms) {
    // A fixed deadline keeps interrupted polls from stretching the wait. 250 ms is spent as slices
    // of about 100, 100 and 50.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return 0;
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, static_cast<int>(left < slice_ms ? left : slice_ms));
        // EINTR is no failure: the loop goes round with the time that remains.
        if (n < 0 && errno != EINTR) return -1;
        run_hook(n == 0);
        if (n > 0) return 1;
    }
}

// Empties the thread's OpenSSL error queue, joining the entries with "; ". An empty result means
// OpenSSL queued no reason, and callers pick another one.
std::string tls_error_queue() {
    std::string text;
    while (unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        if (!text.empty()) text += "; ";
        text += buf;
    }
    return text;
}

// OpenSSL writes to the socket with write(), which raises SIGPIPE when the
// peer has gone.  While a TLS call runs the signal is blocked, and one it
// raised is taken off the pending set, so a lost connection is an error
// result and never the end of the program.
class PipeSignalGuard {
public:
    PipeSignalGuard() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // A SIGPIPE already pending before the guard belongs to someone else, and the destructor
        // must leave it there.
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe, &old_);
    }
    ~PipeSignalGuard() {
        // The calls below may change errno, which code after the guarded call may still read.
        int saved = errno;
        sigset_t pending;
        sigpending(&pending);
        // The signal must be taken off while it is still blocked; restoring the mask first would
        // deliver it.
        if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            // A zero time-out makes sigtimedwait take the pending signal or return at once.
            timespec zero{0, 0};
            while (sigtimedwait(&pipe, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
        // Puts back the mask found at the start rather than unblocking, so a SIGPIPE the caller
        // had blocked stays blocked.
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
        errno = saved;
    }
    PipeSignalGuard(const PipeSignalGuard&) = delete;
    PipeSignalGuard& operator=(const PipeSignalGuard&) = delete;

private:
    sigset_t old_;
    bool was_pending_ = false;
};

bool is_ip_literal(const std::string& host) {
    unsigned char buf[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buf) == 1 ||
           inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

}  // namespace

NetConn::~NetConn() {
    // The session goes before its context, and the socket last. SSL_set_fd does not hand over
    // ownership of the descriptor, so it is closed here in the TLS case too.
    if (ssl_) SSL_free(ssl_);
    if (ctx_) SSL_CTX_free(ctx_);
    if (fd_ >= 0) ::close(fd_);
}

void NetConn::fail(NetErrorKind kind, int code, std::string detail) {
    // Keeps the first failure, the one nearest the cause; callers may therefore report a second
    // one without harm.
    if (err_.kind != NetErrorKind::none) return;
    err_ = NetError{kind, code, std::move(detail)};
}

std::unique_ptr<NetConn> NetConn::open(const std::string& host, int port, int timeout_ms) {
    // Made before the lookup so that every failure has an object to carry it: the caller gets a
    // connection with an error, not a null pointer.
    std::unique_ptr<NetConn> conn(new NetConn(-1, timeout_ms));
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    std::string service = std::to_string(port);
    int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (rc != 0) {
        // EAI_SYSTEM means the real reason is in errno; other codes are getaddrinfo's own numbers
        // and need the lookup kind to be read correctly.
        if (rc == EAI_SYSTEM)
            conn->fail(NetErrorKind::system, errno);
        else
            conn->fail(NetErrorKind::lookup, rc, host);
        return conn;
    }
    // Holds the reason of the latest failed attempt; it is used only when no address connects.
    NetError last{NetErrorKind::system, ECONNREFUSED, {}};
    for (addrinfo* a = list; a; a = a->ai_next) {
        // Non-blocking from the start, so that connect returns EINPROGRESS and the wait is bounded
        // by our time-out rather than the system's.
        int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            last = NetError{NetErrorKind::system, errno, {}};
            continue;
        }
        int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (r < 0 && errno == EINPROGRESS) {
            // Each address gets the full time-out: three silent ones at 5000 ms take about 15
            // seconds.
            int w = poll_sliced(fd, POLLOUT, timeout_ms);
            if (w == 0) {
                last = NetError{NetErrorKind::timeout, 0, {}};
                ::close(fd);
                continue;
            }
            // A writable socket only says the attempt is over. SO_ERROR tells how it ended, with 0
            // for connected.
            int soerr = 0;
            socklen_t len = sizeof soerr;
            if (w < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soerr, &len) < 0) soerr = errno;
            r = soerr == 0 ? 0 : -1;
            // Puts the outcome in errno, so the check below serves both an immediate and a delayed
            // failure.
            errno = soerr;
        }
        if (r < 0) {
            last = NetError{NetErrorKind::system, errno, {}};
            ::close(fd);
            continue;
        }
        // Requests go line by line and each waits for its answer: a line
        // held back until the peer acknowledges the one before would wait
        // on the peer's delayed acknowledgement at every exchange.
        const int on = 1;
        (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        conn->fd_ = fd;
        break;
    }
    ::freeaddrinfo(list);
    // Set only if no attempt left a descriptor; errors of addresses skipped before a success are
    // forgotten.
    if (conn->fd_ < 0) conn->err_ = last;
    return conn;
}

// Uses the address the kernel chose for this connection, so it is known only once connected. IPv6
// gets the "IPv6:" tag inside the brackets, IPv4 none.
std::string NetConn::local_address_literal() const {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &len) < 0) return {};
    char buf[INET6_ADDRSTRLEN];
    if (ss.ss_family == AF_INET) {
        auto* in = reinterpret_cast<sockaddr_in*>(&ss);
        if (!inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf)) return {};
        return std::string("[") + buf + "]";
    }
    if (ss.ss_family == AF_INET6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&ss);
        if (!inet_ntop(AF_INET6, &in6->sin6_addr, buf, sizeof buf)) return {};
        return std::string("[IPv6:") + buf + "]";
    }
    return {};
}

std::string NetConn::peer_address() const {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (fd_ < 0 || stream_ || ::getpeername(fd_, reinterpret_cast<sockaddr*>(&ss), &len) < 0)
        return {};
    char buf[INET6_ADDRSTRLEN];
    if (ss.ss_family == AF_INET) {
        auto* in = reinterpret_cast<sockaddr_in*>(&ss);
        return inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf) ? buf : std::string();
    }
    if (ss.ss_family == AF_INET6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&ss);
        // An IPv4 server reached through a mapped address is that server.
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr))
            return inet_ntop(AF_INET, &in6->sin6_addr.s6_addr[12], buf, sizeof buf) ? buf
                                                                                  : std::string();
        return inet_ntop(AF_INET6, &in6->sin6_addr, buf, sizeof buf) ? buf : std::string();
    }
    return {};
}

// On false the error is already recorded, so callers just return. The full time-out starts anew at
// each call: it bounds a silence, not a whole transfer.
bool NetConn::wait(short events) {
    int w = poll_sliced(fd_, events, timeout_ms_);
    if (w > 0) return true;
    if (w == 0)
        fail(NetErrorKind::timeout, 0);
    else
        fail(NetErrorKind::system, errno);
    return false;
}

std::unique_ptr<NetConn> NetConn::adopt_stream(int fd, int timeout_ms, StreamHooks hooks) {
    std::unique_ptr<NetConn> c(new NetConn(fd, timeout_ms));
    c->stream_ = true;
    c->hooks_ = std::move(hooks);
    return c;
}

std::string NetConn::read_some(std::size_t max) {
    if (!is_open()) return {};
    // Bytes read before the stream was adopted come first, in pieces of at most `max`: with 10
    // pending and max 4, 4 are taken and 6 stay. They pass through `received` like fresh ones, and
    // if it drops them all the read goes on to the device.
    if (stream_ && !hooks_.pending.empty()) {
        std::string got = hooks_.pending.substr(0, max);
        hooks_.pending.erase(0, got.size());
        if (hooks_.received) hooks_.received(got);
        if (!got.empty()) return got;
    }
    std::string buf(max, '\0');
    for (;;) {
        if (ssl_) {
            // SSL_get_error also looks at the error queue, so an old entry left there would be
            // taken for a failure of this call.
            ERR_clear_error();
            PipeSignalGuard guard;
            int n = SSL_read(ssl_, buf.data(), static_cast<int>(max));
            if (n > 0) {
                buf.resize(static_cast<std::size_t>(n));
                return buf;
            }
            int e = SSL_get_error(ssl_, n);
            if (e == SSL_ERROR_WANT_READ) {
                if (!wait(POLLIN)) return {};
            } else if (e == SSL_ERROR_WANT_WRITE) {
                if (!wait(POLLOUT)) return {};
            } else if (e == SSL_ERROR_ZERO_RETURN || (e == SSL_ERROR_SYSCALL && errno == 0)) {
                fail(NetErrorKind::closed, 0);
                return {};
            } else {
                fail(NetErrorKind::tls, 0, tls_error_queue());
                return {};
            }
            continue;
        }
        ssize_t n = stream_ ? ::read(fd_, buf.data(), max) : ::recv(fd_, buf.data(), max, 0);
        if (n > 0 && stream_ && hooks_.received) {
            std::string got(buf.data(), static_cast<std::size_t>(n));
            hooks_.received(got);
            // The hook dropped everything, so nothing may be returned yet: an empty result means
            // end or failure to the caller.
            if (got.empty()) {
                if (!wait(POLLIN)) return {};
                continue;
            }
            return got;
        }
        if (n > 0) {
            buf.resize(static_cast<std::size_t>(n));
            return buf;
        }
        // A terminal whose far side hung up reads as EIO.
        if (n == 0 || (stream_ && errno == EIO)) {
            fail(NetErrorKind::closed, 0);
            // The error is recorded before the owner is told, so is_open() is already false inside
            // the hook.
            if (stream_ && hooks_.lost) hooks_.lost();
            return {};
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            if (!wait(POLLIN)) return {};
            continue;
        }
        fail(NetErrorKind::system, errno);
        return {};
    }
}

bool NetConn::write_all(std::string_view data) {
    while (is_open() && !data.empty()) {
        if (ssl_) {
            ERR_clear_error();
            PipeSignalGuard guard;
            // SSL_write takes an int length, hence pieces: 150000 bytes go as 65536, 65536 and
            // 18928. After a WANT result the same bytes must be offered again, which holds because
            // `data` moves on only after a success.
            int n = SSL_write(ssl_, data.data(),
                              static_cast<int>(data.size() > 65536 ? 65536 : data.size()));
            if (n > 0) {
                data.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            int e = SSL_get_error(ssl_, n);
            if (e == SSL_ERROR_WANT_WRITE) {
                if (!wait(POLLOUT)) return false;
            } else if (e == SSL_ERROR_WANT_READ) {
                if (!wait(POLLIN)) return false;
            } else {
                std::string why = tls_error_queue();
                // With an empty queue the system error is recorded first and the tls one below is
                // then ignored by fail().
                if (why.empty()) fail(NetErrorKind::system, errno ? errno : ECONNRESET);
                fail(NetErrorKind::tls, 0, why);
                return false;
            }
            continue;
        }
        // MSG_NOSIGNAL turns a gone peer into EPIPE instead of a SIGPIPE. It belongs to send,
        // which works on sockets only, so a stream uses write.
        ssize_t n = stream_ ? ::write(fd_, data.data(), data.size())
                            : ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
        if (n >= 0) {
            if (stream_ && hooks_.sent) hooks_.sent(data.substr(0, static_cast<std::size_t>(n)));
            data.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (stream_ && (errno == EIO || errno == EPIPE)) {
            fail(NetErrorKind::closed, 0);
            if (hooks_.lost) hooks_.lost();
            return false;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            if (!wait(POLLOUT)) return false;
            continue;
        }
        // No return is needed: the recorded error makes is_open() false, which ends the loop and
        // gives the result.
        fail(NetErrorKind::system, errno);
    }
    // An empty `data` gives true on a working connection and false on a failed one.
    return is_open();
}

bool NetConn::start_tls(const std::string& host, const TlsOptions& opts) {
    if (!is_open()) return false;
    ctx_ = SSL_CTX_new(TLS_client_method());
    if (!ctx_) {
        fail(NetErrorKind::tls, 0, tls_error_queue());
        return false;
    }
    SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
    if (opts.verify) {
        int ok = opts.ca_file.empty()
                     ? SSL_CTX_set_default_verify_paths(ctx_)
                     : SSL_CTX_load_verify_locations(ctx_, opts.ca_file.c_str(), nullptr);
        if (ok != 1) {
            fail(NetErrorKind::tls, 0, "cannot load the trusted certificates " + opts.ca_file);
            return false;
        }
        // With SSL_VERIFY_PEER a certificate that does not check out makes SSL_connect fail, so no
        // application data is sent.
        SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
    } else {
        SSL_CTX_set_verify(ctx_, SSL_VERIFY_NONE, nullptr);
    }
    ssl_ = SSL_new(ctx_);
    if (!ssl_ || SSL_set_fd(ssl_, fd_) != 1) {
        fail(NetErrorKind::tls, 0, tls_error_queue());
        return false;
    }
    // The server name extension carries host names only, not addresses.
    if (!is_ip_literal(host)) SSL_set_tlsext_host_name(ssl_, host.c_str());
    // A trusted chain alone says nothing about whose certificate it is. The expected name or
    // address must be set before the handshake, which then checks it too.
    if (opts.verify) {
        X509_VERIFY_PARAM* param = SSL_get0_param(ssl_);
        int ok = is_ip_literal(host) ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str())
                                     : X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
        if (ok != 1) {
            fail(NetErrorKind::tls, 0, "cannot check the name " + host);
            return false;
        }
    }
    // The socket is non-blocking, so the handshake takes several rounds: SSL_connect is repeated
    // after each wait until it returns 1.
    for (;;) {
        ERR_clear_error();
        PipeSignalGuard guard;
        int r = SSL_connect(ssl_);
        if (r == 1) return true;
        int e = SSL_get_error(ssl_, r);
        if (e == SSL_ERROR_WANT_READ) {
            if (!wait(POLLIN)) return false;
        } else if (e == SSL_ERROR_WANT_WRITE) {
            if (!wait(POLLOUT)) return false;
        } else {
            // The verify result names the trouble with the certificate more clearly than the
            // queue, so it is preferred when it is not X509_V_OK.
            long v = SSL_get_verify_result(ssl_);
            std::string why = v != X509_V_OK ? std::string("certificate not trusted: ") +
                                                   X509_verify_cert_error_string(v)
                                             : tls_error_queue();
            if (why.empty()) why = "the handshake failed";
            fail(NetErrorKind::tls, 0, why);
            return false;
        }
    }
}
