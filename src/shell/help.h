#pragma once
// Help and small services that many commands share: the help and about
// commands and the help of every command's "-?" option, the external
// editor, the folder title line, the listing of message-status bits and the
// bell.

#include <cstdint>
#include <string>
#include <vector>

#include "general/strvec.h"

struct msg_group;

// Flags of print_help and of the help system.
enum : uint32_t {
    HELP_NOTHING = 0x1,  // show nothing (the help system is only told of the topic)
    HELP_PROGRAM = 0x2,  // the program help, searched by keyword
    HELP_PAGED = 0x8,    // the command help; usage lines in the other pager type
    HELP_INDEX = 0x10,   // the program help, at its index
};

// The handler of the commands about and help.  Refused (-1) when standard
// input is not a terminal.  "about" shows "About This Program" from the
// program help ("about -?": the topic "about" of the command help).  "help"
// reads options up to the first word not beginning with "-": "-?" the topic
// "help", "-i" the program help, "-c" the program help showing nothing, "-t"
// the index; other options are ignored.  The words after the options, joined
// by single blanks, are the topic; without words the command's own name
// ("general" for an empty argument vector).  Returns 0.
int ov_help(int argc, strvec& argv, msg_group* group);

// The command help file: the variable cmd_help, else "command.hlp".
const char* command_help_file();

// Enters about and help into the command table.
void register_help_commands();

// Shows `topic` from the help system: with flags 0 or 8 the command help is
// searched by keyword, with HELP_INDEX the program help opens at its index,
// with HELP_NOTHING nothing is shown, otherwise the program help is searched
// by keyword.  Returns 1, also when the help system refuses.
int print_help(uint32_t flags, const std::string& topic, const char* help_file);

// Shows a command's usage lines, each followed by "\n".  Returns 0, or -1
// when the command's output or input is piped.  (The lines are printed as
// they are; `flags` will choose the pager's type.)
int print_help(uint32_t flags, const strvec& lines);

// Starts the external editor on `file` and waits for it.  The editor is
// `editor`, or when that is null or empty the variable visual, then the
// variable editor, then "vi"; the setting is split into words like a command
// line and the file is added as one more word, as it stands.  With `verbose`
// the program word is announced first.  Returns 0 when the editor ran and
// ended with status 0; -1 when the setting gives no program (reported), the
// program could not be started (reported) or it ended otherwise.
int run_editor(const char* file, const char* editor, bool verbose);

// Shows a folder title.  In terminal mode `title` is written as a line.  The
// title of the current folder (a null title) and the variable folder_title,
// a format of it, stand on the folder records; the window interface shows
// the title in its caption.  Until those exist nothing is shown for them.
void show_folder_title(const char* title);

// Prints the names of the set status bits of a message (" NEW", " SAVED",
// " REPLIED", " RESENT", " PRINTED", " DELETE", " PRESERVE", " UNREAD",
// " OLD", for the bits 0x1 to 0x100 in that order) and a newline; higher
// bits are not shown.  Returns -1.
int print_msg_flags(uint32_t bits);

// Rings the bell, unless the variable quiet lists the word "bell".
void ring_bell();
