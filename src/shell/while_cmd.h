#pragma once
// The while command, and the start-up of what this unit's neighbours need:
// the expansion's read-only variables and the command table's rows.

#include "general/strvec.h"

struct msg_group;

// while condition command-line: evaluates the condition (shell/dyncond.h)
// and, while it is not 0, runs the command line with cmd_line on the
// command's message set.  Both are read afresh on each pass, so a condition
// or body written in single quotes sees what the passes before it did.  A
// stop request (engine_flags EF_STOP; an interrupt polled before each pass)
// or a body that fails ends the loop.  Returns 0 when the condition became
// false, 1 when the body failed or a stop was requested, -1 when the
// condition could not be evaluated (reported by the evaluator) or the
// command was not given exactly two arguments (26574 with fewer, 26680
// with more).
int ov_while(int argc, strvec& argv, msg_group* group);

// Enters while into the command table and makes the read-only variables
// (shell/expand_magic.h) the variables' hook of computed names.
void register_expansion_commands();
