#pragma once
// The two files of a folder load: the folder file, read once from front to
// back into a view, and the folder's private file, written in the same
// pass with the messages that live there.
//
// The folder file is read with read calls, never through a mapping of the
// file: a program that does not lock may cut the file short while it is
// read, and that must be an error the load reports, not a signal that ends
// the program.
//
// Bytes go to the private file in the kernel (copy_file_range) wherever
// the loader keeps them as they are, and by writes of the few pieces it
// changes (a UUCP route's separator, a ">" escape, a made-up header
// block); positions there follow from the positions in the source file
// and the pieces written so far.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

// A view of the first `size` bytes of a file, at the file's own offsets:
// address space set aside for all of it, of which only the bytes asked for
// are read (ensure).  Bytes the loader is done with are given back as it
// goes (release_before), so the memory the view holds at any time stays
// small however large the file is.  Bytes never asked for read as zeros.
//
// The pages given back are not returned to the system but moved, with
// their memory, to where the next bytes are read: a load reads through the
// same few megabytes of resident memory from the first byte to the last,
// as a reader of one reused buffer does, and pays neither a page fault nor
// the zeroing of a fresh page for each block it reads.
class FileView {
public:
    FileView() = default;
    ~FileView();
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;

    // Sets memory aside for the first `size` bytes of `fd` (0: nothing).
    // False with errno set when the system refuses.
    [[nodiscard]] bool open(int fd, int64_t size);

    // The whole view: valid (and at the same address) until destroyed.
    [[nodiscard]] std::string_view bytes() const { return {data_, size_}; }

    // Makes bytes [from, to) (`to` cut to the size) hold the file's bytes,
    // reading at least `read_ahead` bytes when it must read.  False when
    // the file ended first (shrank() is then true) or a read failed (errno
    // in error()); the bytes read so far stay valid.
    [[nodiscard]] bool ensure(int64_t from, int64_t to, int64_t read_ahead = 1 << 20);

    // The end of the bytes read from the run that holds `from` (at least
    // `from` itself).
    [[nodiscard]] int64_t filled_to() const { return hi_; }

    [[nodiscard]] bool shrank() const { return shrank_; }
    [[nodiscard]] int error() const { return error_; }

    // Gives up the bytes below `offset` (asked for again, they are read
    // again): their pages are kept for the bytes read next.
    void release_before(int64_t offset);

    // How many pages were moved to be read into again, and how many bytes
    // were read: for tests and benchmarks.
    [[nodiscard]] int64_t pages_reused() const { return reused_; }

private:
    // Moves kept pages to cover [from, to) (page bounds), as far as there
    // are kept pages.
    void reuse_pages(size_t from, size_t to);

    int fd_ = -1;
    char* data_ = nullptr;
    size_t size_ = 0;
    int64_t lo_ = 0;  // the run of bytes read: [lo_, hi_)
    int64_t hi_ = 0;
    size_t released_ = 0;
    // The kept pages: [spare_, released_), resident, their bytes given up.
    size_t spare_ = 0;
    bool reuse_ = true;  // false once the system refused to move pages
    int64_t reused_ = 0;
    bool shrank_ = false;
    int error_ = 0;
};

// The writer of a folder's private file: source bytes are handed on lazily, in
// large ranges, and pieces of the loader's own are put between them.
class CopyWriter {
public:
    // `out` is the copy (open for writing, positioned at its end
    // `out_size`) and `src` the folder file (read from when the kernel
    // cannot copy between the two files); source bytes before `src_start`
    // are not the load's.
    CopyWriter(int out, int64_t out_size, int src, int64_t src_start);

    // The position in the copy of source byte `src_pos` (at or after the
    // last piece written).
    [[nodiscard]] int64_t map(int64_t src_pos) const { return out_pos_ + (src_pos - src_done_); }
    // The end of the copy once everything up to `src_pos` is handed on.
    [[nodiscard]] int64_t out_pos() const { return out_pos_; }

    // Hands on the source bytes up to `src_pos`.
    [[nodiscard]] bool copy_to(int64_t src_pos);
    // Writes `piece` at the current end (after copy_to of its source
    // position).
    [[nodiscard]] bool insert(std::string_view piece);
    // Drops the source bytes up to `src_pos` (a piece written replaces them).
    void skip_to(int64_t src_pos) { src_done_ = src_pos; }

    // The errno of the first failure (0: none).
    [[nodiscard]] int error() const { return error_; }
    // The failure was that the folder file ended before the bytes to copy.
    [[nodiscard]] bool shrank() const { return shrank_; }

private:
    [[nodiscard]] bool write_all(const char* p, size_t n);

    int out_;
    int src_;
    int64_t out_pos_;
    int64_t src_done_;
    bool kernel_copy_ = true;
    int error_ = 0;
    bool shrank_ = false;
};

// Starts writing bytes [from, to) of `fd` to the disk without waiting for
// them: a large write handed on in steps is on its way to the disk while
// the next step is copied, and the fsync that ends it waits only for the
// last.  Errors are left to that fsync.
void start_writeback(int fd, int64_t from, int64_t to);

// The step in which large writes of a folder are handed on to the disk.
inline constexpr int64_t writeback_step = int64_t{64} << 20;

// Whether the file system of `dir` has room for `bytes` more bytes (true
// when it cannot tell).
[[nodiscard]] bool has_room(const std::string& dir, int64_t bytes);
