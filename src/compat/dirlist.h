#pragma once
// Directory listings, read whole when the directory is opened.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A directory's entries as the system lists them, "." and ".." included, in
// the system's order, each name exactly as it is on disk.  Later changes
// to the directory are not seen.
struct DirListing {
    std::vector<std::string> names;
    size_t position = 0;  // the entries returned so far
};

// Reads the listing of `path`.  Nothing, with errno set, when the path is
// no directory (ENOTDIR), cannot be read, or memory runs out (ENOMEM).
[[nodiscard]] std::optional<DirListing> open_listing(std::string_view path);

// The next name, or null at the end.  The name belongs to the listing.
[[nodiscard]] const std::string* read_listing(DirListing& dir);

// Moves to entry n, counted from 0; past the end the listing is at its
// end, and a negative n does nothing.  tell_listing is the position.
void seek_listing(DirListing& dir, long n);
[[nodiscard]] long tell_listing(const DirListing& dir);
