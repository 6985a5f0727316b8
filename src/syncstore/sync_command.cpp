#include "syncstore/sync_command.h"

#include <ctime>

#include "general/except.h"
#include "general/report.h"
#include "shell/gui_api.h"
#include "syncstore/mmsg.h"
#include "syncstore/sync_scenario.h"

namespace {

// The group of rules for an only-in entry that is to be copied.
const SyncGroup& copy_group(const SyncDiffEntry& e, const SyncGroup& read, const SyncGroup& unread) {
    return (e.status & 0x81u) ? unread : read;
}

// The first pass over an only-in list: deleted on the other side, unread
// or read.  Dropped entries are removed.
void filter_only_in(std::vector<SyncDiffEntry>& list, int deleted_handling, const SyncGroup& read,
                    const SyncGroup& unread) {
    std::vector<SyncDiffEntry> kept;
    kept.reserve(list.size());
    for (SyncDiffEntry e : list) {
        if (e.ghost) {
            if (deleted_handling == SYNC_REMOVE) {
                e.act = true;
            } else if (deleted_handling == SYNC_RESTORE) {
                e.ghost = false;
                e.act = true;
            } else {
                continue;
            }
        } else {
            const SyncGroup& g = copy_group(e, read, unread);
            if (g.Handling == SYNC_COPY) {
                e.act = true;
            } else if (g.Handling == SYNC_DELETE) {
                e.ghost = true;
                e.act = true;
            } else {
                continue;
            }
        }
        kept.push_back(e);
    }
    list.swap(kept);
}

// The second pass: copies beyond the size or age limit of their group go.
void filter_limits(mfldr_obj* folder, std::vector<SyncDiffEntry>& list, const SyncGroup& read,
                   const SyncGroup& unread) {
    std::vector<SyncDiffEntry> kept;
    kept.reserve(list.size());
    for (const SyncDiffEntry& e : list) {
        if (!e.ghost) {
            const SyncGroup& g = copy_group(e, read, unread);
            mmsg_obj* m = folder->messages.at(static_cast<size_t>(e.msg));
            if (g.SizeFilter && static_cast<std::uint32_t>(g.SizeLimit < 0 ? 0 : g.SizeLimit) <
                                    spSend_ul(m, m_mmsg_Size) / 1024)
                continue;
            if (g.AgeFilter &&
                static_cast<std::uint32_t>(g.AgeLimit < 0 ? 0 : g.AgeLimit) < msg_age_days(m))
                continue;
        }
        kept.push_back(e);
    }
    list.swap(kept);
}

void report_sync_error(const except_error& e) {
    gui_bell();
    error_message(MSG_ERROR, "Error during synchronization:  %s", e.value() ? e.value() : e.name().c_str());
}

}  // namespace

void sync_find_differences(mfldr_obj* f1, mfldr_obj* f2, std::vector<SyncDiffEntry>& only1,
                           std::vector<SyncDiffEntry>& only2,
                           std::vector<SyncChangeEntry>& changed) {
    gui_print_status("Determining folder differences...");
    try {
        spSend(f1, m_mfldr_Diff, static_cast<mfldr_obj*>(f2), &only1, &only2);
        spSend(f1, m_mfldr_RefineDiff, static_cast<mfldr_obj*>(f2),
               static_cast<const std::vector<SyncDiffEntry>*>(&only1),
               static_cast<const std::vector<SyncDiffEntry>*>(&only2), &changed);
        spSend(f1, m_mfldr_DiffStati, &only1);
        spSend(f2, m_mfldr_DiffStati, &only2);
    } catch (const except_error& e) {
        report_sync_error(e);
        only1.clear();
        only2.clear();
        changed.clear();
    }
    gui_print_status("");
}

void sync_filter_differences(mfldr_obj* f1, mfldr_obj* f2, std::vector<SyncDiffEntry>& only1,
                             std::vector<SyncDiffEntry>& only2,
                             std::vector<SyncChangeEntry>& changed, const SyncScenario& s) {
    gui_print_status("Filtering differences...");
    filter_only_in(only1, s.Folder1DeletedHandling, s.Folder1Read, s.Folder1Unread);
    filter_only_in(only2, s.Folder2DeletedHandling, s.Folder2Read, s.Folder2Unread);
    std::vector<SyncChangeEntry> kept;
    for (SyncChangeEntry c : changed) {
        if (s.CommonHandling == SYNC_COPY_TO_FOLDER1) {
            c.to1 = true;
        } else if (s.CommonHandling == SYNC_COPY_TO_FOLDER2) {
            c.to2 = true;
        } else {
            continue;
        }
        kept.push_back(c);
    }
    changed.swap(kept);
    filter_limits(f1, only1, s.Folder1Read, s.Folder1Unread);
    filter_limits(f2, only2, s.Folder2Read, s.Folder2Unread);
    gui_print_status("");
}

bool sync_update_folders(mfldr_obj* f1, mfldr_obj* f2, std::vector<SyncDiffEntry>& only1,
                         std::vector<SyncDiffEntry>& only2, std::vector<SyncChangeEntry>& changed) {
    gui_print_status("Updating folders...");
    bool ok = true;
    try {
        spSend(f1, m_mfldr_Sync, static_cast<mfldr_obj*>(f2),
               static_cast<const std::vector<SyncDiffEntry>*>(&only1),
               static_cast<const std::vector<SyncDiffEntry>*>(&only2),
               static_cast<const std::vector<SyncChangeEntry>*>(&changed),
               static_cast<const SyncProgress*>(nullptr));
        // Sync changes both folders only in memory; without this nothing
        // the run did would reach either side.
        spSend(f1, m_mfldr_Update);
        spSend(f2, m_mfldr_Update);
    } catch (const except_error& e) {
        report_sync_error(e);
        ok = false;
    }
    gui_print_status("");
    return ok;
}

std::uint32_t msg_age_days(mmsg_obj* msg) {
    std::tm date{};
    spSend(msg, m_mmsg_Date, &date);
    std::time_t then = timegm(&date);
    std::time_t now = std::time(nullptr);
    if (then == static_cast<std::time_t>(-1) || then >= now) return 0;
    return static_cast<std::uint32_t>((now - then) / 86400);
}
