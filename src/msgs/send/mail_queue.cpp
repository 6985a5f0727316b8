/*
 * Sends the messages waiting in the queue folder and removes from it the ones that went.
 * flush_mail_queue locks the folder, reads it whole, has split_queue cut it into messages with
 * their byte ranges, and gives each text to send_queued, which builds a composition and delivers
 * it. The first failure ends the loop, so the messages sent are a run from the front. The ranges
 * index the text read at the start, so the lock has to be held from that read until the folder is
 * rewritten.
 */
#include "msgs/send/mail_queue.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "general/catalog.h"
#include "general/report.h"
#include "msgs/compose/composition.h"
#include "msgs/compose/edit_file.h"
#include "msgs/compose/header_assembly.h"
#include "msgs/compose/header_list.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_rewrite.h"
#include "msgs/folder/mbox_lock.h"
#include "msgs/send/deliver.h"
#include "shell/delivery.h"
#include "shell/option_list.h"

namespace {

// The next line of `text` from `at`, with its line end.
std::string_view line_at(std::string_view text, std::size_t at) {
    // A last line without a line end runs to the end of the text, so the result is never empty
    // while at is inside it, and the callers' loops move on.
    std::size_t nl = text.find('\n', at);
    return text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl + 1 - at);
}

// The body of a standard folder's message as it was before the queue
// escaped it: one ">" off each body line of ">"s followed by "From ".
std::string unescape(std::string_view msg) {
    std::string out;
    out.reserve(msg.size());
    bool in_body = false;
    for (std::size_t at = 0; at < msg.size();) {
        std::string_view line = line_at(msg, at);
        at += line.size();
        const size_t text = line.find_first_not_of('>');
        // ">From a" and ">>From a" lose one ">", while "> From a" stays as it is because a space
        // follows the ">".
        if (in_body && text != std::string_view::npos && text > 0 && line.substr(text).starts_with("From "))
            out.append(line.substr(1));
        else
            out.append(line);
        // Tested after the line is copied, so the blank line still counts as header and the body
        // starts with the next one.
        if (!in_body && is_blank_line(line)) in_body = true;
    }
    return out;
}

MailResult read_all(int fd, std::string& out) {
    out.clear();
    char buf[65536];
    off_t pos = 0;
    for (;;) {
        // pread works from its own offset, so the position of the lock's descriptor does not
        // matter and stays unchanged.
        ssize_t got = ::pread(fd, buf, sizeof buf, pos);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0)
            return mail_failure(MailCode::system, errno, MSG_SYS_ERROR, CATMSG(24118), "the queue");
        if (got == 0) return {};
        out.append(buf, static_cast<std::size_t>(got));
        pos += got;
    }
}

// Sends one queued message through a composition of its own.
bool send_queued(const std::string& text) {
    if (new_composition() != 0) return false;
    Composition& comp = *comp_current();
    // Its fields are the headers it was queued with.
    comp.comp_flags = (comp.comp_flags | CF_FORWARD | CF_EDIT_HEADERS) & ~CF_FIELDS_APART;
    comp.comp_flags2 |= CF2_UNEDITED | CF2_FROM_QUEUE;
    bool ok = false;
    if (new_edit_file(comp) == 0) {
        FILE* f = comp.edit_stream.get();
        if (std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0 &&
            fseeko(f, 0, SEEK_SET) == 0) {
            int64_t len = load_composition_headers(comp, f, 1);
            if (len >= 0) {
                comp.header_len = len;
                // The folder's own bookkeeping is no part of the message.
                (void)remove_headers(comp.headers, "Status");
                (void)remove_headers(comp.headers, "X-Status");
                // Both are needed: a return of 0 alone does not count as sent, and a message
                // counted as sent is cut out of the folder.
                ok = deliver_message() == 0 && (comp.comp_flags2 & CF2_DELIVERED);
            }
        }
    }
    // A copy that did not go stays in the queue, so its edit file is not
    // kept either.
    if (!ok && comp_current() == &comp && !comp.edit_file.empty())
        (void)::unlink(comp.edit_file.c_str());
    if (comp_current() == &comp) free_composition();
    return ok;
}

}  // namespace

std::optional<std::string> queue_path(std::string_view name) {
    FileRecipients fr = file_recipients({Recipient{std::string(name), RecipientOrigin::user}}, true,
                                        RecordFolders::none);
    if (fr.files.empty() || fr.files.front().is_pipe) return std::nullopt;
    return fr.files.front().name;
}

std::vector<QueuedMessage> split_queue(std::string_view folder) {
    std::vector<QueuedMessage> out;
    const uint32_t kind = folder.starts_with(msg_separator) ? 24 : 8;
    // The places of the separator lines.
    std::vector<std::size_t> seps;
    bool inside = false;  // delimited: between a message's two delimiter lines
    for (std::size_t at = 0; at < folder.size();) {
        std::string_view line = line_at(folder, at);
        if (kind == 24) {
            if (line == msg_separator) {
                // The first delimiter opens a message and the second closes it, so two messages
                // make four delimiter lines, and only the closing one adds an entry.
                if (!inside) seps.push_back(at);
                inside = !inside;
                if (!inside) {
                    QueuedMessage m;
                    m.begin = seps.back();
                    m.end = at + line.size();
                    std::size_t body = m.begin + msg_separator.size();
                    m.text = std::string(folder.substr(body, at - body));
                    out.push_back(std::move(m));
                }
            }
        } else if (may_be_from_line(line, kind) && is_from_line(line, kind)) {
            seps.push_back(at);
        }
        at += line.size();
    }
    if (kind == 24) return out;
    for (std::size_t i = 0; i < seps.size(); ++i) {
        QueuedMessage m;
        m.begin = seps[i];
        // The ranges touch: each message ends where the next separator line begins, and the last
        // one takes the rest of the folder.
        m.end = i + 1 < seps.size() ? seps[i + 1] : folder.size();
        std::size_t body = m.begin + line_at(folder, m.begin).size();
        std::string_view msg = folder.substr(body, m.end - body);
        // The empty line the folder puts after each message.
        if (msg.ends_with("\n\n")) msg.remove_suffix(1);
        m.text = unescape(msg);
        out.push_back(std::move(m));
    }
    return out;
}

MailValue<QueueFlush> flush_mail_queue() {
    const char* queue = get_var("mail_queue");
    if (!queue || !*queue)
        return MailResult(
            mail_failure(MailCode::refused, 0, MSG_WARNING, CATMSG(24439), "mail_queue"));
    if (!get_var("connected"))
        return MailResult(mail_failure(MailCode::refused, 0, MSG_WARNING, CATMSG(24119)));
    std::optional<std::string> name = queue_path(queue);
    char real[PATH_MAX];
    // A path that cannot be resolved, such as a folder not created yet, is an empty queue and not
    // a failure. The resolved path makes the lock and the rewrite work on the file itself when the
    // name is a link.
    if (!name || !::realpath(name->c_str(), real)) return QueueFlush{};
    MailValue<MailboxLock> lock = mbox_lock_acquire(real, MboxLockKind::Write);
    if (!lock.ok()) {
        if (lock.result().code() == MailCode::missing) return QueueFlush{};
        return lock.result();
    }
    const int fd = lock.value().fd();
    // A rewrite still pending has to be completed before the folder is read, or the split would
    // work on a half-changed text.
    if (rewrite_pending(real)) {
        MailValue<bool> done = finish_rewrite(real, fd);
        if (!done.ok()) return done.result();
    }
    std::string text;
    MailResult r = read_all(fd, text);
    if (!r.ok()) return r;
    std::vector<QueuedMessage> msgs = split_queue(text);
    // One SMTP session carries the whole run.
    struct KeptSession {
        // As a local object it ends the session on every return below, and, being declared after
        // lock, it does so while the folder is still locked.
        KeptSession() { send_state().keep_session = true; }
        ~KeptSession() {
            send_state().session.reset();
            send_state().keep_session = false;
        }
    } kept;
    QueueFlush counts;
    std::size_t i = 0;
    for (; i < msgs.size(); ++i) {
        if (!send_queued(msgs[i].text)) break;
        ++counts.sent;
        lock.value().refresh();
    }
    // i stands at the first message that did not go. With five messages and a failure at the
    // third, i is 2, sent is 2 and left is 3.
    counts.left = static_cast<int>(msgs.size() - i);
    // With nothing sent the folder stays untouched. Past this point msgs is not empty, so front()
    // is valid.
    if (counts.sent == 0) return counts;

    // The folder without the messages sent: what came before the first
    // message, then the rest from the first message that stayed.
    std::string rest = text.substr(0, msgs.front().begin);
    if (i < msgs.size()) rest += text.substr(msgs[i].begin);
    RewriteStage stage;
    r = open_stage(real, stage);
    if (!r.ok()) return r;
    std::size_t done = 0;
    while (done < rest.size()) {
        ssize_t n = ::write(stage.fd(), rest.data() + done, rest.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            return MailResult(
                mail_failure(MailCode::system, errno, MSG_SYS_ERROR, CATMSG(24120), real));
        done += static_cast<std::size_t>(n);
    }
    // The new text has to be on disk before apply_stage changes the folder, so that a crash during
    // the change does not find the stage incomplete.
    if (::fsync(stage.fd()) != 0)
        return MailResult(
            mail_failure(MailCode::system, errno, MSG_SYS_ERROR, CATMSG(24120), real));
    r = apply_stage(stage, real, fd, static_cast<int64_t>(text.size()),
                    static_cast<int64_t>(rest.size()));
    if (!r.ok()) return r;
    return counts;
}
