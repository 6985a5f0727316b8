/*
 * Rewrites a split command line with its aliases replaced. alias_expand hands the words to
 * expand_into, which cuts them at separators, looks up the first word of a command, runs the
 * definition through history_pass, splits the result again and calls itself on it, appending to
 * one growing MarkedLine. The nesting depth lives in ov_state, outside the calls.
 */
#include "shell/alias.h"

#include <algorithm>

#include "general/engine_record.h"
#include "shell/argv.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/history_pass.h"
#include "shell/msgout.h"
#include "shell/option_list.h"

namespace {

// Expansions deeper than this fail.
constexpr int max_alias_depth = 20;

struct AliasState {
    int depth = 0;  // alias_expand calls in progress
};

// Holds one level of nesting while it lives.
struct DepthLevel {
    int& depth;
    explicit DepthLevel(int& d) : depth(++d) {}
    ~DepthLevel() { --depth; }
    DepthLevel(const DepthLevel&) = delete;
    DepthLevel& operator=(const DepthLevel&) = delete;
};

// A separator of the plain split: it keeps the text ";" or "|".
bool separates(const Word& w) {
    return !is_data(w) && (w == ";" || w == "|");
}

void append_word(MarkedLine& line, const Word& word) {
    if (!line.text.empty()) line.text += ' ';
    const size_t at = line.text.size();
    line.text += word;
    // In a line holding "echo", a data word "a;b" with data_at 0 is marked [5, 8); the joining
    // blank stays outside the range.
    if (is_data(word)) line.data.emplace_back(at + std::min(word.data_at, word.size()), line.text.size());
}

// Appends the expansion of `words` to `text`.  `own_name` is the alias whose
// text the words are, or null for the line itself.
bool expand_into(MarkedLine& text, const strvec& words, const std::string* own_name) {
    // The line itself takes level 1, so 19 nested definitions reach the limit of 20; the
    // destructor gives the level back on each return path.
    DepthLevel level(ov_state<AliasState>().depth);
    if (level.depth > max_alias_depth) {
        print(CATMSG(26921));
        return false;
    }
    size_t start = 0;
    while (start <= words.size()) {
        size_t end = start;
        while (end < words.size() && !separates(words[end])) ++end;
        if (start < end) {
            const Word& name = words[start];
            std::optional<std::string> value;
            // `own_name` stops direct self-reference alone; a cycle through another alias ends at
            // the depth limit.
            if (!is_data(name) && (!own_name || name != *own_name)) value = alias_lookup(name);
            if (!value) {
                for (size_t i = start; i < end; ++i) append_word(text, words[i]);
            } else {
                const strvec command(words.begin() + static_cast<std::ptrdiff_t>(start),
                                     words.begin() + static_cast<std::ptrdiff_t>(end));
                std::optional<HistoryPassResult> pass = history_pass(*value, &command);
                if (!pass) return false;
                MarkedLine body{std::move(pass->text), std::move(pass->data)};
                // Arguments go behind the whole definition: with "ll" as "ls -l", "ll src" becomes
                // "ls -l src", but with "ls; pwd" they land behind pwd.
                if (!pass->changed)
                    for (size_t i = 1; i < command.size(); ++i) append_word(body, command[i]);
                // Splitting without expansion keeps the quotes in the words and reads past ";", so
                // all commands of the text are seen.
                std::optional<SplitResult> split = mk_argv_marked(body.text, body.data, false);
                if (!split) return false;
                if (!expand_into(text, split->words, &name)) return false;
            }
        }
        if (end == words.size()) break;
        append_word(text, words[end]);
        start = end + 1;
    }
    return true;
}

}  // namespace

std::optional<std::string> alias_lookup(std::string_view name) {
    const char* value = get_var(OptionListId::cmd_list, name);
    if (!value) return std::nullopt;
    if ((ov_engine().engine_flags & EF_WARNING) && find_command(name))
        print(CATMSG(26922), std::string(name).c_str(), value);
    return std::string(value);
}

std::optional<MarkedLine> alias_expand(const strvec& words) {
    MarkedLine text;
    if (!expand_into(text, words, nullptr)) return std::nullopt;
    return text;
}
