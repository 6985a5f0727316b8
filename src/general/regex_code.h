#pragma once
// The byte code shared by the regular-expression compiler and matcher; not a
// public interface.  One opcode byte, then its arguments.  Jump offsets are
// signed 32-bit, low byte first, counted from the end of the instruction;
// slots are unsigned 32-bit.

#include <cstddef>
#include <cstdint>

namespace regex_code {

enum op : unsigned char {
    op_end = 0,            // success
    op_bol = 1,            // at 0 or after a newline
    op_eol = 2,            // at the end or before a newline
    op_set = 3,            // 32-byte bit map: one character whose bit is set
    op_exact = 4,          // 1 character
    op_anychar = 5,        // any character but newline
    op_start_memory = 6,   // register: records its start (and clears its end)
    op_end_memory = 7,     // register: records its end
    op_match_memory = 8,   // register: its text again
    op_jump = 9,           // offset
    op_failure_jump = 11,  // offset: pushes a restart point at the target
    op_begbuf = 14,
    op_endbuf = 15,
    op_wordbeg = 16,
    op_wordend = 17,
    op_wordbound = 18,
    op_notwordbound = 19,
    op_syntaxspec = 20,     // syntax code: one character of that code
    op_notsyntaxspec = 21,  // syntax code: one character of another code
    // A loop of a general body.  The body's iteration start lives in a slot;
    // loop_head ends the loop when the body matched nothing since the last
    // pass, else records the position, pushes a restart point at the exit
    // and runs the body again.
    op_loop_init = 22,  // slot: no pass yet
    op_loop_set = 23,   // slot: a pass starts here (the first of "+")
    op_loop_head = 24,  // slot, offset of the exit
    // A repetition of one character instruction (exact, set, any character,
    // syntax, not syntax): min (0 or 1), mode, follow character, then the
    // instruction.  It takes as many characters as it can and gives them
    // back one at a time.
    op_repeat = 25,
};

// Modes of op_repeat, chosen by the compiler from what can follow it.
enum repeat_mode : unsigned char {
    repeat_backtrack = 0,  // give back one character at a time
    repeat_none = 1,       // nothing that follows can start with a repeated character
    repeat_follow = 2,     // only the follow character can come next
};

inline constexpr std::size_t set_bytes = 32;

inline std::int32_t get_i32(const unsigned char* p) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint32_t get_u32(const unsigned char* p) {
    return static_cast<std::uint32_t>(get_i32(p));
}
inline void put_u32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

inline bool set_has(const unsigned char* map, unsigned c) {
    return map[c >> 3] & (1u << (c & 7));
}

// Length of the character instruction at p (exact, set, any, syntax).
inline std::size_t char_insn_length(const unsigned char* p) {
    switch (p[0]) {
        case op_set:
            return 1 + set_bytes;
        case op_anychar:
            return 1;
        default:
            return 2;
    }
}

// Length of the instruction at p.
inline std::size_t insn_length(const unsigned char* p) {
    switch (p[0]) {
        case op_set:
            return 1 + set_bytes;
        case op_exact:
        case op_start_memory:
        case op_end_memory:
        case op_match_memory:
        case op_syntaxspec:
        case op_notsyntaxspec:
            return 2;
        case op_jump:
        case op_failure_jump:
        case op_loop_init:
        case op_loop_set:
            return 5;
        case op_loop_head:
            return 9;
        case op_repeat:
            return 4 + char_insn_length(p + 4);
        default:
            return 1;
    }
}

// Syntax code 1 (word character) for ASCII letters and digits, else 0.
inline bool is_word(unsigned c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace regex_code

struct compiled_regex;

// After the code is complete: fills the search's first-character table,
// can_be_empty, anchor, the literal prefix and the leading repetition, and
// picks the mode of every op_repeat from what can follow it.
void regex_analyse(compiled_regex& re, bool has_backref);
