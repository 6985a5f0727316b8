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
// "begin %o %s" (mode, base name of `name`) and `line_end`.  Complete lines
// are written as they fill; the rest waits in the state.  An empty `in`
// finishes: waiting bytes are padded with zero bytes to a group, the last
// partial line is written, then "`" and "end", each followed by `line_end`.
// An empty stream gives the "begin" line, "`" and "end".  Never fails.
std::size_t uu_encode_block(std::string_view in, std::string& out, std::string_view line_end,
                            uu_encode_state& state);

struct uu_decode_state {
    enum class step : unsigned char {
        search,      // looking for the "begin" line
        line_start,  // skipping line ends; the next character is a length character
        data,        // inside the groups of a data line
        skip_line,   // the line's bytes are complete; the rest of it is ignored
        end_line,    // after the empty data line: "end" must follow
        junk,        // something other than "end" followed the data
        done,        // the "end" line was read; further input is ignored
    };
    step at = step::search;
    bool begun = false;          // a "begin" line was read
    bool end_seen = false;       // the "end" line was read
    bool data_finished = false;  // the empty data line was read
    std::int64_t total_errors = 0;
    char group[4] = {};  // characters of a group cut by the end of a block
    int group_count = 0;
    int expected = 0;     // bytes still to come on the current line
    int end_matched = 0;  // characters of "end" matched so far
    unsigned mode = 0;    // from the "begin" line
    std::string name;     // from the "begin" line, at most 99 characters
    std::string line;     // search: the start of the current line
};

// Decodes `in` and appends the bytes to `out`.  Text before the "begin" line
// is skipped.  Each data line gives the bytes its length character announces:
// a line that ends early gives what its characters carry and counts each
// missing byte as an error; characters beyond the announced bytes are
// ignored.  A length character of 0 ends the data; then only "end" and a line
// end may follow, and each other byte counts as an error.  After "end"
// nothing more is decoded.
//
// Returns the errors of this call.  The finishing call (empty `in`) returns
// the error total of the stream instead, counting one more when the "end"
// line was missing, or -1 when no "begin" line was ever found, by which a
// caller tells text that was never uuencoded from damaged data.
[[nodiscard]] std::int64_t uudecode_line(std::string_view in, std::string& out,
                                         uu_decode_state& state);

// Decodes one group of four characters into `count` bytes (0 to 3; other
// values are taken as the nearest) at `out`; returns the number written.
std::size_t uu_decode_group(const char* in, unsigned char* out, int count);

// Encodes three bytes as four characters at `out`; returns the position after
// them.
char* uu_encode_group(const unsigned char* in, char* out);
