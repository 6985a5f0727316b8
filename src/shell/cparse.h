#pragma once
// The option parser of built-in commands.
//
// A command describes its option letters in a constexpr table of CparseSpec
// rows and, optionally, the long words that stand for letters in a table of
// LongOption pairs.  cparse_options walks the command's argument vector and
// fills a CparseState: which letters were given or negated, the values of the
// options that take one, the mask bits of the plain options, and where the
// words that are not options begin.
//
// The option words:
//   -x       the option x (only the second character of a word names the
//            option; later characters are ignored, apart from a "!" third)
//   -x!      a plain option negated, or a value option given without a value
//   -x word  a value option and its value, which is always the next word,
//            whatever it begins with
// A long word is rewritten to its letter form first ("-invisible!" becomes
// "-i!").  The options end at the first word that does not begin with "-",
// or at a data word (text from a message, general/strvec.h), which is never an
// option.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "general/strvec.h"

// Bits of CparseSpec::flags.
enum : uint32_t {
    CPARSE_TEXT = 0x1,       // takes a text value
    CPARSE_NUMBER = 0x2,     // takes a numeric value
    CPARSE_RECORD = 0x4,     // a plain option recorded as an entry, in order
    CPARSE_REPEAT = 0x8,     // may be given more than once
    CPARSE_OPTIONAL = 0x10,  // its value may be missing
};

// One option letter of a command.  A table of rows may end with a row whose
// letter is 0; rows after it are not read.
struct CparseSpec {
    unsigned char letter = 0;
    uint32_t flags = 0;
    // The bits a plain option puts into the state's set mask when given, and
    // into its clear mask when negated.
    uint32_t mask = 0;
};

// A long option word and the short word it stands for ("-invisible", "-i").
// A table may end with a pair whose long word is empty.
struct LongOption {
    std::string_view long_word;
    std::string_view short_word;
};

// The row under which cparse_options records words that are not options,
// when asked to (CPARSE_ARGUMENTS).  Its letter is 0, so it has no letter
// state.
inline constexpr CparseSpec cparse_argument_row{0, CPARSE_TEXT, 0};

// The value of an entry: nothing (a value option given without one), the
// text of a text option or of a plain argument, or a number (the value of a
// numeric option, or CPARSE_GIVEN / CPARSE_NEGATED for a recorded plain
// option).
using CparseValue = std::variant<std::monostate, std::string, int32_t>;

struct CparseEntry {
    const CparseSpec* row;  // a row of the command's table, or &cparse_argument_row
    CparseValue value;
};

// Letter states.
enum : uint8_t {
    CPARSE_ABSENT = 0,
    CPARSE_GIVEN = 1,    // a plain option given; a value option given a value
    CPARSE_NEGATED = 2,  // a plain option negated; a value option given without one
};

// The caller's record of one parse.  cparse_options clears it first.  The
// state owns its entries: they stay valid until this state is parsed into
// again or destroyed, whatever other states are parsed meanwhile.  The table
// it points to is the caller's (a constexpr table lives for the program).
struct CparseState {
    // The index, in the vector that was parsed, of the first word that is
    // not an option (the vector's size when every word was one).  After an
    // error, the index of the option word that failed.
    size_t argv = 0;
    uint32_t set_mask = 0;
    // The mask bits of the plain options given negated.
    uint32_t clear_mask = 0;
    // The state of every letter, indexed by the character.
    std::array<uint8_t, 256> letters{};
    // The value options and the recorded plain options (and the plain
    // arguments, when kept), in the order of the command line.
    std::vector<CparseEntry> entries;
    // The position of cparse_next in the entries.
    size_t cursor = 0;
    std::span<const CparseSpec> specs;
};

// Flags of cparse_options.
enum : uint32_t {
    // Words that are not options are recorded as entries of
    // cparse_argument_row and the options go on after them.
    CPARSE_ARGUMENTS = 0x1,
};

// Parses the options of `argv`, whose first word is the command's name, by
// the rows of `specs` and the long words of `long_names` (which may be empty).
// The words themselves are left as they are; values are copied into the
// entries.
//
// Each word beginning with "-" goes through map_long_options and is then one
// option, named by its second character.  A value option (CPARSE_TEXT or
// CPARSE_NUMBER) takes the next word as its value, unless the word's third
// character is "!" or no word follows; then it records no value if its row
// has CPARSE_OPTIONAL and is an error otherwise.  A numeric value must be a
// run of decimal digits that fits in 31 bits (0 to 2147483647).  A plain
// option is given, or negated when its third character is "!"; it is
// recorded as an entry with CPARSE_RECORD and otherwise only changes its
// letter state and the masks (see cparse_mark).  A letter may appear once
// unless its row has CPARSE_REPEAT, whether given or negated.
//
// Returns 1 when every option parsed.  Otherwise prints the error, naming
// the command and the word as it was typed, and returns 0; the state keeps
// the options parsed before the word that failed.  The errors: a letter
// without a row, a letter given twice, a missing value, a value that is not
// such a number.  Running out of memory raises the ENOMEM error.
[[nodiscard]] int cparse_options(CparseState& state, const strvec& argv,
                                 std::span<const CparseSpec> specs,
                                 std::span<const LongOption> long_names, uint32_t flags = 0);

// Rewrites `word` by the first pair of `table` whose long word begins it: the
// long word is replaced by the short word and the rest of the word is kept
// ("-invisible!" becomes "-i!").  Pairs are tried in table order, so a long
// word must come before the shorter long words it begins with; only one
// pair applies.  A word no pair begins is left alone.  While the debug level
// is non-zero a rewrite is traced as "<before> --> <after>".
void map_long_options(std::string& word, std::span<const LongOption> table);

// The row of `letter` in the state's table, or null.
[[nodiscard]] const CparseSpec* cparse_find_spec(const CparseState& state, int letter);

// The value of a value option whose letter was given with a value (for a
// repeated letter, the last), or null when it was absent, given without a
// value, or is a plain option.  The value borrows from the state.
[[nodiscard]] const CparseValue* cparse_value(const CparseState& state, int letter);

// The first character of `letters` whose state is CPARSE_GIVEN, or 0.
[[nodiscard]] int cparse_given(const CparseState& state, std::string_view letters);

// The first letter of the state's table that was given or negated and is not
// among `allowed`, or 0.
[[nodiscard]] int cparse_disallowed(const CparseState& state, std::string_view allowed);

// The next entry in the order of the command line, or null after the last.
// Each call moves the state's cursor on; the parse puts it at the start.
[[nodiscard]] const CparseEntry* cparse_next(CparseState& state);

// Records an entry for `row`.  For a value row `value` is its value or
// nothing, and the letter state becomes CPARSE_GIVEN or CPARSE_NEGATED
// accordingly; for a plain row `value` is CPARSE_GIVEN or CPARSE_NEGATED and
// the letter is marked as cparse_mark does.  Running out of memory raises
// the ENOMEM error.
void cparse_add(CparseState& state, const CparseSpec& row, CparseValue value);

// Sets the letter state of `row` to `value` (CPARSE_GIVEN or
// CPARSE_NEGATED) without recording an entry.  Given, the row's mask bits
// join the set mask and leave the clear mask; negated, the reverse.  So the
// later of two options sharing bits decides, and no bit is in both masks.
void cparse_mark(CparseState& state, const CparseSpec& row, int value);
