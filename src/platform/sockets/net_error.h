#pragma once
// The texts of socket and name-lookup failures, and the hook that runs
// while a socket call waits.
//
// Socket calls report an errno; getaddrinfo reports its own EAI codes.  A
// failure keeps its kind beside the code so that the two number spaces
// never meet, and its text is made from the pair.

#include <string>

enum class NetErrorKind {
    none,
    system,   // code is an errno
    lookup,   // code is an EAI_* value of getaddrinfo
    timeout,  // the peer did not answer within the time allowed
    closed,   // the peer closed the connection
    tls,      // the TLS layer failed; the detail says why
};

struct NetError {
    NetErrorKind kind = NetErrorKind::none;
    int code = 0;
    std::string detail;  // more for the user: a TLS reason, a host name
};

// The text the user sees for `e`: "connection refused", "host not found",
// "connection timed out", ... followed by ": detail" when there is one.
[[nodiscard]] std::string net_error_text(const NetError& e);

// The text of an errno from a socket call, lower case as the other texts.
[[nodiscard]] std::string net_errno_text(int err);

// The hook that runs between slices of every wait for a socket (about ten
// times a second); the window interface registers one that drains its event
// queue so the windows stay responsive.  Null removes it.  Returns the hook
// set before.
using net_blocking_hook = void (*)();
net_blocking_hook net_set_blocking_hook(net_blocking_hook hook);
// Runs the hook when there is one.
void net_run_blocking_hook();
