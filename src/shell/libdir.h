#pragma once
// Finding the library directory (system.rc, variable, the message catalogue,
// the help files).

#include <string>

// The directory of the running program, without a trailing "/".
std::string program_directory();

// The first of: `option` (given with -L), $OVLIB, <program dir>/lib,
// <program dir>/../share/orvex, /usr/share/orvex, that is a directory.
// Empty when none is.
std::string locate_library_dir(const std::string& option);
