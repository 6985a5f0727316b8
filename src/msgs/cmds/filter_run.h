#pragma once
// Running the filters (shell/filters.h) over messages of the current
// folder: what the new-mail check does with the filters and then the
// new-mail filters on the messages it added, and the folder command with
// the filters on every message of a folder opened with filtering.
//
// The messages a filter acts on are chosen by the pick command of the
// command table, given the filter's pick arguments; while there is no such
// command, a filter with pick arguments reports "pick" as an unknown
// command and acts on nothing.  A filter without pick arguments acts on
// every candidate message.

#include <string_view>

#include "general/strvec.h"
#include "shell/filters.h"

struct msg_group;

// Applies every filter of `list`, in name order, to the candidate messages:
// `group`, or when it is null the messages of the message list `text`.
// Each filter sees every candidate, whatever the filters before it did, and
// a filter that fails does not keep the others from running; a stop request
// ends the run.  Nothing happens when the current folder has no messages or
// the list is empty.  The wait cursor is shown meanwhile.
void run_filters(std::string_view text, msg_group* group, FilterListId list);

// Runs one filter on `group` (narrowed to what its pick arguments select):
// the action word is run as a command line with the messages handed to it
// as through a pipe, EF_NO_REFRESH set (no filter is defined from inside).
// The current folder is the same afterwards.  Returns the action's status,
// or -1 when pick failed or selected nothing (nothing runs then).
int run_filter_action(const strvec& action, msg_group& group);
