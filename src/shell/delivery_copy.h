#pragma once
// Copying between named files and open streams, byte for byte: NUL bytes,
// lines of any length and a last line without its line end arrive as they
// left.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>

// Copies a named file and a stream into one another.  Mode "r" copies the
// file into the stream (at its position); "w" writes and "a" appends the
// whole stream (from its start) to the file, created mode 0600 when
// missing.  The name is expanded (for "w" and "a" a missing file is
// allowed); "-" is the standard input or output instead while mail is sent
// from the command line.  With `final_newline` a line end is added after a
// last line that had none.  In the terminal the number of lines is printed
// ("3 lines", "added 1 line").  Errors are reported: no name (26824), a
// directory (26641), an expansion error, a file that cannot be opened
// (26897), read errors, and write and flush errors of the stream (26828,
// 26829) or of the file (26826).  0, or -1 after such an error.
int copy_stream_file(std::string_view name, FILE* stream, std::string_view mode,
                     bool final_newline);

// Copies bytes: from `offset` (when 0 or more; else from where `from`
// stands), `count` of them (a negative count: to the end).  Returns the
// number written, below the count only when `from` ended first or a write
// came out short; -1 when the seek or a read failed.
int64_t copy_bytes(FILE* from, int64_t offset, int64_t count, FILE* to);

// copy_bytes with both streams flushed before, and `to` after (-1 when that
// flush fails).
int64_t copy_bytes_binary(FILE* from, int64_t offset, int64_t count, FILE* to);

// What a line callback makes of one line: the bytes to write in its place
// (empty: nothing; they must stay valid until written), or the end of the
// copy.
struct LineAction {
    bool stop = false;
    std::string_view text;
};
// Called with each line, its line end included when it has one.
using line_callback = std::function<LineAction(std::string_view line)>;

// Reads lines from `offset` (when 0 or more) up to `count` bytes (the last
// line cut there; negative: to the end).  Each line goes through the
// callback when there is one, and what comes back (without one, the line
// itself) is written to `to` when there is one.  A callback's stop ends the
// copy before anything more is written.  Returns the number of bytes read,
// or -1 when the seek, a read or a write failed.
int64_t copy_lines(FILE* from, int64_t offset, int64_t count, FILE* to,
                   const line_callback& callback);

// A line callback that writes nothing and counts the lines into `counter`.
[[nodiscard]] line_callback count_lines_callback(int64_t& counter);
