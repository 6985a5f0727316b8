#pragma once
// Byte pipes.
//
// A dpipe is an in-memory byte pipe between a producer and a consumer that
// need not run in step.  It buffers bytes in a list of ring-buffer segments
// and, when it runs dry, calls back its writer to produce more, or, when it
// holds enough, calls back its reader to take them.  There are no threads:
// every callback runs synchronously on the caller's stack.
//
// Whole blocks move between pipes without copying: dpipe_Get hands out a
// segment's own buffer, and dpipe_Put and dpipe_Unget adopt the caller's
// block as a segment.
//
// Failures are named exceptions (general/except.h), each raised with the name
// of the operation as its value:
//   dpipe_err_NoWriter  bytes are wanted from an empty, open pipe without writer
//   dpipe_err_NoReader  a flush is asked of a pipe without reader
//   dpipe_err_Closed    bytes are written into a closed pipe
//   dpipe_err_Pipeline  a pipeline is misused, or a flush, drain or pipeline
//                       stage makes no progress (which would otherwise loop
//                       for ever)
// Out of memory raises the system error text of ENOMEM (tag "dpipe:seg_init").

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

inline constexpr const char dpipe_err_NoWriter[] = "dpipe_err_NoWriter";
inline constexpr const char dpipe_err_NoReader[] = "dpipe_err_NoReader";
inline constexpr const char dpipe_err_Closed[] = "dpipe_err_Closed";
inline constexpr const char dpipe_err_Pipeline[] = "dpipe_err_Pipeline";

// A block of bytes handed into or out of a pipe.  Its size is its length.
using dpipe_block = std::string;

struct dpipe;

// A writer is called to produce bytes into the pipe (it signals the end of
// data by closing the pipe instead of writing); a reader is called to consume
// bytes from it and must take at least one byte on every call.
using dpipe_callback = void (*)(dpipe& pipe, void* data);

// One segment: a ring buffer whose size is buf.size().  It holds `used` bytes
// starting at offset `rd`, wrapping at the end of the buffer.
struct dpipe_seg {
    dpipe_block buf;
    std::size_t rd = 0;
    std::size_t used = 0;
};

// The pipe record.  Its fields are read directly; they change only through
// the dpipe_ operations.
struct dpipe {
    dpipe() = default;
    dpipe(const dpipe&) = delete;
    dpipe& operator=(const dpipe&) = delete;

    std::deque<dpipe_seg> segments;  // the head holds the oldest bytes
    dpipe_callback writer = nullptr;
    dpipe_callback reader = nullptr;
    void* writer_data = nullptr;
    void* reader_data = nullptr;
    bool closed = false;             // no more bytes will be written
    bool autoflush = false;          // writes call the reader once enough is buffered
    int writer_depth = 0;            // writer callbacks now running on this pipe
    std::size_t available = 0;       // bytes buffered
    std::int64_t read_count = 0;     // bytes taken out, put-back bytes subtracted
    std::int64_t written_count = 0;  // bytes put in
};

// The buffer size of a segment the pipe allocates for n bytes about to be
// stored: 512 below 512, 2048 above 2048, else n.
constexpr std::size_t dpipe_seg_size_for(std::size_t n) {
    return n < 512 ? 512 : n > 2048 ? 2048 : n;
}

// Makes the pipe empty and open with the given callbacks (either may be
// null) and all counts 0, dropping whatever it held.
void dpipe_Init(dpipe& pipe, dpipe_callback reader, void* reader_data, dpipe_callback writer,
                void* writer_data, bool autoflush);

// Frees every segment.  The record itself stays the caller's and may be
// initialised again.
void dpipe_Destroy(dpipe& pipe);

// Copy n bytes, or one byte c (0 to 255), into the pipe.  The tail segment's
// free space is filled before new segments are added.  Raise
// dpipe_err_Closed on a closed pipe.  Then the autoflush rule applies.
void dpipe_Write(dpipe& pipe, const void* bytes, std::size_t n);
void dpipe_Putchar(dpipe& pipe, int c);

// Hands a block in as a new tail segment of exactly its length; the pipe owns
// it from then on.  An empty block adds nothing.  Then the autoflush rule
// applies.  Does not test the closed flag.
void dpipe_Put(dpipe& pipe, dpipe_block block);

// Copies up to n bytes out into `buffer`, calling the writer whenever the
// pipe runs dry; returns the count, which is below n only at the end of data
// (the pipe closed, or its writer produced nothing).  On an empty open pipe
// without writer, the bytes already copied are put back in front and
// dpipe_err_NoWriter is raised; when the writer raises, they are put back
// before its exception passes on.
[[nodiscard]] std::size_t dpipe_Read(dpipe& pipe, void* buffer, std::size_t n);

// Takes the whole head segment out, from its first unread byte, and returns
// it; the caller owns it.  Calls the writer once when the pipe is empty and
// open.  An empty block means the end of data.
[[nodiscard]] dpipe_block dpipe_Get(dpipe& pipe);

// The next byte as a value 0 to 255, or -1 at the end of data.  Getchar takes
// it, Peekchar leaves it in place.  Both call the writer when the pipe is
// empty and open, and raise dpipe_err_NoWriter when there is none.
[[nodiscard]] int dpipe_Getchar(dpipe& pipe);
[[nodiscard]] int dpipe_Peekchar(dpipe& pipe);

// Put bytes back in front of the remaining data: one byte, a copy of n bytes
// (kept in their order), or a block adopted as a full head segment.  The read
// count goes down by as many; no autoflush.
void dpipe_Ungetchar(dpipe& pipe, int c);
void dpipe_Unread(dpipe& pipe, const void* bytes, std::size_t n);
void dpipe_Unget(dpipe& pipe, dpipe_block block);

// Calls the reader until nothing is buffered.  Raises dpipe_err_NoReader
// without a reader, and dpipe_err_Pipeline when a reader call takes nothing.
// While the pipe's own writer runs a flush does nothing, so a writer that
// writes into its pipe is not re-entered through the reader.
void dpipe_Flush(dpipe& pipe);

// The rule applied after writes: when autoflush is set and the pipe has a
// reader, flush once the pipe holds two segments or its tail segment is full.
void dpipe_AutoFlush(dpipe& pipe);

// Marks that no more bytes will be written; buffered bytes can still be read.
// With autoflush and a reader, flushes.
void dpipe_Close(dpipe& pipe);

// End-of-data tests: true when nothing is buffered and either the pipe is
// closed or asking for a byte (dpipe_Peekchar, which may call the writer)
// finds none.  dpipe_Eof asks only when the pipe has a writer, so an open
// pipe without writer is not at its end; dpipe_EofWait always asks, and so
// raises dpipe_err_NoWriter on such a pipe.  dpipe_EofTest is the shared
// body.
[[nodiscard]] bool dpipe_EofTest(dpipe& pipe, bool ask);
[[nodiscard]] bool dpipe_Eof(dpipe& pipe);
[[nodiscard]] bool dpipe_EofWait(dpipe& pipe);

// Runs the pipe to its end: flushes what is buffered and asks the writer for
// more until dpipe_Eof holds.  Raises dpipe_err_NoReader when bytes remain
// and there is no reader, and dpipe_err_Pipeline when a round makes no
// progress.  Returns true.
bool dpipe_Drain(dpipe& pipe);
