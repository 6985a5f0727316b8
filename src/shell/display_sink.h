#pragma once
// The display sink: the one way text reaches the user's terminal.
//
// Text from a message, a file name or a variable may hold bytes a terminal
// acts on (a clearing of the screen, a new window title, a write to the
// clipboard).  Everything the engine shows passes through here and arrives
// rendered as general/display_render.h says: every character is then one the
// terminal prints.
//
// Where the engine's output goes to a file or a pipe (the console redirected,
// save, copy, write, pipe) it stays byte for byte: display_text renders only
// for a stream that is a terminal.  A pager program gets rendered text
// whatever its output: it exists to show the text on the terminal.  The
// lines of message listings are made for the screen and are rendered before
// their fields are cut (msgs/folder/summary.h), wherever they go.

#include <string_view>

#include "general/display_render.h"

// The streams of the console.
enum class DisplayStream { out, err };

// Whether a stream of the console is a terminal the user reads.  The
// terminal front end knows and sets the test when it starts; until then
// every text is taken for a terminal's and rendered, the safe side.
using DisplayTerminalTest = bool (*)(DisplayStream stream);
void display_set_terminal_test(DisplayTerminalTest test);

// Writes `text` to standard output or standard error and flushes it: rendered
// when the stream is a terminal, byte for byte otherwise.  Standard output is
// flushed before anything goes to standard error, so the two keep their order.
void display_text(DisplayStream stream, std::string_view text);

// Writes text the engine put together itself, unchanged: its own terminal
// controls (the bell, the erasing of a prompt, the line editor's cursor
// moves) and text in them that was rendered where it came from.  Never for
// text that has not passed display_render.
void display_controls(DisplayStream stream, std::string_view controls);
