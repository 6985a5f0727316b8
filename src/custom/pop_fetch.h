#pragma once
// Fetching new mail from the POP server into the in-box (the system
// mailbox file), where the folders' new-mail check then finds it.
//
// With UIDL the server's unique ids decide what is new: a message is
// fetched when its id is not in the record of fetched messages
// (custom/pop_seen.h) for this server and user, and a message whose id is
// there is only deleted (unless preserve keeps it).  The order for each
// group of messages is: retrieve, note the append, append to the in-box
// under the mailbox lock, sync the in-box, add the ids to the record, and
// only then DELE; QUIT, which makes the deletions happen, is sent only when
// every append succeeded (otherwise RSET).  So a fetch cut at any point
// (connection lost, server or engine killed, disk full) never gives a
// message twice nor loses one: the next fetch completes it.  A server
// without UIDL is fetched by LAST when mail is to be kept there, and by
// fetch-and-delete otherwise.
//
// Each message is appended as every folder writer appends: a blank line
// before its separator when the file does not already end with one, the
// separator "From <sender> <date>" (unless the message begins with a
// separator line of its own), the message with LF line ends and every
// later line beginning "From " escaped with ">".  A failed write cuts the
// in-box back to its size before the message.

#include <string>
#include <string_view>

#include "msgs/mime/mail_result.h"

// What a fetch did.
struct FetchOutcome {
    int fetched = 0;      // messages appended to the in-box
    bool failed = false;  // it ended with a failure
    // What the user is to see, in order: every failure (and a message left
    // on the server for its size, a warning the fetch got past), and the
    // line "No new mail since the last check." when nothing was new.  The
    // fetch shows none of it; the command (or the hook it reached the
    // fetch through) reports it once with mail_report.  A failure exactly
    // when `failed` is set.
    MailResult result;
};

// The fetch of `flags` (2: preserve, keep the messages on the server) for
// `user` with `password` (null: those of the last fetch; an empty user is
// the login name).  The progress and the count fetched are shown as the
// fetch goes (the task meter and the status line); everything else is in
// the outcome's result.  With the pop_options word use_sync the fetch is
// left to the synchronisation command (opop_sync), when there is one.
FetchOutcome quick_check_mail(int flags, const std::string* user, const std::string* password);

// The plain POP3 fetch (preserve: keep the messages on the server).
FetchOutcome loadmail(bool preserve, const std::string* user, const std::string* password);

// The value of the header `name` in the header block of `text` (up to the
// first empty line), the name matched at a line start ignoring case; its
// continuation lines are not part of it.  Empty when there is none.
[[nodiscard]] std::string header_value(std::string_view text, std::string_view name);

// The sender for the separator line of a fetched message: the first
// address of its From header in bang form, bytes that could break the
// separator line (blanks, control bytes) replaced by "_"; catalogue text
// 11525 when there is no address.
[[nodiscard]] std::string envelope_sender(std::string_view text);

// The current local time in the 24-character form of ctime, without the
// line end: "Tue Dec 29 09:24:03 2026".
[[nodiscard]] std::string ctime_now();

// The bytes that append `message` (LF line ends) to a mailbox whose file
// ends as `file_end` says (0: empty or with an empty line; 1: with a line
// end; 2: inside a line), and how the file ends afterwards.
struct MboxEntry {
    std::string bytes;
    int file_end = 0;
};
[[nodiscard]] MboxEntry mbox_entry(std::string_view message, int file_end, std::string_view date);
