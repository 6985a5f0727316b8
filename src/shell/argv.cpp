#include "shell/argv.h"

#include <cctype>

#include "shell/engine_state.h"
#include "shell/msgout.h"

namespace {

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

WordKind separator_kind(char c) { return c == ';' ? WordKind::list_sep : WordKind::pipe_sep; }

using Ranges = std::vector<std::pair<size_t, size_t>>;

std::optional<SplitResult> split(std::string_view text, size_t from, bool expand,
                                 const Ranges* ranges) {
    const int debug = ov_engine().debug_level;
    SplitResult result;
    bool open_quote = false;
    const size_t len = text.size();
    if (from > len) from = len;
    size_t pos = from;
    size_t next_range = 0;

    while (pos < len) {
        while (pos < len && is_blank(text[pos])) ++pos;
        if (pos >= len) break;
        const size_t word_begin = pos;
        std::string word;
        WordKind kind = WordKind::word;
        bool quoted = false;  // a quoted empty text is still a word
        while (pos < len) {
            char c = text[pos];
            if (c == ' ' || c == '\t') {
                ++pos;
                break;
            }
            if (c == ';' || c == '|') {
                // A separator ends the word before it; on its own it is a word.
                if (!word.empty() || quoted) break;
                word += c;
                if (expand) kind = separator_kind(c);
                ++pos;
                break;
            }
            if (c == '\\') {
                if (pos + 1 < len) {
                    char next = text[pos + 1];
                    if (!(expand && (next == ';' || next == '|'))) word += c;
                    word += next;
                    pos += 2;
                } else {
                    word += c;
                    ++pos;
                }
                continue;
            }
            if (c == '"' || c == '\'') {
                size_t close = text.find(c, pos + 1);
                if (close == std::string_view::npos) {
                    // An unmatched quote starts no quoted text.
                    if (expand) print(CATMSG(26931), c);
                    open_quote = true;
                    word += c;
                    ++pos;
                    continue;
                }
                if (expand) word.append(text, pos + 1, close - pos - 1);
                else word.append(text, pos, close - pos + 1);
                quoted = true;
                pos = close + 1;
                continue;
            }
            word += c;
            ++pos;
        }
        if (word.empty() && !quoted) continue;
        result.words.push_back(std::move(word));
        result.kinds.push_back(kind);
        if (ranges) {
            // Words and ranges both ascend, so one walk serves the line.
            while (next_range < ranges->size() &&
                   ((*ranges)[next_range].second <= word_begin ||
                    (*ranges)[next_range].first == (*ranges)[next_range].second))
                ++next_range;
            result.data.push_back(next_range < ranges->size() && (*ranges)[next_range].first < pos);
        }
        if (kind == WordKind::list_sep) {
            while (pos < len && is_blank(text[pos])) ++pos;
            if (pos < len) result.rest = pos;
            break;
        }
    }

    // Only the part read is traced, so the trace of a long list stays linear.
    if (debug > 3) {
        size_t end = result.rest == std::string::npos ? len : result.rest;
        debug_print("Working on: %s\n", std::string(text.substr(from, end - from)).c_str());
    }
    if (result.words.empty()) return std::nullopt;
    result.count = open_quote ? -1 : static_cast<int>(result.words.size());
    if (!open_quote && debug > 3) {
        std::string traced = "Made argv: ";
        for (const std::string& w : result.words) traced += w + " ";
        debug_print("%s\n", traced.c_str());
    }
    return result;
}

}  // namespace

std::optional<SplitResult> mk_argv(std::string_view text, bool expand) {
    return split(text, 0, expand, nullptr);
}

std::optional<SplitResult> mk_argv(std::string_view text, size_t from, bool expand) {
    return split(text, from, expand, nullptr);
}

std::optional<SplitResult> mk_argv_marked(std::string_view text, const Ranges& data_ranges) {
    return split(text, 0, true, &data_ranges);
}
