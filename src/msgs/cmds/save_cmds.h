#pragma once
// Saving, copying and writing messages: the commands save (s), copy (co)
// and write (w), one handler for the three.
//
// "save [-a|-A|-s|-S] [-f] [-p size] [-q] [!] [list] [file]" adds the
// listed messages (default: the current one) to the file (default: the
// mbox, "&"), whole and with rebuilt status lines, and marks them saved;
// copy does the same without marking them; write adds their bodies only
// and needs a file.  "-f" or "!" replaces the file's contents instead;
// "-s"/"-a" write each message to a file of its own in the directory given
// (default: the current one), named after its subject (as it reads, its
// encoded words decoded) or author, "-S"/"-A" all to one file named after
// the first message's; "-p size" leaves out parts above size bytes; "-q"
// prints nothing and asks nothing.  The closing report names the file, or
// when the messages went to several, their count and the directory.
//
// Every append goes through msgs/mbox_append.h: it holds the mailbox lock,
// escapes body lines beginning "From " when the target is a mailbox, and a
// failed copy takes back what it wrote of that message, so the file is left
// as it was before it.  A file name made from a subject or author is a base
// name only: any character but letters, digits and ".,@#$%-+=" becomes
// "_", a name longer than one path component may be (NAME_MAX) is cut to
// that length, and a name of dots alone, or beginning with a dot, is made
// safe by "_" in place of its first dot.  So is the part of a target word that is
// text from a message ("+$[%s]" names a file of the folder directory,
// "$[%s]" one of the current directory), never a path elsewhere.

#include <string>
#include <string_view>

#include "general/strvec.h"

struct msg_group;

// The file name "-s" or "-a" makes of a subject or an author's address
// text, as described above; "tmp" when nothing is left.
[[nodiscard]] std::string safe_file_name(std::string_view text);

// The name a command's target word gives: an ordinary word as it stands
// (without one leading backslash), the data of a data word made one base
// name by safe_file_name after the user's own text before it.
[[nodiscard]] std::string target_file_name(const Word& word);

// save, copy and write.  0 when every message was copied, -1 after a
// report or when the last copy failed.
int ov_save(int argc, strvec& argv, msg_group* group);

// Enters the commands into the command table.
void register_save_commands();
