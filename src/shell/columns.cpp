/*
 * Lays words out in columns filled top to bottom, on lines of at most 80 characters unless a
 * single word needs more. Each word is first given a cell width; a layout is then planned from
 * those widths, and a list that one long word would force into a single column is split around
 * that word. Finished lines go to the caller's list or, without one, to the output.
 */
#include "shell/columns.h"

#include <algorithm>

#include "general/strfmt.h"
#include "shell/msgout.h"

namespace {

struct Layout {
    size_t columns = 0;
    size_t rows = 0;
    std::vector<size_t> widths;
};

Layout plan(const std::vector<size_t>& w, size_t first, size_t count) {
    Layout best;
    for (size_t cols = std::min<size_t>(count, 8); cols >= 1; --cols) {
        // The column count is worked out again from the rows: 9 words tried at 8 columns need 2
        // rows, which fill only 5.
        Layout l;
        l.rows = (count + cols - 1) / cols;
        l.columns = (count + l.rows - 1) / l.rows;
        l.widths.assign(l.columns, 0);
        for (size_t i = 0; i < count; ++i)
            l.widths[i / l.rows] = std::max(l.widths[i / l.rows], w[first + i]);
        size_t total = 0;
        for (size_t x : l.widths) total += x;
        best = l;
        // If nothing fits, the single-column layout tried last is returned, however wide.
        if (total < 81) break;
    }
    return best;
}

void emit(const std::string& line, strvec* out, int* lines) {
    if (out)
        out->push_back(line);
    else
        print("%s\n", line.c_str());
    ++*lines;
}

template <class Words>
void lay_out(const Words& words, size_t offset, const std::vector<size_t>& w, size_t first,
             size_t count, strvec* out, int* lines) {
    if (count == 0) return;
    Layout l = plan(w, first, count);
    const auto from = w.begin() + static_cast<std::ptrdiff_t>(first);
    size_t narrowest = *std::min_element(from, from + static_cast<std::ptrdiff_t>(count));
    // Two cells of 41 or more can never share a line, so splitting helps only when a narrower one
    // exists. Each split takes out one word, so the recursion ends, and word order is kept.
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
            // The last word of a line gets no padding, also when the next column has no word in
            // this row.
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

template <class Words>
int columns(const Words& words, size_t offset, strvec* out) {
    std::vector<size_t> w;
    w.reserve(words.size());
    for (const std::string& s : words) {
        size_t len = s.size() > offset ? s.size() - offset : 0;
        // Two blanks part the columns; the minimum of 10 lets eight columns fill exactly 80.
        w.push_back(std::max<size_t>(len + 2, 10));
    }
    int lines = 0;
    lay_out(words, offset, w, 0, words.size(), out, &lines);
    return lines;
}

}  // namespace

int print_columns(const strvec& words, size_t offset, strvec* out) {
    return columns(words, offset, out);
}

int print_columns(const std::vector<std::string>& words, size_t offset, strvec* out) {
    return columns(words, offset, out);
}
