#pragma once
// How the dialogs' support runs what it builds: one command line, every
// value in it quoted as one word.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct msg_group;

// `text` quoted as one word of a command line (nothing for an empty text).
[[nodiscard]] std::string ui_word(std::string_view text);

// The text of a word written by ui_word: quotes removed, a backslash
// outside quotes making the character after it plain.
[[nodiscard]] std::string ui_unword(std::string_view text);

// Runs `line` as a command line of the windows: in the current window
// when the windows run (the front end's window_cmd_line; flag 0x1 of
// `flags`: without bringing the windows up to date afterwards), else as it
// stands.  The status of the line.
int gui_cmd_line(std::string_view line, uint32_t flags = 0);

// Runs `line` on `group` (null: the current folder's messages, as
// cmd_line takes it) with the window's call as a boundary: nothing raised
// inside gets past it into the toolkit.  A named error that left the line
// is reported (26598) and gives -1; a jump back to the recovery point gives
// -1 (the signal that caused it was told where it was acted on); a request
// to end the program (quit, a fatal error, a terminating signal) ends it
// from here, after the line is done, through cleanup_and_exit and the
// front end's exit; a front end whose exit unwinds back (ov_exit_unwind,
// shell/exit.h) gets -1 here, and so does an unwinding end from inside.
int ui_guarded_cmd_line(std::string_view line, msg_group* group);

// The same boundary around any `command` the windows run from their event
// loop (a timer's work, a window's command line): its status, or -1 as
// above.
int ui_command_boundary(const std::function<int()>& command);
