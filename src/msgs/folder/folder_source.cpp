#include "msgs/folder/folder_source.h"

#include <sys/mman.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

MappedFile::~MappedFile() {
    if (data_) munmap(data_, size_);
}

bool MappedFile::map(int fd, int64_t size) {
    if (size <= 0) return true;
    void* p = mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) return false;
    data_ = static_cast<char*>(p);
    size_ = static_cast<size_t>(size);
    (void)madvise(data_, size_, MADV_SEQUENTIAL);
    return true;
}

void MappedFile::release_before(int64_t offset) {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    if (!data_ || offset <= 0) return;
    size_t end = static_cast<size_t>(offset);
    if (end > size_) end = size_;
    end -= end % page;
    if (end <= released_) return;
    (void)madvise(data_ + released_, end - released_, MADV_DONTNEED);
    released_ = end;
}

CopyWriter::CopyWriter(int out, int64_t out_size, int src, std::string_view src_view,
                       int64_t src_start)
    : out_(out), src_(src), src_view_(src_view), out_pos_(out_size), src_done_(src_start) {}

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
            // Files the kernel cannot copy between (other file systems,
            // old kernels): written from the mapping from here on.
            kernel_copy_ = false;
        }
        if (!write_all(src_view_.data() + src_done_, want)) return false;
        src_done_ = src_pos;
    }
    return true;
}

bool CopyWriter::insert(std::string_view piece) {
    if (error_) return false;
    return write_all(piece.data(), piece.size());
}

bool has_room(const std::string& dir, int64_t bytes) {
    struct statvfs vfs {};
    if (statvfs(dir.c_str(), &vfs) != 0) return true;
    const long double room = static_cast<long double>(vfs.f_bavail) * vfs.f_frsize;
    return room >= static_cast<long double>(bytes);
}
