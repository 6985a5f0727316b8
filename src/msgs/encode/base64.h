#pragma once
// Base64 (RFC 1521) block coders.
//
// Both coders work on a stream cut into blocks of any size: the caller keeps
// a state record for the whole stream, hands each block in turn, and ends the
// stream with one more call with an empty block.  The output is the same
// whatever the cutting.  Output is appended to the caller's string; a fresh
// (value-initialised) state starts a stream.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct base64_encode_state {
    unsigned char held[2] = {};  // bytes waiting to complete a group of three
    int held_count = 0;
    std::size_t column = 0;  // characters on the current output line
};

// Encodes `in` and appends the characters to `out`; returns how many were
// appended.  Complete groups of three bytes become four characters; one or two
// bytes left over wait in the state for the next block.  Before a group is
// written on a line that already holds 68 characters, `line_end` is written,
// so every line but the last holds exactly 68 characters.  An empty `in`
// finishes the stream: waiting bytes become a last group padded with "=" (one
// byte gives two characters and "==", two give three and "=").  No line end
// follows the last line.  Never fails.
std::size_t base64_encode_block(std::string_view in, std::string& out, std::string_view line_end,
                                base64_encode_state& state);

struct base64_decode_state {
    int phase = 0;                  // alphabet characters of the current group seen (0 to 3)
    std::int64_t total_errors = 0;  // errors of every call so far, the finishing one included
    int pending_pads = 0;           // "=" seen and not yet judged
    unsigned char partial = 0;      // bits of the next byte carried from the last character
};

// Decodes `in`, appends the bytes to `out`, and returns the number of errors
// found in this call (0 when clean); the errors are also added to
// `total_errors`.  Space, tab, CR and LF are skipped.  Any other byte outside
// the alphabet, bytes 128 to 255 included, is one error and is skipped; the
// bytes around it are still decoded.  "=" is padding, and padding ends a
// group: the group is judged (below), and an alphabet character after the
// padding starts a new group, counting one error more, so two encoded texts
// joined together decode to both their byte sequences.  An empty `in`
// finishes the stream and judges the last group.  Judging a group: padding
// after a complete group is an error per "="; a lone character is one error
// (plus its padding); a group of two or three characters wants exactly two or
// one "=", each missing or extra one an error.  Decoding never stops at bad
// input.
[[nodiscard]] std::int64_t base64_decode_block(std::string_view in, std::string& out,
                                               base64_decode_state& state);
