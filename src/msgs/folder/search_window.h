#pragma once
// Reading many messages of the current folder in one pass: a window over
// the folder file that reads it in large pieces, and the filling of the
// header caches of a run of messages from it.  Searches and sorts that look
// at every message use it, so that the file is read front to back once
// instead of a small read per message.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct msg_group;
struct msg_rec;

// A window over a file (borrowed descriptor), refilled with at least
// `fill_size` bytes from the position asked for whenever a view falls
// outside it: large for reading whole messages, small for reading only
// their headers.
class FileWindow {
public:
    explicit FileWindow(int fd, size_t fill_size = size_t{1} << 20)
        : fd_(fd), fill_size_(fill_size) {}

    // The bytes [pos, pos + n) of the file (fewer at its end), valid until
    // the next call; nothing when the file cannot be read.
    [[nodiscard]] std::optional<std::string_view> view(int64_t pos, size_t n);

    // Reads another file from now on (a folder's messages lie in its file
    // or its private file: msg_fd).
    void use(int fd) {
        if (fd == fd_) return;
        fd_ = fd;
        start_ = -1;
        buf_.clear();
    }

private:
    bool fill(int64_t pos, size_t n);

    int fd_;
    size_t fill_size_;
    int64_t start_ = -1;
    std::string buf_;
};

// The header block of message `m` as the header cache reads it: from its
// first byte to the line end before its first empty line, never past its
// end.  Nothing when the file cannot be read.
[[nodiscard]] std::optional<std::string_view> header_block_at(FileWindow& file, const msg_rec& m);

// Stores in the header cache of every message of `group` (below the
// current folder's count) the values of the headers `names` (lower case)
// that it does not hold yet, read from the folder file in one pass: the
// same values the cache would read for itself, an absent header as an
// empty one.  Messages whose block cannot be read are left to the cache.
void prefetch_headers(const msg_group& group, std::span<const std::string_view> names);
