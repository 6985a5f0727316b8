#pragma once
// uuencode block coders.
//
// The format: a line "begin <mode in octal> <name>", data lines each made of a
// length character (the count of bytes on the line) and groups of four
// characters carrying three bytes, a line holding a single "`", and a line
// "end".  A 6-bit value v is written as the character v + 32, except that 0 is
// written as "`"; a character c is read as (c - 32) modulo 64, so a space and
// "`" both read as 0.  Full lines carry 45 bytes ("M" and 60 characters).
//
// As with the other block coders the caller keeps a state record for the
// whole stream, hands the blocks in turn and ends with one call with an empty
// block; the output does not depend on how the stream was cut.  Output is
// appended to the caller's string.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The name written when the one given names no file.
inline constexpr const char uu_fallback_name[] = "data";

struct uu_encode_state {
    std::string name;            // the file name for the "begin" line; directories are left out
    unsigned mode = 0644;        // file mode; the low nine bits are written
    unsigned char held[3] = {};  // bytes waiting to complete a group of three
    int held_count = 0;
    char line[60] = {};  // encoded characters of the current line
    int line_chars = 0;
    int line_bytes = 0;       // bytes carried by the current line
    std::uint64_t total = 0;  // characters written so far in this stream
};

// Encodes `in` and appends the text to `out`; returns the number of
// characters appended.  The first output of a stream is the line
// "begin %o %s" and `line_end`, with the mode and a name the decoder reads
// back as written: the base name of `name` (after the last "/" that is not
// at its end), blanks at either end dropped and control bytes written as
// "_"; when that leaves nothing, ".", or "..", uu_fallback_name.  Complete
// lines are written as they fill; the rest waits in the state.  An empty `in`
// finishes: waiting bytes are padded with zero bytes to a group, the last
// partial line is written, then "`" and "end", each followed by `line_end`.
// An empty stream gives the "begin" line, "`" and "end".  Never fails.
std::size_t uu_encode_block(std::string_view in, std::string& out, std::string_view line_end,
                            uu_encode_state& state);

struct uu_decode_state {
    enum class step : unsigned char {
        search,    // looking for the "begin" line
        data,      // data lines, up to the line of length 0 or "end"
        end_line,  // after the line of length 0: "end" must follow
        junk,      // something other than "end" followed the data
        done,      // the "end" line was read; further input is ignored
    };
    step at = step::search;
    bool begun = false;          // a "begin" line was read
    bool end_seen = false;       // the "end" line was read
    bool data_finished = false;  // the line of length 0 was read
    std::int64_t total_errors = 0;
    unsigned mode = 0;             // from the "begin" line
    std::string name;              // from the "begin" line, at most 99 characters
    std::string line;              // the start of a line cut by the end of a block
    std::size_t line_length = 0;   // that line's length so far, also past what `line` keeps
};

// Decodes `in` and appends the bytes to `out`.  Lines end in LF, CR LF or a
// CR alone; empty lines are skipped.  Text before the "begin" line (a line
// "begin", an octal mode and a name, which is the rest of the line without
// its blanks at either end) is skipped.  Each data line gives the bytes its
// length character announces, as far as its characters carry them; the
// errors of a line are a length or data character outside the range of
// space to "`", a line longer than its length character says, each byte
// announced that the line is too short to carry, and each byte the line's
// last group carries beyond the announced count that is not the zero the
// encoder pads with (a length character announcing too few).  Data ends at a line of
// length 0, after which only "end" may follow (each other byte counts as an
// error), or at an "end" line.  After "end" nothing more is decoded.
//
// Returns the errors of this call; a line cut by the end of a block is
// judged in the call that completes it.  The finishing call (empty `in`)
// returns the error total of the stream instead, counting one more when the
// "end" line was missing, or -1 when no "begin" line was ever found, by which
// a caller tells text that was never uuencoded from damaged data.
[[nodiscard]] std::int64_t uudecode_line(std::string_view in, std::string& out,
                                         uu_decode_state& state);

// Decodes one group of four characters into `count` bytes (0 to 3; other
// values are taken as the nearest) at `out`; returns the number written.
std::size_t uu_decode_group(const char* in, unsigned char* out, int count);

// Encodes three bytes as four characters at `out`; returns the position after
// them.
char* uu_encode_group(const unsigned char* in, char* out);
