#include "uisupp/uitempl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "compat/dirlist.h"
#include "general/catalog.h"
#include "general/report.h"
#include "shell/ask.h"
#include "shell/option_list.h"
#include "shell/paths.h"
#include "uisupp/ui_cmd.h"

namespace {

strvec template_dirs() {
    strvec out;
    const char* v = get_var("templates");
    if (!v) return out;
    const std::string_view s = v;
    size_t i = 0;
    while (i < s.size()) {
        const size_t start = s.find_first_not_of(" \t", i);
        if (start == std::string_view::npos) break;
        const size_t end = std::min(s.find_first_of(" \t", start), s.size());
        const ExpandedPath p = expand_path(s.substr(start, end - start));
        if (p.kind == PathKind::directory) out.emplace_back(p.text);
        i = end;
    }
    return out;
}

bool plain_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether the user may write to `path`.  For the superuser, whom the
// system lets write anything, a file or directory that no one has write
// permission on counts as read-only all the same: it is meant to be.
bool writable(const std::string& path) {
    if (::geteuid() != 0) return ::access(path.c_str(), W_OK) == 0;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) != 0;
}

// A template's name is a file name in its directory, never a path.
bool valid_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// valid_name for a name the user gave: a refused one is reported.
bool given_name(std::string_view name) {
    if (valid_name(name)) return true;
    error_message(MSG_WARNING, CATMSG(41975), std::string(name).c_str());
    return false;
}

}  // namespace

strvec uitempl_names() {
    strvec names;
    for (const std::string& dir : template_dirs()) {
        std::optional<DirListing> l = open_listing(dir);
        if (!l) continue;
        while (const std::string* n = read_listing(*l))
            if (valid_name(*n) && plain_file(dir + "/" + *n)) names.emplace_back(*n);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::optional<std::string> uitempl_path(std::string_view name) {
    if (!valid_name(name)) return std::nullopt;
    for (const std::string& dir : template_dirs()) {
        const std::string p = dir + "/" + std::string(name);
        if (plain_file(p)) return p;
    }
    return std::nullopt;
}

std::optional<std::string> uitempl_dir() {
    for (const std::string& dir : template_dirs())
        if (writable(dir)) return dir;
    error_message(MSG_WARNING, CATMSG(22778));
    return std::nullopt;
}

std::optional<std::string> uitempl_copy(const std::string& path, std::string_view name) {
    if (!valid_name(name)) return std::nullopt;
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error_message(MSG_SYS_ERROR, "couldn't open %s for reading", path.c_str());
        return std::nullopt;
    }
    const std::optional<std::string> dir = uitempl_dir();
    if (!dir) {
        ::close(in);
        return std::nullopt;
    }
    const std::string copy = *dir + "/" + std::string(name);
    if (copy == path) {
        ::close(in);
        return copy;
    }
    const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        // The user's own copy is there already: that is the one to edit.
        if (errno == EEXIST && plain_file(copy)) return copy;
        error_message(MSG_SYS_ERROR, "couldn't open %s for writing", copy.c_str());
        return std::nullopt;
    }
    bool ok = true;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ssize_t done = 0;
        while (done < n) {
            const ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    ::close(in);
    if (::close(out) != 0) ok = false;
    if (!ok) {
        ::unlink(copy.c_str());
        error_message(MSG_SYS_ERROR, "couldn't copy template");
        return std::nullopt;
    }
    return copy;
}

bool uitempl_compose(std::string_view name) {
    if (!given_name(name)) return false;
    // The file the list shows and Edit edits: mail's own search of the
    // directories may settle on another of the same name, and reads a name
    // beginning with "~" or "+" as a path of its own.
    const std::optional<std::string> path = uitempl_path(name);
    if (!path) {
        error_message(MSG_WARNING, CATMSG(23689), std::string(name).c_str());
        return false;
    }
    return gui_cmd_line("builtin mail -p " + ui_word(*path)) == 0;
}

bool uitempl_edit(std::string_view name) {
    std::optional<std::string> path = uitempl_path(name);
    if (!path) return false;
    if (!writable(*path)) {
        path = uitempl_copy(*path, name);
        if (!path) return false;
    }
    return gui_cmd_line("builtin page -e " + ui_word(*path)) == 0;
}

bool uitempl_new(std::string_view name) {
    std::string answer(name);
    if (answer.empty() && (choose_one(answer, CATMSG(22777), nullptr, {}, 0, 0) < 0 || answer.empty()))
        return false;
    if (!given_name(answer)) return false;
    const std::optional<std::string> dir = uitempl_dir();
    if (!dir) return false;
    return gui_cmd_line("page -E " + ui_word(*dir + "/" + answer)) == 0;
}
