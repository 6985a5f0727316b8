/*
 * Keeps two small text files per maildrop: the ids already fetched, and a note of an append in
 * progress. Around an append, pending_save has to run before the in-box is written, and seen_save
 * before pending_clear. A later seen_settle can then compare the note with the real in-box bytes
 * and finish or undo the work. Both files are written through replace_file, so a reader sees the
 * old content or the new, not a mixture. Nothing is held in globals: state is in the caller's
 * SeenRecord and on disk.
 */
#include "custom/pop_seen.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/md5.h"
#include "general/report.h"
#include "msgs/folder/mbox_append.h"

namespace {

// An empty variable counts as unset, and XDG_CONFIG_HOME counts only when it is absolute. With no
// HOME the result is "//.config/orvex", which names the same place as "/.config/orvex".
std::string windows_dir() {
    if (const char* w = std::getenv("ORVEX_WINDIR"); w && *w) return w;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
        return std::string(x) + "/orvex";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/") + "/.config/orvex";
}

// Appends to `out` without clearing it, so callers can build a name in steps. Because "/", "@" and
// "%" are escaped themselves, a user name cannot add a directory level or imitate the "@"
// separator: "a/b@c" becomes "a%2Fb%40c".
void escape_name(std::string_view name, std::string& out) {
    static const char hex[] = "0123456789ABCDEF";
    for (char c : name) {
        // Unsigned, because a negative char shifted right would index before the start of `hex`.
        auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
            c == '.' || c == '-' || c == '_') {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
}

std::string to_hex(std::string_view bytes) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        auto u = static_cast<unsigned char>(c);
        out += hex[u >> 4];
        out += hex[u & 15];
    }
    return out;
}

// Reads back what to_hex wrote, so only lower-case digits count. One bad digit makes the whole
// result empty.
std::string from_hex(std::string_view text) {
    std::string out;
    auto val = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = val(text[i]), lo = val(text[i + 1]);
        if (hi < 0 || lo < 0) return {};
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

// An id must be 1 to 70 bytes from 0x21 to 0x7e. Without blanks or line ends it fits both on a
// line of the record and as a blank-separated field of the note. Bytes above 0x7f fail whether
// char is signed (below 0x21) or unsigned (above 0x7e).
bool valid_uid(std::string_view uid) {
    if (uid.empty() || uid.size() > 70) return false;
    for (char c : uid)
        if (c < 0x21 || c > 0x7e) return false;
    return true;
}

MailResult write_failure(const std::string& path, int err) {
    return mail_failure(MailCode::system, err, MSG_SYS_ERROR, CATMSG(11539), path.c_str());
}

// Makes the directories of `path` (mode 0700) as far as they are missing.
void make_parents(const std::string& path) {
    // Starts after the leading slash: "/a/b/c" makes "/a", then "/a/b". Results are ignored since
    // an existing directory is the usual case; a real failure shows when the temporary file is
    // created.
    for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        (void)::mkdir(path.substr(0, at).c_str(), 0700);
}

// Replaces `path` by `content`: a new file beside it, synced, renamed over
// it, and the directory synced.
MailResult replace_file(const std::string& path, std::string_view content) {
    make_parents(path);
    // The owner in the name lets a later start remove what a killed
    // rewrite left.
    const std::string tag = "." + owner_tag();
    // In the same directory, so the rename stays within one file system. The tag follows the X's,
    // hence its length is passed as the suffix length. The name contains ".uidl.", which
    // seen_sweep looks for.
    std::string tmp = path + ".XXXXXX" + tag;
    int fd = ::mkostemps(tmp.data(), static_cast<int>(tag.size()), O_CLOEXEC);
    if (fd < 0) return write_failure(path, errno);
    std::size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no errno and would loop forever, so it is reported as EIO.
        if (n <= 0) {
            int err = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(tmp.c_str());
            return write_failure(path, err);
        }
        done += static_cast<std::size_t>(n);
    }
    // The data must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        // Saved first, as unlink may change errno.
        int err = errno;
        ::unlink(tmp.c_str());
        return write_failure(path, err);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return write_failure(path, err);
    }
    std::string dir = path.substr(0, path.rfind('/'));
    int dfd = ::open(dir.empty() ? "/" : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

// Hands errno back in `err` so that seen_load can tell a missing file from an unreadable one. On
// failure `out` may already hold part of the content.
bool read_file(const std::string& path, std::string& out, int& err) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return false;
    }
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errno;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

std::string pending_path(const SeenRecord& r) {
    return r.path + ".pending";
}

// Expects a header such as "append 5000 66 1234" (start, device, inode), then four fields per
// message. On false, `p` may be partly filled.
bool parse_pending(const std::string& text, PendingAppend& p) {
    std::istringstream in(text);
    std::string magic;
    long long start = 0;
    unsigned long long dev = 0, ino = 0;
    if (!(in >> magic >> start >> dev >> ino) || magic != "append" || start < 0) return false;
    p.start = start;
    p.dev = static_cast<dev_t>(dev);
    p.ino = static_cast<ino_t>(ino);
    std::string uid, digest, head;
    long long len = 0;
    while (in >> uid >> len >> digest >> head) {
        if (!valid_uid(uid) || len <= 0) return false;
        // "-" stands for an empty head: `>>` skips blanks, so an empty field would shift the ones
        // after it.
        std::string h = head == "-" ? std::string() : from_hex(head);
        p.messages.push_back(PendingMessage{uid, len, digest, h});
    }
    // Running out of text is the normal end. A length such as "abc" stops the loop earlier, and
    // the note is rejected.
    return in.eof();
}

// False also when the file ends before `n` bytes are read.
bool pread_all(int fd, int64_t at, std::size_t n, std::string& out) {
    out.resize(n);
    std::size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(fd, out.data() + done, n - done, static_cast<off_t>(at + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += static_cast<std::size_t>(r);
    }
    return true;
}

}  // namespace

std::string seen_record_path(std::string_view host, int port, std::string_view user) {
    std::string name;
    escape_name(user, name);
    name += '@';
    escape_name(host, name);
    name += '_' + std::to_string(port) + ".uidl";
    return windows_dir() + "/pop/" + name;
}

std::string seen_server_path(std::string_view server, std::string_view user) {
    std::string name;
    escape_name(user, name);
    name += '@';
    escape_name(server, name);
    name += ".uidl";
    return windows_dir() + "/pop/" + name;
}

std::string seen_server_of(const std::string& peer_address, std::string_view host) {
    if (!peer_address.empty()) return peer_address;
    std::string name(host);
    // The cast is needed: tolower is undefined for negative values other than EOF.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

MailResult seen_adopt(SeenRecord& record, const std::string& older, const std::string& inbox) {
    struct stat st {};
    // With equal paths, the unlink at the end would delete the record just saved.
    if (older == record.path || ::lstat(older.c_str(), &st) != 0) return {};
    MailValue<SeenRecord> loaded = seen_load(older);
    if (!loaded.ok()) return loaded.take_result();
    SeenRecord old = std::move(loaded.value());
    // Settled before the merge, so ids proven by the older note are in `old.uids` when they are
    // copied.
    MailResult settled = seen_settle(old, inbox);
    if (!settled.ok()) return settled;
    record.uids.insert(old.uids.begin(), old.uids.end());
    MailResult saved = seen_save(record);
    if (!saved.ok()) return saved;
    (void)::unlink(older.c_str());
    return {};
}

int seen_sweep() {
    const std::string dir = windows_dir() + "/pop";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    // Collected first and removed after closedir, so the directory does not change while it is
    // being read.
    std::vector<std::string> gone;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name.find(".uidl.") == std::string_view::npos) continue;
        const std::optional<FileOwner> owner = owner_of_tag(name);
        if (owner && owner_gone(*owner)) gone.push_back(dir + "/" + std::string(name));
    }
    ::closedir(d);
    int removed = 0;
    for (const std::string& path : gone) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

MailValue<SeenRecord> seen_load(const std::string& path) {
    SeenRecord r;
    r.path = path;
    std::string text;
    int err = 0;
    if (!read_file(path, text, err)) {
        if (err == ENOENT) return r;
        return mail_failure(MailCode::system, err, MSG_SYS_ERROR, CATMSG(11540), path.c_str());
    }
    bool damaged = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        // The unfinished tail is not taken as an id even if it looks valid: "abc" could be the
        // start of "abcdef".
        if (nl == std::string::npos) {
            damaged = true;  // a record is always written whole, ending in a line end
            break;
        }
        std::string_view line(text.data() + pos, nl - pos);
        pos = nl + 1;
        if (line.empty() || line[0] == '#') continue;
        if (valid_uid(line))
            r.uids.emplace(line);
        else
            damaged = true;
    }
    if (damaged)
        return MailValue<SeenRecord>(
            std::move(r),
            mail_failure(MailCode::partial, 0, MSG_WARNING, CATMSG(11540), path.c_str())
                .as_warning());
    return r;
}

// The set has no order, so lines may move between saves; seen_load does not depend on their order.
MailResult seen_save(const SeenRecord& r) {
    std::string text = "# The messages fetched from this POP maildrop, by their unique ids.\n";
    for (const std::string& uid : r.uids) {
        text += uid;
        text += '\n';
    }
    return replace_file(r.path, text);
}

PendingMessage pending_message(std::string uid, std::string_view bytes) {
    return PendingMessage{std::move(uid), static_cast<int64_t>(bytes.size()), md5_hex(bytes),
                          std::string(bytes.substr(0, pending_head_bytes))};
}

MailResult pending_save(const SeenRecord& r, const PendingAppend& p) {
    std::string text = "append " + std::to_string(p.start) + " " +
                       std::to_string(static_cast<unsigned long long>(p.dev)) + " " +
                       std::to_string(static_cast<unsigned long long>(p.ino)) + "\n";
    for (const PendingMessage& m : p.messages)
        text += m.uid + " " + std::to_string(m.length) + " " + m.digest + " " +
                (m.head.empty() ? std::string("-") : to_hex(m.head)) + "\n";
    return replace_file(pending_path(r), text);
}

void pending_clear(const SeenRecord& r) {
    (void)::unlink(pending_path(r).c_str());
}

// Example: start 5000, messages of 300 and 200 bytes, in-box size 5350. The first matches its
// digest at 5000 and its id joins. The second would need 5500, so the 50 bytes left are compared
// with its head and, if equal, the file is cut to 5300.
MailResult seen_settle(SeenRecord& record, const std::string& inbox) {
    std::string text;
    int err = 0;
    if (!read_file(pending_path(record), text, err)) return {};
    PendingAppend p;
    if (!parse_pending(text, p)) {
        pending_clear(record);
        return mail_failure(MailCode::partial, 0, MSG_WARNING, CATMSG(11540),
                            pending_path(record).c_str())
            .as_warning();
    }
    MailValue<std::unique_ptr<AppendFile>> opened = append_open(inbox, AppendMode::Append);
    if (!opened.ok()) return opened.take_result();
    std::unique_ptr<AppendFile> f = std::move(opened.value());
    const int fd = f->lock->fd();
    struct stat st {};
    MailResult result;
    // If the in-box was replaced by another file, the noted offsets mean nothing: no id is added
    // and nothing is cut, but the note still goes.
    if (::fstat(fd, &st) == 0 && st.st_dev == p.dev && st.st_ino == p.ino) {
        int64_t pos = p.start;
        for (std::size_t i = 0; i < p.messages.size(); ++i) {
            const PendingMessage& m = p.messages[i];
            std::string bytes;
            // The size check comes first, so a wrong length in the note does not make pread_all
            // allocate that much.
            if (pos + m.length <= st.st_size &&
                pread_all(fd, pos, static_cast<std::size_t>(m.length), bytes) &&
                md5_hex(bytes) == m.digest) {
                record.uids.insert(m.uid);
                pos += m.length;
                continue;
            }
            // Not there whole: cut off what is only the start of its bytes.
            const int64_t tail = st.st_size - pos;
            std::string got;
            const auto look = static_cast<std::size_t>(
                std::min<int64_t>(tail, static_cast<int64_t>(m.head.size())));
            // A tail as long as the message or longer is not an interrupted write of it and stays.
            // The truncation is the last operand, so it runs only when all the tests hold. A
            // negative tail, from an in-box that shrank, stops at the first test before `look` is
            // used.
            if (tail > 0 && tail < m.length && pread_all(fd, pos, look, got) &&
                m.head.compare(0, look, got) == 0 && ::ftruncate(fd, pos) != 0)
                result = write_failure(inbox, errno);
            // Each position builds on the message before, so nothing after a gap can be located.
            break;
        }
    }
    // Failures here or in the cut return before the save, leaving the note for another attempt.
    MailResult closed = append_close(std::move(f), true);
    if (!closed.ok()) return closed;
    if (!result.ok()) return result;
    // Saved before the note goes: if killed in between, the next run finds the same bytes and
    // inserts the same ids again, which changes nothing.
    MailResult saved = seen_save(record);
    if (!saved.ok()) return saved;
    pending_clear(record);
    return {};
}
