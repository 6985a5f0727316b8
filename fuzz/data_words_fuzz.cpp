// Splits expanded text with the marks of the words made from a folder
// format.  The folder hook gives back the format itself, so the values hold
// whatever the input puts there (quotes, separators, "$", "!").  The marks
// must change nothing of the split but the kinds of ordinary words: the
// same words and separators as the unmarked split, and the ranges ascending
// inside the text.  Each data word, joined as eval joins it, must read back
// as itself alone, a data word still, through the whole reading of a
// command line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "shell/argv.h"
#include "shell/cmdline.h"
#include "shell/expand.h"
#include "shell/var_hooks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    var_hooks().folder_format = [](std::string_view fmt) -> std::optional<std::string> {
        return std::string(fmt);
    };
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<ExpandedPart> part = expand_part(text, 0);
    if (!part) return 0;
    size_t last = 0;
    for (const auto& [from, to] : part->data_ranges) {
        if (from < last || to < from || to > part->text.size()) __builtin_trap();
        last = to;
    }
    std::optional<SplitResult> plain = mk_argv(part->text, true);
    std::optional<SplitResult> marked = mk_argv_marked(part->text, part->data_ranges);
    if (plain.has_value() != marked.has_value()) __builtin_trap();
    if (!plain) return 0;
    if (plain->words != marked->words || plain->count != marked->count) __builtin_trap();
    for (size_t i = 0; i < marked->words.size(); ++i) {
        const Word& m = marked->words[i];
        const Word& p = plain->words[i];
        // The marks change only ordinary words into data words.
        if (is_separator(p) ? m.kind != p.kind : m.kind != WordKind::word && !is_data(m))
            __builtin_trap();
        if (is_data(m) && (part->data_ranges.empty() || m.data_at > m.size())) __builtin_trap();
    }
    for (const Word& w : marked->words) {
        if (!is_data(w)) continue;
        // A data word, joined as eval joins it, reads back as itself alone,
        // a data word still.
        const MarkedLine again = join_command_words({data_word(w)}, 0);
        int count = 0;
        std::optional<CommandList> back = build_command(again, nullptr, count);
        if (!back || count != 1 || back->first.words[0] != w || !is_data(back->first.words[0])) {
            std::fprintf(stderr, "word [%s] quoted [%s]\n", w.c_str(), again.text.c_str());
            __builtin_trap();
        }
    }
    return 0;
}
