#pragma once
// Regular expressions: the system's own dialect, compiled into a byte code and
// run by a backtracking matcher.
//
// The dialect is chosen by a word of syntax bits (0 at start; the message
// search commands use 0x40 and 0x84 for one compilation):
//   0x01  "(" and ")" group; "\(" and "\)" are then plain characters
//   0x02  "|" is alternation; "\|" is then a plain character
//   0x04  "+" and "?" are operators only after a backslash
//   0x08  alternation binds more tightly than "^" and "$"
//   0x10  a newline in the pattern is an alternation
//   0x20  an operator where it cannot apply is an error, not a plain character
//   0x40  escapes: \a \b \f \n \r \t \v (either case) and \xHH give bytes,
//         where the letter has no other meaning; they work inside sets too;
//         \v followed by two digits d1 d2 is a back-reference to group
//         10 * d2 + d1, which must be 1 to 9 (so "\v30" names group 3)
//   0x80  no word operators: \w \W \< \> \b \B \` \' are plain characters
// Under word 0: "\(" "\)" group (1 to 9 keep registers), "\|" alternates,
// "*" "+" "?" repeat the item before them (greedy), "." is any character but
// newline, "[...]" is a set ("^" first complements it, "]" first is a member,
// "a-z" a range, "-" last a member), "^" at the start of the pattern, after
// "\(" or "\|" is the beginning of a line and "$" at the end, before "\)" or
// "\|" its end (elsewhere both are plain), "\1" to "\9" back-references,
// "\w" "\W" word and non-word characters (letters and digits are word
// characters), "\<" "\>" "\b" "\B" word starts, ends, boundaries and
// non-boundaries, "\`" "\'" the start and end of the text.  A repetition
// operator at the start of the pattern, after "\(" or "\|" is a plain
// character; one with no item before it (as after "^") is ignored.
//
// A match is the first one found trying alternatives from left to right and
// repetitions as long as possible first, not necessarily the longest.  A
// repetition whose body matched the empty string ends there instead of
// looping.  Group registers of groups that did not take part hold -1.
//
// Cost is bounded.  Every match or search runs within a budget of steps fixed
// before it starts: 2^20 plus 16 * (code length + 16) for each character of
// the text it may examine, so a search never costs more than a fixed number
// of steps per character of text and byte of code.  Its stack of restart
// points holds at most regex_max_restarts entries.  A pattern that would
// backtrack without end, such as "\(a*\)*b" against thirty "a", returns -2
// (overflow) when either runs out.  Callers must report -2 as an error ("too
// complex to match"), never as "no match".  Neither the compiler nor the
// matcher recurses, so long patterns and texts cannot overflow the C stack.
//
// Not safe to share between threads: the syntax word and the static pattern
// live in the engine record.  A compiled pattern is never changed by matching,
// so one compiled_regex may serve any number of matches in turn.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

inline constexpr int regex_nregs = 10;
inline constexpr std::size_t regex_max_restarts = std::size_t{1} << 21;

// The whole match is register 0, groups 1 to 9 by their opening parenthesis;
// offsets count from the start of the (first part of the) text, -1 in both
// for a group that did not take part.
struct regex_registers {
    std::ptrdiff_t start[regex_nregs];
    std::ptrdiff_t end[regex_nregs];
};

struct compiled_regex {
    // The byte code; empty until a compilation succeeds (a failed one leaves
    // it empty, and nothing matches an empty code).
    std::vector<unsigned char> code;
    // A 256-byte first-character map of the caller's (borrowed, may be null):
    // regex_compile_fastmap fills it, indexed by translated character.
    char* fastmap = nullptr;
    // A 256-byte translation table of the caller's (borrowed, may be null),
    // applied to pattern characters when compiling and to text characters
    // when matching; for instance a case fold.
    const unsigned char* translate = nullptr;
    bool fastmap_valid = false;
    // 0: never matches empty; 1: may match the empty string anywhere;
    // 2: may match empty only before a newline or at the end.
    int can_be_empty = 0;
    bool uses_registers = false;  // groups or back-references
    int anchor = 0;               // 1: begins with "^"; 2: with "\`"

    // Filled by the compiler for the matcher and the search.
    std::uint32_t loops = 0;                // loop slots the code uses
    std::array<unsigned char, 256> skip{};  // by text byte: may start a match
    std::vector<unsigned char> prefix;      // every match begins with these bytes
    std::size_t prefix_rare = 0;            // index of the prefix's rarest byte
    std::size_t leading_repeat = 0;         // 1 + offset of a repetition that begins
                                            // every match (no back-references), or 0
};

// Sets the syntax word (its low 16 bits), returns the previous one.
int regex_set_syntax(int word);

// Compiles `pattern` under the syntax word in force, through re.translate.
// Returns null on success, else the catalogue text of the error (14512 to
// 14518); the text stays valid while the catalogue is loaded.  Resets
// fastmap_valid.
[[nodiscard]] const char* regex_compile(std::string_view pattern, compiled_regex& re);

// Fills re.fastmap (when there is one) with the characters that can begin a
// match and marks it valid.  can_be_empty and anchor are set by the compiler.
void regex_compile_fastmap(compiled_regex& re);

// Matches the code at `pos` of the text made of text1 followed by text2,
// reading no character at or beyond `stop` (the matcher sees the text as
// ending there; "\'" holds only at the end of the whole text).  Returns the
// length of the match, -1 for no match, -2 for overflow (see above).  On a
// match, `regs` (may be null) receives the registers; otherwise it is left
// alone.
[[nodiscard]] std::ptrdiff_t regex_match_split(const compiled_regex& re, std::string_view text1,
                                               std::string_view text2, std::ptrdiff_t pos,
                                               regex_registers* regs, std::ptrdiff_t stop);
[[nodiscard]] std::ptrdiff_t regex_match(const compiled_regex& re, std::string_view text,
                                         std::ptrdiff_t pos, regex_registers* regs);

// Tries the positions start, start + 1, ..., start + range (for a negative
// range start, start - 1, ..., start + range), clipped to the text, and
// returns the first where a match begins, -1 when none does, -2 for overflow.
// A pattern beginning with "\`" is tried at 0 only (when the range holds it).
// One budget of steps covers the whole search.  Fills re.fastmap first when
// there is one that is not valid.
[[nodiscard]] std::ptrdiff_t regex_search_split(compiled_regex& re, std::string_view text1,
                                                std::string_view text2, std::ptrdiff_t start,
                                                std::ptrdiff_t range, regex_registers* regs,
                                                std::ptrdiff_t stop);
[[nodiscard]] std::ptrdiff_t regex_search(compiled_regex& re, std::string_view text,
                                          std::ptrdiff_t start, std::ptrdiff_t range,
                                          regex_registers* regs);

// The static pattern: one compiled pattern kept in the engine record for the
// command loop and the search commands.  regex_comp_static compiles into it
// (no translation); with no pattern it keeps the previous one and fails with
// catalogue text 14520 when there is none.  Returns null or the error text; a
// failed compilation leaves no pattern.
[[nodiscard]] const char* regex_comp_static(std::optional<std::string_view> pattern);

enum class regex_found { no, yes, overflow };
// Whether the static pattern matches anywhere in `text`.  `overflow` is an
// error to report (see above); with no pattern compiled nothing matches.
[[nodiscard]] regex_found regex_exec_static(std::string_view text);

// 0 to 15 for a hexadecimal digit of either case, else 16.
int hex_digit_value(int c);
