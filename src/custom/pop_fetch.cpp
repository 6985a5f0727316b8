/*
 * Drives one POP3 session that moves mail from the server into the in-box. loadmail settles the
 * mailbox, user and password and hands them to a Fetch, whose run() opens the connection, lets
 * plan() sort the messages into those to fetch and those only to delete, and then alternates
 * between retrieving a group into memory and writing it with append_group(). Failures gather in
 * one outcome, while the state of the connection and failed_append_ decide how the session ends.
 * mbox_entry and its helpers build the bytes of each appended message and touch no session state.
 */
#include "custom/pop_fetch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

#include "custom/pop_client.h"
#include "custom/pop_seen.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "msgs/addr/addrs.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/mbox_append.h"
#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/task.h"
#include "shell/front_end.h"
#include "shell/task_meter.h"

namespace {

// A group of messages is appended, synced and recorded together: at most
// this many, or this many bytes.
constexpr std::size_t group_messages = 256;
// Tested before a message is retrieved, not after, so the last one may pass it: with messages of 3
// MiB the second is still taken at 3 MiB and the group closes at 6 MiB.
constexpr std::size_t group_bytes = 4u << 20;

// The user and password of the last fetch.
struct FetchState {
    // Empty means not settled yet: loadmail then looks for a value and keeps what it finds for
    // later fetches.
    std::string user;
    std::string password;
};

FetchState& fetch_state() {
    return ov_state<FetchState>();
}

bool starts_with_ci(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    // tolower is defined only for EOF and the values of unsigned char, so a char that may be
    // negative is cast first.
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// One message to fetch: its number on the server and its id (empty
// without UIDL).
struct Wanted {
    int number = 0;
    std::string uid;
};

// How the in-box ends now (see mbox_entry).
int file_end_of(AppendFile& f) {
    if (f.ends_blank) return 0;
    // Starts as a line end, so a file whose size or last byte cannot be read counts as 1 and gets
    // one line feed before the separator. pread leaves the file offset alone, which the writes
    // that follow depend on.
    char last = '\n';
    struct stat st {};
    const int fd = f.lock ? f.lock->fd() : ::fileno(f.fp);
    if (::fstat(fd, &st) == 0 && st.st_size > 0) (void)::pread(fd, &last, 1, st.st_size - 1);
    return last == '\n' ? 1 : 2;
}

// Best effort: a file that cannot be opened or synced is passed over without a report. fsync acts
// on the file, so a new read-only descriptor serves after the writer's own is closed.
void fsync_path(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

class Fetch {
public:
    Fetch(bool preserve, std::string inbox) : preserve_(preserve), inbox_(std::move(inbox)) {}
    FetchOutcome run(const PopSettings& s);

private:
    bool plan();
    bool append_group(std::vector<std::string>& bodies, std::size_t first);
    void progress(std::size_t done);
    // Polled between messages and after each group, so a stop never cuts an append short.
    bool stopped() const { return (ov_engine().engine_flags & EF_STOP) != 0; }

    bool drop_oversized();
    // Adds `r` to what the fetch shows; a failure marks the fetch failed.
    void add(MailResult r) {
        // Asked before the move, which leaves nothing reliable in `r`.
        if (!r.ok()) out_.failed = true;
        out_.result.add(std::move(r));
    }
    // The failure `reason` (a client failure) within the catalogue text
    // `format`, which takes it as its one "%s".
    void add_failure(const char* format, const MailResult& reason) {
        // run() passes an empty MailResult when it has no connection to ask; the system code
        // stands in, so that the report is not made with a success code.
        const MailCode code = reason.ok() ? MailCode::system : reason.code();
        add(mail_failure(code, 0, MSG_ERROR, format, reason.text().c_str()));
    }
    FetchOutcome done() { return std::move(out_); }

    bool preserve_;
    std::string inbox_;
    // Read once, so the sizes weighed in drop_oversized and the bound given to pop_retr agree for
    // the whole session.
    int64_t limit_ = pop_max_message();
    std::unique_ptr<PopConnection> c_;
    int count_ = 0;
    bool have_uids_ = false;
    SeenRecord record_;
    std::string older_record_;  // where an earlier version kept the record
    // In server order; drop_oversized thins it before the first retrieval.
    std::vector<Wanted> todo_;
    // Message numbers whose ids are in the record already; stays empty under preserve and without
    // UIDL.
    std::vector<int> delete_only_;
    FetchOutcome out_;
    // Set when the in-box or the record could not be written; run() then resets the session
    // instead of closing it, so no DELE takes effect.
    bool failed_append_ = false;
};

FetchOutcome Fetch::run(const PopSettings& s) {
    MailValue<std::unique_ptr<PopConnection>> opened = pop_open(s);
    if (!opened.ok()) {
        add_failure(CATMSG(11527), opened.result());
        return done();
    }
    c_ = std::move(opened.value());
    add(opened.take_result());
    MailValue<PopStat> st = pop_stat(*c_);
    if (!st.ok()) {
        add_failure(CATMSG(11528), st.result());
        pop_abort(std::move(c_));
        return done();
    }
    count_ = st->count;
    if (count_ == 0) {
        out_.result.note("%s", CATMSG(11549));
        if (MailResult closed = pop_close(std::move(c_)); !closed.ok())
            add_failure(CATMSG(11557), closed);
        return done();
    }
    // The maildrop is known by the server the connection reached, not by
    // the port or the name it was reached by.
    record_.path = seen_server_path(seen_server_of(c_->conn->peer_address(), s.host), s.user);
    older_record_ = seen_record_path(s.host, s.port, s.user);
    if (!plan() || !drop_oversized()) {
        out_.failed = true;
        pop_abort(std::move(c_));
        return done();
    }
    // Messages fetched by an earlier fetch that was cut short go now.
    for (int n : delete_only_)
        if (MailResult deleted = pop_dele(*c_, n); !deleted.ok()) {
            // With the connection gone the remaining deletions are pointless; the loss is reported
            // once, further down. A refusal on a live connection is reported here and the next
            // message is tried.
            if (!c_->conn) break;
            add_failure(CATMSG(11535), deleted);
        }
    if (todo_.empty()) {
        out_.result.note("%s", CATMSG(11549));
    } else {
        const int due = static_cast<int>(todo_.size());
        const char* host = get_var("mailhost");
        TaskScope task(TASK_START | TASK_TEXT | TASK_SHOW_A,
                       static_format(due == 1 ? CATMSG(11530) : CATMSG(11531), due,
                                     host ? host : s.host.c_str()),
                       100);
        std::size_t i = 0;
        while (i < todo_.size() && !failed_append_ && c_ && c_->conn) {
            std::vector<std::string> bodies;
            std::size_t bytes = 0;
            const std::size_t first = i;
            while (i < todo_.size() && bodies.size() < group_messages && bytes < group_bytes) {
                progress(i);
                // Leaves only the inner loop: the bodies already retrieved are still appended
                // below, and the test after append_group then ends the fetch.
                if (stopped()) break;
                std::string body;
                if (!pop_retr(*c_, todo_[i].number, body, limit_).ok()) break;
                bytes += body.size();
                bodies.push_back(std::move(body));
                ++i;
            }
            // Nothing was retrieved in this round, so another would make no headway; without this
            // the loop could spin.
            if (bodies.empty()) break;
            if (!append_group(bodies, first)) break;
            if (stopped()) break;
        }
        const bool stop = stopped();
        // Counts messages appended, not merely retrieved. After a stop with 5 in the in-box, the
        // number given to the text is 6, the message the fetch had come to.
        const std::size_t at = static_cast<std::size_t>(out_.fetched);
        if (stop)
            print_status_text(at == 0 ? CATMSG(11536) : CATMSG(11541),
                              static_cast<int>(at + 1));
        else if (at > 0)
            print_status_text(at == 1 ? CATMSG(11542) : CATMSG(11543), static_cast<int>(at));
    }
    if (!c_ || !c_->conn) {
        // A failed append has its own report already, so the lost connection is not reported on
        // top of it.
        if (!failed_append_) add_failure(CATMSG(11534), c_ ? pop_failure(*c_) : MailResult());
        out_.failed = true;
        return done();
    }
    if (failed_append_) {
        // The deletions of this session must not happen.
        (void)pop_rset(*c_);
        pop_abort(std::move(c_));
        out_.failed = true;
        return done();
    }
    // One wait for the reply to QUIT, which makes the deletions happen; a
    // server that does not give it leaves them to the next fetch, which
    // finds the messages in the record.
    if (MailResult closed = pop_close(std::move(c_)); !closed.ok())
        add_failure(CATMSG(11557), closed);
    return done();
}

void Fetch::progress(std::size_t done) {
    const int n = static_cast<int>(done) + 1;
    const std::string text = static_format(CATMSG(11532), n, static_cast<int>(todo_.size()));
    const int pct = static_cast<int>(static_cast<int64_t>(done) * 100 /
                                     static_cast<int64_t>(todo_.size()));
    (void)task_progress(TASK_UPDATE | TASK_TEXT | TASK_SHOW_A, text.c_str(), pct);
    // At a terminal the count stands on one line, written over, not a line
    // per message before what the user came for.
    if (gui_on_terminal()) gui_progress_line(text);
}

// Messages larger than the limit stay on the server, each with its report,
// and the others are fetched.
bool Fetch::drop_oversized() {
    // Spares the server a LIST when there is nothing to fetch.
    if (todo_.empty()) return true;
    MailValue<std::vector<PopListEntry>> sizes = pop_list(*c_);
    if (!sizes.ok()) {
        add_failure(CATMSG(11528), sizes.result());
        return false;
    }
    std::unordered_map<int, int64_t> oversized;
    for (const PopListEntry& e : *sizes)
        if (e.size > limit_) oversized.emplace(e.number, e.size);
    if (oversized.empty()) return true;
    // The id of a message taken out here never enters the record, so with UIDL the next fetch
    // weighs it again, perhaps under another limit.
    std::erase_if(todo_, [&](const Wanted& w) {
        auto it = oversized.find(w.number);
        if (it == oversized.end()) return false;
        add(mail_failure(MailCode::refused, 0, MSG_WARNING, CATMSG(11552), w.number,
                         std::to_string(it->second).c_str()));
        return true;
    });
    return true;
}

// Decides what to fetch and what only to delete.
bool Fetch::plan() {
    MailValue<std::vector<PopUid>> uids = pop_uidl(*c_);
    if (uids.ok()) {
        have_uids_ = true;
        MailValue<SeenRecord> loaded = seen_load(record_.path);
        // Kept in a flag because the result is moved out before the decision is made; the two
        // steps below do the same.
        const bool load_ok = loaded.ok();
        if (load_ok) record_ = std::move(loaded.value());
        add(loaded.take_result());
        if (!load_ok) return false;
        // Settles the note a cut-off fetch left, before any id is compared. Otherwise a group that
        // reached the in-box but not the record would be fetched a second time.
        MailResult settled = seen_settle(record_, inbox_);
        const bool settle_ok = settled.ok();
        add(std::move(settled));
        if (!settle_ok) return false;
        MailResult adopted = seen_adopt(record_, older_record_, inbox_);
        const bool adopt_ok = adopted.ok();
        add(std::move(adopted));
        if (!adopt_ok) return false;
        SeenRecord on_server;
        on_server.path = record_.path;
        for (PopUid& u : uids.value()) {
            if (record_.uids.count(u.uid)) {
                on_server.uids.insert(u.uid);
                if (!preserve_) delete_only_.push_back(u.number);
            } else {
                todo_.push_back(Wanted{u.number, std::move(u.uid)});
            }
        }
        // Ids of messages no longer on the server are forgotten.
        if (on_server.uids.size() != record_.uids.size()) {
            record_.uids = std::move(on_server.uids);
            MailResult saved = seen_save(record_);
            if (!saved.ok()) {
                add(std::move(saved));
                return false;
            }
        }
        return true;
    }
    // Only a refusal means that the server has no UIDL and the numbers must do. After another
    // failure, going on by number could fetch again what the record already holds.
    if (uids.code() != MailCode::refused) {
        add_failure(CATMSG(11528), uids.result());
        return false;
    }
    int first = 1;
    if (preserve_) {
        MailValue<int> last = pop_last(*c_);
        if (!last.ok()) {
            add(mail_failure(MailCode::refused, 0, MSG_PLAIN, "%s", CATMSG(11548)));
            return false;
        }
        first = *last + 1;
    }
    for (int n = first; n <= count_; ++n) todo_.push_back(Wanted{n, {}});
    return true;
}

bool Fetch::append_group(std::vector<std::string>& bodies, std::size_t first) {
    MailValue<std::unique_ptr<AppendFile>> opened = append_open(inbox_, AppendMode::Append);
    if (!opened.ok()) {
        add(opened.take_result());
        add(mail_failure(MailCode::refused, 0, MSG_WARNING, "%s", CATMSG(11529)));
        failed_append_ = true;
        return false;
    }
    std::unique_ptr<AppendFile> f = std::move(opened.value());
    PendingAppend pending;
    // The old size and the identity of the file tell a later fetch where this group began and
    // whether the in-box is still the same file.
    pending.start = f->old_size;
    struct stat st {};
    if (::fstat(f->lock ? f->lock->fd() : ::fileno(f->fp), &st) == 0) {
        pending.dev = st.st_dev;
        pending.ino = st.st_ino;
    }
    const std::string date = ctime_now();
    std::vector<std::string> entries;
    // Read from the file once, then carried from entry to entry, since the entries are all built
    // before the first is written.
    int end = file_end_of(*f);
    for (std::size_t k = 0; k < bodies.size(); ++k) {
        MboxEntry p = mbox_entry(bodies[k], end, date);
        end = p.file_end;
        // Swapping with an empty string frees the memory at once, which clear() need not do, so
        // the group is not held twice over.
        std::string().swap(bodies[k]);
        // Must come before the move below, which empties p.bytes. The note is made from the bytes
        // as appended, separator and escapes included, not from the message as retrieved.
        if (have_uids_) pending.messages.push_back(pending_message(todo_[first + k].uid, p.bytes));
        entries.push_back(std::move(p.bytes));
    }
    if (have_uids_) {
        // Saved before the first byte is written: a fetch killed during the append then leaves a
        // trace to settle. If the note cannot be saved, nothing is appended.
        MailResult noted = pending_save(record_, pending);
        if (!noted.ok()) {
            (void)append_close(std::move(f), false);
            add(std::move(noted));
            failed_append_ = true;
            return false;
        }
    }
    // Counts the entries both written in full and accepted by the checkpoint. If the fourth of
    // five fails it stays at 3, and exactly the first three are recorded below.
    std::size_t written = 0;
    for (; written < entries.size(); ++written) {
        const std::string& b = entries[written];
        if (std::fwrite(b.data(), 1, b.size(), f->fp) != b.size()) break;
        if (!append_checkpoint(*f).ok()) break;
    }
    const bool whole = written == entries.size();
    MailResult closed = append_close(std::move(f), whole);
    if (!whole) {
        // Cut back to the size before the message that failed; the ones
        // before it stay and are recorded.
        fsync_path(inbox_);
        add(mail_failure(MailCode::partial, 0, MSG_WARNING, "%s", CATMSG(11533)));
        failed_append_ = true;
    } else if (!closed.ok()) {
        add(std::move(closed));
        add(mail_failure(MailCode::partial, 0, MSG_WARNING, "%s", CATMSG(11537)));
        failed_append_ = true;
        // The note stays: the next fetch finds out what reached the disk.
        return false;
    }
    // Reached only once the file is closed, so an id never enters the record ahead of its message.
    // The reverse order could lose mail, as a recorded message is only deleted.
    if (have_uids_ && written > 0) {
        for (std::size_t k = 0; k < written; ++k) record_.uids.insert(todo_[first + k].uid);
        MailResult saved = seen_save(record_);
        if (!saved.ok()) {
            add(std::move(saved));
            failed_append_ = true;
            return false;
        }
    }
    // Comes after the record is saved; cleared earlier, a kill between the two steps would leave
    // messages in the in-box with no trace of them.
    if (have_uids_) pending_clear(record_);
    out_.fetched += static_cast<int>(written);
    // After a partial write no DELE is sent even for the recorded messages; the next fetch finds
    // their ids and deletes them then.
    if (!whole) return false;
    if (!preserve_)
        for (std::size_t k = 0; k < written; ++k)
            if (MailResult deleted = pop_dele(*c_, todo_[first + k].number); !deleted.ok()) {
                // run() sees the missing connection and reports it; the messages are recorded, so
                // only their deletion is left over.
                if (!c_->conn) return false;
                add_failure(CATMSG(11535), deleted);
            }
    return true;
}

}  // namespace

// The first match wins, and a header with an empty value looks the same as a missing one.
std::string header_value(std::string_view text, std::string_view name) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        if (line.empty() || line == "\r") break;
        // The colon must follow the name directly, so for "From" the line "From: ann" matches,
        // while a separator line "From ann" has a blank in that place and does not.
        if (line.size() > name.size() && line[name.size()] == ':' && starts_with_ci(line, name)) {
            std::string_view v = line.substr(name.size() + 1);
            while (!v.empty() && (v[0] == ' ' || v[0] == '\t')) v.remove_prefix(1);
            if (!v.empty() && v.back() == '\r') v.remove_suffix(1);
            return std::string(v);
        }
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return {};
}

std::string envelope_sender(std::string_view text) {
    std::string from = header_value(text, "From");
    std::string sender;
    if (!from.empty())
        if (std::optional<AddressEntry> a = next_address(from, 0, false);
            a && !a->address.empty())
            sender = bang_address(a->address);
    // The catalogue text is returned as it stands, without the replacement below.
    if (sender.empty()) return CATMSG(11525);
    for (char& ch : sender) {
        auto u = static_cast<unsigned char>(ch);
        if (u <= 0x20 || u == 0x7f) ch = '_';
    }
    return sender;
}

std::string ctime_now() {
    std::time_t now = std::time(nullptr);
    struct tm tmv {};
    localtime_r(&now, &tmv);
    char buf[64];
    // %e pads the day with a blank, which keeps the width at 24: "Tue Dec  1 09:24:03 2026".
    std::size_t n = std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y", &tmv);
    return std::string(buf, n);
}

// Works in three steps: line feeds until a blank line stands before the entry, the separator, then
// the message copied line by line with its digest header dropped and its "From " lines escaped.
MboxEntry mbox_entry(std::string_view message, int file_end, std::string_view date) {
    MboxEntry p;
    std::string& out = p.bytes;
    // A guess that spares most regrowth, with room for the separator and some escapes: 6400 bytes
    // of message reserve 6628.
    out.reserve(message.size() + message.size() / 64 + 128);
    if (file_end == 1) out += '\n';
    if (file_end == 2) out += "\n\n";
    std::size_t pos = 0;
    const std::size_t nl = message.find('\n');
    std::string_view first = message.substr(0, nl);
    // A first line that begins "From " but is no separator takes the other branch; it is then
    // copied by the loop below and escaped there.
    if (first.starts_with("From ") && is_from_line(first, 8)) {
        out.append(first);
        out += '\n';
        pos = nl == std::string_view::npos ? message.size() : nl + 1;
    } else {
        out += "From ";
        out += envelope_sender(message);
        out += ' ';
        out.append(date);
        out += '\n';
    }
    // A key digest in a message from outside was written by its sender, who
    // could make it match a deleted message and have this one deleted unseen
    // at the next synchronisation: the header goes, and the synchronisation
    // digests the message from its content.
    bool in_header = true, dropping = false;
    while (pos < message.size()) {
        std::size_t e = message.find('\n', pos);
        std::size_t next = e == std::string_view::npos ? message.size() : e + 1;
        std::string_view line = message.substr(pos, next - pos);
        if (in_header) {
            if (line == "\n" || line == "\r\n") {
                in_header = false;
            } else if (dropping && (line[0] == ' ' || line[0] == '\t')) {
                pos = next;
                continue;
            } else {
                dropping = line.size() >= 13 && ci_equal(line.substr(0, 13), "X-Key-Digest:");
                if (dropping) {
                    pos = next;
                    continue;
                }
            }
        }
        // Applies to header and body alike, so that no reader of the mailbox takes the line for
        // the start of a message. A line already beginning ">From " is copied unchanged.
        if (line.starts_with("From ")) out += '>';
        out.append(line);
        pos = next;
    }
    if (out.back() != '\n') out += '\n';
    // Never 2, since a line end was just ensured. A message ending "bye\n" gives 1, and the next
    // entry then opens with one line feed.
    p.file_end = out.size() >= 2 && out[out.size() - 2] == '\n' ? 0 : 1;
    return p;
}

FetchOutcome loadmail(bool preserve, const std::string* user, const std::string* password) {
    FetchState& fs = fetch_state();
    // A reference, so a path taken from MAIL is stored and stays in force for later calls.
    std::optional<std::string>& mailbox = init_state().mailbox_path;
    if (!mailbox || mailbox->empty()) {
        if (const char* m = std::getenv("MAIL"); m && *m) mailbox = m;
    }
    if (!mailbox || mailbox->empty())
        return {0, true, mail_failure(MailCode::missing, 0, MSG_WARNING, "%s", CATMSG(11526))};
    const std::string& login = init_state().login_name;
    if (user) fs.user = *user;
    // The first source with a value wins: pop_user, the login name, then USER. The choice sticks,
    // so a later change of pop_user is seen only after a call that passes an empty user.
    if (fs.user.empty()) {
        if (const char* u = get_var("pop_user"); u && *u)
            fs.user = u;
        else if (!login.empty())
            fs.user = login;
        else if (const char* u2 = std::getenv("USER"))
            fs.user = u2;
    }
    if (password) fs.password = *password;
    // An empty password, given or remembered, sends the search on to the environment and then to
    // the stored one.
    if (fs.password.empty()) {
        if (const std::string& p = env_password(); !p.empty())
            fs.password = p;
        else
            fs.password = pop_state().pop_password;
    }
    MailValue<PopSettings> s = pop_settings_from_vars();
    if (!s.ok())
        return {0, true,
                mail_failure(s.code(), 0, MSG_ERROR, CATMSG(11527), s.result().text().c_str())};
    s->user = fs.user;
    s->password = fs.password;
    try {
        Fetch f(preserve, *mailbox);
        return f.run(*s);
    } catch (const std::bad_alloc&) {
        // What was appended and recorded stays; the rest waits on the server.
        return {0, true, mail_failure(MailCode::no_memory, 0, MSG_ERROR, "%s", CATMSG(11554))};
    }
}

FetchOutcome quick_check_mail(int flags, const std::string* user, const std::string* password) {
    const char* opts = get_var("pop_options");
    if (opts && word_in_list("use_sync", opts, " \t,")) {
        (void)cmd_line("opop_sync -s \"Quick Check Mail\"", nullptr);
        // An empty outcome, neither failed nor counting messages, since the command does the
        // fetching and its return value is not looked at.
        return {};
    }
    print_status_text("%s", CATMSG(11550));
    return loadmail((flags & 2) != 0, user, password);
}
