#pragma once
// Message templates in the templates dialog: the templates found in the
// directories of the variable templates, and the command lines that
// compose from one, edit one or start a new one.
//
// A template that cannot be written (one in a system directory) is edited
// as a copy in the first writable template directory; a copy that is
// already there is edited as it is, never overwritten.
//
// A template's name is a file name of its directory: a name the user gives
// that holds "/", or is "." or "..", is refused with a warning.

#include <optional>
#include <string>
#include <string_view>

#include "general/strvec.h"

// The base names of the templates, sorted, each once.
[[nodiscard]] strvec uitempl_names();
// The full path of the template `name` (the first directory that has it).
[[nodiscard]] std::optional<std::string> uitempl_path(std::string_view name);
// The first writable directory of templates (expanded); reported when none.
[[nodiscard]] std::optional<std::string> uitempl_dir();
// Copies the template at `path` into the template directory as `name`;
// the copy's path.  An existing file of that name is left as it is and its
// path returned.
[[nodiscard]] std::optional<std::string> uitempl_copy(const std::string& path, std::string_view name);

// Composes from the template `name`: its file, the one uitempl_path
// finds, is the one the message starts from.
bool uitempl_compose(std::string_view name);
bool uitempl_edit(std::string_view name);
// Starts a new template named `name` (asked for when empty).
bool uitempl_new(std::string_view name);
