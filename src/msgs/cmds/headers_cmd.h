#pragma once
// The headers command: summaries of the current folder a screenful at a
// time, by status selections, or for the messages of a pipe.
//
// "headers" (also "h" and "H") lists `screen` summaries (variable screen,
// default 18): from the current message's screenful, from the message an
// argument names ("headers 25", "headers $"), the next screenful ("+",
// "z", "z+") or the one before ("-", "z-").  "h" passes over deleted
// messages unless show_deleted is set; "H" lists them too.  The listed
// messages are added to the command's message set.  Where the next listing
// starts and which message each line of the last screenful showed is kept
// between calls (in the engine record), so a listing costs the same in a
// folder of any size.
//
// The selections ":letters" (as command words ":a", ":d", ... or as the
// first argument of headers) list the messages with any of the statuses
// the letters name: a any status, d deleted, f forwarded, h hidden in the
// windows, m marked, n new, o old, p preserved, r replied, s saved, u
// unread, v not hidden.  With piped input only the messages of the pipe
// are looked at; the set keeps those selected.

#include <string_view>

#include "general/strvec.h"

struct msg_group;

// The commands headers, z, z+, z- and the selection commands.  0, or -1 on
// a bad message number or selection letter.
int ov_headers(int argc, strvec& argv, msg_group* group);

// The status selection of `word` (":" and letters).  0, or -1 after an
// unknown letter was reported.
int headers_select(std::string_view word, msg_group* group);

// Enters the commands into the command table.
void register_headers_commands();
