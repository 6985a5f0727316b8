#pragma once
// Input streams: one way to read a file and a text held in memory (get a
// character, put one back, read a line or a block, seek, tell), with a stack
// of streams pushed in front of what is being read.
//
// Every stream may carry a stack of other streams that are read before it;
// the top of the stack is read first, and a stacked stream that runs dry is
// popped and closed.  A stream owns its text, its FILE (closed with it) and
// every stream stacked on it.
//
// Reads of single characters give 0 to 255, and -1 only at the end of data.
// A text stream (INSTREAM_TEXT) ends with one extra "\n" after its text; a
// pushed-back text (INSTREAM_PUSHED) ends without one.  A line ends at "\n"
// only, on every path; a lone "\r" is data.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum instream_kind : int {
    INSTREAM_FILE = 0,    // over an open FILE
    INSTREAM_TEXT = 1,    // over a text in memory
    INSTREAM_VEC = 2,     // accepted at creation only: lines joined into a text
    INSTREAM_PUSHED = 3,  // text pushed back in front of another stream
};

struct input_stream {
    int kind = INSTREAM_TEXT;
    FILE* file = nullptr;  // INSTREAM_FILE
    std::string text;      // INSTREAM_TEXT and INSTREAM_PUSHED: the stream's own copy
    size_t pos = 0;        // next character of text
    bool eof = false;      // set once a text stream is exhausted
    // For a stream read by its caller: the top of its stack.  For a stacked
    // stream: the stream below it on the stack it belongs to.
    std::unique_ptr<input_stream> next;

    input_stream() = default;
    input_stream(const input_stream&) = delete;
    input_stream& operator=(const input_stream&) = delete;
    // Closes the FILE of a file stream; the stack goes with the stream.
    ~input_stream();
};

using instream_ptr = std::unique_ptr<input_stream>;

// A stream over an open FILE, which it owns from now on; null for a null FILE.
instream_ptr instream_open(FILE* file);
// A stream of kind INSTREAM_TEXT or INSTREAM_PUSHED over a copy of `text`;
// null for any other kind.
instream_ptr instream_open(int kind, std::string_view text);
// A text stream over the lines joined with "\n" between them.
instream_ptr instream_open(const std::vector<std::string>& lines);

// For INSTREAM_FILE opens the file named `data` for reading (null when it
// cannot be opened, errno telling why); other kinds as instream_open.
instream_ptr instream_open_file(int kind, const std::string& data);

// Closes the stacked streams, then the stream itself.  Returns fclose's
// result for a file stream, 0 for a text, -1 for a null stream.
int instream_close(instream_ptr stream);

// The next character, 0 to 255, or -1 at the end of data (or for a null
// stream).  With `use_stack` the stacked streams are read first; without it
// only the stream itself is read.
[[nodiscard]] int instream_getc(input_stream* stream, bool use_stack);
[[nodiscard]] inline int instream_getc_top(input_stream* stream) {
    return instream_getc(stream, true);
}

// Puts `c` back so that it is read next.  Without a stack a file stream uses
// ungetc and a text steps back over its copy, writing c there.  A stream with
// a stack, a text at its start and an exhausted text stream get a pushed-back
// stream holding c on top instead.  Returns c, or -1 when it cannot be put
// back (a pushed-back text at its start, a null stream) or c is -1, the end
// of data, which, as with ungetc, puts nothing back.
int instream_ungetc(int c, input_stream* stream);

// Reads a line, like fgets: at most n - 1 bytes, up to and including the
// next "\n".  Nothing at the end of data (or for a null stream); for n of 1
// or less an empty line at once.
[[nodiscard]] std::optional<std::string> instream_gets(input_stream* stream, size_t n = SIZE_MAX);

// Reads up to n bytes into buffer; returns the count read.  A text stream
// delivers its final "\n" as a byte too.
size_t instream_read(input_stream* stream, char* buffer, size_t n);

// Moves the stream itself (not its stack), like fseek: whence SEEK_SET,
// SEEK_CUR or SEEK_END.  A text stream clamps the position to its text and
// counts as exhausted at its end (no final "\n" follows then); from the end
// the offset counts back towards the start.  0, or -1 for a null stream, an
// unknown whence or a failed fseek.
int instream_seek(input_stream* stream, int64_t offset, int whence);
// The position of the stream itself, like ftell; -1 for a null stream.
[[nodiscard]] int64_t instream_tell(input_stream* stream);

// Stacks `pushed` on top of the stack of `stream`, to be read first.  Returns
// 0, or -1 when `stream` is null or a pushed-back text, or `pushed` has a
// stack of its own; a refused stream is closed.  A null `pushed` does
// nothing and returns 0.
int instream_push(instream_ptr pushed, input_stream* stream);
// Stacks `added` at the bottom of the stack of `stream`: read after the
// other stacked streams and before the stream itself.  Returns 0, or -1 when
// either is null or `added` is a pushed-back text (a refused stream is
// closed).
int instream_append(input_stream* stream, instream_ptr added);
// Removes and closes the top stacked stream, returning instream_close's
// result.  With an empty stack, a pushed-back text is marked exhausted, and
// the result is 0.
int instream_pop(input_stream* stream);

// Copies `length` bytes (negative: the rest) from `offset` (negative: the
// position) of the stream itself to `out`.  A text stream copies at most what
// remains and advances by the count.  Returns the count written, or -1 when
// a read, a write or a flush fails, or for a null stream.
int64_t instream_copy_to_file(input_stream* stream, int64_t offset, int64_t length, FILE* out);
