// Parses arbitrary words as the options of a command with one option of
// every kind and long words that begin one another, and checks what the
// parser promises: the end of the options is where it says, each letter
// that may appear once has at most one entry, the masks never share a bit,
// an error is printed exactly when the parse fails, and the entries hold
// the words they were given.
//
// The input: the first byte chooses the call's flags, the rest is cut into
// words at line ends.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_engine.h"
#include "general/catalog.h"
#include "general/strvec.h"
#include "shell/cparse.h"
#include "shell/front_end.h"

namespace {

constexpr CparseSpec specs[] = {
    {'a', 0, 0x1},
    {'b', 0, 0x3},
    {'r', CPARSE_RECORD, 0x4},
    {'m', CPARSE_RECORD | CPARSE_REPEAT, 0x6},
    {'t', CPARSE_TEXT, 0},
    {'o', CPARSE_TEXT | CPARSE_OPTIONAL, 0},
    {'e', CPARSE_TEXT | CPARSE_REPEAT, 0},
    {'n', CPARSE_NUMBER, 0},
    {'p', CPARSE_NUMBER | CPARSE_OPTIONAL | CPARSE_REPEAT, 0},
    {'!', 0, 0x8},
    {'-', 0, 0x10},
    {},
};

constexpr LongOption long_names[] = {
    {"-all", "-a"}, {"-alpha", "-b"}, {"-text", "-t"}, {"-textual", "-o"}, {"-number", "-n"},
    {"-nn", "-p"},  {"-x", "-!"},     {"--", "-m"},    {"-dash", "--"},    {},
};

std::string printed;

void collect(std::string_view text) {
    printed += text;
}

bool is_row(const CparseSpec* row) {
    return row >= specs && row < specs + std::size(specs) - 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static FrontEnd quiet = front_end_plain();
    quiet.print = collect;
    front_end_install(&quiet);
    fuzz_engine::load_catalogue();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint32_t flags = data[0] & CPARSE_ARGUMENTS;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    strvec argv = {"cmd"};
    vec_append(argv, vec_split(text, "\n", false));
    const strvec words = argv;

    printed.clear();
    CparseState st;
    const int result = cparse_options(st, argv, specs, long_names, flags);
    if (result != 0 && result != 1) __builtin_trap();
    if ((result == 0) == printed.empty()) __builtin_trap();
    if (argv != words) __builtin_trap();
    if (st.set_mask & st.clear_mask) __builtin_trap();
    if (st.argv < 1 || st.argv > argv.size()) __builtin_trap();
    if (result == 1 && st.argv < argv.size()) {
        const std::string& w = argv[st.argv];
        if (flags || (!w.empty() && w[0] == '-')) __builtin_trap();
    }

    // Every entry comes from a word before the end, in order, and a letter
    // without CPARSE_REPEAT has at most one.
    size_t seen[256] = {};
    size_t count = 0;
    while (const CparseEntry* e = cparse_next(st)) {
        ++count;
        if (e->row == &cparse_argument_row) {
            if (!flags || !std::holds_alternative<std::string>(e->value)) __builtin_trap();
            continue;
        }
        if (!is_row(e->row)) __builtin_trap();
        const CparseSpec& row = *e->row;
        if (++seen[row.letter] > 1 && !(row.flags & CPARSE_REPEAT)) __builtin_trap();
        const uint8_t state = st.letters[row.letter];
        if (state != CPARSE_GIVEN && state != CPARSE_NEGATED) __builtin_trap();
        if (row.flags & CPARSE_NUMBER) {
            if (auto* n = std::get_if<int32_t>(&e->value); n && *n < 0) __builtin_trap();
            if (std::holds_alternative<std::string>(e->value)) __builtin_trap();
        }
    }
    if (count != st.entries.size() || count > argv.size()) __builtin_trap();
    for (const CparseSpec& row : specs) {
        if (!row.letter) break;
        const CparseValue* v = cparse_value(st, row.letter);
        if (v &&
            (st.letters[row.letter] != CPARSE_GIVEN || std::holds_alternative<std::monostate>(*v)))
            __builtin_trap();
    }
    if (int d = cparse_disallowed(st, ""); d && st.letters[d] == CPARSE_ABSENT) __builtin_trap();

    // A rewrite keeps the rest of the word (every short word here is two
    // characters, no long word shorter).
    for (const std::string& w : words) {
        std::string mapped = w;
        map_long_options(mapped, long_names);
        if (mapped.size() > w.size() || (mapped != w && mapped.size() < 2)) __builtin_trap();
        const size_t rest = mapped.size() - 2;
        if (mapped != w && mapped.compare(2, rest, w, w.size() - rest, rest) != 0) __builtin_trap();
    }
    return 0;
}
