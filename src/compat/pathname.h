#pragma once
// Path names as the system has them: "/" is the one separator, every other
// byte ("\" among them) belongs to a name, and names compare byte for byte,
// case kept.

#include <optional>
#include <string>
#include <string_view>

// True when the path begins with "/".
[[nodiscard]] bool is_absolute_path(std::string_view path);

// The path with every run of "/" turned into one "/"; nothing else changes
// (no case is folded, "." and ".." stay).
[[nodiscard]] std::string normalize_path(std::string_view path);

// The directory part of `path`: what stands before its last "/" ("/" for a
// name directly under the root, "." for a path without "/").
[[nodiscard]] std::string path_dirname(std::string_view path);

// The part of `path` behind its last "/" (the whole path without one).
[[nodiscard]] std::string path_basename(std::string_view path);

// Orders two paths byte by byte, as unsigned bytes: -1, 0 or 1.  path_ncmp
// compares at most the first n bytes of each (0 for n = 0).
[[nodiscard]] int path_cmp(std::string_view a, std::string_view b);
[[nodiscard]] int path_ncmp(std::string_view a, std::string_view b, size_t n);

// The full path of an existing file with every symbolic link, "." and ".."
// resolved (the system's realpath), or nothing with errno set.  Its length
// is not limited.
[[nodiscard]] std::optional<std::string> full_path(std::string_view path);
