#pragma once
// Header access: what the rest of the engine asks about a message of the
// current folder, by its index n (0-based): its separator line, the value
// of any header, its author, recipients, subject and Message-Id, whom a
// reply goes to and what subject it carries, and the names of priorities.
//
// Values come through the header cache (msgs/hcache.h), so each header of
// a message is read from the folder file at most once.  Every result is a
// value of its own; no length cuts a value short.  An index outside the
// current folder is a bug of the caller.

#include <optional>
#include <string>
#include <string_view>

// The separator line of message n without its line end: the first line of
// the message, or for a delimited folder the line after the delimiter.
// Nothing when the folder has no open file or the line cannot be read;
// that failure is reported once per folder (until a read succeeds again)
// and the folder becomes read-only and marked as loaded with errors.
[[nodiscard]] std::optional<std::string> msg_separator_line(int n);

// The raw value of header `name` (any case) through the cache, with every
// line end between joined occurrences turned into ","; nothing when absent.
[[nodiscard]] std::optional<std::string> header_field(int n, std::string_view name);

// The values of the headers named in `names` (separated by blanks and
// commas), in the order given, raw or decoded, joined by ", "; nothing when
// none of them has a value.
[[nodiscard]] std::optional<std::string> join_headers(int n, std::string_view names, bool raw);

// The decoded From value, or nothing.
[[nodiscard]] std::optional<std::string> msg_author(int n);

// The decoded Subject value, or nothing.
[[nodiscard]] std::optional<std::string> msg_subject(int n);

// The decoded values of To, Resent-To, Apparently-To, Cc and Resent-Cc
// joined by ", "; computed once and kept in the cache under the name
// "to, resent-to, apparently-to, cc, resent-cc".  Nothing when empty.
[[nodiscard]] std::optional<std::string> msg_recipients(int n);

// The message's Message-Id, kept in m_msgid: the Message-Id header, else
// Resent-Message-Id, else one made of the sent date and the author's
// address, "<date.address>" (or "<date@address>" when the address holds
// no "@"), which is also stored in the cache as "message-id".
[[nodiscard]] const std::string& msg_id(int n);

// The address list a reply to message n goes to: the first header of
// reply_to_hdr (or of Reply-To, From, Return-Path, Resent-From) that has a
// value, or the separator line's sender with a name found in the headers;
// with `all` the To recipients and Resent-From follow.  The list is
// normalised (program recipients left out); without `all` a list of only
// the user's own addresses becomes that address written in full
// (format_address).  Empty when nothing names a sender.
[[nodiscard]] std::string reply_to(int n, bool all);

// The subject of a reply: "Re: " and the subject past its leading "Re: "
// and "(Fwd)" prefixes with `re`, else the subject past its leading
// "(Fwd)" prefixes.  Nothing when the message has no subject.
[[nodiscard]] std::optional<std::string> reply_subject(int n, bool re);

// The Cc list of a reply to all: the raw Cc value normalised (program
// recipients left out), without the user's own addresses unless metoo is
// set.  Nothing when the message has no Cc.
[[nodiscard]] std::optional<std::string> reply_cc(int n);

// A reply list that holds nothing but the user's own addresses: unless
// metoo is set, it becomes its first entry written in full ("<addr>",
// "<addr> (name)" when the name holds a double quote, else
// "\"name\" <addr>"); with metoo set an empty list becomes the login name.
// Any other list is returned as it stands.
[[nodiscard]] std::string format_address(std::string_view list);

// The subject past its leading prefixes: "(Fwd)" always, "Re: " too with
// `re`; each compared ignoring case and skipped with the blanks and tabs
// after it, repeatedly.  A view into `subject`.
[[nodiscard]] std::string_view strip_reply_prefixes(std::string_view subject, bool re);

// The name of priority p: "+" for 0; for 1 to 26 the name the priority
// command gave it, else the capital letter of that rank ("A" for 1);
// nothing for any other number.
[[nodiscard]] std::optional<std::string> priority_name(int p);
