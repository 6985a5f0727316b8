#pragma once
// Pipes to and from programs started by a command line.
//
// ov_popen runs a command line, which is the user's own (a configured
// command, a "|program" recipient the user wrote), through "sh -c", with
// either its standard output (mode "r") or its standard input ("w") on the
// stream it returns; ov_pclose waits for the program's end and returns its
// wait status.  Text taken from a message never belongs in such a line: a
// program that must see it gets it on its standard input, or as one word of
// an argument vector (compat/process.h).
//
// While a stream of mode "w" is open a program that stops reading does not
// end the engine: SIGPIPE is ignored until the last such stream is closed,
// and a write into it fails with EPIPE instead.  Programs started here get
// SIGPIPE with its default action.

#include <cstdio>
#include <string_view>

// Starts `command`.  Mode "r" or "w", optionally followed by "b" (which
// changes nothing); the stream is closed in programs started later.
// Returns null with errno set when the command is empty (EINVAL), the mode
// is none of these (EINVAL), the command's first word is a plain program
// name that find_program cannot find (its errno: ENOENT or EACCES), or no
// pipe or process can be made.  A first word that the shell reads itself
// (a built-in command, a keyword, an assignment, a quoted or expanded word)
// is left to the shell.
[[nodiscard]] FILE* ov_popen(std::string_view command, std::string_view mode);

// Closes a stream that ov_popen returned and waits for its program: the wait
// status (the exit code in the high byte: a program that exits 3 gives 768),
// or -1 with errno EINVAL for a stream that ov_popen did not return (or was
// closed already).  A stream of mode "w" is flushed first; a failed flush
// shows only in what the program received.
int ov_pclose(FILE* file);
