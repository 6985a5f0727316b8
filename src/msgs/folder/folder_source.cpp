#include "msgs/folder/folder_source.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

FileView::~FileView() {
    if (data_) munmap(data_, size_);
}

bool FileView::open(int fd, int64_t size) {
    fd_ = fd;
    if (size <= 0) return true;
    // Address space only: the memory is taken as bytes are read into it.
    void* p = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    data_ = static_cast<char*>(p);
    size_ = static_cast<size_t>(size);
    return true;
}

namespace {

const size_t page_size = static_cast<size_t>(sysconf(_SC_PAGESIZE));

// The kept pages beyond this are given back to the system: a message far
// larger than the usual read leaves no more resident memory behind.
constexpr size_t max_spare = size_t{8} << 20;

}  // namespace

void FileView::reuse_pages(size_t from, size_t to) {
    while (reuse_ && from < to && spare_ < released_) {
        const size_t n = std::min(to - from, released_ - spare_);
        // The pages move with their memory; the range they leave is set
        // aside again at once, so that no other mapping of the program can
        // land inside the view.
        void* moved = mremap(data_ + spare_, n, n, MREMAP_MAYMOVE | MREMAP_FIXED, data_ + from);
        if (moved == MAP_FAILED) {
            reuse_ = false;
            return;
        }
        if (mmap(data_ + spare_, n, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0) == MAP_FAILED) {
            // The view cannot be whole again: an out-of-memory of the
            // system's own, which the read below reports as a failed read.
            reuse_ = false;
            error_ = errno;
            return;
        }
        reused_ += static_cast<int64_t>(n / page_size);
        spare_ += n;
        from += n;
    }
}

bool FileView::ensure(int64_t from, int64_t to, int64_t read_ahead) {
    const int64_t page = static_cast<int64_t>(page_size);
    const int64_t size = static_cast<int64_t>(size_);
    to = std::min(to, size);
    if (from < 0) from = 0;
    if (from >= lo_ && to <= hi_) return true;
    if (shrank_ || error_) return false;
    if (from < lo_ || from > hi_) lo_ = hi_ = from - from % page;
    // Bytes read again below what was let go may be let go again; kept
    // pages among them are read into where they are.
    if (static_cast<size_t>(lo_) < released_) {
        released_ = static_cast<size_t>(lo_ - lo_ % page);
        spare_ = std::min(spare_, released_);
    }
    const int64_t want = std::min(size, std::max(to, hi_ + read_ahead));
    const size_t fresh = static_cast<size_t>((hi_ + page - 1) / page * page);
    reuse_pages(std::max(fresh, released_), static_cast<size_t>((want + page - 1) / page * page));
    if (error_) return false;
    while (hi_ < want) {
        const ssize_t n = pread(fd_, data_ + hi_, static_cast<size_t>(want - hi_), hi_);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error_ = errno;
            return false;
        }
        if (n == 0) {
            shrank_ = true;
            return false;
        }
        hi_ += n;
    }
    return true;
}

void FileView::release_before(int64_t offset) {
    if (!data_ || offset <= 0) return;
    size_t end = static_cast<size_t>(offset);
    if (end > size_) end = size_;
    end -= end % page_size;
    if (end <= released_) return;
    released_ = end;
    if (released_ - spare_ > max_spare) {
        const size_t drop = released_ - spare_ - max_spare;
        (void)madvise(data_ + spare_, drop, MADV_DONTNEED);
        spare_ += drop;
    }
    if (static_cast<int64_t>(end) > lo_) lo_ = std::min(static_cast<int64_t>(end), hi_);
}

CopyWriter::CopyWriter(int out, int64_t out_size, int src, int64_t src_start)
    : out_(out), src_(src), out_pos_(out_size), src_done_(src_start) {}

bool CopyWriter::write_all(const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = pwrite(out_, p, n, out_pos_);
        if (w < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return false;
        }
        if (w == 0) {
            error_ = ENOSPC;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
        out_pos_ += w;
    }
    return true;
}

bool CopyWriter::copy_to(int64_t src_pos) {
    if (error_) return false;
    while (src_done_ < src_pos) {
        const size_t want = static_cast<size_t>(src_pos - src_done_);
        if (kernel_copy_) {
            off_t in = src_done_, out = out_pos_;
            const ssize_t n = copy_file_range(src_, &in, out_, &out, want, 0);
            if (n > 0) {
                src_done_ += n;
                out_pos_ += n;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == ENOSPC || errno == EIO || errno == EDQUOT || errno == EFBIG)) {
                error_ = errno;
                return false;
            }
            if (n == 0) {
                // The folder file ends before the bytes the load read.
                error_ = EIO;
                shrank_ = true;
                return false;
            }
            // Files the kernel cannot copy between (other file systems,
            // old kernels): read and written from here on.
            kernel_copy_ = false;
        }
        char buf[1 << 16];
        const ssize_t n = pread(src_, buf, std::min(want, sizeof buf), src_done_);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            shrank_ = n == 0;
            return false;
        }
        if (!write_all(buf, static_cast<size_t>(n))) return false;
        src_done_ += n;
    }
    return true;
}

bool CopyWriter::insert(std::string_view piece) {
    if (error_) return false;
    return write_all(piece.data(), piece.size());
}

void start_writeback(int fd, int64_t from, int64_t to) {
    if (to > from) (void)sync_file_range(fd, from, to - from, SYNC_FILE_RANGE_WRITE);
}

bool has_room(const std::string& dir, int64_t bytes) {
    struct statvfs vfs {};
    if (statvfs(dir.c_str(), &vfs) != 0) return true;
    const long double room = static_cast<long double>(vfs.f_bavail) * vfs.f_frsize;
    return room >= static_cast<long double>(bytes);
}
