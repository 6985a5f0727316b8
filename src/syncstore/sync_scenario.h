#pragma once
// Synchronisation scenarios: named rules for what a synchronisation does
// with messages found on one side only, changed on both sides or deleted on
// the other side, kept in profile files, and the run of one
// synchronisation by a scenario.
//
// The scenarios come from the shared "orvex.ini" (hidden ones: listed and
// run, never written to the user's file) and from the user's own profile.
// A profile lists them in the section "SyncScenarioList" under the keys
// "Scenario_0", "Scenario_1", ... without gaps; each value names the
// scenario's own section, "SyncScenario:<name>".
//
// What needs a person (choosing a scenario, the preview, the editor) goes
// through the front end (gui_sync_*): the terminal asks on the console, the
// window interface shows its dialogs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "syncstore/mfldr.h"

// Handling codes.
enum : int { SYNC_IGNORE = 0 };
enum : int { SYNC_COPY_TO_FOLDER1 = 1, SYNC_COPY_TO_FOLDER2 = 2 };  // CommonHandling
enum : int { SYNC_COPY = 1, SYNC_DELETE = 2 };                      // the four groups
enum : int { SYNC_REMOVE = 1, SYNC_RESTORE = 2 };                   // deleted handling
enum : int { SYNC_PREVIEW_ALWAYS = 0, SYNC_PREVIEW_NEVER = 1, SYNC_PREVIEW_INQUIRE = 2 };

// The rules for one kind of message found on one side only.
struct SyncGroup {
    int Handling = SYNC_IGNORE;
    bool SizeFilter = false;
    int SizeLimit = 100;  // KB
    bool AgeFilter = false;
    int AgeLimit = 7;  // days
};

struct SyncScenario {
    std::string Name;         // unique in its list, case ignored
    std::string Description;  // may hold CR LF
    int CommonHandling = SYNC_IGNORE;
    SyncGroup Folder1Read, Folder2Read, Folder1Unread, Folder2Unread;
    int Folder1DeletedHandling = SYNC_IGNORE;
    int Folder2DeletedHandling = SYNC_IGNORE;
    int PreviewHandling = SYNC_PREVIEW_INQUIRE;
    bool Hidden = false;  // from "orvex.ini": never written to the user's profile
    // Listed in the user's profile: read from it or saved to it.  A new
    // scenario is not until it is saved, and takes no place in the
    // profile's numbering before then.
    bool Saved = false;
};

using ScenarioList = std::vector<SyncScenario>;

// Loads the scenarios of "orvex.ini" as hidden, then those of the user's
// profile, into a new list.
void LoadAllScenarios(ScenarioList& list);

// Appends every scenario listed in `file`.  A missing key takes its default
// and warns (level 3) naming key, section and file.
void LoadScenarios(const std::string& file, ScenarioList& list, bool hidden);

void FreeScenarios(ScenarioList& list);

// Writes scenario `index` to the user's profile: its section (the section
// its list entry named before is removed first, so a renamed scenario
// leaves no old section), then "SyncScenarioList" anew from the saved
// scenarios that are not hidden, in list order, numbered from 0 (a new
// scenario left unsaved before it leaves no gap).  The scenario is saved
// afterwards.  Nothing without a user profile or for a hidden scenario.
// 0, or -1 when the profile could not be written.
int SaveScenario(ScenarioList& list, size_t index);

// Appends a new scenario with the defaults of the scenario editor and
// answers its index; it is not saved.
size_t NewScenario(ScenarioList& list);

// Appends and saves a copy of scenario `index` named "Copy of <name>",
// made unique, and not hidden; answers its index.
size_t CopyScenario(ScenarioList& list, size_t index);

// Runs the scenario editor on a copy of scenario `index`; on OK the copy
// replaces it and is saved.  True on OK.
bool EditScenario(ScenarioList& list, size_t index, void* parent);

// Removes scenario `index` from the user's profile and the list, and
// rewrites "SyncScenarioList" from the saved scenarios that are not
// hidden, numbered from 0.  Nothing without a user profile.
void DeleteScenario(ScenarioList& list, size_t index);

// The front end's list of scenarios: shows `list` and edits it in place
// (New, Copy, Delete, Edit), owned by the frame `parent`, with `initial`
// selected (-1: none).
using ScenarioListWindow = void (*)(ScenarioList& list, int initial, void* parent);

// Runs `window` on `list`; it answers nothing the engine uses.
void ScenarioListDialog(ScenarioList& list, int initial, void* parent, ScenarioListWindow window);

// The scenarios of both profiles in the list window, owned by
// `current_frame`, nothing selected; the list is freed afterwards.
// Without a current frame nothing is shown.  Always 0.
int SyncScenariosDialog(void* current_frame, ScenarioListWindow window);

// `wanted` when no scenario has that name (case ignored), else the first
// of "<wanted> 0", "<wanted> 1", ... that is free.
[[nodiscard]] std::string UniqueScenarioName(const ScenarioList& list, std::string_view wanted);

// A value of a scenario section; a missing or empty one gives `dflt` and
// the warning.
std::string ReadScenarioString(std::string_view section, std::string_view key,
                               std::string_view dflt, const std::string& file);
int ReadScenarioInt(std::string_view section, std::string_view key, int dflt,
                    const std::string& file);

// The scenario a run uses, from a list loaded for the run (kept until
// FreeScenarioTable): the one named `name` (case ignored; an unknown name
// beeps and warns "Synchronization scenario not defined") or, without a
// name, the one chosen in the dialog.  Null when there is none.
const SyncScenario* PickScenario(const char* name, int mode);
void FreeScenarioTable();

// One row of the preview: what will happen to one message.
struct SyncPreviewRow {
    int kind = 0;   // 0-7, the order in which the preview lists them
    int folder = 1; // the folder the message is in
    int msg = 0;    // its index there
    bool* act = nullptr;  // the entry's action flag, which the preview may clear
    std::uint32_t size = 0;
    mfldr_obj* source = nullptr;  // the folder object `msg` indexes (its summary)
};

// True when a's kind sorts before b's.
[[nodiscard]] bool CompareRowKinds(const SyncPreviewRow& a, const SyncPreviewRow& b);

// The rows of the preview for the three lists, sorted by kind.
std::vector<SyncPreviewRow> sync_preview_rows(mfldr_obj* f1, mfldr_obj* f2,
                                              std::vector<SyncDiffEntry>& only1,
                                              std::vector<SyncDiffEntry>& only2,
                                              std::vector<SyncChangeEntry>& changed);

// Shows the preview; true when the user accepts it.  The user may clear
// the action flags of single rows.
bool PreviewDifferences(mfldr_obj* f1, mfldr_obj* f2, std::vector<SyncDiffEntry>& only1,
                        std::vector<SyncDiffEntry>& only2, std::vector<SyncChangeEntry>& changed);

// -1 when a folder or the scenario is missing or no window or console can
// show the run; else runs it and answers 0, or -1 when the run failed.
int SyncWithScenario(mfldr_obj* f1, mfldr_obj* f2, const SyncScenario* scenario, bool keep_alive);

// One synchronisation of f1 and f2 by `scenario`: preview decision,
// differences, filter, preview, update.  False when finding the
// differences or updating the folders failed (after its report); a run the
// user cancelled is no failure.
bool RunScenario(mfldr_obj* f1, mfldr_obj* f2, const SyncScenario& scenario, void* frame,
                 bool keep_alive);

// The keep-alive of the server connection while a run waits on the user:
// a NOOP once a minute, through the front end's timer (gui_set_timer).  The
// connection is whatever the sender given to StartKeepAlive needs.
using SyncNoopSender = void (*)(void* connection);
void StartKeepAlive(void* connection, SyncNoopSender send_noop);
void StopKeepAlive();
void KeepAliveTimerProc();

// A run asks its questions of the front end: gui_sync_select,
// gui_sync_confirm, gui_sync_preview and gui_sync_edit (shell/front_end.h).
