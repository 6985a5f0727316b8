#pragma once
// Environment and terminal commands: setenv, unsetenv and printenv on the
// process environment, stty and screencmd, and the key commands of the
// full-screen interface (multikey, unmultikey, bindkey, unbindkey), which
// are accepted and do nothing.

#include "general/strvec.h"

struct msg_group;

// setenv [name [value]]: with a name and a value the entry "name=value" is
// put into the process environment (0; -1, reported, for a name that is
// empty or holds "="); without a name it lists the environment as printenv
// does.  A name alone changes nothing and is refused (26741, -1).  More
// than two arguments show the help topic.
int ov_setenv(int argc, strvec& argv, msg_group* group);

// unsetenv name: every entry of the name is removed (0).  Any other count
// of arguments shows the help topic.
int ov_unsetenv(int argc, strvec& argv, msg_group* group);

// printenv [prefix]: every entry of the environment (with a prefix, those
// that begin with it, case kept) through a listing pager; 0.
int ov_printenv(int argc, strvec& argv, msg_group* group);

// stty arguments: runs the program stty with the arguments (an argument
// vector, sharing the terminal) with the terminal-modes engine bit held;
// nothing in the windows.  0.
int ov_stty(int argc, strvec& argv, msg_group* group);

// screencmd [-p] command ...: runs the words as a command with the
// command's message set and returns its status; no words: 26740, -1.
int ov_screencmd(int argc, strvec& argv, msg_group* group);

// Enters these commands into the command table.
void register_env_commands();
