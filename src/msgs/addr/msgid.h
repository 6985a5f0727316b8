#pragma once
// Names this machine makes for outgoing mail: the Message-ID of a new
// message, the boundary of a new multipart body, and the local host name
// of the From address, the SMTP greeting and the reply clean-up.
//
// The machine's names are the `hostname` list (the variable hostname split
// at ", "; its first entry comes from $OVHOST at start-up).  The qualified
// host name is the first entry that holds a ".", or the first entry when
// none does.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The part of the engine record these names keep.
struct HostNameState {
    std::uint64_t message_id_counter = 0;  // Message-IDs made so far
    std::uint64_t boundary_counter = 1;    // the counter of the next boundary
    bool pop_in_use = false;               // mail is fetched by POP (set by the refresh pass)
    // The machine's mail name once asked for (system_mail_name), and what
    // asks for it: empty, system_mail_name of /etc/mailname.
    std::optional<std::string> system_name;
    std::function<std::string()> system_lookup;
};
HostNameState& host_name_state();

// The host name used when the hostname list is empty.
inline constexpr const char fallback_host_name[] = "localhost";

// A new Message-ID without its angle brackets (the caller writes "<%s>"):
// the local time stamp (years since 1900, then month, day, hour, minute and
// second in two digits each), a counter, "OV" and the process number,
// separated by dots, then "@" and the qualified host name, so that no two
// IDs this process makes are alike, in one second or not.  A host name
// holding characters that a Message-ID cannot carry has each replaced by
// "-" (dots kept, empty labels dropped); with an empty list, or nothing
// left, the host is the fallback name.
[[nodiscard]] std::string make_message_id();

// A new multipart boundary: "PART-BOUNDARY=." followed by the boundary
// counter (then increased), the time stamp, ".OV", the process number, "."
// and a domain: the text after the first "." of the first hostname entry
// that holds one, else the whole first entry, else the fallback name; every
// character of the domain that is not a letter, a digit or one of
// "'()+_,-./:=?" becomes "-".  The domain is cut so that the boundary is at
// most 70 characters long.  No two boundaries of this process are alike.
[[nodiscard]] std::string make_boundary();

// The machine's name for mail, as the system's mail programs take it: the
// first line of `mailname_file` (Debian's /etc/mailname) when it holds a
// name, else the canonical name of the host name gethostname gives; empty
// when neither gives one.
[[nodiscard]] std::string system_mail_name(const std::string& mailname_file);

// The machine's name for mail while the hostname list is empty: the
// system's (HostNameState::system_lookup, else system_mail_name of
// /etc/mailname), asked once.
[[nodiscard]] const std::string& system_host_name();

// The qualified host name, or, when the hostname list is empty, the
// system's name for mail (empty when none is known): the From address,
// the Message-ID and the SMTP greeting.
[[nodiscard]] std::string qualified_host_name();

// The local host name.  While POP is in use and the variable (or
// environment variable) MAILHOST is set, or else SMTPHOST: its value up to
// the first ":" (a port) when that reads as four decimal numbers of 0 to
// 255 joined by dots, given in brackets ("[10.0.0.1]"), and empty for any
// other value.  Otherwise empty when `remote_only`; else the qualified host
// name when `qualified`, the first entry when not; with an empty list the
// system's name for mail (system_host_name), which may be empty.
[[nodiscard]] std::string local_host_name(bool qualified, bool remote_only);
