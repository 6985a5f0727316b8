#pragma once
// Assigning to option lists: the assignment words of set and its kin, the
// store with its "=", "+=" and "-=" modes, removal, and the access check
// that keeps read-only and administrator variables safe.
//
// For set_options every store and removal also runs the variable's side
// effects (shell/var_effects.h) and then the callbacks registered on its
// name (event class CB_VARIABLE: event 1 with the new value after a set,
// event 2 with null after an unset).  The descriptions of shell/var_desc.h
// say which variables are multi-valued, read-only or administrator ones; a
// variable without a description is a plain one that anyone may set.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "general/strvec.h"
#include "shell/option_list.h"

struct VariableInfo;

// Performs every assignment of the words, in order.  A word "name=value"
// assigns value (with nothing after the "=", the next word is the value);
// a word followed by "=", "+=" or "-=" and a value assigns, adds or removes;
// any other word sets the name with an empty value.  In set_options the
// names of the help-file and window-size families stand for the variable
// they name (tool_help, motif_help, olit_help and vesk_help for gui_help,
// filec for complete, hdr_format for summary_fmt, title for folder_title,
// crt_win for message_lines, msg_win for compose_lines, screen_win for
// summary_lines); compose_state goes to the composition hook and is not
// stored, and ends the words.
//
// A value given by a data word is stored as data (Option::data), and an
// addition of data makes the whole value data.  A data word never names
// what it assigns, and is never "=", "+=" or "-=": in the place of a name
// it is refused (reported, 36102) and ends the words.  Of a word
// "name=value" only the text before its data (Word::data_at) can be the
// name.
//
// Returns 1 when the words are empty or the last assignment was an
// addition; 0 when all were done; -1 when a store failed (the words after
// it are not done), a word began with "=" (reported, 27127), a name was a
// computed read-only variable (reported, 27128) or was data.  Assignments
// before a failing one stay.
[[nodiscard]] int option_assign(OptionListId list, std::span<const Word> argv);
[[nodiscard]] int option_assign(OptionListId list, std::initializer_list<Word> argv);

// set_checked: option_assign, but each name must pass check_var_access
// before it is stored; the first refused name ends the words, and neither it
// nor the words after it are stored.  Returns -1 after a refusal, else what
// option_assign returns.
[[nodiscard]] int set_checked(OptionListId list, std::span<const Word> argv);

// The store itself: mode 0 replaces, +1 adds, -1 removes.  For a
// multi-valued variable (multivalue or singlevalue; for singlevalue an
// addition replaces) the value is a word list separated by commas and
// blanks: a word is added when it is not there yet (compared without regard
// to ASCII case) and removed when it is, the list is stored joined by ","
// and a list left empty removes the variable.  For any other variable an
// addition appends the text; a removal is refused (27126).  Returns 0, or
// -1 when refused or when the side effects undid the store.  With `data`
// the value stored is data (an addition of data makes the whole value data;
// a replacement by text that is not data makes it ordinary again).
[[nodiscard]] int add_option(OptionListId list, std::string_view name, std::string_view value,
                             int mode, bool data = false);

// set_options: assigns {name, op, value}, or the bare name when `value` is
// nothing.  op is "=", "+=" or "-=".  Returns what option_assign returns.
[[nodiscard]] int set_var(std::string_view name, std::string_view op = "=",
                          std::optional<std::string_view> value = std::nullopt);
// set_var of a value that is data (made from a message's text).
[[nodiscard]] int set_data_var(std::string_view name, std::string_view value);
[[nodiscard]] int set_var_num(std::string_view name, std::string_view op, long number);
// set_var after check_var_access; -1 when refused.
[[nodiscard]] int set_var_checked(std::string_view name, std::string_view op,
                                  std::optional<std::string_view> value);

// Removes `name` from the list.  In set_options the side effects may keep
// the variable.  1 when removed, 0 when absent, kept or empty.
[[nodiscard]] int unset_var(OptionListId list, std::string_view name);

// unset_var after check_var_access.  A permanent variable with a stored
// default is set back to it (result 1).  1 removed or restored, 0 absent or
// kept, -1 refused by the check.
[[nodiscard]] int unset_var_checked(OptionListId list, std::string_view name);

// Whether `name` (up to an "=") may be changed in the list.  Only
// set_options has rules: a readonly variable is refused, and an admin one
// unless the engine is privileged (while system.rc is read).  A refusal is
// reported (27357) when the variable warning is set.  With `info`, the
// description found (if any) is stored there.
[[nodiscard]] bool check_var_access(OptionListId list, std::string_view name,
                                    VariableInfo** info = nullptr);

// Sets and removes a variable of the process environment.  0, or -1 for an
// empty name.  Pointers that get_var returned for the environment may be
// left dangling.
int set_env(std::string_view name, std::string_view value);
int unset_env(std::string_view name);
