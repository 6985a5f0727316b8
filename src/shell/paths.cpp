/*
 * Turns the names that users and scripts write into file system paths, and tests, shortens or
 * creates what they name. Expansion starts at expand_prefix, which picks a handler by the first
 * byte and touches no file named by the result; expand_path and expand_dir_file then pass that
 * result to look_at, which asks the system. A failed expansion travels as an empty optional, with
 * the reason in a string and the code in errno, so callers read errno before doing anything else.
 * The spool directory and mailbox settings live in the engine record and take precedence over the
 * environment.
 */
#include "shell/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "compat/dirlist.h"
#include "compat/passwd.h"
#include "compat/pathname.h"
#include "compat/tempfile.h"
#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/var_hooks.h"
#include "shell/vartab.h"

namespace {

// The paths' part of the engine record: what start-up settled.
struct PathsState {
    // Unset means start-up gave nothing, and the getters fall back to the environment. A string
    // that was set counts even when it is empty, since the getters test only for presence.
    std::optional<std::string> spool_dir;
    std::optional<std::string> mailbox_path;
};

PathsState& paths_state() {
    return ov_state<PathsState>();
}

// A variable's value, or nothing when it is unset or empty.
std::optional<std::string> var_text(std::string_view name) {
    const char* v = get_var(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

// "dir/rest", without doubling a "/" that ends the directory.
std::string join(std::string_view dir, std::string_view rest) {
    // An empty directory also gains the separator, so joining "" and "a" gives "/a", not "a".
    std::string out(dir);
    if (out.empty() || out.back() != '/') out += '/';
    out += rest;
    return out;
}

// The failure of a prefix: the reason, with errno set as well.
std::nullopt_t refuse(std::string& error, int err, std::string text) {
    // errno is assigned last, so that nothing done to the string can disturb the code the caller
    // reads.
    error = std::move(text);
    errno = err;
    return std::nullopt;
}

// "~", "~/rest", "~user", "~user/rest".
std::optional<std::string> expand_home(std::string_view name, std::string& error) {
    std::string_view rest = name.substr(1);
    // For "~bob/notes" the slash is at 3, the user is "bob" and the tail "notes". For "~" there is
    // no slash, and substr with npos takes the whole, empty rest.
    const size_t slash = rest.find('/');
    const std::string_view user = rest.substr(0, slash);
    const std::string_view tail =
        slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    std::string dir;
    if (user.empty()) {
        if (std::optional<std::string> home = var_text(var_name("home"))) {
            dir = *home;
        } else {
            // With no home variable the private temporary directory stands in, and "/tmp" if that
            // fails too; its error text is dropped because this case is not reported as a failure.
            std::string ignored;
            std::optional<std::string> tmp = private_tmp_dir(ignored);
            dir = tmp ? *tmp : "/tmp";
        }
    } else {
        std::optional<UserRecord> entry = ov_getpwnam(user);
        if (!entry || !entry->home)
            return refuse(error, ENOTDIR, static_format(CATMSG(26814), std::string(user).c_str()));
        dir = normalize_path(*entry->home);
    }
    // "~" gives the bare directory, while "~/" goes through join and ends in "/".
    if (slash == std::string_view::npos) return dir;
    return join(dir, tail);
}

// "+", "+name".
std::optional<std::string> expand_folder(std::string_view name, std::string& error) {
    std::string_view rest = name.substr(1);
    // When the rest is empty or all slashes the search returns npos, and the min clamps it to the
    // length, since remove_prefix may not go past the end. "+//work" leaves "work".
    rest.remove_prefix(std::min(rest.find_first_not_of('/'), rest.size()));
    std::string dir = var_text(var_name("folder")).value_or("~/Mail");
    // front() is valid because var_text never yields an empty string. Without this test a value
    // such as "+x" would be taken for a relative name and placed below the home directory.
    if (dir.front() == '+') return refuse(error, EINVAL, CATMSG(26817));
    std::string path = rest.empty() ? normalize_path(dir) : join(dir, rest);
    if (is_absolute_path(path)) return path;
    // A relative folder is taken from the home directory, not the current one: with folder set to
    // "Mail", "+work" becomes "~/Mail/work". A value like "~bob/Mail" already has its tilde and
    // goes on unchanged.
    if (path.front() != '~') path = "~/" + path;
    return expand_home(path, error);
}

// "%" alone (or before a blank), "%name".
std::optional<std::string> expand_spool(std::string_view name, std::string&) {
    // A blank after "%" selects the mailbox as well, and whatever follows the blank is ignored.
    if (name.size() == 1 || name[1] == ' ' || name[1] == '\t')
        return normalize_path(mailbox_path());
    return join(spool_dir(), name.substr(1));
}

// "&" alone; "&x" is an ordinary name.
std::optional<std::string> expand_mbox(std::string_view name, std::string& error) {
    if (name.size() > 1) return normalize_path(name);
    const std::string mbox = var_text(var_name("mbox")).value_or("~/mbox");
    // This test ends the recursion: a value of "&" handed to expand_prefix would come straight
    // back to this handler without end. Other values may carry a prefix, so "+mbox" resolves
    // through the folder handler.
    if (mbox.front() == '&') return normalize_path(mbox);
    return expand_prefix(mbox, error);
}

struct PrefixRow {
    char prefix;
    std::optional<std::string> (*handler)(std::string_view name, std::string& error);
};

// Handlers receive the whole name including its prefix byte, so they may rely on at least one byte
// being there. "=" has no row because expand_prefix deals with it before the search.
constexpr PrefixRow prefix_table[] = {
    {'~', expand_home},
    {'+', expand_folder},
    {'%', expand_spool},
    {'&', expand_mbox},
};

// What the system says of the path: a directory, something else, or the
// error; a NUL byte names nothing.
ExpandedPath look_at(std::string path, IfMissing missing) {
    // The NUL test comes before stat because c_str() would end at that byte and a different,
    // shorter path would be examined.
    struct stat sb {};
    int err = 0;
    if (path.find('\0') != std::string::npos)
        err = EINVAL;
    else if (stat(path.c_str(), &sb) != 0)
        err = errno;
    if (err == 0)
        return {std::move(path), S_ISDIR(sb.st_mode) ? PathKind::directory : PathKind::other, 0};
    // Only ENOENT can be accepted. A failure such as EACCES or ENOTDIR remains an error even with
    // IfMissing::accept.
    if (err == ENOENT && missing == IfMissing::accept) return {std::move(path), PathKind::other, 0};
    return {std::strerror(err), PathKind::error, err};
}

// Fills `sb` only when the answer is true.
bool exists(const std::string& path, struct stat& sb) {
    return path.find('\0') == std::string::npos && stat(path.c_str(), &sb) == 0;
}

}  // namespace

std::optional<std::string> expand_prefix(std::string_view name, std::string& error) {
    if (name.empty()) return std::string();
    // Tested ahead of the table so that the next byte loses its meaning: "=+x" names "+x" and does
    // not reach the folder handler.
    if (name.front() == '=') return normalize_path(name.substr(1));
    for (const PrefixRow& row : prefix_table)
        if (row.prefix == name.front()) return row.handler(name, error);
    return normalize_path(name);
}

ExpandedPath expand_path(std::string_view name, IfMissing missing) {
    std::string error;
    std::optional<std::string> path = expand_prefix(name.empty() ? "." : name, error);
    // Reads the errno that the failing handler left, so no call that could change it may be put in
    // between.
    if (!path) return {std::move(error), PathKind::error, errno};
    return look_at(std::move(*path), missing);
}

ExpandedPath expand_dir_file(std::string_view dir, std::string_view name, IfMissing missing) {
    if (name.empty()) return expand_path(dir, missing);
    std::string error;
    std::optional<std::string> file = expand_prefix(name, error);
    if (!file) return {std::move(error), PathKind::error, errno};
    // With a dir of "+work", the name "/tmp/a" stands alone, while "a/b" becomes "+work/a/b" and
    // has its "+" expanded in the second pass.
    if (is_absolute_path(*file)) return look_at(std::move(*file), missing);
    std::string joined(dir);
    if (!joined.empty() && joined.back() != '/') joined += '/';
    joined += *file;
    return expand_path(joined, missing);
}

// Works on the text alone apart from prefixes and the current directory: the path need not exist,
// and symbolic links are not followed, so "/a/link/.." becomes "/a" wherever the link points.
std::optional<std::string> absolute_path(std::string_view path) {
    std::string text(path);
    if (!text.empty() && std::string_view("~+&%").find(text.front()) != std::string_view::npos) {
        std::string error;
        std::optional<std::string> expanded = expand_prefix(text, error);
        if (!expanded) return std::nullopt;
        text = std::move(*expanded);
    }
    if (!is_absolute_path(text)) {
        // Given a null buffer, getcwd allocates one of the needed size with malloc, hence the
        // deleter is free.
        std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
        if (!cwd) {
            error_message(MSG_SYS_ERROR, "getcwd: %s", std::strerror(errno));
            return std::nullopt;
        }
        text = std::string(cwd.get()) + "/" + text;
    }
    // The parts are views into `text`, which must stay unchanged until `out` is built.
    // "/a/./b//../c/" leaves the parts "a" and "c", giving "/a/c".
    std::vector<std::string_view> parts;
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (std::string_view part : parts) {
        out += '/';
        out += part;
    }
    return out.empty() ? std::string("/") : out;
}

std::string abbrev_path(std::string_view path) {
    std::string error;
    // Trailing slashes are removed, except from the root itself, so that the text left after the
    // folder begins with the separator.
    std::string folder = expand_prefix("+", error).value_or("~/Mail");
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::optional<std::string> home = var_text(var_name("home"));
    const bool folder_is_home = home && path_cmp(*home, folder) == 0;
    if (!folder_is_home && path.substr(0, folder.size()) == folder) {
        std::string_view rest = path.substr(folder.size());
        // For the root folder the comparison has already consumed the separator, so "/etc" leaves
        // "etc" and shows as "+etc".
        if (folder == "/") return normalize_path("+" + std::string(rest));
        if (rest.empty()) return "+";
        // Requiring a "/" here keeps siblings apart: with the folder "/u/Mail", "/u/Mail/work" is
        // "+work" but "/u/Mail2" is not "+2".
        if (rest.front() == '/') return normalize_path("+" + std::string(rest.substr(1)));
    }
    if (std::optional<std::string> cwd = var_text(var_name("cwd"))) {
        // The length test leaves the cwd itself, with or without a final "/", in full; shortening
        // it would give an empty name. With cwd "/src", "/src/a.c" becomes "a.c".
        if (path.size() > cwd->size() + 1 && path.substr(0, cwd->size()) == *cwd &&
            path[cwd->size()] == '/')
            return normalize_path(path.substr(cwd->size() + 1));
    }
    return normalize_path(path);
}

bool is_dir_path(std::string_view path, bool whole) {
    std::string error;
    std::optional<std::string> expanded = expand_prefix(path, error);
    if (!expanded) return false;
    std::string dir = *expanded;
    if (!whole) {
        const size_t slash = dir.rfind('/');
        // "a/b" gives "a", "/x" gives "/", and a name without a slash gives the current directory.
        dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
    }
    struct stat sb {};
    return exists(dir, sb) && S_ISDIR(sb.st_mode);
}

std::optional<std::string> ensure_dir(std::string_view path, bool create) {
    ExpandedPath e = expand_path(path, IfMissing::accept);
    if (e.kind == PathKind::directory) return e.text;
    if (!create) return tmp_dir();
    // Must come before any use of e.text as a path, because for an error it holds the message.
    if (e.kind == PathKind::error) return std::nullopt;
    struct stat sb {};
    // The kind "other" covers both a missing path and an existing non-directory, so a second look
    // tells them apart.
    if (exists(e.text, sb)) {
        errno = EEXIST;
        return std::nullopt;
    }
    if (make_dir(e.text, 0700) != 0) return std::nullopt;
    return e.text;
}

int make_dir(std::string_view path, mode_t mode) {
    const std::string dir(path);
    struct stat sb {};
    if (dir.empty() || dir.find('\0') != std::string::npos) {
        errno = ENOENT;
        return -1;
    }
    // Done before the question, so the user is not asked about a directory that is already there.
    if (stat(dir.c_str(), &sb) == 0) {
        if (S_ISDIR(sb.st_mode)) return 0;
        errno = EEXIST;
        return -1;
    }
    const uint32_t flags = ov_engine().engine_flags;
    if (!(flags & (EF_NOT_TTY | EF_STARTUP)) && var_has_word(var_name("verify"), "mkdir")) {
        if (ask_confirm(3, CATMSG(27399), abbrev_path(dir).c_str()) != 1) {
            errno = ECANCELED;
            return -1;
        }
    }
    // Makes a single level: a missing parent fails with ENOENT, which make_dirs avoids by going
    // from the top down. The umask applies to `mode`.
    return mkdir(dir.c_str(), mode) == 0 ? 0 : -1;
}

int make_dirs(std::string_view path, mode_t mode, bool include_last) {
    std::optional<std::string> full = absolute_path(path);
    if (!full) return -1;
    std::string_view rest = *full;
    std::vector<std::string_view> parts;
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        // Skips the empty piece before the leading "/"; "/a/b" yields "a" and "b".
        if (slash != 0) parts.push_back(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    // For "/a/b/c" this leaves "/a" and "/a/b" to be made, as when preparing the place for a file.
    if (!include_last && !parts.empty()) parts.pop_back();
    std::string prefix;
    for (std::string_view part : parts) {
        prefix += '/';
        prefix += part;
        struct stat sb {};
        if (stat(prefix.c_str(), &sb) == 0) {
            if (!S_ISDIR(sb.st_mode)) {
                errno = ENOTDIR;
                return -1;
            }
            continue;
        }
        // A failure or a refused confirmation stops here, and directories made for earlier
        // components remain.
        if (make_dir(prefix, mode) != 0) return -1;
    }
    return 0;
}

bool valid_dos_name(std::string_view name) {
    static constexpr std::string_view allowed =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$#&@!%()-{}`_'^~.";
    if (name.empty() || name.size() > 12) return false;
    if (name.find_first_not_of(allowed) != std::string_view::npos) return false;
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos) return name.size() <= 8;
    // The second length includes the dot: "README.TXT" has its dot at 6 and 10 - 6 = 4, which
    // passes, while "A.HTML" gives 5 and fails.
    return dot > 0 && dot <= 8 && name.size() - dot <= 4;
}

std::string spool_dir() {
    const PathsState& st = paths_state();
    if (st.spool_dir) return *st.spool_dir;
    const char* env = std::getenv("SPOOL");
    // An empty variable counts as unset here and in mailbox_path.
    return env && *env ? env : "/var/mail";
}

std::string mailbox_path() {
    const PathsState& st = paths_state();
    if (st.mailbox_path) return *st.mailbox_path;
    if (const char* env = std::getenv("MAIL"); env && *env) return env;
    const char* login = ov_getlogin();
    // Without a login name the result is the spool directory followed by "/".
    return join(spool_dir(), login ? login : "");
}

void set_spool_dir(std::string_view dir) {
    paths_state().spool_dir = std::string(dir);
}

void set_mailbox_path(std::string_view path) {
    paths_state().mailbox_path = std::string(path);
}

int ov_openfds(int argc, strvec&, msg_group*) {
    // argc counts the command's own name, so 1 means no arguments.
    if (argc > 1) return -1;
    std::vector<int> fds;
    if (std::optional<DirListing> dir = open_listing("/proc/self/fd")) {
        for (const std::string& name : dir->names) {
            // Passes over entries that are not numbers, such as "." and "..".
            if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
            const int fd = std::atoi(name.c_str());
            // The listing's own descriptor is closed by now.
            if (fcntl(fd, F_GETFD) != -1) fds.push_back(fd);
        }
    }
    // Sorting through reverse iterators puts the highest first: 0, 1, 2 becomes 2, 1, 0.
    std::sort(fds.rbegin(), fds.rend());
    std::string line = CATMSG(26831);
    for (int fd : fds) line += " " + std::to_string(fd);
    print("%s\n", line.c_str());
    return 0;
}

namespace {

constexpr CommandEntry path_rows[] = {
    {"openfds", ov_openfds, CMD_HIDDEN},
};

// Whether the end of the program removes the recorded temporary files yet:
// the engine record's, as the list of cleanups is.
struct TmpCleanup {
    bool registered = false;
};

void register_tmp_cleanup() {
    // The flag makes repeated registration harmless: the cleanup is added once for each engine
    // record state.
    bool& registered = ov_state<TmpCleanup>().registered;
    if (registered) return;
    registered = true;
    exit_add_cleanup(remove_all_tmp_files);
}

}  // namespace

void register_path_commands() {
    register_commands(path_rows);
    // Adapts expand_path to the hook's form: the text goes to `error` for a failure and is the
    // result otherwise, so an error message is not mistaken for a path.
    var_hooks().expand_path = [](std::string_view name,
                                 std::string& error) -> std::optional<std::string> {
        ExpandedPath e = expand_path(name, IfMissing::accept);
        if (e.kind == PathKind::error) {
            error = std::move(e.text);
            return std::nullopt;
        }
        return std::move(e.text);
    };
    register_tmp_cleanup();
}
