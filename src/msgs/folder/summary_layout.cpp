/*
 * Turns a column layout text into a list of columns, edits that list, and writes it back either as
 * a summary format or as layout text. LayoutReader does the parsing, and extsumm_parse accepts a
 * layout as a whole or leaves the list empty. Column widths are relative shares of the list's
 * total; extsumm_format_text turns them into character counts for a given screen width. The
 * editing functions adjust widths and total together.
 */
#include "msgs/folder/summary_layout.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <optional>

#include "general/strfmt.h"
#include "shell/var_assign.h"

namespace {

// Bounds each width and their sum, so that both fit the int32_t fields they are stored in.
constexpr int64_t width_limit = INT32_MAX;

// Reads from left to right and never steps back. After a failed read the position is somewhere
// inside the bad column, so the caller has to give up the whole layout.
class LayoutReader {
public:
    explicit LayoutReader(std::string_view layout) : s_(layout) {}

    bool at_end() const { return pos_ >= s_.size(); }

    // One column, up to (not including) the ";" or the end that follows
    // it; nothing when it is not valid.
    std::optional<ExtsummColumn> column() {
        ExtsummColumn col;
        // A comma promises another attribute, so "w10," fails. A later attribute overrides an
        // earlier one of its sort: "w5,w10,s" has width 10.
        for (;;) {
            if (!attribute(col)) return std::nullopt;
            if (at_end() || s_[pos_] != ',') break;
            ++pos_;
        }
        if (col.kind == EXTSUMM_UNSET || col.width == 0) return std::nullopt;
        return col;
    }

    // After a column: true for ";" (consumed) or the end.
    bool separator() {
        if (at_end()) return true;
        if (s_[pos_] != ';') return false;
        ++pos_;
        return true;
    }

private:
    bool attribute(ExtsummColumn& col) {
        if (at_end()) return false;
        switch (s_[pos_++]) {
            case 'c':
                col.flags |= EXTSUMM_CENTRE;
                return true;
            case 'l':
                col.flags &= ~(EXTSUMM_RIGHT | EXTSUMM_CENTRE);
                return true;
            case 'r':
                col.flags |= EXTSUMM_RIGHT;
                return true;
            case 'w':
                return number(col.width);
            case 'm':
                col.kind = EXTSUMM_MESSAGE;
                return text(col.text);
            case 'f':
                col.kind = EXTSUMM_F;
                return text(col.text);
            case 's':
                col.kind = EXTSUMM_S;
                col.text.clear();
                return true;
            default:
                return false;
        }
    }

    void blanks() {
        while (!at_end() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }

    bool number(int32_t& out) {
        blanks();
        if (at_end() || s_[pos_] < '0' || s_[pos_] > '9') return false;
        int64_t v = 0;
        while (!at_end() && s_[pos_] >= '0' && s_[pos_] <= '9') {
            v = v * 10 + (s_[pos_++] - '0');
            // Tested at each digit, so that a long run of digits is refused before the 64-bit
            // value can overflow.
            if (v > width_limit) return false;
        }
        blanks();
        out = static_cast<int32_t>(v);
        return true;
    }

    // A text up to "%." (consumed) or the end.  A text that ends the
    // layout with a lone backslash or percent sign does not read: written
    // back, that sign would take the "%." after it into the text.
    bool text(std::string& out) {
        const size_t start = pos_;
        while (!at_end()) {
            const char c = s_[pos_];
            if (c == '%' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '.') {
                out = std::string(s_.substr(start, pos_ - start));
                pos_ += 2;
                return true;
            }
            // Either sign takes the next character along, so the "%." in "%%." does not end the
            // text: the two percent signs are passed as a pair and the dot is plain. Both stay in
            // the stored text.
            if (c == '\\' || c == '%') {
                if (pos_ + 1 == s_.size()) return false;
                ++pos_;
            }
            ++pos_;
        }
        out = std::string(s_.substr(start));
        return true;
    }

    std::string_view s_;
    size_t pos_ = 0;
};

bool parse_into(ExtsummList& list, std::string_view layout) {
    LayoutReader reader(layout);
    int64_t total = 0;
    while (!reader.at_end()) {
        std::optional<ExtsummColumn> col = reader.column();
        if (!col || !reader.separator()) return false;
        total += col->width;
        if (total > width_limit) return false;
        list.columns.push_back(std::move(*col));
    }
    // No column was read, since a column of width 0 is refused earlier; an empty layout is
    // therefore a failure. A ";" after the last column does no harm.
    if (total == 0) return false;
    list.total = static_cast<int32_t>(total);
    return true;
}

}  // namespace

void extsumm_init(ExtsummList& list) {
    list.columns.clear();
    list.total = 0;
}

void extsumm_free(ExtsummList& list) {
    // The swap releases the storage, which clear() in extsumm_init keeps for reuse.
    std::vector<ExtsummColumn>().swap(list.columns);
    list.total = 0;
}

int extsumm_parse(ExtsummList& list, std::string_view layout) {
    extsumm_free(list);
    try {
        if (parse_into(list, layout)) return 1;
    } catch (const std::bad_alloc&) {
    }
    // Columns read before the failure are already in the list, so they are removed again.
    extsumm_free(list);
    return 0;
}

std::string extsumm_format_text(ExtsummList& list, long width) {
    std::string out;
    if (list.total == 0) return out;
    // A summary line begins with a prefix of 9 characters, which the columns cannot use.
    const long room = width > 9 ? width - 9 : 0;
    const size_t n = list.columns.size();
    for (size_t i = 0; i < n; ++i) {
        ExtsummColumn& col = list.columns[i];
        if (col.kind != EXTSUMM_MESSAGE) continue;
        // With width 89 the room is 80; two message columns of widths 1 and 3 get 20 and 60
        // characters and are written with "%19{" and a blank, then "%60{".
        long c = std::lround(static_cast<double>(col.width) * static_cast<double>(room) /
                             static_cast<double>(list.total));
        if (c > INT16_MAX) c = INT16_MAX;
        col.characters = static_cast<int16_t>(c);
        const bool last = i + 1 == n;
        // The blank between columns comes out of this column's share, while `characters` keeps the
        // full share.
        if (!last && c > 0) --c;
        // The minus sign lands right after the "%", where the formatter reads it as right-justify.
        if (col.flags & EXTSUMM_RIGHT) c = -c;
        out += str_format("%%%ld{%s%%}%s", c, col.text.c_str(), last ? "" : " ");
    }
    return out;
}

int extsumm_summary_fmt(ExtsummList& list, long width) {
    return set_var("summary_fmt", "=", extsumm_format_text(list, width));
}

std::string extsumm_layout_text(const ExtsummList& list) {
    std::string out;
    for (size_t i = 0; i < list.columns.size(); ++i) {
        const ExtsummColumn& col = list.columns[i];
        if (i > 0) out += ';';
        if (col.width != 0) out += str_format("w%ld,", static_cast<long>(col.width));
        if (col.flags & EXTSUMM_RIGHT) out += "r,";
        switch (col.kind) {
            case EXTSUMM_MESSAGE:
                out += 'm' + col.text + "%.";
                break;
            case EXTSUMM_F:
                out += 'f' + col.text + "%.";
                break;
            case EXTSUMM_S:
                out += 's';
                break;
            default:
                break;
        }
    }
    return out;
}

int extsumm_write_spec(const ExtsummList& list) {
    return set_var("ext_summary_fmt", "=", extsumm_layout_text(list));
}

void extsumm_scale(ExtsummList& list, int32_t new_total) {
    // An empty list has nothing to scale, and its total of 0 would be a divisor.
    if (list.total == 0) return;
    const double factor = static_cast<double>(new_total) / static_cast<double>(list.total);
    for (ExtsummColumn& col : list.columns)
        col.width = static_cast<int32_t>(static_cast<double>(col.width) * factor);
    list.total = new_total;
}

int extsumm_split(ExtsummList& list, size_t index) {
    if (index >= list.columns.size() || list.columns[index].width < 2) return 0;
    ExtsummColumn& col = list.columns[index];
    // Halving an odd width loses one, so the total gives it up as well: a column of 7 becomes two
    // of 3 and the total falls by 1.
    list.total -= col.width % 2;
    col.width /= 2;
    // Copied first because the insertion can move the vector's storage, which would leave `col`
    // dangling.
    ExtsummColumn copy = col;
    list.columns.insert(list.columns.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                        std::move(copy));
    return 1;
}

int extsumm_remove(ExtsummList& list, size_t index) {
    const size_t n = list.columns.size();
    if (n < 2 || index >= n) return 0;
    // The next column inherits the width, or the previous one when the last is removed, so the
    // total needs no change. The width is handed over before the erase shifts the indexes.
    const size_t heir = index + 1 < n ? index + 1 : index - 1;
    list.columns[heir].width += list.columns[index].width;
    list.columns.erase(list.columns.begin() + static_cast<std::ptrdiff_t>(index));
    return 1;
}
