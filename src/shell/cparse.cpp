/*
 * Turns the argument vector of a built-in command into a CparseState, going by a table of option
 * rows. cparse_options clears the state, attaches the table and runs a Parser, which takes the
 * words in order, rewrites long words and looks up the row of each letter. Results go in through
 * cparse_add, or through cparse_mark when no entry is wanted. Afterwards the command queries the
 * same state, where cparse_next alone moves the cursor.
 */
#include "shell/cparse.h"

#include <cassert>
#include <cerrno>
#include <charconv>
#include <new>

#include "general/catalog.h"
#include "general/except.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"

namespace {

bool takes_value(const CparseSpec& row) {
    return row.flags & (CPARSE_TEXT | CPARSE_NUMBER);
}

// The rows of a table up to the row with letter 0, when it has one.
std::span<const CparseSpec> rows_of(std::span<const CparseSpec> specs) {
    size_t n = 0;
    while (n < specs.size() && specs[n].letter != 0) ++n;
    return specs.first(n);
}

// The cut is needed because every word starts with an empty long word, so an end pair left in
// would match whatever is typed.
std::span<const LongOption> pairs_of(std::span<const LongOption> table) {
    size_t n = 0;
    while (n < table.size() && !table[n].long_word.empty()) ++n;
    return table.first(n);
}

// A numeric value: decimal digits only, within the positive range of the
// 32-bit entry value.  from_chars would take a leading "-", so the first
// character is checked apart.
bool parse_number(const std::string& word, int32_t& out) {
    if (word.empty() || word[0] < '0' || word[0] > '9') return false;
    const char* end = word.data() + word.size();
    // A number out of range, such as 2147483648, sets ec; trailing text, as in "12x", leaves ptr
    // short of end. Both have to be checked.
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end;
}

class Parser {
public:
    Parser(CparseState& state, const strvec& argv, std::span<const LongOption> long_names,
           uint32_t flags)
        : st_(state), argv_(argv), long_names_(long_names), flags_(flags) {}

    int run() {
        // The loop index is the state's own field, so option can step it over a value, and a
        // return leaves it at the word where parsing stopped.
        size_t& i = st_.argv;
        for (i = 1; i < argv_.size(); ++i) {
            const Word& typed = argv_[i];
            // Text from a message is never an option, whatever it holds.
            if (is_data(typed) || typed.empty() || typed[0] != '-') {
                if (!(flags_ & CPARSE_ARGUMENTS)) return 1;
                cparse_add(st_, cparse_argument_row, typed);
                continue;
            }
            std::string word = typed;
            map_long_options(word, long_names_);
            if (!option(word, typed)) return 0;
        }
        return 1;
    }

private:
    const char* command() const { return argv_[0].c_str(); }

    // One option word (already rewritten); `typed` is the word as given,
    // for the messages.  Moves st_.argv past a value it takes.
    bool option(const std::string& word, const std::string& typed) {
        // A word of one character has the terminating NUL as its "letter",
        // which no row has.
        const unsigned char letter = static_cast<unsigned char>(word.c_str()[1]);
        const bool bang = word.size() > 2 && word[2] == '!';
        const CparseSpec* row = letter ? cparse_find_spec(st_, letter) : nullptr;
        if (!row) {
            print(CATMSG(27360), command(), typed.c_str());
            return false;
        }
        if (st_.letters[letter] != CPARSE_ABSENT && !(row->flags & CPARSE_REPEAT)) {
            print(CATMSG(27361), command(), typed.c_str());
            return false;
        }
        if (!takes_value(*row)) {
            const int value = bang ? CPARSE_NEGATED : CPARSE_GIVEN;
            if (row->flags & CPARSE_RECORD)
                cparse_add(st_, *row, value);
            else
                cparse_mark(st_, *row, value);
            return true;
        }
        // With "!" the next word is not consumed: after "-x! word" the loop takes up word on its
        // own.
        if (bang || st_.argv + 1 >= argv_.size()) {
            if (!(row->flags & CPARSE_OPTIONAL)) {
                print(CATMSG(27362), command(), typed.c_str());
                return false;
            }
            cparse_add(st_, *row, std::monostate{});
            return true;
        }
        const std::string& value = argv_[st_.argv + 1];
        if (row->flags & CPARSE_TEXT) {
            cparse_add(st_, *row, value);
        } else {
            int32_t number = 0;
            if (!parse_number(value, number)) {
                print(CATMSG(27363), command(), value.c_str());
                return false;
            }
            cparse_add(st_, *row, number);
        }
        // Stepped only once the value is accepted, so a bad number leaves the index at its option.
        // For "cmd -n 5 x" it goes from 1 to 2 here and the loop moves it on to 3.
        ++st_.argv;
        return true;
    }

    CparseState& st_;
    const strvec& argv_;
    std::span<const LongOption> long_names_;
    uint32_t flags_;
};

}  // namespace

int cparse_options(CparseState& state, const strvec& argv, std::span<const CparseSpec> specs,
                   std::span<const LongOption> long_names, uint32_t flags) {
    assert(!argv.empty() && "the vector begins with the command name");
    try {
        state = CparseState{};
        // Must be set before the parse, as option finds its rows through the state. Entries point
        // at these rows, so the caller's table has to outlive them.
        state.specs = rows_of(specs);
        state.entries.reserve(4);
        return Parser(state, argv, pairs_of(long_names), flags).run();
    } catch (const std::bad_alloc&) {
        except_RaiseErrno(ENOMEM, "cparse_options");
    }
}

void map_long_options(std::string& word, std::span<const LongOption> table) {
    for (const LongOption& pair : pairs_of(table)) {
        if (!word.starts_with(pair.long_word)) continue;
        const bool trace = ov_engine().debug_level != 0;
        if (trace) debug_print("%s --> ", word.c_str());
        word.replace(0, pair.long_word.size(), pair.short_word);
        if (trace) debug_print("%s\n", word.c_str());
        return;
    }
}

const CparseSpec* cparse_find_spec(const CparseState& state, int letter) {
    for (const CparseSpec& row : state.specs)
        if (row.letter == letter) return &row;
    return nullptr;
}

const CparseValue* cparse_value(const CparseState& state, int letter) {
    // The range is checked before the letter serves as an index. The last mention decides: for a
    // repeatable row with an optional value, "-n 5" followed by a final "-n" gives null.
    if (letter <= 0 || letter > 255 || state.letters[letter] != CPARSE_GIVEN) return nullptr;
    // Searched from the back so that the last of repeated values wins: "-n 5 -n 7" gives 7.
    for (auto it = state.entries.rbegin(); it != state.entries.rend(); ++it) {
        if (it->row->letter != letter) continue;
        if (!takes_value(*it->row)) return nullptr;
        return &it->value;
    }
    return nullptr;
}

int cparse_given(const CparseState& state, std::string_view letters) {
    for (char c : letters) {
        // Where char is signed, a character above 127 would otherwise be a negative index.
        const unsigned char letter = static_cast<unsigned char>(c);
        if (letter && state.letters[letter] == CPARSE_GIVEN) return letter;
    }
    return 0;
}

// Goes in table order, so with several offending letters the one returned need not be the first
// typed.
int cparse_disallowed(const CparseState& state, std::string_view allowed) {
    for (const CparseSpec& row : state.specs) {
        if (state.letters[row.letter] == CPARSE_ABSENT) continue;
        if (allowed.find(static_cast<char>(row.letter)) == std::string_view::npos)
            return row.letter;
    }
    return 0;
}

// The pointer leads into the entries vector, so a later cparse_add, which may reallocate it, can
// leave it dangling.
const CparseEntry* cparse_next(CparseState& state) {
    if (state.cursor >= state.entries.size()) return nullptr;
    return &state.entries[state.cursor++];
}

void cparse_add(CparseState& state, const CparseSpec& row, CparseValue value) {
    int mark = CPARSE_ABSENT;
    if (takes_value(row)) {
        mark = std::holds_alternative<std::monostate>(value) ? CPARSE_NEGATED : CPARSE_GIVEN;
    } else {
        assert(std::holds_alternative<int32_t>(value));
        mark = std::get<int32_t>(value);
    }
    try {
        // Recorded before marking, so running out of memory here leaves the letter state and the
        // masks untouched.
        state.entries.push_back({&row, std::move(value)});
    } catch (const std::bad_alloc&) {
        except_RaiseErrno(ENOMEM, "cparse_add");
    }
    if (row.letter) cparse_mark(state, row, mark);
}

void cparse_mark(CparseState& state, const CparseSpec& row, int value) {
    assert(value == CPARSE_GIVEN || value == CPARSE_NEGATED);
    state.letters[row.letter] = static_cast<uint8_t>(value);
    // Value rows come through here as well, from cparse_add, so their mask bits count too. A row
    // with mask 0x3 given, then one with mask 0x1 negated, leaves set_mask 0x2 and clear_mask 0x1.
    if (value == CPARSE_GIVEN) {
        state.set_mask |= row.mask;
        state.clear_mask &= ~row.mask;
    } else {
        state.clear_mask |= row.mask;
        state.set_mask &= ~row.mask;
    }
}
