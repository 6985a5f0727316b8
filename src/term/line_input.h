#pragma once
// Terminal line input: the line editor that command lines and composed
// text are typed through, and the plain reading of standard input when it
// is not a terminal.
//
// On a terminal the editor puts the terminal into raw mode for the time of
// one read (restored on every way out, a signal included; see tty_input.h),
// echoes what is typed, and handles the editing keys of the terminal's
// modes: erase (and Backspace and Delete), kill, word-erase, reprint,
// literal-next and end of file, which on an empty line ends input.  The
// editor's own keys are readline's: Left and Right, Ctrl-A or Home to the
// start, Ctrl-E or End to the end, Ctrl-Left and Ctrl-Right (and Meta-b,
// Meta-f) by words, Delete for the character under the cursor, Ctrl-K for
// the rest of the line, Up and Down through the history (keybind.h).  A
// backslash quotes the next key when that is a control character, an
// editing key or the start of a key binding; a line ending in a backslash
// goes on with the next line (not while composing).  A tab stores blanks up
// to the next multiple of 8 columns.  Other keys first go through the key
// bindings: map while commanding, map! while composing (EF_COMPOSE_MODE),
// none while getstr or getline reads (macros.h); a binding whose keys were
// typed queues its text as pending input.  Pending input (macros.h) is read
// before the keyboard and stored as it comes.  While composing with
// `wrapcolumn` set, a line that grows past that column is cut at its last
// blank, and the word after it is queued to begin the next line.
// Completion keys (the variable `complete`, see complete.h) complete or list
// file names.
//
// When standard input is not a terminal, lines are read as they come: no
// prompt, no echo, no editing; a line ends at a line end (a carriage return
// before it is dropped) or at the end of input.

#include <functional>
#include <string>
#include <string_view>

#include "general/dynstr.h"
#include "shell/macros.h"

// The terminal the editor talks to.
struct LineTerminal : KeySource {
    // Shows text: the prompt, the echo of keys and the erasing of them.
    virtual void show(std::string_view text) = 0;
};

// The editing keys: a byte value, or -1 for a key that is not set.
struct EditKeys {
    int eof = 4;       // Ctrl-D
    int kill = 21;     // Ctrl-U
    int erase = 127;   // Delete; Backspace (8) and Delete always erase too
    int werase = 23;   // Ctrl-W
    int reprint = 18;  // Ctrl-R
    int lnext = 22;    // Ctrl-V
};

// Takes the editing keys from the modes of standard input when it is a
// terminal (otherwise the defaults above stay).  Returns whether it is one.
// Every read from the terminal takes them afresh.
bool init_edit_keys();

// The editing keys in force.
[[nodiscard]] EditKeys& edit_keys();

// Reads a line into `line` (replacing its text), after showing `prompt`
// when the line is typed at a terminal.  Returns the length of the line;
// 0 at once while start-up files are read (EF_STARTUP); -1 at the end of
// input (the end-of-file key on an empty line, the end of the file), when
// the stop bit (EF_STOP, left set) cuts the read short, and in the window
// interface (gui_windows_up), where no terminal input is read.  Running
// out of memory while reading a line raises std::bad_alloc after the rest of
// the line has been read and dropped.
long read_line_dyn(dynstr* line, std::string_view prompt);
long read_line(std::string_view prompt, std::string& line);

// read_line in the form of msgout_set_line_reader: false at the end of
// input.  For the questions asked at the terminal.
bool read_reply(const char* prompt, std::string& line);

// Reads a line as read_line does, but what is typed is not shown: on a
// terminal only the prompt and the line end appear (the terminal's own echo
// is off while the editor reads).  For hidden answers such as passwords.
long read_line_hidden(std::string_view prompt, std::string& line);

// Reads one key: pending input first, then the terminal (in raw mode, so
// that the key counts at once), or one byte of standard input when it is
// not a terminal.  0 to 255; KEY_END at the end of input, and in the window
// interface (gui_windows_up); KEY_INTERRUPTED when a signal was acted on
// before anything was read.  `prompt`, when given, is called once the
// terminal is in the mode the key is read in and before the read, so that a
// key typed the moment the prompt shows counts as that one key.
int read_key(const std::function<void()>& prompt = {});

// True when a user reads the output and types the input: a test's terminal
// is installed, or standard input and standard output are terminals (and
// standard input was not found to be something else at start).
[[nodiscard]] bool line_input_interactive();

// True while a test's terminal stands in for standard input.
[[nodiscard]] bool line_input_scripted();

// The editor itself on `terminal`, as read_line_dyn runs it on a terminal.
long line_edit(LineTerminal& terminal, std::string& line, std::string_view prompt);

// Makes read_line_dyn edit on `terminal` instead of standard input (null:
// standard input again).  Returns the one before.  For tests.
LineTerminal* line_input_set_terminal(LineTerminal* terminal);
