#pragma once
// Quoted-printable (RFC 1521) block coders, for message bodies and for the Q
// encoding of RFC 1522 header words.
//
// Like the Base64 coders, both work on a stream cut into blocks of any size
// with a state record that the caller keeps for the whole stream, and end it
// with one more call with an empty block; the output does not depend on the
// cutting.  Output is appended to the caller's string.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct qp_encode_state {
    bool q_mode = false;     // true: the text of RFC 1522 encoded words
    std::size_t column = 0;  // characters on the current output line
    std::string charset;     // Q mode: the charset named when a word is reopened
    std::string pending;     // input whose encoding depends on bytes not yet seen
};

// Encodes `in` and appends the result to `out`; returns the number of
// characters appended.  Never fails.
//
// Body text (q_mode false): LF writes `line_end` and starts a new line; the
// CR of a CR LF is copied before it and takes no column, unless `line_end`
// is CR LF, which carries it already.  "=", control bytes
// other than tab and LF (a CR that does not begin a CR LF included), DEL and
// bytes 128 to 255 are written as "=" and two upper-case hexadecimal digits,
// and so is an "F" or "." at the start of a line, so no encoded line begins
// "From " or is a lone dot.  A space or tab that ends the text or stands
// before a line end (LF or CR LF) is escaped too, so that no line ends in
// white space.  Lines are broken softly ("=" and `line_end`) so that no encoded
// line, its "=" included, is longer than 76 characters; a space followed by a
// word of fewer than 20 characters that would not fit moves to the next line
// with that word.
//
// Q mode: the caller writes the "=?charset?Q?" that opens the first word
// and the "?=" that closes the last one, and sets `column` to where the text
// starts.  A space is written as "_", a tab and CR are escaped, and so are
// "_" and the characters ()<>@,;:"/?\.[]=.  When a line would pass 74
// characters, and at every LF, the word is closed and a new one opened on a
// continuation line ("?=", `line_end`, " =?", the charset, "?Q?").  `column`
// holds the final column when the stream is finished.
//
// Bytes whose encoding depends on what follows (up to about 20 of them) wait
// in the state; the call with an empty `in` encodes them as the end of the
// text.  Callers must make that finishing call even for a single block.
std::size_t qp_encode_block(std::string_view in, std::string& out, std::string_view line_end,
                            qp_encode_state& state);

enum class qp_mode : unsigned char {
    plain = 0,    // message bodies
    q_words = 1,  // RFC 1522 Q words: "_" is a space, a decoded NUL is an error
    strict = 2,   // whole strings: a decoded NUL is an error
};

struct qp_decode_state {
    enum class phase_t : unsigned char {
        text,          // outside an escape
        after_equals,  // after "="
        after_digit,   // after "=" and one hexadecimal digit, held
        after_blanks,  // after "=" and blanks, held
        after_cr,      // after "=", maybe blanks, and a CR
    };
    qp_mode mode = qp_mode::plain;
    phase_t phase = phase_t::text;
    std::string held;  // the bytes after "=" not yet judged
};

// Decodes `in`, appends the bytes to `out`, and returns the number of errors
// found in this call.  "=" and two hexadecimal digits (either case) give that
// byte.  "=" at the end of a line is a soft line break and gives nothing; the
// line may end in LF, CR LF or a CR alone, and blanks (spaces, tabs) between
// the "=" and the line end are transport padding, dropped with it.  Every
// other byte is copied, line ends included.  An "=" that begins neither an
// escape nor a soft break is one error and stays in the text as it stands,
// with the bytes after it, which are read again as text ("=3" and a line end
// stay "=3" and the line end).  In Q mode "_" gives a space.  In Q mode and
// strict mode a decoded NUL byte is kept and counted as an error.  An empty
// `in` finishes: an "=" still waiting for its judgement is kept with the
// bytes after it and counted as an error, except that "=" and a CR at the
// very end are a soft break.
[[nodiscard]] std::int64_t qp_decode_block(std::string_view in, std::string& out,
                                           qp_decode_state& state);

// Decodes a whole quoted-printable text in strict mode and puts the result in
// `out` (replacing what it held; `text` may view `out` itself, since decoding
// never lengthens a text).  A soft line break at the end leaves the text
// without its line end.  Returns the number of errors, counting one when the
// text ends in an "=" that begins no escape (the "=" is kept).
[[nodiscard]] std::int64_t qp_decode_string(std::string_view text, std::string& out);
