#pragma once
// Handing listed messages to something else: edit (and v) runs the editor
// on a copy of each message and takes the edited text back; pipe (and Pipe)
// sends the messages into a program.

#include <string>
#include <string_view>

#include "general/strvec.h"

struct msg_group;

// edit [list]  and  v [list].
//
// Each listed message is copied to a private temporary file and the editor
// is run on it: for v (and in the windows) the variable visual, else
// editor, else "vi"; for edit the variable editor, else "vi".  The setting
// is the user's own command line, split into words; the file is one more
// word.  The edited file replaces the message only when the editor ended
// with status 0 and the file reads back as one message; otherwise the
// message stays as it was and the user is told (26704).  A message with
// parts that are not plain text (26699) or one being worked on (26700) is
// passed over.  Refused: while start-up files are read, with no current
// folder (26697), in a read-only folder (26698).  0, or -1.
int ov_edit(int argc, strvec& argv, msg_group* group);

// pipe [-q] [-p marker] [list] command ...  and  Pipe (bodies only).
//
// The listed messages (all headers unless alwaysignore holds "pipe") go to
// the command's standard input, one after another.  The words of the
// command are the program's argument vector, each handed on as it stands;
// a command given as one word is the user's own command line, read by the
// shell.  A word that holds text taken from a message is always one
// argument, never read by the shell.  No command is refused (26708): a message is never run as a
// program.  A deleted message is asked about unless show_deleted is set or
// the engine is not interactive.  0, or -1 when a message could not be
// copied or the command failed.
//
// Called under another name (the interpreter's fallback for a word that is
// no command while messages are piped into it), the whole vector is the
// program and its arguments.
int ov_pipe(int argc, strvec& argv, msg_group* group);

// `word` quoted for the shell so that it stays exactly one argument.
[[nodiscard]] std::string shell_quote(std::string_view word);

// Enters edit, v, pipe and Pipe into the command table.
void register_edit_pipe_commands();
