/*
 * Creates, records and removes temporary files, and sweeps up those whose process has died. The
 * directory is checked by usable_dir; create_in then makes the file and puts its name on the
 * record in TempState, which the removing functions and the destructor work from. Each name
 * carries the process number and host from owner_tag, and sweep_tmp_dir gets them back through
 * tmp_name_owner to ask owner_gone. The layout create_in writes and the one tmp_name_owner reads
 * must therefore change together. Failures travel in errno, so cleanup that could overwrite it
 * saves it first.
 */
#include "compat/tempfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "compat/pathname.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/report.h"

namespace {

constexpr int name_attempts = 100;

std::string random_unique() {
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6] = {};
    size_t got = 0;
    while (got < sizeof bytes) {
        // A short or interrupted read goes on from the bytes already there. On any other error the
        // rest stay 0 and become "a"; create_in's exclusive open still keeps an existing file from
        // being reused.
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0)
            got += static_cast<size_t>(n);
        else if (errno != EINTR)
            break;
    }
    std::string out;
    // sizeof counts the closing zero byte of the alphabet, so the divisor is 36: byte 37 gives
    // index 1, "b".
    for (unsigned char b : bytes) out += alphabet[b % (sizeof alphabet - 1)];
    return out;
}

// The temporary files' part of the engine record.  A record dropped with
// files still on it removes them, as the end of the program does.
struct TempState {
    std::vector<std::string> files;
    tmp_unique_source unique = random_unique;
    tmp_dir_variable_fn dir_variable = nullptr;

    TempState() = default;
    // A copy would unlink the same files again from its own destructor.
    TempState(const TempState&) = delete;
    TempState& operator=(const TempState&) = delete;
    ~TempState() {
        for (const std::string& f : files) unlink(f.c_str());
    }
};

TempState& temp_state() {
    return ov_state<TempState>();
}

// The three bytes of the hint a name ends in; a byte that could not stand
// in a file name becomes "_".
std::string hint_suffix(std::string_view hint) {
    if (hint.empty()) return "tmp";
    std::string out(hint.substr(0, 3));
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        // "a/b" becomes "a_b". A dot is replaced too, because tmp_name_owner takes the last dot of
        // a name as the start of this suffix.
        if (!std::isalnum(u) && c != '-' && c != '_') c = '_';
    }
    return out;
}

// Returns nullopt so that a caller can pass the failure on in one statement. errno is set last,
// since strerror may change it.
std::nullopt_t fail(std::string& error, int err) {
    error = std::strerror(err);
    errno = err;
    return std::nullopt;
}

// `dir` as a directory for temporary files: an existing directory (a
// symbolic link to one only when `follow`) of the user's, which no one else
// may write into; with `tighten`, one readable by others is made private.
// A missing one is made, mode 0700.
std::optional<std::string> usable_dir(const std::string& dir, bool follow, bool tighten,
                                      std::string& error) {
    if (dir.empty() || dir.find('\0') != std::string::npos) return fail(error, ENOENT);
    // EEXIST only says that something has this name; the checks below decide whether it will do.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return fail(error, errno);
    // The owner and mode checks and fchmod all use this descriptor, so they concern one and the
    // same directory even if the path is replaced meanwhile.
    const int fd =
        open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) return fail(error, errno == ELOOP ? ENOTDIR : errno);
    struct stat sb {};
    int err = 0;
    if (fstat(fd, &sb) != 0)
        err = errno;
    else if (!S_ISDIR(sb.st_mode))
        err = ENOTDIR;
    else if (sb.st_uid != geteuid())
        err = EPERM;
    else if (sb.st_mode & 077) {
        // Without tighten only write permission for others counts: 0755 & 022 is 0 and passes,
        // 0775 & 022 is 020 and gives EPERM. With tighten both become 0700.
        if (!tighten)
            err = (sb.st_mode & 022) ? EPERM : 0;
        else if (fchmod(fd, 0700) != 0)
            err = errno;
    }
    close(fd);
    if (err) return fail(error, err);
    return dir;
}

// The directory of the variable tmpdir (not the environment's TMPDIR, which
// is the parent of the private directory), when it is set and usable.
std::optional<std::string> tmpdir_variable() {
    const tmp_dir_variable_fn read = temp_state().dir_variable;
    std::optional<std::string> dir = read ? read() : std::nullopt;
    if (!dir) return std::nullopt;
    std::string error;
    // Here a link is followed and the mode is left as it is, unlike in private_tmp_dir. The reason
    // for a refusal is dropped, as callers go on to the private directory.
    return usable_dir(*dir, true, false, error);
}

struct Created {
    int fd;
    std::string name;
};

// A new file in `dir`, made exclusively; an existing name is passed over.
std::optional<Created> create_in(std::string_view dir, std::string_view hint) {
    TempState& st = temp_state();
    const std::string suffix = "." + hint_suffix(hint);
    std::string base(dir);
    if (base.empty()) base = ".";
    if (base.back() != '/') base += '/';
    for (int attempt = 0; attempt < name_attempts; ++attempt) {
        std::string name = base;
        name += "ov";
        name += st.unique();
        name += "." + owner_tag();
        name += suffix;
        // A zero byte would cut the name at c_str, and the name recorded would not be that of the
        // file opened.
        if (name.find('\0') != std::string::npos) {
            errno = EINVAL;
            return std::nullopt;
        }
        const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // Recorded before anything else can fail, so the file is removed with the record even
            // if the caller never gets its name.
            st.files.push_back(name);
            return Created{fd, std::move(name)};
        }
        // Only a taken name leads to another try; any other error ends the search with the errno
        // open gave.
        if (errno != EEXIST) return std::nullopt;
    }
    errno = EEXIST;
    return std::nullopt;
}

std::optional<TmpFile> open_in(std::string_view dir, std::string_view hint) {
    std::optional<Created> c = create_in(dir, hint);
    if (!c) return std::nullopt;
    FILE* f = fdopen(c->fd, "w+");
    if (!f) {
        // Without a stream the descriptor still has to be closed here. close and remove_tmp_file
        // may change errno, so the one from fdopen is kept for the caller.
        const int err = errno;
        close(c->fd);
        (void)remove_tmp_file(c->name);
        errno = err;
        return std::nullopt;
    }
    return TmpFile{unique_file(f), std::move(c->name)};
}

}  // namespace

std::string private_tmp_path() {
    const char* env = std::getenv("TMPDIR");
    std::string parent = env && is_absolute_path(env) ? env : "/tmp";
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    // For user 1000, "/var/tmp/" gives "/var/tmp/orvex-1000". A parent of "/" keeps its only slash
    // and gives "/orvex-1000".
    if (parent.back() != '/') parent += '/';
    return parent + "orvex-" + std::to_string(geteuid());
}

std::optional<std::string> private_tmp_dir(std::string& error) {
    return usable_dir(private_tmp_path(), false, true, error);
}

std::optional<std::string> tmp_dir() {
    if (std::optional<std::string> dir = tmpdir_variable()) return dir;
    std::string error;
    return private_tmp_dir(error);
}

std::optional<std::string> make_tmp_name(std::string_view hint, std::string_view dir) {
    std::optional<Created> c = create_in(dir, hint);
    if (!c) return std::nullopt;
    // The empty file stays on disk and holds the name for the caller.
    close(c->fd);
    return std::move(c->name);
}

std::optional<std::string> tmp_file_name(std::string_view hint) {
    std::optional<std::string> dir = tmp_dir();
    if (!dir) return std::nullopt;
    return make_tmp_name(hint, *dir);
}

std::optional<TmpFile> open_tmp_file(std::string_view hint) {
    if (std::optional<std::string> dir = tmpdir_variable()) {
        if (std::optional<TmpFile> t = open_in(*dir, hint)) return t;
    }
    std::string error;
    const std::string dir = private_tmp_path();
    if (private_tmp_dir(error)) {
        if (std::optional<TmpFile> t = open_in(dir, hint)) return t;
    }
    // Building the text may change errno, so the cause is put back before the message is made.
    const int err = errno;
    const std::string shown = dir + "/ov*." + hint_suffix(hint);
    errno = err;
    error_message(MSG_SYS_ERROR, CATMSG(26841), shown.c_str());
    return std::nullopt;
}

int remove_tmp_file(std::string_view name) {
    TempState& st = temp_state();
    // Copied first, because the view may point into the very record entry that erase destroys.
    const std::string file(name);
    st.files.erase(std::remove(st.files.begin(), st.files.end(), file), st.files.end());
    return unlink(file.c_str()) == 0 ? 0 : -1;
}

void remove_all_tmp_files() {
    TempState& st = temp_state();
    for (const std::string& f : st.files) unlink(f.c_str());
    st.files.clear();
}

std::vector<std::string> tmp_file_record() {
    return temp_state().files;
}

std::string owner_tag() {
    char host[256] = {};
    // The last byte is never offered to gethostname, so the name ends in a zero byte even when it
    // is cut.
    if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    std::string h(host);
    if (h.empty()) h = "localhost";
    for (char& c : h) {
        const unsigned char u = static_cast<unsigned char>(c);
        // An "@" is replaced as well, which leaves one in the whole tag, the one owner_of_tag
        // splits at.
        if (!std::isalnum(u) && c != '-' && c != '.') c = '_';
    }
    return std::to_string(static_cast<long>(getpid())) + "@" + h;
}

std::optional<FileOwner> owner_of_tag(std::string_view text) {
    // In "ovab12cd.4711@host" the "@" is at 13 and the digits run back to 9, just after the dot at
    // 8: process 4711 on "host".
    const size_t at = text.rfind('@');
    if (at == std::string_view::npos || at + 1 >= text.size()) return std::nullopt;
    size_t digits = at;
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1]))) --digits;
    // Nine digits at most keep the number within a 32-bit pid_t and stop stol from throwing on
    // overflow.
    if (digits == at || digits == 0 || text[digits - 1] != '.' || at - digits > 9)
        return std::nullopt;
    FileOwner owner;
    owner.pid = std::stol(std::string(text.substr(digits, at - digits)));
    owner.host = std::string(text.substr(at + 1));
    if (owner.pid <= 0 || owner.host.find('/') != std::string::npos) return std::nullopt;
    return owner;
}

bool owner_gone(const FileOwner& owner) {
    const std::string mine = owner_tag();
    // A process number means nothing on another host, so such an owner is never called gone.
    if (owner.host != mine.substr(mine.find('@') + 1)) return false;
    // Signal 0 delivers nothing and only tests for the process. EPERM means it exists under
    // another user, so only ESRCH counts as gone.
    if (kill(static_cast<pid_t>(owner.pid), 0) != 0) return errno == ESRCH;
    // A killed process its parent has not waited for yet still has its
    // number, but it will never run again: its files are as good as gone.
    const int fd = open(("/proc/" + std::to_string(owner.pid) + "/stat").c_str(),
                        O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[512];
    const ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    if (n <= 0) return false;
    const std::string_view stat(buf, static_cast<size_t>(n));
    // The line reads "4711 (name) Z ...", and the name may itself hold ")", so the last one is
    // taken; the state letter stands two bytes after it.
    const size_t close_paren = stat.rfind(')');
    if (close_paren == std::string_view::npos || close_paren + 2 >= stat.size()) return false;
    const char state = stat[close_paren + 2];
    return state == 'Z' || state == 'X';
}

std::optional<FileOwner> tmp_name_owner(std::string_view name) {
    if (const size_t slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    const size_t dot = name.rfind('.');
    if (!name.starts_with("ov") || dot == std::string_view::npos || name.size() - dot > 4 ||
        dot < 9 || name[8] != '.')
        return std::nullopt;
    return owner_of_tag(name.substr(0, dot));
}

int sweep_tmp_dir(const std::string& dir,
                  const std::function<bool(const std::string& path)>& keep) {
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    // Paths are collected first and removed after closedir, so the directory does not change while
    // it is being read.
    std::vector<std::string> gone;
    while (const dirent* e = readdir(d)) {
        // The dot-lock of a temporary file loaded as a folder goes with it.
        std::string_view name = e->d_name;
        if (name.ends_with(".lock")) name.remove_suffix(5);
        const std::optional<FileOwner> owner = tmp_name_owner(name);
        // Only the view lost ".lock"; the path takes the full entry name, so the lock file itself
        // is removed.
        if (owner && owner_gone(*owner)) gone.push_back(dir + "/" + e->d_name);
    }
    closedir(d);
    int removed = 0;
    for (const std::string& path : gone) {
        struct stat st {};
        // lstat looks at a link itself, so a symbolic link with a matching name is left alone, as
        // is another user's file.
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
            continue;
        if (keep && keep(path)) continue;
        if (unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

void tmp_set_unique_source(tmp_unique_source source) {
    // A source must return six bytes, or tmp_name_owner will not find the dot at index 8 and the
    // sweep will pass the file over.
    temp_state().unique = source ? source : random_unique;
}

void tmp_set_dir_variable(tmp_dir_variable_fn fn) {
    temp_state().dir_variable = fn;
}
