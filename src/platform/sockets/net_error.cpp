/*
 * Turns a NetError into a text for the user and holds the blocking hook that network waits run.
 * The kind decides how the code is read: as an errno value, as a getaddrinfo result or not at all.
 * Any detail is added at the end.
 */
#include "platform/sockets/net_error.h"

#include <netdb.h>

#include <cerrno>
#include <iterator>

namespace {

struct ErrnoRow {
    int code;
    const char* text;
};

// The connection failures users meet get short texts of our own; others
// fall back to the C library's.
constexpr ErrnoRow errno_rows[] = {
    {EINTR, "interrupted"},
    {EACCES, "permission denied"},
    {EPERM, "permission denied"},
    {EMFILE, "too many open files"},
    {EAFNOSUPPORT, "address family not supported"},
    {EADDRINUSE, "address already in use"},
    {EADDRNOTAVAIL, "can't assign requested address"},
    {ENETDOWN, "network is down"},
    {ENETUNREACH, "network is unreachable"},
    {ECONNABORTED, "connection aborted"},
    {ECONNRESET, "connection reset by peer"},
    {EPIPE, "connection reset by peer"},
    {ENOBUFS, "no buffer space available"},
    {ENOTCONN, "socket is not connected"},
    {ETIMEDOUT, "connection timed out"},
    {ECONNREFUSED, "connection refused"},
    {EHOSTDOWN, "host is down"},
    {EHOSTUNREACH, "no route to host"},
};

// Kept apart from ErrnoRow's table because getaddrinfo numbers its results separately from errno.
struct LookupRow {
    int code;
    const char* text;
};

constexpr LookupRow lookup_rows[] = {
    {EAI_NONAME, "host not found"},
    {EAI_NODATA, "no data record of requested type"},
    {EAI_AGAIN, "host not found, try again later"},
    {EAI_FAIL, "name server failure"},
    {EAI_FAMILY, "address family not supported"},
    {EAI_SERVICE, "service not known"},
    {EAI_MEMORY, "out of memory"},
};

// Null means no hook, and running it then does nothing.
net_blocking_hook current_hook = nullptr;

}  // namespace

std::string net_errno_text(int err) {
    for (const ErrnoRow& r : errno_rows)
        if (r.code == err) return r.text;
    // A code without a row keeps its number, so the cause can still be looked up.
    return std::string("error ") + std::to_string(err);
}

std::string net_error_text(const NetError& e) {
    std::string text;
    switch (e.kind) {
        case NetErrorKind::none:
            text = "no error";
            break;
        case NetErrorKind::system:
            text = net_errno_text(e.code);
            break;
        case NetErrorKind::lookup:
            // Stays when no row matches the code.
            text = "Unknown error";
            for (const LookupRow& r : lookup_rows)
                if (r.code == e.code) text = r.text;
            break;
        case NetErrorKind::timeout:
            text = "connection timed out";
            break;
        case NetErrorKind::closed:
            text = "connection closed by the server";
            break;
        case NetErrorKind::tls:
            text = "TLS failure";
            break;
    }
    // A lookup failure with EAI_NONAME and detail "mail" reads "host not found: mail".
    if (!e.detail.empty()) text += ": " + e.detail;
    return text;
}

// Returns the previous hook so a caller can put it back later.
net_blocking_hook net_set_blocking_hook(net_blocking_hook hook) {
    net_blocking_hook old = current_hook;
    current_hook = hook;
    return old;
}

void net_run_blocking_hook() {
    if (current_hook) current_hook();
}
