#pragma once
// The tomb of deleted messages, and the set-up of the synchronisation store.
//
// When a message is deleted from the in-box a copy of it may still be on
// the other side of a later synchronisation; the tomb remembers the
// deletion so that the copy is deleted there instead of being copied back.
// It is a text file, named by the variable tombfile, of one line per
// burial: "<seconds> <digest text>\n", the burial time and the key digest
// in its 39-character text form.  The same digest may stand on several
// lines; the newest time counts.
//
// Every update of the system mailbox buries the key digests of its deleted
// messages; ghosts expire afterlife days after their burial, when the
// program quits.  The expiry writes the new tomb beside the old one, syncs
// it and renames it over the old one, so a crash at any moment leaves the
// old tomb or the new one.  A damaged line (a crash in the middle of an
// append, an edit) is passed over: the lines after it count.
//
// The ghost table holds one entry per digest read or buried; it is filled
// from the file lazily by the look-ups and lives in the engine record.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "syncstore/mmsg.h"

struct msg_folder;

inline constexpr const char ghost_err_Unsealed[] = "ghost_err_Unsealed";

struct GhostRecord {
    msg_digest digest{};
    std::int64_t buried = 0;  // seconds of the system clock
};

// The ghost of one tomb line (its line end removed): a decimal time, one
// blank and a digest of exactly 32 hexadecimal digits in the text form
// (blanks between the groups).  Nothing for any other line.
[[nodiscard]] std::optional<GhostRecord> ghost_ParseLine(std::string_view line);
// The tomb line of a ghost, with its line end.
[[nodiscard]] std::string ghost_FormatLine(const GhostRecord& ghost);

// Names the tomb (an empty path leaves it as it is).  Raises
// ghost_err_Unsealed (value "ghost_OpenTomb") while buried lines are not
// sealed.
void ghost_OpenTomb(const std::string& path);
// Closes the tomb after burials.
void ghost_SealTomb();
// Appends a line for the digest and remembers the ghost.  Raises the system
// error (tag "ghost_Bury", or "efprintf" for the write) when the tomb cannot
// be written.
void ghost_Bury(const msg_digest& digest, std::int64_t buried);
// Whether the digest is a ghost: first in the table, then in the lines of
// the file not read yet.  Raises ghost_err_Unsealed (value "ghostp") after a
// burial that was not sealed.
[[nodiscard]] bool ghostp(const msg_digest& digest);
// Rewrites the tomb with the ghosts buried less than `age` seconds before
// `now` (one buried at the cutoff expires; one dated after `now` is 0
// seconds old and stays), oldest first.  The file is replaced whole, never
// truncated: a failure leaves the old tomb.  Raises the system error on a
// failure.
void ghost_Expire(std::int64_t age, std::time_t now);

// Buries the key digests of the folder's deleted messages, the folder
// update's hook for the system mailbox.  Nothing when tombfile is not set or
// afterlife is 0; a tombfile that names a directory is reported.
void ghost_BuryFolder(msg_folder& folder);
// Expires the old ghosts and seals the tomb, when the program quits; nothing
// when the store was never set up or the tomb does not exist.
void ghost_ExpireOnQuit();

// The expiry age in seconds that afterlife gives: its first number times
// 86400 when above 0, else 0 (also when it is not set).
[[nodiscard]] std::int64_t afterlife_seconds(const char* value);

// Sets the store up, once per engine: the classes, the expiry age (kept up
// to date with afterlife) and the tomb's name.
void sync_Initialize();

// Enters the tomb into the engine: the burial after each write-back of the
// system mailbox and the expiry when quit has written the folders back.
// Called once by a program after msgs_install.
void sync_install();

// A test's seam into the expiry: called at each step of it (0 the new tomb
// is written, 1 it is synced, 2 it is renamed over the old one).
struct TombTestHooks {
    void (*at_step)(int step) = nullptr;
};
[[nodiscard]] TombTestHooks& tomb_test_hooks();
