// Builds the filter command of the Filters frame from arbitrary words (the
// name, the action's argument, a pattern and a header name, as a user types
// them) and splits it as the command reader does.
// Checked: the line splits into plain words with no separator among them;
// the name comes back as one word after "--"; the action word reads back as
// the same action and argument (an O-Script command is the word itself);
// the pick words read back to the same pattern and header name.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "shell/argv.h"
#include "uisupp/uifilter.h"

namespace {

// The next field of `input` (up to a NUL), without line ends (the frame's
// fields are single lines) and without "!": the history expansion, which
// reads the backslash before it, comes before the split and is not part of
// what is checked here.
std::string field(std::string_view& input) {
    const size_t end = input.find('\0');
    std::string out(input.substr(0, end));
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    std::erase_if(out, [](char c) { return c == '\n' || c == '\r' || c == '!'; });
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t action = data[0] % action_count;
    const uint8_t bits = data[1];
    std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
    FilterEdit r;
    r.name = field(input);
    const std::string argument = field(input);
    const std::string pattern = field(input);
    const std::string header = field(input);
    if (r.name.empty() || pattern.empty()) return 0;
    if (bits & 0x80) r.flags |= FILTER_NEW_MAIL;
    r.action = {action, uiact_arg_type(action) != 0 ? std::optional<std::string>(argument) : std::nullopt};
    Criterion* c = uipick_new_criterion(r.criteria);
    constexpr uint32_t fields[] = {CRIT_ANY_FIELD, CRIT_FROM, CRIT_SUBJECT, CRIT_TO};
    c->flags = fields[bits & 3] | ((bits & 4) ? uint32_t{CRIT_ICASE} : 0u) | ((bits & 8) ? uint32_t{CRIT_INVERT} : 0u);
    if ((bits & 0x10) && !header.empty()) {
        c->flags = (c->flags & ~CRIT_ANY_FIELD) | CRIT_HEADER;
        c->header = header;
    }
    c->pattern = pattern;

    const std::optional<std::string> line = uifilter_command(r);
    if (!line) {
        // Only a missing argument keeps the line from being made.
        if (uiact_arg_type(action) == 0 || !argument.empty()) __builtin_trap();
        return 0;
    }
    const std::optional<SplitResult> split = mk_argv(*line, true);
    if (!split || split->count < 0 || split->rest != std::string::npos) __builtin_trap();
    const strvec& w = split->words;
    for (const Word& word : w)
        if (word.kind != WordKind::word) __builtin_trap();
    size_t i = 0;
    if (w.size() < 4 || w[i++] != "filter") __builtin_trap();
    if ((r.flags & FILTER_NEW_MAIL) && w[i++] != "-n") __builtin_trap();
    if (w[i++] != "--" || i + 1 >= w.size() || w[i++] != r.name) __builtin_trap();
    const std::string& action_word = w[i++];
    if (action == action_oscript) {
        if (action_word != argument) __builtin_trap();
    } else if (uiact_parse_command(action_word) != r.action) {
        __builtin_trap();
    }
    CriteriaList back;
    (void)uipick_parse(back, strvec(w.begin() + static_cast<std::ptrdiff_t>(i), w.end()));
    if (back.items.size() != 1 || back.items[0]->pattern != pattern) __builtin_trap();
    if ((c->flags & CRIT_HEADER) && back.items[0]->header != header) __builtin_trap();
    return 0;
}
