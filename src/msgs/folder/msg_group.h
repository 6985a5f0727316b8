#pragma once
// Message sets: the set of messages every command receives and hands on.
//
// A set is a bit array over the messages of the current folder: bit i
// stands for the message with index i (message number i+1 as the user sees
// it).  Each folder embeds a set of its own, whose mg_current is the
// folder's current message and whose msg_cnt is the folder's number of
// messages; no other set gives those two fields a meaning, and the set
// operations never touch them.
//
// Invariants: message i is a member when i < mg_max and its bit is set;
// mg_max is always a multiple of 8 and mg_list holds mg_max/8 bytes, bit i
// being bit (i & 7) of byte i/8.  Bits at or above the folder's msg_cnt
// may be set, but counting and walking stop at msg_cnt.  A set never
// shrinks on its own.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "general/strvec.h"

struct msg_folder;

struct msg_group {
    int mg_current = -1;                // the current message (a folder's own set)
    int mg_max = 0;                     // capacity in bits, a multiple of 8
    std::vector<unsigned char> mg_list; // mg_max/8 bytes
    int msg_cnt = 0;                    // the number of messages (a folder's own set)
};

// How msg_group_combine merges a set into another.
enum class MgOp {
    MG_SET,  // copy; bytes of the destination beyond the source are cleared
    MG_ADD,  // or
    MG_SUB,  // and not; the destination never grows
    MG_XOR,  // exclusive or
};

// Makes `group` an empty set with room for n messages (n raised to the next
// multiple of 8; a negative n is 0).  True on success; when memory is short
// the failure is reported, the set is left with capacity 0 and the result is
// false.  mg_current and msg_cnt are left alone.
[[nodiscard]] bool msg_group_init(msg_group& group, int n);

// Sets the capacity to n raised to the next multiple of 8: members below
// the old capacity keep their bits, the bits added are clear, and capacity
// 0 releases the array.  True on success; when memory is short the failure
// is reported, the capacity becomes 0 and the result is false.
[[nodiscard]] bool msg_group_resize(msg_group& group, int n);

// Releases the array; the capacity is left as it was, so the set must be
// made again (msg_group_init) before further use.
void msg_group_free(msg_group& group);

// The smallest member above i, or -1.  Walking from -1 visits the members
// in ascending order.
[[nodiscard]] int msg_group_next(int i, const msg_group& group);

// The number of members below the current folder's number of messages.
[[nodiscard]] int msg_group_count(const msg_group& group);

// Merges `src` into `dst` byte by byte (MgOp says how).  For every operation
// but MG_SUB a smaller `dst` first grows to the capacity of `src`; when that
// fails nothing is merged.  The operation covers the bytes the two have in
// common; MG_SET clears the bytes of `dst` beyond them.
void msg_group_combine(msg_group& dst, MgOp op, const msg_group& src);

// Adds message i, growing the set when i is beyond its capacity.  False
// (reported) when it could not grow; a negative i is never added.
bool msg_group_add(msg_group& group, int i);
// Removes message i (nothing when it is beyond the capacity).
void msg_group_remove(msg_group& group, int i);
// Whether message i is a member.
[[nodiscard]] bool msg_group_test(const msg_group& group, int i);
// Removes every member; the capacity stays.
void msg_group_clear(msg_group& group);

// The message number (1-based) one word names in the current folder, or 0:
// a decimal number from 1 to the number of messages, "^" the first message
// and "$" the last (when there are messages), "." the current message
// (when there is one).  Anything else is 0.
[[nodiscard]] int parse_msg_number(std::string_view word);

// The index of the next shown message after index i, stepping by `step`
// (+1 forward, -1 back) through the current folder: deleted messages (and
// saved ones when they count as gone) are passed over unless the variable
// hidden is set, so are the messages the windows hide, and the variable wrap
// lets the walk go on from the other end.  i itself when no other message
// qualifies, the folder is empty or step is 0.
[[nodiscard]] int next_msg(int i, int step);
// next_msg with `folder` taken as the current folder for the call.
[[nodiscard]] int next_msg_in_folder(msg_folder& folder, int i, int step);

// Fills `group` from a command's argument words (the command word not among
// them).  When the first word starts a message list (a digit, ".", "^",
// "$", "*" or a backquote after leading blanks), the words of the list are
// parsed into the group and their count is the result.  A data word (text
// from a message) is never part of a list: a list ends before the first
// one, and one that comes first starts none, so it is left to the command
// as an operand.  Otherwise the
// default is taken and the result is 0: nothing while the command's input
// is piped (the group holds what the command before produced), the
// selection of the windows in the windows, else the current message.  -1
// after a reported error: a list given in an empty folder, or a list that
// does not parse (the group is then empty).
[[nodiscard]] int get_msg_list(std::span<const Word> words, msg_group& group);
