/*
 * Keeps an entry for each listed folder and works out the text shown for it. Adding or removing an
 * entry marks the list dirty; uifldr_refresh then names, sorts and qualifies the entries and
 * raises the version, which stays the same while the list is clean. position_of mirrors the
 * entries by slot, so code that adds, drops or reorders entries calls remap afterwards. Removing a
 * folder also releases what a closed current folder still holds.
 */
#include "uisupp/uifldr.h"

#include <malloc.h>

#include <algorithm>
#include <cctype>

#include "general/catalog.h"
#include "general/strfmt.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/hcache.h"
#include "msgs/folder/mail_check.h"
#include "uisupp/ui_cmd.h"

namespace {

std::string base_of(const std::string& path) {
    const size_t at = path.find_last_of('/');
    return at == std::string::npos ? path : path.substr(at + 1);
}

// A path without "/" comes back whole, and a file in the root gives "/": "/a/inbox" gives "/a",
// "/inbox" gives "/".
std::string dir_of(const std::string& path) {
    const size_t at = path.find_last_of('/');
    if (at == std::string::npos) return path;
    if (at == 0) return "/";
    return path.substr(0, at);
}

std::string cut(std::string s) {
    if (s.size() > folder_list_text_max) s.resize(folder_list_text_max);
    return s;
}

// A display name that is already set marks the entry as done, so names are worked out once. With
// `strict` off, a folder without a name may stay blank; the strict pass in uifldr_refresh then
// gives it a text made from its slot number.
void fill(FolderListEntry& e, bool strict) {
    if (!e.display_name.empty()) return;
    const msg_folder& f = *e.folder;
    if ((strict && f.mf_name.empty()) || (f.mf_flags & MF_NEVER_UPDATE)) {
        e.display_name = e.list_text = e.base_name = str_format(CATMSG(32500), e.slot);
    } else if (e.flags & FLDR_SYSTEM) {
        e.display_name = e.list_text = e.base_name = spool_display_name();
    } else if (!f.mf_name.empty()) {
        e.display_name = e.list_text = e.base_name = base_of(f.mf_name);
    }
    e.list_text = cut(e.list_text);
}

bool less_ci(const std::string& a, const std::string& b) {
    // The casts matter: tolower is undefined for a negative char other than EOF.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

void remap(FolderList& list) {
    // Starting again from -1 makes the slots of dropped entries read as absent.
    list.position_of.assign(static_cast<size_t>(max_open_folders), -1);
    for (size_t i = 0; i < list.entries.size(); ++i) {
        const int slot = list.entries[i].slot;
        if (slot >= 0 && slot < max_open_folders) list.position_of[static_cast<size_t>(slot)] = static_cast<int>(i);
    }
}

}  // namespace

// Folders not in use and folders already listed are ignored. The new entry goes to the end and
// takes its sorted place at the next uifldr_refresh.
void uifldr_add(FolderList& list, msg_folder& folder) {
    if (!(folder.mf_flags & MF_IN_USE)) return;
    for (const FolderListEntry& e : list.entries)
        if (e.folder == &folder) return;
    FolderListEntry e;
    e.slot = folder.mf_slot;
    e.folder = &folder;
    if (&folder == &folder_state().spool_folder) e.flags |= FLDR_SYSTEM;
    fill(e, false);
    list.entries.push_back(std::move(e));
    remap(list);
    list.dirty = true;
}

void uifldr_remove(FolderList& list, msg_folder& folder) {
    const auto it = std::find_if(list.entries.begin(), list.entries.end(),
                                 [&](const FolderListEntry& e) { return e.folder == &folder; });
    if (it != list.entries.end()) list.entries.erase(it);
    // This looks at the current folder, which need not be the one being removed.
    uifldr_release_current();
    remap(list);
    list.dirty = true;
}

void uifldr_release_current() {
    msg_folder& f = current_folder();
    // An open folder's records are its messages: a write-back would lose
    // what they hold.  Only a slot that was closed gives up what it kept.
    if (f.mf_flags & MF_IN_USE) return;
    if (f.mf_msgs.size() > 1 || f.mf_group.msg_cnt != 0) {
        // The records are cleared one by one while the array still holds them; only then is the
        // array reset.
        for (msg_rec& m : f.mf_msgs) clear_msg(m);
        reset_msg_array();
        mcache_reset();
    }
    (void)malloc_trim(0);
}

uint16_t uifldr_build(FolderList& list) {
    list.entries.clear();
    for (msg_folder* f : folder_state().open_folders)
        if (f && !f->mf_name.empty()) uifldr_add(list, *f);
    // Set even when no folder was added, so that the refresh below does its work and returns 124.
    list.dirty = true;
    list.version = 123;
    return uifldr_refresh(list);
}

uint16_t uifldr_refresh(FolderList& list) {
    if (!list.dirty) return list.version;
    for (FolderListEntry& e : list.entries) fill(e, true);
    std::stable_sort(list.entries.begin(), list.entries.end(),
                     [](const FolderListEntry& a, const FolderListEntry& b) { return less_ci(a.list_text, b.list_text); });
    const size_t n = list.entries.size();
    size_t i = 0;
    while (i < n) {
        // Entries i up to j are neighbours with the same base name. Two of them, "/a/inbox" and
        // "/b/inbox", become "inbox (/a)" and "inbox (/b)".
        size_t j = i + 1;
        while (j < n && list.entries[j].base_name == list.entries[i].base_name) ++j;
        for (size_t k = i; k < j; ++k) {
            FolderListEntry& e = list.entries[k];
            if (j - i > 1) {
                e.display_name = str_format("%s (%s)", e.base_name.c_str(), dir_of(uifldr_path(e)).c_str());
                e.list_text = cut(e.display_name);
                // Remembers the longer name, so that an entry later left alone in its group goes
                // back to plain "inbox".
                e.flags |= FLDR_QUALIFIED;
            } else if (e.flags & FLDR_QUALIFIED) {
                e.display_name = e.base_name;
                e.list_text = cut(e.base_name);
                e.flags &= ~FLDR_QUALIFIED;
            }
        }
        i = j;
    }
    remap(list);
    list.dirty = false;
    // The counter has 16 bits and goes from 65535 to 0, so compare versions for difference, not
    // for order.
    return ++list.version;
}

// Looks up by slot alone; -1 also covers a list whose positions were not yet built.
int uifldr_position_of(const FolderList& list, const msg_folder& folder) {
    const int slot = folder.mf_slot;
    if (slot < 0 || static_cast<size_t>(slot) >= list.position_of.size()) return -1;
    return list.position_of[static_cast<size_t>(slot)];
}

std::string uifldr_path(const FolderListEntry& e) {
    return e.full_path ? *e.full_path : e.folder->mf_name;
}

bool uifldr_select(const FolderListEntry& e) {
    return gui_cmd_line(str_format("folder #%d", e.slot)) == 0;
}
