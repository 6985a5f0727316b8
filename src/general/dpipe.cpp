/*
 * Moves bytes through a deque of ring buffers: writes fill the tail, reads empty the head, and
 * put-backs grow the head backwards. Reads on an empty open pipe go through call_writer, while
 * writes end in dpipe_AutoFlush, which may run the reader before they return. The available count,
 * not the presence of a segment, tells whether there is data, since one emptied segment may stay
 * for reuse. Whenever available is above zero the head segment must hold bytes, because the read
 * operations go straight to it.
 */
#include "general/dpipe.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <new>

#include "general/except.h"

namespace {

dpipe_block new_buffer(std::size_t n) {
    try {
        return dpipe_block(n, '\0');
    } catch (const std::bad_alloc&) {
        except_RaiseErrno(ENOMEM, "dpipe:seg_init");
    }
}

dpipe_seg new_seg(std::size_t n) {
    return dpipe_seg{new_buffer(n), 0, 0};
}

std::size_t seg_size(const dpipe_seg& s) {
    return s.buf.size();
}
std::size_t seg_space(const dpipe_seg& s) {
    return seg_size(s) - s.used;
}
bool seg_full(const dpipe_seg& s) {
    return s.used == seg_size(s);
}

// Copies n bytes in after the held ones, in at most two pieces across the
// wrap.  The caller guarantees they fit.
void seg_write(dpipe_seg& s, const char* bytes, std::size_t n) {
    // With size 8, rd 6 and used 1, writing 3 bytes starts at offset 7: one byte goes there, two
    // go to offsets 0 and 1, and used becomes 4.
    assert(n <= seg_space(s));
    std::size_t size = seg_size(s);
    std::size_t wr = (s.rd + s.used) % size;
    std::size_t first = std::min(n, size - wr);
    std::memcpy(s.buf.data() + wr, bytes, first);
    std::memcpy(s.buf.data(), bytes + first, n - first);
    s.used += n;
}

// Copies n held bytes out from the read offset.
void seg_read(dpipe_seg& s, char* out, std::size_t n) {
    assert(n <= s.used);
    std::size_t size = seg_size(s);
    std::size_t first = std::min(n, size - s.rd);
    std::memcpy(out, s.buf.data() + s.rd, first);
    std::memcpy(out + first, s.buf.data(), n - first);
    s.rd = (s.rd + n) % size;
    s.used -= n;
}

// Puts n bytes back before the read offset, keeping their order.
void seg_unread(dpipe_seg& s, const char* bytes, std::size_t n) {
    // With size 8 and rd 2, putting back 5 bytes moves rd to (2 + 8 - 5) % 8 = 5: three bytes fill
    // offsets 5 to 7 and two fill 0 and 1, ending just before the old start.
    assert(n <= seg_space(s));
    std::size_t size = seg_size(s);
    std::size_t rd = (s.rd + size - n % size) % size;
    std::size_t first = std::min(n, size - rd);
    std::memcpy(s.buf.data() + rd, bytes, first);
    std::memcpy(s.buf.data(), bytes + first, n - first);
    s.rd = rd;
    s.used += n;
}

void seg_clear(dpipe_seg& s) {
    s.rd = s.used = 0;
}

// Moves the held bytes to the start of the buffer in order and cuts the
// buffer to them.  Rotating in place allocates nothing, whatever the wrap.
dpipe_block seg_flatten(dpipe_seg& s) {
    // The whole buffer is rotated, free space included, so the held bytes come first and the
    // resize only trims. The segment's buffer is moved out at the end, so the caller must drop the
    // segment.
    if (s.rd != 0)
        std::rotate(s.buf.begin(), s.buf.begin() + static_cast<std::ptrdiff_t>(s.rd), s.buf.end());
    s.buf.resize(s.used);
    s.rd = 0;
    return std::move(s.buf);
}

// Drops an emptied head segment, or keeps a sole one for reuse.
void release_head_if_empty(dpipe& pipe) {
    dpipe_seg& head = pipe.segments.front();
    if (head.used != 0) return;
    if (pipe.segments.size() >= 2)
        pipe.segments.pop_front();
    else
        seg_clear(head);
}

// Must run before a block is added as its own segment. Otherwise the empty segment kept for reuse
// could sit at the head while available is above zero, and dpipe_Get would return an empty block,
// which means end of data.
void drop_sole_empty_segment(dpipe& pipe) {
    if (pipe.segments.size() == 1 && pipe.segments.front().used == 0) pipe.segments.clear();
}

// A count rather than a flag, since a writer that reads from its own empty pipe is called again
// inside itself.
struct DepthGuard {
    explicit DepthGuard(dpipe& p) : pipe(p) { ++pipe.writer_depth; }
    ~DepthGuard() { --pipe.writer_depth; }
    dpipe& pipe;
};

// Asks the writer of an empty, open pipe for more bytes.  The depth is
// restored whether or not the writer raised; its exception passes on.
void call_writer(dpipe& pipe, const char* op) {
    if (!pipe.writer) except_Raise(dpipe_err_NoWriter, op);
    DepthGuard guard(pipe);
    pipe.writer(pipe, pipe.writer_data);
}

bool wants_writer(const dpipe& pipe) {
    return pipe.available == 0 && !pipe.closed;
}

}  // namespace

void dpipe_Init(dpipe& pipe, dpipe_callback reader, void* reader_data, dpipe_callback writer,
                void* writer_data, bool autoflush) {
    pipe.segments.clear();
    pipe.writer = writer;
    pipe.reader = reader;
    pipe.writer_data = writer_data;
    pipe.reader_data = reader_data;
    pipe.closed = false;
    pipe.autoflush = autoflush;
    pipe.writer_depth = 0;
    pipe.available = 0;
    pipe.read_count = 0;
    pipe.written_count = 0;
}

// Leaves the callbacks, the closed flag and the read and written counts as they were; dpipe_Init
// resets them.
void dpipe_Destroy(dpipe& pipe) {
    pipe.segments.clear();
    pipe.segments.shrink_to_fit();
    pipe.available = 0;
}

void dpipe_Write(dpipe& pipe, const void* bytes, std::size_t n) {
    // Comes before the closed test, so writing zero bytes to a closed pipe does not raise.
    if (n == 0) return;
    if (pipe.closed) except_Raise(dpipe_err_Closed, "dpipe_Write");
    const char* p = static_cast<const char*>(bytes);
    std::size_t left = n;
    while (left > 0) {
        // Sized by what is still left: 5000 bytes into an empty pipe make segments of 2048, 2048
        // and 904.
        if (pipe.segments.empty() || seg_full(pipe.segments.back()))
            pipe.segments.push_back(new_seg(dpipe_seg_size_for(left)));
        dpipe_seg& tail = pipe.segments.back();
        std::size_t k = std::min(left, seg_space(tail));
        seg_write(tail, p, k);
        p += k;
        left -= k;
        pipe.available += k;
        pipe.written_count += static_cast<std::int64_t>(k);
    }
    dpipe_AutoFlush(pipe);
}

void dpipe_Putchar(dpipe& pipe, int c) {
    if (pipe.closed) except_Raise(dpipe_err_Closed, "dpipe_Putchar");
    if (pipe.segments.empty() || seg_full(pipe.segments.back()))
        pipe.segments.push_back(new_seg(512));
    char ch = static_cast<char>(c);
    seg_write(pipe.segments.back(), &ch, 1);
    pipe.available += 1;
    pipe.written_count += 1;
    dpipe_AutoFlush(pipe);
}

void dpipe_Put(dpipe& pipe, dpipe_block block) {
    std::size_t n = block.size();
    if (n == 0) return;
    drop_sole_empty_segment(pipe);
    // The new segment is full from the start, so with autoflush and a reader each non-empty block
    // is flushed at once, unless the pipe's writer is running.
    pipe.segments.push_back(dpipe_seg{std::move(block), 0, n});
    pipe.available += n;
    pipe.written_count += static_cast<std::int64_t>(n);
    dpipe_AutoFlush(pipe);
}

std::size_t dpipe_Read(dpipe& pipe, void* buffer, std::size_t n) {
    char* out = static_cast<char*>(buffer);
    std::size_t copied = 0;
    while (copied < n) {
        if (pipe.available == 0) {
            if (pipe.closed) break;
            // Whatever stops the read, no writer or the writer's own
            // exception, the bytes taken so far go back in front first.
            if (!pipe.writer) {
                dpipe_Unread(pipe, out, copied);
                except_Raise(dpipe_err_NoWriter, "dpipe_Read");
            }
            try {
                call_writer(pipe, "dpipe_Read");
            } catch (...) {
                dpipe_Unread(pipe, out, copied);
                throw;
            }
            // A writer that returns without adding bytes ends the read with a short count, even
            // though the pipe is still open.
            if (pipe.available == 0) break;
        }
        dpipe_seg& head = pipe.segments.front();
        std::size_t k = std::min(head.used, n - copied);
        seg_read(head, out + copied, k);
        copied += k;
        pipe.available -= k;
        pipe.read_count += static_cast<std::int64_t>(k);
        release_head_if_empty(pipe);
    }
    return copied;
}

dpipe_block dpipe_Get(dpipe& pipe) {
    if (wants_writer(pipe)) call_writer(pipe, "dpipe_Get");
    // Tested again because the writer may have closed the pipe or produced nothing.
    if (pipe.available == 0) return {};
    dpipe_seg& head = pipe.segments.front();
    std::size_t n = head.used;
    dpipe_block block = seg_flatten(head);
    pipe.segments.pop_front();
    pipe.available -= n;
    pipe.read_count += static_cast<std::int64_t>(n);
    return block;
}

int dpipe_Getchar(dpipe& pipe) {
    if (wants_writer(pipe)) call_writer(pipe, "dpipe_Getchar");
    if (pipe.available == 0) return -1;
    dpipe_seg& head = pipe.segments.front();
    char ch;
    seg_read(head, &ch, 1);
    pipe.available -= 1;
    pipe.read_count += 1;
    release_head_if_empty(pipe);
    // Going through unsigned char keeps a 0xFF byte at 255, distinct from the -1 for end of data.
    return static_cast<unsigned char>(ch);
}

int dpipe_Peekchar(dpipe& pipe) {
    if (wants_writer(pipe)) call_writer(pipe, "dpipe_Peekchar");
    if (pipe.available == 0) return -1;
    const dpipe_seg& head = pipe.segments.front();
    return static_cast<unsigned char>(head.buf[head.rd]);
}

// Works on a closed pipe too. The ring lets the byte go in front even when the head is also the
// tail being written.
void dpipe_Ungetchar(dpipe& pipe, int c) {
    if (pipe.segments.empty() || seg_full(pipe.segments.front()))
        pipe.segments.push_front(new_seg(512));
    char ch = static_cast<char>(c);
    seg_unread(pipe.segments.front(), &ch, 1);
    pipe.available += 1;
    pipe.read_count -= 1;
}

void dpipe_Unread(dpipe& pipe, const void* bytes, std::size_t n) {
    if (n == 0) return;
    const char* p = static_cast<const char*>(bytes);
    std::size_t left = n;
    // The last bytes go in first, each piece in front of the one before.
    while (left > 0) {
        if (pipe.segments.empty() || seg_full(pipe.segments.front()))
            pipe.segments.push_front(new_seg(dpipe_seg_size_for(left)));
        dpipe_seg& head = pipe.segments.front();
        std::size_t k = std::min(left, seg_space(head));
        // For 3000 bytes put back into a pipe without segments, the first segment takes the last
        // 2048, then a new head of 952 takes the beginning.
        seg_unread(head, p + left - k, k);
        left -= k;
    }
    pipe.available += n;
    pipe.read_count -= static_cast<std::int64_t>(n);
}

void dpipe_Unget(dpipe& pipe, dpipe_block block) {
    std::size_t n = block.size();
    if (n == 0) return;
    drop_sole_empty_segment(pipe);
    pipe.segments.push_front(dpipe_seg{std::move(block), 0, n});
    pipe.available += n;
    pipe.read_count -= static_cast<std::int64_t>(n);
}

void dpipe_Flush(dpipe& pipe) {
    if (!pipe.reader) except_Raise(dpipe_err_NoReader, "dpipe_Flush");
    // The depth is tested on every round. Progress is judged by read_count, so a reader that takes
    // bytes and puts them all back counts as having taken none.
    while (pipe.writer_depth == 0 && pipe.available > 0) {
        std::int64_t before = pipe.read_count;
        pipe.reader(pipe, pipe.reader_data);
        // A reader that takes nothing would be called again with the same
        // bytes for ever.
        if (pipe.read_count <= before) except_Raise(dpipe_err_Pipeline, "dpipe_Flush");
    }
}

void dpipe_AutoFlush(dpipe& pipe) {
    if (!pipe.autoflush || !pipe.reader) return;
    // 100 bytes written to an empty pipe wait in a 512-byte segment, and 412 more fill it and
    // trigger the flush; 600 bytes at once get a segment of exactly 600 and flush immediately.
    if (pipe.segments.size() < 2 && !pipe.segments.empty() && !seg_full(pipe.segments.back()))
        return;
    dpipe_Flush(pipe);
}

void dpipe_Close(dpipe& pipe) {
    // Set before the flush, so a reader that empties the pipe and asks for more sees the end of
    // data instead of calling the writer.
    pipe.closed = true;
    if (pipe.autoflush && pipe.reader) dpipe_Flush(pipe);
}

bool dpipe_EofTest(dpipe& pipe, bool ask) {
    if (pipe.available != 0) return false;
    if (pipe.closed) return true;
    // The peek may run the writer and so leave bytes buffered, or the pipe closed, after the test.
    return (ask || pipe.writer) && dpipe_Peekchar(pipe) == -1;
}

bool dpipe_Eof(dpipe& pipe) {
    return dpipe_EofTest(pipe, false);
}

bool dpipe_EofWait(dpipe& pipe) {
    return dpipe_EofTest(pipe, true);
}

bool dpipe_Drain(dpipe& pipe) {
    while (!dpipe_Eof(pipe)) {
        // These are taken after dpipe_Eof, whose peek may already have run the writer, so they
        // measure this round alone.
        std::int64_t read = pipe.read_count;
        std::int64_t written = pipe.written_count;
        bool closed = pipe.closed;
        if (pipe.available > 0) dpipe_Flush(pipe);
        // Used to make the writer run once the flush has emptied the pipe. Putting the block back
        // restores read_count, so only a flush, new bytes or a close counts as progress. On an
        // empty open pipe without writer, this call raises dpipe_err_NoWriter.
        dpipe_block block = dpipe_Get(pipe);
        if (!block.empty()) dpipe_Unget(pipe, std::move(block));
        // Inside the pipe's own writer the flush does nothing, and the same
        // bytes would go out and back in for ever.
        if (pipe.read_count == read && pipe.written_count == written && pipe.closed == closed)
            except_Raise(dpipe_err_Pipeline, "dpipe_Drain");
    }
    return true;
}
