/*
 * Matches strings against patterns with "*", "?", "[...]", "{a,b}" and "=" as the escape, and lays
 * out word lists in columns. The matcher walks string and pattern side by side and calls itself
 * where there are several ways to go on. The column code first works out display widths, then
 * plans a grid under 81 characters wide, and sends each finished line to a vector or to the
 * output.
 */
#include "shell/glob.h"

#include <algorithm>

#include "general/strfmt.h"
#include "shell/msgout.h"

namespace {

// The end of the set that starts after "[", or null when it is not closed
// or holds a malformed range; *hit is set when `c` is in the set.
const char* match_set(const char* p, char c, bool* hit) {
    *hit = false;
    // Reading goes on after a hit, because the caller needs the position behind "]" and a
    // malformed range further on still fails the set.
    while (*p && *p != ']') {
        char lo = *p;
        // "=" takes the next character literally, so "[=]]" is a set holding "]".
        if (lo == '=' && p[1]) lo = *++p;
        ++p;
        if (*p == '-') {
            if (p[1] == ']' || p[1] == '\0') return nullptr;
            char hi = *++p;
            if (hi == '=' && p[1]) hi = *++p;
            ++p;
            if (static_cast<unsigned char>(c) >= static_cast<unsigned char>(lo) &&
                static_cast<unsigned char>(c) <= static_cast<unsigned char>(hi))
                *hit = true;
        } else if (c == lo) {
            *hit = true;
        }
    }
    return *p == ']' ? p + 1 : nullptr;
}

// Where the alternative starting at p ends (at "," or "}" of its level).
const char* alt_end(const char* p) {
    // Counts inner braces so that their commas are passed over: in "a,{b,c}}" the alternatives are
    // "a" and "{b,c}".
    int depth = 0;
    for (; *p; ++p) {
        if (*p == '=' && p[1]) {
            ++p;
        } else if (*p == '{') {
            ++depth;
        } else if (*p == '}') {
            if (depth == 0) return p;
            --depth;
        } else if (*p == ',' && depth == 0) {
            return p;
        }
    }
    return p;
}

bool match(const char* s, const char* p) {
    while (*p) {
        switch (*p) {
            case '*': {
                while (*p == '*') ++p;
                if (!*p) return true;
                for (; *s; ++s)
                    if (match(s, p)) return true;
                return false;
            }
            case '?':
                if (!*s) return false;
                ++s;
                ++p;
                break;
            case '[': {
                if (!*s) return false;
                bool hit;
                const char* next = match_set(p + 1, *s, &hit);
                // An unclosed or malformed set matches nothing, rather than standing for its own
                // characters.
                if (!next || !hit) return false;
                ++s;
                p = next;
                break;
            }
            case '{': {
                std::vector<std::pair<const char*, const char*>> alts;
                const char* q = p + 1;
                for (;;) {
                    const char* e = alt_end(q);
                    alts.emplace_back(q, e);
                    if (*e != ',') {
                        q = e;
                        break;
                    }
                    q = e + 1;
                }
                if (*q != '}') return false;
                // Each alternative is joined to the rest of the pattern and matched as a new
                // pattern: "x{a,b}y" goes on as "ay" or "by" after the x. Inner braces are thus
                // expanded by the recursive call.
                std::string rest(q + 1);
                for (auto it = alts.rbegin(); it != alts.rend(); ++it) {
                    std::string alt(it->first, it->second);
                    if (match(s, (alt + rest).c_str())) return true;
                }
                return false;
            }
            case '=':
                // An "=" at the very end has nothing to escape and stands for itself.
                if (p[1]) ++p;
                [[fallthrough]];
            default:
                if (*s != *p) return false;
                ++s;
                ++p;
        }
    }
    // The pattern has to cover the whole string; a match of its beginning is not enough.
    return *s == '\0';
}

struct Layout {
    size_t columns = 0;
    size_t rows = 0;
    std::vector<size_t> widths;
};

Layout plan(const std::vector<size_t>& w, size_t first, size_t count) {
    Layout best;
    // Tries the most columns first, at most 8, and takes the first grid that fits. If none does,
    // the single column tried last is the result, however wide.
    for (size_t cols = std::min<size_t>(count, 8); cols >= 1; --cols) {
        Layout l;
        l.rows = (count + cols - 1) / cols;
        // Words run down the columns, so rounding up the rows can leave fewer columns than were
        // tried: 9 words in 6 columns need 2 rows, which fill only 5.
        l.columns = (count + l.rows - 1) / l.rows;
        l.widths.assign(l.columns, 0);
        for (size_t i = 0; i < count; ++i)
            l.widths[i / l.rows] = std::max(l.widths[i / l.rows], w[first + i]);
        size_t total = 0;
        for (size_t x : l.widths) total += x;
        best = l;
        if (total < 81) break;
    }
    return best;
}

void emit(const std::string& line, std::vector<std::string>* out, int* lines) {
    if (out) out->push_back(line);
    else print("%s\n", line.c_str());
    ++*lines;
}

void lay_out(const std::vector<std::string>& words, size_t offset, const std::vector<size_t>& w,
             size_t first, size_t count, std::vector<std::string>* out, int* lines) {
    if (count == 0) return;
    Layout l = plan(w, first, count);
    size_t narrowest = *std::min_element(w.begin() + first, w.begin() + first + count);
    // One long word would force all the others into a single column. It gets a line of its own,
    // and the words before and after it are laid out separately, in order: widths 10, 10, 90, 10,
    // 10 take three lines instead of five. From 41 up no two words fit side by side, so splitting
    // would gain nothing.
    if (l.columns < 2 && narrowest < 41 && count > 1) {
        size_t widest = first;
        for (size_t i = first; i < first + count; ++i)
            if (w[i] > w[widest]) widest = i;
        lay_out(words, offset, w, first, widest - first, out, lines);
        emit(words[widest].substr(std::min(offset, words[widest].size())), out, lines);
        lay_out(words, offset, w, widest + 1, first + count - widest - 1, out, lines);
        return;
    }
    for (size_t r = 0; r < l.rows; ++r) {
        std::string line;
        for (size_t c = 0; c < l.columns; ++c) {
            size_t i = c * l.rows + r;
            if (i >= count) break;
            const std::string& word = words[first + i];
            std::string text = word.substr(std::min(offset, word.size()));
            // The last word of a row is written without padding. In a short last column that can
            // be an earlier column: 5 words in 2 rows end the second row at column 2.
            bool last = c + 1 == l.columns || (c + 1) * l.rows + r >= count;
            if (last) {
                line += text;
            } else {
                int width = static_cast<int>(l.widths[c]);
                line += str_format("%-*.*s", width, width, text.c_str());
            }
        }
        emit(line, out, lines);
    }
}

}  // namespace

int glob_match(const char* string, const char* pattern) {
    if (!string || !pattern) return 0;
    return match(string, pattern) ? 1 : 0;
}

int print_columns(const std::vector<std::string>& words, size_t offset,
                  std::vector<std::string>* out) {
    std::vector<size_t> w;
    w.reserve(words.size());
    for (const std::string& s : words) {
        size_t len = s.size() > offset ? s.size() - offset : 0;
        // The two extra characters are the gap between columns, so cutting to the column width in
        // lay_out does not shorten a word. A word no longer than the offset counts as empty and
        // still takes the minimum of 10.
        w.push_back(std::max<size_t>(len + 2, 10));
    }
    int lines = 0;
    lay_out(words, offset, w, 0, words.size(), out, &lines);
    return lines;
}
