#pragma once
// Programs the engine starts under the windows, and the room on disk for
// the files it is about to write.

#include <cstdint>
#include <string>
#include <vector>

#include "general/strvec.h"
#include "shell/front_end.h"

// FrontEnd::exec_program of the windows.  A first word "sh" is passed
// over; then one option may follow: "-hide", "-iconic" (the window system
// has no way to ask a program for either; they are taken and the program
// starts as it will) or "-wait".  The next word names the program (found on
// PATH) and it and the words after it are its argument vector, each word
// one argument as it stands: nothing is joined into a line or read again by
// a shell.  Without "-wait" the program runs beside the windows and its end
// is not waited for (nothing of it is left behind when it ends); with it
// the wait cursor is up until the program ends, while the windows go on
// painting (the front end's blocking hook, user input held back).
//
// Returns 0 when the program started; otherwise reports "Can't execute
// \"%s\", error %d" with the words and the system's error number at the
// plain level (error 2, ENOENT, with an empty name when no program word is
// given) and returns -1.
int window_exec_program(const strvec& words);

// FrontEnd::check_disk_space of the windows: true when every file fits.
// A file's room is the free space of the file system of its directory
// (statvfs; the directory "." for a name without one) plus what the file
// holds now, which it gives back when it is written again; a file that does
// not exist yet holds 0.  A directory whose free space cannot be read
// fails.  Two files on one file system (the same st_dev) must fit
// together: the free space plus both sizes at least both needs.
bool window_check_disk_space(const std::vector<DiskNeed>& needs);
