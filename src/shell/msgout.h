#pragma once
// Message output: ordinary output, status text, the debug trace, yes/no
// questions and the program's version texts.  Errors and warnings go through
// error_message (general/report.h); msgout_init installs the sink that shows
// them through the GUI API.

#include <string>

#include "general/catalog.h"
#include "general/report.h"
#include "general/strvec.h"

// Installs the report sink of the engine.  Called once at start.  The sink
// shows each report in a message box; after a fatal one (MSG_SYS_FATAL,
// MSG_FATAL, MSG_FATAL_QUIET) it raises ov_exit_request{-1} (shell/exit.h),
// so that the program ends with status 1 once the request reaches the top.
// With it come the hooks the utilities below call back through
// (shell/util_hooks.h).
void msgout_init();

// Formats and hands the text to gui_print.
void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats and hands the text to gui_print_status.
void print_status_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
void print_empty();

// Formats into one buffer kept until the next call and returns it; a null
// format returns the text of the last call.
const char* static_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends the text to the debug file named by the variable DBFILE, flushed
// and committed to disk; closes the file when DBFILE is not set.  Returns 0
// when the file cannot be opened, else 1.
int debug_print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shows every entry followed by a blank, then a line end, through gui_print.
// While the engine's debug_level is non-zero the entries go to the debug
// file instead, each as "(entry) ".
void print_vec(const strvec& v);

// How debug_print and the terminal question read a variable until the
// variable store exists: the default reads the process environment.
using var_lookup_fn = const char* (*)(const char* name);
void msgout_set_var_lookup(var_lookup_fn fn);
// Reads a variable through that lookup: its value, or null when it is unset.
const char* msgout_var(const char* name);

// Asks a yes/no question of type 0 to 8.  Returns 1 (yes or OK), 2 (no) or
// 4 (cancel).  In terminal mode an empty reply gives the type's default.
int ask_confirm(int type, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The terminal reader of ask_confirm: reads one line after showing `prompt`;
// false at end of input, and when a signal cut the read short (the question
// is then cancelled, and the input stays usable).  The terminal registers
// its line editor; until then (null given) no one answers (4).
// Replaceable for tests.
using line_reader_fn = bool (*)(const char* prompt, std::string& line);
line_reader_fn msgout_set_line_reader(line_reader_fn fn);

// The terminal's form of ask_confirm's question: the question with the
// type's answers shown after it, one line read by `read`; an empty line
// gives the type's default.  Returns as ask_confirm does.
int confirm_on_line(int type, const char* question, line_reader_fn read);

// Version texts.
const char* product_version_text();  // "Orvex 4.0"
const char* product_code();           // "OV-Win"
const char* version_text(bool long_form);  // "4.0.0" or "4.0"
const char* build_date();
const char* version_notice();
