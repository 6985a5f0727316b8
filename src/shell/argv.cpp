/*
 * Cuts a command line into words in one pass from left to right. The public functions differ in
 * the start position and the data ranges they give to split, which builds a word piece by piece,
 * sets its kind and, when expanding, stops behind a ";" so that the caller can go on from `rest`.
 * Two cursors into the ranges move forward with the text, so the ranges must ascend.
 */
#include "shell/argv.h"

#include <algorithm>
#include <cctype>

#include "shell/engine_state.h"
#include "shell/msgout.h"

namespace {

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

WordKind separator_kind(char c) { return c == ';' ? WordKind::list_sep : WordKind::pipe_sep; }

std::optional<SplitResult> split(std::string_view text, size_t from, bool expand,
                                 const DataRanges* ranges) {
    const int debug = ov_engine().debug_level;
    SplitResult result;
    bool open_quote = false;
    const size_t len = text.size();
    if (from > len) from = len;
    size_t pos = from;
    size_t next_range = 0;
    // Where the first data range that meets [a, b) begins (at least a), or
    // npos; asked at positions that only grow.
    size_t probe = 0;
    // With a range [4, 9), asking for [2, 5) gives 4 and asking for [6, 7) gives 6. The cursor
    // does not go back, so a smaller `a` after a larger one could miss a range.
    auto data_in = [&](size_t a, size_t b) -> size_t {
        if (!ranges) return std::string::npos;
        while (probe < ranges->size() && (*ranges)[probe].second <= a) ++probe;
        if (probe >= ranges->size() || (*ranges)[probe].first >= b ||
            (*ranges)[probe].first == (*ranges)[probe].second)
            return std::string::npos;
        return std::max(a, (*ranges)[probe].first);
    };

    while (pos < len) {
        while (pos < len && is_blank(text[pos])) ++pos;
        if (pos >= len) break;
        const size_t word_begin = pos;
        Word word;
        WordKind kind = WordKind::word;
        bool quoted = false;  // a quoted empty text is still a word
        size_t data_at = std::string::npos;  // where in the word its data begins
        while (pos < len) {
            char c = text[pos];
            if (data_at == std::string::npos && data_in(pos, pos + 1) != std::string::npos)
                data_at = word.size();
            if (c == ' ' || c == '\t') {
                ++pos;
                break;
            }
            // The separator is not consumed when it ends a word: "a;b" gives "a", and the next
            // round starts at the ";" with an empty word.
            if (c == ';' || c == '|') {
                // A separator ends the word before it; on its own it is a word.
                if (!word.empty() || quoted) break;
                word += c;
                if (expand) kind = separator_kind(c);
                ++pos;
                break;
            }
            // With expansion `a\;b` becomes the one word "a;b". Before other characters the
            // backslash stays, and the character after it is taken as it is, so an escaped quote
            // opens nothing.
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
                // Where the kept text starts in `text`. For `say "to bob"` with data at [8, 11),
                // expansion keeps from 5 and the data begins at 3 in the word; without expansion
                // the quote stays and the offset is 4.
                const size_t kept = expand ? pos + 1 : pos;
                if (data_at == std::string::npos) {
                    if (const size_t d = data_in(pos, close + 1); d != std::string::npos)
                        data_at = word.size() + (d > kept ? d - kept : 0);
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
        // Without expansion a ";" from a data range gets kind data here, which keeps expand_into
        // in alias.cpp from cutting a command at it.
        if (ranges && kind == WordKind::word) {
            // Words and ranges both ascend, so one walk serves the line.
            while (next_range < ranges->size() &&
                   ((*ranges)[next_range].second <= word_begin ||
                    (*ranges)[next_range].first == (*ranges)[next_range].second))
                ++next_range;
            if (next_range < ranges->size() && (*ranges)[next_range].first < pos) {
                kind = WordKind::data;
                word.data_at = data_at == std::string::npos ? 0 : std::min(data_at, word.size());
            }
        }
        word.kind = kind;
        result.words.push_back(std::move(word));
        // In "a; b" the rest is 3, past the blank; a pipe does not stop the split.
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
    // An open quote still yields words: `it's on` gives "it's" and "on" with count -1.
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
    // Positions are not rebased: passing the `rest` of one result as `from` reads the next command
    // of the same text.
    return split(text, from, expand, nullptr);
}

std::optional<SplitResult> mk_argv_marked(std::string_view text, const DataRanges& data,
                                          bool expand) {
    return split(text, 0, expand, &data);
}
