/*
 * Keeps, for each folder slot, what the windows need to draw a message list: cached summary lines,
 * the title, the set of changed messages, redraw flags and the mapping between messages and
 * visible rows. The Mark methods only record what is out of date. GetSummary and
 * UpdateTitleIfFlagged later redo the text on request, and ClearAll drops the marks once they have
 * been served. RebuildIndex must run after the hidden set may have changed, since the row lookups
 * read the tables it leaves.
 */
#include "wingui/frames/fldrdata.h"

#include <algorithm>
#include <cstring>

#include "general/engine_record.h"
#include "msgs/cmds/folder_title.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_flags.h"
#include "msgs/folder/msg_list.h"
#include "msgs/folder/summary.h"

OMsgGroup::OMsgGroup(int n) : use_(&own_) {
    (void)msg_group_init(own_, n);
}

void OMsgGroup::Add(int i) { (void)msg_group_add(*use_, i); }

void OMsgGroup::Remove(int i) { msg_group_remove(*use_, i); }

// Negative numbers are refused here, before the bit test.
bool OMsgGroup::Contains(int i) const { return i >= 0 && msg_group_test(*use_, i); }

void OMsgGroup::SetAll() {
    // Fills the bytes the set already has and does not enlarge it; MarkFolder resizes first for
    // that reason.
    std::fill(use_->mg_list.begin(), use_->mg_list.end(), static_cast<unsigned char>(0xFF));
}

void OMsgGroup::SetFromText(const std::string& text) {
    Clear();
    (void)str_to_msg_group(text, use_);
}

std::string OMsgGroup::GetText() const { return msg_group_to_str(*use_); }

void OMsgGroup::Combine(MgOp op, const msg_group& other) {
    if (&other == use_) return;
    msg_group_combine(*use_, op, other);
}

OFolderData& OFolderDataTable::Get(int slot) {
    // A negative slot shares record 0. Missing records are made up to the slot, so slot 3 in an
    // empty table makes four; as each is held by pointer, references handed out earlier survive
    // the growth.
    if (slot < 0) slot = 0;
    while (records_.size() <= static_cast<size_t>(slot)) records_.push_back(std::make_unique<OFolderData>());
    return *records_[static_cast<size_t>(slot)];
}

OFolderData& OFolderDataTable::Get(const msg_folder& folder) { return Get(folder.mf_slot); }

void OFolderDataTable::MarkMsgs(const msg_folder& folder, const msg_group& set) {
    Get(folder).changed.Union(set);
    MarkForUpdate(folder);
}

void OFolderDataTable::MarkFolder(const msg_folder& folder) {
    OFolderData& d = Get(folder);
    // The set must be able to hold every message before all can be marked.
    if (d.changed.GetGroup().mg_max < folder.mf_group.msg_cnt)
        (void)msg_group_resize(d.changed.GetGroup(), folder.mf_group.msg_cnt);
    d.changed.SetAll();
    MarkForUpdate(folder);
}

void OFolderDataTable::MarkForUpdate(const msg_folder& folder) {
    // The flags add up until ClearAll; `changed` tells that some folder in the table has work
    // waiting.
    Get(folder).redraw |= FD_REPAINT | FD_TITLE;
    changed = true;
}

void OFolderDataTable::MarkForResort(const msg_folder& folder) {
    Get(folder).redraw |= FD_RESORT;
    MarkFolder(folder);
    changed = true;
}

void OFolderDataTable::MarkAllChanged() {
    // Sets no redraw flag: the lines are only formatted anew when next asked for.
    for (auto& r : records_) r->changed.SetAll();
}

OFolderData& OFolderDataTable::SyncCount(const msg_folder& folder) {
    OFolderData& d = Get(folder);
    const int count = folder.mf_group.msg_cnt;
    // New messages count as changed: going from 10 covered to 13 marks 10, 11 and 12.
    if (d.covered < count) {
        for (int i = d.covered; i < count; ++i) d.changed.Add(i);
        d.covered = count;
    }
    return d;
}

const std::string& OFolderDataTable::GetSummary(msg_folder& folder, int i) {
    OFolderData& d = SyncCount(folder);
    static const std::string none;
    if (i < 0 || i >= d.covered) return none;
    auto [line, fresh] = d.summaries.try_emplace(i);
    // A line is formatted when it was not cached or its message is marked, and the mark is then
    // removed. format_summary takes only a number, so the folder is made current around the call.
    if (fresh || d.changed.Contains(i)) {
        line->second = with_current_folder(folder, [i] { return format_summary(i); });
        d.changed.Remove(i);
    }
    return line->second;
}

void OFolderDataTable::FreeSummaries(const msg_folder& folder) { Get(folder).summaries = {}; }

void OFolderDataTable::UpdateTitleIfFlagged(msg_folder& folder) {
    OFolderData& d = Get(folder);
    // The flag stays set here; ClearAll removes it.
    if (d.redraw & FD_TITLE) d.title = format_folder_title(folder.mf_slot, &folder);
}

void OFolderDataTable::ClearAll() {
    for (auto& r : records_) {
        r->redraw = 0;
        r->changed.Clear();
    }
    changed = false;
}

void OFolderDataTable::RebuildIndex(msg_folder& folder) {
    OFolderData& d = Get(folder);
    // Copied before update_hidden changes the folder's set, so that the two can be compared below.
    OMsgGroup before(folder.mf_hidden.mg_max);
    before.Assign(folder.mf_hidden);
    int hidden = 0;
    const int left = update_hidden(folder, hidden);
    const int count = folder.mf_group.msg_cnt;
    if (left == 0 && hidden == 0 && !d.hiding) return;
    // The messages whose hidden state changed must be drawn again.
    before.Toggle(folder.mf_hidden);
    d.changed.Union(before);
    d.hiding = hidden > 0;
    // With nothing hidden, rows and messages have the same numbers and the tables are dropped.
    if (!d.hiding) {
        d.msg_to_row = {};
        d.row_to_msg = {};
        return;
    }
    d.msg_to_row.assign(static_cast<size_t>(count), 0);
    d.row_to_msg.assign(static_cast<size_t>(count), 0);
    int v = 0;
    // A hidden message does not advance v, so the next message overwrites its row entry. With 5
    // messages and 1 and 3 hidden, msg_to_row becomes 0 1 1 2 2 and row_to_msg 0 2 4.
    for (int i = 0; i < count; ++i) {
        d.msg_to_row[static_cast<size_t>(i)] = v;
        d.row_to_msg[static_cast<size_t>(v)] = i;
        if (!msg_group_test(folder.mf_hidden, i)) ++v;
    }
    // Rows past the visible ones show nothing.
    d.row_to_msg.resize(static_cast<size_t>(v));
}

int OFolderDataTable::RowToMsg(const msg_folder& folder, int row) {
    const OFolderData& d = Get(folder);
    if (!d.hiding) return row >= 0 && row < folder.mf_group.msg_cnt ? row : -1;
    if (row < 0 || static_cast<size_t>(row) >= d.row_to_msg.size()) return -1;
    return d.row_to_msg[static_cast<size_t>(row)];
}

int OFolderDataTable::MsgToRow(const msg_folder& folder, int i) {
    const OFolderData& d = Get(folder);
    // A hidden message answers the row of the next visible one, or, when none follows, the number
    // of visible rows, for which RowToMsg gives -1.
    if (!d.hiding) return i >= 0 && i < folder.mf_group.msg_cnt ? i : -1;
    if (i < 0 || static_cast<size_t>(i) >= d.msg_to_row.size()) return -1;
    return d.msg_to_row[static_cast<size_t>(i)];
}

OFolderDataTable& folder_data() { return ov_state<OFolderDataTable>(); }
