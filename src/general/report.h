#pragma once
// Reporting errors, warnings and notices at a severity level.
//
// error_message is the one way engine code reports.  It formats the text,
// adds the system error text for the two system levels, and hands the result
// to the report sink, which shows it and, for the fatal levels, ends the
// program or asks for its end.  The message-output unit of the command
// language installs the sink that goes through the GUI API; until then
// reports go to standard error and a fatal one ends the program with
// status 1.

#include <string>

enum MsgLevel : int {
    MSG_SYS_FATAL = 0,    // shown with the system error text; ends the program
    MSG_SYS_ERROR = 1,    // shown with the system error text
    MSG_FATAL = 2,        // ends the program
    MSG_ERROR = 3,        // an inconsistency the engine survives
    MSG_FATAL_QUIET = 4,  // ends the program
    MSG_WARNING = 5,      // ordinary user errors
    MSG_INFO = 8,
    MSG_NOTE = 9,
    MSG_PLAIN = 11,
};

// Formats `format` with the arguments, appends ": <system error text>." (or
// "." when errno is 0) for MSG_SYS_FATAL and MSG_SYS_ERROR, and hands the text
// to the sink.  Returns what the sink returned; the fatal levels do not return.
int error_message(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The sink receives the finished text.  For the fatal levels it must not
// return: it ends the program or raises the engine's request to end it.
// Returns the sink installed before.
using report_sink = int (*)(int level, const std::string& text);
report_sink report_install(report_sink sink);

// True for the levels that end the program.
constexpr bool msg_level_is_fatal(int level) {
    return level == MSG_SYS_FATAL || level == MSG_FATAL || level == MSG_FATAL_QUIET;
}
