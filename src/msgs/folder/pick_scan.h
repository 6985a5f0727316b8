#pragma once
// The search engine of pick: the state of one search and the test of each
// message against it.
//
// A body search reads the folder file once, in large blocks of whole lines,
// and tests a block at a time where the pattern cannot match a line end;
// a message is selected by its first matching line.

#include <cstdint>
#include <optional>
#include <string>

#include "msgs/mime/mail_result.h"

struct msg_group;
struct msg_rec;

// A day named by a date option.  day 0: the slot holds no date.
struct PickDate {
    int month = 0;  // 0-11
    int day = 0;    // 1-31; 0 for none
    int year = 0;   // years since 1900
};

// Option bits of a search.
enum : uint32_t {
    PICK_BODY = 0x1,        // -B
    PICK_ALT_SYNTAX = 0x2,  // -X
    PICK_INVERT = 0x4,      // -x
    PICK_FOLD = 0x8,        // -i
    PICK_PLAIN = 0x10,      // -n
    PICK_SUBJECT = 0x20,    // -s
    PICK_AUTHOR = 0x40,     // -f
    PICK_TO = 0x80,         // -t
};

// The state of one search (part of the engine record), reset by every
// pick_search.
struct PickState {
    uint32_t flags = 0;
    std::string header;  // -h; empty when not given
    uint32_t priorities = 0;
    PickDate dates[2];
    bool on_or_before = false;
    bool on_or_after = false;
    int first = -1;          // +N
    int last = -1;           // -N
    bool from_front = true;  // cleared when -N comes before any +N
    std::optional<std::string> pattern;
    std::string description;
};

[[nodiscard]] PickState& pick_state();

// The search engine over the options of pick_state(): sets the matches
// among the messages of `input`, in folder order, in `result`, at most
// `limit` of them (-1: no limit).  The number of matches; a failure (for
// the command to show) when the pattern does not compile, matching ran past
// its bound, a file cannot be read or changed under the search, and when
// the user stopped the search; `result` is then cleared.
[[nodiscard]] MailValue<int> search_messages(int limit, msg_group& input, msg_group& result);
