#pragma once
// Loops over messages and files: each and foreach run a command once per
// message of a message list, or (foreach) once per file of a list of file
// patterns in parentheses.

#include <cstddef>
#include <span>
#include <string>

#include "general/strvec.h"

struct msg_group;

// each message-list command
// foreach variable message-list command
// foreach variable (pattern ...) command
//
// each runs "command N" for each listed message N; foreach sets the
// variable to N, or to each file name, and runs the command.  The command
// is the one word after the list (quote it when it holds blanks); further
// words after a message list are ignored.  Messages are visited in folder
// order; after each command the folder that was current when the loop began
// is current again, so a command that changes folders does not move the
// loop.  A stop request or a command with a negative status ends the loop.
// While a loop runs, EF_NO_REFRESH is set (filters cannot be defined from
// inside).  Afterwards the variable of foreach has the value it
// had before the loop again, or is unset when it had none.
//
// Refused with -1: messages piped in (26876); each without a message list
// (26877); foreach without a variable (26878), without a list (26879), with
// a message list that is not valid (26880); no command after the list
// (26881); a variable that may not be set (reported).  Otherwise the result
// is the status of the last command run, 0 when none ran.
int ov_each(int argc, strvec& argv, msg_group* group);

// A parenthesised list of file patterns spread over words: the first word
// begins with "(", and the last ")" of the words closes the list.  `words`
// is how many words the list takes (0: they form no list); `names` are the
// file names the patterns between the parentheses expand to, pattern by
// pattern in the order written (shell/glob_expand.h: a pattern without
// wildcards stands for itself).  `failed` when a pattern was refused
// (reported).
struct FileList {
    size_t words = 0;
    strvec names;
    bool failed = false;
};
[[nodiscard]] FileList get_file_list(std::span<const Word> words);

// Enters each and foreach into the command table.
void register_loop_commands();
