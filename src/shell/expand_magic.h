#pragma once
// The read-only variables: values the engine computes when they are asked
// for instead of storing them (status, output, argc, is_gui, version, ...),
// and the lookup of a name that every "$" reference goes through.
//
// The computed names come first, so a stored variable of the same name can
// never shadow one.  Values that subsystems above keep (the current folder,
// the selection, the compositions) come through the variables' hooks
// (shell/var_hooks.h); without them those names have no value, or an empty
// list.

#include <optional>
#include <string>
#include <string_view>

// The value of the read-only variable `name`, or nothing when the name is
// none of them or has no value now (argc, argv and input outside a user
// function; thisfolder with no folder open; hdrs_only when no headers-only
// start was asked for):
//   status          the last command's status, in decimal
//   output          the text of the messages the last command left
//   argc, argv,     the current user-function frame: its argument count
//   input           (its name included), its arguments joined by blanks,
//                   its piped message list
//   is_gui, istool,
//   is_mswin        "1" while the engine runs for the windows (a kind
//                   other than the terminal, the start-up files included), else "0"
//   is_fullscreen,
//   iscurses        "1" while the full-screen mode is on, else "0"
//   is_shell        "1" in the interactive shell, else "0"
//   is_sending      "1" in the command-line send mode, else "0"
//   redirect        "1" when standard input is a character device, else "0"
//   is_vesk, is_mac "0"
//   version         the product's version, long version and build date
//   thisfolder, openfolders, selected, compositions, message_state,
//   main_state, compose_state, hdrs_only: through the hook computed_var.
[[nodiscard]] std::optional<std::string> get_magic_var(std::string_view name);

// The value a reference to `name` reads: get_magic_var when it gives one,
// else the stored variable, which falls back to the environment (get_var).
// Nothing when the name has no value.
[[nodiscard]] std::optional<std::string> var_lookup(std::string_view name);

// Whether the value a reference to `name` reads is data: a stored variable
// set from data, or argv of a call whose arguments hold data.  The computed
// names are otherwise never data, and neither is the environment.
[[nodiscard]] bool var_holds_data(std::string_view name);

// Makes get_magic_var the variables' hook of computed names, so that set
// refuses them and the descriptions' defaults can test them.
void install_magic_vars();
