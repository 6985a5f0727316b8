/*
 * Supplies the callbacks that tie byte pipes to files, strings and other pipes, and reads text
 * lines from a pipe. A file pipe keeps its FILE as callback data, so the closing code finds the
 * file again by recognising the callback. Opening, flushing and closing are ordered so that a
 * failure at one step still leaves the file with an owner that closes it. The line readers treat
 * CR, LF and CR LF alike and return what they took to the pipe if it raises midway.
 */
#include "general/dputil.h"

#include <cerrno>
#include <new>

#include "general/except.h"

namespace {

std::unique_ptr<dpipe> new_pipe(const char* tag) {
    try {
        return std::make_unique<dpipe>();
    } catch (const std::bad_alloc&) {
        except_RaiseErrno(ENOMEM, tag);
    }
}

// The callback is compared first because the data pointer is untyped: only these two callbacks
// show that it is a FILE. Other pipes give null.
FILE* file_of(const dpipe& pipe) {
    if (pipe.reader == dputil_DpipeToFILE) return static_cast<FILE*>(pipe.reader_data);
    if (pipe.writer == dputil_FILEtoDpipe) return static_cast<FILE*>(pipe.writer_data);
    return nullptr;
}

// Reads the next byte after a CR and consumes it when it is the LF of a
// CR LF pair.
void skip_lf_after_cr(dpipe& pipe) {
    // The peek may have to run the pipe's writer and so may raise; the line readers set after_cr
    // before calling this for that reason.
    if (dpipe_Peekchar(pipe) == '\n') (void)dpipe_Getchar(pipe);
}

// A line reader that the pipe interrupts (no writer, or the writer raised)
// puts back the bytes it had taken, as they came, so that a caller that
// recovers and reads again loses nothing.
void put_back(dpipe& pipe, const std::string& taken) {
    dpipe_Unread(pipe, taken.data(), taken.size());
}

}  // namespace

std::unique_ptr<dpipe> dputil_Create(dpipe_callback reader, void* reader_data,
                                     dpipe_callback writer, void* writer_data, bool autoflush) {
    auto p = new_pipe("dputil_Create");
    dpipe_Init(*p, reader, reader_data, writer, writer_data, autoflush);
    return p;
}

void dputil_FILEtoDpipe(dpipe& pipe, void* file) {
    FILE* f = static_cast<FILE*>(file);
    dpipe_block block = dpipe_block(512, '\0');
    for (;;) {
        // Cleared so that the value examined after a failure comes from this read.
        errno = 0;
        std::size_t n = std::fread(block.data(), 1, block.size(), f);
        if (n > 0) {
            // Cuts the block to what arrived: a last read of 100 bytes passes on 100, not 512. The
            // error flag is looked at only when a read yields nothing.
            block.resize(n);
            dpipe_Put(pipe, std::move(block));
            return;
        }
        if (std::ferror(f)) {
            int err = errno;
            if (err == EINTR && !std::feof(f)) {
                // An interrupted read is retried. The flag has to be cleared, or it would still be
                // set when ferror is next asked.
                std::clearerr(f);
                continue;
            }
            except_RaiseErrno(err, "dputil_FILEtoDpipe");
        }
        dpipe_Close(pipe);
        return;
    }
}

void dputil_DpipeToFILE(dpipe& pipe, void* file) {
    FILE* f = static_cast<FILE*>(file);
    dpipe_block block = dpipe_Get(pipe);
    if (block.empty()) return;
    if (std::ferror(f)) {
        // An earlier write failed: keep the bytes rather than lose them, and
        // say so instead of letting the flush retry for ever.
        dpipe_Unget(pipe, std::move(block));
        except_RaiseErrno(EIO, "dputil_DpipeToFILE");
    }
    (void)efwrite(block.data(), 1, block.size(), f, "dputil_DpipeToFILE");
}

void dputil_DpipeToDpipe(dpipe& pipe, void* source) {
    // An empty block stands for the end of the source and becomes a close of this pipe.
    dpipe_block block = dpipe_Get(*static_cast<dpipe*>(source));
    if (block.empty())
        dpipe_Close(pipe);
    else
        dpipe_Put(pipe, std::move(block));
}

void dputil_FileCloser::operator()(dpipe* pipe) const {
    // Looked up before the delete, since the answer is stored in the pipe.
    FILE* f = file_of(*pipe);
    delete pipe;
    if (f) std::fclose(f);
}

dputil_file dputil_fopen(const char* name, const char* mode) {
    // A null or empty mode gives a zero character here, which the check below rejects, so the
    // later look at the mode's last character always has one to read.
    char dir = mode ? mode[0] : '\0';
    if (dir != 'r' && dir != 'w' && dir != 'a')
        except_Raise(dputil_err_BadDirection, "dputil_fopen");
    // Allocated before the file is opened, so that running out of memory cannot leave an open FILE
    // without an owner.
    auto pipe = new_pipe("dputil_fopen");
    FILE* f = efopen(name, mode, "dputil_fopen");
    if (dir == 'r') {
        dpipe_Init(*pipe, nullptr, nullptr, dputil_FILEtoDpipe, f, false);
    } else {
        // "w" and "ab" autoflush; "w+" holds its bytes.
        bool hold = mode[std::char_traits<char>::length(mode) - 1] == '+';
        dpipe_Init(*pipe, dputil_DpipeToFILE, f, nullptr, nullptr, !hold);
    }
    return dputil_file(pipe.release());
}

void dputil_fclose(dputil_file pipe) {
    // If the flush raises, the parameter still owns the pipe, and its deleter closes the file
    // during unwinding.
    if (pipe->reader) dpipe_Flush(*pipe);
    FILE* f = file_of(*pipe);
    dpipe_Destroy(*pipe);
    // Released from its deleter, which would otherwise close the file too; the fclose below must
    // be the only one, as its result is checked.
    delete pipe.release();
    if (!f) return;
    errno = 0;
    if (std::fclose(f) == EOF && errno != EPIPE) except_RaiseErrno(errno, "dputil_fclose");
}

std::int64_t dputil_FILErangeToDpipe(FILE* file, std::int64_t offset, std::int64_t length,
                                     dpipe& pipe) {
    const char* tag = "dputil_FILErangeToDpipe";
    if (offset >= 0) (void)efseek(file, offset, SEEK_SET, tag);
    char buf[512];
    std::int64_t copied = 0;
    while (length < 0 || copied < length) {
        std::size_t want = sizeof buf;
        // Trims the last read to what remains: a length of 1000 reads 512 bytes and then at most
        // 488. A negative length keeps full-size reads until the file ends.
        if (length >= 0 && length - copied < static_cast<std::int64_t>(want))
            want = static_cast<std::size_t>(length - copied);
        std::size_t n = efread(buf, 1, want, file, tag);
        if (n == 0) break;
        dpipe_Write(pipe, buf, n);
        copied += static_cast<std::int64_t>(n);
    }
    dpipe_Flush(pipe);
    return copied;
}

std::optional<std::string> dputil_fgets(dpipe& pipe, std::size_t n) {
    std::string line;
    // Also keeps n - 1 below from wrapping round when n is 0.
    if (n <= 1) return line;
    bool any = false;
    bool after_cr = false;  // a CR was taken and the byte after it not yet
    try {
        while (line.size() < n - 1) {
            int c = dpipe_Getchar(pipe);
            if (c == -1) break;
            any = true;
            // With n of 4, the data "ab\r\ncd" gives "ab\n": the pair uses two bytes of the pipe
            // but one of the limit.
            if (c == '\r') {
                after_cr = true;
                skip_lf_after_cr(pipe);
                c = '\n';
            }
            line.push_back(static_cast<char>(c));
            if (c == '\n') break;
        }
    } catch (...) {
        // The CR has left the pipe but is not yet in the line, so it is added as it came, not as
        // LF.
        if (after_cr) line.push_back('\r');
        put_back(pipe, line);
        throw;
    }
    if (!any) return std::nullopt;
    return line;
}

std::optional<std::string> dputil_GetLine(dpipe& pipe) {
    std::string line;
    // Tells an empty line from the end of data: "\n" gives an empty string first and nullopt on
    // the next call.
    bool any = false;
    bool after_cr = false;
    try {
        for (;;) {
            int c = dpipe_Getchar(pipe);
            if (c == -1) break;
            any = true;
            if (c == '\n') break;
            if (c == '\r') {
                after_cr = true;
                skip_lf_after_cr(pipe);
                break;
            }
            line.push_back(static_cast<char>(c));
        }
    } catch (...) {
        if (after_cr) line.push_back('\r');
        put_back(pipe, line);
        throw;
    }
    if (!any) return std::nullopt;
    return line;
}

std::unique_ptr<dpipe> dputil_StrToDpipe(std::string_view text) {
    auto p = dputil_Create(nullptr, nullptr, nullptr, nullptr, false);
    // There is no reader and no autoflush, so the text simply waits in the pipe; closing it lets a
    // reader meet the end of data after the last byte.
    dpipe_Write(*p, text.data(), text.size());
    dpipe_Close(*p);
    return p;
}

std::unique_ptr<dpipe> dputil_DpipeToBuf(std::string& buffer) {
    return dputil_Create(dputil_DpipeToBufReader, &buffer, nullptr, nullptr, true);
}

void dputil_DpipeToBufReader(dpipe& pipe, void* buffer) {
    auto& out = *static_cast<std::string*>(buffer);
    // Reads straight into the string's tail. With 3 bytes held and 5 available it grows to 8,
    // fills from offset 3, then trims to the count really read.
    std::size_t n = pipe.available;
    std::size_t at = out.size();
    out.resize(at + n);
    out.resize(at + dpipe_Read(pipe, out.data() + at, n));
}
