#pragma once
// What the windows keep per open folder so that they redisplay only what
// changed: the messages whose summary line must be formatted again, the
// cache of formatted lines, the redraw flags, and the maps between display
// rows and messages that hidden messages need.  The engine's notices and
// each command mark messages here; the update pass over the frames reads
// the marks and clears them at its end.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "msgs/folder/msg_group.h"

struct msg_folder;

// The windows' message set: the engine's bit set with the operations the
// windows need.  It works on its own set, or on another one attached.
class OMsgGroup {
public:
    // A set with room for n messages (an empty one when memory is short:
    // the failure is reported by the engine).
    explicit OMsgGroup(int n = 0);
    OMsgGroup(const OMsgGroup&) = delete;
    OMsgGroup& operator=(const OMsgGroup&) = delete;

    // The set in use, as the engine's calls take it.
    [[nodiscard]] msg_group& GetGroup() { return *use_; }
    [[nodiscard]] const msg_group& GetGroup() const { return *use_; }
    // Works on `other` from now on (it must outlive this object's use);
    // the own set stays as it was.
    void Attach(msg_group& other) { use_ = &other; }

    // Adds i, growing the set first when i is beyond it; nothing when it
    // cannot grow.
    void Add(int i);
    void Remove(int i);
    [[nodiscard]] bool Contains(int i) const;
    // The first member, the member after i; -1 when none.
    [[nodiscard]] int First() const { return msg_group_next(-1, *use_); }
    [[nodiscard]] int Next(int i) const { return msg_group_next(i, *use_); }
    // Members among the current folder's messages.
    [[nodiscard]] int Count() const { return msg_group_count(*use_); }
    [[nodiscard]] bool IsEmpty() const { return Count() == 0; }
    // Removes every member; the capacity stays.
    void Clear() { msg_group_clear(*use_); }
    // Every message the set can hold becomes a member.
    void SetAll();
    // The members named by a message-list text of the current folder
    // (nothing for a text that is no list).
    void SetFromText(const std::string& text);
    [[nodiscard]] std::string GetText() const;
    // Or, copy, exclusive or; a smaller set grows to the other's capacity
    // first (the copy clears what lies beyond the other's).
    void Union(const OMsgGroup& other) { Combine(MgOp::MG_ADD, other.GetGroup()); }
    void Union(const msg_group& other) { Combine(MgOp::MG_ADD, other); }
    void Assign(const OMsgGroup& other) { Combine(MgOp::MG_SET, other.GetGroup()); }
    void Assign(const msg_group& other) { Combine(MgOp::MG_SET, other); }
    void Toggle(const OMsgGroup& other) { Combine(MgOp::MG_XOR, other.GetGroup()); }
    void Toggle(const msg_group& other) { Combine(MgOp::MG_XOR, other); }

private:
    void Combine(MgOp op, const msg_group& other);
    msg_group own_;
    msg_group* use_;
};

// Redraw flags of a folder's record.
inline constexpr std::uint32_t FD_REPAINT = 0x1;
inline constexpr std::uint32_t FD_RESORT = 0x2;
inline constexpr std::uint32_t FD_TITLE = 0x4;

// One open folder's display data.
struct OFolderData {
    OMsgGroup changed;   // summary lines to be formatted again and redrawn
    // The formatted summary lines by message index, only those formatted
    // so far: the windows show a screenful of a folder of any size, so a
    // slot per message would cost most of the memory for lines never shown.
    std::unordered_map<int, std::string> summaries;
    int covered = 0;             // the message count the cache was grown to
    std::string title;           // the title line of the last title update
    std::uint32_t redraw = 0;    // FD_ flags
    // The maps exist only while messages are hidden; otherwise each row
    // shows the message of its own number.
    bool hiding = false;
    std::vector<int> msg_to_row; // the row that shows each message (a hidden
                                 // one: the row of the next visible one)
    std::vector<int> row_to_msg; // the message each row shows
};

// The records of every open-folder slot, by the folder's slot number,
// made on first use.  Every operation finds the folder's record.
class OFolderDataTable {
public:
    OFolderData& Get(int slot);
    OFolderData& Get(const msg_folder& folder);

    void MarkMsgs(const msg_folder& folder, const msg_group& set);
    // Every message marked changed; repaint and title flags.
    void MarkFolder(const msg_folder& folder);
    void MarkForUpdate(const msg_folder& folder);
    void MarkForResort(const msg_folder& folder);
    void MarkAllChanged();
    // Grows the cache to the folder's message count; each new message is
    // marked changed.
    OFolderData& SyncCount(const msg_folder& folder);
    // The summary line of message i, formatted only when it is not cached
    // or was marked changed since.
    const std::string& GetSummary(msg_folder& folder, int i);
    void FreeSummaries(const msg_folder& folder);
    [[nodiscard]] bool NeedsRepaint(const msg_folder& folder) { return (Get(folder).redraw & FD_REPAINT) != 0; }
    [[nodiscard]] bool NeedsResort(const msg_folder& folder) { return (Get(folder).redraw & FD_RESORT) != 0; }
    // Formats the folder's title line again when its title flag asks.
    void UpdateTitleIfFlagged(msg_folder& folder);
    // Clears every record's marks and flags (the end of an update pass).
    void ClearAll();
    // Recomputes the hidden messages and the row maps (see the unit).
    void RebuildIndex(msg_folder& folder);
    [[nodiscard]] int RowToMsg(const msg_folder& folder, int row);
    [[nodiscard]] int MsgToRow(const msg_folder& folder, int i);

    bool changed = false;   // a record was marked since the last ClearAll

private:
    std::vector<std::unique_ptr<OFolderData>> records_;
};

// The table of the running program (part of the engine record).
OFolderDataTable& folder_data();
