#include "msgs/folder/folder_rewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "compat/pathname.h"
#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/md5.h"
#include "general/report.h"
#include "msgs/folder/folder_source.h"
#include "msgs/folder/mbox_lock.h"
#include "msgs/mime/mail_result.h"

namespace {

constexpr size_t block = 1 << 16;
constexpr std::string_view marker_head = "orvex folder rewrite 1";

void step(RewriteStep s) {
    if (void (*hook)(RewriteStep) = rewrite_seams().at_step) hook(s);
}

std::string resolved(const std::string& path) {
    char* r = realpath(path.c_str(), nullptr);
    std::string out = r ? r : path;
    free(r);
    return out;
}

std::string base_of(const std::string& real) { return path_basename(real).substr(0, 100); }

std::string beside_marker(const std::string& real) {
    return path_dirname(real) + "/.ov-" + base_of(real) + ".rewrite";
}

std::string hex(const unsigned char* d, size_t n) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[d[i] >> 4];
        out += digits[d[i] & 15];
    }
    return out;
}

std::string private_marker(const std::string& real) {
    MD5_CTX ctx;
    MD5Init(ctx);
    MD5Update(ctx, real.data(), real.size());
    unsigned char d[16];
    MD5Final(d, ctx);
    return private_tmp_path() + "/ovrw-" + hex(d, sizeof d) + ".rewrite";
}

bool refuses_files(int err) { return err == EACCES || err == EPERM || err == EROFS; }

bool fsync_dir_of(const std::string& file) {
    const int fd = open(path_dirname(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    return ok;
}

bool pwrite_all(int fd, const char* p, size_t n, int64_t at) {
    while (n > 0) {
        const ssize_t w = pwrite(fd, p, n, at);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (w == 0) errno = ENOSPC;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
        at += w;
    }
    return true;
}

// Reads exactly n bytes at `at`; false (EIO at a short file) otherwise.
bool pread_all(int fd, char* p, size_t n, int64_t at) {
    while (n > 0) {
        const ssize_t r = pread(fd, p, n, at);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            if (r == 0) errno = EIO;
            return false;
        }
        p += r;
        n -= static_cast<size_t>(r);
        at += r;
    }
    return true;
}

// The digest of bytes [from, to) of `fd`; empty when they cannot be read.
std::string digest_range(int fd, int64_t from, int64_t to) {
    MD5_CTX ctx;
    MD5Init(ctx);
    std::unique_ptr<char[]> buf(new char[block]);
    for (int64_t at = from; at < to;) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(to - at, block));
        if (!pread_all(fd, buf.get(), n, at)) return {};
        MD5Update(ctx, buf.get(), n);
        at += static_cast<int64_t>(n);
    }
    unsigned char d[16];
    MD5Final(d, ctx);
    return hex(d, sizeof d);
}

// Copies bytes [from, from + n) of `src` to `dst` at `to` (to <= from when
// both are one file).
// Between two files the bytes go in the kernel, in steps of 1 MB; within
// one file, or where the kernel cannot, through a buffer.
bool copy_bytes(int src, int64_t from, int dst, int64_t to, int64_t n, bool halfway_step) {
    std::unique_ptr<char[]> buf;
    bool kernel = src != dst;
    const int64_t half = n / 2;
    bool told = !halfway_step;
    int64_t handed = 0;  // bytes handed on to the disk
    for (int64_t done = 0; done < n;) {
        if (done - handed >= writeback_step) {
            start_writeback(dst, to + handed, to + done);
            handed = done;
        }
        if (kernel) {
            off_t in = from + done, out = to + done;
            const size_t want = static_cast<size_t>(std::min<int64_t>(n - done, int64_t{1} << 20));
            const ssize_t w = copy_file_range(src, &in, dst, &out, want, 0);
            if (w > 0) {
                done += w;
            } else if (w < 0 && errno == EINTR) {
                continue;
            } else if (w < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                                 errno == EOPNOTSUPP)) {
                kernel = false;
                continue;
            } else {
                if (w == 0) errno = EIO;  // the source ended early
                return false;
            }
        } else {
            if (!buf) buf.reset(new char[block]);
            const size_t k = static_cast<size_t>(std::min<int64_t>(n - done, block));
            if (!pread_all(src, buf.get(), k, from + done) ||
                !pwrite_all(dst, buf.get(), k, to + done))
                return false;
            done += static_cast<int64_t>(k);
        }
        if (!told && done >= half) {
            told = true;
            step(RewriteStep::half_written);
        }
    }
    return true;
}

// What a marker records.
struct Marker {
    std::string folder;  // the folder file, resolved
    std::string stage;
    std::string owner;
    int64_t old_size = 0;  // the folder's size when the rewrite began
    int64_t new_size = 0;  // the new content: the bytes kept, then the stage's first bytes
    std::string junk;      // the digest of old bytes [new_size, old_size)
    int64_t head = 0;      // the folder's first bytes, which the new content keeps
};

// Paths may hold any byte but NUL: line ends and "%" are written as %XX.
std::string encode(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '%' || c == '\n' || c == '\r') {
            static constexpr char digits[] = "0123456789ABCDEF";
            const unsigned char u = static_cast<unsigned char>(c);
            out += '%';
            out += digits[u >> 4];
            out += digits[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> decode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size()) return std::nullopt;
        const std::string h(s.substr(i + 1, 2));
        char* end = nullptr;
        const long v = std::strtol(h.c_str(), &end, 16);
        if (end != h.c_str() + 2) return std::nullopt;
        out += static_cast<char>(v);
        i += 2;
    }
    return out;
}

std::string marker_text(const Marker& m) {
    std::string t(marker_head);
    t += "\nfolder " + encode(m.folder) + "\nstage " + encode(m.stage) + "\nowner " + m.owner;
    t += "\nold-size " + std::to_string(m.old_size) + "\nnew-size " + std::to_string(m.new_size);
    t += "\njunk " + (m.junk.empty() ? std::string("-") : m.junk);
    // Written only when there is one, so that a marker without it reads as
    // before.
    if (m.head > 0) t += "\nhead " + std::to_string(m.head);
    t += "\nend\n";
    return t;
}

std::optional<int64_t> number(std::string_view s) {
    if (s.empty() || s.size() > 18) return std::nullopt;
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// The marker in `file`; nothing when there is none or it is incomplete
// (its writer died while writing it: the folder was not touched yet).
std::optional<Marker> read_marker(const std::string& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buf[4096];
    ssize_t n;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        while (text.size() < (1 << 16) && (n = read(fd, buf, sizeof buf)) > 0)
            text.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    Marker m;
    size_t pos = 0;
    int seen = 0;
    bool head = false, ended = false;
    while (pos < text.size()) {
        const size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) break;
        const std::string_view line(text.data() + pos, nl - pos);
        pos = nl + 1;
        if (!head) {
            if (line != marker_head) return std::nullopt;
            head = true;
            continue;
        }
        if (line == "end") {
            ended = true;
            break;
        }
        const size_t sp = line.find(' ');
        if (sp == std::string_view::npos) return std::nullopt;
        const std::string_view key = line.substr(0, sp), value = line.substr(sp + 1);
        std::optional<std::string> path;
        std::optional<int64_t> v;
        if (key == "folder" && (path = decode(value))) {
            m.folder = *path;
        } else if (key == "stage" && (path = decode(value))) {
            m.stage = *path;
        } else if (key == "owner") {
            m.owner = std::string(value);
        } else if (key == "old-size" && (v = number(value))) {
            m.old_size = *v;
        } else if (key == "new-size" && (v = number(value))) {
            m.new_size = *v;
        } else if (key == "junk") {
            m.junk = value == "-" ? std::string() : std::string(value);
        } else if (key == "head" && (v = number(value)) && *v > 0) {
            m.head = *v;
            --seen;  // not one of the six every marker has
        } else {
            return std::nullopt;
        }
        ++seen;
    }
    if (!ended || seen != 6 || m.folder.empty() || m.stage.empty() || m.head > m.new_size ||
        m.head > m.old_size)
        return std::nullopt;
    return m;
}

// Writes the marker `m` to `file`: a new file (false with errno EEXIST when
// one is there), or with `replace` in place of the one there, atomically.
bool write_marker(const std::string& file, const Marker& m, bool replace) {
    const std::string text = marker_text(m);
    const std::string target = replace ? file + ".new" : file;
    if (replace) (void)unlink(target.c_str());
    const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = pwrite_all(fd, text.data(), text.size(), 0) && fsync(fd) == 0;
    const int err = errno;
    ok = close(fd) == 0 && ok;
    if (ok && replace) ok = rename(target.c_str(), file.c_str()) == 0;
    if (!ok) {
        (void)unlink(target.c_str());
        errno = err ? err : EIO;
        return false;
    }
    (void)fsync_dir_of(file);
    return true;
}

MailResult cannot_rewrite(int err, const std::string& real) {
    return mail_failure(err == ENOSPC || err == EDQUOT ? MailCode::no_space : MailCode::system, err,
                        MSG_SYS_ERROR, CATMSG(24201), real.c_str(), CATMSG(24203));
}

// A failure once the folder may hold part of the new content.
MailResult stopped_part_way(int err, const std::string& real) {
    return mail_failure(err == ENOSPC || err == EDQUOT ? MailCode::no_space : MailCode::system, err,
                        MSG_SYS_ERROR, CATMSG(24205), real.c_str());
}

// The steps after the marker: the folder `fd` (size `size` now) takes the
// stage's first m.new_size - m.head bytes after its own first m.head.  With `fresh` nothing of the folder
// was touched yet, and a failure to extend it takes the marker back.
MailResult run_marked(int fd, int stage_fd, const Marker& m, const std::string& marker_path,
                      int64_t size, bool fresh) {
    if (m.new_size > size) {
        int err = posix_fallocate(fd, 0, m.new_size);
        if (err == EOPNOTSUPP || err == EINVAL) err = ftruncate(fd, m.new_size) == 0 ? 0 : errno;
        if (err != 0) {
            if (fresh) {
                (void)ftruncate(fd, size);
                (void)unlink(marker_path.c_str());
                (void)fsync_dir_of(marker_path);
            }
            errno = err;
            return fresh ? cannot_rewrite(err, m.folder) : stopped_part_way(err, m.folder);
        }
    }
    step(RewriteStep::extended);
    if (!copy_bytes(stage_fd, 0, fd, m.head, m.new_size - m.head, true))
        return stopped_part_way(errno, m.folder);
    step(RewriteStep::written);
    struct timespec when {};
    clock_gettime(CLOCK_REALTIME, &when);
    when.tv_sec -= 2;
    const struct timespec times[2] = {when, when};
    struct stat st {};
    if (fstat(fd, &st) != 0 || (st.st_size > m.new_size && ftruncate(fd, m.new_size) != 0) ||
        futimens(fd, times) != 0 || fsync(fd) != 0)
        return stopped_part_way(errno, m.folder);
    step(RewriteStep::synced);
    // The marker's removal need not be durable: a marker that a crash
    // brings back rolls forward to the content the folder holds already.
    (void)unlink(marker_path.c_str());
    step(RewriteStep::unmarked);
    return {};
}

// Whether bytes [from, to) of the folder are what a rewrite writes there:
// the stage's bytes up to some point, then the zeros of the extension.  The
// stage begins at the folder's byte `head`.
bool ours(int fd, int stage_fd, int64_t from, int64_t to, int64_t head) {
    std::unique_ptr<char[]> a(new char[block]), b(new char[block]);
    bool zeros = false;
    for (int64_t at = from; at < to;) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(to - at, block));
        if (!pread_all(fd, a.get(), n, at) ||
            (!zeros && !pread_all(stage_fd, b.get(), n, at - head)))
            return false;
        for (size_t i = 0; i < n; ++i) {
            if (!zeros && a[i] != b[i]) zeros = true;
            if (zeros && a[i] != 0) return false;
        }
        at += static_cast<int64_t>(n);
    }
    return true;
}

// Where mail appended by another program after the writer died begins in
// the folder of `size` bytes (`size` itself: none).
int64_t appended_from(int fd, int stage_fd, const Marker& m, int64_t size) {
    if (m.new_size >= m.old_size) {
        if (size <= m.old_size) return size;
        const int64_t end = std::min(size, m.new_size);
        if (ours(fd, stage_fd, m.old_size, end, m.head)) return end;
        return m.old_size;  // appended before the folder was extended
    }
    if (size >= m.old_size && digest_range(fd, m.new_size, m.old_size) == m.junk)
        return m.old_size;  // not cut yet: the old bytes are still there
    return std::min(size, m.new_size);
}

// The marker of a rewrite of `real`, and where it lies.
std::optional<std::pair<Marker, std::string>> find_marker(const std::string& real,
                                                          bool drop_broken) {
    for (const std::string& file : {beside_marker(real), private_marker(real)}) {
        struct stat st {};
        if (lstat(file.c_str(), &st) != 0) continue;
        std::optional<Marker> m = read_marker(file);
        if (!m) {
            if (drop_broken) (void)unlink(file.c_str());
            continue;
        }
        if (m->folder == real) return std::make_pair(std::move(*m), file);
    }
    return std::nullopt;
}

std::set<std::string> private_marker_stages() {
    std::set<std::string> stages;
    const std::string dir = private_tmp_path();
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string_view name = e->d_name;
            if (!name.starts_with("ovrw-") || !name.ends_with(".rewrite")) continue;
            if (std::optional<Marker> m = read_marker(dir + "/" + std::string(name)))
                stages.insert(m->stage);
        }
        closedir(d);
    }
    return stages;
}

}  // namespace

RewriteSeams& rewrite_seams() { return ov_state<RewriteSeams>(); }

RewriteStage::~RewriteStage() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty() && !kept_) (void)unlink(path_.c_str());
}

MailResult open_stage(const std::string& real, RewriteStage& stage) {
    const std::string tag = "." + owner_tag();
    std::string name = path_dirname(real) + "/.ov-" + base_of(real) + ".XXXXXX" + tag;
    int fd = mkostemps(name.data(), static_cast<int>(tag.size()), O_CLOEXEC);
    if (fd < 0 && refuses_files(errno)) {
        std::string error;
        if (!private_tmp_dir(error)) return mail_failure(MailCode::system, errno, MSG_SYS_ERROR,
                                                         CATMSG(24177), real.c_str());
        const std::string suffix = tag + ".stg";
        name = private_tmp_path() + "/ovXXXXXX" + suffix;
        fd = mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    }
    if (fd < 0)
        return mail_failure(MailCode::system, errno, MSG_SYS_ERROR, CATMSG(24177), real.c_str());
    (void)fchmod(fd, 0600);
    stage.path_ = name;
    stage.fd_ = fd;
    return {};
}

MailResult apply_stage(RewriteStage& stage, const std::string& real, int folder_fd,
                       int64_t old_size, int64_t new_size, int64_t head) {
    if (fsync(stage.fd_) != 0) return cannot_rewrite(errno, real);
    step(RewriteStep::staged);
    Marker m;
    m.folder = real;
    m.stage = stage.path_;
    m.owner = owner_tag();
    m.old_size = old_size;
    m.new_size = new_size;
    m.head = head;
    if (new_size < old_size) {
        m.junk = digest_range(folder_fd, new_size, old_size);
        if (m.junk.empty()) return cannot_rewrite(errno, real);
    }
    std::string where = beside_marker(real);
    bool marked = write_marker(where, m, false);
    if (!marked && (refuses_files(errno) || errno == EEXIST)) {
        std::string error;
        where = private_marker(real);
        marked = private_tmp_dir(error) && write_marker(where, m, false);
    }
    if (!marked) return cannot_rewrite(errno, real);
    step(RewriteStep::marked);
    MailResult done = run_marked(folder_fd, stage.fd_, m, where, old_size, true);
    struct stat st {};
    if (!done.ok() && lstat(where.c_str(), &st) == 0) {
        // The folder may hold part of the new content now: the marker and
        // the stage stay, and the next open finishes the rewrite.
        stage.kept_ = true;
        done.note(CATMSG(24207), real.c_str(), stage.path_.c_str());
    }
    return done;
}

bool rewrite_pending(const std::string& path) {
    const std::string real = resolved(path);
    struct stat st {};
    return lstat(beside_marker(real).c_str(), &st) == 0 ||
           lstat(private_marker(real).c_str(), &st) == 0;
}

MailValue<bool> finish_rewrite(const std::string& path, int locked_fd) {
    const std::string real = resolved(path);
    std::optional<std::pair<Marker, std::string>> found = find_marker(real, true);
    if (!found) return false;
    Marker& m = found->first;
    const std::string& marker_path = found->second;
    // The lock's descriptor may append only; the rewrite needs one of its own.
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct stat st {}, held{};
    if (fd < 0 || fstat(fd, &st) != 0 || fstat(locked_fd, &held) != 0 || st.st_dev != held.st_dev ||
        st.st_ino != held.st_ino) {
        const int err = fd < 0 ? errno : EBUSY;
        if (fd >= 0) close(fd);
        return cannot_rewrite(err, real);
    }
    const int stage_fd = open(m.stage.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    struct stat sst {};
    if (stage_fd < 0 || fstat(stage_fd, &sst) != 0 || sst.st_size < m.new_size - m.head) {
        if (stage_fd >= 0) close(stage_fd);
        close(fd);
        (void)unlink(marker_path.c_str());
        MailResult warned = mail_failure(MailCode::missing, 0, MSG_WARNING, CATMSG(24213),
                                         real.c_str(), m.stage.c_str());
        return {false, std::move(warned.as_warning())};
    }
    auto done = [&](MailValue<bool> r) {
        close(stage_fd);
        close(fd);
        return r;
    };
    // Mail another program appended once the writer was gone goes after the
    // new content: it joins the stage first, and the marker says so.
    const int64_t from = appended_from(fd, stage_fd, m, st.st_size);
    if (from < st.st_size) {
        const int64_t n = st.st_size - from;
        if (!copy_bytes(fd, from, stage_fd, m.new_size - m.head, n, false) || fsync(stage_fd) != 0)
            return done(cannot_rewrite(errno, real));
        m.new_size += n;
        m.old_size = st.st_size;
        m.junk = m.new_size < m.old_size ? digest_range(fd, m.new_size, m.old_size) : std::string();
        if (!write_marker(marker_path, m, true)) return done(cannot_rewrite(errno, real));
    }
    MailResult written = run_marked(fd, stage_fd, m, marker_path, st.st_size, false);
    if (!written.ok()) return done(std::move(written));
    (void)unlink(m.stage.c_str());
    MailResult said;
    said.note(CATMSG(24208), real.c_str());
    return done({true, std::move(said)});
}

void sweep_stages_beside(const std::string& path) {
    const std::string real = resolved(path);
    const std::string dir = path_dirname(real);
    const std::string prefix = ".ov-" + base_of(real) + ".";
    std::optional<std::pair<Marker, std::string>> pending = find_marker(real, false);
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> gone;
    while (const dirent* e = readdir(d)) {
        const std::string_view name = e->d_name;
        if (!name.starts_with(prefix) || name.ends_with(".rewrite")) continue;
        const std::optional<FileOwner> owner = owner_of_tag(name);
        if (owner && owner_gone(*owner)) gone.push_back(dir + "/" + std::string(name));
    }
    closedir(d);
    for (const std::string& file : gone) {
        if (pending && pending->first.stage == file) continue;
        struct stat st {};
        if (lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
            (void)unlink(file.c_str());
    }
}

void sweep_private_leftovers() {
    const std::string dir = private_tmp_path();
    std::vector<Marker> markers;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string_view name = e->d_name;
            if (!name.starts_with("ovrw-") || !name.ends_with(".rewrite")) continue;
            if (std::optional<Marker> m = read_marker(dir + "/" + std::string(name)))
                markers.push_back(std::move(*m));
        }
        closedir(d);
    }
    for (const Marker& m : markers) {
        MailValue<MailboxLock> lock =
            mbox_lock_acquire(m.folder, MboxLockKind::Write, std::chrono::milliseconds(0));
        if (!lock.ok()) continue;  // in use: its next open finishes it
        MailValue<bool> finished = finish_rewrite(m.folder, lock->fd());
        (void)mail_report(finished.take_result());
    }
    const std::set<std::string> named = private_marker_stages();
    (void)sweep_tmp_dir(dir, [&](const std::string& path) { return named.count(path) > 0; });
}
