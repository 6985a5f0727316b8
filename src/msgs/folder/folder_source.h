#pragma once
// The two files of a folder load: the folder file, mapped into memory and
// read once from front to back, and the folder's temporary copy, written in
// the same pass.
//
// The copy is made in the kernel (copy_file_range) wherever the loader
// keeps the folder's bytes as they are, and by writes of the few pieces it
// changes (a UUCP route's separator, a ">" escape, a made-up header
// block); positions in the copy follow from the positions in the folder
// file and the pieces written so far.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

// A read-only view of a whole file.  Pages the loader is done with are
// given back as it goes (release_before), so the memory the view holds at
// any time stays small however large the file is.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the first `size` bytes of `fd` (0: nothing to map).  False with
    // errno set when the system refuses.
    [[nodiscard]] bool map(int fd, int64_t size);

    [[nodiscard]] std::string_view bytes() const { return {data_, size_}; }

    // Lets the system drop the pages below `offset` from this process's
    // memory (they are read again from the file if touched).
    void release_before(int64_t offset);

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t released_ = 0;
};

// The writer of a temporary copy: source bytes are handed on lazily, in
// large ranges, and pieces of the loader's own are put between them.
class CopyWriter {
public:
    // `out` is the copy (open for writing, positioned at its end
    // `out_size`), `src` the folder file and `src_view` its mapping
    // (written from when the kernel cannot copy between the two files);
    // source bytes before `src_start` are not the load's.
    CopyWriter(int out, int64_t out_size, int src, std::string_view src_view, int64_t src_start);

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

private:
    [[nodiscard]] bool write_all(const char* p, size_t n);

    int out_;
    int src_;
    std::string_view src_view_;
    int64_t out_pos_;
    int64_t src_done_;
    bool kernel_copy_ = true;
    int error_ = 0;
};

// Whether the file system of `dir` has room for `bytes` more bytes (true
// when it cannot tell).
[[nodiscard]] bool has_room(const std::string& dir, int64_t bytes);
