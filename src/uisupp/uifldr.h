#pragma once
// The folder list of the windows: one entry per open folder with the names
// to show, sorted, folders of equal base names told apart by their
// directories, and a version the windows redraw on.  Choosing an entry
// runs "folder #slot".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct msg_folder;

inline constexpr uint32_t FLDR_SYSTEM = 0x1;     // the system mailbox
inline constexpr uint32_t FLDR_QUALIFIED = 0x2;  // shown with its directory
inline constexpr size_t folder_list_text_max = 40;

struct FolderListEntry {
    int slot = 0;
    uint32_t flags = 0;
    msg_folder* folder = nullptr;  // borrowed from the open-folder table
    std::string list_text;         // at most 40 characters
    std::string display_name;
    std::string base_name;
    std::optional<std::string> full_path;  // in place of the folder's name
};

struct FolderList {
    std::vector<FolderListEntry> entries;
    std::vector<int> position_of;  // by slot: the entry's position, or -1
    bool dirty = false;
    uint16_t version = 123;
};

// Makes the list of every open named folder; the version.
uint16_t uifldr_build(FolderList& list);
void uifldr_add(FolderList& list, msg_folder& folder);
// Drops the folder's entry, then releases what the current folder still
// holds (uifldr_release_current).
void uifldr_remove(FolderList& list, msg_folder& folder);
// When the current folder's slot is closed, its message records are freed
// (it is left with no messages, no current message and an empty set, and
// the header cache forgets its block) and free heap memory goes back to
// the system.  An open current folder keeps its messages.
void uifldr_release_current();
// Names, sorts and qualifies the entries when the list changed; the version.
uint16_t uifldr_refresh(FolderList& list);
[[nodiscard]] int uifldr_position_of(const FolderList& list, const msg_folder& folder);
[[nodiscard]] std::string uifldr_path(const FolderListEntry& e);
// True when "folder #slot" ran with status 0.
bool uifldr_select(const FolderListEntry& e);
