#pragma once
// Ready-made ends for byte pipes: allocating a pipe, callbacks that connect a
// pipe to a FILE or to another pipe, files opened as pipes, copying a range
// of a file into a pipe, and reading text lines out of a pipe.
//
// Read and write errors are never taken for the end of data: the file
// callbacks raise the system error text of the failure (tags
// "dputil_FILEtoDpipe", "dputil_DpipeToFILE", "dputil_fclose", ...).

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "general/dpipe.h"

inline constexpr const char dputil_err_BadDirection[] = "dputil_err_BadDirection";

// A new pipe initialised as dpipe_Init does.
std::unique_ptr<dpipe> dputil_Create(dpipe_callback reader, void* reader_data,
                                     dpipe_callback writer, void* writer_data, bool autoflush);

// Writer callback; the writer data is a FILE open for reading.  Reads up to
// 512 bytes into a new block and hands it to the pipe; at the end of the file
// closes the pipe.  A read error raises (tag "dputil_FILEtoDpipe").
void dputil_FILEtoDpipe(dpipe& pipe, void* file);

// Reader callback; the reader data is a FILE open for writing.  Writes the
// head segment to the file.  A write error raises (tag "dputil_DpipeToFILE").
// So does a file whose error flag is already set, and the block then stays in
// the pipe.
void dputil_DpipeToFILE(dpipe& pipe, void* file);

// Writer callback; the writer data is another dpipe, the source.  Moves the
// source's head segment into this pipe without copying; at the source's end
// closes this pipe.
void dputil_DpipeToDpipe(dpipe& pipe, void* source);

// Closes the file of a pipe made by dputil_fopen when the pipe is dropped
// without dputil_fclose (say while an exception unwinds): buffered bytes are
// discarded and close errors ignored.
struct dputil_FileCloser {
    void operator()(dpipe* pipe) const;
};
using dputil_file = std::unique_ptr<dpipe, dputil_FileCloser>;

// Opens a file as a pipe.  Mode "r..." gives a pipe to read from, whose
// writer reads the file (no autoflush); "w..." and "a..." give a pipe to
// write into, whose reader writes the file, with autoflush unless the mode
// ends in "+" (then bytes go out only on a flush or at dputil_fclose).  The
// mode is passed to fopen.  A failed open raises the system error text (tag
// "dputil_fopen"); any other mode raises dputil_err_BadDirection
// ("dputil_fopen").
dputil_file dputil_fopen(const char* name, const char* mode);

// Flushes what a write pipe holds to its file, frees the pipe and closes the
// file.  A write or close failure raises (tag "dputil_fclose"), except a
// broken pipe (EPIPE) at the close, which is ignored.  The file is closed in
// every case.
void dputil_fclose(dputil_file pipe);

// Copies bytes of a file into the pipe, then flushes the pipe (so the pipe
// needs a reader).  A non-negative offset is sought first (from the start); a
// negative one reads from the file's current position.  A negative length
// copies to the end of the file.  Returns the count copied, which is below
// the length only when the file ended first.  A failed seek or read raises
// (tag "dputil_FILErangeToDpipe"); the pipe's own exceptions pass on.
std::int64_t dputil_FILErangeToDpipe(FILE* file, std::int64_t offset, std::int64_t length,
                                     dpipe& pipe);

// Reads a line as fgets does with an n-byte buffer: at most n - 1 bytes, up
// to and including the line end.  A CR, a LF or CR LF ends a line and is
// stored as one LF.  A longer line is left for the next calls.  Returns the
// bytes read, or nullopt when none were (the end of data); with n of 1 or
// less returns an empty line at once.  When the pipe raises (it has no writer,
// or its writer raised), the bytes already taken are put back in front of it,
// as they came, before the exception passes on; so does dputil_GetLine.
[[nodiscard]] std::optional<std::string> dputil_fgets(dpipe& pipe, std::size_t n);

// Reads a whole line, which may be of any length, without its line end (CR,
// LF or CR LF).  Returns nullopt when not even a line end was read (the end
// of data).
[[nodiscard]] std::optional<std::string> dputil_GetLine(dpipe& pipe);

// A new closed pipe that holds a copy of the text.
std::unique_ptr<dpipe> dputil_StrToDpipe(std::string_view text);

// A new pipe with autoflush whose reader, dputil_DpipeToBufReader, appends
// every flushed byte to `buffer`, which grows as needed and must outlive the
// pipe.
std::unique_ptr<dpipe> dputil_DpipeToBuf(std::string& buffer);
void dputil_DpipeToBufReader(dpipe& pipe, void* buffer);
