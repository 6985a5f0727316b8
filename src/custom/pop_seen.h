#pragma once
// The record of the messages fetched from a POP maildrop, by their unique
// ids (UIDL), one record per server and user, so that every message reaches
// the in-box exactly once whatever cuts a fetch short.
//
// The record lives in "<Windows directory>/pop/<user>@<server>.uidl"
// (the Windows directory: $ORVEX_WINDIR, else ${XDG_CONFIG_HOME:-~/.config}
// /orvex), where the server is the address the connection reached: the
// maildrop is the same whichever port (POP3 with STLS, or POP3S) and
// whichever name of the host reached it.  One id a line; the record is
// only ever replaced whole: written to a new file whose name ends in its
// owner ("<pid>@<host>"), synced and renamed over the old one, then the
// directory synced.  Records of earlier versions, named by the host as
// typed and the port ("<user>@<host>_<port>.uidl"), are taken over.
//
// Before messages are appended to the in-box, the append to come is noted
// beside the record (the ".pending" file): where in the in-box it starts
// (and which file that is), and for each message its id, the length and
// digest of the bytes to be written and their first bytes.  Once the
// in-box is synced the ids join the record and the note goes.  A fetch that
// finds a note left by one that was cut short settles it first (see
// seen_settle).

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "msgs/mime/mail_result.h"

struct SeenRecord {
    std::string path;
    std::unordered_set<std::string> uids;
};

struct PendingMessage {
    std::string uid;
    int64_t length = 0;
    std::string digest;  // MD5 of the bytes, in hex
    std::string head;    // the first pending_head_bytes bytes
};

inline constexpr std::size_t pending_head_bytes = 256;

struct PendingAppend {
    int64_t start = 0;  // the in-box size before the first message
    dev_t dev = 0;
    ino_t ino = 0;
    std::vector<PendingMessage> messages;
};

// The path earlier versions kept the record of `user` on `host`:`port`
// at; bytes of the names that are not letters, digits, ".", "-" or "_" are
// written as "%XX" (in seen_server_path too).
[[nodiscard]] std::string seen_record_path(std::string_view host, int port, std::string_view user);

// The record's path for `user` on `server` (seen_server_of).
[[nodiscard]] std::string seen_server_path(std::string_view server, std::string_view user);

// The server a record is kept for: the address the connection reached
// (NetConn::peer_address), or, where there is none (a dial-up hop), the
// host as named, in lower case.
[[nodiscard]] std::string seen_server_of(const std::string& peer_address, std::string_view host);

// Takes the record at `older` (a record of an earlier version, for the
// same maildrop) into `record`: its note settled against `inbox`, its ids
// added, `record` saved and `older` removed.  Nothing to do when there is
// no such file.
[[nodiscard]] MailResult seen_adopt(SeenRecord& record, const std::string& older,
                                    const std::string& inbox);

// Removes the temporary files of records ("<record>.XXXXXX.<owner>") whose
// owner is gone (a process killed while it rewrote a record or note: the
// record and the note it replaces are whole).  The number removed.
int seen_sweep();

// The record at `path`: empty when there is none.  A line that is no id is
// passed over (a warning, 11540, rides on the value); a record that cannot
// be read is a failure.
[[nodiscard]] MailValue<SeenRecord> seen_load(const std::string& path);

// Replaces the record on disk by `record` (atomically, synced).
[[nodiscard]] MailResult seen_save(const SeenRecord& record);

// The note of an append to come, written (atomically, synced) beside the
// record; and removing it.
[[nodiscard]] MailResult pending_save(const SeenRecord& record, const PendingAppend& pending);
void pending_clear(const SeenRecord& record);

// A PendingMessage for `uid` and the bytes that are to be appended.
[[nodiscard]] PendingMessage pending_message(std::string uid, std::string_view bytes);

// Settles the note an earlier fetch left, under the in-box's lock: each
// noted message whose bytes are in the in-box where the note says joins the
// record; the first one that is not there whole is cut off again, when
// what follows it in the in-box is nothing but the start of its own bytes
// (a fetch killed while writing it); anything else in the file is left
// alone.  The record is saved and the note removed.  Nothing to do (a
// success) when there is no note.
[[nodiscard]] MailResult seen_settle(SeenRecord& record, const std::string& inbox);
