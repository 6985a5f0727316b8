/*
 * Reads and writes folder indexes, texts shaped like a mail message that list the offset, size,
 * line count and status of each message. One form is a separate file, made by write_index and
 * accepted by read_index_file only if name, time and size fit the folder; the other is embedded
 * ahead of the folder's messages and adds dates, flags, part layouts and a digest. IndexReader
 * parses both in a fixed order: begin, next until it returns 0, then end. read_index runs that
 * sequence over text in memory. A separate stamp record ties a digest to one exact state of the
 * folder file.
 */
#include "msgs/folder/folder_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <memory>

#include "compat/pathname.h"
#include "compat/tempfile.h"
#include "general/engine_record.h"
#include "general/md5.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "msgs/folder/copy_msg.h"
#include "msgs/folder/copy_opts.h"
#include "msgs/folder/dates.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_headers.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/folder_write.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/mail_result.h"
#include "msgs/mime/mime_params.h"
#include "msgs/mime/mime_types.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/paths.h"

namespace {

// The flags an "Ov-Data:" line carries: everything but what only this run
// of the program knows.
constexpr uint32_t data_flags_kept =
    ~uint32_t{ARRIVED | PRESERVED | UPDATE | INDEXED | HIDDEN | FOLDER_INDEX | ENTRY_HAS_DATA |
              IN_PRIVATE};

bool starts_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Takes a number off the front of `s`, after blanks and tabs. Overflow counts as failure, and a
// failure leaves `out` as it was. Signed types accept a minus sign, so callers check the range
// themselves.
template <typename T>
bool take_number(std::string_view& s, T& out) {
    while (!s.empty() && (s[0] == ' ' || s[0] == '\t')) s.remove_prefix(1);
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec != std::errc() || p == s.data()) return false;
    s.remove_prefix(static_cast<size_t>(p - s.data()));
    return true;
}

// A blank at the start of `lit` stands for a run of one or more blanks and tabs in `s`; everything
// after it must match exactly. The literal ", offset " starts with a comma, so it wants just one
// blank behind that comma.
bool take_literal(std::string_view& s, std::string_view lit) {
    while (!lit.empty() && lit[0] == ' ' && !s.empty() && (s[0] == ' ' || s[0] == '\t')) {
        while (!s.empty() && (s[0] == ' ' || s[0] == '\t')) s.remove_prefix(1);
        lit.remove_prefix(1);
    }
    if (!s.starts_with(lit)) return false;
    s.remove_prefix(lit.size());
    return true;
}

// A quoted text of at most 22 characters (a packed date).
bool take_quoted(std::string_view& s, std::string& out) {
    while (!s.empty() && (s[0] == ' ' || s[0] == '\t')) s.remove_prefix(1);
    if (s.empty() || s[0] != '"') return false;
    const size_t close = s.find('"', 1);
    // close - 1 is the length of the text, so 1 to 22 characters pass and an empty pair of quotes
    // is refused. index_entry_text cuts its dates to the same 22.
    if (close == std::string_view::npos || close - 1 > 22 || close == 1) return false;
    out.assign(s.substr(1, close - 1));
    s.remove_prefix(close + 1);
    return true;
}

// "Message-id: <id> (n, offset o, size s:l)"
bool read_id_line(std::string_view line, index_entry& e) {
    std::string_view rest = line.substr(11);
    // The last parenthesis is the one wanted, because an id may hold one itself: "<a(1)@b> (3,
    // offset 120, size 450:12)" gives number 3, offset 120, size 450 and 12 lines.
    const size_t paren = rest.rfind('(');
    if (paren == std::string_view::npos) return false;
    std::string_view nums = rest.substr(paren + 1);
    if (!take_number(nums, e.number) || !take_literal(nums, ", offset ") ||
        !take_number(nums, e.record.m_offset) || !take_literal(nums, ", size ") ||
        !take_number(nums, e.record.m_size) || !take_literal(nums, ":") ||
        !take_number(nums, e.record.m_lines) || !take_literal(nums, ")"))
        return false;
    // Numbers start at 1 and a message has at least one byte, while offset and line count may be
    // zero.
    if (e.number <= 0 || e.record.m_offset < 0 || e.record.m_size <= 0 || e.record.m_lines < 0)
        return false;
    std::string_view id = rest.substr(0, paren);
    while (!id.empty() && (id[0] == ' ' || id[0] == '\t')) id.remove_prefix(1);
    // Whatever stands between the first ">" and the numbers is dropped; an id without ">" is kept
    // whole except for the blanks around it.
    const size_t gt = id.find('>');
    if (gt != std::string_view::npos) {
        id = id.substr(0, gt + 1);
    } else {
        while (!id.empty() && (id.back() == ' ' || id.back() == '\t')) id.remove_suffix(1);
    }
    e.id.assign(id);
    return true;
}

// The texts of a part block that may be written: no line end or NUL
// anywhere (a NUL would cut a text short), no double quote in the two
// quoted ones.
bool part_writable(const attach_rec& r) {
    auto line_safe = [](std::string_view t) {
        // The length 3 is given because the set would otherwise end before its NUL.
        return t.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
    };
    auto quote_safe = [&](std::string_view t) { return line_safe(t) && t.find('"') == std::string_view::npos; };
    // read_part_entry refuses negative numbers, so a part that has one is held back here as well.
    return quote_safe(part_file_name(r)) && quote_safe(r.type.view()) && line_safe(r.description.view()) &&
           line_safe(r.encoding.view()) && line_safe(r.data_type.view()) &&
           line_safe(r.transfer_encoding.view()) && line_safe(r.content_type_full.view()) &&
           r.offset >= 0 && r.length >= 0 && r.lines >= 0;
}

// One part block: the first line and the five texts after it (without
// their tab and "#").  Null when the first line does not read.
std::unique_ptr<attach_rec> read_part_entry(std::string_view first,
                                            const std::array<std::string_view, 5>& texts) {
    std::string_view s = first.substr(2);
    const size_t close = s.find('"');
    // Name and type may each have 256 characters; the 258 tested for the type below includes its
    // two quotes.
    if (close == std::string_view::npos || close > 256) return nullptr;
    const std::string_view name = s.substr(0, close);
    s.remove_prefix(close + 1);
    int64_t offset = 0, length = 0, lines = 0;
    if (!take_number(s, offset) || !take_number(s, length) || !take_number(s, lines) || offset < 0 ||
        length < 0 || lines < 0)
        return nullptr;
    while (!s.empty() && (s[0] == ' ' || s[0] == '\t')) s.remove_prefix(1);
    if (s.size() < 2 || s[0] != '"' || s.back() != '"' || s.size() > 258) return nullptr;
    const std::string_view type = s.substr(1, s.size() - 2);
    if (type.find('"') != std::string_view::npos) return nullptr;
    auto rec = std::make_unique<attach_rec>();
    rec->offset = offset;
    rec->length = length;
    rec->lines = lines;
    rec->type = type;
    std::string_view base = name;
    if (const size_t slash = base.find_last_of('/'); slash != std::string_view::npos)
        base.remove_prefix(slash + 1);
    if (base == "." || base == "..") base = {};
    rec->description = texts[0];
    rec->encoding = texts[1];
    // An empty data type stands for the type and an empty transfer encoding for the encoding, the
    // short forms part_blocks writes. A description left out there stays empty here.
    rec->data_type = texts[2].empty() ? type : texts[2];
    rec->transfer_encoding = texts[3].empty() ? texts[1] : texts[3];
    if (!texts[4].empty()) {
        // Parsing comes before the assignments below, so that the values written in the index win
        // over those the parser derives from the full content type.
        rec->content_type = texts[4];
        parse_content_type(*rec);
        // The type and layout as written stand.
        rec->type = type;
        rec->data_type = texts[2].empty() ? type : texts[2];
        rec->offset = offset;
        rec->length = length;
        rec->lines = lines;
    }
    // The name is taken as the loader takes one from a part's headers: its
    // last path component, made safe.
    rec->content_name.clear();
    rec->name_as_sent.clear();
    // An empty base name, which "." and ".." have also become by now, leaves the part to a made-up
    // name. A part with an external body is treated the same whatever name it was given.
    if (base.empty() || rec->type_code == MT_MESSAGE_EXTERNAL_BODY) {
        rec->flags |= AF_NAME_MADE_UP;
    } else {
        rec->flags &= ~AF_NAME_MADE_UP;
        std::string safe;
        // The name as sent is kept beside the stored one only when shell_safe returns true or its
        // result differs from the name.
        if (shell_safe(safe, base, false) || safe != base) rec->name_as_sent = base;
        rec->content_name = safe.empty() ? std::string(base) : safe;
    }
    return rec;
}

// "Ov-Data: flags offset size lines "received" "sent"", then the part
// blocks up to an empty line.  An entry whose message has parts is whole
// only when every block reads: otherwise it keeps its status but not its
// data, and the parts are read again from the message.
bool read_entry_data(std::string_view text, IndexLines& lines, index_entry& e) {
    // Nothing is stored in the entry until all blocks are read and the numbers compared, so a
    // false return leaves the record as the earlier lines set it.
    uint32_t flags = 0;
    int64_t offset = 0, size = 0, count = 0;
    std::string recv, sent;
    if (!take_number(text, flags) || !take_number(text, offset) || !take_number(text, size) ||
        !take_number(text, count) || !take_quoted(text, recv) || !take_quoted(text, sent))
        return false;
    if (!read_packed_date(recv) || !read_packed_date(sent) || recv.find('\0') != std::string::npos ||
        sent.find('\0') != std::string::npos)
        return false;
    // `head` is a bare pointer while the list grows, so each return inside the loop has to free
    // it; after the loop `list` owns it.
    attach_rec* head = nullptr;
    bool parts = false;
    bool parts_ok = true;
    while (std::optional<std::string_view> l = lines.next()) {
        if (l->empty()) break;
        if (!l->starts_with("\t\"")) {
            free_attach_list(head, false);
            return false;
        }
        parts = true;
        // The first line and these five texts are views used together after the sixth line is
        // read. A line source must therefore keep the bytes of a whole block in place across the
        // calls of next().
        std::array<std::string_view, 5> texts;
        for (std::string_view& t : texts) {
            std::optional<std::string_view> more = lines.next();
            // The text ends at the last "#", so it may contain that character itself, and blanks
            // at its end survive.
            const size_t hash = more ? more->rfind('#') : std::string_view::npos;
            if (!more || !more->starts_with('\t') || hash == std::string_view::npos) {
                free_attach_list(head, false);
                return false;
            }
            t = more->substr(1, hash - 1);
        }
        std::unique_ptr<attach_rec> rec = read_part_entry(*l, texts);
        // An unreadable first line costs the entry its data but does not stop the loop, so the
        // reader stays in step with the entries that follow.
        if (!rec) {
            parts_ok = false;
            continue;
        }
        attach_append(head, rec.release());
    }
    std::unique_ptr<attach_rec, AttachListFree> list(head);
    // These three numbers repeat those of the "Message-id:" line. If they differ the entry
    // contradicts itself, and read_index then gives up the whole index.
    if (offset != e.record.m_offset || size != e.record.m_size || count != e.record.m_lines)
        return false;
    // The flags of this line replace those gathered from the status headers; priorities live in
    // m_pri and are not touched.
    e.record.m_flags = (flags & data_flags_kept) | (e.record.m_flags & ENTRY_HAS_DATA);
    e.record.m_date_recv = recv;
    e.record.m_date_sent = sent;
    // A message with parts is whole only with the layout of every part.
    e.has_data = parts ? parts_ok && (flags & ATTACHMENT) : !(flags & ATTACHMENT);
    if (e.has_data && parts) e.record.m_attach = std::move(list);
    return true;
}

// One entry; 0 at the "--" that ends the entries, -1 for a bad one.
int read_entry(IndexLines& lines, index_entry& e) {
    // An entry starts out unread, and an R in its "Status:" line clears that. scan.parts stays
    // null, which makes scan_header honour the letters A, D and M as well.
    e.record.m_flags = UNREAD;
    bool have_id = false;
    HeaderScan scan;
    scan.msg = &e.record;
    scan.status = true;
    while (std::optional<std::string_view> l = lines.next()) {
        if (l->empty()) return have_id ? 1 : -1;
        if (l->starts_with("--")) return have_id ? -1 : 0;
        if (starts_nocase(*l, "Message-id:")) {
            if (have_id || !read_id_line(*l, e)) return -1;
            have_id = true;
        } else if (starts_nocase(*l, "Ov-Data:")) {
            // The data is compared with the id line, so it cannot come before it. read_entry_data
            // also takes the empty line that ends the entry, which is why this returns at once.
            if (!have_id || !read_entry_data(l->substr(8), lines, e)) return -1;
            return 1;
        } else {
            (void)scan_header(*l, scan);
            // The remarks are moved out and the field reset, so that the next header does not add
            // them a second time.
            e.said.add(std::move(scan.said));
            scan.said = {};
        }
    }
    // Entries end with an empty line and the list with "--", so running out of lines first means
    // the index is incomplete.
    return -1;
}

// The look at the first bytes spares most lines the date parsing in is_from_line.
bool is_separator(std::string_view line, uint32_t kind) {
    return may_be_from_line(line, kind) && is_from_line(line, kind).has_value();
}

// The header block of an index message: "X-Ov-Folder-Index:" of this
// version.  The position after its empty line, or nothing.
std::optional<size_t> index_head(std::string_view text, uint32_t kind, bool& other_version) {
    IndexLines lines{text};
    std::optional<std::string_view> first = lines.next();
    if (!first) return std::nullopt;
    // next() took the line end off; it is put back so that the separator test sees a complete
    // line, as it does in cut_short.
    std::string with_end(*first);
    with_end.push_back('\n');
    if (!is_separator(with_end, kind)) return std::nullopt;
    bool marked = false;
    while (std::optional<std::string_view> l = lines.next()) {
        if (l->empty()) {
            if (!marked) return std::nullopt;
            // The position is already past the empty line, at the place where "Folder-Name:" is
            // expected.
            return lines.pos;
        }
        if (starts_nocase(*l, "X-Ov-Folder-Index:")) {
            std::string_view v = l->substr(18);
            while (!v.empty() && (v[0] == ' ' || v[0] == '\t')) v.remove_prefix(1);
            while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
            marked = true;
            // Another version is reported and not refused, because read_index_file treats it
            // differently from a file that is no index at all.
            other_version = v != version_text(false);
        }
    }
    return std::nullopt;
}

// The text brings its own newline, which index_message_head relies on to end its "From " and
// "Date:" lines.
std::string time_text(time_t now) {
    char buf[64];
    struct tm tm {};
    localtime_r(&now, &tm);
    strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y\n", &tm);
    return buf;
}

// Writes all of `text` or returns false with errno set. Short writes go on with the rest and
// interrupted ones are repeated. A write of zero bytes sets no errno, so ENOSPC is put there for
// cannot_write to report.
bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool fsync_dir(const std::string& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // EINVAL means the file system cannot sync a directory, which does not count as a failure.
    const bool ok = fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    return ok;
}

// Whether the write-back keeps message `m` in a folder that is not the
// system mailbox (the rule of write_messages).
bool kept_by_write_back(const msg_rec& m) {
    // Saved messages are dropped only with deletesave set and keepsave unset. Even then a message
    // needs both UPDATE and SAVED to go, and PRESERVED keeps it; DELETED drops it whatever the
    // variables say.
    const bool keep_saved = get_var("keepsave") != nullptr || get_var("deletesave") == nullptr;
    if (m.m_flags & DELETED) return false;
    return !((m.m_flags & UPDATE) && (m.m_flags & SAVED) && !keep_saved && !(m.m_flags & PRESERVED));
}

}  // namespace

// Gives the flags a message has once it is written and loaded again. With COPY_KEEP_NEW an
// untouched new message passes unchanged, and UNREAD | SAVED gains HAD_STATUS but stays new.
// Without that bit UNREAD comes back as UNREAD | HAD_STATUS | OLD. write_embedded_index uses this
// so that an entry agrees with what scan_header makes of the message's own status line.
uint32_t read_back_flags(uint32_t f, uint32_t copy) {
    const bool keep_new = copy & COPY_KEEP_NEW;
    if (keep_new && !(f & (SAVED | REPLIED | FORWARDED | PRINTED | OLD)) && (f & UNREAD)) return f;
    f |= HAD_STATUS;
    if (!keep_new || (f & OLD) || !(f & UNREAD)) return f | OLD;
    return (f & ~OLD) | UNREAD;
}

namespace {

// A full disk gets a code of its own, so that callers can tell it from other system errors.
MailResult cannot_write(int err, const std::string& what) {
    return mail_failure(err == ENOSPC ? MailCode::no_space : MailCode::system, err, MSG_SYS_ERROR,
                        CATMSG(23729), what.c_str());
}

// Puts `text` in place of the file `name` (in an existing directory): a new
// file written, fsynced and renamed over it, so that a crash leaves the
// old file or the new one.
MailResult replace_file(const std::string& name, const std::string& text) {
    const std::string dir = path_dirname(name);
    // The new file lies in the same directory because rename cannot cross file systems. The name
    // is cut to 100 characters to leave room for what is added around it.
    std::string tmp = dir + "/.ov-" + path_basename(name).substr(0, 100) + ".XXXXXX";
    const int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return cannot_write(errno, name);
    const bool ok = write_all(fd, text) && fsync(fd) == 0;
    // Saved before close can change it. After a good write and fsync the error to report is that
    // of close or rename instead, and rename runs only if everything before it succeeded.
    const int saved = errno;
    if (close(fd) != 0 || !ok || rename(tmp.c_str(), name.c_str()) != 0) {
        const int err = ok ? errno : saved;
        (void)unlink(tmp.c_str());
        return cannot_write(err, name);
    }
    (void)fsync_dir(dir);
    return {};
}

}  // namespace

// The view points into the record's own name, so it holds only as long as that name is unchanged.
// A name ending in "/" gives an empty view.
std::string_view part_file_name(const attach_rec& r) {
    std::string_view name = r.content_name.view();
    const size_t slash = name.find_last_of('/');
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    return name;
}

// One part that cannot be written empties the whole result, because a layout with a part missing
// would be taken for complete. The parts are then read again from the message.
std::string part_blocks(const attach_rec& head, int64_t shift) {
    std::string out;
    const attach_rec* rec = &head;
    do {
        if (!part_writable(*rec)) return std::string();
        const std::string_view type = rec->type.view();
        // A text that repeats one already in the block is left empty. With type "text/plain", a
        // data type of "TEXT/PLAIN" becomes just a tab and "#", and reads back in the spelling of
        // the type.
        auto unless = [](const attach_text& t, std::string_view same) {
            return ci_equal(t.view(), same) ? std::string_view() : t.view();
        };
        out += static_format("\t\"%s\" %lld %lld %lld \"%s\"\n", std::string(part_file_name(*rec)).c_str(),
                             static_cast<long long>(rec->offset) + static_cast<long long>(shift), static_cast<long long>(rec->length),
                             static_cast<long long>(rec->lines), std::string(type).c_str());
        for (std::string_view t : {unless(rec->description, type), rec->encoding.view(),
                                   unless(rec->data_type, type), unless(rec->transfer_encoding, rec->encoding.view()),
                                   rec->content_type_full.view()})
            out.append("\t").append(t).append("#\n");
        rec = attach_next(rec);
    } while (rec && rec != &head);
    return out;
}

IndexCounts& index_counts() { return ov_state<IndexCounts>(); }

// A relative index directory goes through expand_prefix with "+" in front, an absolute one is used
// as it stands. The result is empty when the expansion fails, and callers must test for that.
std::string index_file_name(const std::string& folder_path) {
    const char* dir_var = get_var("index_dir");
    const std::string dir = dir_var && *dir_var ? dir_var : "index.dir";
    const std::string base = path_basename(folder_path);
    auto expand = [](const std::string& name) -> std::string {
        if (!name.empty() && name[0] == '/') return name;
        std::string error;
        std::optional<std::string> p = expand_prefix("+" + name, error);
        return p ? *p : std::string();
    };
    std::string name = expand(dir + "/" + base);
    // A folder lying in the index directory would otherwise be its own index file and be
    // overwritten. There "projects-old" gets the index "projects.ix".
    if (name == folder_path) name = expand(dir + "/" + base.substr(0, 8) + ".ix");
    return name;
}

std::string_view IndexLines::peek_raw() const {
    // A source must return the line at `pos` with its line end, and an empty view at the end.
    // next() advances by the size of the view, so a missing line end would shift the positions
    // after it.
    if (source) return (*source)(pos);
    if (pos >= text.size()) return {};
    const size_t nl = text.find('\n', pos);
    return text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl + 1 - pos);
}

std::optional<std::string_view> IndexLines::next() {
    const std::string_view raw = peek_raw();
    if (raw.empty()) return std::nullopt;
    pos += raw.size();
    // The digest takes the raw bytes with their line ends, although the caller receives the line
    // without them.
    MD5Update(md5, raw.data(), raw.size());
    return line_body(raw);
}

IndexReader::IndexReader(std::string_view body, uint32_t kind) : kind_(kind) {
    lines_.text = body;
    MD5Init(lines_.md5);
}

IndexReader::IndexReader(IndexLineSource source) : source_(std::move(source)) {
    // `lines_` points at this object's own `source_`, so the reader has to stay where it was
    // built; the pointer in a plain copy would still refer to the first one.
    lines_.source = &source_;
    MD5Init(lines_.md5);
}

// A message separator where an index line should stand means the index message ended early, since
// text in memory may run on into the messages behind it. With a line source this test is not made.
bool IndexReader::cut_short() const { return !lines_.source && is_separator(lines_.peek_raw(), kind_); }

bool IndexReader::begin(std::string& folder_name) {
    std::optional<std::string_view> l = lines_.next();
    if (!l || !l->starts_with("Folder-Name: ")) return false;
    folder_name.assign(l->substr(13));
    if (folder_name.empty()) return false;
    return (l = lines_.next()) && l->empty();
}

int IndexReader::next(index_entry& e) {
    // Starting from a fresh entry keeps anything of the previous one from carrying over. The
    // result is 1 for an entry, 0 at the "--" and -1 for a bad or cut index.
    e = index_entry{};
    if (cut_short()) return -1;
    const int r = read_entry(lines_, e);
    // The bit is cleared whatever was read; has_data is what tells the caller whether the entry's
    // data is complete.
    e.record.m_flags &= ~ENTRY_HAS_DATA;
    return r;
}

// Call it once next() has returned 0. The lines up to "End-Index" may come in any order, and
// unknown ones are passed over. A digest that differs is no failure here: it only shows in
// digest_ok.
bool IndexReader::end(FolderIndex& ix) {
    bool ended = false;
    std::optional<std::string_view> l;
    while (!lines_.done()) {
        if (cut_short()) return false;
        // The digest of what comes before this line.
        MD5_CTX before = lines_.md5;
        // next() feeds the line into the running digest, hence the copy taken before it. The value
        // on the digest line covers everything from "Folder-Name:" up to that line.
        l = lines_.next();
        if (l->starts_with("Index-Digest: ")) {
            ix.digest.assign(l->substr(14));
            ix.digest_ok = ix.digest == md5_hex(before);
            continue;
        }
        if (l->starts_with("End-Index")) {
            ended = true;
            break;
        }
        std::string_view v = *l;
        if (v.starts_with("Folder-Size:")) {
            v.remove_prefix(12);
            if (!take_number(v, ix.folder_size) || ix.folder_size < 0) return false;
        } else if (v.starts_with("Folder-Time:")) {
            v.remove_prefix(12);
            if (!take_number(v, ix.folder_time)) return false;
        }
    }
    if (!ended) return false;
    // One empty line may follow "End-Index"; any other text there fails the index. The length then
    // counts that empty line too.
    if (!lines_.done() && !(l = lines_.next())->empty()) return false;
    ix.length = lines_.pos;
    return true;
}

// One bad entry or a missing end refuses the whole index. An entry that merely lacks its data is
// kept and clears `full`, which tells the caller that the list alone does not describe every
// message completely.
std::optional<FolderIndex> read_index(std::string_view body, uint32_t kind) {
    FolderIndex ix;
    IndexReader reader(body, kind);
    if (!reader.begin(ix.folder_name)) return std::nullopt;
    ix.full = true;
    for (;;) {
        index_entry e;
        const int r = reader.next(e);
        if (r < 0) return std::nullopt;
        if (r == 0) break;
        if (!e.has_data) ix.full = false;
        ix.said.add(std::move(e.said));
        ix.entries.push_back(std::move(e));
    }
    if (!reader.end(ix)) return std::nullopt;
    // An index without entries promises nothing, so it does not count as full.
    if (ix.entries.empty()) ix.full = false;
    auto by_offset = [](const index_entry& a, const index_entry& b) {
        return a.record.m_offset < b.record.m_offset;
    };
    // Entries normally stand in folder order already, and the check avoids moving them. The stable
    // sort keeps entries of equal offset as they were written.
    if (!std::is_sorted(ix.entries.begin(), ix.entries.end(), by_offset))
        std::stable_sort(ix.entries.begin(), ix.entries.end(), by_offset);
    return ix;
}

std::optional<FolderIndex> read_index_file(msg_folder& folder) {
    if (folder.mf_flags & MF_NO_INDEX) return std::nullopt;
    const std::string name = index_file_name(folder.mf_name);
    if (name.empty()) return std::nullopt;
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    close(fd);
    if (n < 0) return std::nullopt;
    bool other_version = false;
    // The index file has the standard layout whatever the kind of the folder, because write_index
    // takes the delimiter off.
    const std::optional<size_t> body = index_head(text, FK_STANDARD, other_version);
    if (!body) return std::nullopt;
    if (other_version) {
        // The flag outlasts this call: later calls return at once, and wants_embedded_index
        // refuses to put an index into the folder.
        folder.mf_flags |= MF_NO_INDEX;
        return std::nullopt;
    }
    std::optional<FolderIndex> ix = read_index(std::string_view(text).substr(*body), FK_STANDARD);
    if (!ix || ix->folder_name != folder.mf_name) return std::nullopt;
    // The statuses are those of one state of the folder file.
    struct stat st {};
    // The time must agree to the second. The size is only an upper bound, because "Folder-Size:"
    // is the sum of the message sizes and not the length of the file.
    if (stat(folder.mf_name.c_str(), &st) != 0 || ix->folder_time != st.st_mtim.tv_sec ||
        ix->folder_size < 0 || ix->folder_size > st.st_size)
        return std::nullopt;
    return ix;
}

// Builds the index as an ordinary message, so that a program that does not know it still shows
// something readable. Only the "X-Ov-Folder-Index:" value is compared when reading; the version in
// "From:" and the remarks can be set by the user's "version" variable.
std::string index_message_head(const msg_folder& folder) {
    const std::string when = time_text(time(nullptr));
    const char* version = get_var("version");
    const std::string v = version ? version : product_version_text();
    std::string out;
    if (folder.mf_type == FK_DELIMITED) out.append(msg_separator);
    out += "From Orvex " + when;
    out += "From: " + v + "\n";
    out += "Date: " + when;
    out += std::string("X-Ov-Folder-Index: ") + version_text(false) + "\n";
    out += "X-Remarks: If you are reading this message,\n\tyou are not using " + v +
           ".\n\tIf you update this folder, " + product_version_text() +
           "\n\tmay warn you about an invalid index.\n";
    out += "To: " + init_state().login_name + "\n";
    // The empty line ends the header block. "Folder-Name:" is then the first line of the body,
    // where IndexReader starts and where the digest begins.
    out += "Subject: Index\nStatus: RO\n\n";
    out += "Folder-Name: " + folder.mf_name + "\n\n";
    return out;
}

// Writes what read_entry reads back. `n` counts from 0 and is written from 1. The embedded form
// adds the "Ov-Data:" line, the part blocks and the empty line that ends them; `part_shift` is
// added to the offset of each part.
std::string index_entry_text(int n, const msg_rec& entry, bool embedded, const attach_rec* parts,
                             int64_t part_shift) {
    std::string id = entry.m_msgid;
    // A line end inside the id would split the line that read_id_line has to find whole.
    std::replace(id.begin(), id.end(), '\n', ' ');
    // The id goes in as its bytes, whatever they are.
    std::string out = "Message-id: " + id;
    out += static_format(" (%d, offset %lld, size %lld:%lld)\n", n + 1, static_cast<long long>(entry.m_offset),
                         static_cast<long long>(entry.m_size), static_cast<long long>(entry.m_lines));
    (void)status_header(entry, embedded ? uint32_t{COPY_PRIORITY_ONLY} : uint32_t{COPY_HEADERS_ONLY | COPY_KEEP_NEW},
                        out);
    if (embedded) {
        out += static_format("Ov-Data: %lu %lld %lld %lld \"%.22s\" \"%.22s\"\n",
                             static_cast<unsigned long>(entry.m_flags & 0xffff5bbeu & ~uint32_t{IN_PRIVATE}),
                             static_cast<long long>(entry.m_offset), static_cast<long long>(entry.m_size),
                             static_cast<long long>(entry.m_lines), entry.m_date_recv.c_str(),
                             entry.m_date_sent.c_str());
        if (parts) out += part_blocks(*parts, part_shift);
        out += '\n';
    }
    return out;
}

// The "--" ends the entries and the rest is for IndexReader::end. A negative `time` leaves out
// "Folder-Time:", as the embedded index does: the time of the file it is part of is not known
// while it is being written.
std::string index_end_text(const msg_folder& folder, int64_t total, int64_t time) {
    std::string out = "--\n";
    if (time >= 0) out += static_format("Folder-Time: %lld\n", static_cast<long long>(time));
    out += static_format("Folder-Size: %lld\nEnd-Index\n\n", static_cast<long long>(total));
    if (folder.mf_type == FK_DELIMITED) out.append(msg_separator);
    return out;
}

bool wants_embedded_index(const msg_folder& folder, bool is_spool) {
    // MF_WRITE_INDEX alone (set for every update by the folder command)
    // puts no message into a folder that has none.
    if (is_spool || (folder.mf_flags & MF_NO_INDEX) || !(folder.mf_flags & MF_INDEX))
        return false;
    // Only these two kinds take an embedded index; a delimited folder gets none.
    if (folder.mf_type != FK_STANDARD && folder.mf_type != FK_HEADERS_FIRST) return false;
    // The index describes the messages the write-back keeps, so one of them is enough and a folder
    // losing all of them gets none.
    for (int i = 0; i < folder.mf_group.msg_cnt; ++i)
        if (kept_by_write_back(folder.mf_msgs[static_cast<size_t>(i)])) return true;
    return false;
}

// Returns the number of bytes the messages after the index will take, or -1. All measuring is done
// before anything goes to `out`, so a failure there leaves the stream untouched. Offsets in the
// entries count from the first message after the index, not from the start of the file. `flags`
// must be those of the copy that follows, or the sizes will not agree with it.
int64_t write_embedded_index(FILE* out, uint32_t flags, std::string* digest) {
    msg_folder& f = current_folder();
    // Each message is measured by copying it as the write-back will, into
    // a stream that only counts: the index then promises exactly what is
    // written after it.
    int64_t counted = 0;
    cookie_io_functions_t io{};
    io.write = [](void* cookie, const char*, size_t n) -> ssize_t {
        *static_cast<int64_t*>(cookie) += static_cast<int64_t>(n);
        return static_cast<ssize_t>(n);
    };
    std::unique_ptr<FILE, int (*)(FILE*)> counter(fopencookie(&counted, "w", io), std::fclose);
    if (!counter) return -1;
    std::string text = index_message_head(f);
    int64_t offset = 0;
    // Collected first because the last kept message is treated differently below, and it need not
    // be the last of the folder.
    std::vector<int> kept;
    for (int i = 0; i < f.mf_group.msg_cnt; ++i)
        if (kept_by_write_back(f.mf_msgs[static_cast<size_t>(i)])) kept.push_back(i);
    for (size_t k = 0, n = 0; k < kept.size(); ++k) {
        const int i = kept[k];
        const msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
        // A message the write-back copies as the bytes it is measures what
        // it measured at the load; any other is measured by copying it.
        int64_t lines = -1;
        // The flush brings bytes still buffered by an earlier copy into `counted` before the size
        // is added directly.
        if ((flags & COPY_FAST) && message_goes_as_is(m, flags)) {
            if (std::fflush(counter.get()) != 0) return -1;
            counted += m.m_size;
            lines = m.m_lines;
        } else {
            const MailValue<int64_t> copied = copy_msg(i, counter.get(), flags);
            if (copied.ok()) lines = copied.value();
        }
        // `counted` is right only after the flush, as the stream buffers. A message that comes out
        // without bytes or lines cannot be indexed and ends the attempt.
        if (lines <= 0 || std::fflush(counter.get()) != 0 || counted <= offset) return -1;
        // The body goes out as it is, after a header block that may have
        // grown or shrunk: the parts move with the message's end.  A message
        // whose parts the write-back stubs out carries no layout.
        const int64_t written = counted - offset;
        const attach_rec* parts = m.m_attach.get();
        if (parts && mark_oversized_parts(m.m_attach.get(), 0)) parts = nullptr;
        // Part offsets are positions in the folder. If a message at 1000 with 500 bytes is now
        // written at 0 with 520, the shift is 0 + 20 - 1000 = -980, and a part at 1300 moves to
        // 320.
        const int64_t part_shift = offset + (written - m.m_size) - m.m_offset;
        // The line ends the write-back puts after the message (an empty line
        // before the next one, the line end of the last) are its own.
        std::string_view owed = separation_after(i);
        // The last kept message has no other behind it and needs no empty line: two owed bytes
        // become one and a single one becomes none. Before another message either case adds one
        // line to the count, for the last message neither does.
        if (k + 1 == kept.size()) owed = owed.size() == 2 ? owed.substr(1) : std::string_view();
        if (owed.size() == 2 || (owed.size() == 1 && k + 1 < kept.size())) ++lines;
        counted += static_cast<int64_t>(owed.size());
        msg_rec entry;
        entry.m_flags = read_back_flags(m.m_flags, flags);
        entry.m_pri = m.m_pri;
        entry.m_offset = offset;
        entry.m_size = counted - offset;
        entry.m_lines = lines;
        entry.m_msgid = m.m_msgid;
        entry.m_date_recv = m.m_date_recv;
        entry.m_date_sent = m.m_date_sent;
        // Entries are numbered by their place among the kept messages, so dropped ones leave no
        // gap.
        text += index_entry_text(static_cast<int>(n++), entry, true, parts, part_shift);
        offset = counted;
    }
    text += index_end_text(f, offset, -1);
    // The digest of the index text, from its "Folder-Name:" line on, stands
    // before "End-Index".
    const size_t body = text.rfind("\nFolder-Name: ") + 1;
    // The digest line is inserted exactly where the summed text ends. IndexReader::end therefore
    // holds the same digest when it comes to that line.
    const size_t end = text.rfind("End-Index\n");
    const std::string sum = md5_hex(std::string_view(text).substr(body, end - body));
    text.insert(end, "Index-Digest: " + sum + "\n");
    if (digest) *digest = sum;
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::ferror(out)) return -1;
    return offset;
}

namespace {

std::string stamp_file_name(const std::string& path) {
    std::string error;
    const std::optional<std::string> dir = private_tmp_dir(error);
    if (!dir) return std::string();
    // The digest of the path serves as the file name because it has a fixed length and no slashes.
    return *dir + "/index-stamp-" + md5_hex(path);
}

// Holds everything that changes when the file is rewritten or replaced: size, both times to the
// nanosecond, device and inode, along with path and digest. Records are compared as whole texts,
// so a change of this format makes the existing ones stop matching.
std::string stamp_text(const std::string& path, const struct stat& st, std::string_view digest) {
    return path + "\n" +
           static_format("%lld %lld %ld %lld %ld %llu %llu\n", static_cast<long long>(st.st_size),
                         static_cast<long long>(st.st_mtim.tv_sec), static_cast<long>(st.st_mtim.tv_nsec),
                         static_cast<long long>(st.st_ctim.tv_sec), static_cast<long>(st.st_ctim.tv_nsec),
                         static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)) +
           std::string(digest) + "\n";
}

}  // namespace

void record_index_stamp(const std::string& path, const struct stat& st, std::string_view digest) {
    const std::string name = stamp_file_name(path);
    if (name.empty()) return;
    // An empty digest withdraws the record, so that no earlier one can match the path afterwards.
    if (digest.empty()) {
        (void)unlink(name.c_str());
        return;
    }
    // Without its sync: a record lost in a crash only costs the next load
    // its spot checks.
    std::string tmp = name + ".XXXXXX";
    const int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return;
    const bool ok = write_all(fd, stamp_text(path, st, digest));
    // Failures pass silently, because without a record index_stamp_matches simply answers false.
    // The rename keeps a reader from seeing half a record.
    if (close(fd) != 0 || !ok || rename(tmp.c_str(), name.c_str()) != 0) (void)unlink(tmp.c_str());
}

bool index_stamp_matches(const std::string& path, const struct stat& st, std::string_view digest) {
    if (digest.empty()) return false;
    const std::string name = stamp_file_name(path);
    if (name.empty()) return false;
    const int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[8192];
    const ssize_t n = read(fd, buf, sizeof buf);
    close(fd);
    // Only an exact match of the whole record counts, so a missing, shortened or overlong one
    // reads as no match.
    return n > 0 && std::string_view(buf, static_cast<size_t>(n)) == stamp_text(path, st, digest);
}

// Call it when the folder file has its final contents: the file's time goes into the index, and
// read_index_file ignores the index once that time has changed.
MailResult write_index(msg_folder& f) {
    const std::string name = index_file_name(f.mf_name);
    if (name.empty())
        return mail_failure(MailCode::missing, 0, MSG_WARNING, CATMSG(23730), f.mf_name.c_str());
    // An empty folder has no index, so an existing file is removed; one that was never there is no
    // error.
    if (f.mf_group.msg_cnt == 0) {
        if (unlink(name.c_str()) != 0 && errno != ENOENT) return cannot_write(errno, name);
        return {};
    }
    const std::string dir = path_dirname(name);
    if (make_dirs(dir, 0700, true) != 0) return cannot_write(errno, dir);
    struct stat st {};
    if (stat(f.mf_name.c_str(), &st) != 0) return cannot_write(errno, f.mf_name);
    std::string text = index_message_head(f);
    // The file is read as a standard folder, so the delimiter that index_message_head puts in
    // front has to go. The plain folder record below keeps index_end_text from adding the closing
    // one.
    if (f.mf_type == FK_DELIMITED) text.erase(0, msg_separator.size());
    int64_t total = 0;
    for (int i = 0; i < f.mf_group.msg_cnt; ++i) {
        const msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
        text += index_entry_text(i, m, false);
        total += m.m_size;
    }
    msg_folder plain;
    plain.mf_type = FK_STANDARD;
    text += index_end_text(plain, total, st.st_mtim.tv_sec);
    return replace_file(name, text);
}

// Call it with both names of a renamed folder. Having no index to move is a success.
MailResult rename_index(const std::string& old_path, const std::string& new_path) {
    const std::string from = index_file_name(old_path);
    const std::string to = index_file_name(new_path);
    if (from.empty() || to.empty() || from == to) return {};
    if (access(from.c_str(), F_OK) != 0) return {};
    // The index names its folder: the moved file must say the new name.
    std::string text;
    {
        const int fd = open(from.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return cannot_write(errno, to);
        char buf[65536];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
        // Saved before close can change it.
        const int err = errno;
        close(fd);
        if (n < 0) return cannot_write(err, to);
    }
    const std::string old_line = "\nFolder-Name: " + old_path + "\n";
    // The newlines on both sides make this match a complete line and not a longer path that begins
    // the same. read_index_file refuses an index whose folder name differs, so moving the file
    // without this change would make it useless.
    const size_t at = text.find(old_line);
    if (at != std::string::npos) text.replace(at, old_line.size(), "\nFolder-Name: " + new_path + "\n");
    const std::string dir = path_dirname(to);
    if (make_dirs(dir, 0700, true) != 0) return cannot_write(errno, dir);
    // The old file goes only after the new one is in place, so a failure leaves the old index as
    // it was.
    if (MailResult moved = replace_file(to, text); !moved.ok()) return moved;
    (void)unlink(from.c_str());
    return {};
}
