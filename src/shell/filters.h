#pragma once
// Filters: named rules that run a command on the incoming messages that a
// pattern selects.
//
// filter name action [pick-arguments...] defines one (filter -n: a filter of
// new mail only); the action is one command line, and the pick arguments
// choose the messages it runs on (all of them when there are none).  Every
// filter name is also an entry of the option list filter_list (its value
// the action), which decides whether a name is defined.  The filters are
// run by the folders (msgs/filter_run.h) on the messages a new-mail check
// adds, and the filters defined without -n also on the messages of a folder
// opened with filtering.
//
// Each definition and removal calls the CB_FILTER callbacks (the empty
// name, event 0).

#include <string>
#include <string_view>
#include <vector>

#include "general/strvec.h"

struct msg_group;

// The two lists of filters.
enum class FilterListId {
    filters,           // defined without -n
    new_mail_filters,  // defined with -n
};

struct FilterRecord {
    std::string name;
    // Word 0 is the action command line; the words after it are the pick
    // arguments that select the messages.  Never empty.
    strvec action;
};

// The records of a list, in name order (byte order).  The reference stays
// valid until the next definition or removal; a caller that runs commands
// while it walks them walks a copy.
[[nodiscard]] const std::vector<FilterRecord>& filter_records(FilterListId list);

// filter [-n] [-q] [name action [pick-arguments...] | pattern]
//
// Refused (-1, nothing said) inside a filter action or a loop over messages
// (EF_NO_REFRESH), so that no filter is defined or listed from there.  -n
// selects the new-mail filters, -q asks for a quiet test; another option is
// refused (26843).  With two words or more and no -q the words define a
// filter: the name must not be empty nor hold a blank, a tab or any of
// "|;*^$" (26846), and a filter of the same name in either list is
// replaced.  Otherwise the first word (or "*") is a pattern (general/glob.h)
// matched against the names of the selected list: a listing shows one line
// per match through a pager, "name:\t" and each word of the action followed
// by a blank (it ends early when the reader quits the pager); a
// test prints nothing and returns 0 at the first match, 1 when none (also
// for an empty list).  Definitions and listings return 0, or -1 when the
// command's input is piped.
//
// unfilter name...  removes the filters of the names given, in either list;
// a first name "*" removes them all.  A name that is no filter is passed
// over in silence.  Without a name it is refused (26845).  The result is 0,
// or -1 when the input is piped.
int ov_filter(int argc, strvec& argv, msg_group* group);

// The line that defines the filter again when read as a command line:
// "filter", " -n" for a new-mail filter, the name and each action word
// quoted so that it reads back as the same word (single quotes around a
// word with a blank, tab or any of ";|$#~", double quotes around one whose
// first quote is a single quote, none around one with a "!").
[[nodiscard]] std::string filter_definition_line(const FilterRecord& record, FilterListId list);

// Enters filter and unfilter into the command table and installs the
// "filter" category of saveopts: a heading, "unfilter name" lines for the
// filters of the snapshot removed since, then the definition line of every
// filter defined or changed since (every one with -A) whose name does not
// begin with "__".
void register_filter_commands();
