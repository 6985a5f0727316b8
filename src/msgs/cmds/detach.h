#pragma once
// The detach command and the extraction of parts into files.
//
// A message's parts are those of msgs/msg_parts.h, numbered from 1: the
// leaves of a MIME message's tree in the order a walk meets them.  A part is
// written through the decoder of its encoding (msgs/coder_prog.h) into a
// file; without a file named by the user, the file is in the detach
// directory, under the part's name made safe (msgs/part_class.h
// part_file_name), or a name made up from the message and part numbers.
// A name from a message never leads out of the detach directory, and no
// file is written through a symbolic link found there.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "general/strvec.h"

struct attach_rec;
struct msg_group;

// The detach directory: the variable detach_dir (default "detach.dir")
// relative to the folder directory "+", which is made when missing.  When
// that name cannot be expanded, "detach.dir" is tried.  The directory is
// made private (mode 0700) when missing; an existing one must be a
// directory of the user's own that no one else may write into.  When none
// can be had, the private temporary directory serves (reported).  Kept
// until clear_detach_dir; nothing when not even a temporary directory can
// be had.
[[nodiscard]] std::optional<std::string> get_detach_dir();
void clear_detach_dir();

// The part of number `number` (from 1), or else the first whose file's
// last component, or else whose name, is `name`; null when none.
[[nodiscard]] attach_rec* find_part(const std::vector<attach_rec*>& parts, int number,
                                    std::string_view name);

// Flags of detach_part.
enum : uint32_t {
    DETACH_DISPLAY = 0x1,  // show the part with the viewer of its type
    DETACH_KEEP = 0x2,     // a lasting extraction (not a temporary file)
    DETACH_ALL = 0x4,      // every part of the message, from 1
    DETACH_FORCE = 0x8,    // write over an existing file without asking
};

// Extracts part `number` (or the part named `name`) of message `msg`
// (0-based) of the current folder into `target` (empty: the detach
// directory; a directory: the part's safe name inside it), decoding it with
// `encoding` (empty: the part's own; "none": none) and, with DETACH_DISPLAY,
// showing it with the viewer of `type` (empty: the part's).  A part whose
// decoder is missing or refused is written as it stands, with a notice.
// An existing file is written over only when the user agrees, but a
// temporary file of a part without a name of its own; a part already in
// the file is not written again.  Returns 0, or -1 after a report (no such
// part, a file that cannot be written, a failed decoder, a cancelled
// question).
int detach_part(int msg, int number, std::string_view name, std::string_view target,
                std::string_view encoding, std::string_view type, uint32_t flags);

// The listing of parts: a heading and one line per part with its number,
// file name, type, encoding, decoded size and description.
[[nodiscard]] std::vector<std::string> list_parts(const std::vector<attach_rec*>& parts, int msg);

// Sets the variable `var` to an item of a part: "encoding", "type",
// "size" (decoded), "description", "name", "pruning" ("to-be-deleted",
// "gone" or "none").  -1 after a report for another item.
int part_info(attach_rec& part, int msg, std::string_view var, std::string_view item);
// Sets the variable to " 1 2 ... n" for the n parts (empty for none).
int parts_list_info(const std::vector<attach_rec*>& parts, std::string_view var);

// The detach command: "detach [options] [message list] [target]".
// Options (long, or by their letter): -all (a), -code and -encoding word
// (c, e; "?" lists the encodings), -delete (D), -display (d), -info item
// variable (I), -interactive (i, refused), -list (l), -name word (n),
// -part number (p), -rehash and -reset (r: reload the attachment types),
// -temporary (T), -type and -use word (t, u; "?" lists the types),
// -undelete (U).  Without words it lists the parts of the current
// message.  Only the first message of the list is used (after a question
// when there are more).
int ov_detach(int argc, strvec& argv, msg_group* group);

// Enters detach into the command table and lets engine command lines of
// viewers run (msgs/coder_prog.h).
void register_detach_commands();
void install_detach_seams();
