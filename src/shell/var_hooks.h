#pragma once
// What the variables need of subsystems that stand above the command
// language, or are not there yet: each is a hook in the engine record that
// its owner installs when it starts.  A hook left empty means the subsystem
// is not there, and the variables do without it as each field says.
//
// The hooks live in the engine record, so a fresh record has none: a test
// that needs one installs it after the reset.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "general/strvec.h"
#include "shell/option_list.h"

struct msg_group;

struct VarHooks {
    // The value of a computed read-only variable (is_gui, status, version,
    // ...), or nothing when the name is none of them.  Empty: no name is one.
    std::function<std::optional<std::string>(std::string_view name)> magic_var;

    // The composition subsystem's side of the variable compose_state, which
    // is never stored: the value and the mode of the assignment (0 "=",
    // +1 "+=", -1 "-=").  Empty: the assignment does nothing.
    std::function<void(std::string_view value, int mode)> compose_state;

    // The command history's size follows the variable history: called with
    // the new size whenever it changes.  Empty: the size is only kept in
    // var_words().history_size.
    std::function<void(int size)> history_size;

    // Clears the hidden marks of every message of every open folder (the
    // variables hidden and show_deleted).  Empty: there are no folders.
    std::function<void()> clear_hidden_marks;

    // Hands the charset of text parts to the MIME code (textpart_charset);
    // null when the variable was unset.  Empty: there is no MIME code.
    std::function<void(const char* charset)> textpart_charset;

    // Expands the prefixes of a file name ("~", "+", ...): the path, or
    // nothing with a reason in `error`.  Empty: the name stands as written.
    std::function<std::optional<std::string>(std::string_view name, std::string& error)>
        expand_path;

    // Rewrites an address list into its normal form (alias definitions).
    // Empty: the list is kept as written.
    std::function<std::string(std::string_view list)> normalize_address_list;

    // The address list with its aliases expanded, or nothing (expand).
    // Empty: nothing is expanded.
    std::function<std::optional<std::string>(std::string_view list)> expand_aliases;

    // The text of a message set, as a message list ("1-3,5"), or nothing
    // when it cannot be made (a message list piped into set).  Empty: no set
    // holds messages, and the text is empty.
    std::function<std::optional<std::string>(msg_group* group)> msg_group_text;

    // "set -" and "set --": replaces the current user-function frame by one
    // whose arguments are `words` (the first word, "-" or "--", becomes the
    // function's name).  Empty: there are no user functions; nothing happens.
    std::function<void(strvec words)> replace_positional;

    // The computed read-only variables that subsystems above keep:
    // thisfolder, openfolders, selected, compositions, message_state,
    // main_state, compose_state and hdrs_only.  The value, or nothing when
    // the variable has none now.  Empty: no folder, selection, composition
    // or headers-only start exists, so the lists are empty and the rest
    // have no value.
    std::function<std::optional<std::string>(std::string_view name)> computed_var;

    // A header-summary format ("%s", "%22n ...") expanded for the current
    // message, for the references $%fmt and $[fmt]; nothing when there is
    // no current message.  Empty: there are no messages.
    std::function<std::optional<std::string>(std::string_view format)> message_format;

    // A folder-status format expanded for the current folder, for the
    // reference $(fmt) (its "\n" and "\t" already turned into a line end and
    // a tab); nothing when there is no current folder.  Empty: there are no
    // folders, and only a format without "%" has a value (its text).
    std::function<std::optional<std::string>(std::string_view format)> folder_format;

    // The user's login name.  Empty: the variable user (or, unset, the
    // environment's USER) stands in.
    std::function<std::string()> login_name;

    // The library directory, for the library's help files.  Set with the
    // variable descriptions until the initialisation keeps its own.
    std::string library_dir;
};

// The hooks of the running engine.
VarHooks& var_hooks();

// The value of a computed read-only variable through the hook, or nothing.
[[nodiscard]] std::optional<std::string> magic_var_value(std::string_view name);

// The login name through the hook, or its stand-in.
[[nodiscard]] std::string var_login_name();
