#pragma once
// The offline queue: sending the messages that wait in the queue folder
// (the variable mail_queue) once the engine is connected.
//
// Each queued message carries its recipients in "X-Ov-Envelope-To" and is
// sent as it is (its own From and Date stay) through deliver_message, to
// exactly those recipients.  The messages go in the order they were
// queued; the first one that fails stops the run, and it and every
// message after it stay queued.  The messages sent are then taken out of
// the folder in one rewrite in place (msgs/folder/folder_rewrite.h), under
// the mailbox lock held for the whole run, so that nothing queued meanwhile
// by another program is lost; a message the server took is never left in
// the folder to be sent again, unless the program is killed before the
// rewrite.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "msgs/mime/mail_result.h"

struct QueueFlush {
    int sent = 0;  // messages the server took, now gone from the queue
    int left = 0;  // messages still queued
};

// Sends the queue as said above.  The counts, or a failure: not connected,
// mail_queue unset, the folder cannot be locked, read or rewritten.  A
// message the server refused is no failure of the run: it is reported
// where it happened and counted in `left`.
[[nodiscard]] MailValue<QueueFlush> flush_mail_queue();

// The path of the queue folder `name` (the value of mail_queue) names, as a
// folder recipient is expanded: nothing when it names no file.
[[nodiscard]] std::optional<std::string> queue_path(std::string_view name);

// The queued messages of a queue folder's text: each message's bytes
// without its separator lines, and with the closing empty line taken off
// and one ">" off each body line where ">"s come before "From " (the
// queue puts one more before "From " and before ">From ", ">>From "...).
struct QueuedMessage {
    std::size_t begin = 0;  // the message's place in the folder text,
    std::size_t end = 0;    // separators included
    std::string text;
};
[[nodiscard]] std::vector<QueuedMessage> split_queue(std::string_view folder);
