#pragma once
// The window layer's part of the program's state: what the windows and
// dialogs share between instances.  One record, part of the engine record
// (general/engine_record.h), so ov_state_reset() gives tests a fresh one.

#include <array>
#include <functional>
#include <string>

#include "msgs/folder/summary_layout.h"
#include "platform/qt/native.h"

class OSummaries;

struct WindowsState {
    // The summaries' column list: parsed from ext_summary_fmt by the
    // summaries pane, shown and edited by the column header bar, which
    // writes it back to ext_summary_fmt after every edit.
    ExtsummList summary_columns;
    // Set by the first update of a summaries pane that found messages to
    // list: the columns are laid out again then, once the list has its
    // final width.
    bool summaries_listed = false;
    // The summaries pane that shows a folder's rows while it loads (the
    // last one made; null when it is gone).
    OSummaries* loading_pane = nullptr;

    // The compose windows that hold a composition: one slot each (its
    // title is Compose and the slot's number from 1), at most five.
    std::array<bool, 5> compose_slots{};
    int compose_active = 0;
    // The share (percent) of the attachment row in a compose window's
    // header area: 30 once a compose window was made while
    // alternate_compose was set, for every later one too.
    int compose_attach_share = 45;
    // Asks the Close Options question over `owner`: 0 discard the letter,
    // 1 send it, 2 cancel.  Empty: the Close Options dialog asks.
    std::function<int(NativeWnd owner)> close_options;
    // The directories of the folders last chosen in the Open Mail Folder
    // and Remove Mail Folder dialogs: where each starts next time.
    std::string last_open_folder_dir;
    std::string last_remove_folder_dir;
};

WindowsState& windows_state();

// The shared column list (windows_state().summary_columns).
inline ExtsummList& summary_columns() { return windows_state().summary_columns; }
