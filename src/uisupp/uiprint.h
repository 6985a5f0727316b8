#pragma once
// The print dialog and the preference actions: an lpr command line from
// the dialog's choices, and saveopts or source of the file the user names.

#include <cstdint>
#include <optional>
#include <string>

#include "general/strvec.h"

inline constexpr uint32_t PRINT_ONE_JOB = 0x1;

struct PrintOptions {
    std::optional<std::string> printer;
    std::optional<std::string> command;
    uint32_t options = 0;
    int header_mode = 1;  // 0 all headers, 1 as displayed, 2 none
};

// The value of print_cmd, or nothing; `how`, when given, receives the
// dialog's description of how printing works.
[[nodiscard]] std::optional<std::string> uiprint_command(std::string* how);
// The printers to choose from (the variable printer; "lp" when unset).
[[nodiscard]] strvec uiprint_printers();
// True when the messages are printed without their headers by default.
[[nodiscard]] bool uiprint_ignores_headers();
[[nodiscard]] std::string uiprint_line(const PrintOptions& o);
bool uiprint_run(const PrintOptions& o);

// Saves (save) or loads the preferences.  When oync_options holds "prefs"
// and the engine is connected (and not through UUCP), the user is first
// asked whether to use the mail host: yes stores or fetches them there
// (true when that succeeded; a failure has shown its message), cancel
// gives false, no goes on with a file.  The file is one the user names,
// the user's start-up file proposed; true when saveopts or source ran
// with status 0.
bool ui_prefs(bool save);
