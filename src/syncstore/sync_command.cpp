/*
 * Implements the opop_sync command and the three steps of a synchronisation: finding the
 * differences between two folders, filtering them by a scenario, and carrying them out. The steps
 * share three lists, two of messages found in one folder only and one of changed messages, which
 * the first step fills, the second narrows and marks, and the third applies. The command itself
 * either opens two named folders and runs a scenario over them, or passes the system mailbox to a
 * spool runner that has to be installed beforehand.
 */
#include "syncstore/sync_command.h"

#include <algorithm>
#include <ctime>

#include "general/engine_record.h"
#include "general/except.h"
#include "general/report.h"
#include "msgs/cmds/folder_open.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "shell/cmdtab.h"
#include "shell/cparse.h"
#include "shell/front_end.h"
#include "shell/help.h"
#include "syncstore/tomb.h"
#include "syncstore/mmsg.h"
#include "syncstore/sync_scenario.h"
#include "syncstore/v7folder.h"

namespace {

// The group of rules for an only-in entry that is to be copied.
const SyncGroup& copy_group(const SyncDiffEntry& e, const SyncGroup& read, const SyncGroup& unread) {
    // Either of the two bits is enough to select the unread rules.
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
                // Without the ghost mark the entry counts as an ordinary copy from here on, so
                // filter_limits can still drop it for size or age.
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
                // Turned into a ghost, the entry is handled as a deletion and passes the size and
                // age limits untested.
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
    const std::time_t now = std::time(nullptr);
    std::vector<SyncDiffEntry> kept;
    kept.reserve(list.size());
    for (const SyncDiffEntry& e : list) {
        if (!e.ghost) {
            const SyncGroup& g = copy_group(e, read, unread);
            mmsg_obj* m = folder->messages.at(static_cast<size_t>(e.msg));
            // The size is cut down to whole units of 1024 before the comparison. With a limit of
            // 10, a message of 11263 bytes gives 10 and stays, while one of 11264 gives 11 and is
            // dropped.
            if (g.SizeFilter && static_cast<std::uint32_t>(std::max(g.SizeLimit, 0)) <
                                    spSend_ul(m, m_mmsg_Size) / 1024)
                continue;
            if (g.AgeFilter && std::max(g.AgeLimit, 0) < msg_age_days(m, now)) continue;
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

// The order matters: RefineDiff reads the two lists that Diff has filled. DiffStati goes to each
// folder with its own list, because an entry's msg is an index into that folder's messages.
bool sync_find_differences(mfldr_obj* f1, mfldr_obj* f2, std::vector<SyncDiffEntry>& only1,
                           std::vector<SyncDiffEntry>& only2,
                           std::vector<SyncChangeEntry>& changed) {
    gui_print_status("Determining folder differences...");
    try {
        spSend(f1, m_mfldr_Diff, static_cast<mfldr_obj*>(f2), &only1, &only2);
        // The casts to const pointers are needed: a send carries its arguments as std::any, and
        // the receiving method must find the exact pointer type it reads.
        spSend(f1, m_mfldr_RefineDiff, static_cast<mfldr_obj*>(f2),
               static_cast<const std::vector<SyncDiffEntry>*>(&only1),
               static_cast<const std::vector<SyncDiffEntry>*>(&only2), &changed);
        spSend(f1, m_mfldr_DiffStati, &only1);
        spSend(f2, m_mfldr_DiffStati, &only2);
    } catch (const except_error& e) {
        report_sync_error(e);
        // Empties the lists, so that a caller is not left with half a comparison after a failure.
        only1.clear();
        only2.clear();
        changed.clear();
        gui_print_status("");
        return false;
    }
    gui_print_status("");
    return true;
}

// Handling rules run before the limits because they settle which entries are ghosts, and
// filter_limits skips those. A changed message is marked for one direction or dropped when the
// scenario names neither.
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

// Expects lists that have been through sync_filter_differences. When Sync raises, neither folder's
// Update runs, so the changes made in memory are not written by this call.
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
        // Reached only when the first folder's Update did not raise.
        spSend(f2, m_mfldr_Update);
    } catch (const except_error& e) {
        report_sync_error(e);
        ok = false;
    }
    gui_print_status("");
    return ok;
}

namespace {

// Null until sync_set_spool_runner is called, and spool mode is refused for as long as it is.
struct SyncCommandState {
    SyncSpoolRunner spool_runner = nullptr;
};

SyncCommandState& command_state() { return ov_state<SyncCommandState>(); }

// Long forms are rewritten to the short ones, so the option loop compares against the short ones
// alone.
constexpr LongOption sync_long_options[] = {{"-folders", "-f"}, {"-spools", "-s"}};

// The folder an argument names: an open folder of that name, else the
// folder opened now (the current folder stays what it was).
msg_folder* sync_folder(const std::string& name) {
    FolderState& fs = folder_state();
    MailValue<msg_folder*> found = lookup_folder(name.c_str(), -1, 0);
    if (mail_report(found.result()) != 0) return nullptr;
    if (msg_folder* open = found.value()) return open;
    MailValue<std::string> named = expand_folder_name(name.c_str(), true);
    if (mail_report(named.result()) != 0) return nullptr;
    std::string path = std::move(named.value());
    if (path.empty()) return nullptr;
    msg_folder* before = fs.current_folder;
    msg_folder* f = open_folder_path(path, false, nullptr);
    // Puts back the folder that was current before the open; if there was none, whatever the open
    // left stays.
    if (before) fs.current_folder = before;
    return f;
}

// Takes two folder names and an optional scenario name. The folders are resolved in turn, so the
// first may already have been opened when the second turns out to be missing. Without a scenario
// the result is -1 and no synchronisation is run.
int folder_mode(const strvec& args) {
    msg_folder* folders[2] = {nullptr, nullptr};
    for (size_t i = 0; i < 2; ++i) {
        if (i >= args.size()) {
            gui_bell();
            error_message(MSG_WARNING, "opop_sync: a folder is missing: two are needed");
            return -1;
        }
        folders[i] = sync_folder(args[i]);
        if (!folders[i]) {
            gui_bell();
            error_message(MSG_WARNING, "opop_sync: no such folder: %s",
                          args[i].c_str());
            return -1;
        }
    }
    sync_Initialize();
    const SyncScenario* scenario = PickScenario(args.size() > 2 ? args[2].c_str() : nullptr, 1);
    int result = -1;
    if (scenario) {
        v7folder_obj* f1 = v7folder_New(*folders[0]);
        v7folder_obj* f2 = v7folder_New(*folders[1]);
        // Both paths destroy the two folder objects and then free the scenario table, so the
        // scenario's table outlasts the run. Under protection the destruction is merely queued.
        try {
            result = SyncWithScenario(f1, f2, scenario, false);
        } catch (...) {
            spoor_DestroyLater(f1);
            spoor_DestroyLater(f2);
            FreeScenarioTable();
            throw;
        }
        spoor_DestroyLater(f1);
        spoor_DestroyLater(f2);
    }
    FreeScenarioTable();
    return result;
}

}  // namespace

int opop_sync(int argc, strvec& argv, msg_group* /*group*/) {
    if (argc > 1 && argv[1] == "-?") return print_help(0, "opop_sync", command_help_file());
    bool folders = false;
    int i = 1;
    // Options end at the first word that is data or has no leading dash. For "opop_sync -f a b
    // work" the loop stops at index 2, leaving a, b and work as arguments. The last of several
    // mode options wins, and spool mode is the default.
    for (; i < argc && !is_data(argv[static_cast<size_t>(i)]) &&
           argv[static_cast<size_t>(i)].starts_with("-");
         ++i) {
        // A copy, so the error message below can show the word as it was typed.
        std::string word = argv[static_cast<size_t>(i)];
        map_long_options(word, sync_long_options);
        if (word == "-f") {
            folders = true;
        } else if (word == "-s") {
            folders = false;
        } else {
            gui_bell();
            error_message(MSG_WARNING, "opop_sync: unrecognized option: %s",
                          argv[static_cast<size_t>(i)].c_str());
            return -1;
        }
    }
    strvec args(argv.begin() + i, argv.begin() + argc);
    if (folders) return folder_mode(args);
    FolderState& fs = folder_state();
    msg_folder* system = fs.open_folders.empty() ? nullptr : fs.open_folders[0];
    // The system mailbox is looked for in slot 0, and an entry there without MF_IN_USE counts as
    // no mailbox.
    if (system && !(system->mf_flags & MF_IN_USE)) system = nullptr;
    if (!command_state().spool_runner || !system) {
        gui_bell();
        error_message(MSG_WARNING, "Cannot synchronize mailboxes without a O-POP connection");
        return -1;
    }
    // Here the first argument is the scenario name, whereas folder mode takes it third; null
    // stands for none given.
    return command_state().spool_runner(*system, args.empty() ? nullptr : args[0].c_str());
}

// Replaces the runner set before; passing null makes spool mode refuse again.
void sync_set_spool_runner(SyncSpoolRunner runner) { command_state().spool_runner = runner; }

namespace {
constexpr CommandEntry sync_rows[] = {
    {"opop_sync", opop_sync, 0},
};
}  // namespace

void register_sync_commands() { register_commands(sync_rows); }
