#include "msgs/folder/copy_msg.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <vector>

#include "compat/term_size.h"
#include "general/catalog.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/encode/quoted_printable.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/dates.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_headers.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/mail_check.h"
#include "msgs/folder/msg_parts.h"
#include "msgs/folder/part_display.h"
#include "msgs/mime/mime_params.h"
#include "msgs/mime/mime_types.h"
#include "msgs/folder/summary.h"
#include "shell/display_sink.h"
#include "shell/engine_state.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/pager.h"
#include "shell/signals.h"

namespace {

constexpr std::string_view removed_stub =
    "Content-Type: message/external-body; access-type=x-removed-by-recipient\n\nContent-ID: "
    "<-@->\n";

bool part_marked(const attach_rec* part) {
    return part && (part->flags & (AF_REMOVED | AF_OVERSIZED));
}

bool plain_text(const attach_rec& part) {
    return ci_starts_with(part.type, "text/plain");
}

bool part_is_text(const attach_rec& part) {
    if (ci_starts_with(part.type, "text") && (part.encoding.empty() || part.encoding == "none"))
        return true;
    const int e = part.encoding_code;
    return part.type_code == MT_TEXT_PLAIN &&
           (e < ME_7BIT || e == ME_7BIT || e == ME_8BIT || e == ME_QUOTED_PRINTABLE);
}

bool part_inline(const attach_rec* part) {
    if (!part) return true;
    if (part->length > 10240) return false;
    if (!part_is_text(*part) && part->type_code != MT_MESSAGE_RFC822) return false;
    if (part->flags & AF_NOT_INLINE) return false;
    if (part->flags & (AF_PRIMARY | AF_INLINE)) return true;
    return get_var("first_part_primary") == nullptr;
}

bool part_is_qp(const attach_rec& part) {
    return part.encoding_code == ME_QUOTED_PRINTABLE;
}

// The bracketed summary shown in place of a part.  Returns the lines it
// counts.
int part_summary(const attach_rec& part, const std::string& prefix, std::string& out) {
    const bool inl = part_inline(&part);
    int lines = 0;
    const std::string data_type = part.data_type.empty() ? part.type : part.data_type;
    if (inl) {
        std::string what = part.description;
        if (what.empty()) what = resolve_type_alias(data_type);
        if (what.empty()) what = CATMSG(24326);
        out += "\n" + prefix + "[ " + what;
        lines = 1;
    } else {
        out += str_format(CATMSG(23713), prefix.c_str(),
                          data_type.empty() ? CATMSG(24326) : data_type.c_str());
        if (!part.content_name.empty() && !(part.flags & AF_NAME_MADE_UP))
            out += " \"" + part.content_name + "\"";
        out += str_format(CATMSG(23715), static_cast<long long>(part.length));
        lines = 1;
        if (ci_starts_with(part.type, "text")) {
            if (const std::string* cs = mime_param_get("charset", part.params)) {
                out += "\n" + prefix + "  " + CATMSG(24347) + ": " + *cs;
                ++lines;
            }
        }
        if (!part.description.empty() && part.description != data_type) {
            out += "\n" + prefix + "  " + part.description;
            ++lines;
        }
    }
    if (!part.encoding.empty() && part.encoding_code != ME_7BIT) {
        out += str_format(CATMSG(23716), prefix.c_str(), part.encoding.c_str());
        lines += 2;
    } else {
        lines += 1;
    }
    out += inl ? " ] :\n" : " ]\n";
    return lines;
}

// Moves the line state on by one line; false at the end of the message.
bool track_part(std::string_view line, copy_opts& o) {
    copy_state& s = o.state;
    if (o.msg && o.position >= o.msg->m_size) return false;
    s.partial_line = line.empty() || line.back() != '\n';
    const int64_t base = o.msg ? o.msg->m_offset : 0;
    const int64_t start = base + o.position;
    const int64_t end = start + static_cast<int64_t>(line.size());
    o.position += static_cast<int64_t>(line.size());
    const bool blank = line == "\n";
    if (blank && s.in_headers) {
        s.in_headers = false;
        s.in_body = true;
    } else if (s.in_body && o.part) {
        attach_rec* first = o.msg ? o.msg->m_attach.get() : nullptr;
        const bool single = first && attach_next(first) == first;
        const int64_t p_start = o.part->offset;
        const int64_t p_end = p_start + o.part->length;
        bool entered = false;
        bool done = false;
        if (start >= p_end ||
            (start >= p_start && end <= p_end && (part_is_multipart(*o.part) || single))) {
            attach_rec* next = attach_next(o.part);
            if (next == first && !single) {
                o.part = nullptr;
                s.before_part = s.in_part = false;
                done = true;
            } else {
                o.part = next;
                entered = true;
            }
        }
        if (!done) {
            const int64_t ps = o.part->offset;
            const int64_t pe = ps + o.part->length;
            s.before_part = end <= ps || (entered && start == ps);
            s.in_part = end > ps && end <= pe;
        }
    }
    if (blank && o.msg && o.position >= o.msg->m_size) s.in_body = false;
    if (s.before_part && !o.boundary.empty()) {
        const bool was = s.boundary_line;
        s.boundary_line = !was && line.starts_with("--") && line.substr(2).starts_with(o.boundary);
    } else {
        s.boundary_line = false;
    }
    return true;
}

// "name: value" in lines of at most `width` columns where the value has
// blanks to break at, each line after the first indented; no line end
// after the last.
std::string fold_header(std::string_view name, std::string_view value, int width) {
    std::string out(name);
    size_t column = display_width(out);
    const size_t room = static_cast<size_t>(std::max(width, 20));
    bool first = true;
    for (size_t at = 0; at < value.size();) {
        size_t end = value.find_first_of(" \t", at);
        if (end == std::string_view::npos) end = value.size();
        const std::string_view word = value.substr(at, end - at);
        const size_t wide = display_width(word);
        if (!first && column + 1 + wide > room) {
            out += "\n   ";
            column = 3;
        } else if (!first) {
            out += ' ';
            ++column;
        }
        out.append(word);
        column += wide;
        first = false;
        at = end + 1;
    }
    return out;
}

bool header_filtering(const copy_opts& o) {
    return !(o.flags & COPY_ALL_HEADERS) || (o.flags & (COPY_STRIP_LOCAL | COPY_REMOVE_PARTS));
}

// Whether a header line is dropped.  `line` may be replaced by its decoded
// form (display), held in `decoded`.
bool filter_header(std::string_view& line, std::string& decoded, copy_opts& o) {
    copy_state& s = o.state;
    if (!s.in_headers) return false;
    if ((o.flags & COPY_UPDATE_STATUS) &&
        (ci_starts_with(line, "status:") || ci_starts_with(line, "x-ov-priority:") ||
         ci_starts_with(line, "priority:"))) {
        o.skip_header = true;
        return true;
    }
    if ((o.flags & COPY_REMOVE_PARTS) &&
        (ci_starts_with(line, "encoding:") || ci_starts_with(line, "content-lines:"))) {
        o.skip_header = true;
        return true;
    }
    // The continuation lines of a dropped header go with it, filtered or
    // not: kept, they would join the header before it.
    if (o.skip_header && !line.empty() && (line[0] == ' ' || line[0] == '\t')) return true;
    // A delimiter line is no header.  The opening one ends nothing; any
    // later one ends the headers, as the loader reads them, so that the
    // status lines go where a load finds them.
    if (o.src_kind == FK_DELIMITED && line.starts_with(msg_separator)) {
        if (s.past_first) {
            s.in_headers = false;
            s.in_body = true;
        }
        return false;
    }
    if (line == msg_separator) return false;
    const size_t mark = line.find_first_of(" \t:");
    if (mark == std::string_view::npos) {
        // Not a header: the headers have ended, filtered or not.
        s.in_headers = false;
        s.in_body = true;
        return false;
    }
    if (!header_filtering(o)) {
        o.skip_header = false;
        return false;
    }
    const bool colon = line[mark] == ':';
    if (o.skip_header && !colon) return true;
    o.skip_header = false;
    const bool envelope = line.starts_with("From ");
    if (!colon && !envelope) return false;
    std::string_view name = colon ? line.substr(0, mark) : line;
    if (!colon && name.ends_with('\n')) name.remove_suffix(1);
    if (header_ignored(name, o.flags, o.part != nullptr)) {
        if (ov_engine().debug_level) debug_print(CATMSG(23719), std::string(name).c_str());
        o.skip_header = true;
        return true;
    }
    if ((o.flags & COPY_DISPLAY) && colon) {
        size_t v = mark + 1;
        if (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
        std::string_view value = line.substr(v);
        const bool nl = value.ends_with('\n');
        if (nl) value.remove_suffix(1);
        // The value comes with its continuation lines (the display joins
        // them): unfolded, decoded, and folded again to the screen.
        std::string d = decode_part_header(value);
        std::string unfolded;
        for (char c : value)
            if (c != '\n' && c != '\r') unfolded += c;
        // A header with nothing decoded keeps its lines as they are.
        if (!d.empty() && d != unfolded) {
            decoded = fold_header(line.substr(0, v), d, o.width);
            if (nl) decoded += '\n';
            line = decoded;
        }
    }
    return false;
}

// Removes the buffer's last lines while more lines are counted than the
// limit allows.
void trim_to_limit(copy_opts& o) {
    std::string& b = o.buffer;
    while (o.lines > o.line_limit && !b.empty()) {
        const size_t last = b.rfind('\n');
        if (last == 0) break;
        const size_t before =
            last == std::string::npos ? std::string::npos : b.rfind('\n', last - 1);
        if (before == std::string::npos)
            b.clear();
        else
            b.resize(before + 1);
        --o.lines;
    }
}

// ">" before every line of `text` that begins "From " (at_start: the text
// begins a line).
void escape_from_lines(std::string& text, bool at_start) {
    std::string out;
    size_t i = 0;
    bool line_start = at_start;
    bool changed = false;
    while (i < text.size()) {
        if (line_start && std::string_view(text).substr(i).starts_with("From ")) {
            if (!changed) out.assign(text, 0, i);
            changed = true;
            out += '>';
        }
        size_t nl = text.find('\n', i);
        size_t next = nl == std::string::npos ? text.size() : nl + 1;
        if (changed) out.append(text, i, next - i);
        line_start = nl != std::string::npos;
        i = next;
    }
    if (changed) text.swap(out);
}

}  // namespace

CopyLine copy_filter(std::string_view line, copy_opts& o) {
    if (o.range.ended) return {true, {}};
    const copy_state before = o.state;
    if (!track_part(line, o)) return {true, {}};
    copy_state& s = o.state;
    const uint32_t flags = o.flags;
    const bool first_line = !before.past_first && !before.partial_line;
    // Only the message's own opening delimiter line comes before its first.
    const bool opening = o.src_kind == FK_DELIMITED &&
                         o.position == static_cast<int64_t>(line.size()) &&
                         line.starts_with(msg_separator);
    if (!opening) s.past_first = true;

    if ((flags & COPY_BODY_ONLY) && !(before.in_body && s.in_body)) return {};
    // Delimiter lines stay behind; one after the opening delimiter still
    // ends the headers (filter_header), and the status lines go there.
    bool dropped = false;
    if (o.src_kind == FK_DELIMITED &&
        (o.dst_kind != FK_DELIMITED || (flags & COPY_DROP_SEPARATORS)) &&
        (s.in_headers || (!s.before_part && !s.in_part)) && line.starts_with(msg_separator)) {
        if (!(s.in_headers && s.past_first)) return {};
        dropped = true;
    }
    if (!range_test(o.range, line)) return {};
    if (line == "\n" && o.squeeze && ((flags & COPY_DISPLAY) || !s.in_part)) {
        if (o.squeeze++ > 1) return {};
    } else if (o.squeeze > 1) {
        o.squeeze = 1;
    }

    o.buffer.clear();
    if (!o.prefix.empty() && !before.partial_line) o.buffer += o.prefix;
    const size_t prefixed = o.buffer.size();
    std::string decoded;
    if (filter_header(line, decoded, o)) return {};

    bool write_line = true;
    const bool ends_headers = before.in_headers && !s.in_headers;
    if (ends_headers && (flags & COPY_UPDATE_STATUS) &&
        (!(flags & COPY_HEADERS_ONLY) || (flags & COPY_ADD_STATUS) ||
         (o.msg && (o.msg->m_flags & HAD_STATUS)))) {
        if (o.msg) o.lines += status_header(*o.msg, flags & ~COPY_HEADERS_ONLY, o.buffer);
        // The status lines end with the blank line (a CR LF one too); a body
        // line that ended the headers without one is still written after them.
        write_line = !is_blank_line(line) || (flags & COPY_PRIORITY_ONLY);
    } else if (before.in_body && s.in_body && o.part && o.msg) {
        attach_rec* first = o.msg->m_attach.get();
        attach_rec* part = o.part;
        if (flags & COPY_DISPLAY) {
            const bool simple =
                first && (plain_text(*first) || (part_is_multipart(*first) &&
                                                 part == attach_next(first) && plain_text(*part)));
            if (simple) {
                if (s.before_part && !s.in_part) return {};
            } else if (s.before_part && !before.before_part) {
                if ((first && part_is_multipart(*first)) || !part_inline(part))
                    o.lines += part_summary(*part, o.prefix, o.buffer);
                if (s.in_part && part_inline(part)) {
                    if (part_is_qp(*part)) {
                        std::string text;
                        (void)qp_decode_string(line, text);
                        o.buffer += text;
                    } else {
                        o.buffer.append(line);
                    }
                    ++o.lines;
                }
                write_line = false;
            } else if (!part_inline(part) || (s.before_part && !s.in_part)) {
                return {};
            }
            if (write_line && part_is_qp(*part)) {
                (void)qp_decode_string(line, decoded);
                line = decoded;
                if (line.empty() || line.back() != '\n') s.partial_line = true;
            }
        } else if ((o.msg->m_flags & MIME) && part_marked(part)) {
            if (s.boundary_line) {
                o.buffer.append(line);
                o.buffer += removed_stub;
                o.lines += 4;
                write_line = false;
            } else if (s.in_part) {
                return {};
            }
        }
    } else if (before.in_body && s.in_body && !o.part && o.msg && o.msg->m_attach &&
               !ci_starts_with(o.msg->m_attach->type, "text") && (flags & COPY_DISPLAY)) {
        // Past the last part of a body with parts; a text body has no walk
        // over parts and is shown whole.
        return {};
    }

    if (dropped) {
        if (o.buffer.size() == prefixed) return {};
        write_line = false;
    }
    if (write_line) ++o.lines;
    if (flags & COPY_TOP_LINES) trim_to_limit(o);
    if (write_line) o.buffer.append(line);
    // A "From " line in the headers reads as a separator as well as one in
    // the body does.
    if ((flags & COPY_TO_MAILBOX) && !o.buffer.empty() &&
        !(first_line && s.past_first && o.own_separator && is_from_line(line, FK_STANDARD)))
        escape_from_lines(o.buffer, !before.partial_line);

    if (o.dest) {
        o.dest->m_size += static_cast<int64_t>(o.buffer.size());
        if (s.in_body && o.position > 0 && !part_marked(o.part))
            o.dest->m_size += (o.msg ? o.msg->m_size : 0) - o.position;
    }
    if (flags & COPY_HEADERS_ONLY) {
        if (s.in_body && o.position > 0 && !part_marked(o.part)) return {true, {}};
        return {};
    }
    const bool at_limit = (flags & COPY_TOP_LINES) && o.lines >= o.line_limit;
    if (o.to_pager) {
        Pager* pager = current_pager();
        if (pager && !o.buffer.empty()) pager_write(*pager, o.buffer);
        if (!pager || pager_stopped(*pager)) return {true, {}};
        return {at_limit, {}};
    }
    return {at_limit, o.buffer};
}

namespace {

// Reads `size` bytes of the file from `offset` and hands them on line by
// line (the last line may lack its line end).  `each` returns false to stop.
// Returns 0, or why the reading ended early: EINTR for a stop request, the
// errno of a failed read, EIO when the file ended first.
template <typename Each>
int read_lines(int fd, int64_t offset, int64_t size, Each&& each) {
    constexpr size_t chunk = size_t{64} * 1024;
    std::vector<char> buf(chunk);
    std::string carry;
    int64_t done = 0;
    while (done < size) {
        if (signals_pending()) {
            poll_signals();
            if (ov_engine().engine_flags & EF_STOP) return EINTR;
        }
        const size_t want =
            static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(chunk), size - done));
        const ssize_t got = pread(fd, buf.data(), want, offset + done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return EIO;
        done += got;
        std::string_view data(buf.data(), static_cast<size_t>(got));
        while (!data.empty()) {
            const size_t nl = data.find('\n');
            if (nl == std::string_view::npos) {
                carry.append(data);
                break;
            }
            std::string_view line = data.substr(0, nl + 1);
            data.remove_prefix(nl + 1);
            if (!carry.empty()) {
                carry.append(line);
                const bool go = each(std::string_view(carry));
                carry.clear();
                if (!go) return 0;
            } else if (!each(line)) {
                return 0;
            }
        }
    }
    if (!carry.empty()) (void)each(std::string_view(carry));
    return 0;
}

// Where the copy's bytes go: a stream, or the pager.
struct Sink {
    FILE* fp = nullptr;
    bool failed = false;
    int error = 0;  // the errno of the failed write
    bool line_open = false;  // what was written last ends inside a line

    void put(std::string_view text) {
        if (text.empty() || failed) return;
        line_open = text.back() != '\n';
        if (fp) {
            if (std::fwrite(text.data(), 1, text.size(), fp) != text.size()) {
                failed = true;
                error = errno;
            }
        } else if (Pager* p = current_pager()) {
            pager_write(*p, text);
        }
    }
    // The reader of the pager quit (or there is none to write to).
    [[nodiscard]] bool stopped() const {
        if (fp) return failed;
        const Pager* p = current_pager();
        return !p || pager_stopped(*p);
    }
};

std::string expand_for(int n, std::string_view format) {
    return format_hdr_fmt(n, format, false);
}

}  // namespace

namespace {

// The separator line a mailbox of "From " lines needs before message `msg`
// of `folder`: none when its first line (in a delimited folder, its first
// after the delimiter) is one; otherwise (the first message of a folder that
// begins with headers, a message of a delimited folder without one) one of
// the login name and its date of arrival.
std::string mailbox_separator(const msg_folder& folder, const msg_rec& msg) {
    const int64_t skip = folder.mf_type == FK_DELIMITED ? static_cast<int64_t>(msg_separator.size()) : 0;
    std::string head(static_cast<size_t>(std::clamp<int64_t>(msg.m_size - skip, 0, 4096)), '\0');
    const ssize_t got = pread(msg_fd(folder, msg), head.data(), head.size(), msg.m_offset + skip);
    head.resize(got > 0 ? static_cast<size_t>(got) : 0);
    // The first line: up to its newline, or the whole message when that is
    // one line without one.
    const size_t nl = head.find('\n');
    const bool whole = nl != std::string::npos || static_cast<int64_t>(head.size()) == msg.m_size - skip;
    if (nl != std::string::npos) head.resize(nl + 1);
    if (whole && is_from_line(head, FK_STANDARD)) return {};
    std::string date = msg.m_date_recv;
    if (date.empty() || date == no_date) date = parse_date(rfc822_date()).value_or(std::string());
    std::string line = "From " + init_state().login_name + " " + date_to_ctime(date);
    if (!line.ends_with('\n')) line += '\n';
    return line;
}

}  // namespace

namespace {

// The bytes as they stand; only "From " lines after the separator are
// escaped for a mailbox (`first`: the message's first line is the
// separator).  The errno of a failed read, 0.
int copy_raw(msg_folder& folder, msg_rec& msg, Sink& sink, bool to_mailbox, bool first) {
    bool line_start = true;
    std::string escaped;
    return read_lines(msg_fd(folder, msg), msg.m_offset, msg.m_size, [&](std::string_view line) {
        if (to_mailbox && line_start && !first && line.starts_with("From ")) {
            escaped.assign(">");
            escaped.append(line);
            sink.put(escaped);
        } else {
            sink.put(line);
        }
        first = false;
        line_start = line.ends_with('\n');
        return !sink.stopped();
    });
}

// The body of a MIME message on display, after the headers the filter
// showed: the walk over its parts.  The errno of a failed read, 0.
int show_parts(msg_folder& folder, msg_rec& msg, copy_opts& opts, Sink& sink) {
    const auto [start, end] = msg_content_range(folder, msg);
    const byte_reader read = folder_reader(folder, msg);
    const mime_tree tree = mime_tree_parse(read, start, end);
    opts.msg = nullptr;
    opts.part = nullptr;
    opts.src_kind = FK_STANDARD;
    // The lines go out in batches: a large body is many lines, and
    // each write to the terminal or a pipe is a system call.
    opts.to_pager = false;
    std::string batch;
    auto flush = [&] {
        sink.put(batch);
        batch.clear();
        return !sink.stopped();
    };
    part_display_hooks hooks;
    hooks.width = opts.width;
    hooks.emit = [&](std::string_view line) {
        CopyLine out = copy_filter(line, opts);
        batch.append(out.text);
        if (out.stop) return false;
        return batch.size() < size_t{64} * 1024 || flush();
    };
    const uint32_t header_flags = opts.flags;
    // An embedded message's headers are shown as a message's with
    // parts: its structure headers stay hidden.
    hooks.header_shown = [header_flags](std::string_view name) {
        return !header_ignored(name, header_flags, true);
    };
    (void)display_parts(tree, read, hooks);
    (void)flush();
    return tree.read_error ? EIO : 0;
}

// What a copy through the filter asks for: the filter's options.
struct FilteredCopy {
    uint32_t flags;
    std::string_view range;
    uint32_t dst_kind;
    std::string_view prefix;
    bool to_pager;
    bool own_separator;  // no separator line was made up for the copy
};

struct CopyRead {
    int read_error = 0;
    int64_t lines = 0;
};

// The copy through the filter (copy_filter): headers chosen, status
// rebuilt, lines indented or folded, parts left out as asked.
CopyRead copy_filtered(msg_folder& folder, msg_rec& msg, const FilteredCopy& want, Sink& sink) {
    copy_opts opts;
    make_copy_opts(opts, {{CT_MSG, &msg},
                          {CT_TO_PAGER, uint32_t{want.to_pager}},
                          {CT_FLAGS, want.flags},
                          {CT_RANGE, want.range},
                          {CT_SRC_KIND, folder.mf_type},
                          {CT_DST_KIND, want.dst_kind},
                          {CT_PREFIX, want.prefix}});
    // What goes to the terminal is folded to its width.
    if (want.to_pager) {
        if (const std::optional<TermSize> size = terminal_size(STDOUT_FILENO))
            opts.width = size->columns;
    }
    opts.own_separator = want.own_separator;
    // The display of a MIME message takes its headers from the filter and
    // its body from the walk over its parts.
    const bool walk = (opts.flags & COPY_DISPLAY) && (msg.m_flags & MIME);
    bool stopped = false;
    bool body_reached = false;
    auto each = [&](std::string_view line) {
        if (walk && opts.state.in_headers && line != msg_separator &&
            line.find_first_of(" \t:") == std::string_view::npos)
            line = "\n";  // the end of the headers, however the message writes it
        CopyLine out = copy_filter(line, opts);
        sink.put(out.text);
        stopped = out.stop || sink.failed;
        if (walk && !stopped && opts.state.in_body) {
            body_reached = true;
            return false;
        }
        return !stopped;
    };
    // The display reads a header whole, its continuation lines with it.
    const bool join = (opts.flags & COPY_DISPLAY) != 0;
    std::string held;
    CopyRead got;
    got.read_error = read_lines(msg_fd(folder, msg), msg.m_offset, msg.m_size, [&](std::string_view line) {
        if (!join || !opts.state.in_headers) return each(line);
        if (!held.empty() && (line.starts_with(' ') || line.starts_with('\t')) &&
            held.ends_with('\n')) {
            held.append(line);
            return true;
        }
        if (!held.empty()) {
            const std::string whole = std::move(held);
            held.clear();
            if (!each(whole)) return false;
            if (!opts.state.in_headers) return each(line);
        }
        if (line.find(':') == std::string_view::npos) return each(line);
        held.assign(line);
        return true;
    });
    if (!held.empty() && got.read_error == 0 && !stopped) (void)each(held);
    if (walk && body_reached && got.read_error == 0) got.read_error = show_parts(folder, msg, opts, sink);
    // A message whose headers run to its end still gets its status.
    if (got.read_error == 0 && !sink.failed && opts.position >= msg.m_size &&
        opts.state.in_headers && (opts.flags & COPY_UPDATE_STATUS) &&
        !(opts.flags & COPY_HEADERS_ONLY)) {
        // The last header may have been dropped (a rebuilt one): only
        // a line left open by what was written needs its end.
        std::string tail = sink.line_open ? "\n" : "";
        opts.lines += status_header(msg, opts.flags, tail);
        sink.put(tail);
    }
    got.lines = opts.lines;
    return got;
}

// The errno of a failed write of the copy (the stream flushed, the pager
// of its own ended); nothing when all of it was written.
std::optional<int> write_error_of(Sink& sink, FILE* fp, uint32_t flags, std::unique_ptr<Pager> own_pager,
                   bool read_ok) {
    int write_error = sink.failed ? sink.error : 0;
    bool written = !sink.failed;
    if (fp) {
        if (!(flags & COPY_FAST) && std::fflush(fp) != 0 && written) {
            written = false;
            write_error = errno;
        }
        if (std::ferror(fp) && written) {
            written = false;
            write_error = errno;
        }
    }
    if (own_pager && pager_end(std::move(own_pager)) < 0 && written && read_ok) {
        written = false;
        write_error = errno;
    }
    if (written) return std::nullopt;
    return write_error;
}

}  // namespace

MailValue<int64_t> copy_msg(int n, FILE* fp, uint32_t flags, std::string_view range,
                            int64_t part_limit) {
    msg_folder& folder = current_folder();
    if (n < 0 || n >= folder.mf_group.msg_cnt || static_cast<size_t>(n) >= folder.mf_msgs.size())
        return mail_failure(MailCode::missing, 0, MSG_WARNING, CATMSG(26806),
                            std::to_string(n + 1).c_str());
    msg_rec& msg = folder.mf_msgs[static_cast<size_t>(n)];

    // Output without a stream goes to the current pager; a copy made with
    // none open has one of its own.
    std::unique_ptr<Pager> own_pager;
    if (!fp && !current_pager()) own_pager = pager_start(PAGER_MESSAGE);
    Sink sink{fp};

    std::string prefix;
    if (flags & COPY_INDENT) {
        const char* pre = get_var("pre_indent_str");
        if (pre && *pre) sink.put(expand_for(n, pre) + "\n");
        const char* indent = get_var("indent_str");
        prefix = expand_for(n, indent ? indent : "> ");
    }

    if (msg.m_attach &&
        mark_oversized_parts(msg.m_attach.get(),
                             static_cast<uint64_t>(std::max<int64_t>(part_limit, 0))))
        flags |= COPY_REMOVE_PARTS;

    // Bytes of a folder file that no longer holds what was loaded are never
    // copied: refused before anything is written, and a change found after
    // the read fails the copy.
    // The check reports a change it finds itself, once.
    auto stale = [&folder](bool said) {
        if (said) return MailResult(MailCode::changed);
        return mail_failure(MailCode::changed, ESTALE, MSG_ERROR, CATMSG(24364),
                            folder_display_name(folder.mf_name).c_str());
    };
    if (const bool was = folder.mf_stale; !folder_read_valid(folder, msg)) return stale(!was);
    const bool was_stale = folder.mf_stale;
    // Into a mailbox every message begins with a "From " line, and the
    // delimiter lines of a delimited folder stay behind.
    const bool to_mailbox = (flags & COPY_TO_MAILBOX) != 0;
    const uint32_t dst_kind = to_mailbox ? uint32_t{FK_STANDARD} : folder.mf_type;
    int64_t made_lines = 0;
    if (to_mailbox) {
        if (const std::string sep = mailbox_separator(folder, msg); !sep.empty()) {
            sink.put(sep);
            made_lines = 1;
        }
    }
    const bool raw = (flags & COPY_FAST) && !(flags & (COPY_HEADERS_ONLY | COPY_REMOVE_PARTS)) &&
                     !(msg.m_flags & (ARRIVED | UPDATE)) && (msg.m_flags & HAD_STATUS) &&
                     (msg.m_flags & OLD) && !(flags & COPY_INDENT) && range.empty() &&
                     !(to_mailbox && folder.mf_type == FK_DELIMITED);
    CopyRead got;
    if (raw) {
        got.read_error = copy_raw(folder, msg, sink, to_mailbox, made_lines == 0);
        got.lines = msg.m_lines;
    } else {
        got = copy_filtered(folder, msg,
                            FilteredCopy{flags, range, dst_kind, prefix, fp == nullptr, made_lines == 0},
                            sink);
    }
    int read_error = got.read_error;
    const int64_t result = got.lines + made_lines;
    bool stale_now = false;
    if (read_error == 0 && !folder_read_valid(folder, msg)) {
        read_error = ESTALE;
        stale_now = !was_stale;
    }
    if (flags & COPY_REMOVE_PARTS) clear_oversized_marks(msg.m_attach.get());

    if (read_error == 0 && !sink.failed && (flags & COPY_INDENT)) {
        const char* post = get_var("post_indent_str");
        if (post && *post) sink.put(expand_for(n, post) + "\n");
    }
    const std::optional<int> write_error =
        write_error_of(sink, fp, flags, std::move(own_pager), read_error == 0);
    if (read_error == EINTR)
        return mail_failure(MailCode::interrupted, EINTR, MSG_SYS_ERROR, "%s", CATMSG(26659));
    if (read_error == ESTALE) return stale(stale_now);
    if (read_error != 0) {
        const std::string& file = (msg.m_flags & IN_PRIVATE) ? folder.mf_tmpname : folder.mf_name;
        return mail_failure(MailCode::system, read_error, MSG_SYS_ERROR, CATMSG(24309),
                            file.c_str());
    }
    if (write_error) {
        return mail_failure(*write_error == ENOSPC ? MailCode::no_space : MailCode::system,
                            *write_error, MSG_SYS_ERROR, "%s", CATMSG(26659));
    }
    return result;
}

bool measure_copy(int n, uint32_t flags, int64_t new_offset, msg_rec& entry) {
    msg_folder& folder = current_folder();
    if (n < 0 || n >= folder.mf_group.msg_cnt || static_cast<size_t>(n) >= folder.mf_msgs.size())
        return false;
    msg_rec& msg = folder.mf_msgs[static_cast<size_t>(n)];
    entry.m_flags = msg.m_flags;
    entry.m_pri = msg.m_pri;
    entry.m_lines = msg.m_lines;
    entry.m_offset = new_offset;
    entry.m_size = 0;
    copy_opts opts;
    make_copy_opts(opts, {{CT_MSG, &msg},
                          {CT_FLAGS, flags | COPY_HEADERS_ONLY},
                          {CT_KINDS, folder.mf_type},
                          {CT_DEST, &entry}});
    const bool ok = read_lines(msg_fd(folder, msg), msg.m_offset, msg.m_size, [&](std::string_view line) {
                        return !copy_filter(line, opts).stop;
                    }) == 0;
    return ok && opts.position > 0 && folder_read_valid(folder, msg);
}

std::string_view separation_after(int n) {
    const msg_folder& folder = current_folder();
    const msg_rec& m = folder.mf_msgs[static_cast<size_t>(n)];
    char tail[2] = {0, 0};
    const int64_t k = std::min<int64_t>(m.m_size, 2);
    if (k <= 0 || pread(msg_fd(folder, m), tail + 2 - k, static_cast<size_t>(k), m.m_offset + m.m_size - k) != k)
        return "\n\n";
    if (tail[1] != '\n') return "\n\n";
    return tail[0] == '\n' ? "" : "\n";
}
