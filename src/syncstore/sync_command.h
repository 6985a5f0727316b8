#pragma once
// The synchronisation of two mailboxes: finding their differences,
// filtering them by a scenario, applying them, and the opop_sync command.
#include <cstdint>
#include <vector>

#include "syncstore/mfldr.h"

struct SyncScenario;
struct mmsg_obj;

// Fills the two only-in lists (Diff), the changed list (RefineDiff) and the
// statuses of the only-in messages (DiffStati).  Any failure is reported
// ("Error during synchronization:  %s" with what the failing layer raised)
// and leaves all three lists empty.
void sync_find_differences(mfldr_obj* f1, mfldr_obj* f2, std::vector<SyncDiffEntry>& only1,
                           std::vector<SyncDiffEntry>& only2,
                           std::vector<SyncChangeEntry>& changed);

// Prunes the lists by the scenario and marks what is to be done: act on the
// only-in entries to be copied or deleted (ghost set on a deletion), to1 or
// to2 on the changed ones.  Copies are further limited by the size and age
// filters of their group; deletions never are.
void sync_filter_differences(mfldr_obj* f1, mfldr_obj* f2, std::vector<SyncDiffEntry>& only1,
                             std::vector<SyncDiffEntry>& only2,
                             std::vector<SyncChangeEntry>& changed, const SyncScenario& scenario);

// Applies the lists (Sync of folder 1 with folder 2), then commits both
// folders (Update) inside the same frame, so a run that synchronised is
// also written.  A failure is reported as in sync_find_differences.
// Answers true when everything was applied and committed.
bool sync_update_folders(mfldr_obj* f1, mfldr_obj* f2, std::vector<SyncDiffEntry>& only1,
                         std::vector<SyncDiffEntry>& only2, std::vector<SyncChangeEntry>& changed);

// The message's age in whole days by its Date; a message dated in the
// future is 0 days old.
[[nodiscard]] std::uint32_t msg_age_days(mmsg_obj* msg);
