#pragma once
// String vectors: the form of every argument vector.
//
// A strvec owns its entries.  Functions that take a vector by value take its
// entries: pass std::move(w) to hand them over without copying.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a word is.  The kind is kept beside the text, never in its bytes, so
// no text, whatever it holds, can pass for another kind.
enum class WordKind : unsigned char {
    word,      // an ordinary word: what the user or a script wrote
    data,      // text made from a message or a folder: an operand, never a
               // command word, an option or syntax of any kind
    list_sep,  // ";" of a split line: the commands before it run first
    pipe_sep,  // "|" of a split line: the command before it hands its messages on
};

// A word of an argument vector: its text with its kind beside it.  Every
// string operation works on the text; copying or moving a word takes its
// kind along, assigning a text to it makes it an ordinary word again, and a
// text made from it (a substring, a concatenation) is a plain string, no
// word at all.
struct Word : std::string {
    using std::string::string;
    Word() = default;
    // NOLINTNEXTLINE(google-explicit-constructor): a text is an ordinary word
    Word(std::string text, WordKind k = WordKind::word) : std::string(std::move(text)), kind(k) {}

    WordKind kind = WordKind::word;
    // For a data word, where in the text its data begins: what stands
    // before is the user's own text ("x=" of x=$[%s]).  0 for other words.
    size_t data_at = 0;
};

// Whether the word is data (WordKind::data).
[[nodiscard]] inline bool is_data(const Word& w) { return w.kind == WordKind::data; }

// Whether the word is a separator of a split line (list_sep or pipe_sep).
[[nodiscard]] inline bool is_separator(const Word& w) {
    return w.kind == WordKind::list_sep || w.kind == WordKind::pipe_sep;
}

// The word with the same text, made data.
[[nodiscard]] inline Word data_word(std::string text) { return Word(std::move(text), WordKind::data); }

using strvec = std::vector<Word>;

// The characters quote_vec escapes when no set is given.
inline constexpr std::string_view vec_quote_default_set = "$ \t\n\"'\\";

// The texts of the words, kinds left behind: for the layers below this one,
// which know words only as texts.
[[nodiscard]] std::vector<std::string> word_texts(const strvec& v);

// The index of the first entry equal to `s`, or nothing.
[[nodiscard]] std::optional<size_t> vec_find(const strvec& v, std::string_view s);

// Orders two vectors: the first entries that differ decide (byte order, as
// strcmp); when one vector is a prefix of the other, the shorter sorts first,
// so an empty vector sorts before any other.  Negative, 0 or positive.
[[nodiscard]] int vec_compare(const strvec& v, const strvec& w);

// Appends the entries of `w` to `v`.  Returns the new length.
size_t vec_append(strvec& v, strvec w);

// Inserts the entries of `w` before position `index` of `v` (index at most
// v.size()), moving the later entries up.  Returns the new length.
size_t vec_insert(strvec& v, strvec w, size_t index);

// The pieces of `s` between the characters of `separators`.  With `collapse`,
// leading separators are skipped and a run of separators counts as one;
// without, every separator ends a piece, so adjacent separators give empty
// entries and a leading separator an empty first entry.  A trailing empty
// piece is never added, so an empty text gives an empty vector.
[[nodiscard]] strvec vec_split(std::string_view s, std::string_view separators, bool collapse);

// The entries joined with `sep` between them (nothing between by default);
// an empty vector gives the empty text.
[[nodiscard]] std::string vec_join(const strvec& v, std::string_view sep = {});

// The entries joined by single blanks, with a backslash put before each
// character that is in `set`.  When the set holds no backslash, a character
// of the set that already follows a backslash inside its entry is not escaped
// again; when it holds one, every character of the set is escaped.
[[nodiscard]] std::string quote_vec(const strvec& v, std::string_view set = vec_quote_default_set);

// In every entry that begins with a single or double quote, removes that
// quote and, when the rest ends with the same quote character, that one too.
// Returns the number of entries.
size_t vec_unquote(strvec& v);
