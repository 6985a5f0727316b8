#pragma once
// The commands that change option lists: set, unset, ignore, unignore,
// retain, unretain, readonly, alternates, alias, unalias, cmd, uncmd,
// expand, my_hdr and un_hdr.  Each has the form of every command (argument
// count, argument vector with the command word first, message set) and
// returns 0 or -1; the "is it defined" answers return 1.

#include <string>

#include "general/strvec.h"

struct msg_group;

// set, unset, ignore, unignore, retain, unretain.  The command word without
// a leading "un" picks the list: ignore and retain their header lists,
// anything else the variables.
//   set ?name / set ?all   the help of a variable / of every variable
//   set - words            the words become the positional parameters
//   set                    lists the variables (ignore, retain: their lists)
//   set words              the assignments of option_assign, each name
//                          checked first; -1 when a name was refused
//   unset names            each name removed (a permanent one restored to
//                          its default); "*" every name that may go;
//                          -1 when a name was refused
// A listing, a help text and set with a piped message list read as a
// failure (-1) while the command's output or input is piped; ignore and
// retain refuse piped input.
int ov_set(int argc, strvec& argv, msg_group* group);

// readonly names: marks each described variable read-only; a name without a
// description is reported and gives -1 (the names before it stay marked).
int ov_readonly(int argc, strvec& argv, msg_group* group);

// alternates: without names lists the user's other addresses; with names
// replaces them and sets the variable alternates to the names.
int ov_alternates(int argc, strvec& argv, msg_group* group);

// alias, cmd, expand and my_hdr define, show and test (-q) entries of the
// address aliases, the command aliases and the user's header lines;
// unalias, uncmd and un_hdr remove them ("*" all).  "name value" and
// "name=value" define the same thing.
int ov_alias(int argc, strvec& argv, msg_group* group);
int ov_unalias(int argc, strvec& argv, msg_group* group);

// Sets the variables up for the engine: enters the commands above into the
// command table, makes the variable store the lookup of message output
// (msgout_set_var_lookup; its answers are borrowed as get_var's are, valid
// until the variable is next set or unset) and the store of arith (names
// checked as set checks them), and, given the library directory, reads the
// descriptions of its file "variable" and applies their defaults.
void register_variable_commands(const std::string& library_dir = {});
