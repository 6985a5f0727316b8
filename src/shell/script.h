#pragma once
// The script reader: system.rc, the user's start-up file, files run with
// source, the commands of -e, and the bodies of user functions all run
// through it.
//
// The script format, line by line:
//   - Trailing white space is removed; a line that then ends in a backslash
//     goes on in the next one (the backslash becomes a blank).
//   - The first "#" outside quotes starts a comment that runs to the end of
//     the line.  A character after a backslash is passed over (so "\#" and
//     "\"" are no comment and no quote); so is one after "$" ("$#" is no
//     comment), unless it is a quote, which then opens a quoted text.
//   - A quote must be closed on its line; one left open is reported (26898,
//     once) and the next line is joined to the text with a line end between,
//     so a quoted text can span lines.
//   - A line left empty is passed over.
//   - "if" test, "else" and "endif" (the first word, compared exactly) make
//     blocks, which nest; inside a branch that is skipped the lines are only
//     split into words, never expanded or run, and only these three words
//     count.  "else" or "endif" without a block (26900, 26899), "else" with
//     more words (26901; its branch is skipped) and a block still open at the
//     end (26908) are reported.
//   - "exit" and "return" (in any case) end the script; a number after them
//     becomes its status.  "thwart" ends it too, sets the thwart flag and
//     makes the status the number after it, or -1.
//   - Any other line is run as a command line; its status becomes the
//     script's.
// Errors are printed, set the status to -1 and never stop the script.  The
// script stops before a line when a stop is requested (EF_STOP).
//
// Reading is one pass over the text, with blocks kept on a stack of their
// own, so any depth of nesting costs no recursion.

#include <cstddef>
#include <string>
#include <string_view>

#include "general/input_stream.h"
#include "general/strvec.h"

struct msg_group;

// The most scripts that may be sourced one inside another.
inline constexpr int source_max_depth = 32;

// The script being read by source_stream, for commands that read the lines
// that follow them (a function definition).  The pointers are borrowed from
// the running source_stream.
struct ScriptInput {
    std::string name;
    input_stream* stream = nullptr;
    int* line = nullptr;  // the physical lines read so far
};

// The scripts' part of the engine record.
struct ScriptState {
    int script_status = 0;         // the status of the script that ran last
    int thwart_flag = 0;           // set by "thwart"; cleared by whoever reads it
    int source_depth = 0;          // source_stream calls in progress
    ScriptInput* input = nullptr;  // the current input; null at the top
};

ScriptState& script_state();

// Reads and runs the script in `stream` (borrowed; read to its end or to
// the line that ended the script).  `name` names the script in reports;
// `line_counter` is increased by one per physical line read.  Each command
// line runs with the message set `group` (which may be null).  The pipe
// bits and the list bit of engine_flags come back as they were.  Returns
// the script's status, which is also left in script_state().script_status.
int read_script(std::string_view name, input_stream& stream, int& line_counter, msg_group* group);

// read_script over `lines` (a user function's body), counting from line 1.
int run_script_lines(std::string_view name, const strvec& lines, msg_group* group);

// Runs a script as a sourced file: while it runs, EF_SCRIPT_INPUT and
// EF_SCRIPT are set and it is the current input; both come back as they
// were.  The stream is closed afterwards.  More than source_max_depth
// scripts inside one another are refused (26905, status -1).  When the
// outermost script ends, outside every operation, a stop it requested is
// cleared.  Returns the script's status, or -1 for a null stream.
int source_stream(std::string_view name, instream_ptr stream);
