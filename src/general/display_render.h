#pragma once
// The rendering of text for the terminal, and the columns it takes there.
//
// Text from a message, a file name or a variable may hold bytes a terminal
// acts on (a clearing of the screen, a new window title, a write to the
// clipboard).  Everything the engine shows is rendered here first (the
// display sink, shell/display_sink.h, does it for the terminal): every
// character is then one the terminal prints.  The terminal is taken to
// speak UTF-8.  The rendering:
//   TAB, LF                      unchanged
//   CR LF                        one line end (LF)
//   CR on its own                a line end (LF)
//   C0 controls and DEL          caret notation: "^@" for NUL, "^A" to "^Z",
//                                "^[" for ESC, "^\" "^]" "^^" "^_", "^?" for DEL
//   C1 controls (U+0080 to       "\x" and two lower-case hex digits ("\x9b"),
//   U+009F)                      whether written as UTF-8 or as a byte on its own
//   bidirectional embeddings,    "\u" and four lower-case hex digits ("\u202e")
//   overrides and isolates
//   (U+202A to U+202E,
//   U+2066 to U+2069)
//   other bytes that are not     U+FFFD, once for each maximal ill-formed
//   well-formed UTF-8            subsequence (an overlong form, a surrogate, a
//                                truncated sequence, a byte that starts none)
//   all other text               unchanged
// The result is well-formed UTF-8 holding no control but TAB and LF, so
// rendering it again changes nothing.  A caret or "\x" written as text looks
// like a rendered control; the rendering is for the eye, not to be read back.

#include <cstddef>
#include <string>
#include <string_view>

// One character of UTF-8 text, as utf8_char_at reads it.
struct Utf8Char {
    char32_t code = 0;       // the code point; meaningful only when `valid`
    size_t length = 1;       // the bytes it takes: the character's, or those of the
                             // maximal ill-formed subsequence (at least one)
    bool valid = false;      // a well-formed character
    bool truncated = false;  // ill-formed only because the text ends inside it
};

// Reads the character at `pos` (which must be inside `text`) by the rules of
// well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF).
[[nodiscard]] Utf8Char utf8_char_at(std::string_view text, size_t pos);

// Renders a run of writes.  Each write is rendered on its own, except that a
// CR ending one write and an LF beginning the next are one line end.  A
// character whose bytes are split between two writes is rendered as two
// ill-formed pieces.
class DisplayRenderer {
public:
    [[nodiscard]] std::string render(std::string_view text);

private:
    bool after_cr_ = false;
};

// `text` rendered as above, on its own.
[[nodiscard]] std::string display_render(std::string_view text);

// The columns a character takes on the terminal: 2 for a wide character
// (East Asian wide and full-width forms), 0 for a combining mark or another
// character of no width, else 1 (a character the terminal's tables do not
// know included).  Controls take 0.  Widths come from wcwidth under a UTF-8
// locale; where the system has none, every printable character takes 1.
[[nodiscard]] int display_char_width(char32_t code);

// The columns rendered text takes on one line, a TAB counted as one column
// and a line end as none.  Bytes that are not well-formed UTF-8 count one
// column each.
[[nodiscard]] size_t display_width(std::string_view rendered);

// The length in bytes of the longest beginning of rendered text that takes
// at most `columns` columns, counted as display_width counts.  The cut never
// falls inside a character, and marks of no width after the last character
// that fits stay with it.
[[nodiscard]] size_t display_cut(std::string_view rendered, size_t columns);
