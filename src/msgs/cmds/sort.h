#pragma once
// Sorting: the sort command, which reorders the messages of the current
// folder, or of one contiguous run of them, by a chain of keys.
//
// Key letters: S status (the default), d date (sent, or received while
// date_received is set; with threading a reply within 15 minutes of the
// message it answers sorts after it), R the whole subject, s the subject
// past its "Re: " and "(Fwd)" prefixes, a author, h the header format
// (sort_fmt), l length, p priority; r reverses the key after it.  Option
// letters: i ignores case in the string keys, t turns threading on and
// ignores case.  A word "-x..." is read from its second character, and "-"
// itself stands for r.
//
// The messages are sorted as a copy of their order by a stable merge sort,
// which yields a permutation of the run whatever the keys answer (the
// threaded date key orders no set strictly).  The folder's records move
// only when the sort has finished: a sort that is stopped leaves the old
// order.  The author, header and subject strings are computed once per
// message before the sort and kept in the header cache under
// "x-ov-author-sort-string", "x-ov-header-sort-string" and
// "x-ov-subject-sort-string"; a message whose file carries such a header
// sorts by that value.

#include <cstdint>
#include <functional>
#include <string>

#include "general/strvec.h"

struct msg_group;

// The state of the sort that runs (part of the engine record).  Reset at
// the start of every sort.
struct SortState {
    std::string keys;  // key letters, at most sort_max_keys
    bool ignore_case = false;
    bool threading = false;
    std::string author_fmt;  // the variable author_fmt; empty: the reply address
    std::string header_fmt;  // the variable sort_fmt; empty: the summary format
    int64_t comparisons = 0;
    // Called at every poll for a stop (every 100th comparison), as the
    // task meter's Stop button would be looked at.  Empty: nothing.
    std::function<void()> poll_hook;
};

inline constexpr size_t sort_max_keys = 15;

[[nodiscard]] SortState& sort_state();

// The command sort [keys and options] [message list].  0 when the messages
// were sorted (the folder is then marked MF_NEEDS_UPDATE, the current
// message stays the same message and the sorted run joins the command's
// set); -1 while refreshing is suspended or the folder is locked (no
// report), for an unknown letter (24290), a folder or run of fewer than 2
// messages (24291, 24293, reported only while warning is set), a run with
// a gap (24292), and when the user stopped the sort (the order is then the
// old one).
int ov_sort(int argc, strvec& argv, msg_group* group);

// Enters the command into the command table.
void register_sort_commands();
