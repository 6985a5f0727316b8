#pragma once
// User functions in the functions dialog: their names and bodies, and
// defining, removing and showing help for one.

#include <string>
#include <string_view>

#include "general/strvec.h"

[[nodiscard]] strvec uifunc_names(bool sorted);
// The body lines of `name`, each followed by `separator`; nothing when
// there is no such function.
[[nodiscard]] std::optional<std::string> uifunc_body(std::string_view name, std::string_view separator);
// Defines `name` with the lines of `body`; false after a report (an empty
// name, a name with a blank, an empty body, a body line that begins with
// "}", a body that does not load).
bool uifunc_define(std::string_view name, std::string_view body);
// Removes the function `name` with the function command, the name quoted
// as one word; false after a report (an empty name, or one no function can
// have, such as "*", which the command takes for every function).
bool uifunc_delete(std::string_view name);
void uifunc_help(std::string_view name);
