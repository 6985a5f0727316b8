/*
 * Serves byte ranges of a file from one buffer and uses that to fill header caches in bulk.
 * prefetch_headers walks a group, passes over messages whose cache already holds the names, and
 * has header_block_at ask the window for growing views until the end of the headers shows. A view
 * points into the window's buffer, so its bytes must be used before the next request to the same
 * window.
 */
#include "msgs/folder/search_window.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/hcache.h"
#include "msgs/folder/mail_check.h"
#include "msgs/folder/msg_group.h"

std::optional<std::string_view> FileWindow::view(int64_t pos, size_t n) {
    if (pos < start_ ||
        pos + static_cast<int64_t>(n) > start_ + static_cast<int64_t>(buf_.size())) {
        if (!fill(pos, std::max(n, fill_size_))) return std::nullopt;
    }
    const size_t from = static_cast<size_t>(pos - start_);
    if (from > buf_.size()) return std::string_view();
    return std::string_view(buf_).substr(from, std::min(n, buf_.size() - from));
}

bool FileWindow::fill(int64_t pos, size_t n) {
    buf_.resize(n);
    size_t got = 0;
    while (got < n) {
        const ssize_t r = pread(fd_, buf_.data() + got, n - got,
                                static_cast<off_t>(pos + static_cast<int64_t>(got)));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            buf_.clear();
            // With no start and an empty buffer, the next request cannot look covered, so it reads
            // the file again.
            start_ = -1;
            return false;
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    buf_.resize(got);
    start_ = pos;
    return true;
}

std::optional<std::string_view> header_block_at(FileWindow& file, const msg_rec& m) {
    const int64_t left = m.m_size > 0 ? m.m_size : INT64_MAX / 2;
    size_t want = 2048;
    while (true) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(want), left));
        const std::optional<std::string_view> v = file.view(m.m_offset, n);
        if (!v) return std::nullopt;
        // The first empty line (nothing, or a lone CR) ends the block.
        size_t line = 0;
        while (line < v->size()) {
            const size_t nl = v->find('\n', line);
            if (nl == std::string_view::npos) break;
            const size_t len = nl - line;
            if (len == 0 || (len == 1 && (*v)[line] == '\r')) return v->substr(0, line);
            line = nl + 1;
        }
        // A view shorter than n means that the file ended, and n reaching `left` means that the
        // whole message was seen. No larger view could find an empty line, so everything read is
        // headers.
        if (v->size() < n || static_cast<int64_t>(n) >= left) {
            std::string_view block = *v;
            if (block.size() - line == 1 && block.back() == '\r') block.remove_suffix(1);
            return block;
        }
        // The views grow from 2048 to 8192 to 32768 bytes, and each is scanned from its start.
        want *= 4;
    }
}

void prefetch_headers(const msg_group& group, std::span<const std::string_view> names) {
    msg_folder& f = current_folder();
    if (names.empty()) return;
    // Header blocks are about a kilobyte: small reads, grown where one is
    // longer, copy little of each message.
    FileWindow file(f.mf_fd, 2048);
    const int cnt = f.mf_group.msg_cnt;
    for (int i = msg_group_next(-1, group); i >= 0 && i < cnt; i = msg_group_next(i, group)) {
        msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
        if (m.m_offset < 0) continue;
        bool missing = false;
        for (std::string_view name : names) missing |= mcache_peek(m, name) == nullptr;
        if (!missing) continue;
        if (msg_fd(f, m) < 0) continue;
        file.use(msg_fd(f, m));
        const std::optional<std::string_view> block = header_block_at(file, m);
        // The check comes after the read, so that bytes from a folder found invalid do not enter
        // the cache.
        if (!block || !folder_read_valid(f, m)) continue;
        for (std::string_view name : names)
            if (!mcache_peek(m, name))
                mcache_put(m, name, scan_header_block(*block, name).value_or(std::string()));
    }
}
