// Splits arbitrary text the way command lines and script lines are split,
// and checks that any text quoted by quote_word splits back as that one word
// in each quoting context.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_engine.h"
#include "general/quote.h"
#include "shell/argv.h"

namespace {

void check_split(const std::string& text) {
    for (bool expand : {false, true}) {
        auto r = mk_argv(text, expand);
        if (!r) continue;
        if (r->count >= 0 && static_cast<size_t>(r->count) != r->words.size()) __builtin_trap();
        if (!expand && r->rest != std::string::npos) __builtin_trap();
        for (size_t i = 0; i < r->words.size(); ++i) {
            const WordKind kind = r->words[i].kind;
            // Nothing unmarked is data.
            if (kind == WordKind::data) __builtin_trap();
            if (kind == WordKind::word) continue;
            // Only the last word of a part can be ";"; a separator's text is its character.
            if (!expand || r->words[i].size() != 1) __builtin_trap();
            if (kind == WordKind::list_sep && i + 1 != r->words.size()) __builtin_trap();
        }
        if (r->rest != std::string::npos &&
            (r->rest >= text.size() || r->words.back().kind != WordKind::list_sep))
            __builtin_trap();
    }
}

// Line ends are written as a reference that the variable expansion turns
// back into a line end; splitting alone does not, so they are left out.
void check_round_trip(std::string word) {
    std::erase_if(word, [](char c) { return c == '\n' || c == '\r'; });
    if (word.empty()) return;
    for (char q : {'\0', '"', '\''}) {
        std::optional<std::string> quoted = quote_word(word, q);
        if (!quoted) __builtin_trap();
        std::string line = q ? q + *quoted + q : *quoted;
        auto r = mk_argv(line, true);
        if (!r || r->count != 1 || r->words[0] != word || r->words[0].kind != WordKind::word)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    check_split(text);
    check_round_trip(text);
    return 0;
}
