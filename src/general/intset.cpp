/*
 * Stores integers in a map of bit-vector parts and routes a change to one of them: the map key
 * finds the candidate part, which is widened, created or merged as needed before the bit is set.
 * The part functions touch only one vector and report how many bits changed, and the set functions
 * add that to the total. The bounds cached in the set steer the next lookup, so they are retaken
 * after the outer parts may have changed. Steps that make, move or free a part also raise the
 * generation, which tells a walk in progress that its saved map position can no longer be used.
 */
#include "general/intset.h"

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "general/except.h"

namespace {

// Members at most this far from a part widen it instead of starting another.
constexpr int64_t near_distance = 208;
// Bytes allocated for a new part, room for 128 values, although it covers only one byte at first.
constexpr size_t first_block = 16;

// Callers compute the distance in 64 bits, because the gap between two ints may not fit in an int.
bool near(int64_t distance) {
    return distance <= near_distance;
}

// The multiple of 8 at or below v, rounding towards minus infinity.
int64_t byte_start(int64_t v) {
    // In C++ the remainder of a negative number is zero or negative, hence the second step: for v
    // = -3 it is -3, then 5, and the result is -8. The smallest and largest int lie at the start
    // and end of such a group of 8, so the results still fit in an int.
    return v - (((v % 8) + 8) % 8);
}
int64_t byte_end(int64_t v) {
    return byte_start(v) + 7;
}

size_t nbytes(const intsetpart* p) {
    return static_cast<size_t>((int64_t{p->hi} - p->lo + 1) / 8);
}

// Needs v inside the part. The subtraction is done in 64 bits since a part may reach from far
// below zero to far above it.
size_t byte_index(const intsetpart* p, int v) {
    return static_cast<size_t>((int64_t{v} - p->lo) / 8);
}

unsigned bit_of(const intsetpart* p, int v) {
    return static_cast<unsigned>((int64_t{v} - p->lo) % 8);
}

int value_at(const intsetpart* p, size_t byte, int bit) {
    return static_cast<int>(int64_t{p->lo} + static_cast<int64_t>(byte) * 8 + bit);
}

// The first member at or above v inside the part, if any.
std::optional<int> first_from(const intsetpart* p, int v) {
    // v must lie inside the part, as its byte is read without a check.
    size_t n = nbytes(p);
    size_t i = byte_index(p, v);
    // Shifting right and back left drops the bits for values below v: in a part with lo = 0, v =
    // 10 clears bits 0 and 1 of byte 1, so 8 and 9 are passed over.
    unsigned b = p->bits[i] >> bit_of(p, v) << bit_of(p, v);
    while (true) {
        if (b) return value_at(p, i, __builtin_ctz(b));
        if (++i == n) return std::nullopt;
        b = p->bits[i];
    }
}

// Files a part again after its lo went down, since the map key must equal lo for lookups to find
// it. The node itself is moved, so the part and its vector are not copied, and pointers to the
// part stay good. The caller's iterator is replaced by the new position.
void rekey(intset* s, intset_parts::iterator* it) {
    if ((*it)->first == (*it)->second.lo) return;
    ++s->generation;
    auto node = s->parts.extract(*it);
    node.key() = node.mapped().lo;
    *it = s->parts.insert(std::move(node)).position;
}

// The last part whose lo is at or below v, or end when there is none.
intset_parts::iterator part_at(intset* s, int v) {
    // upper_bound gives the first part starting above v, so the one before it is the candidate. It
    // may still end below v, which callers must check.
    auto it = s->parts.upper_bound(v);
    if (it == s->parts.begin()) return s->parts.end();
    return std::prev(it);
}

intset_parts::const_iterator part_at(const intset* s, int v) {
    auto it = s->parts.upper_bound(v);
    if (it == s->parts.begin()) return s->parts.end();
    return std::prev(it);
}

intset_parts::iterator new_part(intset* s, int v) {
    intsetpart p;
    intsetpart_init(&p, v);
    // Read before the move, because moving from p resets its lo to 0.
    int key = p.lo;
    ++s->generation;
    return s->parts.emplace(key, std::move(p)).first;
}

// Retakes the cached bounds from the outer parts. They are the edges of the covered bytes, not the
// smallest and largest member, which may lie further in.
void take_bounds(intset* s) {
    if (s->parts.empty()) {
        s->lo = 0;
        s->hi = -1;
        return;
    }
    s->lo = s->parts.begin()->second.lo;
    s->hi = s->parts.rbegin()->second.hi;
}

void widen_down(intset* s, intset_parts::iterator* it, int v) {
    intsetpart_leftexpand(&(*it)->second, v);
    rekey(s, it);
}

void widen_up(intset_parts::iterator it, int v) {
    intsetpart_rightexpand(&it->second, v);
}

// True when no uncovered byte is left between the two parts, for example when one ends at 15 and
// the next starts at 16.
bool touches_next(intset* s, intset_parts::iterator it) {
    auto next = std::next(it);
    return next != s->parts.end() && int64_t{it->second.hi} + 1 >= next->second.lo;
}

// Adds v when it lies between the parts P and Q = the part after P.
void add_in_gap(intset* s, intset_parts::iterator p, int v) {
    auto q = std::next(p);
    // Both distances are at least 1 here. The nearer part takes v if it is close enough: with p
    // ending at 7 and q starting at 400, v = 100 is 93 from p and 300 from q, so p is widened to
    // 103.
    int64_t g1 = int64_t{v} - p->second.hi;
    int64_t g2 = int64_t{q->second.lo} - v;
    if (g1 <= g2 && near(g1)) {
        widen_up(p, v);
        s->count += intsetpart_add(&p->second, v);
        if (touches_next(s, p)) intset_MergeParts(s, p);
    } else if (near(g2)) {
        // q is filed under a new key here, but p remains the part before it, so p can still be
        // used for the merge below.
        widen_down(s, &q, v);
        s->count += intsetpart_add(&q->second, v);
        if (touches_next(s, p)) intset_MergeParts(s, p);
    } else {
        auto x = new_part(s, v);
        s->count += intsetpart_add(&x->second, v);
        if (touches_next(s, p)) x = intset_MergeParts(s, p);
        if (touches_next(s, x)) intset_MergeParts(s, x);
    }
}

// The part the low end of a range that overlaps the set's span attaches to.
intset_parts::iterator pick_low(intset* s, int lo) {
    // Needs a non-empty set and a range that overlaps its span. That guarantees a part after a
    // whenever lo lies beyond a's end.
    if (lo < s->lo) return s->parts.begin();
    auto a = part_at(s, lo);
    if (lo <= a->second.hi) return a;
    auto b = std::next(a);
    int64_t below = int64_t{lo} - a->second.hi;
    int64_t above = int64_t{b->second.lo} - lo;
    // If lo is not near the lower part, the upper one is chosen however far it is, because a range
    // that reaches it will cover the gap between them anyway.
    return near(below) && below < above ? a : b;
}

// The part the high end of such a range attaches to.
intset_parts::iterator pick_high(intset* s, int hi) {
    if (hi > s->hi) return std::prev(s->parts.end());
    auto a = part_at(s, hi);
    if (hi <= a->second.hi) return a;
    auto b = std::next(a);
    int64_t below = int64_t{hi} - a->second.hi;
    int64_t above = int64_t{b->second.lo} - hi;
    return near(above) && above < below ? b : a;
}

// The part that is to hold lo..hi, widened to cover it.
intset_parts::iterator range_part(intset* s, int lo, int hi) {
    if (s->parts.empty()) {
        auto x = new_part(s, lo);
        widen_up(x, hi);
        return x;
    }
    // The range lies wholly below the set, so no other part can be in its way; the same holds
    // above the set in the next case.
    if (hi < s->lo) {
        if (near(int64_t{s->lo} - hi)) {
            auto first = s->parts.begin();
            widen_down(s, &first, lo);
            return first;
        }
        auto x = new_part(s, lo);
        widen_up(x, hi);
        return x;
    }
    if (lo > s->hi) {
        if (near(int64_t{lo} - s->hi)) {
            auto last = std::prev(s->parts.end());
            widen_up(last, hi);
            return last;
        }
        auto x = new_part(s, lo);
        widen_up(x, hi);
        return x;
    }
    auto from = pick_low(s, lo);
    auto to = pick_high(s, hi);
    // A low end that chose the upper part and a high end that chose the lower one can only come
    // from a single gap.
    if (from->first > to->first) {
        // Both ends lie in one gap, far from the parts on either side.
        auto x = new_part(s, lo);
        widen_up(x, hi);
        return x;
    }
    // Copied out because the merges below free the part that `to` points at. The key of `from`
    // does not change while it absorbs its followers.
    int last_key = to->first;
    while (std::next(from) != s->parts.end() && std::next(from)->first <= last_key)
        intset_MergeParts(s, from);
    // Widening comes after the merges. Widening up first would lay `from` over parts that still
    // exist, and a merge only reaches the largest member absorbed, which may be below hi.
    widen_down(s, &from, lo);
    widen_up(from, hi);
    return from;
}

}  // namespace

intsetpart::~intsetpart() {
    std::free(block);
}

intsetpart::intsetpart(intsetpart&& other) noexcept
    : lo(other.lo),
      hi(other.hi),
      count(other.count),
      bits(other.bits),
      block(other.block),
      block_size(other.block_size) {
    // The source must let go of the block, or both destructors would free it. It is left covering
    // nothing, like a default-made part.
    other.bits = other.block = nullptr;
    other.block_size = 0;
    other.count = 0;
    other.lo = 0;
    other.hi = -1;
}

intsetpart& intsetpart::operator=(intsetpart&& other) noexcept {
    if (this != &other) {
        // The old block is released first, which is why assigning a part to itself has to be
        // excluded.
        std::free(block);
        lo = other.lo;
        hi = other.hi;
        count = other.count;
        bits = other.bits;
        block = other.block;
        block_size = other.block_size;
        other.bits = other.block = nullptr;
        other.block_size = 0;
        other.count = 0;
        other.lo = 0;
        other.hi = -1;
    }
    return *this;
}

void intsetpart_init(intsetpart* part, int v) {
    // Zeroed memory means no members. The vector starts at the front of the block, so there is
    // spare room above it but none below.
    auto* block = static_cast<unsigned char*>(ecalloc(1, first_block, "intsetpart_init"));
    std::free(part->block);
    part->block = block;
    part->block_size = first_block;
    part->bits = block;
    part->count = 0;
    part->lo = static_cast<int>(byte_start(v));
    part->hi = static_cast<int>(byte_end(v));
}

int intsetpart_test(const intsetpart* part, int v) {
    // Checking the range first keeps the byte index inside the vector.
    if (v < part->lo || v > part->hi) return 0;
    return (part->bits[byte_index(part, v)] >> bit_of(part, v)) & 1;
}

int intsetpart_add(intsetpart* part, int v) {
    assert(v >= part->lo && v <= part->hi);
    unsigned char& byte = part->bits[byte_index(part, v)];
    auto mask = static_cast<unsigned char>(1u << bit_of(part, v));
    if (byte & mask) return 0;
    byte |= mask;
    ++part->count;
    return 1;
}

size_t intsetpart_addrange(intsetpart* part, int lo, int hi) {
    assert(lo >= part->lo && hi <= part->hi);
    size_t added = 0;
    // Held in 64 bits so that v + 7 and the last increment cannot overflow when hi is the largest
    // int. In a part starting at 0, the range 5..18 sets 5 to 7 singly, 8 to 15 as one byte and 16
    // to 18 singly.
    int64_t v = lo;
    // Single bits up to a byte boundary, whole bytes, then single bits again.
    while (v <= hi && (v - part->lo) % 8 != 0) added += intsetpart_add(part, static_cast<int>(v++));
    while (v + 7 <= hi) {
        unsigned char& byte = part->bits[byte_index(part, static_cast<int>(v))];
        // Only the bits still clear count as new: a byte already holding 3 members adds 5.
        auto fresh = 8 - static_cast<size_t>(__builtin_popcount(byte));
        byte = 0xff;
        part->count += fresh;
        added += fresh;
        v += 8;
    }
    while (v <= hi) added += intsetpart_add(part, static_cast<int>(v++));
    return added;
}

int intsetpart_remove(intsetpart* part, int v) {
    if (!intsetpart_test(part, v)) return 0;
    part->bits[byte_index(part, v)] &= static_cast<unsigned char>(~(1u << bit_of(part, v)));
    --part->count;
    return -1;
}

int intsetpart_min(const intsetpart* part) {
    if (part->count == 0) except_RaiseErrno(EINVAL, "intset_Min");
    // A non-zero count means that some bit is set, so the search finds a value.
    return *first_from(part, part->lo);
}

int intsetpart_max(const intsetpart* part) {
    if (part->count == 0) except_RaiseErrno(EINVAL, "intset_Max");
    // Walks down from the last byte, as bytes at the upper end may be empty after a widening or a
    // removal. The highest set bit of the first non-zero byte is the answer.
    for (size_t i = nbytes(part); i-- > 0;) {
        if (unsigned b = part->bits[i]) return value_at(part, i, 31 - __builtin_clz(b));
    }
    except_RaiseErrno(EINVAL, "intset_Max");
}

void intsetpart_leftexpand(intsetpart* part, int v) {
    if (v >= part->lo) return;
    int64_t new_lo = byte_start(v);
    auto add = static_cast<size_t>((part->lo - new_lo) / 8);
    size_t have = nbytes(part);
    auto front = static_cast<size_t>(part->bits - part->block);
    // Enough room in front: the vector just starts earlier and nothing is copied.
    if (front >= add) {
        part->bits -= add;
    } else {
        // Double the block and split the spare room between both ends.
        size_t total = have + add;
        size_t size = 2 * part->block_size > total ? 2 * part->block_size : total;
        auto* block = static_cast<unsigned char*>(emalloc(size, "intsetpart_leftexpand"));
        // For a fresh part at 800..807 widened to 600, add is 25, total 26 and size 32. The vector
        // starts 3 bytes into the block, the old byte goes to offset 28, and 3 bytes stay spare at
        // the end.
        unsigned char* bits = block + (size - total) / 2;
        std::memcpy(bits + add, part->bits, have);
        std::free(part->block);
        part->block = block;
        part->block_size = size;
        part->bits = bits;
    }
    // The spare room is not zeroed when it is allocated, so stale bits would otherwise turn into
    // members.
    std::memset(part->bits, 0, add);
    part->lo = static_cast<int>(new_lo);
}

void intsetpart_rightexpand(intsetpart* part, int v) {
    if (v <= part->hi) return;
    int64_t new_hi = byte_end(v);
    auto add = static_cast<size_t>((new_hi - part->hi) / 8);
    size_t have = nbytes(part);
    auto front = static_cast<size_t>(part->bits - part->block);
    // Only the room behind the vector counts; the room in front is kept as it is.
    if (part->block_size - front - have < add) {
        size_t need = front + have + add;
        size_t size = 2 * part->block_size > need ? 2 * part->block_size : need;
        part->block =
            static_cast<unsigned char*>(erealloc(part->block, size, "intsetpart_rightexpand"));
        part->block_size = size;
        // The block may have moved, so the vector's start is worked out again from its offset.
        part->bits = part->block + front;
    }
    std::memset(part->bits + have, 0, add);
    part->hi = static_cast<int>(new_hi);
}

void intsetpart_free(intsetpart* part) {
    std::free(part->block);
    part->block = part->bits = nullptr;
    part->block_size = 0;
    part->count = 0;
    part->lo = 0;
    part->hi = -1;
}

// Needs a part after a, and that part must have a member. The set's total stays as it is, but its
// cached hi may be out of date until the caller retakes the bounds.
intset_parts::iterator intset_MergeParts(intset* s, intset_parts::iterator a) {
    auto b = std::next(a);
    intsetpart* pa = &a->second;
    intsetpart* pb = &b->second;
    intsetpart_rightexpand(pa, intsetpart_max(pb));
    size_t offset = static_cast<size_t>((int64_t{pb->lo} - pa->lo) / 8);
    size_t n = nbytes(pb);
    // Widening stopped at the byte of pb's largest member, so the empty bytes behind it are left
    // out. With pa at 0..7 and pb at 16..47 whose largest member is 20, pa grows to 23, the offset
    // is 2 and only 1 of pb's 4 bytes is copied.
    if (n > nbytes(pa) - offset) n = nbytes(pa) - offset;
    for (size_t i = 0; i < n; ++i) pa->bits[offset + i] |= pb->bits[i];
    // Parts do not overlap, so no member is counted twice.
    pa->count += pb->count;
    ++s->generation;
    s->parts.erase(b);
    return a;
}

void intset_Init(intset* s) {
    ++s->generation;
    s->parts.clear();
    s->count = 0;
    take_bounds(s);
}

void intset_Clear(intset* s) {
    intset_Init(s);
}

void intset_Destroy(intset* s) {
    intset_Clear(s);
}

void intset_Add(intset* s, int v) {
    if (s->parts.empty()) {
        auto x = new_part(s, v);
        s->count += intsetpart_add(&x->second, v);
    } else if (v < s->lo) {
        auto first = s->parts.begin();
        if (near(int64_t{s->lo} - v))
            widen_down(s, &first, v);
        else
            first = new_part(s, v);
        s->count += intsetpart_add(&first->second, v);
    } else if (v > s->hi) {
        auto last = std::prev(s->parts.end());
        if (near(int64_t{v} - s->hi))
            widen_up(last, v);
        else
            last = new_part(s, v);
        s->count += intsetpart_add(&last->second, v);
    } else {
        // v lies within the bounds, so a part starting at or below it exists; if that part ends
        // before v, another one follows.
        auto p = part_at(s, v);
        if (v <= p->second.hi)
            s->count += intsetpart_add(&p->second, v);
        else
            add_in_gap(s, p, v);
    }
    take_bounds(s);
}

void intset_AddRange(intset* s, int lo, int hi) {
    if (lo > hi) return;
    auto x = range_part(s, lo, hi);
    s->count += intsetpart_addrange(&x->second, lo, hi);
    take_bounds(s);
}

void intset_Remove(intset* s, int v) {
    if (s->parts.empty() || v < s->lo || v > s->hi) return;
    auto p = part_at(s, v);
    if (intsetpart_remove(&p->second, v) == 0) return;
    --s->count;
    // A part is never narrowed, only dropped once it is empty, so the bounds can change only here.
    if (p->second.count == 0) {
        ++s->generation;
        s->parts.erase(p);
        take_bounds(s);
    }
}

int intset_Contains(const intset* s, int v) {
    if (s->parts.empty() || v < s->lo || v > s->hi) return 0;
    auto p = part_at(s, v);
    return p != s->parts.end() && intsetpart_test(&p->second, v);
}

int intset_Min(const intset* s) {
    if (s->parts.empty()) except_RaiseErrno(EINVAL, "intset_Min");
    return intsetpart_min(&s->parts.begin()->second);
}

int intset_Max(const intset* s) {
    if (s->parts.empty()) except_RaiseErrno(EINVAL, "intset_Max");
    return intsetpart_max(&s->parts.rbegin()->second);
}

int intset_Equal(const intset* s, const intset* t) {
    if (s == t) return 1;
    // With equal totals, one differing member is bound to show up as a mismatch during the walk.
    if (s->count != t->count) return 0;
    intset_iterator a, b;
    while (true) {
        std::optional<int> x = intset_Next(s, &a);
        std::optional<int> y = intset_Next(t, &b);
        if (x != y) return 0;
        if (!x) return 1;
    }
}

void intset_InitIterator(intset_iterator* it) {
    *it = intset_iterator{};
}

std::optional<int> intset_Next(const intset* s, intset_iterator* it) {
    std::optional<int> v;
    intset_parts::const_iterator p = s->parts.begin();
    if (!it->started) {
        if (p != s->parts.end()) v = intsetpart_min(&p->second);
    } else {
        // While no part was made or freed, the part of the last member is
        // still at hand and the walk costs no lookup.
        p = it->generation == s->generation ? it->part : part_at(s, it->current);
        // p starts at or below the last member, so the value after it is inside p when it is below
        // p's hi. The test also keeps the increment from overflowing.
        if (p != s->parts.end() && it->current < p->second.hi)
            v = first_from(&p->second, it->current + 1);
        if (!v) {
            // When no part starts at or below the last member, because its part was freed, the
            // walk resumes at the first part above it.
            p = p == s->parts.end() ? s->parts.upper_bound(it->current) : std::next(p);
            if (p != s->parts.end()) v = intsetpart_min(&p->second);
        }
    }
    // At the end the iterator keeps its last member, so a later call can still return larger
    // members added meanwhile.
    if (v) {
        it->started = true;
        it->current = *v;
        it->generation = s->generation;
        it->part = p;
    }
    return v;
}
