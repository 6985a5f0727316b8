/*
 * Copies a directory's names into a vector at opening, so that reading, seeking and telling
 * afterwards only move or report an index and make no system call.
 */
#include "compat/dirlist.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

namespace {

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

}  // namespace

std::optional<DirListing> open_listing(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) {
        errno = ENOENT;
        return std::nullopt;
    }
    const std::string name = path.empty() ? std::string(".") : std::string(path);
    std::unique_ptr<DIR, DirCloser> dir(opendir(name.c_str()));
    if (!dir) return std::nullopt;
    DirListing listing;
    try {
        // readdir returns null both at the end and on failure, and only a failure sets errno; a
        // value left from earlier would turn a complete listing into an error.
        errno = 0;
        while (const dirent* entry = readdir(dir.get())) listing.names.emplace_back(entry->d_name);
        if (errno != 0) return std::nullopt;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return std::nullopt;
    }
    return listing;
}

const std::string* read_listing(DirListing& dir) {
    if (dir.position >= dir.names.size()) return nullptr;
    return &dir.names[dir.position++];
}

void seek_listing(DirListing& dir, long n) {
    if (n < 0) return;
    // With 5 names, seeking to 9 leaves position 5, and the next read gives null.
    dir.position = std::min(static_cast<size_t>(n), dir.names.size());
}

long tell_listing(const DirListing& dir) {
    return static_cast<long>(dir.position);
}
