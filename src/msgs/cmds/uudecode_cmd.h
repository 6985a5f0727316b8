#pragma once
// The command uudecode: the uuencoded files of messages written out.
//
// "uudecode [-f var] [-p n] [list]" decodes every file between a "begin"
// and an "end" line of the listed messages (default: the current one), or
// with "-p n" only the n-th met (1 the first), into the directory of the
// variable detach_dir (default: the current directory).  The name on the
// "begin" line comes from the message and is made safe as detach makes a
// part's name (msgs/part_class.h part_file_name: its base name, control
// bytes and the characters a shell reads specially as "_", a
// leading dot as "_"); a name with nothing left becomes "data", and a file
// that exists already is never written over or added to (the command
// stops with a report).  A decoded AppleSingle or MacBinary file is
// replaced by its data fork under its Macintosh name (msgs/mac_files.h).
// With "-f var" the variable gets the names written, separated by blanks.

#include <string>
#include <string_view>

#include "general/strvec.h"

struct msg_group;

// The file name a "begin" line's name gives, as described above.
[[nodiscard]] std::string uu_output_name(std::string_view begin_name);

// uudecode.  0, or -1 when a list was bad or a file could not be written.
int ov_uudecode(int argc, strvec& argv, msg_group* group);
