/*
 * Works on the text of a path alone, except full_path, which asks the file system.
 */
#include "compat/pathname.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

bool is_absolute_path(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

std::string path_dirname(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    // A trailing slash counts: "a/b/" gives "a/b" here and an empty name from path_basename.
    return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string path_basename(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string normalize_path(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        // The test is against the last byte kept, so "a///b" becomes "a/b" in one pass.
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    return out;
}

int path_cmp(std::string_view a, std::string_view b) {
    const int r = a.compare(b);
    // compare promises only the sign of its result, so it is brought to -1, 0 or 1.
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int path_ncmp(std::string_view a, std::string_view b, size_t n) {
    return path_cmp(a.substr(0, n), b.substr(0, n));
}

std::optional<std::string> full_path(std::string_view path) {
    // realpath would stop at the zero byte and resolve a shorter path than the one given.
    if (path.find('\0') != std::string_view::npos) {
        errno = EINVAL;
        return std::nullopt;
    }
    const std::string given(path);
    // Given a null buffer, realpath allocates the result, which must go back through free.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(given.c_str(), nullptr),
                                                         &std::free);
    if (!resolved) return std::nullopt;
    return std::string(resolved.get());
}
