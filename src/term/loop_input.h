#pragma once
// The terminal command loop's side of its input: the refresh before each
// prompt, the prompt, the end of input and the empty line.  The loop itself
// (term/command_loop.h) reads the lines and runs them; its hooks into the
// subsystems above are shell/loop_hooks.h.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/loop_hooks.h"

// Called as the loop starts: the count of ends of input that ignoreeof may
// pass over begins at 100.
void loop_start();

// The refresh step before a prompt; nothing while EF_NO_REFRESH is set.  An
// error raised by it is reported as the loop reports one that stops a line.
void loop_refresh();

// The prompt: the format of the variable prompt ("Msg %m of %t: " when it
// is unset) expanded.  Until the folders expand it (the format_prompt hook)
// it is expanded for an empty folder: %m, %t, %n, %u and %d give 0, %F and
// %f the name of no folder, "%$" followed by a variable name ("%$name" or
// "%${name}") that variable's value (nothing when it is unset), "%%" and a
// "%" before any other character that character, except that a "%" before
// a date letter (D M N T W Y y) stays as written with its letters; a line
// end or carriage return gives a line end, a tab blanks up to the next
// multiple of 8 columns (8 at a multiple), a backslash the character after
// it.
[[nodiscard]] std::string loop_prompt();

// What the loop does at an end of input.
enum class EndOfInput {
    read_again,  // prompt and read again
    run,         // run `line` as if it had been typed
    quit,        // call the quit handler (loop_quit)
};
struct EndOfInputStep {
    EndOfInput action;
    std::string line;
};

// Decides about an end of input.  On a terminal with the variable ignoreeof
// set, up to 99 ends in a row are passed over (the 100th quits): an empty
// value writes a line end and reads again, any other value is the line to
// run.  Otherwise the end quits, after a line end on a terminal (the shell's
// prompt then starts on a line of its own).
[[nodiscard]] EndOfInputStep loop_end_of_input(bool terminal);

// A line was read: the count of ends of input starts again at 100.
void loop_line_read();

// The line to run for an empty line: the value of the variable newline
// when it is set and not empty, else nothing (the loop prompts again).
[[nodiscard]] std::optional<std::string> loop_empty_line();

// Ends the program at an end of input through the quit handler, which
// raises ov_exit_request for the loop to take.  On a terminal it is quit
// without words, which may ask first; when quitting is refused the user may
// type on, and true is returned.  Elsewhere the end of input lasts and no
// question could be answered, so the quit is forced (no questions); false
// is returned only when even that was refused.
bool loop_quit(bool terminal);
