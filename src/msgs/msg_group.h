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
#include <vector>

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
