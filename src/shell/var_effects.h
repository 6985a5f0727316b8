#pragma once
// The engine state that follows variables, and what setting or unsetting a
// particular variable does beyond storing it.
//
// Three steps run for a variable of set_options (shell/var_assign.h calls
// them; nothing here stores or removes a variable):
//   - set_side_effects, right after a value is stored; it may rewrite the
//     stored value (wrapcolumn, folder_type, complete, alternates and the
//     help files) and may fail, which undoes the store;
//   - unset_side_effects, before a set variable is removed; it may keep it;
//   - follow_variable, after either, before the registered callbacks: the
//     engine flag bits, the numeric and text bindings, the environment
//     exports and the hand-offs to other subsystems (shell/var_hooks.h).
//
// Numbers in values are read as atoi reads them (leading blanks, a sign and
// digits; 0 when there are none), in 64 bits, and every result is clamped
// to its range: no value wraps.

#include <cstdint>
#include <string>
#include <string_view>

#include "general/strvec.h"
#include "shell/option_list.h"

struct VarWords {
    int crt_lines = 24;         // terminal page length (crt)
    int screen_lines = 18;      // summary screen length (screen)
    int wrap_column = 0;        // wrapcolumn
    int history_size = 1;       // history
    int folder_type = 8;        // new folders: 8 "standard", 24 "delimited"
    int complete_key = 0;       // complete: the completion key
    int list_complete_key = 0;  //           and the key that lists completions
    std::string summary_fmt = "%22n %M %-2N %T (%l) %.23s";
    strvec alternates_list;   // the user's other addresses, in stored form
    strvec known_hosts_list;  // known_hosts
    strvec host_names;        // hostname
    std::string gui_help_file;
    std::string cmd_help_file;
    std::string function_help_file;

    // Numeric bindings: the engine word and the variable it follows.
    int32_t pop_timeout = 0;  // seconds between POP checks (the value is in minutes)
    int32_t timeout = 30;     // seconds between mail checks
    int32_t intr_level = -1;
    int32_t index_size = -1;
    int32_t expire_cache = 0;
    int32_t autosave_count = 100;

    // Text bindings: the value while the variable is set, else the default.
    std::string prompt = "Msg %m of %t: ";
    std::string escape = "~";
    std::string msg_separator = "\1\1\1\1\n";
};

// The engine words of the running engine.
VarWords& var_words();

// Runs the side effects of setting `option` (of set_options), whose value
// was just stored.  Returns 0, or negative when the store must be undone.
int set_side_effects(Option& option);

// Runs the side effects of unsetting `name`, which is set.  False when the
// variable must stay (the user kept "connected" when asked).
bool unset_side_effects(std::string_view name);

// Brings the engine state in line with a variable after event 1 (set, with
// the new value) or 2 (unset, value null).
void follow_variable(std::string_view name, int event, const char* value);

// Rebuilds the alternates list from user-given names: "*name" as it stands,
// "!path" the path reversed, an address with "@" in path form reversed, and
// any other name a host where the user has the same login.
void alternates_store(const strvec& names);

// The alternates list in readable form, one entry per name.
[[nodiscard]] strvec alternates_readable();

// The leading decimal number of `text`, as atoi reads it, saturated to 64
// bits; 0 when there is none.
[[nodiscard]] int64_t value_number(std::string_view text);
