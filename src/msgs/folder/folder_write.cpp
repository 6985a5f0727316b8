#include "msgs/folder/folder_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include "compat/pathname.h"
#include "compat/tempfile.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "msgs/folder/copy_msg.h"
#include "msgs/folder/copy_opts.h"
#include "msgs/folder/folder_index.h"
#include "msgs/folder/folder_load.h"
#include "msgs/folder/folder_rewrite.h"
#include "msgs/folder/folder_source.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/hcache.h"
#include "msgs/folder/msg_group.h"
#include "msgs/folder/mail_check.h"
#include "msgs/folder/mbox_lock.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/mail_result.h"
#include "msgs/mime/mime_params.h"
#include "shell/ask.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/paths.h"

namespace {

// How often a file that keeps changing under us is read again before the
// update gives up.
constexpr int max_rounds = 5;

bool var_set(const char* name) { return get_var(name) != nullptr; }

bool stdin_is_terminal() { return !(ov_engine().engine_flags & EF_NOT_TTY); }

int64_t read_to(const msg_folder& f) {
    return f.mf_msgs[static_cast<size_t>(f.mf_group.msg_cnt)].m_offset;
}

// Whether some message of `f` lives only in its private file.
bool has_private_messages(const msg_folder& f) {
    for (int i = 0; i < f.mf_group.msg_cnt; ++i)
        if (f.mf_msgs[static_cast<size_t>(i)].m_flags & IN_PRIVATE) return true;
    return false;
}

// Where the rest of the folder is, told after a failed write: the folder
// file is as it was, and what lives only in the private file is there.
MailResult& tell_where_messages_are(MailResult& failure, const msg_folder& f, bool is_spool) {
    if (!stdin_is_terminal()) return failure;
    if (!f.mf_tmpname.empty() && has_private_messages(f))
        failure.note(CATMSG(24158), f.mf_tmpname.c_str());
    return failure.note(CATMSG(24159), is_spool ? CATMSG(24160) : CATMSG(24161));
}

// Copies bytes [from, to) of `src` to `out`.
bool copy_range(int src, int64_t from, int64_t to, FILE* out) {
    std::unique_ptr<char[]> buf(new char[1 << 16]);
    while (from < to) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(to - from, 1 << 16));
        const ssize_t n = pread(src, buf.get(), want, from);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        if (std::fwrite(buf.get(), 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) return false;
        from += n;
    }
    return true;
}

bool set_times(int fd, struct timespec& when) {
    clock_gettime(CLOCK_REALTIME, &when);
    when.tv_sec -= 2;
    const struct timespec times[2] = {when, when};
    return futimens(fd, times) == 0;
}

void take_stamp(msg_folder& f, const struct stat& st) {
    f.mf_stamp.size = st.st_size;
    f.mf_stamp.mtime = st.st_mtim;
    f.mf_stamp.ctime = st.st_ctim;
    f.mf_stamp.dev = st.st_dev;
    f.mf_stamp.ino = st.st_ino;
}

// Takes the messages appended to the mbox file out again unless disarmed:
// after a failed write they are still in the folder.
struct MboxUndo {
    int fd = -1;
    off_t size = 0;
    ~MboxUndo() {
        if (fd < 0) return;
        (void)ftruncate(fd, size);
        (void)fsync(fd);
    }
};

// The mbox file read messages of the system mailbox move to; nothing when
// none can be had (said in `said`).
std::optional<std::string> mbox_path(MailResult& said) {
    ExpandedPath p = expand_path("&", IfMissing::accept);
    if (p.kind == PathKind::error && p.error == ENOENT) {
        // The directory of the mbox file is missing: make it.
        std::string error;
        if (std::optional<std::string> name = expand_prefix("&", error)) {
            if (make_dirs(*name, 0700, false) == 0) p = expand_path("&", IfMissing::accept);
        }
    }
    if (p.kind == PathKind::directory) {
        said.add(
            std::move(mail_failure(MailCode::refused, 0, MSG_WARNING, CATMSG(26641), p.text.c_str())
                          .as_warning()));
        return std::nullopt;
    }
    if (p.kind == PathKind::error) {
        said.add(
            std::move(mail_failure(MailCode::missing, 0, MSG_WARNING, CATMSG(24179), p.text.c_str())
                          .as_warning()));
        return std::nullopt;
    }
    return p.text;
}

// New mail first: a changed file is loaded before anything is written,
// and the user may be asked whether to go on.  A result to return, or
// nothing to go on writing; what the load met is added to `said` (and shown
// before a question that follows it).
std::optional<MailValue<FolderUpdate>> settle_new_mail(msg_folder& f, const char* text,
                                                       bool leaving, MailResult& said) {
    const bool errors = (f.mf_flags & MF_LOAD_ERRORS) != 0;
    bool changed = false;
    if (errors) {
        changed = (f.mf_flags & MF_NEEDS_UPDATE) != 0;
    } else {
        MailValue<bool> judged = folder_has_changed(f.mf_name, false);
        changed = judged.ok() && judged.value();
        said.add(std::move(judged.result().as_warning()));
    }
    if (!changed) return std::nullopt;
    if (!errors) {
        if (!(f.mf_flags & MF_NEEDS_UPDATE) && !text) return std::nullopt;
        MailValue<bool> loaded = load_new_mail(true);
        const bool go_on = loaded.value();
        said.add(loaded.take_result());
        if (!go_on) return std::nullopt;
    }
    if (!text || !stdin_is_terminal()) return std::nullopt;
    mail_show(said);
    if (!(f.mf_flags & MF_LOAD_ERRORS) && !report_new_mail()) return std::nullopt;
    if (f.mf_flags & MF_LOAD_ERRORS) {
        const int answer = ask_confirm(leaving ? 4 : 6, CATMSG(24168), abbrev_path(f.mf_name).c_str());
        if (answer == 2 && leaving) return FolderUpdate::written;
        if (answer != 1) return MailResult(MailCode::cancelled);
    } else {
        const int answer = ask_confirm(6, CATMSG(24169), folder_display_name(f.mf_name).c_str(), text);
        if (answer != 1) return MailResult(MailCode::cancelled);
    }
    f.mf_flags &= ~MF_LOAD_ERRORS;
    return std::nullopt;
}

// Nothing when the file changed under the lock and the update starts over.
std::optional<MailValue<FolderUpdate>> rewrite_folder(msg_folder& f, const char* text,
                                                      bool leaving);


// Writes bytes [from, to) of the folder's copy to `out` in the kernel where
// it can, after what the stream holds.
bool copy_run(int src, int64_t from, int64_t to, FILE* out) {
    if (from >= to) return true;
    if (std::fflush(out) != 0) return false;
    const int dst = fileno(out);
    off_t in = from;
    off_t out_at = lseek(dst, 0, SEEK_CUR);
    bool kernel = true;
    while (in < to) {
        if (kernel && out_at >= 0) {
            const off_t before = in;
            const size_t step = static_cast<size_t>(std::min<int64_t>(to - in, writeback_step));
            const ssize_t n = copy_file_range(src, &in, dst, nullptr, step, 0);
            if (n > 0) {
                start_writeback(dst, out_at, out_at + n);
                out_at += n;
                continue;
            }
            in = before;
        }
        const size_t want = static_cast<size_t>(std::min<int64_t>(to - in, 1 << 30));
        ssize_t n = kernel ? copy_file_range(src, &in, dst, nullptr, want, 0) : -1;
        if (n < 0 && kernel && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            kernel = false;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (!kernel) {
            char buf[1 << 16];
            n = pread(src, buf, std::min(want, sizeof buf), in);
            if (n > 0) {
                for (ssize_t done = 0; done < n;) {
                    const ssize_t w = write(dst, buf + done, static_cast<size_t>(n - done));
                    if (w < 0 && errno == EINTR) continue;
                    if (w <= 0) return false;
                    done += w;
                }
                in += n;
            }
        }
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
    }
    // The stream goes on after the bytes written beside it.
    return fseeko(out, 0, SEEK_END) == 0;
}

// What the file behind `mbox` (open for appending) needs before a message
// is appended: nothing when it is empty or ends with an empty line.
std::string_view mbox_separation(FILE* mbox) {
    if (std::fflush(mbox) != 0) return "\n\n";
    const int fd = fileno(mbox);
    struct stat st {};
    if (fstat(fd, &st) != 0) return "\n\n";
    if (st.st_size == 0) return "";
    char tail[2] = {0, 0};
    const int64_t k = std::min<int64_t>(st.st_size, 2);
    if (pread(fd, tail + 2 - k, static_cast<size_t>(k), st.st_size - k) != k) return "\n\n";
    if (tail[1] != '\n') return "\n\n";
    return tail[0] == '\n' || st.st_size == 1 ? "" : "\n";
}

}  // namespace

bool message_goes_as_is(const msg_rec& m, uint32_t flags) {
    if (m.m_flags & (ARRIVED | UPDATE)) return false;
    if (m.m_attach && mark_oversized_parts(m.m_attach.get(), 0)) return false;
    if ((m.m_flags & HAD_STATUS) && (m.m_flags & OLD)) return true;
    // New mail that stays new keeps no status lines: a message that had
    // none goes as it is when none are written for it.
    if ((m.m_flags & HAD_STATUS) || m.m_pri != 0 || !(flags & COPY_KEEP_NEW) ||
        (flags & (COPY_HEADERS_ONLY | COPY_ADD_STATUS | COPY_PRIORITY_ONLY)))
        return false;
    std::string lines;
    (void)status_header(m, flags, lines);
    return lines.empty() || lines == "\n";
}

MailResult write_messages(FILE* out, FILE* mbox, uint32_t flags, bool is_spool, WritePass& pass) {
    msg_folder& f = current_folder();
    const bool keep_saved = var_set("keepsave") || (!is_spool && !var_set("deletesave"));
    // A message that cannot be staged leaves the folder as it was: the
    // failure names the folder and says so.
    auto folder_failed = [&](int err) {
        return mail_failure(err == ENOSPC ? MailCode::no_space : MailCode::system, err,
                            MSG_SYS_ERROR, CATMSG(24201), abbrev_path(f.mf_name).c_str(),
                            is_spool ? CATMSG(24202) : CATMSG(24203));
    };
    // Every message ends with its line end and an empty line before the
    // next separator, wherever it stood before: what the message written
    // last to each file still needs is written before the next one.
    const bool mailbox = f.mf_type != FK_DELIMITED;
    std::string_view out_owes;
    std::string_view mbox_owes = mbox ? mbox_separation(mbox) : std::string_view();
    // Runs of messages that go as they are, copied in one piece from the
    // one file they lie in (the folder file or the private file).
    int run_fd = -1;
    int64_t run_from = 0;
    int64_t run_to = 0;
    auto flush_run = [&]() -> MailResult {
        const bool ok = copy_run(run_fd, run_from, run_to, out);
        run_from = run_to = 0;
        if (!ok) return folder_failed(errno);
        return {};
    };
    auto pay = [](FILE* to, std::string_view& owed) {
        if (!owed.empty()) (void)std::fwrite(owed.data(), 1, owed.size(), to);
        owed = {};
    };
    // Where the next byte written to `out` goes in the new content.
    auto out_at = [&]() { return pass.base + static_cast<int64_t>(ftello(out)); };
    for (int i = 0; i < pass.head; ++i) {
        const msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
        if (i == f.mf_group.mg_current) pass.current = pass.kept;
        pass.placed.push_back({i, m.m_offset, m.m_size, m.m_lines});
        ++pass.kept;
    }
    if (pass.head > 0 && mailbox) out_owes = separation_after(pass.head - 1);
    for (int i = pass.head; i < f.mf_group.msg_cnt; ++i) {
        msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
        const bool as_is = (flags & COPY_FAST) && message_goes_as_is(m, flags) && !(m.m_flags & DELETED);
        if (as_is && run_to > run_from && run_to == m.m_offset && run_fd == msg_fd(f, m) &&
            out_owes.empty()) {
            if (i == f.mf_group.mg_current) pass.current = pass.kept;
            pass.placed.push_back({i, out_at() + (run_to - run_from), m.m_size, m.m_lines});
            run_to += m.m_size;
            // What this one still needs ends the run before the next.
            if (mailbox) out_owes = separation_after(i);
            ++pass.kept;
            continue;
        }
        if (run_to > run_from) {
            if (MailResult flushed = flush_run(); !flushed.ok()) return flushed;
        }
        if (as_is && (!mbox || !(m.m_flags & UPDATE))) {
            if (i == f.mf_group.mg_current) pass.current = pass.kept;
            if (!out_owes.empty()) pass.exact = false;
            pay(out, out_owes);
            pass.placed.push_back({i, out_at(), m.m_size, m.m_lines});
            run_fd = msg_fd(f, m);
            run_from = m.m_offset;
            run_to = m.m_offset + m.m_size;
            if (mailbox) out_owes = separation_after(i);
            ++pass.kept;
            continue;
        }
        if (i == f.mf_group.mg_current) pass.current = pass.kept;
        if ((m.m_flags & DELETED) ||
            ((m.m_flags & UPDATE) && (m.m_flags & SAVED) && !keep_saved && !(m.m_flags & PRESERVED))) {
            m.m_flags |= DELETED;
            continue;
        }
        if (!(m.m_flags & UPDATE) || !mbox || (m.m_flags & (UNREAD | PRESERVED))) {
            if (!out_owes.empty()) pass.exact = false;
            pay(out, out_owes);
            const int64_t at = out_at();
            MailValue<int64_t> copied = copy_msg(i, out, flags);
            if (mailbox) out_owes = separation_after(i);
            if (!copied.ok() || std::ferror(out))
                return folder_failed(copied.ok() ? errno : copied.result().error_number());
            const int64_t to = out_at();
            if (at < pass.base || to < at) pass.exact = false;
            pass.placed.push_back({i, at, to - at, copied.value()});
            ++pass.kept;
            continue;
        }
        pass.exact = false;
        pay(mbox, mbox_owes);
        MailValue<int64_t> moved = copy_msg(i, mbox, (flags & ~COPY_KEEP_NEW) | COPY_TO_MAILBOX);
        mbox_owes = separation_after(i);
        if (!moved.ok() || std::ferror(mbox)) {
            const int err = moved.ok() ? errno : moved.result().error_number();
            MailResult failure = mail_failure(err == ENOSPC ? MailCode::no_space : MailCode::system,
                                              err, MSG_SYS_ERROR, "%s", CATMSG(24163));
            if (stdin_is_terminal() && !f.mf_tmpname.empty() && (m.m_flags & IN_PRIVATE))
                failure.note(CATMSG(24164), f.mf_tmpname.c_str());
            return failure;
        }
        ++pass.moved;
        pass.moved_msgs.push_back(i);
    }
    if (run_to > run_from) {
        if (MailResult flushed = flush_run(); !flushed.ok()) return flushed;
    }
    // The last message of each file ends with its line end too.
    if (out_owes.size() == 2) {
        (void)std::fputc('\n', out);
        pass.exact = false;
    }
    if (mbox && mbox_owes.size() == 2) (void)std::fputc('\n', mbox);
    return {};
}

int check_update_space(const std::string& path, const std::string* mbox_path, bool is_spool) {
    const msg_folder& f = current_folder();
    int64_t folder_bytes = 0;
    int64_t mbox_bytes = 0;
    const bool index = (f.mf_flags & (MF_WRITE_INDEX | MF_INDEX)) != 0;
    for (int i = 0; i < f.mf_group.msg_cnt; ++i) {
        const msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
        if (m.m_flags & DELETED) continue;
        const bool moves = is_spool && mbox_path && (m.m_flags & UPDATE) && !(m.m_flags & (UNREAD | PRESERVED));
        if (moves) mbox_bytes += m.m_size;
        else folder_bytes += m.m_size + (index ? 192 : 0);
    }
    if (!has_room(path_dirname(path), folder_bytes)) return -1;
    if (mbox_path && mbox_bytes > 0 && !has_room(path_dirname(*mbox_path), mbox_bytes)) return -1;
    std::vector<DiskNeed> needs = {{path, static_cast<uint64_t>(folder_bytes)}};
    if (mbox_path && mbox_bytes > 0) needs.push_back({*mbox_path, static_cast<uint64_t>(mbox_bytes)});
    return gui_check_disk_space(needs) ? 0 : -1;
}

MailResult touch_folder() {
    msg_folder& f = current_folder();
    const int fd = open(f.mf_name.c_str(), O_WRONLY | O_CLOEXEC);
    struct timespec when {};
    if (fd < 0 || !set_times(fd, when)) {
        const int e = errno;
        if (fd >= 0) close(fd);
        if (e == EACCES || e == EPERM) return {};
        return mail_failure(MailCode::system, e, MSG_SYS_ERROR, "utime");
    }
    struct stat st {};
    if (fstat(fd, &st) == 0) take_stamp(f, st);
    close(fd);
    return {};
}

namespace {

// A directory folder is not rewritten in its directory: with the user's
// leave it becomes a mailbox file of a new name, which the caller then
// writes (nothing answered).  Without questions, or when the user says no,
// the changes stay only while the folder is open.
std::optional<MailValue<FolderUpdate>> save_folder_elsewhere(msg_folder& f, const char* text,
                                                             bool leaving) {
    if (!text) return FolderUpdate::written;
    // Where no one can answer (a script, a pipe) the folder is left as it is.
    const int answer =
        confirm_if_answerable(2, leaving ? 1 : 5, str_format(CATMSG(24165), abbrev_path(f.mf_name).c_str()));
    if (answer == 4) return MailResult(MailCode::cancelled);
    if (answer != 1) return FolderUpdate::written;
    std::string base = f.mf_name;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    base = base.substr(base.rfind('/') + 1);
    const std::optional<std::string> dir = ensure_dir("+", true);
    std::string proposed = dir ? *dir + "/" + base : base;
    std::string refused;
    for (;;) {
        std::string chosen;
        if (choose_one(chosen, CATMSG(24166), proposed.c_str(), {}, 0, CHOOSE_EMPTY_DEFAULT) != 0)
            return MailResult(MailCode::cancelled);
        if (chosen.empty()) chosen = proposed;
        // The same name again after its refusal: no other answer is coming
        // (no one at the terminal takes the default every time).
        if (chosen == refused) return MailResult(MailCode::cancelled);
        const ExpandedPath p = expand_path(chosen, IfMissing::accept);
        struct stat st {};
        if (p.kind == PathKind::error) {
            error_message(MSG_WARNING, "%s: %s", chosen.c_str(), p.text.c_str());
        } else if (lstat(p.text.c_str(), &st) == 0 || errno != ENOENT) {
            // Never over a file or directory that is there: its mail would go.
            error_message(MSG_WARNING, CATMSG(24167), abbrev_path(p.text).c_str());
        } else if (std::optional<std::string> full = absolute_path(p.text)) {
            f.mf_name = *full;
            f.mf_type = new_folder_kind();
            f.mf_flags |= MF_NEEDS_UPDATE;
            return std::nullopt;
        }
        refused = proposed = chosen;
    }
}

// The rounds of update_folder; what it meets on the way that does not end
// it is added to `said`.
MailValue<FolderUpdate> update_rounds(msg_folder& f, const char* text, bool leaving,
                                      MailResult& said) {
    for (int round = 0; round < max_rounds; ++round) {
        // A copy that lacks part of what was read is never written back,
        // whatever the user says: the mail it lacks would be lost.
        if ((f.mf_flags & MF_COPY_INCOMPLETE) && !(f.mf_flags & MF_READONLY)) {
            f.mf_flags |= MF_LOAD_ERRORS;
            MailResult refused = mail_failure(MailCode::refused, 0, MSG_WARNING, CATMSG(24170),
                                              abbrev_path(f.mf_name).c_str());
            if (!leaving) return refused;
            said.add(std::move(refused.as_warning()));
            return FolderUpdate::written;
        }
        if (std::optional<MailValue<FolderUpdate>> settled =
                settle_new_mail(f, text, leaving, said))
            return std::move(*settled);
        if (f.mf_flags & MF_COPY_INCOMPLETE) continue;
        if (f.mf_flags & MF_LOAD_ERRORS) {
            // Not read to its end, and not confirmed: never written back.  A
            // folder being left is left as it is.
            if (leaving || (f.mf_flags & MF_READONLY)) return FolderUpdate::written;
            if (said.reports().empty())
                return mail_failure(MailCode::refused, 0, MSG_WARNING, CATMSG(24170),
                                    abbrev_path(f.mf_name).c_str());
            return MailResult(MailCode::refused);
        }
        // A read-only folder keeps its statuses in its separate index.
        if ((f.mf_flags & MF_READONLY) && (f.mf_flags & MF_WRITE_INDEX) &&
            !(f.mf_flags & (MF_NO_INDEX | MF_PRESERVED_COPY)) && !is_dir_kind(f.mf_type)) {
            f.mf_flags &= ~(MF_WRITE_INDEX | MF_NEEDS_UPDATE);
            if (MailResult indexed = write_index(f); !indexed.ok()) return indexed;
            return FolderUpdate::index_only;
        }
        if (!(f.mf_flags & MF_NEEDS_UPDATE)) {
            struct stat st {};
            if ((f.mf_flags & (MF_READONLY | MF_NEVER_UPDATE)) || stat(f.mf_name.c_str(), &st) == 0)
                return FolderUpdate::written;
        }
        if (f.mf_flags & (MF_READONLY | MF_KEEP_READONLY | MF_PRESERVED_COPY)) {
            f.mf_flags &= ~MF_NEEDS_UPDATE;
            if (!text) return FolderUpdate::written;
            if (!leaving)
                return mail_failure(MailCode::refused, 0, MSG_WARNING, CATMSG(24175),
                                    abbrev_path(f.mf_name).c_str());
            const int answer = ask_confirm(2, CATMSG(24173), abbrev_path(f.mf_name).c_str());
            if (answer == 4) return MailResult(MailCode::cancelled);
            return FolderUpdate::written;
        }
        if (f.mf_group.msg_cnt == 0) return FolderUpdate::written;
        if (is_dir_kind(f.mf_type))
            if (std::optional<MailValue<FolderUpdate>> kept = save_folder_elsewhere(f, text, leaving))
                return std::move(*kept);
        // Compositions find the messages they answer by their offsets,
        // which the rewrite changes; the user may call the update off.
        if (const FolderState& fs = folder_state();
            fs.settle_references && fs.settle_references(f, text != nullptr) < 0)
            return MailResult(MailCode::cancelled);
        if (std::optional<MailValue<FolderUpdate>> written = rewrite_folder(f, text, leaving))
            return std::move(*written);
    }
    return mail_failure(MailCode::changed, 0, MSG_ERROR, CATMSG(24206),
                        abbrev_path(f.mf_name).c_str());
}

}  // namespace

MailValue<FolderUpdate> update_folder(const char* text, bool leaving) {
    msg_folder& f = current_folder();
    // MF_REBUILT asks for rebuilt records; it stays only when they were.
    const bool rebuild = (f.mf_flags & MF_REBUILT) != 0;
    f.mf_flags &= ~(MF_REBUILT | MF_REBUILD_ASKED);
    if (!(f.mf_flags & MF_IN_USE) || f.mf_name.empty()) return FolderUpdate::written;
    if (rebuild) f.mf_flags |= MF_REBUILD_ASKED;
    MailResult said;
    MailValue<FolderUpdate> written = update_rounds(f, text, leaving, said);
    f.mf_flags &= ~MF_REBUILD_ASKED;
    said.add(written.take_result());
    if (!written.ok()) return said;
    return {written.value(), std::move(said)};
}

namespace {

struct LockedFlag {
    msg_folder& f;
    explicit LockedFlag(msg_folder& folder) : f(folder) { f.mf_flags |= MF_LOCKED; }
    ~LockedFlag() { f.mf_flags &= ~MF_LOCKED; }
    LockedFlag(const LockedFlag&) = delete;
    LockedFlag& operator=(const LockedFlag&) = delete;
};

using FileCloser = std::unique_ptr<FILE, int (*)(FILE*)>;

// One rewrite of a folder file: the steps in the order run takes them,
// and what they share.
class Rewrite {
public:
    Rewrite(msg_folder& f, const char* text, bool leaving)
        : f_(f), text_(text), leaving_(leaving), is_spool_(is_spool_folder(f)), name_(f.mf_name) {}

    // Nothing when the file changed under the lock (the update starts over);
    // otherwise the update's result.
    [[nodiscard]] std::optional<MailValue<FolderUpdate>> run();

private:
    void choose_mbox();
    [[nodiscard]] MailResult check_room() const;
    [[nodiscard]] MailResult lock_folder();
    [[nodiscard]] bool changed_under_lock() const;
    [[nodiscard]] MailResult open_output();
    void open_mbox();
    [[nodiscard]] MailResult write_content();
    void choose_head(uint32_t flags);
    [[nodiscard]] MailResult keep_mbox();
    [[nodiscard]] MailResult keep_left_behind();
    [[nodiscard]] bool rebuildable() const;
    [[nodiscard]] MailResult put_in_place();
    [[nodiscard]] MailValue<FolderUpdate> take_effect();
    [[nodiscard]] bool rebuild_records();
    [[nodiscard]] bool read_from_file();

    // A failure of the writing itself (24201, naming the folder).
    [[nodiscard]] MailResult not_written(int err) const;
    // The update fails with `failure` (after what was said before it).
    [[nodiscard]] MailValue<FolderUpdate> failed(MailResult failure);
    // A step that could not begin: the folder stays as it was, which a
    // folder being left may do.
    [[nodiscard]] MailValue<FolderUpdate> refused(MailResult failure);
    [[nodiscard]] std::string shown_name() const { return abbrev_path(name_); }

    msg_folder& f_;
    const char* text_;
    bool leaving_;
    bool is_spool_;
    const std::string& name_;
    MailResult said_;  // what the rewrite went on past

    std::optional<std::string> mbox_;
    std::optional<MailboxLock> lock_;
    bool created_ = false;
    struct stat old_ {};
    int64_t known_end_ = 0;
    int64_t file_end_ = 0;
    std::string real_;
    RewriteStage stage_;
    FileCloser out_{nullptr, std::fclose};

    std::optional<MailboxLock> mbox_lock_;
    FILE* mbox_fp_ = nullptr;
    MboxUndo undo_;  // after the stream is closed
    FileCloser mbox_out_{nullptr, std::fclose};

    WritePass pass_;
    std::string index_digest_;  // of the embedded index written; empty: none
    int64_t msgs_end_ = 0;
    int64_t new_size_ = 0;
    bool remove_file_ = false;
    bool kept_all_ = false;  // every record's bytes were kept aside
};

MailResult Rewrite::not_written(int err) const {
    return mail_failure(err == ENOSPC ? MailCode::no_space : MailCode::system, err, MSG_SYS_ERROR,
                        CATMSG(24201), shown_name().c_str(),
                        is_spool_ ? CATMSG(24202) : CATMSG(24203));
}

MailValue<FolderUpdate> Rewrite::failed(MailResult failure) {
    said_.add(std::move(failure));
    return std::move(said_);
}

MailValue<FolderUpdate> Rewrite::refused(MailResult failure) {
    if (!leaving_) return failed(std::move(failure));
    said_.add(std::move(failure.as_warning()));
    return {FolderUpdate::written, std::move(said_)};
}

std::optional<MailValue<FolderUpdate>> Rewrite::run() {
    choose_mbox();
    if (MailResult room = check_room(); !room.ok()) return failed(std::move(room));
    if (MailResult locked = lock_folder(); !locked.ok()) {
        if (locked.code() == MailCode::cancelled) return failed(std::move(locked));
        return refused(std::move(locked));
    }
    if (changed_under_lock()) return std::nullopt;
    if (MailResult opened = open_output(); !opened.ok()) return refused(std::move(opened));
    open_mbox();

    LockedFlag locked(f_);
    ov_engine().engine_flags &= ~EF_STOP;
    print(CATMSG(24183), shown_name().c_str());
    MailResult written = write_content();
    if (written.ok()) written = keep_mbox();
    if (written.ok()) written = keep_left_behind();
    if (written.ok()) written = put_in_place();
    if (!written.ok()) {
        // The buffered rest of the mbox stream must not reach the file
        // after it is cut back.
        mbox_out_.reset();
        return failed(std::move(tell_where_messages_are(written, f_, is_spool_)));
    }
    return take_effect();
}

// Read mail of the system mailbox moves to the mbox file; when that is the
// mailbox itself (MAIL set to it), the mail is where it belongs already and
// nothing moves, so the lock we hold on it is never waited for.
void Rewrite::choose_mbox() {
    if (!is_spool_ || var_set("hold")) return;
    mbox_ = mbox_path(said_);
    if (!mbox_) return;
    struct stat a {}, b{};
    const bool same = stat(mbox_->c_str(), &a) == 0 && stat(name_.c_str(), &b) == 0
                          ? a.st_dev == b.st_dev && a.st_ino == b.st_ino
                          : *mbox_ == name_;
    if (same) mbox_.reset();
}

MailResult Rewrite::check_room() const {
    if (check_update_space(name_, mbox_ ? &*mbox_ : nullptr, is_spool_) == 0) return {};
    return mail_failure(MailCode::no_space, ENOSPC, MSG_SYS_ERROR, CATMSG(24393),
                        shown_name().c_str());
}

// The folder file, locked (made when it is missing).  A lock refused while
// the folder is being left asks whether to leave it unwritten; the reason
// is shown first.
MailResult Rewrite::lock_folder() {
    MailValue<MailboxLock> got = mbox_lock_acquire(name_, MboxLockKind::Write);
    if (got.code() == MailCode::missing) {
        got = mbox_lock_acquire(name_, MboxLockKind::Append);
        created_ = true;
    }
    if (!got.ok()) {
        MailResult failure = got.take_result();
        if (text_ && leaving_) {
            mail_show(failure);
            if (ask_confirm(6, CATMSG(24176), shown_name().c_str(), text_) != 1)
                return MailResult(MailCode::cancelled);
        }
        return failure;
    }
    lock_ = std::move(*got);
    // A rewrite left under way is finished first; the folder then differs
    // from what was loaded, and is read again before it is written.
    MailValue<bool> finished = finish_rewrite(name_, lock_->fd());
    if (!finished.ok()) return finished.take_result();
    said_.add(finished.take_result());
    if (fstat(lock_->fd(), &old_) != 0)
        return mail_failure(MailCode::system, errno, MSG_SYS_ERROR, CATMSG(24177),
                            shown_name().c_str());
    known_end_ = created_ ? 0 : read_to(f_);
    file_end_ = old_.st_size;
    return {};
}

// Compared once more with what was loaded, under the lock.
bool Rewrite::changed_under_lock() const {
    return created_ ? old_.st_size != 0 : stamp_differs(f_.mf_stamp, old_);
}

// The file the new folder is written to, and a stream on it.
MailResult Rewrite::open_output() {
    char* resolved = realpath(name_.c_str(), nullptr);
    real_ = resolved ? resolved : name_;
    free(resolved);
    if (MailResult staged = open_stage(real_, stage_); !staged.ok()) return staged;
    out_.reset(fdopen(dup(stage_.fd()), "w"));
    if (!out_)
        return mail_failure(MailCode::system, errno, MSG_SYS_ERROR, CATMSG(24177),
                            shown_name().c_str());
    return {};
}

// The mbox file read messages move to, under its own lock.  Without it the
// rewrite goes on and nothing moves.
void Rewrite::open_mbox() {
    if (!mbox_) return;
    MailValue<MailboxLock> m = mbox_lock_acquire(*mbox_, MboxLockKind::Append);
    if (!m.ok()) {
        said_.add(std::move(m.result().as_warning().note(CATMSG(24181), mbox_->c_str())));
        mbox_.reset();
        return;
    }
    struct stat mst {};
    if (fstat(m->fd(), &mst) == 0 && (mbox_fp_ = fdopen(dup(m->fd()), "a")) != nullptr) {
        mbox_lock_ = std::move(*m);
        mbox_out_.reset(mbox_fp_);
        undo_.fd = mbox_lock_->fd();
        undo_.size = mst.st_size;
        return;
    }
    said_.add(std::move(
        mail_failure(MailCode::system, errno, MSG_SYS_ERROR, CATMSG(24180), mbox_->c_str())
            .as_warning()));
    mbox_.reset();
}

// The new content, complete in the output file: the index when the folder
// keeps one, the messages, and whatever the file holds beyond the messages
// the folder knows.
MailResult Rewrite::write_content() {
    FILE* out = out_.get();
    const uint32_t flags =
        COPY_UPDATE_STATUS | COPY_FAST | (leaving_ ? 0u : uint32_t{COPY_KEEP_NEW});
    // The index promises the sizes the messages take after it; a write that
    // comes out other than promised is made again without the index.
    const int64_t promised =
        wants_embedded_index(f_, is_spool_) ? write_embedded_index(out, flags, &index_digest_) : -1;
    const int64_t index_end = promised >= 0 ? static_cast<int64_t>(ftello(out)) : 0;
    if (promised < 0) choose_head(flags);
    if (MailResult w = write_messages(out, mbox_fp_, flags, is_spool_, pass_); !w.ok()) return w;
    if (promised >= 0 && static_cast<int64_t>(ftello(out)) - index_end != promised) {
        if (std::fflush(out) != 0 || ftruncate(stage_.fd(), 0) != 0 || fseeko(out, 0, SEEK_SET) != 0)
            return not_written(errno);
        pass_ = WritePass{};
        index_digest_.clear();
        if (MailResult w = write_messages(out, mbox_fp_, flags, is_spool_, pass_); !w.ok())
            return w;
    }
    msgs_end_ = pass_.base + static_cast<int64_t>(ftello(out));
    if (known_end_ < file_end_ && !copy_range(lock_->fd(), known_end_, file_end_, out))
        return mail_failure(MailCode::system, errno, MSG_SYS_ERROR, CATMSG(24201),
                            shown_name().c_str(), CATMSG(24203));
    if (std::fflush(out) != 0 || std::ferror(out)) return not_written(errno);
    new_size_ = pass_.base + static_cast<int64_t>(ftello(out));
    out_.reset();
    return {};
}

// The messages at the start of the folder that the new content keeps where
// they are, so that the stage holds only what follows them: they go as they
// are, one after the other from the file's first byte, and the file holds
// their bytes there (none lives in the private file).
void Rewrite::choose_head(uint32_t flags) {
    if (!(flags & COPY_FAST) || created_) return;
    const bool mailbox = f_.mf_type != FK_DELIMITED;
    int head = 0;
    int64_t end = 0;
    while (head < f_.mf_group.msg_cnt) {
        const msg_rec& m = f_.mf_msgs[static_cast<size_t>(head)];
        if ((m.m_flags & (DELETED | IN_PRIVATE)) || m.m_offset != end ||
            m.m_offset + m.m_size > known_end_ || !message_goes_as_is(m, flags))
            break;
        end += m.m_size;
        ++head;
        // What this one owes before the next is new content.
        if (mailbox && !separation_after(head - 1).empty()) break;
    }
    if (head == 0) return;
    // The messages are read from the very file written.
    struct stat src {}, dst{};
    if (fstat(f_.mf_fd, &src) != 0 || fstat(lock_->fd(), &dst) != 0 || src.st_dev != dst.st_dev ||
        src.st_ino != dst.st_ino)
        return;
    pass_.head = head;
    pass_.base = end;
}

// The mbox holds the moved messages for good before the folder loses them.
MailResult Rewrite::keep_mbox() {
    if (!mbox_fp_) return {};
    if (std::fflush(mbox_fp_) == 0 && !std::ferror(mbox_fp_) && fsync(fileno(mbox_fp_)) == 0)
        return {};
    MailResult failure = mail_failure(MailCode::system, errno, MSG_SYS_ERROR, "%s", CATMSG(24186));
    if (stdin_is_terminal()) failure.note(CATMSG(24187), shown_name().c_str());
    return failure;
}

// Records that point into the folder file are read after the file is
// rewritten only where they are neither dropped (the folder is left, or
// read again when the records it asked to be rebuilt are not) nor
// rebuilt: a write-back of a caller that reads on in the old records
// keeps every message's bytes, and one of the system mailbox those of the
// messages it leaves out (read once more by what records removed mail).
// Their bytes move to the private file before the file is rewritten over
// them.
MailResult Rewrite::keep_left_behind() {
    const bool all = !leaving_ && !(f_.mf_flags & MF_REBUILD_ASKED);
    kept_all_ = all;
    if (!all && (!is_spool_ || !folder_state().spool_written)) return {};
    std::vector<bool> moved(static_cast<size_t>(f_.mf_group.msg_cnt), false);
    for (int i : pass_.moved_msgs) moved[static_cast<size_t>(i)] = true;
    for (int i = 0; i < f_.mf_group.msg_cnt; ++i) {
        msg_rec& m = f_.mf_msgs[static_cast<size_t>(i)];
        const bool left = all || (m.m_flags & DELETED) || moved[static_cast<size_t>(i)];
        if (left && !move_to_private(f_, m)) return not_written(errno);
    }
    return {};
}

// Whether the records can be rebuilt from what was written: every message
// went whole, in the folder, with nothing else in the file.
bool Rewrite::rebuildable() const {
    return pass_.exact && !is_spool_ && !(f_.mf_flags & MF_READONLY) && known_end_ == file_end_ &&
           pass_.moved == 0 && static_cast<int>(pass_.placed.size()) == pass_.kept &&
           !is_dir_kind(f_.mf_type);
}

// The new content takes the folder's place in its own file, unless nothing
// is left of a folder that may go.  A folder another program holds open
// stays, empty: what that program appends once it has the lock would go to
// a removed file.
MailResult Rewrite::put_in_place() {
    remove_file_ = new_size_ == 0 && !is_spool_ && !var_set("save_empty") &&
                   !file_open_elsewhere(lock_->fd());
    if (remove_file_) return {};
    int fd = lock_->fd();
    int own = -1;
    if (created_) {
        // The lock of a file made now appends only.
        own = open(real_.c_str(), O_RDWR | O_CLOEXEC);
        struct stat st {};
        if (own < 0 || fstat(own, &st) != 0 || st.st_ino != old_.st_ino || st.st_dev != old_.st_dev) {
            const int err = own < 0 ? errno : EBUSY;
            if (own >= 0) close(own);
            return not_written(err);
        }
        fd = own;
    }
    MailResult done = apply_stage(stage_, real_, fd, file_end_, new_size_, pass_.base);
    if (own >= 0) close(own);
    return done;
}

// The folder's records after the write: moved messages are gone from it,
// and it reads on after what was written.
MailValue<FolderUpdate> Rewrite::take_effect() {
    undo_.fd = -1;
    for (int i : pass_.moved_msgs) f_.mf_msgs[static_cast<size_t>(i)].m_flags |= DELETED;
    f_.mf_flags &= ~MF_NEEDS_UPDATE;
    FolderUpdate result = FolderUpdate::written;
    print(": ");
    if (remove_file_) {
        if (unlink(real_.c_str()) == 0) {
            print("%s", CATMSG(24197));
            result = FolderUpdate::removed;
        }
    } else if (pass_.kept == 1) {
        print("%s", CATMSG(24378));
    } else if (pass_.kept > 1) {
        print(CATMSG(24195), pass_.kept);
    } else {
        print("%s", CATMSG(24198));
    }
    if (pass_.moved == 1)
        print(CATMSG(24199), pass_.moved, mbox_->c_str());
    else if (pass_.moved > 1)
        print(CATMSG(24200), pass_.moved, mbox_->c_str());

    // Records rebuilt only for a caller that asks (and then reads on in them).
    if ((f_.mf_flags & MF_REBUILD_ASKED) && !leaving_ && !remove_file_ && rebuild_records())
        f_.mf_flags |= MF_REBUILT;
    // Records left naming bytes the file no longer holds read nothing
    // until the folder is read again.
    if (!(f_.mf_flags & MF_REBUILT) && !kept_all_) f_.mf_stale = true;
    msg_rec& spare = f_.mf_msgs[static_cast<size_t>(f_.mf_group.msg_cnt)];
    spare.m_offset = msgs_end_;
    f_.mf_csize = msgs_end_;
    struct stat now {};
    if (result != FolderUpdate::removed && stat(real_.c_str(), &now) == 0) {
        take_stamp(f_, now);
        record_index_stamp(name_, now, index_digest_);
    } else {
        f_.mf_stamp = FileStamp{};
    }
    note_loaded_end(f_, lock_ ? lock_->fd() : -1);
    if (is_spool_)
        mail_check_state().last_spool_size =
            result == FolderUpdate::removed ? int64_t{0} : new_size_;
    if (is_spool_ && folder_state().spool_written) folder_state().spool_written(f_);
    return {result, std::move(said_)};
}

// The folder reads every message from the file just written: its
// descriptor must be of that file (a folder file made anew is another), and
// the private file is emptied, as nothing lives there any more.  A
// descriptor of the file we hold locked is never closed here: that would
// drop the lock.
bool Rewrite::read_from_file() {
    struct stat held {};
    if (f_.mf_fd >= 0 && (fstat(f_.mf_fd, &held) != 0 || held.st_dev != old_.st_dev ||
                          held.st_ino != old_.st_ino)) {
        close(f_.mf_fd);
        f_.mf_fd = -1;
    }
    if (f_.mf_fd < 0) {
        const int fd = open(real_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        if (fstat(fd, &held) != 0 || held.st_dev != old_.st_dev || held.st_ino != old_.st_ino) {
            close(fd);
            return false;
        }
        f_.mf_fd = fd;
    }
    if (f_.mf_tmpfd >= 0 && ftruncate(f_.mf_tmpfd, 0) != 0) return false;
    f_.mf_seen = FileStamp{};
    f_.mf_stale = false;
    return true;
}

// The records after a write-back whose messages all went whole: each kept
// message where it went, with the status its rebuilt status lines say and
// its parts moved with it; the others are gone.  False (the folder is then
// read again) when that cannot be.
bool Rewrite::rebuild_records() {
    if (!rebuildable() || !read_from_file()) return false;
    const uint32_t copy_flags = COPY_UPDATE_STATUS | COPY_FAST | COPY_KEEP_NEW;
    constexpr uint32_t read_back = SAVED | REPLIED | FORWARDED | PRINTED | DELETED | UNREAD | OLD |
                                   HAD_STATUS | MIME | ATTACHMENT;
    std::vector<msg_rec> records;
    records.reserve(pass_.placed.size() + 1);
    msg_group hidden;
    (void)msg_group_init(hidden, static_cast<int>(pass_.placed.size()));
    for (const WritePass::Placed& p : pass_.placed) {
        msg_rec& old = f_.mf_msgs[static_cast<size_t>(p.index)];
        // The body went as it was after a header block that may have
        // changed: the parts move with the message's end.
        shift_msg_parts(old, p.offset + (p.size - old.m_size) - old.m_offset);
        if (msg_group_test(f_.mf_hidden, p.index)) (void)msg_group_add(hidden, static_cast<int>(records.size()));
        msg_rec m = std::move(old);
        m.m_flags = (read_back_flags(m.m_flags, copy_flags) & read_back & ~(DELETED | IN_PRIVATE)) | INDEXED;
        m.m_offset = p.offset;
        m.m_size = p.size;
        m.m_lines = p.lines;
        records.push_back(std::move(m));
    }
    records.emplace_back();
    f_.mf_msgs.swap(records);
    f_.mf_group.msg_cnt = pass_.kept;
    f_.mf_group.mg_current = pass_.current >= 0 && pass_.current < pass_.kept ? pass_.current : -1;
    f_.mf_hidden.mg_list = std::move(hidden.mg_list);
    f_.mf_hidden.mg_max = hidden.mg_max;
    f_.mf_flags &= ~(MF_NEEDS_UPDATE | MF_LOAD_ERRORS | MF_COPY_INCOMPLETE);
    mcache_reset();
    return true;
}

std::optional<MailValue<FolderUpdate>> rewrite_folder(msg_folder& f, const char* text,
                                                      bool leaving) {
    Rewrite rewrite(f, text, leaving);
    return rewrite.run();
}

}  // namespace
