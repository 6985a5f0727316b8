#pragma once
// RFC 1522 (RFC 2047) encoded words in header values: "=?" charset "?"
// encoding "?" text "?=".
//
// This unit is the pure coder: it splits a received value into its plain
// text and its decoded words, and it writes outgoing values in words of a
// charset the caller names.  Turning the decoded bytes into displayable
// text (charset conversion, the texts shown for words that cannot be shown)
// is msgs/header_words.h.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// True for the headers whose values are address lists (names compared
// without regard to ASCII case): From, To, Cc, Bcc, Reply-To, Resent-From,
// Resent-To, Resent-Cc and Resent-Bcc.
[[nodiscard]] bool is_address_header(std::string_view name);

// True for the headers whose values are free text: Comments,
// Content-Description, Subject, and every header whose name begins "X-"
// except X-Mailer (names compared without regard to ASCII case).
[[nodiscard]] bool is_text_header(std::string_view name);

// The number of bytes of 128 and above in `text`.
[[nodiscard]] std::size_t count_8bit(std::string_view text);

// ---- Decoding ----

// One encoded word, as found by decode_word.
struct decoded_word {
    enum class kind_t : unsigned char {
        not_a_word,    // no "=?" charset "?" letter "?" text "?=" at the start
        decoded,       // a B or Q word: `bytes` holds its decoded bytes
        bad_encoding,  // a well-formed word whose encoding letter is neither B nor Q
    };
    kind_t kind = kind_t::not_a_word;
    std::size_t length = 0;    // bytes of the word as written, "=?" to "?=" (0: not a word)
    std::string_view charset;  // as written, viewing the caller's text
    char encoding = 0;         // the letter as written
    std::string bytes;         // decoded: the word's bytes
    std::int64_t errors = 0;   // decoded: errors the Base64 or Q decoder tolerated
};

// Reads the encoded word at the start of `text`.  The charset is the text
// after "=?" up to the next "?" (printable US-ASCII other than "?", possibly
// empty); one printable letter and "?" follow; the encoded text runs to the
// first "?=" after that on the same line.  Anything else is not a word.
// "B" or "b" is Base64 and "Q" or "q" quoted-printable with "_" for a space;
// both decoders keep every byte they can decode and count what they
// tolerated.  Whether the word stands apart from its neighbours is the
// caller's question (split_header_words asks it).
[[nodiscard]] decoded_word decode_word(std::string_view text);

// One piece of a received header value.
struct header_run {
    enum class kind_t : unsigned char {
        text,          // plain text, as written but unfolded
        word,          // one or more adjacent encoded words of one charset
        bad_encoding,  // an encoded word of an unknown encoding
    };
    kind_t kind = kind_t::text;
    std::string charset;      // word: the charset as its first word writes it
    char encoding = 0;        // bad_encoding: the letter
    std::string bytes;        // text: the text; word: the decoded bytes of its words
    std::int64_t errors = 0;  // word: errors tolerated while decoding
};

// Splits `value` into plain text and encoded words, in order.  An encoded
// word counts only where it stands apart: at the start of the value or after
// white space, "(" or a double quote, and followed by the end, white space,
// ")" or a double quote (a quoted display name written as one); anything
// else that looks like one stays plain text as written.  White space
// between two adjacent encoded words is dropped, whatever their charsets,
// and adjacent words of one charset (compared without regard to case) make
// one run, so a character cut across two words comes out whole.  Plain text
// is unfolded: a line end (LF or CR LF) followed by a space or tab is
// removed; other line ends are kept.  Cost is linear in the value's length.
[[nodiscard]] std::vector<header_run> split_header_words(std::string_view value);

// ---- Encoding ----

// The charset that outgoing words name, and whether it is ASCII-based (a
// text in it that has no 8-bit bytes reads the same in US-ASCII).
struct word_charset {
    std::string_view name;
    bool ascii_based = true;
};

// Appends `text` to `out` as Q-encoded words of `charset` and returns the
// new column, `column` being the column at which the words begin.  No line
// of words passes 76 characters: when a word would pass column 74 it is
// closed and the next opened on a continuation line ("\n "); when not even
// the opening of the first word and its first character fit, one white
// space at the end of `out` is dropped and the words begin on a continuation
// line.  A word holds whole characters: in UTF-8 a character's bytes are
// never cut across two words.  A line end in the text (LF, or CR LF) closes
// the word and goes on in a new one on a continuation line, so it reads back
// as the unfolding of a folded line.  An empty text appends nothing.
std::size_t encode_words(std::string_view text, std::string& out, std::size_t column,
                         const word_charset& charset);

// The address list `value` made ready for a header, starting at `column`:
// entries are separated at commas outside quotes, comments and angle
// brackets.  In each entry the phrase before "<...>" is encoded (without the
// one white space just before the "<") when it holds 8-bit bytes or the
// charset is not ASCII-based, and so is the comment after the address, which
// is written " (" words ")"; the address itself is never encoded.  Entries
// are joined by ", ", or ",\n " from column 70 on; an address part or a
// comment that would pass column 75 begins a continuation line.
[[nodiscard]] std::string encode_address_header(std::string_view value, std::size_t column,
                                                const word_charset& charset);

// The value of header `name` made ready for sending.  An address header
// goes through encode_address_header.  A value without 8-bit bytes is
// returned as it is when the charset is ASCII-based or the header is not a
// text header; any other value becomes encoded words as a whole.  The
// column begins after the name and ": ".
[[nodiscard]] std::string encode_header_value(std::string_view name, std::string_view value,
                                              const word_charset& charset);
