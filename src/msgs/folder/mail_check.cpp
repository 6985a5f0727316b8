#include "msgs/folder/mail_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "general/report.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_keep.h"
#include "msgs/folder/folder_load.h"
#include "msgs/folder/folder_prompt.h"
#include "msgs/folder/folder_rewrite.h"
#include "msgs/folder/mbox_lock.h"
#include "msgs/folder/folder_state.h"
#include "msgs/mime/mail_result.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/paths.h"

namespace {

// What the file holds now, against what was loaded from it.
enum class FileChange { none, missing, appended, rewritten };

// The status bits a user gives a message, carried over a reload.
constexpr uint32_t kept_status = SAVED | REPLIED | FORWARDED | PRINTED | DELETED | PRESERVED |
                                 UNREAD | OLD | UPDATE | HIDDEN | UNHIDDEN | ARRIVED;

bool word_in(const char* list, std::string_view word) {
    if (!list) return false;
    std::string_view rest(list);
    while (!rest.empty()) {
        const size_t start = rest.find_first_not_of(" \t,");
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        const size_t end = rest.find_first_of(" \t,");
        const std::string_view w = rest.substr(0, end);
        if (w.size() == word.size() && strncasecmp(w.data(), word.data(), w.size()) == 0) return true;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end);
    }
    return false;
}

bool quiet_newmail() { return word_in(get_var("quiet"), "newmail"); }

// The line of the file that begins at `offset` (all of it, however long),
// with its line end when it has one.
std::string line_at(int fd, int64_t offset) {
    std::string line;
    char buf[4096];
    for (;;) {
        const ssize_t n = pread(fd, buf, sizeof buf, offset + static_cast<int64_t>(line.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const void* nl = memchr(buf, '\n', static_cast<size_t>(n));
        if (nl) {
            line.append(buf, static_cast<size_t>(static_cast<const char*>(nl) - buf) + 1);
            break;
        }
        line.append(buf, static_cast<size_t>(n));
    }
    return line;
}

std::string read_bytes(int fd, int64_t from, int64_t count) {
    std::string out(static_cast<size_t>(count), '\0');
    size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = pread(fd, out.data() + got, out.size() - got, from + static_cast<int64_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    return out;
}

// Whether the bytes of `path` from `offset` on are a continuation of what
// was loaded: the offset begins a line, and that line separates messages.
bool separator_at(const std::string& path, int64_t offset, uint32_t kind) {
    if (offset == 0) return true;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char before = 0;
    bool ok = pread(fd, &before, 1, offset - 1) == 1 && before == '\n';
    if (ok) {
        const std::string line = line_at(fd, offset);
        if (kind == FK_DELIMITED) ok = line.starts_with(msg_separator);
        else ok = may_be_from_line(line, FK_STANDARD) && is_from_line(line, FK_STANDARD).has_value();
    }
    close(fd);
    return ok;
}

int64_t read_to(const msg_folder& f) {
    return f.mf_msgs.empty() ? 0 : f.mf_msgs[static_cast<size_t>(f.mf_group.msg_cnt)].m_offset;
}

// How many bytes before the end of what was read are compared.
constexpr int64_t tail_bytes = 1024;


// What the last load or write-back of `f` noted before `end`, when it was
// noted for the file `st` describes.
const LoadedEnd* noted_end(const msg_folder& f, const struct stat& st, int64_t end) {
    const MailCheckState& mc = mail_check_state();
    auto it = mc.loaded_ends.find(&f);
    if (it == mc.loaded_ends.end() || it->second.end != end || it->second.dev != st.st_dev ||
        it->second.ino != st.st_ino)
        return nullptr;
    return &it->second;
}

// The bytes the file should hold before `end`: those noted after the last
// load or write, else (right after the folder was opened) the end of the
// last message when it lives in the private file, which holds the file's
// bytes there.
std::optional<std::string> expected_tail(const msg_folder& f, const struct stat& st, int64_t end) {
    if (const LoadedEnd* noted = noted_end(f, st, end)) return noted->tail;
    // The folder file itself proves nothing: only a message that lives in
    // the private file is a second witness of its bytes.
    if (f.mf_tmpname.empty() || f.mf_group.msg_cnt == 0) return std::nullopt;
    const msg_rec& last = f.mf_msgs[static_cast<size_t>(f.mf_group.msg_cnt - 1)];
    if (!(last.m_flags & IN_PRIVATE) || msg_fd(f, last) < 0) return std::nullopt;
    const int64_t n = std::min({tail_bytes, last.m_size, end});
    return read_bytes(msg_fd(f, last), last.m_offset + last.m_size - n, n);
}

// Whether the file still holds, just before `end`, what was read there.
bool tail_matches(const msg_folder& f, const struct stat& st, int64_t end) {
    if (f.mf_flags & MF_READONLY) return true;  // read in place: nothing to compare with
    const std::optional<std::string> want = expected_tail(f, st, end);
    if (!want) return false;
    const int fd = open(f.mf_name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool same = read_bytes(fd, end - static_cast<int64_t>(want->size()),
                                 static_cast<int64_t>(want->size())) == *want;
    close(fd);
    return same;
}

FileChange judge_file(const msg_folder& f, struct stat& st) {
    if (stat(f.mf_name.c_str(), &st) != 0) return FileChange::missing;
    if (!stamp_differs(f.mf_stamp, st)) return FileChange::none;
    if (f.mf_stamp.size >= 0 && (st.st_dev != f.mf_stamp.dev || st.st_ino != f.mf_stamp.ino))
        return FileChange::rewritten;
    const int64_t done = read_to(f);
    if (st.st_size <= done) return FileChange::rewritten;
    if (f.mf_group.msg_cnt == 0 && done == 0) return FileChange::appended;
    if (f.mf_type == FK_DELIMITED && f.mf_group.msg_cnt > 0 &&
        msg_fd(f, f.mf_msgs[static_cast<size_t>(f.mf_group.msg_cnt - 1)]) >= 0) {
        // The last message must have been closed: a delimiter line after
        // it would otherwise be its end, not the start of new mail.
        const msg_rec& last = f.mf_msgs[static_cast<size_t>(f.mf_group.msg_cnt - 1)];
        const std::string closing = "\n" + std::string(msg_separator);
        const int64_t n = static_cast<int64_t>(closing.size());
        if (last.m_size < n + 4 ||
            read_bytes(msg_fd(f, last), last.m_offset + last.m_size - n, n) != closing)
            return FileChange::rewritten;
    }
    return separator_at(f.mf_name, done, f.mf_type) && tail_matches(f, st, done) ? FileChange::appended
                                                                                 : FileChange::rewritten;
}

std::string status_key(const msg_rec& m) {
    if (!m.m_msgid.empty()) return m.m_msgid;
    return std::string("\1") + m.m_date_recv + "\1" + m.m_date_sent;
}

// Reads the current folder again from the start of its file; every message
// found again keeps the status it had.  What the load met, as warnings.
MailResult reload_keeping_status(msg_folder& f) {
    struct Kept {
        uint32_t flags;
        uint32_t pri;
    };
    std::unordered_map<std::string, std::deque<Kept>> kept;
    std::string current_key;
    for (int i = 0; i < f.mf_group.msg_cnt; ++i) {
        const msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
        kept[status_key(m)].push_back({m.m_flags & kept_status, m.m_pri});
        if (i == f.mf_group.mg_current) current_key = status_key(m);
    }
    const uint32_t needs_update = f.mf_flags & MF_NEEDS_UPDATE;
    // What lives only in the private file (merged, edited) goes aside
    // before the records that name it are dropped.
    // A failure to keep them is shown; the reload goes on either way.
    MailResult said = keep_copy_only_messages(f).take_result().as_warning();
    discard_folder_copy();
    f.mf_flags &= ~(MF_LOAD_ERRORS | MF_INDEX);
    const uint32_t kind = test_folder(f.mf_name);
    if (kind == FK_STANDARD || kind == FK_DELIMITED || kind == FK_HEADERS_FIRST || kind == FK_EMPTY)
        f.mf_type = kind;
    MailResult loaded;
    if (kind != FK_MISSING && kind != FK_EMPTY) loaded = load_folder(f, f.mf_name, LOAD_FOLDER, 0, nullptr);
    if (!loaded.ok()) f.mf_flags |= MF_LOAD_ERRORS;
    int current = -1;
    for (int i = 0; i < f.mf_group.msg_cnt; ++i) {
        msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
        const std::string key = status_key(m);
        auto it = kept.find(key);
        if (it == kept.end() || it->second.empty()) continue;
        m.m_flags = (m.m_flags & ~kept_status) | it->second.front().flags;
        m.m_pri = it->second.front().pri;
        it->second.pop_front();
        if (current < 0 && key == current_key) current = i;
    }
    if (current < 0 && f.mf_group.msg_cnt > 0) current = 0;
    f.mf_group.mg_current = current;
    f.mf_flags |= needs_update;
    f.newest_msg = -1;
    return std::move(said.add(std::move(loaded.as_warning())));
}

}  // namespace

void note_loaded_end(const msg_folder& f, int given) {
    MailCheckState& mc = mail_check_state();
    mc.loaded_ends.erase(&f);
    if (f.mf_name.empty() || f.mf_msgs.empty() || is_dir_kind(f.mf_type)) return;
    const int fd = given >= 0 ? given : open(f.mf_name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    LoadedEnd noted;
    noted.end = read_to(f);
    const int64_t n = std::min(tail_bytes, noted.end);
    noted.tail = read_bytes(fd, noted.end - n, n);
    struct stat st {};
    // Only bytes of the very file that was loaded or written count.
    if (fstat(fd, &st) == 0 && !stamp_differs(f.mf_stamp, st) && static_cast<int64_t>(noted.tail.size()) == n) {
        noted.dev = st.st_dev;
        noted.ino = st.st_ino;
        mc.loaded_ends[&f] = std::move(noted);
    }
    if (given < 0) close(fd);
}

bool folder_read_valid(const msg_folder& f, const msg_rec& msg) {
    if ((msg.m_flags & IN_PRIVATE) || (f.mf_flags & (MF_READONLY | MF_PRESERVED_COPY)) ||
        f.mf_tmpname.empty() || f.mf_stamp.size < 0 || is_dir_kind(f.mf_type))
        return true;
    if (f.mf_stale) return false;
    struct stat st {};
    // A descriptor that cannot be examined fails its reads on its own.
    if (f.mf_fd < 0 || fstat(f.mf_fd, &st) != 0) return true;
    if (!stamp_differs(f.mf_stamp, st) || !stamp_differs(f.mf_seen, st)) return true;
    const bool same_file = st.st_dev == f.mf_stamp.dev && st.st_ino == f.mf_stamp.ino;
    const bool same_bytes = st.st_size == f.mf_stamp.size &&
                            st.st_mtim.tv_sec == f.mf_stamp.mtime.tv_sec &&
                            st.st_mtim.tv_nsec == f.mf_stamp.mtime.tv_nsec;
    bool held = false;
    if (same_file && same_bytes && st.st_nlink == 0) {
        // Removed (or replaced by a rename): no program can open it by
        // name any more, and its bytes are the loaded ones.
        held = true;
    } else if (same_file && st.st_size > f.mf_stamp.size) {
        // Grown: mail appended, when the bytes before the point the folder
        // was read to are still the ones noted there.
        const int64_t end = read_to(f);
        const LoadedEnd* noted = noted_end(f, st, end);
        held = noted && end <= f.mf_stamp.size &&
               read_bytes(f.mf_fd, end - static_cast<int64_t>(noted->tail.size()),
                          static_cast<int64_t>(noted->tail.size())) == noted->tail;
    }
    if (held) {
        f.mf_seen = {st.st_size, st.st_mtim, st.st_dev, st.st_ino, st.st_ctim};
        return true;
    }
    f.mf_stale = true;
    error_message(MSG_ERROR, CATMSG(24364), folder_display_name(f.mf_name).c_str());
    return false;
}

bool stamp_differs(const FileStamp& stamp, const struct stat& st) {
    return stamp.size < 0 || stamp.size != st.st_size || stamp.mtime.tv_sec != st.st_mtim.tv_sec ||
           stamp.mtime.tv_nsec != st.st_mtim.tv_nsec || stamp.dev != st.st_dev || stamp.ino != st.st_ino ||
           stamp.ctime.tv_sec != st.st_ctim.tv_sec || stamp.ctime.tv_nsec != st.st_ctim.tv_nsec;
}

bool is_spool_folder(const msg_folder& folder) {
    if (&folder == &folder_state().spool_folder) return true;
    const std::optional<std::string>& mailbox = init_state().mailbox_path;
    return mailbox && !folder.mf_name.empty() && *mailbox == folder.mf_name;
}

MailValue<bool> folder_has_changed(const std::string& path, bool check_spool) {
    const msg_folder& f = current_folder();
    const std::optional<std::string>& mailbox = init_state().mailbox_path;
    if (check_spool && mailbox && *mailbox != path) {
        struct stat sst {};
        mail_check_state().spool_seen_size = stat(mailbox->c_str(), &sst) == 0 ? sst.st_size : 0;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT) return false;
        const bool spool = mailbox && *mailbox == path;
        return mail_failure(MailCode::system, err, MSG_SYS_ERROR,
                            spool ? CATMSG(24209) : CATMSG(24210), path.c_str());
    }
    return stamp_differs(f.mf_stamp, st);
}

void discard_folder_copy() {
    msg_folder& f = current_folder();
    reset_msg_array();
    close_folder_files(f);
    f.mf_stale = false;
    if (!f.mf_tmpname.empty()) {
        const int fd = open(f.mf_tmpname.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) close(fd);
    }
    f.mf_csize = 0;
    f.mf_stamp = FileStamp{};
}

MailValue<bool> load_new_mail(bool during_update) {
    msg_folder& f = current_folder();
    const bool unchanged = during_update;
    if (f.mf_name.empty()) return unchanged;
    if (f.newest_msg < 0) f.newest_msg = f.mf_group.msg_cnt;
    if (f.mf_flags & (MF_PRESERVED_COPY | MF_LOAD_ERRORS)) return unchanged;
    MailCheckState& mc = mail_check_state();
    const bool spool = is_spool_folder(f);
    bool result = unchanged;
    // What the loads met: the check goes on past it.
    MailResult said;

    if (is_dir_kind(f.mf_type)) {
        const int first = f.mf_group.msg_cnt;
        MailResult loaded = load_folder(f, f.mf_name, LOAD_FOLDER, 0, nullptr);
        const bool whole = loaded.ok();
        said.add(std::move(loaded.as_warning()));
        if (!whole && f.mf_group.msg_cnt == first) return {unchanged, std::move(said)};
        for (int i = first; i < f.mf_group.msg_cnt; ++i) f.mf_msgs[static_cast<size_t>(i)].m_flags |= ARRIVED;
        if (f.mf_group.msg_cnt > first) {
            f.mf_flags |= MF_NEW_MAIL;
            result = true;
            gui_new_msgs(f, first);
            gui_update_folder(f, FOLDER_UPDATE_COUNT | FOLDER_UPDATE_MAIL);
        }
        return {result, std::move(said)};
    }

    // A rewrite of the file left under way (a write-back of ours that failed
    // part way) is finished first; the file is then read again.
    bool finished = false;
    if (!(f.mf_flags & MF_READONLY) && rewrite_pending(f.mf_name)) {
        MailValue<MailboxLock> w = mbox_lock_acquire(f.mf_name, MboxLockKind::Write);
        if (w.ok()) {
            MailValue<bool> done = finish_rewrite(f.mf_name, w->fd());
            finished = done.ok() && done.value();
            said.add(std::move(done.take_result().as_warning()));
        }
    }
    struct stat st {};
    FileChange change = judge_file(f, st);
    if (finished) change = FileChange::rewritten;
    // A read found the loaded bytes gone: whatever the file holds now, it
    // is read again from its start.
    if (f.mf_stale && change == FileChange::appended) change = FileChange::rewritten;
    if (change == FileChange::none || change == FileChange::missing) return unchanged;
    if (change == FileChange::appended) {
        const int first = f.mf_group.msg_cnt;
        MailResult loaded = load_folder(f, f.mf_name, LOAD_FOLDER, 0, nullptr);
        const bool whole = loaded.ok();
        const bool partial = loaded.code() == MailCode::partial;
        said.add(std::move(loaded.as_warning()));
        // The file the loader locked must be the one judged above.
        const bool same_file = f.mf_stamp.dev == st.st_dev && f.mf_stamp.ino == st.st_ino;
        if ((!whole && !partial) || (partial && spool && during_update)) {
            f.newest_msg = -1;
            f.mf_flags |= MF_LOAD_ERRORS;
            return {unchanged, std::move(said)};
        }
        if (partial || !same_file) {
            if (partial) said.note(CATMSG(24361), folder_display_name(f.mf_name).c_str());
            change = FileChange::rewritten;
        } else {
            for (int i = first; i < f.mf_group.msg_cnt; ++i)
                f.mf_msgs[static_cast<size_t>(i)].m_flags |= ARRIVED;
            if (f.mf_group.mg_current < 0 && f.mf_group.msg_cnt > first) f.mf_group.mg_current = first;
            if (f.mf_group.msg_cnt > first) {
                f.mf_flags |= MF_NEW_MAIL;
                gui_new_msgs(f, first);
                gui_update_folder(f, FOLDER_UPDATE_COUNT | FOLDER_UPDATE_MAIL);
            }
            result = true;
        }
    }
    if (change == FileChange::rewritten) {
        print(CATMSG(24360), folder_display_name(f.mf_name).c_str());
        said.add(reload_keeping_status(f));
        result = true;
        // Read again from its start, the folder is new to the front end as
        // an opened one is: every message may have moved.
        gui_folder_opened(f);
        gui_update_folder(f, FOLDER_UPDATE_COUNT);
    }

    f.mf_csize = read_to(f);
    note_loaded_end(f);
    if (spool) {
        mc.spool_seen_size = f.mf_csize;
        if (mc.spool_seen_size != mc.last_spool_size) f.mf_flags |= MF_NEW_MAIL;
    } else if (mc.spool_seen_size > mc.last_spool_size && mc.last_spool_size >= 0) {
        f.mf_flags |= MF_NEW_MAIL;
    }
    if (f.mf_group.msg_cnt > 0 && f.mf_group.mg_current < 0) f.mf_group.mg_current = 0;
    if (during_update && mc.spool_seen_size >= 0 && mc.spool_seen_size != mc.last_spool_size)
        mc.last_spool_size = mc.spool_seen_size;
    return {result, std::move(said)};
}

int report_new_mail() {
    msg_folder& f = current_folder();
    const int count = f.mf_group.msg_cnt;
    if (count < f.newest_msg) {
        f.newest_msg = count;
        if (gui_on_terminal()) print_folder_status(true);
        return 0;
    }
    if (f.newest_msg == count) return 1;
    if (f.newest_msg < 0) {
        f.newest_msg = count;
        return 1;
    }
    const int first = f.newest_msg + 1;
    f.newest_msg = count;
    const std::string name = folder_display_name(f.mf_name);
    if (!quiet_newmail()) {
        std::string text = static_format(CATMSG(24362), name.c_str());
        if (first == count) text += ":\n";
        else text += static_format(CATMSG(24363), first, count);
        print("%s", text.c_str());
    }
    if (first == count) print_status_text(CATMSG(24394), name.c_str(), first);
    else print_status_text(CATMSG(24395), name.c_str(), first, count);
    return 1;
}

MailValue<int> check_new_mail() {
    if (ov_engine().engine_flags & EF_NO_REFRESH) return 0;
    msg_folder& f = current_folder();
    MailCheckState& mc = mail_check_state();
    const bool spool_current = is_spool_folder(f);
    int result = 0;
    bool spool_changed = false;
    MailResult said;
    bool changed = false;
    if ((f.mf_flags & MF_IN_USE) && !f.mf_name.empty()) {
        MailValue<bool> judged = folder_has_changed(f.mf_name, true);
        changed = judged.ok() && judged.value();
        said.add(std::move(judged.result().as_warning()));
    }
    if (changed) {
        MailValue<bool> loaded = load_new_mail(false);
        const bool any = loaded.value();
        said.add(loaded.take_result());
        if (any) result = report_new_mail();
        if (spool_current) spool_changed = true;
    }
    if (spool_current) mc.spool_seen_size = f.mf_csize;
    if (mc.last_spool_size >= 0 && !spool_current && mc.spool_seen_size != mc.last_spool_size) {
        msg_folder& spool = folder_state().spool_folder;
        if (spool.mf_flags & MF_IN_USE) spool.mf_flags |= MF_NEW_MAIL;
        if (mc.spool_seen_size > mc.last_spool_size && !quiet_newmail()) print("%s", CATMSG(24367));
        spool_changed = true;
    }
    if (mc.spool_seen_size >= 0) mc.last_spool_size = mc.spool_seen_size;
    return {spool_changed && !spool_current ? -1 : result, std::move(said)};
}

std::string spool_display_name() {
    const char* name = get_var("mailbox_name");
    if (!name || !*name) return CATMSG(24211);
    std::string out;
    for (const char* p = name; *p; ++p) {
        if (*p == '%' && p[1] == 'n') {
            out += init_state().login_name;
            ++p;
        } else if (*p == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

std::string folder_display_name(const std::string& path) {
    const std::optional<std::string>& mailbox = init_state().mailbox_path;
    if (mailbox && *mailbox == path) return spool_display_name();
    return abbrev_path(path);
}
