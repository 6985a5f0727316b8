#pragma once
// intset: a set of integers (typically message numbers) kept as an ordered
// row of bit-vector parts.
//
// Each part covers a run of whole bytes, 8 values to a byte: value v is bit
// (v - lo) % 8 of byte (v - lo) / 8.  Members that lie close together share
// a part; a member 209 or more away from every part starts a new one, so a
// few scattered large numbers do not cost a vector spanning the whole range.
// Parts are ordered by lo, never overlap and are never empty.  The set owns
// its parts and their vectors.
//
// Growing a vector raises the system text of ENOMEM with the value naming
// the operation ("intsetpart_init", "intsetpart_leftexpand",
// "intsetpart_rightexpand"); asking for the smallest or largest member of an
// empty set or part raises the system text of EINVAL with the value
// "intset_Min" or "intset_Max".

#include <cstddef>
#include <map>
#include <optional>

struct intsetpart {
    int lo = 0;                     // smallest value covered, a multiple of 8
    int hi = -1;                    // largest value covered, lo + 8k - 1
    size_t count = 0;               // members in the part
    unsigned char* bits = nullptr;  // (hi - lo + 1) / 8 bytes inside `block`

    // The owned block the vector lies in, with room kept before and after it
    // so that widening either way is amortised constant time per byte.
    unsigned char* block = nullptr;
    size_t block_size = 0;

    intsetpart() = default;
    ~intsetpart();
    intsetpart(intsetpart&& other) noexcept;
    intsetpart& operator=(intsetpart&& other) noexcept;
    intsetpart(const intsetpart&) = delete;
    intsetpart& operator=(const intsetpart&) = delete;
};

using intset_parts = std::map<int, intsetpart>;  // keyed by each part's lo

struct intset {
    int lo = 0;        // the first part's lo; meaningful only when not empty
    int hi = -1;       // the last part's hi; meaningful only when not empty
    size_t count = 0;  // members; callers read it
    intset_parts parts;
    size_t generation = 0;  // changes whenever a part is made, moved or freed
};

// A walk over the members; start it with intset_InitIterator.
struct intset_iterator {
    bool started = false;
    int current = 0;                    // the member returned last
    size_t generation = 0;              // the set's generation when `part` was taken
    intset_parts::const_iterator part;  // the part holding `current`
};

// Makes s empty, freeing any parts it had.
void intset_Init(intset* s);
// Removes every member.
void intset_Clear(intset* s);
// intset_Clear; s may then be used again.
void intset_Destroy(intset* s);

// Adds v (nothing when it is a member already).
void intset_Add(intset* s, int v);
// Adds every value from lo to hi; nothing when lo > hi.
void intset_AddRange(intset* s, int lo, int hi);
// Removes v when it is a member; a part left empty is freed.
void intset_Remove(intset* s, int v);
// Non-zero when v is a member.
[[nodiscard]] int intset_Contains(const intset* s, int v);
// The smallest and largest member; an empty set raises.
[[nodiscard]] int intset_Min(const intset* s);
[[nodiscard]] int intset_Max(const intset* s);
// 1 when both sets hold the same members, however their parts lie, else 0.
[[nodiscard]] int intset_Equal(const intset* s, const intset* t);

// Starts a walk.
void intset_InitIterator(intset_iterator* it);
// The next member in increasing order (the first one at the start), or
// nothing at the end.  The walk goes on from the member returned last, so the
// set may change between calls.
[[nodiscard]] std::optional<int> intset_Next(const intset* s, intset_iterator* it);

// Part operations, used by the set functions.

// Makes the part cover the byte around v, with no members.
void intsetpart_init(intsetpart* part, int v);
// Non-zero when v (which the part may or may not cover) is a member.
[[nodiscard]] int intsetpart_test(const intsetpart* part, int v);
// Adds v, which the part covers; 1 when it was not a member.
int intsetpart_add(intsetpart* part, int v);
// Adds lo..hi, which the part covers; returns how many were new.
size_t intsetpart_addrange(intsetpart* part, int lo, int hi);
// Removes v; -1 when it was a member, else 0.
int intsetpart_remove(intsetpart* part, int v);
// The smallest and largest member; an empty part raises.
[[nodiscard]] int intsetpart_min(const intsetpart* part);
[[nodiscard]] int intsetpart_max(const intsetpart* part);
// Widens the part down to the byte holding v, or up to the byte holding v;
// the new bytes hold no members.  Nothing when the part covers v already.
// A part in a set that is widened down must be filed again under its new lo
// (the set functions do that).
void intsetpart_leftexpand(intsetpart* part, int v);
void intsetpart_rightexpand(intsetpart* part, int v);
// Frees the vector; the part is then empty and covers nothing.
void intsetpart_free(intsetpart* part);
// Merges the part after `a` into `a`: a is widened up to that part's largest
// member and takes its members.  Returns a.
intset_parts::iterator intset_MergeParts(intset* s, intset_parts::iterator a);
