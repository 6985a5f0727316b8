#pragma once
// The parts of a message as the display and the extraction of parts see
// them: for a MIME message the leaves of its whole tree (msgs/mime_tree.h),
// read from the folder's file; for a message the loader split into Sun or
// RFC 1154 parts, those parts; none for a plain message.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "msgs/mime/mime_tree.h"

struct msg_folder;
struct msg_rec;
struct attach_rec;

// Reads the file message `msg` of `folder` lives in (msg_fd) at positions
// of it; a read from a folder file that no longer holds the loaded bytes
// fails (folder_read_valid, msgs/mail_check.h).  The folder must stay open
// while the reader is used.
[[nodiscard]] byte_reader folder_reader(const msg_folder& folder, const msg_rec& msg);

// Where a message's own bytes lie in the folder's file: from its first
// header line (after the separator line) to its end without what belongs
// to the folder's format (a delimited folder's closing line, the empty line
// a standard folder puts before the next separator).
[[nodiscard]] std::pair<int64_t, int64_t> msg_content_range(const msg_folder& folder,
                                                            const msg_rec& msg);

struct msg_parts {
    mime_tree tree;  // MIME messages: the tree; otherwise empty
    // The parts numbered from 1 (parts[0] is part 1), borrowed from the tree
    // or from the message's record (valid while the message is loaded).
    std::vector<attach_rec*> parts;
    bool mime = false;
};

// The parts of message n (0-based) of `folder`; nothing when there is no
// such message.
[[nodiscard]] std::optional<msg_parts> message_parts(const msg_folder& folder, int n);
