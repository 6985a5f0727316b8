// Index-guided loading: the folder's embedded index taken from the first
// message of a full load, checked against the file, and matched against
// the messages as they are read.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "general/catalog.h"
#include "msgs/folder/folder_load.h"
#include "msgs/folder/folder_loader.h"
#include "shell/msgout.h"
#include "shell/option_list.h"

namespace folder_load {

bool Loader::lands_on_separator(int64_t src) {
    if (src == end_) return true;
    if (src <= 0 || src > end_ || byte_at(src - 1) != '\n') return false;
    const std::string_view line = line_at(src, 4096).text;
    return may_be_from_line(line, kind_) && is_from_line(line, kind_).has_value();
}

// The first message of a full load carries the folder's embedded index: it
// is used when it reads whole and ends where a message begins; the index
// message itself is then no message of the folder (the write-back writes a
// new one).  False: the message stays an ordinary message.
bool Loader::take_index() {
    msg_rec& m = current();
    if ((f_.mf_flags & MF_NO_INDEX) || kind_ == FK_DELIMITED || sep_src_ != start_ || (shared_ && copy_)) {
        m.m_flags &= ~FOLDER_INDEX;
        return false;
    }
    if (stream_index()) return true;
    // The index message reaches to the next separator line (or the end).
    int64_t stop = pos_;
    while (stop < end_) {
        const Line l = line_at(stop);
        if (l.end == stop || (may_be_from_line(l.text, kind_) && is_from_line(l.text, kind_))) break;
        stop = l.end;
    }
    std::optional<FolderIndex> ix =
        read_index(data_.substr(static_cast<size_t>(pos_), static_cast<size_t>(stop - pos_)), kind_);
    const int64_t index_end = ix ? pos_ + static_cast<int64_t>(ix->length) : -1;
    if (!ix || !lands_on_separator(index_end) || !trusted(*ix, index_end)) {
        m.m_flags &= ~FOLDER_INDEX;
        return false;
    }
    // Ours and in agreement with the file: the folder keeps an index.  Its
    // text is read: its memory goes back before the records are built.
    view_.release_before(index_end);
    if (!readonly()) f_.mf_flags |= MF_INDEX;
    m = msg_rec{};
    in_msg_ = false;
    --started_;
    if (copy_) copy_->skip_to(index_end);
    pos_ = index_end;
    if (ix->full) {
        f_.mf_flags |= MF_INDEX_FULL;
        const bool done = fast_load(*ix);
        f_.mf_flags &= ~MF_INDEX_FULL;
        if (done) {
            ix_.reset();
            return true;
        }
    }
    use_index(std::move(*ix), index_end);
    return true;
}

// The usual case of an index at the start of the file: one the write-back
// made, with the whole record in every entry.  The records are built as the
// entries are read, with every check trusted() makes (the entries in order,
// tiling the file; the digest, the name and the separators, or the stamp
// and the spot checks).  The index text goes as it is read, and the records
// wait in blocks of their own, so that neither a list of the entries nor a
// growing array's two copies are ever held at once.  False when the index is
// anything else (not one of ours, or some entry without its data): nothing
// is kept of it, and the message is looked at again the ordinary way.
bool Loader::stream_index() {
    const size_t first = static_cast<size_t>(cur_);
    if (mode_ == LOAD_REPLACE || f_.mf_msgs.size() != first + 2) return false;
    const int64_t start = pos_;
    const IndexLineSource source = [this, start](size_t at) -> std::string_view {
        const Line l = line_at(start + static_cast<int64_t>(at));
        if (l.end == l.start || (may_be_from_line(l.text, kind_) && is_from_line(l.text, kind_))) return {};
        return l.text;
    };
    IndexReader reader(source);
    FolderIndex ix;
    if (!reader.begin(ix.folder_name) || ix.folder_name != f_.mf_name) return false;
    constexpr size_t block = 4096;
    std::vector<std::vector<msg_rec>> blocks;
    size_t n = 0;
    int64_t at = 0;
    index_entry e;
    for (size_t released = 0;;) {
        const int r = reader.next(e);
        result_.add(std::move(e.said));
        if (r < 0) return false;
        if (r == 0) break;
        // In order and tiling the file, each with its data.
        // The messages follow the index, within the file.
        if (!e.has_data || e.record.m_offset != at || e.record.m_size <= 0 ||
            e.record.m_size > end_ - start - static_cast<int64_t>(reader.pos()) - at)
            return false;
        at += e.record.m_size;
        if (blocks.empty() || blocks.back().size() == block) {
            blocks.emplace_back();
            blocks.back().reserve(block);
        }
        // Offsets stay the index's (from its end) until it is trusted.
        msg_rec& rec = blocks.back().emplace_back();
        rec.m_flags = e.record.m_flags | INDEXED;
        rec.m_pri = e.record.m_pri;
        rec.m_offset = e.record.m_offset;
        rec.m_size = e.record.m_size;
        rec.m_lines = e.record.m_lines;
        rec.m_date_recv = std::move(e.record.m_date_recv);
        rec.m_date_sent = std::move(e.record.m_date_sent);
        rec.m_msgid = std::move(e.id);
        rec.m_attach = std::move(e.record.m_attach);
        if (attach_rec* head = rec.m_attach.get()) {
            rec.m_flags |= ATTACHMENT;
            attach_rec* part = head;
            do {
                sharing_.share(*part);
                part = attach_next(part);
            } while (part && part != head);
        } else {
            rec.m_flags &= ~ATTACHMENT;
        }
        ++n;
        if (reader.pos() - released >= (size_t{1} << 20)) {
            released = reader.pos();
            view_.release_before(start + static_cast<int64_t>(released));
        }
    }
    if (n == 0 || !reader.end(ix) || !ix.digest_ok) return false;
    // The entries count from the end of the index message.
    const int64_t base = start + static_cast<int64_t>(ix.length);
    if (!lands_on_separator(base) || ix.folder_size != at || base + at > end_ || !separator_at(base + at))
        return false;
    const bool unchanged = base + at == end_ && index_stamp_matches(f_.mf_name, src_st_, ix.digest);
    if (!spots_hold(blocks, base, unchanged)) return false;
    if (unchanged) ++index_counts().spot_checked;

    // Ours and in agreement with the file: the folder keeps an index, and
    // the index message is no message of the folder.
    view_.release_before(base);
    if (!readonly()) f_.mf_flags |= MF_INDEX;
    in_msg_ = false;
    --started_;
    if (copy_) copy_->skip_to(base);
    pos_ = base;
    // Room for mail appended since, at the size of the indexed messages
    // (the usual growth beyond as many again).
    const double appended = static_cast<double>(end_ - base - at) / static_cast<double>(at);
    const size_t more = base + at < end_ ? std::min(n, static_cast<size_t>(appended * static_cast<double>(n) * 1.05)) + 16 : 0;
    // The records move in behind the ones before the index message (which
    // goes, with its spare), block by block, each block let go once moved.
    f_.mf_msgs.reserve(first + n + 1 + more);
    f_.mf_msgs.resize(first);
    f_.mf_flags |= MF_INDEX_FULL;
    int64_t placed = 0;
    for (std::vector<msg_rec>& recs : blocks) {
        for (msg_rec& rec : recs) {
            cur_ = f_.mf_group.msg_cnt;
            msg_rec& r = f_.mf_msgs.emplace_back(std::move(rec));
            r.m_offset = out_of(base + placed);
            placed += r.m_size;
            if (attach_rec* head = r.m_attach.get()) {
                attach_rec* part = head;
                do {
                    part->offset = out_of(base + part->offset);
                    part = attach_next(part);
                } while (part && part != head);
            }
            if (group_) (void)msg_group_add(*group_, cur_);
            ++f_.mf_group.msg_cnt;
            ++started_;
        }
        std::vector<msg_rec>().swap(recs);
    }
    f_.mf_msgs.emplace_back();
    f_.mf_flags &= ~MF_INDEX_FULL;
    index_counts().fast_records += static_cast<int64_t>(n);
    pos_ = base + at;
    view_.release_before(pos_);
    ix_.reset();
    return true;
}

// Whether separator lines begin where the records of `blocks` (placed from
// `base`, one after the other) begin: at every one, or at a few spread over
// the file when it is `unchanged` since its write-back.
bool Loader::spots_hold(const std::vector<std::vector<msg_rec>>& blocks, int64_t base, bool unchanged) {
    size_t n = 0;
    for (const std::vector<msg_rec>& recs : blocks) n += recs.size();
    constexpr size_t spots = 32;
    const size_t step = unchanged ? std::max<size_t>(1, n / spots) : 1;
    int64_t at = 0;
    size_t i = 0;
    for (const std::vector<msg_rec>& recs : blocks) {
        for (const msg_rec& r : recs) {
            if ((i % step == 0 || i + 1 == n) && !separator_at(base + at)) return false;
            at += r.m_size;
            ++i;
        }
    }
    return true;
}

// Whether an index read at the start of the file is ours and agrees with
// it: it names this folder, its digest matches, and its entries (one at
// least) tile the file from `base`, each beginning with a separator where
// the one before ends, the last ending at the end of the file or where a
// separator begins (mail appended since).  The separators are looked at
// where every entry begins, unless the file is still as the write-back
// that made the index left it (its stamp, kept beside): then a few spread
// over the file are enough.
bool Loader::trusted(const FolderIndex& ix, int64_t base) {
    if (!ix.digest_ok || ix.folder_name != f_.mf_name || ix.entries.empty()) return false;
    int64_t at = 0;
    for (const index_entry& e : ix.entries) {
        if (e.record.m_offset != at || e.record.m_size <= 0 || base + at >= end_ ||
            e.record.m_size > end_ - base - at)
            return false;
        at += e.record.m_size;
    }
    if (ix.folder_size != at || base + at > end_ || !separator_at(base + at)) return false;
    const size_t n = ix.entries.size();
    const bool unchanged = base + at == end_ && index_stamp_matches(f_.mf_name, src_st_, ix.digest);
    constexpr size_t spots = 32;
    const size_t step = unchanged ? std::max<size_t>(1, n / spots) : 1;
    for (size_t i = 0; i < n; i += step)
        if (!separator_at(base + ix.entries[i].record.m_offset)) return false;
    if (!separator_at(base + ix.entries[n - 1].record.m_offset)) return false;
    if (unchanged) ++index_counts().spot_checked;
    return true;
}

// Whether a separator line begins at `src` (or the file ends there), read
// with a small read of its own: the view is not filled for it.
bool Loader::separator_at(int64_t src) {
    if (src == end_) return true;
    if (src <= 0 || src > end_) return false;
    char buf[1024];
    const size_t want = static_cast<size_t>(std::min<int64_t>(end_ - src + 1, sizeof buf));
    size_t got = 0;
    while (got < want) {
        const ssize_t r = pread(src_fd_, buf + got, want - got, src - 1 + static_cast<int64_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    if (got < 2 || buf[0] != '\n') return false;
    const std::string_view rest(buf + 1, got - 1);
    const size_t nl = rest.find('\n');
    if (nl == std::string_view::npos && got == want && src - 1 + static_cast<int64_t>(got) < end_)
        return lands_on_separator(src);  // a line longer than the read
    const std::string_view line = rest.substr(0, nl == std::string_view::npos ? rest.size() : nl + 1);
    return may_be_from_line(line, kind_) && is_from_line(line, kind_).has_value();
}

// Builds the records of every entry without reading the messages (the
// index is trusted): their status, place, measure, dates and parts.
bool Loader::fast_load(FolderIndex& ix) {
    const int64_t base = pos_;
    int64_t at = 0;
    for (const index_entry& e : ix.entries) at = e.record.m_offset + e.record.m_size;
    const size_t need = static_cast<size_t>(f_.mf_group.msg_cnt) + ix.entries.size() + 1;
    f_.mf_msgs.reserve(need);
    for (index_entry& e : ix.entries) {
        cur_ = f_.mf_group.msg_cnt;
        if (f_.mf_msgs.size() < static_cast<size_t>(cur_) + 2) f_.mf_msgs.resize(static_cast<size_t>(cur_) + 2);
        msg_rec& r = current();
        r = msg_rec{};
        r.m_flags = e.record.m_flags | INDEXED;
        r.m_pri = e.record.m_pri;
        r.m_offset = out_of(base + e.record.m_offset);
        r.m_size = e.record.m_size;
        r.m_lines = e.record.m_lines;
        r.m_date_recv = std::move(e.record.m_date_recv);
        r.m_date_sent = std::move(e.record.m_date_sent);
        r.m_msgid = std::move(e.id);
        if (attach_rec* head = e.record.m_attach.release()) {
            attach_rec* rec = head;
            do {
                rec->offset = out_of(base + rec->offset);
                sharing_.share(*rec);
                rec = attach_next(rec);
            } while (rec && rec != head);
            r.m_attach.reset(head);
            r.m_flags |= ATTACHMENT;
        } else {
            r.m_flags &= ~ATTACHMENT;
        }
        if (group_) (void)msg_group_add(*group_, cur_);
        ++f_.mf_group.msg_cnt;
        ++started_;
    }
    index_counts().fast_records += static_cast<int64_t>(ix.entries.size());
    pos_ = base + at;
    view_.release_before(pos_);
    return true;
}

void Loader::use_index(FolderIndex ix, int64_t base) {
    ix_by_id_.clear();
    for (size_t i = 0; i < ix.entries.size(); ++i)
        if (!ix.entries[i].id.empty()) ix_by_id_[ix.entries[i].id].push_back(i);
    for (auto& [id, list] : ix_by_id_) std::reverse(list.begin(), list.end());
    ix_used_.assign(ix.entries.size(), false);
    ix_base_ = base;
    result_.add(std::move(ix.said));
    ix_ = std::move(ix);
}

void Loader::give_up_index() {
    const char* quiet = get_var("quiet");
    if (!quiet || !std::strstr(quiet, "index")) result_.note(CATMSG(23740), path_.c_str());
    ++index_counts().given_up;
    ix_.reset();
}

// The message whose headers were just read takes its entry's status, and
// a plain message's body is passed over when the entry's size ends it
// where the next message begins (or the file ends); an entry that sends
// the load anywhere else ends the use of the index.
void Loader::match_index() {
    msg_rec& m = current();
    std::vector<index_entry>& entries = ix_->entries;
    index_entry* e = nullptr;
    if (!m.m_msgid.empty()) {
        auto it = ix_by_id_.find(m.m_msgid);
        if (it != ix_by_id_.end() && !it->second.empty()) {
            const size_t i = it->second.back();
            it->second.pop_back();
            ix_used_[i] = true;
            e = &entries[i];
        }
    }
    const int64_t rel = sep_src_ - ix_base_;
    if (!e && sep_src_ >= 0 && rel > 0) {
        auto it = std::lower_bound(entries.begin(), entries.end(), rel, [](const index_entry& x, int64_t v) {
            return x.record.m_offset < v;
        });
        for (; it != entries.end() && it->record.m_offset == rel; ++it) {
            const size_t i = static_cast<size_t>(it - entries.begin());
            if (!ix_used_[i] && (it->id.empty() || m.m_msgid.empty())) {
                ix_used_[i] = true;
                e = &*it;
                break;
            }
        }
    }
    if (!e) return;
    constexpr uint32_t status_bits = SAVED | REPLIED | FORWARDED | PRINTED | DELETED | UNREAD | OLD;
    const uint32_t flags = (m.m_flags & ~status_bits) | (e->record.m_flags & status_bits);
    if ((flags != m.m_flags || e->record.m_pri != m.m_pri) && !readonly()) {
        m.m_flags = flags | UPDATE;
        f_.mf_flags |= MF_NEEDS_UPDATE;
    } else {
        m.m_flags = flags;
    }
    m.m_pri = e->record.m_pri;
    if ((m.m_flags & ATTACHMENT) || (e->record.m_flags & ATTACHMENT) || kind_ == FK_DELIMITED ||
        sep_src_ < 0 || e->record.m_lines <= 0)
        return;
    const int64_t body_end = sep_src_ + e->record.m_size;
    if (body_end < pos_ || !lands_on_separator(body_end)) {
        give_up_index();
        return;
    }
    pos_ = body_end;
    lines_ = e->record.m_lines;
    ++index_counts().skipped_bodies;
}

}  // namespace folder_load
