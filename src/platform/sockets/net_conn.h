#pragma once
// A TCP connection to a named host, optionally carried in TLS.
//
// Every wait is bounded: connecting, reading and writing each give up after
// the time-out the connection was opened with, so a silent server becomes a
// reported failure instead of a hang.  While a call waits, the blocking
// hook (net_error.h) runs about ten times a second.
//
// Failures are sticky: the first one is kept in error(), and every later
// read or write fails at once without touching the socket.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sockets/net_error.h"

struct TlsOptions {
    std::string ca_file;  // certificates to trust; empty: the system store
    bool verify = true;   // false accepts any certificate (a self-signed
                          // server the user chose to trust); the caller warns
};

// What a connection over a byte stream that is no socket (a serial line)
// tells its owner.  Each may be empty.
struct StreamHooks {
    std::function<void(std::string_view)> sent;  // bytes were written
    // Bytes were read; may drop some of them (the line's echo of what was
    // sent).  What is left is handed on; nothing left means wait for more.
    std::function<void(std::string&)> received;
    std::function<void()> lost;  // the line went (end of data, hang-up)
    std::string pending;         // bytes already read from the line: read first
};

class NetConn {
public:
    NetConn(const NetConn&) = delete;
    NetConn& operator=(const NetConn&) = delete;
    ~NetConn();

    // Connects to `host` (a name, a dotted quad or an IPv6 address) at
    // `port`, trying every address the lookup gives in its order until one
    // answers.  `timeout_ms` bounds each connect attempt and every later
    // wait.  On failure the connection holds the error of the last attempt
    // and is_open() is false.
    [[nodiscard]] static std::unique_ptr<NetConn> open(const std::string& host, int port,
                                                       int timeout_ms);
    // A connection over `fd`, an open byte stream that is no socket (the
    // connection owns it and closes it), read and written with read() and
    // write(), with the same time-outs.
    [[nodiscard]] static std::unique_ptr<NetConn> adopt_stream(int fd, int timeout_ms,
                                                               StreamHooks hooks);

    [[nodiscard]] bool is_open() const { return fd_ >= 0 && err_.kind == NetErrorKind::none; }
    [[nodiscard]] bool is_tls() const { return ssl_ != nullptr; }
    [[nodiscard]] const NetError& error() const { return err_; }
    // The local end's address as an SMTP address literal: "[127.0.0.1]" or
    // "[IPv6:::1]"; empty when it cannot be had.
    [[nodiscard]] std::string local_address_literal() const;
    // The address of the server this connection reached, numeric
    // ("127.0.0.1", "2001:db8::1"; an IPv4-mapped address as IPv4): the
    // same however the host was named.  Empty over a stream that is no
    // socket, or when it cannot be had.
    [[nodiscard]] std::string peer_address() const;

    // Reads what is there (at most `max` bytes, waiting for the first).
    // Returns the bytes; empty on end of data or failure (see error(): a
    // peer that closed is NetErrorKind::closed).
    [[nodiscard]] std::string read_some(std::size_t max = 16384);
    // Writes all of `data`.  False on failure.
    [[nodiscard]] bool write_all(std::string_view data);

    // Starts TLS as a client over the open connection, checking the
    // server's certificate against `host` unless opts.verify is false.
    // False on failure, with the reason in error().
    [[nodiscard]] bool start_tls(const std::string& host, const TlsOptions& opts);

private:
    NetConn(int fd, int timeout_ms) : fd_(fd), timeout_ms_(timeout_ms) {}
    bool wait(short events);
    void fail(NetErrorKind kind, int code, std::string detail = {});

    int fd_ = -1;
    int timeout_ms_;
    bool stream_ = false;
    StreamHooks hooks_;
    NetError err_;
    struct ssl_ctx_st* ctx_ = nullptr;
    struct ssl_st* ssl_ = nullptr;
};
