#include "general/ov_strings.h"

#include <cctype>
#include <climits>
#include <unordered_set>
#include <vector>

#include "general/engine_record.h"
#include "general/strvec.h"

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_ascii_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ident(char c) {
    return is_ascii_alpha(c) || is_digit(c) || c == '-' || c == '_';
}
int ascii_lower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}
int ctype_upper(unsigned char c) {
    return std::toupper(c);
}

template <typename Fold>
int fold_compare(std::string_view a, std::string_view b, size_t n, Fold fold) {
    for (size_t i = 0; i < n; ++i) {
        bool end_a = i >= a.size(), end_b = i >= b.size();
        if (end_a || end_b) return end_a && end_b ? 0 : end_a ? -1 : 1;
        int ca = fold(static_cast<unsigned char>(a[i]));
        int cb = fold(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca - cb;
    }
    return 0;
}

// The control character that key notation "^c" and "\Cc" name, or -1.
int control_of(char c) {
    if (c == '?') return 127;
    if (c == '~') return 30;
    if (c == '/') return 31;
    if (is_ascii_alpha(c) || (c >= '[' && c <= '_')) return c & 0x1f;
    return -1;
}

// atoi's reading, held within the range of int.
long long atoi_value(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && is_space(s[i])) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && is_digit(s[i]); ++i) {
        if (v <= INT_MAX) v = v * 10 + (s[i] - '0');
    }
    return neg ? -v : v;
}

void strip_trailing_space(std::string& s) {
    size_t n = s.size();
    while (n > 0 && is_space(s[n - 1])) --n;
    s.resize(n);
}

}  // namespace

std::string make_identifier(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (!is_ident(c)) c = '_';
    }
    return out;
}

std::string reverse_string(std::string_view s) {
    return std::string(s.rbegin(), s.rend());
}

void chop_trailing_space(std::string& s) {
    strip_trailing_space(s);
}

size_t find_any_char(std::string_view s, std::string_view set) {
    return s.find_first_of(set);
}

size_t find_last_any_char(std::string_view s, std::string_view set) {
    return s.find_last_of(set);
}

bool word_in_list(std::string_view word, std::string_view list, std::string_view delims) {
    if (word.empty()) return false;
    for (const std::string& w : vec_split(list, delims, true)) {
        if (ci_strcmp(word, w) == 0) return true;
    }
    return false;
}

bool lists_intersect(std::string_view a, std::string_view b, std::string_view delims) {
    for (const std::string& w : vec_split(a, delims, true)) {
        if (word_in_list(w, b, delims)) return true;
    }
    return false;
}

ScannedInt scan_int(std::string_view s) {
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && s[i] == '-') {
        neg = true;
        ++i;
    }
    long long v = 0;
    for (; i < s.size() && is_digit(s[i]); ++i) {
        if (v <= static_cast<long long>(INT_MAX) + 1) v = v * 10 + (s[i] - '0');
    }
    if (neg) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return {static_cast<int>(v), i};
}

long scan_long(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && !is_digit(s[i])) ++i;
    long v = 0;
    for (; i < s.size() && is_digit(s[i]); ++i) {
        int d = s[i] - '0';
        if (v > (LONG_MAX - d) / 10) return LONG_MAX;
        v = v * 10 + d;
    }
    return v;
}

std::string int_to_str(long long n) {
    return std::to_string(n);
}

std::string_view file_basename(std::string_view path) {
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || slash == 0) return path;
    return path.substr(slash + 1);
}

int compare_strings(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) return static_cast<int>(a.empty()) - static_cast<int>(b.empty());
    int r = a.compare(b);
    return r < 0 ? -1 : r > 0;
}

int compare_numeric(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) return static_cast<int>(a.empty()) - static_cast<int>(b.empty());
    long long x = atoi_value(a), y = atoi_value(b);
    return x < y ? -1 : x > y;
}

bool put_escaped_line(std::string_view s, FILE* out) {
    std::string line;
    line.reserve(s.size() + 1);
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char d = s[++i];
            line += d == 'n' ? '\n' : d == 't' ? '\t' : d;
        } else {
            line += s[i];
        }
    }
    line += '\n';
    bool ok = std::fwrite(line.data(), 1, line.size(), out) == line.size();
    return std::fflush(out) == 0 && ok;
}

std::string convert_escapes(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '\\' && i + 1 < s.size()) {
            char d = s[i + 1];
            const char* simple = nullptr;
            switch (d) {
                case 'E':
                    simple = "\033";
                    break;
                case 'b':
                    simple = "\b";
                    break;
                case 'f':
                    simple = "\f";
                    break;
                case 'n':
                    simple = "\n";
                    break;
                case 'r':
                    simple = "\r";
                    break;
                case 't':
                    simple = "\t";
                    break;
                case '\\':
                    simple = "\\";
                    break;
                case '^':
                    simple = "^";
                    break;
                default:
                    break;
            }
            if (simple) {
                out += simple;
                i += 2;
            } else if (d >= '0' && d <= '7') {
                size_t j = i + 1;
                int v = 0;
                while (j < s.size() && j < i + 4 && s[j] >= '0' && s[j] <= '7')
                    v = v * 8 + (s[j++] - '0');
                if (v >= 1 && v <= 255)
                    out += static_cast<char>(v);
                else
                    out.append(s.substr(i, j - i));
                i = j;
            } else if (d == 'C' && i + 2 < s.size()) {
                int k = control_of(s[i + 2]);
                if (k >= 0)
                    out += static_cast<char>(k);
                else
                    out.append(s.substr(i, 3));
                i += 3;
            } else {
                out += c;
                out += d;
                i += 2;
            }
        } else if (c == '^' && i + 1 < s.size()) {
            int k = control_of(s[i + 1]);
            if (k >= 0) {
                out += static_cast<char>(k);
            } else {
                out += c;
                out += s[i + 1];
            }
            i += 2;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::string show_escapes(std::string_view s, int mode) {
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        const char* named = nullptr;
        switch (c) {
            case '\n':
                named = mode < 0 ? "RET" : "\\n";
                break;
            case '\r':
                named = mode < 0 ? "RET" : "\\r";
                break;
            case '\t':
                named = mode < 0 ? "TAB" : "\\t";
                break;
            case 27:
                named = mode < 0 ? "ESC" : "\\E";
                break;
            default:
                break;
        }
        if (named) {
            out += named;
        } else if (c < 32 || c == 127) {
            out += mode > 0 ? "\\C" : "^";
            out += c == 127 ? '?' : c == 30 ? '~' : static_cast<char>(c + 64);
        } else {
            if (mode > 0 && (c == '^' || c == '\\')) out += '\\';
            out += ch;
        }
    }
    return out;
}

std::string wrap_lines(std::string_view text, int width, int tabstop, bool paragraph) {
    if (width <= 0 || text.size() < 2) return std::string(text);
    if (tabstop <= 0) tabstop = 8;
    const size_t n = text.size();
    std::string out;
    out.reserve(n + n / 8 + 1);
    size_t i = 0;
    // A paragraph starts afresh at the start of the text and after a line
    // that ended at a newline: until its first non-blank character its
    // blanks are kept as written.
    bool seen_text = false;
    std::string line;
    std::vector<size_t> from;  // the text position of each character of `line`
    while (i < n) {
        line.clear();
        from.clear();
        int col = 0;
        bool prev_white = false;
        bool long_word = false;
        bool broke = false;
        while (i < n) {
            char c = text[i];
            if (c == '\n') {
                bool next_white = i + 1 >= n || is_space(text[i + 1]);
                if (!paragraph || next_white || !seen_text) {
                    ++i;
                    seen_text = false;
                    break;
                }
                c = ' ';
            }
            bool white = is_space(c);
            if (paragraph && seen_text && prev_white && (c == ' ' || c == '\t')) {
                ++i;
                continue;
            }
            int next_col = c == '\t' ? (col / tabstop + 1) * tabstop : col + 1;
            if (next_col > width && !long_word) {
                if (white) {
                    ++i;
                    broke = true;
                    break;
                }
                // Break after the last white space that has text before it, so
                // an indented long word does not leave an empty line behind.
                size_t cut = line.size();
                bool text_before = false;
                for (size_t k = 0; k < line.size(); ++k) {
                    if (!is_space(line[k]))
                        text_before = true;
                    else if (text_before)
                        cut = k;
                }
                if (cut < line.size()) {
                    i = from[cut] + 1;
                    line.resize(cut);
                    broke = true;
                    break;
                }
                long_word = true;
            }
            if (long_word && white) {
                ++i;
                broke = true;
                break;
            }
            line += c;
            from.push_back(i);
            col = next_col;
            prev_white = white;
            if (!white) seen_text = true;
            ++i;
        }
        strip_trailing_space(line);
        out += line;
        out += '\n';
        if (broke) {
            // The blanks at a break belong to neither line, up to and
            // including one line end among them.
            while (i < n && is_space(text[i])) {
                if (text[i++] == '\n') {
                    if (paragraph && i < n && is_space(text[i])) seen_text = false;
                    break;
                }
            }
        }
    }
    if (!is_space(text.back())) strip_trailing_space(out);
    return out;
}

namespace {

// The interned strings' part of the engine record.  The set's nodes never
// move, so a pointer handed out stays valid while the record lives.
struct InternPool {
    std::unordered_set<std::string> strings;
};

}  // namespace

const char* intern_chars(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) {
        if (c == 0) break;
        s += static_cast<char>(c);
    }
    return ov_state<InternPool>().strings.insert(std::move(s)).first->c_str();
}

int ci_strcmp(std::string_view a, std::string_view b) {
    return fold_compare(a, b, SIZE_MAX, ascii_lower);
}

int ci_strncmp(std::string_view a, std::string_view b, size_t n) {
    return fold_compare(a, b, n, ascii_lower);
}

int ci_strcmp_ctype(std::string_view a, std::string_view b) {
    return fold_compare(a, b, SIZE_MAX, ctype_upper);
}

int ci_strncmp_ctype(std::string_view a, std::string_view b, size_t n) {
    return fold_compare(a, b, n, ctype_upper);
}

bool ci_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(static_cast<unsigned char>(a[i])) !=
            ascii_lower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool ci_starts_with(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && ci_equal(s.substr(0, prefix.size()), prefix);
}

std::string lower_strcpy(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(ascii_lower(static_cast<unsigned char>(c)));
    return out;
}

std::string lower_strcpy_ctype(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

int keyword_cmp(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && !is_ident(a[i])) ++i;
        while (j < b.size() && !is_ident(b[j])) ++j;
        int ca = i < a.size() ? ascii_lower(static_cast<unsigned char>(a[i])) : 0;
        int cb = j < b.size() ? ascii_lower(static_cast<unsigned char>(b[j])) : 0;
        if (ca != cb || ca == 0) return ca - cb;
        ++i;
        ++j;
    }
}
