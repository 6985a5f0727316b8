#pragma once
// The synchronisation of two mailboxes: finding their differences,
// filtering them by a scenario, applying them, and the opop_sync command.
#include <cstdint>
#include <vector>

#include "general/strvec.h"
#include "syncstore/mfldr.h"

struct SyncScenario;

// Fills the two only-in lists (Diff), the changed list (RefineDiff) and the
// statuses of the only-in messages (DiffStati).  Any failure is reported
// ("Error during synchronization:  %s" with what the failing layer raised)
// and leaves all three lists empty; the answer is then false.
[[nodiscard]] bool sync_find_differences(mfldr_obj* f1, mfldr_obj* f2, std::vector<SyncDiffEntry>& only1,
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

struct msg_group;
struct msg_folder;

// The opop_sync command: "opop_sync [-f | -s] [arguments]" ("-folders",
// "-spools").  Folder mode: "opop_sync -f folder1 folder2 [scenario]"
// brings two local folders into step; spool mode (the default):
// "opop_sync [-s] [scenario]" the system mailbox and the maildrop on the
// O-POP server, through the opener that the server's back end registers.
// Without a scenario name the scenario is chosen.  0 when a scenario ran,
// -1 otherwise.
int opop_sync(int argc, strvec& argv, msg_group* group);

// What spool mode needs of the O-POP layer: opens the server's side of a
// run over the system folder and runs it (connection checks, the server
// folder, the keep-alive).  Answers the command's result.
using SyncSpoolRunner = int (*)(msg_folder& system_folder, const char* scenario_name);
void sync_set_spool_runner(SyncSpoolRunner runner);

// Enters opop_sync into the command table.
void register_sync_commands();
