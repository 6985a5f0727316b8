#pragma once
// Breaking digests into their messages: the command undigest and the
// splitter it runs over each digest.
//
// A digest is one message whose body holds other messages, each behind a
// separator line (a line beginning with the separator text, by default
// eight hyphens) and a blank line.  The splitter writes the digest's own
// header and preamble as the first message, then each encapsulated message
// behind a separator line of the output's kind: "From sender  date" (the
// sender of its From header, the date of its Date header, or the digest's
// own date) for a standard mailbox, two delimiter lines for a delimited
// one.  A separator not followed by a message header stays as text.  Text
// after the last separator that is no message ("End of digest") becomes a
// message of its own, with the digest's From and Date and a subject made
// of the digest's.  In a standard mailbox every other body line beginning
// "From " is written as ">From ".

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "general/strvec.h"

struct msg_group;

// What the splitter needs of the digest besides its text.
struct DigestInfo {
    std::string_view text;       // the whole message, its separator line first for kind 8
    std::string_view separator;  // the digest separator (compared over its length)
    uint32_t kind = 8;           // the output's folder kind: 24 delimited, else standard
    std::string_view from;       // the digest's From value ("" when none)
    std::string_view date;       // the digest's Date value ("" when none)
    std::string_view subject;    // the digest's Subject value ("" when none)
    // Called when a separator is kept as text, with the messages found so
    // far (when the variable warning is set).  May be empty.
    std::function<void(int)> warn;
};

// Appends the messages of the digest to `out`; returns their number.  The
// cost is linear in the text.
int split_digest_text(const DigestInfo& digest, std::string& out);

// undigest [-m] [-p separator] [list] [file]: splits each listed message
// into `file` (appended to when it exists) or, without one, a new file
// named after the first message's subject (base name only: letters,
// digits, "-" and "." up to the first other character, never a dot file,
// never an existing file) in the current directory; "-m" adds the messages
// to the current folder instead.  0, or -1 after a report.
int ov_undigest(int argc, strvec& argv, msg_group* group);
