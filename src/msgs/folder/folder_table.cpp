/*
 * Manages the table of open folders: hands out slots, finds an open folder by slot number or path,
 * and turns folder names into paths. lookup_folder and expand_folder_name call each other. A path
 * goes from lookup to expansion, "#n" goes from expansion to lookup, and a slot number is settled
 * without a further call back. The table lives in folder_state(), where a slot's record, once
 * made, is reset and reused by later folders, so a pointer to a closed folder's record may come to
 * describe another one.
 */
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <climits>
#include <new>

#include "general/catalog.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/hcache.h"
#include "msgs/folder/msg_group.h"
#include "msgs/mime/attach_rec.h"
#include "shell/front_end.h"
#include "shell/paths.h"

namespace {

std::string shown(std::string_view name) {
    return show_escapes(name, 0);
}

// The slot number of a name "#n" with nothing but digits after the "#" (a
// number too large for any slot saturates), or -1.
int slot_number(std::string_view name) {
    // A bare "#" is no slot number: expand_folder_name takes it as the previous folder. "#07"
    // gives 7, "#7x" gives -1.
    if (name.size() < 2 || name[0] != '#') return -1;
    long n = 0;
    for (char c : name.substr(1)) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
        // Capped at each digit, so that a long run of digits can't overflow and the cast below
        // keeps the value.
        n = std::min<long>(n * 10 + (c - '0'), INT_MAX);
    }
    return static_cast<int>(n);
}

// A null entry and a record without MF_IN_USE both count as a free slot.
bool in_use(const msg_folder* f) {
    return f && (f->mf_flags & MF_IN_USE);
}

void list_folder(const msg_folder& f) {
    const FolderState& fs = folder_state();
    const std::string title = fs.folder_title ? fs.folder_title(f) : f.mf_name;
    gui_print("%s\n", title.c_str());
}

}  // namespace

// Both descriptors end at -1, so a second call closes nothing.
void close_folder_files(msg_folder& f) {
    if (f.mf_fd >= 0) (void)::close(f.mf_fd);
    f.mf_fd = -1;
    if (f.mf_tmpfd >= 0) (void)::close(f.mf_tmpfd);
    f.mf_tmpfd = -1;
    f.mf_seen = FileStamp{};
    f.mf_stale = false;
    // The remembered header block is known by its descriptor, which the
    // next file opened may get again.
    mcache_reset();
}

// Moves the file offsets of all attachment records by `shift`. The walk ends at a null link or on
// coming back to the head, so each record of a ring is shifted once.
void shift_msg_parts(msg_rec& msg, int64_t shift) {
    if (shift == 0) return;
    if (attach_rec* head = msg.m_attach.get()) {
        attach_rec* rec = head;
        do {
            rec->offset += shift;
            rec = attach_next(rec);
        } while (rec && rec != head);
    }
}

void move_msg_record(msg_rec& msg, int64_t offset) {
    // Must come before the new offset is stored, as the shift is taken from the old one: a message
    // moved from 1000 to 1200 takes a part at 1100 to 1300.
    shift_msg_parts(msg, offset - msg.m_offset);
    msg.m_offset = offset;
}

void clear_msg(msg_rec& msg) {
    msg = msg_rec{};
}

void reset_msg_array() {
    msg_folder& f = current_folder();
    // The old array goes with its records; the new one holds only the
    // spare record.
    std::vector<msg_rec> fresh;
    fresh.emplace_back();
    f.mf_msgs.swap(fresh);
    f.mf_group.msg_cnt = 0;
    f.mf_group.mg_current = -1;
    (void)msg_group_resize(f.mf_group, 0);
}

// Takes the first free slot from `start` on, or lengthens the table. The record comes back emptied
// and marked in use; making it the current folder is left to the caller.
MailValue<msg_folder*> new_folder_slot(int start, uint32_t kind) {
    FolderState& fs = folder_state();
    start = std::max(start, 0);
    const int slots = open_folder_slots();
    int slot = -1;
    for (int i = start; i < slots; ++i) {
        if (!in_use(fs.open_folders[static_cast<size_t>(i)])) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        // With one slot and `start` 3 the table grows to 4 entries and slot 3 is taken; slots 1
        // and 2 stay null, hence free. With 9 slots in use the count would be 10, which is
        // refused.
        const int count = std::max(start + 1, slots + 1);
        if (count > max_open_folders)
            return mail_failure(MailCode::refused, 0, MSG_ERROR,
                                "You can only have 9 folders open at one time.");
        try {
            fs.open_folders.resize(static_cast<size_t>(count), nullptr);
        } catch (const std::bad_alloc&) {
            return mail_failure(MailCode::no_memory, ENOMEM, MSG_SYS_ERROR, "%s", CATMSG(23899));
        }
        slot = std::max(start, slots);
    }

    msg_folder*& entry = fs.open_folders[static_cast<size_t>(slot)];
    if (!entry) {
        try {
            // If memory runs out here, the lengthened table keeps a null entry, which a later call
            // can take.
            fs.slot_records.reserve(fs.slot_records.size() + 1);
            fs.slot_records.push_back(std::make_unique<msg_folder>());
        } catch (const std::bad_alloc&) {
            return mail_failure(MailCode::no_memory, ENOMEM, MSG_SYS_ERROR, "%s", CATMSG(23900));
        }
        entry = fs.slot_records.back().get();
    }
    msg_folder& f = *entry;
    std::vector<msg_rec> msgs;
    msgs.emplace_back();
    f.mf_msgs.swap(msgs);
    f.mf_name.clear();
    f.mf_type = kind;
    f.mf_slot = slot;
    f.mf_tmpname.clear();
    // A closed folder gave its file back; a record that still holds one
    // must not leak it into the next folder.
    close_folder_files(f);
    // Assigned, not or-ed, so no flag of the slot's former folder survives. Slot 0, the system
    // mailbox, is the one that doesn't start as MF_UNWATCHED.
    f.mf_flags = MF_IN_USE | (slot > 0 ? uint32_t{MF_UNWATCHED} : uint32_t{0});
    f.mf_group.mg_current = -1;
    f.mf_group.msg_cnt = 0;
    f.newest_msg = 0;
    f.mf_csize = 0;
    f.mf_stamp = FileStamp{};
    msg_group_clear(f.mf_hidden);
    return &f;
}

// Without LF_LIST the result is the folder found, a null pointer (still a success) when no open
// folder has that path, or a failure for an unused slot number. With LF_LIST unused slots are
// passed over silently and the result is the current folder.
MailValue<msg_folder*> lookup_folder(const char* name, int index, int flags) {
    FolderState& fs = folder_state();
    const bool listing = (flags & LF_LIST) != 0;
    std::optional<std::string> wanted;
    if (name) {
        if (int n = slot_number(name); n >= 0) {
            index = n;
        } else {
            MailValue<std::string> expanded = expand_folder_name(name, false);
            if (!expanded.ok()) return expanded.take_result();
            wanted = std::move(expanded.value());
        }
    }
    // An index, given or read from "#n", wins over a path; the path is searched for only when
    // `index` is negative.
    if (index >= 0) {
        msg_folder* f =
            index < open_folder_slots() ? fs.open_folders[static_cast<size_t>(index)] : nullptr;
        if (in_use(f)) {
            if (!listing) return f;
            list_folder(*f);
        } else if (!listing) {
            return mail_failure(MailCode::missing, 0, MSG_WARNING, CATMSG(23901), index);
        }
    } else if (wanted) {
        for (msg_folder* f : fs.open_folders) {
            // Names are compared as text, after the same expansion without `absolute`.
            if (!in_use(f) || f->mf_name != *wanted) continue;
            if (!listing) return f;
            list_folder(*f);
            break;
        }
        if (!listing) return nullptr;
    } else {
        if (!listing) return nullptr;
        // Neither name nor index: each slot is listed by a call with its index, which goes no
        // deeper.
        for (int i = 0; i < open_folder_slots(); ++i) (void)lookup_folder(nullptr, i, flags);
    }
    return fs.current_folder;
}

MailValue<std::string> expand_folder_name(std::string_view name, bool absolute) {
    FolderState& fs = folder_state();
    std::string path(name);
    if (name == "#") {
        if (fs.prev_folder_name.empty())
            return mail_failure(MailCode::missing, 0, MSG_INFO, "%s", CATMSG(23895));
        path = fs.prev_folder_name;
    } else if (!name.empty() && name[0] == '#') {
        // This check also ends the recursion: lookup_folder would hand a name such as "#x"
        // straight back here.
        if (slot_number(name) < 0)
            return mail_failure(MailCode::refused, 0, MSG_WARNING, CATMSG(23896), shown(name).c_str());
        MailValue<msg_folder*> found = lookup_folder(path.c_str(), -1, 0);
        if (!found.ok()) return found.take_result();
        const msg_folder* f = found.value();
        // A slot name always finds a folder or says why not.
        assert(f);
        // The name of a preserved copy is returned as it stands, even when `absolute` is set.
        if (f->mf_flags & MF_PRESERVED_COPY) return f->mf_name;
        path = f->mf_name;
    }
    // With `absolute` set, a path that starts with "/" still passes through both steps below.
    if (!absolute && !path.empty() && path[0] == '/') return path;
    ExpandedPath e = expand_path(path);
    if (e.kind == PathKind::error)
        return mail_failure(MailCode::refused, 0, MSG_WARNING, "%s: %s", shown(path).c_str(),
                            e.text.c_str());
    if (!absolute) return std::move(e.text);
    // The expansion is final: a relative one is joined to the current
    // directory as written, never read for a prefix again.
    const std::string expanded = !e.text.empty() && e.text[0] == '/' ? e.text : "./" + e.text;
    std::optional<std::string> whole = absolute_path(expanded);
    if (!whole)
        return mail_failure(MailCode::system, errno, MSG_SYS_ERROR, "%s", shown(e.text).c_str());
    return std::move(*whole);
}

// Copies hang in a chain from their original through mf_copy. The walk looks for the record that
// points at this one: taking B out of A, B, C leaves A pointing at C. Without an original, or when
// the chain doesn't hold the copy, only its own links are cleared.
void unlink_copy(msg_folder& copy) {
    msg_folder* f = copy.mf_orig;
    while (f && f->mf_copy != &copy) f = f->mf_copy;
    if (f) f->mf_copy = copy.mf_copy;
    copy.mf_orig = nullptr;
    copy.mf_copy = nullptr;
}

// With slots 0 and 2 in use the value is "#0 #2", names that lookup_folder accepts; with none in
// use there is no value rather than an empty one.
std::optional<std::string> openfolders_value() {
    std::string value;
    for (size_t i = 0; i < folder_state().open_folders.size(); ++i) {
        if (!in_use(folder_state().open_folders[i])) continue;
        if (!value.empty()) value += ' ';
        value += '#' + std::to_string(i);
    }
    if (value.empty()) return std::nullopt;
    return value;
}
