/*
 * Moves scenarios between two profile files and a ScenarioList, and lets one of them drive a
 * synchronisation. Loading and saving share the word tables and group_keys, so a handling code is
 * its word's position in both directions. Entries in the user's profile are numbered by position
 * among the scenarios that are saved and not hidden. For a run, PickScenario fills a shared list,
 * then RunScenario finds, filters, previews and applies the differences, with the keep-alive timer
 * stopped while the folders are compared and updated. The connection for that timer shares its
 * state with the list and is cleared by PickScenario, so it has to be given afterwards.
 */
#include "syncstore/sync_scenario.h"

#include <algorithm>
#include <cstdio>

#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "general/strvec.h"
#include "platform/profile/profile.h"
#include "shell/ask.h"
#include "shell/front_end.h"
#include "syncstore/mmsg.h"
#include "syncstore/sync_command.h"

namespace {

constexpr std::string_view list_section = "SyncScenarioList";
// Passed to profile_get_int as the default, so getting it back is how ReadScenarioInt tells an
// absent key from a number.
constexpr int int_missing = 0x7fff;

struct ScenarioState {
    // PickScenario answers a pointer into this list, so the list must stay unchanged while a run
    // uses the scenario.
    ScenarioList run_list;  // loaded by PickScenario for one run
    void* keep_alive_conn = nullptr;
    SyncNoopSender send_noop = nullptr;
    // Set by keep_alive_timer alone; StopKeepAlive reads it to leave an idle timer untouched.
    bool timer_on = false;
};

ScenarioState& state() { return ov_state<ScenarioState>(); }

// The position of a word is its SYNC_ code, so reordering any of these four tables would change
// the meaning of stored codes: "CopyToFolder2" is at 2, which is SYNC_COPY_TO_FOLDER2.
const char* const common_words[] = {"Ignore", "CopyToFolder1", "CopyToFolder2"};
const char* const group_words[] = {"Ignore", "Copy", "Delete"};
const char* const deleted_words[] = {"Ignore", "Remove", "Restore"};
const char* const preview_words[] = {"Always", "Never", "Inquire"};

// The code of `word` among three words, case ignored; `unknown` otherwise.
int code_of(const std::string& word, const char* const (&words)[3], int unknown) {
    for (int i = 0; i < 3; ++i)
        if (ci_equal(word, words[i])) return i;
    return unknown;
}
// The inverse of code_of. A code outside 0 to 2 is written as words[unknown], so `unknown` must
// itself be a valid position here.
const char* word_of(int code, const char* const (&words)[3], int unknown) {
    return (code >= 0 && code < 3) ? words[code] : words[unknown];
}

std::string section_of(std::string_view name) { return "SyncScenario:" + std::string(name); }

// Folds a description into one profile line. CR LF becomes a single backslash and n, so "a", CR
// LF, "b" is stored as the four characters a\nb, which description_from_profile turns back into CR
// LF.
std::string description_to_profile(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\\n";
            ++i;
        } else if (text[i] == '\n' || text[i] == '\r') {
            out += "\\n";  // a lone line end would break the profile line
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string description_from_profile(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += "\r\n";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Ties a key prefix to the member it fills. Reading and writing both walk this table, so a group
// added here is loaded and saved alike: "Folder1Read" gives keys such as "Folder1ReadSizeLimit".
struct GroupKeys {
    const char* prefix;
    SyncGroup SyncScenario::*group;
};
const GroupKeys group_keys[] = {
    {"Folder1Read", &SyncScenario::Folder1Read},
    {"Folder2Read", &SyncScenario::Folder2Read},
    {"Folder1Unread", &SyncScenario::Folder1Unread},
    {"Folder2Unread", &SyncScenario::Folder2Unread},
};

SyncGroup read_group(const std::string& section, const std::string& prefix,
                     const std::string& file) {
    SyncGroup g;
    g.Handling = code_of(ReadScenarioString(section, prefix + "Handling", "Ignore", file),
                         group_words, SYNC_IGNORE);
    // The comparison is exact: any word but "True" turns the filter off without a warning. A
    // missing key turns it on, unlike the false a fresh SyncGroup starts with.
    g.SizeFilter = ReadScenarioString(section, prefix + "SizeFilter", "True", file) == "True";
    g.SizeLimit = ReadScenarioInt(section, prefix + "SizeLimit", 100, file);
    g.AgeFilter = ReadScenarioString(section, prefix + "AgeFilter", "True", file) == "True";
    g.AgeLimit = ReadScenarioInt(section, prefix + "AgeLimit", 7, file);
    return g;
}

// The writes of one scenario's section, in the order of its keys.
std::vector<std::pair<std::string, std::string>> scenario_keys(const SyncScenario& s) {
    std::vector<std::pair<std::string, std::string>> keys;
    keys.emplace_back("Description", description_to_profile(s.Description));
    keys.emplace_back("CommonHandling", word_of(s.CommonHandling, common_words, 0));
    for (const GroupKeys& gk : group_keys) {
        const SyncGroup& g = s.*gk.group;
        std::string p = gk.prefix;
        keys.emplace_back(p + "Handling", word_of(g.Handling, group_words, 0));
        keys.emplace_back(p + "SizeFilter", g.SizeFilter ? "True" : "False");
        keys.emplace_back(p + "SizeLimit", std::to_string(g.SizeLimit));
        keys.emplace_back(p + "AgeFilter", g.AgeFilter ? "True" : "False");
        keys.emplace_back(p + "AgeLimit", std::to_string(g.AgeLimit));
    }
    keys.emplace_back("Folder1DeletedHandling", word_of(s.Folder1DeletedHandling, deleted_words, 0));
    keys.emplace_back("Folder2DeletedHandling", word_of(s.Folder2DeletedHandling, deleted_words, 0));
    // An invalid preview code falls back to position 2, "Inquire", so that the user is asked; the
    // handling codes fall back to "Ignore".
    keys.emplace_back("PreviewHandling", word_of(s.PreviewHandling, preview_words, 2));
    return keys;
}

bool name_used(const ScenarioList& list, std::string_view name) {
    return std::any_of(list.begin(), list.end(),
                       [&](const SyncScenario& s) { return ci_equal(s.Name, name); });
}

// "SyncScenarioList" anew: the saved scenarios of the user, in list order.
int write_list(const std::string& file, const ScenarioList& list) {
    // The first edit has neither key nor value and drops the whole section, so entries with higher
    // numbers from a longer list don't survive. It must stay ahead of the new entries.
    std::vector<ProfileEdit> edits{{std::string(list_section), std::nullopt, std::nullopt}};
    int n = 0;
    for (const SyncScenario& s : list)
        if (!s.Hidden && s.Saved)
            edits.push_back({std::string(list_section), "Scenario_" + std::to_string(n++), section_of(s.Name)});
    return profile_write_all(file, edits);
}

// The one window-less timer: the front end runs it between commands (the
// terminal: while a question waits for its answer).
void keep_alive_timer(unsigned ms) {
    gui_set_timer(ms, KeepAliveTimerProc);
    state().timer_on = ms != 0;
}

// The periodic mail check around a run: neither front end has one to stop.
void periodic_timer(bool) {}

}  // namespace

std::string ReadScenarioString(std::string_view section, std::string_view key,
                               std::string_view dflt, const std::string& file) {
    std::optional<std::string> v = profile_read(file, section, key);
    if (v && !v->empty()) return *v;
    std::string k(key), s(section), d(dflt);
    error_message(MSG_ERROR, "Can't read %s key from %s section in %s - using \"%s\".", k.c_str(),
                  s.c_str(), file.c_str(), d.c_str());
    return d;
}

int ReadScenarioInt(std::string_view section, std::string_view key, int dflt,
                    const std::string& file) {
    int v = profile_get_int(file, section, key, int_missing);
    if (v != int_missing) return v;
    std::string k(key), s(section);
    error_message(MSG_ERROR, "Can't read %s key from %s section in %s - using %d.", k.c_str(),
                  s.c_str(), file.c_str(), dflt);
    return dflt;
}

void LoadScenarios(const std::string& file, ScenarioList& list, bool hidden) {
    // The first missing number ends the list, which is why the writers leave no gaps. An entry
    // that is passed over still uses up its number.
    for (int n = 0;; ++n) {
        std::optional<std::string> entry =
            profile_read(file, list_section, "Scenario_" + std::to_string(n));
        if (!entry) break;
        const std::string& section = *entry;
        // Only the first colon separates, so a name may contain more of them: "SyncScenario:a:b"
        // gives the name "a:b".
        size_t colon = section.find(':');
        // An entry without a colon names no scenario: it is passed over.
        if (colon == std::string::npos || colon + 1 == section.size()) continue;
        SyncScenario s;
        s.Name = section.substr(colon + 1);
        s.Hidden = hidden;
        s.Saved = !hidden;
        s.Description = description_from_profile(
            profile_get_string(file, section, "Description", "No Description"));
        s.CommonHandling = code_of(ReadScenarioString(section, "CommonHandling", "Ignore", file),
                                   common_words, SYNC_IGNORE);
        for (const GroupKeys& gk : group_keys) s.*gk.group = read_group(section, gk.prefix, file);
        s.Folder1DeletedHandling =
            code_of(ReadScenarioString(section, "Folder1DeletedHandling", "Ignore", file),
                    deleted_words, SYNC_IGNORE);
        s.Folder2DeletedHandling =
            code_of(ReadScenarioString(section, "Folder2DeletedHandling", "Ignore", file),
                    deleted_words, SYNC_IGNORE);
        s.PreviewHandling =
            code_of(ReadScenarioString(section, "PreviewHandling", "Inquire", file), preview_words,
                    SYNC_PREVIEW_INQUIRE);
        list.push_back(std::move(s));
    }
}

void LoadAllScenarios(ScenarioList& list) {
    gui_print_status("Loading scenarios...");
    list.clear();
    list.reserve(8);
    // The shared scenarios go in first. A search from the front, as in PickScenario, therefore
    // finds a hidden scenario before one of the user's with the same name.
    LoadScenarios(profile_path("orvex.ini"), list, true);
    if (std::optional<std::string> user = profile_user_path()) LoadScenarios(*user, list, false);
    gui_print_status("");
}

// Swapping with an empty temporary releases the storage as well, which clear() need not do.
// Pointers into the list end here.
void FreeScenarios(ScenarioList& list) { ScenarioList().swap(list); }

int SaveScenario(ScenarioList& list, size_t index) {
    std::optional<std::string> file = profile_user_path();
    if (!file || index >= list.size() || list[index].Hidden) return 0;
    SyncScenario& s = list[index];
    std::string section = section_of(s.Name);
    if (s.Saved) {
        // Finds the number under which this scenario is listed in the file, by counting the saved,
        // not hidden ones before it. With hidden A, saved B, unsaved C and saved D, the count for
        // D is 1, so "Scenario_1" holds its former section name.
        size_t n = 0;
        for (size_t i = 0; i < index; ++i)
            if (!list[i].Hidden && list[i].Saved) ++n;
        std::optional<std::string> old = profile_read(*file, list_section, "Scenario_" + std::to_string(n));
        if (old && !old->empty() && *old != section &&
            profile_write(*file, *old, std::nullopt, std::nullopt) != 0)
            return -1;
    }
    // The keys are written one by one and the first failure ends the save. Saved and
    // "SyncScenarioList" are then left as they were, though some keys may already be in the file.
    for (const auto& [k, v] : scenario_keys(s))
        if (profile_write(*file, section, k, v) != 0) return -1;
    // Must be set before write_list, which leaves out scenarios that are not saved.
    s.Saved = true;
    return write_list(*file, list);
}

size_t NewScenario(ScenarioList& list) {
    SyncScenario s;
    s.Name = UniqueScenarioName(list, "New Scenario");
    s.Description = "Description for new scenario";
    list.push_back(std::move(s));
    return list.size() - 1;
}

size_t CopyScenario(ScenarioList& list, size_t index) {
    // Works on a copy of its own because push_back may move the list's storage. An index out of
    // range raises std::out_of_range.
    SyncScenario s = list.at(index);
    s.Name = UniqueScenarioName(list, "Copy of " + s.Name);
    s.Hidden = false;
    // Cleared so that SaveScenario doesn't look for an earlier entry of the copy in the file. If
    // that save fails the copy stays in the list as unsaved, and its index is answered all the
    // same.
    s.Saved = false;
    list.push_back(std::move(s));
    (void)SaveScenario(list, list.size() - 1);
    return list.size() - 1;
}

bool EditScenario(ScenarioList& list, size_t index, void* parent) {
    // The editor changes only this copy, so cancelling leaves the list untouched. After OK a
    // hidden scenario is changed in memory only, because SaveScenario writes nothing for it.
    SyncScenario copy = list.at(index);
    if (!gui_sync_edit(copy, parent)) return false;
    list[index] = std::move(copy);
    (void)SaveScenario(list, index);
    return true;
}

void DeleteScenario(ScenarioList& list, size_t index) {
    std::optional<std::string> file = profile_user_path();
    if (!file || index >= list.size()) return;
    // Only a saved scenario of the user has a section to remove; a hidden or new one merely leaves
    // the list. Its name is needed here, so this comes before the erase.
    if (!list[index].Hidden && list[index].Saved)
        (void)profile_write(*file, section_of(list[index].Name), std::nullopt, std::nullopt);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    (void)write_list(*file, list);
}

void ScenarioListDialog(ScenarioList& list, int initial, void* parent, ScenarioListWindow window) {
    if (window) window(list, initial, parent);
}

int SyncScenariosDialog(void* current_frame, ScenarioListWindow window) {
    if (!current_frame) return 0;
    ScenarioList list;
    LoadAllScenarios(list);
    ScenarioListDialog(list, -1, current_frame, window);
    FreeScenarios(list);
    return 0;
}

std::string UniqueScenarioName(const ScenarioList& list, std::string_view wanted) {
    if (!name_used(list, wanted)) return std::string(wanted);
    // Ends because the list is finite: each candidate is a different name, so with k scenarios one
    // of the first k + 1 numbers is free.
    for (unsigned n = 0;; ++n) {
        std::string candidate = std::string(wanted) + " " + std::to_string(n);
        if (!name_used(list, candidate)) return candidate;
    }
}

const SyncScenario* PickScenario(const char* name, int /*mode*/) {
    // Drops the previous run's list together with its keep-alive connection. A scenario pointer
    // from an earlier call is invalid from here on.
    FreeScenarioTable();
    ScenarioList& list = state().run_list;
    LoadAllScenarios(list);
    if (name) {
        for (const SyncScenario& s : list)
            if (ci_equal(s.Name, name)) return &s;
        gui_bell();
        error_message(MSG_WARNING, "Synchronization scenario not defined: \"%s\"", name);
        return nullptr;
    }
    int chosen = gui_sync_select(list);
    // A negative answer means that nothing was chosen. The upper bound keeps an index the list
    // doesn't have from being used.
    if (chosen < 0 || static_cast<size_t>(chosen) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(chosen)];
}

void FreeScenarioTable() {
    FreeScenarios(state().run_list);
    // The timer itself is not stopped here; with the connection cleared, a timer that still fires
    // sends nothing.
    state().keep_alive_conn = nullptr;
    state().send_noop = nullptr;
}

bool CompareRowKinds(const SyncPreviewRow& a, const SyncPreviewRow& b) { return a.kind < b.kind; }

// Each row points at the action flag inside its list entry, so clearing it in the preview changes
// what is applied later. The three lists must not grow, shrink or be reordered while the rows are
// in use.
std::vector<SyncPreviewRow> sync_preview_rows(mfldr_obj* f1, mfldr_obj* f2,
                                              std::vector<SyncDiffEntry>& only1,
                                              std::vector<SyncDiffEntry>& only2,
                                              std::vector<SyncChangeEntry>& changed) {
    std::vector<SyncPreviewRow> rows;
    auto size_of = [](mfldr_obj* f, int msg) {
        return spSend_ul(f->messages.at(static_cast<size_t>(msg)), m_mmsg_Size);
    };
    for (SyncDiffEntry& e : only1) {
        // A deletion takes precedence over the status test. For folder 1 the kinds are 0 for a
        // deletion and 4 or 3 for a copy, for folder 2 they are 1 and 7 or 6; the changed entries
        // below use 2 and 5.
        int kind = e.ghost ? 0 : (e.status & 0x81u) ? 4 : 3;
        rows.push_back({kind, 1, e.msg, &e.act, size_of(f1, e.msg), f1});
    }
    for (SyncDiffEntry& e : only2) {
        int kind = e.ghost ? 1 : (e.status & 0x81u) ? 7 : 6;
        rows.push_back({kind, 2, e.msg, &e.act, size_of(f2, e.msg), f2});
    }
    // A status copy is one flag for the user, whichever way it goes; the
    // row's action flag is the direction the filter chose.
    for (SyncChangeEntry& c : changed) {
        // The row stands for the folder the status is copied from, and its size is a fixed 1024,
        // not that of the message. An entry with neither flag set gives no row.
        if (c.to2) rows.push_back({2, 1, c.msg1, &c.to2, 1024, f1});
        if (c.to1) rows.push_back({5, 2, c.msg2, &c.to1, 1024, f2});
    }
    // Sorts by kind alone and is not stable, so the order of rows within one kind is unspecified.
    std::sort(rows.begin(), rows.end(), CompareRowKinds);
    return rows;
}

bool PreviewDifferences(mfldr_obj* f1, mfldr_obj* f2, std::vector<SyncDiffEntry>& only1,
                        std::vector<SyncDiffEntry>& only2, std::vector<SyncChangeEntry>& changed) {
    gui_print_status("Building difference list...");
    gui_print_status("Sorting difference list...");
    std::vector<SyncPreviewRow> rows = sync_preview_rows(f1, f2, only1, only2, changed);
    gui_print_status("");
    return gui_sync_preview(rows);
}

int SyncWithScenario(mfldr_obj* f1, mfldr_obj* f2, const SyncScenario* scenario, bool keep_alive) {
    if (!f1 || !f2 || !scenario) return -1;
    return RunScenario(f1, f2, *scenario, nullptr, keep_alive) ? 0 : -1;
}

bool RunScenario(mfldr_obj* f1, mfldr_obj* f2, const SyncScenario& scenario, void* /*frame*/,
                 bool keep_alive) {
    bool preview = scenario.PreviewHandling == SYNC_PREVIEW_ALWAYS;
    if (scenario.PreviewHandling != SYNC_PREVIEW_ALWAYS &&
        scenario.PreviewHandling != SYNC_PREVIEW_NEVER) {
        // Reached for every code other than always and never. A negative answer cancels before the
        // folders are compared and counts as success, 0 asks for the preview, and a positive one
        // runs without it.
        int answer = gui_sync_confirm(scenario);
        if (answer < 0) return true;
        preview = answer == 0;
    }
    std::vector<SyncDiffEntry> only1, only2;
    std::vector<SyncChangeEntry> changed;
    only1.reserve(32);
    only2.reserve(32);
    periodic_timer(false);
    if (keep_alive) StopKeepAlive();
    gui_wait_cursor(true);
    bool ok = sync_find_differences(f1, f2, only1, only2, changed);
    // Null arguments start the timer again for the connection already remembered; without one
    // nothing starts. It is running while the preview waits for the user, and is stopped again
    // before the update.
    if (keep_alive) StartKeepAlive(nullptr, nullptr);
    if (!ok) {
        gui_wait_cursor(false);
        periodic_timer(true);
        return false;
    }
    sync_filter_differences(f1, f2, only1, only2, changed, scenario);
    // Tested after the filter, so differences that the scenario ignores also count as nothing to
    // do.
    if (only1.empty() && only2.empty() && changed.empty()) {
        gui_bell();
        if (preview) {
            std::string text =
                "Based on scenario \"" + scenario.Name + "\", no action was required.";
            gui_message_box(MSG_INFO, text.c_str(), nullptr);
        }
    } else if (!preview || PreviewDifferences(f1, f2, only1, only2, changed)) {
        if (keep_alive) StopKeepAlive();
        ok = sync_update_folders(f1, f2, only1, only2, changed) && ok;
        if (keep_alive) StartKeepAlive(nullptr, nullptr);
        gui_bell();
    }
    gui_wait_cursor(false);
    periodic_timer(true);
    return ok;
}

void StartKeepAlive(void* connection, SyncNoopSender send_noop) {
    // A null connection keeps the remembered pair, which is how RunScenario resumes the timer. The
    // sender is taken only together with a connection.
    if (connection) {
        state().keep_alive_conn = connection;
        state().send_noop = send_noop;
    }
    if (state().keep_alive_conn) keep_alive_timer(60000);
}

void StopKeepAlive() {
    if (state().timer_on) keep_alive_timer(0);
}

void KeepAliveTimerProc() {
    // The timer is stopped while the NOOP is sent and then set again, so a slow answer can't bring
    // a second call on top, and the next minute counts from the end of this one.
    keep_alive_timer(0);
    if (state().keep_alive_conn && state().send_noop) state().send_noop(state().keep_alive_conn);
    keep_alive_timer(60000);
}
