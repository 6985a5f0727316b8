#pragma once
// The UUCP hand-off: mail sent through UUCP goes into a spool file behind a
// small envelope, which an outside mail program (the variable uucp_rmail,
// "rmail" when unset) then takes.
//
// The spool file (LF line ends):
//   one line per recipient, the address alone;
//   a line holding only ".";
//   "From <login> <RFC 822 date> remote from <host>" (the host: OVHOST);
//   the message headers the caller writes into the open file;
//   the message body, appended from the message file at delivery.
//
// The program is started with an argument vector: the words of uucp_rmail,
// then "-A", "-F" and the spool file's name.  Delivery waits for it and is
// a success only when it ended with status 0.

#include <memory>
#include <string>
#include <vector>

#include "compat/runtime.h"
#include "shell/transport_env.h"

struct UucpTransport {
    std::vector<std::string> recipients;
    std::string spool_file;    // a private temporary file, prefix "ucp"
    std::string message_file;  // the body, set by the caller after uucp_new
};

// A transport for the recipients, with a new spool file name (the file is
// made, empty).  Null when a recipient cannot stand on a line of its own
// (empty, or holding a line end or NUL: reported, 24601) or no spool file
// can be made (reported).
[[nodiscard]] std::unique_ptr<UucpTransport> uucp_new(std::vector<std::string> recipients);

// Writes the envelope into the spool file (replacing what it held) and
// returns it open, positioned after the envelope, for the caller to write
// the headers into and close.  Null when the file cannot be written.
[[nodiscard]] unique_file uucp_write_envelope(const UucpTransport& t);

// Appends the message file to the spool file and runs the mail program on
// it.  True only when every byte was copied and the program ran and ended
// with status 0; nothing is reported here.
[[nodiscard]] bool uucp_deliver(const UucpTransport& t);

// uucp_deliver as a status: 0 delivered, -1 not.
[[nodiscard]] int uucp_send(const UucpTransport& t);
