#include "syncstore/v7folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/dpipe.h"
#include "general/dputil.h"
#include "general/except.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "msgs/addr/addrs.h"
#include "msgs/cmds/folder_cmds.h"
#include "msgs/folder/dates.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/summary.h"
#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/var_assign.h"
#include "syncstore/mime_read.h"

namespace {

spClassObj* v7folder_class = nullptr;
spClassObj* v7message_class = nullptr;

constexpr std::uint32_t status_mask = 0xFF;
constexpr std::size_t read_block = std::size_t{64} * 1024;

v7message_obj* as_msg(spoor_obj* o) { return static_cast<v7message_obj*>(o); }
v7folder_obj* as_folder(spoor_obj* o) { return static_cast<v7folder_obj*>(o); }

// Makes a folder current for the length of a scope and puts the one that
// was current back afterwards.
class CurrentFolder {
public:
    explicit CurrentFolder(msg_folder& f) : was_(folder_state().current_folder) {
        folder_state().current_folder = &f;
    }
    ~CurrentFolder() { folder_state().current_folder = was_; }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    msg_folder* was_;
};

// Reads up to `n` bytes at `offset` of the folder's file; a read that fails
// raises the system error with `tag`.
std::string read_at(int fd, std::int64_t offset, std::size_t n, const char* tag) {
    std::string out(n, '\0');
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = pread(fd, out.data() + got, n - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) except_RaiseErrno(errno, tag);
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    out.resize(got);
    return out;
}

// The separator line of a message, without its line end.
std::string separator_line(const v7message_obj* m, const char* tag) {
    const msg_rec& r = v7message_Record(m);
    const int fd = msg_fd(*m->native, r);
    if (fd < 0) except_RaiseErrno(EBADF, tag);
    std::string line;
    std::int64_t at = r.m_offset;
    const std::int64_t end = r.m_offset + std::max<std::int64_t>(r.m_size, 0);
    for (;;) {
        std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(1024, end - at));
        // A message of no bytes still has what the file holds up to its line end.
        if (want == 0) want = 1024;
        std::string part = read_at(fd, at, want, tag);
        std::size_t nl = part.find('\n');
        if (nl != std::string::npos) return line + part.substr(0, nl);
        line += part;
        if (part.empty()) return line;
        at += static_cast<std::int64_t>(part.size());
    }
}

// The state behind a message stream: the message's bytes after its
// separator line come from `inner`, whose writer reads the file by position
// up to the message's end; the header block is rewritten once on the way.
struct StreamState {
    int fd = -1;
    std::int64_t position = 0;
    std::int64_t end = 0;
    bool in_headers = true;
    bool key_known = false;
    msg_digest key{};
    std::unique_ptr<dpipe> inner;
};

void inner_write(dpipe& pipe, void* data) {
    auto* st = static_cast<StreamState*>(data);
    const std::int64_t left = st->end - st->position;
    if (left <= 0) {
        dpipe_Close(pipe);
        return;
    }
    std::string block = read_at(st->fd, st->position,
                                static_cast<std::size_t>(std::min<std::int64_t>(left, read_block)),
                                "v7messageStream_Write");
    if (block.empty()) {
        // The file ended before the message: what there was is the message.
        dpipe_Close(pipe);
        return;
    }
    st->position += static_cast<std::int64_t>(block.size());
    dpipe_Put(pipe, std::move(block));
}

// Whether an X-Key-Digest value as read may be passed on when the digest is
// not known: one without a count, or with the count of the block.
bool count_matches(std::string_view value, std::size_t headers) {
    std::size_t open = value.find('(');
    if (open == std::string_view::npos) return true;
    std::size_t n = 0;
    bool any = false;
    for (std::size_t i = open + 1; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        if (n > 100000000) return false;
        n = n * 10 + static_cast<std::size_t>(value[i] - '0');
        any = true;
    }
    return any && n == headers;
}

void rewrite_headers(dpipe& out, StreamState& st) {
    MimeFieldList headers;
    const std::size_t n = mime_ReadHeaders(*st.inner, headers, "");
    std::string text;
    bool digest_written = false;
    for (const MimeField& h : headers) {
        if (ci_equal(h.name, "x-key-digest")) {
            if (digest_written) continue;
            if (st.key_known) {
                text += "X-Key-Digest: " + digest_to_text(st.key) + " (" + std::to_string(n) + ")\n";
                digest_written = true;
            } else if (count_matches(h.value, n)) {
                text += "X-Key-Digest:" + h.value;
                digest_written = true;
            }
            continue;
        }
        text += h.name;
        text += ':';
        text += h.value;
    }
    if (!digest_written && st.key_known)
        text += "X-Key-Digest: " + digest_to_text(st.key) + " (" + std::to_string(n + 1) + ")\n";
    st.in_headers = false;
    if (!text.empty()) dpipe_Put(out, std::move(text));
}

void stream_write(dpipe& out, void* data) {
    auto* st = static_cast<StreamState*>(data);
    if (st->in_headers) rewrite_headers(out, *st);
    if (out.available > 0) return;
    dpipe_block block = dpipe_Get(*st->inner);
    if (block.empty())
        dpipe_Close(out);
    else
        dpipe_Put(out, std::move(block));
}

// Digests a message straight from the folder file's bytes, as
// message_digests reads them from a stream of the message whose key digest
// is not yet known: one pass over the header block, which the stream would
// read twice, and the body in large blocks.  Nothing when that needs what
// the stream does otherwise (no separator line in the bytes read, a header
// block longer than the first block).
std::optional<message_digest_pair> digests_from_file(v7message_obj* m) {
    constexpr std::size_t digest_block = std::size_t{1} << 20;
    const msg_rec& r = v7message_Record(m);
    const int fd = msg_fd(*m->native, r);
    const std::int64_t end = r.m_offset + std::max<std::int64_t>(r.m_size, 0);
    if (fd < 0 || end == r.m_offset) return std::nullopt;
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(end - r.m_offset, digest_block));
    // The folder's buffer, grown to the largest block read so far: fresh
    // memory for every message would cost a page fault per page read.
    std::unique_ptr<char[]> own;
    char* buf = nullptr;
    if (auto* f = static_cast<v7folder_obj*>(m->folder); f != nullptr && spoor_IsA(f, v7folder_class)) {
        if (f->read_buffer_size < want) {
            f->read_buffer = std::make_unique_for_overwrite<char[]>(want);
            f->read_buffer_size = want;
        }
        buf = f->read_buffer.get();
    } else {
        own = std::make_unique_for_overwrite<char[]>(want);
        buf = own.get();
    }
    auto read_block = [&](std::int64_t at, std::size_t n) {
        std::size_t got = 0;
        while (got < n) {
            const ssize_t k = pread(fd, buf + got, n - got, static_cast<off_t>(at) + static_cast<off_t>(got));
            if (k < 0 && errno == EINTR) continue;
            if (k < 0) except_RaiseErrno(errno, "v7messageStream_Write");
            if (k == 0) break;
            got += static_cast<std::size_t>(k);
        }
        return got;
    };
    const std::size_t got = read_block(r.m_offset, want);
    // The bytes read are all there is when the message or the file ended in them.
    bool at_end = got < want || r.m_offset + static_cast<std::int64_t>(got) == end;
    const std::string_view head(buf, got);
    const std::size_t sep_end = head.find('\n');
    if (sep_end == std::string_view::npos) return std::nullopt;
    const std::string_view text = head.substr(sep_end + 1);
    std::vector<MimeSpan> read;
    const std::optional<std::size_t> block_end = mime_HeaderSpans(text, at_end, read);
    if (!block_end) return std::nullopt;

    // The headers the stream passes on: of the X-Key-Digest headers only the
    // first whose count holds.
    std::vector<MimeSpan> headers;
    headers.reserve(read.size());
    bool digest_kept = false;
    for (const MimeSpan& h : read) {
        if (ci_equal(h.name, "x-key-digest")) {
            if (digest_kept || !count_matches(h.value, read.size())) continue;
            digest_kept = true;
        }
        headers.push_back(h);
    }

    bool first = true;
    std::int64_t at = r.m_offset + static_cast<std::int64_t>(got);
    auto body = [&]() -> std::string_view {
        if (first) {
            first = false;
            if (*block_end < text.size()) return text.substr(*block_end);
        }
        if (at_end || at >= end) return {};
        const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(end - at, static_cast<std::int64_t>(want)));
        const std::size_t k = read_block(at, n);
        if (k < n) at_end = true;
        at += static_cast<std::int64_t>(k);
        return {buf, k};
    };
    return message_digests(headers, body, true);
}

// The digests from the file when neither is known yet; the stream of the
// message (the superclass's way) for the rest.
bool digests_known(v7message_obj* m) {
    if (m->key_valid || m->header_valid) return m->key_valid && m->header_valid;
    const std::optional<message_digest_pair> d = digests_from_file(m);
    if (!d) return false;
    m->key_digest = d->key;
    m->header_digest = d->header;
    m->key_valid = m->header_valid = true;
    return true;
}

std::any msg_key_hash(spoor_obj* self, sp_cursor& args) {
    auto* out = args.next<msg_digest*>();
    v7message_obj* m = as_msg(self);
    if (digests_known(m))
        *out = m->key_digest;
    else
        spSuper(v7message_class, self, m_mmsg_KeyHash, out);
    return {};
}

std::any msg_header_hash(spoor_obj* self, sp_cursor& args) {
    auto* out = args.next<msg_digest*>();
    v7message_obj* m = as_msg(self);
    if (digests_known(m))
        *out = m->header_digest;
    else
        spSuper(v7message_class, self, m_mmsg_HeaderHash, out);
    return {};
}

// ---- message slots

std::any msg_date(spoor_obj* self, sp_cursor& args) {
    auto* out = args.next<std::tm*>();
    const std::time_t t = static_cast<std::time_t>(packed_date_seconds(v7message_Record(as_msg(self)).m_date_recv));
    std::tm tm{};
    if (gmtime_r(&t, &tm) == nullptr) tm = std::tm{};
    *out = tm;
    return {};
}

std::any msg_size(spoor_obj* self, sp_cursor&) {
    const std::int64_t size = v7message_Record(as_msg(self)).m_size;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(size, 0, UINT32_MAX));
}

std::any msg_summary(spoor_obj* self, sp_cursor& args) {
    auto format = args.next<std::string_view>();
    auto* out = args.next<std::string*>();
    v7message_obj* m = as_msg(self);
    const CurrentFolder current(*m->native);
    out->append(format.empty() ? format_summary(m->recno) : format_hdr_fmt(m->recno, format, false));
    return {};
}

std::any msg_status(spoor_obj* self, sp_cursor&) {
    return static_cast<std::uint32_t>(v7message_Record(as_msg(self)).m_flags & status_mask);
}

std::any msg_set_status(spoor_obj* self, sp_cursor& args) {
    auto mask = args.next<std::uint32_t>();
    auto value = args.next<std::uint32_t>();
    v7message_obj* m = as_msg(self);
    msg_rec& r = v7message_Record(m);
    r.m_flags |= UPDATE;
    m->native->mf_flags |= MF_NEEDS_UPDATE;
    if (mask & mmsg_New) {
        if (value & mmsg_New)
            r.m_flags = (r.m_flags & ~OLD) | mmsg_New;
        else
            r.m_flags = (r.m_flags | OLD) & ~std::uint32_t{mmsg_New};
    }
    const std::uint32_t plain = mask & status_mask & ~std::uint32_t{mmsg_New};
    r.m_flags = (r.m_flags & ~plain) | (value & plain);
    return {};
}

std::any msg_stream(spoor_obj* self, sp_cursor& args) {
    auto* out = args.next<mmsg_stream*>();
    v7message_obj* m = as_msg(self);
    const msg_rec& r = v7message_Record(m);
    auto st = std::make_shared<StreamState>();
    st->fd = msg_fd(*m->native, r);
    if (st->fd < 0) except_RaiseErrno(EBADF, "v7message_Stream");
    const std::string sep = separator_line(m, "v7message_Stream");
    st->end = r.m_offset + std::max<std::int64_t>(r.m_size, 0);
    st->position = std::min(st->end, r.m_offset + static_cast<std::int64_t>(sep.size()) + 1);
    st->key_known = m->key_valid;
    st->key = m->key_digest;
    st->inner = dputil_Create(nullptr, nullptr, inner_write, st.get(), false);
    out->pipe = dputil_Create(nullptr, nullptr, stream_write, st.get(), false);
    out->cleanup = [st] { st->inner.reset(); };
    return {};
}

std::any msg_from_line(spoor_obj* self, sp_cursor& args) {
    auto* out = args.next<std::string*>();
    out->append(separator_line(as_msg(self), "v7message_FromLine"));
    return {};
}

// ---- folder slots

std::any folder_delete(spoor_obj* self, sp_cursor& args) {
    auto index = args.next<std::int32_t>();
    v7folder_obj* f = as_folder(self);
    auto* m = as_msg(f->messages.at(static_cast<std::size_t>(index)));
    msg_rec& r = v7message_Record(m);
    if (r.m_flags & MSG_MUST_STAY) {
        error_message(MSG_WARNING, CATMSG(27860), index);
        return {};
    }
    r.m_flags = (r.m_flags | DELETED | UPDATE) & ~std::uint32_t{mmsg_New};
    f->native->mf_flags |= MF_NEEDS_UPDATE;
    return {};
}

std::any folder_update(spoor_obj* self, sp_cursor&) {
    v7folder_obj* f = as_folder(self);
    // The folder stays current: the user sees the folder that was written.
    folder_state().current_folder = f->native;
    spoor_Protect();
    try {
        (void)cmd_line("update", nullptr);
    } catch (...) {
        spoor_Unprotect();
        throw;
    }
    spoor_Unprotect();
    return {};
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Where the date of a separator line begins: after the first word when a
// date follows it, else after an address that follows "From "; nothing when
// neither is there.
std::optional<std::size_t> date_position(const std::string& line) {
    if (line.compare(0, 5, "From ") != 0) return std::nullopt;
    std::size_t at = 5;
    while (at < line.size() && is_blank(line[at])) ++at;
    std::size_t gap = at;
    while (gap < line.size() && !is_blank(line[gap])) ++gap;
    EngineState& st = ov_engine();
    const std::uint32_t warned = st.engine_flags & EF_WARNING;
    st.engine_flags &= ~EF_WARNING;
    std::optional<std::size_t> pos;
    if (gap < line.size() && parse_date(std::string_view(line).substr(gap + 1))) {
        pos = gap + 1;
    } else if (auto a = envelope_address(std::string_view(line).substr(5))) {
        pos = 5 + a->end;
        while (*pos < line.size() && is_blank(line[*pos])) ++*pos;
    }
    st.engine_flags |= warned;
    return pos;
}

std::string import_time() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y", &tm);
    return buf;
}

// Writes the imported message to `file`: its separator with the sender kept
// and the time of the import, then its stream.
void write_import(FILE* file, mmsg_obj* from) {
    std::string line;
    spSend(from, m_mmsg_FromLine, &line);
    const std::optional<std::size_t> pos = date_position(line);
    if (!pos) except_Raise("mfldr_err_FromSyntax", "v7folder_Import");
    std::string sep = line.substr(0, *pos);
    if (!sep.empty() && !is_blank(sep.back())) sep += ' ';
    sep += import_time() + "\n";
    (void)efwrite(sep.data(), 1, sep.size(), file, "v7folder_Import");
    std::string text;
    mmsg_stream stream;
    spSend(from, m_mmsg_Stream, &stream);
    try {
        for (dpipe_block block = dpipe_Get(*stream.pipe); !block.empty(); block = dpipe_Get(*stream.pipe))
            text += block;
    } catch (...) {
        mmsg_CloseStream(stream);
        throw;
    }
    mmsg_CloseStream(stream);
    // A line that would read as a separator is escaped; ">From " lines stay
    // as they are, so a message copied between local folders keeps its bytes.
    std::string out;
    out.reserve(text.size() + 2);
    for (std::size_t at = 0; at < text.size();) {
        std::size_t nl = text.find('\n', at);
        std::size_t next = nl == std::string::npos ? text.size() : nl + 1;
        if (text.compare(at, 5, "From ") == 0) out += '>';
        out.append(text, at, next - at);
        at = next;
    }
    // Every message ends with its line end and a blank line.
    if (out.empty() || out.back() != '\n') out += '\n';
    if (out.size() < 2 || out[out.size() - 2] != '\n') out += '\n';
    (void)efwrite(out.data(), 1, out.size(), file, "v7folder_Import");
}

std::any folder_import(spoor_obj* self, sp_cursor& args) {
    auto* from = args.next<mmsg_obj*>();
    (void)args.next<std::int32_t>();  // new messages are always added at the end
    v7folder_obj* f = as_folder(self);
    msg_folder& native = *f->native;
    if (native.mf_flags & MF_LOAD_ERRORS) {
        error_message(MSG_WARNING, "%s", CATMSG(27861));
        return static_cast<void*>(nullptr);
    }
    EngineState& st = ov_engine();
    const std::uint32_t in_list = st.engine_flags & EF_IN_LIST;
    st.engine_flags |= EF_IN_LIST;
    std::optional<TmpFile> tmp = open_tmp_file("v7import");
    if (!tmp) {
        st.engine_flags = (st.engine_flags & ~EF_IN_LIST) | in_list;
        except_RaiseErrno(errno != 0 ? errno : EIO, "v7folder_Import");
    }
    const std::string name = tmp->name;
    int first_new = -1;
    {
        const CurrentFolder current(native);
        try {
            write_import(tmp->file.get(), from);
            FILE* file = tmp->file.release();
            (void)efclose(file, "v7folder_Import");
            const int before = native.mf_group.msg_cnt;
            MailResult merged = merge_folder_file(name, false);
            if (native.mf_group.msg_cnt > before) {
                native.mf_flags &= ~MF_LOAD_ERRORS;
                first_new = before;
                if (st.debug_level != 0) (void)debug_print("newest_msg = %d\n", before);
                if (!(st.engine_flags & EF_NO_REFRESH)) native.newest_msg = native.mf_group.msg_cnt;
                if (native.mf_group.mg_current < 0) native.mf_group.mg_current = 0;
            } else if (!merged.ok()) {
                error_message(MSG_WARNING, "%s", merged.text().c_str());
            }
        } catch (...) {
            tmp->file.reset();
            (void)remove_tmp_file(name);
            st.engine_flags = (st.engine_flags & ~EF_IN_LIST) | in_list;
            throw;
        }
    }
    (void)remove_tmp_file(name);
    st.engine_flags = (st.engine_flags & ~EF_IN_LIST) | in_list;
    if (first_new < 0) return static_cast<void*>(nullptr);
    v7message_obj* m = v7message_New(native, first_new);
    m->folder = f;
    m->msgnum = static_cast<std::int32_t>(f->messages.size());
    f->messages.push_back(m);
    return static_cast<void*>(m);
}

spoor_obj* make_folder() { return new v7folder_obj; }
spoor_obj* make_message() { return new v7message_obj; }

void folder_init(spoor_obj* o) { as_folder(o)->native = nullptr; }
void message_init(spoor_obj* o) {
    as_msg(o)->native = nullptr;
    as_msg(o)->recno = -1;
}

}  // namespace

msg_rec& v7message_Record(const v7message_obj* m) {
    assert(m->native != nullptr && m->recno >= 0 &&
           static_cast<std::size_t>(m->recno) < m->native->mf_msgs.size());
    return m->native->mf_msgs[static_cast<std::size_t>(m->recno)];
}

spClassObj* v7folder_InitializeClass() {
    if (v7folder_class != nullptr) return v7folder_class;
    spClassObj* base = mfldr_InitializeClass();
    spClassObj* c = spoor_CreateClass("v7folder", "V7 subclass of mfldr", base, make_folder,
                                      folder_init, nullptr);
    spoor_AddOverride(c, m_mfldr_Import, "", folder_import);
    spoor_AddOverride(c, m_mfldr_DeleteMsg, "", folder_delete);
    spoor_AddOverride(c, m_mfldr_Update, "", folder_update);
    v7folder_class = c;
    (void)v7message_InitializeClass();
    return c;
}

spClassObj* v7message_InitializeClass() {
    if (v7message_class != nullptr) return v7message_class;
    spClassObj* base = mmsg_InitializeClass();
    spClassObj* c = spoor_CreateClass("v7message", "V7 subclass of mmsg", base, make_message,
                                      message_init, nullptr);
    spoor_AddOverride(c, m_mmsg_KeyHash, "", msg_key_hash);
    spoor_AddOverride(c, m_mmsg_HeaderHash, "", msg_header_hash);
    spoor_AddOverride(c, m_mmsg_Date, "", msg_date);
    spoor_AddOverride(c, m_mmsg_Size, "", msg_size);
    spoor_AddOverride(c, m_mmsg_Summary, "", msg_summary);
    spoor_AddOverride(c, m_mmsg_Status, "", msg_status);
    spoor_AddOverride(c, m_mmsg_SetStatus, "", msg_set_status);
    spoor_AddOverride(c, m_mmsg_Stream, "", msg_stream);
    spoor_AddOverride(c, m_mmsg_FromLine, "", msg_from_line);
    v7message_class = c;
    (void)v7folder_InitializeClass();
    return c;
}

v7message_obj* v7message_New(msg_folder& native, int recno) {
    auto* m = static_cast<v7message_obj*>(spoor_NewInstance(v7message_InitializeClass()));
    m->native = &native;
    m->recno = recno;
    return m;
}

v7folder_obj* v7folder_New(msg_folder& native) {
    auto* f = static_cast<v7folder_obj*>(spoor_NewInstance(v7folder_InitializeClass()));
    f->native = &native;
    const int count = native.mf_group.msg_cnt;
    f->messages.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        v7message_obj* m = v7message_New(native, i);
        m->folder = f;
        m->msgnum = i;
        f->messages.push_back(m);
    }
    return f;
}

std::int64_t msg_age_days(mmsg_obj* msg, std::time_t now) {
    std::tm tm{};
    spSend(msg, m_mmsg_Date, &tm);
    const std::time_t at = timegm(&tm);
    if (at >= now) return 0;
    return static_cast<std::int64_t>((now - at) / 86400);
}
