#pragma once
// The folder state of the engine: the open-folder table, the current
// folder, the two records that stand outside the table, and the name of
// the folder that was current before.
//
// It lives in the engine record (general/engine_record.h) and is reached
// through folder_state().  A fresh state holds the table {spool_folder}
// (one slot, nothing in use) and has empty_folder current.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "msgs/folder/folder_rec.h"

// The most folders that can be open at one time, the system mailbox's slot
// included.
inline constexpr int max_open_folders = 9;

// The separator line of delimited folders: four bytes of value 1 and a line
// end.
inline constexpr std::string_view msg_separator{"\1\1\1\1\n", 5};

struct FolderState {
    FolderState();
    FolderState(const FolderState&) = delete;
    FolderState& operator=(const FolderState&) = delete;

    // The user's system mailbox; always slot 0 of the table.
    msg_folder spool_folder;
    // Current while no folder has been opened; never in the table.
    msg_folder empty_folder;
    // The slots: open_folders[i] is slot i, null while the slot has no
    // record yet.  Its size is the number of slots (1 at the start, at most
    // max_open_folders); slots are never removed.  The records of slots
    // above 0 are owned by `slot_records`; the table only points at them.
    std::vector<msg_folder*> open_folders;
    std::vector<std::unique_ptr<msg_folder>> slot_records;
    // Never null: empty_folder until a folder is opened; afterwards the
    // current folder, or the last one closed when none is left open.
    msg_folder* current_folder = nullptr;
    // The path of the folder that was current before; the folder name "#".
    std::string prev_folder_name;
    // The title line of a folder for the listing of lookup_folder (the
    // folder command's status line).  Empty: the folder's name is listed.
    std::function<std::string(const msg_folder&)> folder_title;
    // Shows message `number` (1-based) of the current folder, for a message
    // list typed as a command; the result is the command's status.  Empty:
    // messages cannot be shown, and such a list is no command.
    std::function<int(int number)> display_msg;
    // Settles what open compositions refer to in `folder` (by offsets in its
    // file) before the file is rewritten, asking the user when `ask` is set:
    // -1 when the user cancelled and the folder is not to be written, else
    // 0 or 1.  Empty: nothing refers to a folder.
    std::function<int(msg_folder& folder, bool ask)> settle_references;
    // Called after the system mailbox was written back, with its records as
    // they stand: the messages that left it (deleted or moved) are marked
    // DELETED and their bytes can still be read.  Empty: nothing is done.
    std::function<void(msg_folder& folder)> spool_written;
};

// The folder state of the running engine.
[[nodiscard]] FolderState& folder_state();

// The current folder (never null).
[[nodiscard]] inline msg_folder& current_folder() {
    return *folder_state().current_folder;
}

// Runs `fn` with `folder` as the current folder (the engine's formatters
// and walks read it) and puts the current folder back after, also when
// `fn` raises; its result.
template <typename F>
auto with_current_folder(msg_folder& folder, F fn) {
    FolderState& fs = folder_state();
    struct Restore {
        FolderState& fs;
        msg_folder* saved;
        ~Restore() { fs.current_folder = saved; }
    } restore{fs, fs.current_folder};
    fs.current_folder = &folder;
    return fn();
}

// The number of slots of the open-folder table.
[[nodiscard]] inline int open_folder_slots() {
    return static_cast<int>(folder_state().open_folders.size());
}

// The kind new folder files are written in, as the variable folder_type
// selects it: FK_STANDARD ("standard", the default) or FK_DELIMITED
// ("delimited").
[[nodiscard]] uint32_t new_folder_kind();
