#pragma once
// Option lists: the seven lists of (name, value) pairs that hold every named
// setting of the engine, and the read of a variable.
//
// Each list holds a name at most once and finds it with one hash probe.  The
// lists are part of the engine record (general/engine_record.h), so a fresh
// record starts with seven empty lists.  Names compare with case.  Every
// list but my_hdr_list is walked in name order (byte order, capitals before
// small letters); my_hdr_list is walked in the order in which its names were
// first added.
//
// Assigning (with the "=", "+=" and "-=" forms, side effects and callbacks)
// is shell/var_assign.h; this unit only stores.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "general/strvec.h"

enum class OptionListId : uint8_t {
    set_options,  // the variables of set
    alias_list,   // address aliases (alias, expand)
    cmd_list,     // cmd definitions
    ignore_list,  // header names of ignore
    retain_list,  // header names of retain
    my_hdr_list,  // header lines of my_hdr, in insertion order
    filter_list,  // filter definitions
};
inline constexpr size_t option_list_count = 7;

// One setting.  The list owns it; the address stays valid until the name is
// removed from its list or the engine record is dropped.
struct Option {
    std::string name;
    std::string value;  // never absent: a setting without a value holds ""
    // The value was made from data (a message's or a folder's text): a
    // reference to it is data again (shell/expand.h).
    bool data = false;
};

// The option of `name`, or null.  No environment fallback.
[[nodiscard]] Option* find_option(OptionListId list, std::string_view name);

// Adds a new option (the name must not be in the list yet) and returns it.
Option& option_list_add(OptionListId list, std::string_view name, std::string_view value);

// Removes the option of `name`.  True when it was there.  The engine's
// command-in-progress bit is held while the list changes, so the windows'
// timer cannot run engine work in the middle of it.
bool option_remove(OptionListId list, std::string_view name);

// The options of the list in its order (see above).  The pointers are
// borrowed; any change to the list may leave them dangling.
[[nodiscard]] std::vector<const Option*> option_list_entries(OptionListId list);

// The names and values of the list in its order, as two vectors of the same
// length (what the saved-options snapshot keeps).
struct OptionListVecs {
    strvec names;
    strvec values;
};
[[nodiscard]] OptionListVecs option_list_vecs(OptionListId list);

[[nodiscard]] size_t option_list_size(OptionListId list);

// The value of `name` in the list, or null when it is not there.  A name in
// set_options that is not set falls back to the process environment: the
// first entry whose name equals `name` without regard to ASCII case gives
// its value.  Other lists have no fallback.
//
// The text is borrowed: a stored value stays valid until the option is
// assigned again or removed; an environment value until the environment
// entry changes.  Callers that keep it copy it.
[[nodiscard]] const char* get_var(OptionListId list, std::string_view name);

// get_var on set_options.
[[nodiscard]] const char* get_var(std::string_view name);

// The environment value of `name` (compared without regard to ASCII case),
// or null.
[[nodiscard]] const char* env_lookup_nocase(std::string_view name);

// Shows the list, one line per option in list order: the name, and when the
// value is not empty five blanks, a tab and the value; then a line end.
void print_option_list(OptionListId list);

// True when the variable `name` of set_options is set with an empty value,
// or when its value, read as words separated by commas and blanks, holds
// `word` (compared without regard to ASCII case).  The environment stands in
// for an unset variable as in get_var.
[[nodiscard]] bool var_has_word(std::string_view name, std::string_view word);
