#include "msgs/folder/folder_load.h"

#include "msgs/folder/folder_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

#include "compat/pathname.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "msgs/addr/addrs.h"
#include "msgs/folder/body_scan.h"
#include "msgs/folder/dates.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_headers.h"
#include "msgs/folder/folder_index.h"
#include "msgs/folder/folder_rewrite.h"
#include "msgs/folder/folder_source.h"
#include "msgs/folder/hcache.h"
#include "msgs/folder/mail_check.h"
#include "msgs/folder/mbox_lock.h"
#include "msgs/folder/msg_group.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/mail_result.h"
#include "msgs/mime/mime_params.h"
#include "msgs/mime/mime_types.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/task.h"

namespace {

// Whether the file `fd` is no longer the file at `name`.
bool copy_vanished_at(int fd, const std::string& name) {
    struct stat open_st {
    }, named_st{};
    if (fstat(fd, &open_st) != 0) return false;
    if (lstat(name.c_str(), &named_st) != 0) return errno == ENOENT;
    return open_st.st_dev != named_st.st_dev || open_st.st_ino != named_st.st_ino;
}

bool copy_vanished(const msg_folder& f) {
    return f.mf_tmpfd >= 0 && !f.mf_tmpname.empty() && copy_vanished_at(f.mf_tmpfd, f.mf_tmpname);
}

// Pages of the folder file behind the message being read are given back in
// steps of this size.
constexpr int64_t release_step = 1 << 20;
// The task meter is told of progress at most this often.
constexpr auto meter_interval = std::chrono::milliseconds(250);
// The front end hears of the messages read first once this many are: a
// screenful, shown before the meter's first interval has passed.
constexpr int first_notice = 100;

// The packed date of now.
std::string date_now() {
    if (std::optional<std::string> d = parse_date(rfc822_date())) return *d;
    return std::string(no_date);
}

constexpr attach_text attach_rec::*shared_fields[] = {
    &attach_rec::type,          &attach_rec::content_name,      &attach_rec::description,
    &attach_rec::encoding,      &attach_rec::transfer_encoding, &attach_rec::content_id,
    &attach_rec::mime_version,  &attach_rec::content_type,      &attach_rec::content_type_full,
    &attach_rec::name_as_sent,  &attach_rec::decoding_hint,     &attach_rec::data_type,
    &attach_rec::disposition,
};

}  // namespace

namespace folder_load {

void PartSharing::share(attach_rec& rec) {
    for (attach_text attach_rec::*field : shared_fields) {
        attach_text& text = rec.*field;
        if (text.empty() || text.size() > max_text_size) continue;
        if (auto it = texts_.find(text.view()); it != texts_.end()) {
            if (!text.shares(it->second)) text = it->second;
        } else if (texts_.size() < max_texts) {
            attach_text kept = text;
            const std::string_view key = kept.view();
            texts_.emplace(key, std::move(kept));
        }
    }
    mime_pair_list& pairs = rec.params.pairs;
    if (pairs.empty()) return;
    for (const mime_pair_list& list : lists_) {
        if (list == pairs) {
            if (!pairs.shares(list)) pairs = list;
            return;
        }
    }
    if (lists_.size() < max_lists) {
        lists_.push_back(pairs);
    } else {
        lists_[next_list_] = pairs;
        next_list_ = (next_list_ + 1) % max_lists;
    }
}

Loader::Line Loader::line_at(int64_t pos, int64_t ahead) {
    const char* d = data_.data();
    int64_t want = std::min(end_, pos + 4096);
    for (;;) {
        if (!view_.ensure(pos, want, ahead)) source_failed();
        const int64_t have = std::min(want, end_);
        if (have <= pos) return {pos, pos, {}};
        const void* nl = memchr(d + pos, '\n', static_cast<size_t>(have - pos));
        const int64_t e = nl ? static_cast<const char*>(nl) - d + 1 : have;
        if (nl || have >= end_)
            return {pos, e, data_.substr(static_cast<size_t>(pos), static_cast<size_t>(e - pos))};
        want = std::min(end_, pos + 2 * (want - pos));
    }
}

char Loader::byte_at(int64_t pos) {
    if (pos < 0 || pos >= end_) return '\0';
    if (!view_.ensure(pos, pos + 1, 4096)) {
        source_failed();
        if (pos >= end_) return '\0';
    }
    return data_[static_cast<size_t>(pos)];
}

void Loader::source_failed() {
    source_lost_ = true;
    stop_ = true;
    end_ = std::max(std::min(end_, view_.filled_to()), std::min(pos_, end_));
}

// A load that lost its file midway leaves the folder as it was: the
// records it made go, the copy is cut back, and the failure says why.
void Loader::undo_load() {
    const size_t first = static_cast<size_t>(first_msg_);
    if (group_)
        for (int i = first_msg_; i < f_.mf_group.msg_cnt; ++i) msg_group_remove(*group_, i);
    if (mode_ != LOAD_REPLACE) {
        f_.mf_msgs.resize(first + 1);
        f_.mf_msgs[first] = msg_rec{};
        f_.mf_msgs[first].m_offset = read_before_;
        f_.mf_group.msg_cnt = first_msg_;
    }
    if (aside_) f_.mf_msgs[static_cast<size_t>(index_)] = std::move(*aside_);
    aside_.reset();
    if (f_.mf_group.mg_current >= f_.mf_group.msg_cnt) f_.mf_group.mg_current = f_.mf_group.msg_cnt - 1;
    if (copy_fd_ >= 0) (void)ftruncate(copy_fd_, copy_start_);
    EngineState& engine = ov_engine();
    engine.engine_flags = (engine.engine_flags & ~EF_WARNING) | warning_;
    if (view_.shrank() || (copy_ && copy_->shrank()))
        result_.add(mail_failure(MailCode::changed, 0, MSG_ERROR, CATMSG(24044), path_.c_str()));
    else
        result_.add(cannot_open(view_.error() ? view_.error() : EIO));
}

void Loader::write_failed() {
    if (copy_ && copy_->shrank()) {
        source_failed();
        return;
    }
    // The copy lacks what could not be written: what it holds must never
    // take the folder file's place.
    f_.mf_flags |= MF_COPY_INCOMPLETE;
    const int err = copy_ ? copy_->error() : errno;
    result_.add(mail_failure(err == ENOSPC ? MailCode::no_space : MailCode::system, err,
                             MSG_SYS_ERROR, CATMSG(26826), f_.mf_tmpname.c_str()));
    ++errors_;
    stop_ = true;
}

bool Loader::meter(bool force) {
    EngineState& st = ov_engine();
    const auto now = std::chrono::steady_clock::now();
    if (force || now - last_meter_ >= meter_interval) {
        last_meter_ = now;
        const int64_t span = end_ - start_;
        const int percent = span > 0 ? static_cast<int>((pos_ - start_) * 100 / span) : -1;
        meter_text_ = static_format(CATMSG(24014), f_.mf_group.msg_cnt + 1, percent);
        if (task_ && task_->update(TASK_UPDATE | TASK_TEXT, meter_text_.c_str(), percent))
            return true;
        tell_loaded();
    } else if (told_ == 0 && f_.mf_group.msg_cnt > first_notice) {
        tell_loaded();
    }
    return (st.engine_flags & EF_STOP) != 0;
}

// The front end is told how many messages are complete (the one being read
// is not), and may read their headers meanwhile.  The folder has no
// descriptor of the file being read until the load ends (or one of a file
// it read before), and no stamp of it yet: for the call it reads through
// this load's descriptor, under this load's lock, with no stamp to check
// the file against; both are put back after, and so is the header cache's
// block of the last message read.
void Loader::tell_loaded() {
    const int complete = f_.mf_group.msg_cnt - (in_msg_ ? 1 : 0);
    if (!tells_ || complete <= told_ || src_fd_ < 0) return;
    told_ = complete;
    struct Lent {
        msg_folder& f;
        int fd;
        FileStamp stamp;
        ~Lent() {
            f.mf_fd = fd;
            f.mf_stamp = stamp;
            mcache_reset();
        }
    } lent{f_, f_.mf_fd, f_.mf_stamp};
    f_.mf_fd = src_fd_;
    f_.mf_stamp.size = -1;
    mcache_reset();
    gui_folder_loading(f_, complete);
}

// The private file, open for this load (copy_fd_), its size then noted so
// that an undone load cuts it back.
MailResult Loader::open_private() {
    if (copy_fd_ >= 0) return {};
    if (f_.mf_tmpname.empty())
        return mail_failure(MailCode::system, ENOENT, MSG_SYS_ERROR, CATMSG(24011), "(none)");
    if (copy_vanished(f_)) {
        result_.add(
            mail_failure(MailCode::missing, 0, MSG_ERROR, CATMSG(24010), f_.mf_tmpname.c_str())
                .as_warning());
        MailResult made = recover_tmpfile(f_);
        if (!made.ok()) return made;
        result_.add(std::move(made));
    }
    struct stat st {};
    if (open_private_file(f_) < 0 || fstat(f_.mf_tmpfd, &st) != 0)
        return mail_failure(MailCode::system, errno, MSG_SYS_ERROR, CATMSG(24011),
                            f_.mf_tmpname.c_str());
    copy_fd_ = f_.mf_tmpfd;
    copy_start_ = st.st_size;
    return {};
}

MailResult Loader::open_copy() {
    if (MailResult opened = open_private(); !opened.ok()) return opened;
    if (!has_room(path_dirname(f_.mf_tmpname), end_ - start_))
        return mail_failure(MailCode::no_space, ENOSPC, MSG_ERROR, CATMSG(24034),
                            f_.mf_tmpname.c_str(), static_cast<long long>(end_ - start_));
    return {};
}

// The message that begins at `src_start` in the folder file is put in the
// private file, from its first byte on.  False (after write_failed) when
// the private file cannot be had.
bool Loader::go_private(int64_t src_start) {
    if (copy_) return true;
    if (MailResult opened = open_private(); !opened.ok()) {
        result_.add(std::move(opened));
        ++errors_;
        stop_ = true;
        f_.mf_flags |= MF_COPY_INCOMPLETE;
        return false;
    }
    struct stat st {};
    if (fstat(copy_fd_, &st) != 0) {
        write_failed();
        return false;
    }
    copy_.emplace(copy_fd_, st.st_size, src_fd_, src_start);
    return true;
}

// The message being read, begun in the folder file, moves to the private
// file (its parts with it) before the load changes a byte of it.
void Loader::make_current_private() {
    if (copy_ || !shared_ || !in_msg_) return;
    msg_rec& m = current();
    if (!go_private(m.m_offset)) return;
    move_msg_record(m, copy_->out_pos());
    m.m_flags |= IN_PRIVATE;
}

// A message of a shared load that went to the private file is complete
// there up to `src_end`; the load shares the bytes after it again.
void Loader::end_private(int64_t src_end) {
    if (!shared_ || !copy_) return;
    if (!copy_->error() && !copy_->copy_to(src_end)) write_failed();
    copy_.reset();
}

MailResult Loader::cannot_open(int err) const {
    return mail_failure(err == ENOENT ? MailCode::missing : MailCode::system, err, MSG_ERROR,
                        CATMSG(24004), path_.c_str(), strerror(err));
}

void Loader::begin_message(int64_t offset, std::string_view date, int64_t lines, bool headers) {
    ++started_;
    if (mode_ == LOAD_REPLACE) {
        cur_ = index_;
    } else {
        cur_ = f_.mf_group.msg_cnt;
        // The spare record becomes the message; a new spare follows it.
        const size_t need = static_cast<size_t>(cur_) + 2;
        if (f_.mf_msgs.capacity() < need) reserve_records(need);
        if (f_.mf_msgs.size() < need) f_.mf_msgs.resize(need);
    }
    msg_rec& m = current();
    m = msg_rec{};
    m.m_offset = offset;
    m.m_date_recv = date;
    m.m_flags = copy_ ? uint32_t{UNREAD | IN_PRIVATE} : uint32_t{UNREAD};
    lines_ = lines;
    in_msg_ = true;
    measured_until_ = -1;
    if (headers) {
        read_headers();
        if ((current().m_flags & FOLDER_INDEX) && take_index()) return;
        if (ix_) match_index();
    } else {
        m.m_date_sent = m.m_date_recv;
    }
    if (mode_ != LOAD_REPLACE) {
        if (group_) (void)msg_group_add(*group_, cur_);
        ++f_.mf_group.msg_cnt;
    } else {
        current().m_flags &= ~FOLDER_INDEX;
    }
    if (current().m_attach && !stop_) scan_parts();
}

// Room for the messages still to come, judged by the size of those read so
// far, so that the array neither grows far past its need nor is copied
// over and over.
void Loader::reserve_records(size_t need) {
    size_t want = need * 2;
    const int read = started_ - 1;
    const int64_t done = pos_ - start_;
    if (read >= 64 && done > 0) {
        const double per_message = static_cast<double>(done) / read;
        const double rest = static_cast<double>(end_ - pos_) / per_message * 1.05;
        want = std::max(need + static_cast<size_t>(rest) + 16, need + need / 4);
    }
    f_.mf_msgs.reserve(want);
}

void Loader::finish_message(int64_t end_out) {
    if (!in_msg_) return;
    msg_rec& m = current();
    m.m_flags |= INDEXED;
    m.m_size = end_out - m.m_offset;
    m.m_lines = lines_;
    // A part the scan left without a length reaches to the message's end.
    if (attach_rec* head = m.m_attach.get()) {
        if ((m.m_flags & MIME) || (head->flags & AF_BY_LENGTH)) {
            attach_rec* rec = head;
            do {
                if (rec->offset == 0) rec->offset = m.m_offset;
                if ((rec->length == 0 || (rec->flags & AF_BY_LENGTH)) && rec->type == "text") {
                    if (rec == head && attach_next(head) == head) {
                        // A plain text message after all.
                        m.m_attach.reset();
                        m.m_flags &= ~ATTACHMENT;
                        break;
                    }
                } else if (rec->length == 0 || (rec->flags & AF_BY_LENGTH)) {
                    rec->length =
                        m.m_offset + m.m_size - rec->offset -
                        (kind_ == FK_DELIMITED ? static_cast<int64_t>(msg_separator.size()) : 0);
                    rec->flags &= ~AF_BY_LENGTH;
                }
                rec = attach_next(rec);
            } while (rec && rec != head);
        }
    }
    // A MIME message of one text/plain part has no parts: its headers
    // made the record, but there is nothing to show, extract or remove.
    if (const attach_rec* head = m.m_attach.get();
        head && (m.m_flags & MIME) && attach_next(head) == head && !part_is_multipart(*head) &&
        ci_starts_with(head->type, "text/plain") && !(head->flags & AF_REMOVED)) {
        m.m_attach.reset();
        m.m_flags &= ~ATTACHMENT;
    }
    if (attach_rec* head = m.m_attach.get()) {
        attach_rec* rec = head;
        do {
            sharing_.share(*rec);
            rec = attach_next(rec);
        } while (rec && rec != head);
    }
    in_msg_ = false;
}

void Loader::read_headers() {
    msg_rec& m = current();
    std::unique_ptr<attach_rec> parts;
    HeaderScan scan;
    scan.msg = &m;
    scan.parts = &parts;
    scan.status = true;
    scan.allow_index = mode_ == LOAD_FOLDER && start_ == 0 && started_ == 1 && cur_ == 0 &&
                       &f_ != &folder_state().spool_folder;
    std::string joined;
    std::string_view header;  // the header being joined (in the map, or `joined`)
    uint32_t told = 0;
    auto flush = [&] {
        if (!header.empty()) told |= scan_header(header, scan);
        header = {};
    };
    // The lines of the headers kept for sorting and searching.
    subject_lines_.clear();
    refs_lines_.clear();
    subject_own_ = false;
    std::string* keeping = nullptr;
    bool keys_end = false;  // the header cache reads no further either
    while (pos_ < end_) {
        const Line line = line_at(pos_);
        if (may_be_from_line(line.text, kind_) && is_from_line(line.text, kind_)) break;
        ++lines_;
        pos_ = line.end;
        if (is_blank_line(line.text)) break;
        const std::string_view text = line_body(line.text);
        if (!text.empty() && (text[0] == ' ' || text[0] == '\t') &&
            text.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos)
            keys_end = true;
        if (keys_end) {
            keeping = nullptr;
        } else if (!text.empty() && text[0] != ' ' && text[0] != '\t') {
            // A message that carries its own subject sort string is sorted
            // by it, read from the file: its subject is not kept.
            if (header_named(text, "x-ov-subject-sort-string")) subject_own_ = true;
            keeping = header_named(text, "subject")       ? &subject_lines_
                      : header_named(text, "in-reply-to") ? &refs_lines_
                      : header_named(text, "references")  ? &refs_lines_
                                                          : nullptr;
        }
        if (keeping) keeping->append(text).push_back('\n');
        if (!header.empty() && !text.empty() && (text[0] == ' ' || text[0] == '\t')) {
            if (header.data() != joined.data()) joined.assign(header);
            while (!joined.empty() && (joined.back() == ' ' || joined.back() == '\t'))
                joined.pop_back();
            joined.push_back(' ');
            joined.append(text.substr(1));
            header = joined;
            continue;
        }
        flush();
        header = text;
    }
    flush();
    keep_keys(m);
    // An index of another version is not ours to read: an ordinary message.
    if ((told & HDR_FOLDER_INDEX) && (told & HDR_INDEX_VERSION)) m.m_flags &= ~FOLDER_INDEX;
    result_.add(std::move(scan.said));
    result_.add(settle_dates(m, cur_));
    if (parts) {
        attach_rec* head = m.m_attach.release();
        attach_append(head, parts.release());
        m.m_attach.reset(head);
    }
    reduce_part_names(m);
}

// Whether the header line `text` is of the header `name` (lower case).
bool Loader::header_named(std::string_view text, std::string_view name) {
    if (text.size() <= name.size() || text[name.size()] != ':') return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != name[i]) return false;
    }
    return true;
}

// The subject as the header cache reads it, shared by the messages of the
// load with the same one, and the hashes of the ids the message refers to.
void Loader::keep_keys(msg_rec& m) {
    m.m_subject.reset();
    if (subject_own_) {
        keep_refs(m);
        return;
    }
    const std::string value = scan_header_block(subject_lines_, "subject").value_or(std::string());
    if (auto it = subjects_.find(value); it != subjects_.end()) {
        m.m_subject = it->second;
    } else {
        m.m_subject = mcache_shared_entry("subject", value);
        if (subjects_.size() < max_kept_subjects) subjects_.emplace(m.m_subject->raw, m.m_subject);
    }
    keep_refs(m);
}

void Loader::keep_refs(msg_rec& m) {
    refs_.clear();
    for (size_t at = refs_lines_.find('<'); at != std::string::npos; at = refs_lines_.find('<', at + 1)) {
        const size_t close = refs_lines_.find('>', at);
        if (close == std::string::npos) break;
        refs_.push_back(std::hash<std::string_view>{}(std::string_view(refs_lines_).substr(at, close + 1 - at)));
        at = close;
    }
    m.m_refs.assign(refs_);
    m.m_refs.kept = true;
}

void Loader::scan_parts() {
    msg_rec& m = current();
    const int64_t body = pos_;
    body_source_.file_rest = end_ - body;
    if (!view_.ensure(body, body + (1 << 16))) source_failed();
    const int64_t have = std::max(body, std::min(view_.filled_to(), end_));
    body_source_.more = [this, body](size_t want) -> BodyView {
        if (!view_.ensure(body, body + static_cast<int64_t>(want))) source_failed();
        const int64_t hi = std::max(body, std::min(view_.filled_to(), end_));
        return {data_.substr(static_cast<size_t>(body), static_cast<size_t>(hi - body)), hi >= end_};
    };
    body_source_.read_at = [this, body](int64_t offset, size_t n) {
        std::string out(n, '\0');
        size_t got = 0;
        while (got < n) {
            const ssize_t r = pread(src_fd_, out.data() + got, n - got,
                                    body + offset + static_cast<int64_t>(got));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += static_cast<size_t>(r);
        }
        out.resize(got);
        return out;
    };
    BodyScanResult r =
        scan_body(f_, cur_, data_.substr(static_cast<size_t>(body), static_cast<size_t>(have - body)),
                  out_of(body), have >= end_, body_source_);
    result_.add(std::move(r.said));
    reduce_part_names(current());
    switch (r.result) {
        case BodyScan::GIVE_UP:
            m.m_attach.reset();
            m.m_flags &= ~ATTACHMENT;
            break;
        case BodyScan::STOP:
            ++errors_;
            stop_ = true;
            break;
        case BodyScan::CONSUMED:
            pos_ =
                body + static_cast<int64_t>(std::min(r.consumed, static_cast<size_t>(end_ - body)));
            lines_ += r.lines;
            if (r.add_newline && (copy_ || shared_)) {
                make_current_private();
                if (!copy_) break;
                if (!copy_->copy_to(pos_) || !copy_->insert("\n")) write_failed();
                copy_->skip_to(pos_);
                ++lines_;
            }
            break;
        case BodyScan::BY_LINES: {
            const attach_rec* head = m.m_attach.get();
            if (head && (head->flags & AF_BY_LENGTH) && head->length > 0) {
                // A declared length counts only when it ends exactly where the
                // file ends or a separator line begins.
                const int64_t stop = body + head->length;
                if (stop == end_ || (stop < end_ && byte_at(stop - 1) == '\n' &&
                                     is_from_line(line_at(stop, 4096).text, kind_)))
                    measured_until_ = stop;
            }
            break;
        }
    }
}

// Body lines up to the next line that may separate messages.
void Loader::body_lines() {
    const char* d = data_.data();
    if (measured_until_ > pos_) {
        const int64_t stop = std::min(measured_until_, end_);
        for (int64_t at = pos_; at < stop;) {
            const int64_t to = std::min(stop, at + (int64_t{1} << 20));
            if (!view_.ensure(at, to)) {
                source_failed();
                return;
            }
            lines_ += std::count(d + at, d + to, '\n');
            at = to;
        }
        if (stop == end_ && byte_at(end_ - 1) != '\n') ++lines_;
        pos_ = stop;
        measured_until_ = -1;
        return;
    }
    const char lead = kind_ == FK_DELIMITED ? '\1' : 'F';
    if (pos_ >= end_) return;
    if (!view_.ensure(pos_, pos_ + 5)) {
        source_failed();
        if (pos_ >= end_) return;
    }
    if (d[pos_] == lead &&
        may_be_from_line(data_.substr(static_cast<size_t>(pos_),
                                      static_cast<size_t>(std::min<int64_t>(5, end_ - pos_))),
                         kind_))
        return;
    // The text is passed over a block at a time, not line by line: only a
    // line that begins with the lead byte may separate messages, and the
    // lines before one are counted in one go.
    constexpr int64_t span = int64_t{1} << 20;
    int64_t at = pos_;
    bool line_start = false;  // `at` begins a line not yet looked at
    while (at < end_) {
        int64_t to = std::min(end_, at + span);
        if (!view_.ensure(at, to)) {
            source_failed();
            to = std::min(to, end_);
            if (to <= at) break;
        }
        const LineRun run = pass_lines(d + at, static_cast<size_t>(to - at), lead, lead, line_start);
        lines_ += run.lines;
        const int64_t q = at + static_cast<int64_t>(run.end);
        if (q < to) {
            if (!view_.ensure(q, q + 5)) source_failed();
            if (q >= end_) break;
            if (may_be_from_line(data_.substr(static_cast<size_t>(q),
                                              static_cast<size_t>(std::min<int64_t>(5, end_ - q))),
                                 kind_)) {
                pos_ = q;
                return;
            }
            at = q;
            line_start = false;
            continue;
        }
        at = to;
        line_start = d[to - 1] == '\n';
        // A message of a million lines still lets the meter move and a
        // stop request end the load, at a line start.
        if (meter(false)) {
            if (const void* nl = memrchr(d + pos_, '\n', static_cast<size_t>(to - pos_)))
                pos_ = static_cast<const char*>(nl) - d + 1;
            ++errors_;
            stop_ = true;
            return;
        }
    }
    if (end_ > pos_ && d[end_ - 1] != '\n') ++lines_;
    pos_ = end_;
}

void Loader::leading_text(const Line& line) {
    sep_src_ = -1;
    if (readonly()) {
        // The file's own bytes: the text begins a message where it stands.
        begin_message(line.start, date_now(), 0, false);
        return;
    }
    if (!go_private(line.start)) return;
    const std::string block = synth_header(kind_, f_.mf_group.msg_cnt);
    if (!copy_->copy_to(line.start)) return write_failed();
    const int64_t offset = copy_->out_pos();
    if (!copy_->insert(block)) return write_failed();
    const int64_t synth_lines = std::count(block.begin(), block.end(), '\n');
    begin_message(offset, date_now(), kind_ == FK_DELIMITED ? synth_lines - 1 : synth_lines, false);
    delim_open_ = false;
}

// A line that passed the separator test at `line`; false when it is body
// text after all.
bool Loader::separator(const Line& line, std::optional<FromLine> from) {
    if (kind_ == FK_DELIMITED) {
        if (mode_ == LOAD_REPLACE) return false;
        if (in_msg_ && delim_open_) {
            delim_open_ = false;
            return false;  // closes the message: its last line
        }
        finish_message(out_of(line.start));
        end_private(line.start);
        delim_open_ = true;
        pos_ = line.end;
        begin_message(out_of(line.start), std::string(), 0);
        return true;
    }
    if (started_ > 0 && (mode_ == LOAD_REPLACE || mode_ == LOAD_DIR_FILE)) return false;
    finish_message(out_of(line.start));
    end_private(line.start);
    pos_ = line.end;
    if ((copy_ || shared_) && mode_ != LOAD_DIR_FILE) {
        int64_t route_end = line.end;
        while (route_end < end_) {
            const Line l = line_at(route_end);
            if (l.end == route_end || !l.text.starts_with(">From ")) break;
            route_end = l.end;
        }
        const UucpRoute route = uucp_route(data_.substr(
            static_cast<size_t>(line.end), static_cast<size_t>(route_end - line.end)));
        if (!route.route.empty()) {
            const std::string_view date_text = line_body(line.text).substr(from->date_pos);
            std::string sep = "From " + route.route;
            if (!date_text.empty() && date_text[0] != ' ' && date_text[0] != '\t') sep += ' ';
            sep.append(date_text).push_back('\n');
            if (!go_private(line.start)) return true;
            if (!copy_->copy_to(line.start)) {
                write_failed();
                return true;
            }
            const int64_t offset = copy_->out_pos();
            if (!copy_->insert(sep)) {
                write_failed();
                return true;
            }
            pos_ = line.end + static_cast<int64_t>(route.consumed);
            copy_->skip_to(pos_);
            begin_message(offset, from->date, 1);
            return true;
        }
    }
    begin_message(out_of(line.start), from->date, 1);
    return true;
}

void Loader::run(const std::string& path) {
    path_ = path;
    if (std::optional<MailResult> ended = start_load()) {
        result_.add(std::move(*ended));
        return;
    }
    start_meter();
    begin_load();
    read_messages();
    const int64_t read_to = finish_reading();
    if (source_lost_) {
        undo_load();
        task_.reset();
        return;
    }
    settle_records(read_to);
    end_result();
    hand_over_copy();
    task_.reset();
}

// The steps before the file is read.  Nothing when the load goes on;
// otherwise the load's whole outcome.
std::optional<MailResult> Loader::start_load() {
    if (mode_ == LOAD_APPEND && readonly())
        return mail_failure(MailCode::refused, 0, MSG_WARNING, "%s", CATMSG(23937));
    kind_ = f_.mf_type;
    if (MailResult opened = open_source(); !opened.ok()) return opened;
    if (std::optional<MailResult> judged = judge_kind()) return judged;
    if (MailResult placed = place_start(); !placed.ok()) return placed;
    if (MailResult viewed = open_view(); !viewed.ok()) return viewed;
    if (MailResult copy = prepare_copy(); !copy.ok()) return copy;
    return std::nullopt;
}

// The folder file, opened under the mailbox lock for new data of a mailbox
// (modes 1 and 2), as it is once opened.
MailResult Loader::open_source() {
    if (mode_ == LOAD_FOLDER || mode_ == LOAD_APPEND) {
        const bool whole = f_.mf_msgs[static_cast<size_t>(f_.mf_group.msg_cnt)].m_offset == 0;
        if (std::optional<MailResult> ended = finish_pending_rewrite(whole)) return std::move(*ended);
        if (mode_ == LOAD_FOLDER && whole) sweep_stages_beside(path_);
        MailValue<MailboxLock> got = mbox_lock_acquire(path_, MboxLockKind::Read);
        if (got.code() == MailCode::missing) return cannot_open(got.result().error_number());
        if (!got.ok()) return got.take_result();
        lock_ = std::move(*got);
        src_fd_ = lock_->fd();
    } else {
        src_fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (src_fd_ < 0) return cannot_open(errno);
        own_src_fd_ = true;
    }
    if (fstat(src_fd_, &src_st_) != 0) return cannot_open(errno);
    end_ = src_st_.st_size;
    read_before_ = f_.mf_msgs[static_cast<size_t>(f_.mf_group.msg_cnt)].m_offset;
    first_msg_ = f_.mf_group.msg_cnt;
    start_ = mode_ == LOAD_FOLDER && !f_.mf_msgs.empty()
                 ? f_.mf_msgs[static_cast<size_t>(f_.mf_group.msg_cnt)].m_offset
                 : 0;
    return {};
}

// A rewrite of the file left under way (its writer killed) is finished
// before a byte is read, under the write lock.  Nothing when the load goes
// on; a load of new mail fails after a rewrite was finished (the file is
// then another one, to be read again from its start).
std::optional<MailResult> Loader::finish_pending_rewrite(bool whole) {
    if (!rewrite_pending(path_)) return std::nullopt;
    MailValue<MailboxLock> w = mbox_lock_acquire(path_, MboxLockKind::Write);
    if (!w.ok()) {
        if (w.code() == MailCode::missing) return std::nullopt;
        if (w.code() == MailCode::busy || w.code() == MailCode::interrupted) return w.take_result();
        result_.add(
            mail_failure(MailCode::refused, 0, MSG_WARNING, CATMSG(24214), path_.c_str()).as_warning());
        return std::nullopt;
    }
    MailValue<bool> finished = finish_rewrite(path_, w->fd());
    if (!finished.ok()) {
        // A folder whose rewrite cannot be finished is not read half old,
        // half new.
        f_.mf_flags |= MF_LOAD_ERRORS;
        return finished.take_result();
    }
    const bool done = finished.value();
    result_.add(finished.take_result());
    if (done && !whole)
        return mail_failure(MailCode::changed, 0, MSG_WARNING, CATMSG(24035), path_.c_str());
    return std::nullopt;
}

// A file judged afresh must be of the folder's kind.  Nothing when it is
// (or the folder takes its kind now); the load's whole outcome when it is
// not: a success for an empty file of another folder (nothing to load), a
// failure for a file of another kind.
std::optional<MailResult> Loader::judge_kind() {
    const bool judge = mode_ == LOAD_REPLACE || mode_ == LOAD_APPEND ||
                       (mode_ == LOAD_FOLDER && (f_.mf_type == FK_EMPTY || f_.mf_type == 0));
    if (judge) {
        const uint32_t kind = end_ == 0 ? FK_EMPTY : test_folder(path_);
        if (kind != f_.mf_type) {
            const bool mail =
                kind == FK_STANDARD || kind == FK_DELIMITED || kind == FK_HEADERS_FIRST;
            if (kind == FK_EMPTY && mode_ != LOAD_REPLACE) return MailResult{};
            if ((f_.mf_type == FK_EMPTY || f_.mf_type == 0) && mail) {
                f_.mf_type = kind;
            } else if (mode_ == LOAD_REPLACE) {
                return mail_failure(MailCode::not_folder, 0, MSG_WARNING, "%s", CATMSG(24007));
            } else if (mode_ == LOAD_FOLDER) {
                f_.mf_flags |= MF_LOAD_ERRORS;
                return mail_failure(MailCode::not_folder, 0, MSG_ERROR, CATMSG(24008),
                                    path_.c_str());
            } else {
                return mail_failure(MailCode::not_folder, 0, MSG_WARNING, CATMSG(24009),
                                    path_.c_str());
            }
        }
        kind_ = f_.mf_type;
    }
    if (kind_ != FK_STANDARD && kind_ != FK_DELIMITED && kind_ != FK_HEADERS_FIRST)
        kind_ = FK_STANDARD;
    return std::nullopt;
}

// Where the load begins: after what was loaded before, which the file must
// still reach; mode 0 sets the message it replaces aside.
MailResult Loader::place_start() {
    if (start_ > end_) {
        f_.mf_flags |= MF_LOAD_ERRORS;
        return mail_failure(MailCode::changed, 0, MSG_ERROR, CATMSG(24035), path_.c_str());
    }
    if (mode_ == LOAD_REPLACE) {
        assert(index_ >= 0 && index_ < f_.mf_group.msg_cnt);
        aside_ = std::move(f_.mf_msgs[static_cast<size_t>(index_)]);
    }
    return {};
}

MailResult Loader::open_view() {
    if (!view_.open(src_fd_, end_)) return cannot_open(errno);
    data_ = view_.bytes();
    pos_ = start_;
    return {};
}

// A load of a writable folder's own file points its records into that file
// (a message whose bytes it changes goes to the private file as it is met);
// a load of another file appends to the folder's private file.
MailResult Loader::prepare_copy() {
    if (readonly()) return {};
    if (mode_ == LOAD_FOLDER) {
        shared_ = true;
        return {};
    }
    if (MailResult opened = open_copy(); !opened.ok()) {
        copy_fd_ = -1;
        if (aside_) f_.mf_msgs[static_cast<size_t>(index_)] = std::move(*aside_);
        aside_.reset();
        return opened;
    }
    copy_.emplace(copy_fd_, copy_start_, src_fd_, start_);
    return {};
}

void Loader::start_meter() {
    uint32_t start_flags = TASK_START | TASK_TEXT;
    if (mode_ != LOAD_FOLDER || start_ != 0) start_flags |= TASK_QUIET;
    if (end_ > 0) start_flags |= TASK_SHOW_A;
    meter_text_ = static_format(CATMSG(24012), path_.c_str());
    const int64_t job = std::min<int64_t>((end_ - start_) / 30000, 1 << 30);
    task_ = std::make_unique<TaskScope>(start_flags, meter_text_.c_str(), static_cast<int>(job));
    last_meter_ = std::chrono::steady_clock::now();
    warning_ = ov_engine().engine_flags & EF_WARNING;
    // Only the full load of a folder that is not a directory's message
    // files: its records are the folder's messages in order.
    tells_ = mode_ == LOAD_FOLDER && start_ == 0 && f_.mf_group.msg_cnt == 0;
}

// The separator line a message file of a directory folder is kept under,
// in the form other readers of mailboxes take: the envelope sender (its
// Return-Path, else its From address, else the login name) and its date
// (else now) as ctime writes it.  Only the file's header block is read.
std::string Loader::dir_file_separator() {
    std::string return_path, from, date;
    std::string* field = nullptr;
    int64_t at = pos_;
    for (int n = 0; at < end_ && n < 1000; ++n) {
        const Line line = line_at(at, 1 << 16);
        if (line.end <= at || is_blank_line(line.text)) break;
        at = line.end;
        std::string_view text = line.text;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
        if (!text.empty() && (text[0] == ' ' || text[0] == '\t')) {
            if (field && field->size() < 4096) field->append(text);
            continue;
        }
        field = nullptr;
        if (ci_starts_with(text, "return-path:") && return_path.empty())
            field = &return_path;
        else if (ci_starts_with(text, "from:") && from.empty())
            field = &from;
        else if (ci_starts_with(text, "date:") && date.empty())
            field = &date;
        if (field) field->assign(text.substr(text.find(':') + 1));
    }
    std::string sender;
    for (const std::string* list : {&return_path, &from}) {
        if (list->find('@') == std::string::npos) continue;
        const std::vector<std::string> found = bare_addresses(*list, false);
        if (!found.empty() && !found.front().empty() &&
            found.front().find_first_of(" \t\r\n") == std::string::npos) {
            sender = found.front();
            break;
        }
    }
    if (sender.empty()) sender = init_state().login_name;
    std::optional<std::string> packed = date.empty() ? std::nullopt : parse_date(date);
    if (!packed && !date.empty()) result_.add(date_refusal(date));
    if (!packed) packed = parse_date(rfc822_date());
    std::string sep = "From " + sender + " " + date_to_ctime(packed.value_or(std::string()));
    if (!sep.ends_with('\n')) sep += '\n';
    return sep;
}

// The separate index of a full load, and how the first message begins
// where the file itself has no separator for it.
void Loader::begin_load() {
    if (mode_ == LOAD_FOLDER && start_ == 0 && f_.mf_group.msg_cnt == 0) {
        f_.mf_flags &= ~MF_COPY_INCOMPLETE;  // read afresh
        f_.mf_stale = false;
        if (std::optional<FolderIndex> ix = read_index_file(f_)) use_index(std::move(*ix), 0);
    }
    if ((mode_ == LOAD_REPLACE || mode_ == LOAD_DIR_FILE) && kind_ == FK_DELIMITED) {
        delim_open_ = true;
        begin_message(out_of(pos_), std::string(), 0);
    } else if (mode_ == LOAD_DIR_FILE) {
        const std::string sep = dir_file_separator();
        if (!copy_ || !copy_->insert(sep))
            write_failed();
        else
            begin_message(copy_->out_pos() - static_cast<int64_t>(sep.size()), std::string(), 1);
    } else if (kind_ == FK_HEADERS_FIRST && f_.mf_group.msg_cnt == 0 && start_ == 0) {
        sep_src_ = pos_;
        begin_message(out_of(pos_), std::string(), 0);
    }
}

// The pass over the file: body lines, separators, and text that stands
// where a message should begin.
void Loader::read_messages() {
    int64_t released = start_;
    int count_since_meter = 0;
    while (pos_ < end_ && !stop_) {
        if (in_msg_) {
            body_lines();
            if (pos_ >= end_ || stop_) break;
        }
        const Line line = line_at(pos_);
        std::optional<FromLine> from;
        bool is_separator = false;
        if (may_be_from_line(line.text, kind_)) {
            if (kind_ == FK_DELIMITED) {
                is_separator = line.text.starts_with(msg_separator);
            } else {
                from = parse_from_line(line.text);
                is_separator = from.has_value();
            }
        }
        if (is_separator) {
            if (++count_since_meter >= 64) {
                count_since_meter = 0;
                if (meter(false)) {
                    ++errors_;
                    break;
                }
            }
            if (line.start - released >= release_step) {
                view_.release_before(line.start);
                released = line.start;
            }
            sep_src_ = line.start;
            if (separator(line, std::move(from))) continue;
            if (mode_ == LOAD_REPLACE && copy_) {
                // A separator inside the replacing text is escaped.
                if (!copy_->copy_to(line.start) || !copy_->insert(">")) {
                    write_failed();
                    break;
                }
            }
            ++lines_;
            pos_ = line.end;
            continue;
        }
        if (in_msg_) {
            ++lines_;
            pos_ = line.end;
            continue;
        }
        if (is_blank_line(line.text)) {
            pos_ = line.end;
            continue;
        }
        leading_text(line);
    }
}

// The rest of what was read goes to the copy and the last message is
// closed.  Returns how far the folder file was read.
int64_t Loader::finish_reading() {
    const int64_t read_to = pos_ < end_ ? pos_ : end_;
    if (copy_ && !copy_->error() && !copy_->copy_to(read_to)) write_failed();
    EngineState& engine = ov_engine();
    engine.engine_flags = (engine.engine_flags & ~EF_WARNING) | warning_;
    if (mode_ == LOAD_REPLACE && kind_ == FK_DELIMITED && errors_ == 0 && copy_) {
        if (!copy_->insert(msg_separator))
            write_failed();
        else
            ++lines_;
    }
    if (in_msg_) finish_message(copy_ ? copy_->out_pos() : read_to);
    end_private(read_to);
    const int loaded = f_.mf_group.msg_cnt;
    if (task_) {
        const std::string done =
            loaded == 1 ? static_format("%s", CATMSG(24022)) : static_format(CATMSG(24023), loaded);
        (void)task_->update(TASK_UPDATE | TASK_TEXT, done.c_str(), warning_ ? -1 : 100);
    }
    return read_to;
}

// The folder's flags, the replaced message and the spare record after the
// pass; a full load also takes the file's stamp, as it was under the lock.
void Loader::settle_records(int64_t read_to) {
    if (warning_) {
        result_.note("%s", CATMSG(24025));
        f_.mf_flags |= MF_READONLY | MF_LOAD_ERRORS;
        errors_ = 0;
    } else if (started_ > 0 && mode_ != LOAD_FOLDER) {
        f_.mf_flags |= MF_NEEDS_UPDATE;
    }
    if (mode_ == LOAD_REPLACE && aside_ && (errors_ > 0 || started_ == 0)) {
        // The message keeps what it was.
        f_.mf_msgs[static_cast<size_t>(index_)] = std::move(*aside_);
        if (started_ == 0)
            result_.add(mail_failure(MailCode::not_folder, 0, MSG_WARNING, "%s", CATMSG(24007)));
        errors_ = std::max(errors_, 1);
    }
    if (mode_ != LOAD_REPLACE) {
        msg_rec& spare = f_.mf_msgs[static_cast<size_t>(f_.mf_group.msg_cnt)];
        spare = msg_rec{};
        // Only a load of the folder's own file moves the mark of how far
        // that file was read.
        spare.m_offset = read_before_;
        if (mode_ == LOAD_FOLDER) {
            spare.m_offset = read_to;
            f_.mf_csize = read_to;
            f_.mf_stamp.size = src_st_.st_size;
            f_.mf_stamp.mtime = src_st_.st_mtim;
            f_.mf_stamp.ctime = src_st_.st_ctim;
            f_.mf_stamp.dev = src_st_.st_dev;
            f_.mf_stamp.ino = src_st_.st_ino;
        }
    }
}

// What the pass makes of the texts gathered: a load with errors is partial
// (the messages read before them stay); one whose errors were warnings
// allowed for, or that had none, is a success that still shows them.
void Loader::end_result() {
    if (errors_ == 0) {
        result_.as_warning();
    } else if (result_.ok()) {
        result_.add(MailResult(MailCode::partial));
    } else {
        result_.recode(MailCode::partial);
    }
}

// The folder reads its messages from its file and its private file from
// now on.  A private file that cannot be handed over fails the whole load.
void Loader::hand_over_copy() {
    auto lost = [&](MailResult failure) {
        const MailCode code = failure.code();
        result_.add(std::move(failure));
        result_.recode(code);
    };
    if (copy_fd_ >= 0 && copy_vanished_at(copy_fd_, f_.mf_tmpname)) {
        // Removed while it was written: put back what was written.
        result_.add(
            mail_failure(MailCode::missing, 0, MSG_ERROR, CATMSG(24030), f_.mf_tmpname.c_str())
                .as_warning());
        MailResult made = recover_tmpfile(f_);
        if (made.ok())
            result_.add(std::move(made));
        else
            lost(std::move(made));
    }
    copy_fd_ = -1;
    if (mode_ != LOAD_FOLDER || (!readonly() && !shared_)) return;
    // The folder file, read-only.  A descriptor of the same file is kept
    // (closing it would drop the lock this load holds); one of a file that
    // was replaced is not the file loaded.
    struct stat held {};
    if (f_.mf_fd >= 0 && (fstat(f_.mf_fd, &held) != 0 || held.st_dev != src_st_.st_dev ||
                          held.st_ino != src_st_.st_ino)) {
        close(f_.mf_fd);
        f_.mf_fd = -1;
    }
    if (f_.mf_fd < 0 && shared_) {
        f_.mf_fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (f_.mf_fd >= 0 && (fstat(f_.mf_fd, &held) != 0 || held.st_dev != src_st_.st_dev ||
                              held.st_ino != src_st_.st_ino)) {
            close(f_.mf_fd);
            f_.mf_fd = -1;
        }
    }
    if (f_.mf_fd < 0) f_.mf_fd = fcntl(src_fd_, F_DUPFD_CLOEXEC, 0);
    if (f_.mf_fd < 0)
        lost(mail_failure(MailCode::system, errno, MSG_SYS_ERROR, CATMSG(24004), path_.c_str(),
                          strerror(errno)));
    if (shared_) {
        // What the file holds before the point it was read to, for the
        // checks that it still holds the loaded bytes.
        f_.mf_seen = FileStamp{};
        note_loaded_end(f_, src_fd_);
    }
}

// A load cut short by an exception (no memory left) leaves the folder as
// it stood after the last whole message, read-only so that a copy without
// the rest of the file is never written back.
Loader::~Loader() {
    if (std::uncaught_exceptions() <= unwinding_) {
        if (own_src_fd_) close(src_fd_);
        return;
    }
    if (aside_) f_.mf_msgs[static_cast<size_t>(index_)] = std::move(*aside_);
    const size_t count = static_cast<size_t>(f_.mf_group.msg_cnt);
    if (f_.mf_msgs.size() > count + 1) f_.mf_msgs.resize(count + 1);
    if (f_.mf_msgs.size() == count + 1) {
        f_.mf_msgs[count] = msg_rec{};
        f_.mf_msgs[count].m_offset = mode_ == LOAD_FOLDER ? end_ : read_before_;
    }
    if (mode_ == LOAD_FOLDER) f_.mf_csize = end_;
    f_.mf_flags |= MF_READONLY | MF_LOAD_ERRORS;
    if (copy_) (void)copy_->copy_to(shared_ ? pos_ : end_);
    if (f_.mf_fd < 0 && !path_.empty() && mode_ == LOAD_FOLDER)
        f_.mf_fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (own_src_fd_) close(src_fd_);
}

}  // namespace folder_load

using folder_load::Loader;

MailResult recover_tmpfile(msg_folder& folder) {
    MailResult result;
    result.note("%s", CATMSG(24002));
    struct stat st {};
    if (folder.mf_tmpfd < 0 || fstat(folder.mf_tmpfd, &st) != 0) {
        folder.mf_flags |= MF_READONLY | MF_LOAD_ERRORS;
        return result.add(MailResult(MailCode::system).note("%s", CATMSG(24003)));
    }
    const int64_t length = st.st_size;
    // The name is ours (the private directory); a file put there in the
    // meantime is not written into.
    (void)unlink(folder.mf_tmpname.c_str());
    const int out =
        open(folder.mf_tmpname.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    int64_t done = 0;
    while (ok && done < length) {
        off_t in = done;
        const ssize_t n =
            copy_file_range(folder.mf_tmpfd, &in, out, nullptr, static_cast<size_t>(length - done), 0);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Other file systems: through a buffer.
        char block[65536];
        const ssize_t r = pread(folder.mf_tmpfd, block, sizeof block, done);
        if (r <= 0 || write(out, block, static_cast<size_t>(r)) != r)
            ok = false;
        else
            done += r;
    }
    if (out >= 0 && close(out) != 0) ok = false;
    struct stat made {};
    if (!ok || stat(folder.mf_tmpname.c_str(), &made) != 0 || made.st_size < length) {
        (void)unlink(folder.mf_tmpname.c_str());
        folder.mf_flags |= MF_READONLY | MF_LOAD_ERRORS;
        return result.add(MailResult(MailCode::system).note("%s", CATMSG(24003)));
    }
    const int reopened = open(folder.mf_tmpname.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (reopened < 0)
        return result.add(mail_failure(MailCode::system, errno, MSG_SYS_ERROR, CATMSG(24032),
                                       folder.mf_tmpname.c_str()));
    close(folder.mf_tmpfd);
    folder.mf_tmpfd = reopened;
    return result;
}

int open_private_file(msg_folder& folder) {
    if (folder.mf_tmpfd >= 0) return folder.mf_tmpfd;
    if (folder.mf_tmpname.empty()) {
        errno = ENOENT;
        return -1;
    }
    folder.mf_tmpfd = open(folder.mf_tmpname.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    // Nothing lived in it yet: a file removed meanwhile is made again
    // (exclusively: the name is ours, a file put there is not used).
    if (folder.mf_tmpfd < 0 && errno == ENOENT)
        folder.mf_tmpfd = open(folder.mf_tmpname.c_str(),
                               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    return folder.mf_tmpfd;
}

bool move_to_private(msg_folder& folder, msg_rec& msg) {
    if (msg.m_flags & IN_PRIVATE) return true;
    const int out = open_private_file(folder);
    struct stat st {};
    if (out < 0 || folder.mf_fd < 0 || fstat(out, &st) != 0) return false;
    CopyWriter writer(out, st.st_size, folder.mf_fd, msg.m_offset);
    if (!writer.copy_to(msg.m_offset + msg.m_size)) {
        (void)ftruncate(out, st.st_size);
        errno = writer.error() ? writer.error() : EIO;
        return false;
    }
    move_msg_record(msg, st.st_size);
    msg.m_flags |= IN_PRIVATE;
    return true;
}

std::string synth_header(uint32_t kind, int index) {
    const InitState& init = init_state();
    const std::string date = rfc822_date();
    std::string block;
    if (kind == FK_DELIMITED)
        block.append(msg_separator).append(msg_separator);
    else
        block += "From " + init.login_name + " " + date + "\n";
    block += "From: " + init.login_name + " (Orvex Error Correction)\n";
    block += "Date: " + date + "\n";
    block += "To: " + init.login_name + "\n";
    block += static_format(CATMSG(24033), index + 1);
    if (block.back() != '\n') block.push_back('\n');
    block.push_back('\n');
    return block;
}

MailResult load_folder(msg_folder& folder, const std::string& path, int mode, int index,
                       msg_group* group) {
    if ((mode == LOAD_FOLDER || mode == LOAD_APPEND) && is_dir_kind(folder.mf_type))
        return load_dir_folder(folder, path, mode, group);
    if (folder.mf_msgs.empty()) folder.mf_msgs.resize(1);
    MailResult result;
    try {
        Loader loader(folder, mode, index, group, result);
        loader.run(path);
    } catch (const std::bad_alloc&) {
        result.add(mail_failure(MailCode::partial, ENOMEM, MSG_ERROR, CATMSG(24042), path.c_str()));
        result.recode(MailCode::partial);
    }
    return result;
}

MailResult load_folder(const std::string& path, int mode, int index, msg_group* group) {
    return load_folder(current_folder(), path, mode, index, group);
}
