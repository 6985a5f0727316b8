#pragma once
// Small string functions: identifiers, searching, number scanning, sort
// comparisons, key-notation escapes, filling text into lines, interned
// strings and case-insensitive comparisons.
//
// "White space" below is the C locale's space class: blank, tab, line end,
// vertical tab, form feed and carriage return.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

// `s` with '_' in place of every character that is not an ASCII letter or
// digit, '-' or '_'.
[[nodiscard]] std::string make_identifier(std::string_view s);

// `s` with its characters in reverse order.
[[nodiscard]] std::string reverse_string(std::string_view s);

// Removes the trailing white space of `s`.
void chop_trailing_space(std::string& s);

// The position of the first (last) character of `s` that occurs in `set`;
// npos when there is none or the set is empty.
[[nodiscard]] size_t find_any_char(std::string_view s, std::string_view set);
[[nodiscard]] size_t find_last_any_char(std::string_view s, std::string_view set);

// True when `word` is one of the words of `list`, split at any of the
// characters of `delims` (empty words do not count), compared without regard
// to ASCII case.
[[nodiscard]] bool word_in_list(std::string_view word, std::string_view list,
                                std::string_view delims);
// True when the word lists `a` and `b` share a word, by the rules of
// word_in_list.
[[nodiscard]] bool lists_intersect(std::string_view a, std::string_view b, std::string_view delims);

struct ScannedInt {
    int value;   // the number read; 0 when no digit followed
    size_t end;  // the position behind the digits
};
// Reads an optional '-' and the decimal digits that follow from the start of
// `s`.  A number beyond the range of int gives INT_MAX or INT_MIN.
[[nodiscard]] ScannedInt scan_int(std::string_view s);

// The value of the first run of decimal digits in `s` (a '-' before it is
// not seen); 0 when there is no digit.  A number beyond the range of long
// gives LONG_MAX.
[[nodiscard]] long scan_long(std::string_view s);

// `n` in decimal.
[[nodiscard]] std::string int_to_str(long long n);

// The part of `path` behind its last '/'; the whole path when it holds no
// '/' or its only one is the first character.
[[nodiscard]] std::string_view file_basename(std::string_view path);

// Sort comparisons (negative, 0 or positive): empty texts sort after
// non-empty ones; two non-empty texts compare in byte order
// (compare_strings) or by their decimal values as atoi reads them
// (compare_numeric).
[[nodiscard]] int compare_strings(std::string_view a, std::string_view b);
[[nodiscard]] int compare_numeric(std::string_view a, std::string_view b);

// Writes `s` and a line end to `out` and flushes it.  "\n" is written as a
// line end, "\t" as a tab, and a backslash before any other character as
// that character; a backslash at the very end stays.  False when the write
// failed.
[[nodiscard]] bool put_escaped_line(std::string_view s, FILE* out);

// `s` with key notation turned into the characters it names:
//   "\E" ESC; "\b", "\f", "\n", "\r", "\t" their control characters;
//   a backslash and one to three octal digits the byte of that value when it
//   is 1 to 255 (otherwise the text stays as written); "\\" and "\^" the
//   second character; "\C" and "^" followed by a letter or one of "[\]^_" the
//   control character of that key, by "?" DEL, by "~" 30 and by "/" 31.
// Any other backslash or caret stays together with the character after it.
[[nodiscard]] std::string convert_escapes(std::string_view s);

// `s` with its control characters shown in key notation: line end, carriage
// return, tab and ESC as "\n", "\r", "\t" and "\E" (mode negative: "RET",
// "RET", "TAB" and "ESC"); every other control character and DEL as "\C"
// (mode positive) or "^" followed by the key's letter (the code plus 64; 30
// shows "~" and DEL "?").  With mode positive '^' and '\' get a backslash
// before them, so convert_escapes gives the text back.
[[nodiscard]] std::string show_escapes(std::string_view s, int mode);

// `text` filled into lines of at most `width` columns, a tab advancing to
// the next multiple of `tabstop`.  Lines break after the last white space
// that fits; a word longer than a line stands alone on an overlong line.
// Every newline ends a line, except in `paragraph` mode, where a newline is
// joined as a blank unless the next character is white space (an indented
// or empty line), and runs of blanks and tabs inside a paragraph collapse to
// their first character.  Trailing white space of each line is removed.  The
// result ends in a line end only when the text ends in white space.  A width
// below 1 or a text shorter than two characters comes back unchanged.
[[nodiscard]] std::string wrap_lines(std::string_view text, int width, int tabstop, bool paragraph);

// The interned string made of the character codes given, up to the first 0:
// the same codes always give the same pointer.  The strings are part of the
// engine record: the pointer is valid until the record is reset (for the
// program, until it ends).
[[nodiscard]] const char* intern_chars(std::initializer_list<int> codes);

// strcmp-like comparisons without regard to case, negative, 0 or positive.
// ci_strcmp folds ASCII capital letters to lower case; the _ctype forms fold
// to upper case by the C run time's character table.  The n forms compare at
// most n characters.
[[nodiscard]] int ci_strcmp(std::string_view a, std::string_view b);
[[nodiscard]] int ci_strncmp(std::string_view a, std::string_view b, size_t n);
[[nodiscard]] int ci_strcmp_ctype(std::string_view a, std::string_view b);
[[nodiscard]] int ci_strncmp_ctype(std::string_view a, std::string_view b, size_t n);

// Whether `a` and `b` are the same text, and whether `s` begins with
// `prefix`, folding ASCII capital letters (every byte counts, NUL too).
[[nodiscard]] bool ci_equal(std::string_view a, std::string_view b);
[[nodiscard]] bool ci_starts_with(std::string_view s, std::string_view prefix);

// `s` with ASCII capital letters in lower case (the _ctype form: by the C run
// time's character table).
[[nodiscard]] std::string lower_strcpy(std::string_view s);
[[nodiscard]] std::string lower_strcpy_ctype(std::string_view s);

// Whether `c` is a blank or a tab: the white space inside a line.
[[nodiscard]] constexpr bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// `s` without the blanks and tabs it begins with.
[[nodiscard]] constexpr std::string_view skip_blanks(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && is_blank(s[i])) ++i;
    return s.substr(i);
}

// Compares two keywords, skipping every character that is not an ASCII letter
// or digit, '-' or '_', and folding ASCII capitals to lower case: "Reply To"
// equals "replyto", while '-' and '_' compare as themselves.  Negative, 0 or
// positive.
[[nodiscard]] int keyword_cmp(std::string_view a, std::string_view b);
