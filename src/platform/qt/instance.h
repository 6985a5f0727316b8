#pragma once
// One running window application per user.
//
// The first start takes a lock file and listens on a local socket, both in
// the instance directory; a second start finds the lock taken, asks the
// first over the socket to raise its main window, and ends.  Nothing looks
// for windows by their titles.
//
// The socket speaks a small line protocol: a request is one line, "VERB"
// or "VERB argument", of at most instance_max_line bytes before its line
// end; every request gets one answer line, "OK", "OK text" or "ERR text".
// A longer line is answered with ERR and the connection closed.  Verbs are
// upper case; RAISE is built in, others are added with instance_on.  Only
// the user's own processes may connect (the directory is the user's, mode
// 0700, and the peer's user id is checked).

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::size_t instance_max_line = 4096;

// The instance directory: $XDG_RUNTIME_DIR/orvex when XDG_RUNTIME_DIR is an
// absolute path, else $TMPDIR/orvex-<uid> (/tmp/orvex-<uid> without an
// absolute TMPDIR).  Made mode 0700 when missing.  Nothing, with the reason
// in `error`, when it cannot be made, is not a directory (a symbolic link
// is not followed), belongs to another user, or is open to group or others.
[[nodiscard]] std::optional<std::string> instance_dir(std::string& error);

enum class InstanceClaim {
    first,     // this process holds the lock and answers on the socket
    running,   // another process of the user's holds it
    failed,    // no lock could be had; `error` says why
};

// Claims the instance for this process.  The answering side needs the
// QApplication and its event loop: requests are answered from the loop.
// A process that holds the claim already answers `first` again.
[[nodiscard]] InstanceClaim instance_claim(std::string& error);
// Gives the claim up: the socket closes and the lock is released.
void instance_release();

// What the first start does for a request: an answer text for "OK text"
// (empty for a plain "OK"), or nothing with the reason in `error` for ERR.
using InstanceHandler = std::function<std::optional<std::string>(std::string_view argument, std::string& error)>;
// Adds (or, with an empty handler, removes) the handler of `verb`.
void instance_on(const std::string& verb, InstanceHandler handler);
// What RAISE does: bring the main window to the front.  Without one set,
// RAISE answers ERR.
void instance_on_raise(std::function<void()> raise);

// The second start's side: sends `request` (one line, no line end) to the
// running instance and returns its answer line, without its line end.
// Nothing, with the reason in `error`, when no instance answers.  Waits
// for the answer at most `wait_ms` (a few seconds unless the caller knows
// the request takes longer); needs no QApplication.
inline constexpr int instance_answer_wait_ms = 5000;
[[nodiscard]] std::optional<std::string> instance_request(std::string_view request, std::string& error,
                                                          int wait_ms = instance_answer_wait_ms);
// Asks the running instance to raise its main window: true when it said OK.
[[nodiscard]] bool instance_signal_raise(std::string& error);
