#include "msgs/folder/body_scan.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "general/catalog.h"
#include "general/ov_strings.h"
#include "general/strfmt.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/mail_result.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/mime/mime_params.h"
#include "msgs/mime/mime_types.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "shell/task.h"
#include "shell/var_effects.h"

namespace {

bool same(std::string_view a, std::string_view b) {
    return ci_strcmp(a, b) == 0;
}

bool begins(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && ci_strncmp(s, prefix, prefix.size()) == 0;
}

// A part's name from a header, as it may be used for a file: its last path
// component; "." and ".." name nothing.
std::string_view base_name(std::string_view name) {
    size_t slash = name.find_last_of('/');
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    if (name == "." || name == "..") return {};
    return name;
}

// Whether a Content-Type value (up to its ";") names a type the MIME type
// table knows, after the attachment types' alias mapping.
bool known_type(std::string_view content_type) {
    std::string_view name = trim_trailing_space(trim_leading_space(
        content_type.substr(0, std::min(content_type.find(';'), content_type.size()))));
    std::string alias = resolve_type_alias(name);
    return mime_type_code(alias.empty() ? name : std::string_view(alias)) > MIME_EXTENDED;
}

// Whether the type names a multipart container of the message's kind.
bool several_parts_type(const attach_rec& head, bool mime) {
    if (mime) return part_is_multipart(head);
    return same(head.type, "multipart") || same(head.type, "x-ov-multipart");
}

enum class Go { ON, GIVE_UP, STOP };

// How a part of a body that is not MIME is read.
enum class ReadAs { LENGTH, LINES, EMPTY };

class Scanner {
public:
    Scanner(msg_folder& folder, int index, std::string_view body, int64_t base, bool at_eof,
            const BodySource& source)
        : msg_(folder.mf_msgs.at(static_cast<size_t>(index))),
          number_(index + 1),
          view_(body),
          eof_(at_eof),
          base_(base),
          source_(source),
          kind_(folder.mf_type) {
        assert(msg_.m_attach);
    }

    BodyScanResult run();
    // What the scan found wrong with the body, in the order it met it.
    MailResult take_said() { return std::move(said_); }

private:
    attach_rec& head() { return *msg_.m_attach; }
    bool mime() const { return (msg_.m_flags & MIME) != 0; }

    // --- reaching the bytes
    bool extend(size_t want);
    size_t line_at(size_t at);
    std::string_view text(size_t at, size_t n) const { return view_.substr(at, n); }
    bool separator(std::string_view line);
    bool separator_at(size_t at, size_t n);
    bool lands_on_separator(int64_t length);
    int64_t position() const { return base_ + static_cast<int64_t>(pos_); }

    // --- steps
    void classify();
    BodyScan one_part();
    void settle_file(attach_rec& part);
    Go preamble();
    Go parts();
    Go part_headers(std::unique_ptr<attach_rec>& rec);
    Go read_by_boundaries(attach_rec& part, bool& closed);
    Go epilogue();
    Go read_by_length(attach_rec& part);
    Go read_by_lines(attach_rec& part);
    Go between_parts(bool& end);
    bool give_up_separator();
    void consume(size_t n);
    void append(std::unique_ptr<attach_rec> rec);
    void drop(attach_rec* rec);
    bool in_gui() const;
    bool meter(const std::string& text);
    bool part_start_stop();
    bool meter_lines(int part_no);
    void read_failure(int catalogue_id);
    Go mismatch(bool line_counted);

    msg_rec& msg_;
    int number_;
    MailResult said_;
    std::string_view view_;
    bool eof_;
    bool short_view_ = false;  // the data ended at a view that is not the end of the file
    int64_t base_;
    const BodySource& source_;
    uint32_t kind_;

    size_t pos_ = 0;
    int64_t lines_ = 0;       // lines consumed (the meter's count)
    int64_t last_meter_ = 0;  // lines_ / 500 at the last meter check
    int64_t declared_ = -1;   // honoured length of the body; -1: none
    int64_t remaining_ = 0;   // length-counted bodies: bytes not yet accounted for
    bool several_ = false;
    bool open_ended_ = false;
    bool line_counted_ = false;
    bool part_headers_ = true;
    bool rfc1154_ = false;
    bool add_newline_ = false;
    std::string delimiter_;      // "--boundary"
    std::string encoding_list_;  // RFC 1154: the items not yet read
    int part_no_ = 0;
    int64_t part_consumed_ = 0;  // bytes consumed since the current part began
};

bool Scanner::extend(size_t want) {
    if (eof_) return false;
    if (!source_.more) {
        short_view_ = eof_ = true;
        return false;
    }
    size_t had = view_.size();
    BodyView more = source_.more(std::max({want, had * 2, size_t{65536}}));
    view_ = more.body;
    eof_ = more.at_eof;
    if (view_.size() <= had && !eof_) short_view_ = eof_ = true;  // no progress: stop asking
    return view_.size() > had;
}

// The length of the line at `at` with its newline (a last line may have
// none); 0 at the end of the data.
size_t Scanner::line_at(size_t at) {
    size_t from = at;
    for (;;) {
        if (from < view_.size()) {
            const char* start = view_.data() + at;
            const void* nl = std::memchr(view_.data() + from, '\n', view_.size() - from);
            if (nl) return static_cast<size_t>(static_cast<const char*>(nl) - start) + 1;
            from = view_.size();
        }
        if (eof_ || !extend(from + 1)) return view_.size() > at ? view_.size() - at : 0;
    }
}

bool Scanner::separator(std::string_view line) {
    return may_be_from_line(line, kind_) && is_from_line(line, kind_).has_value();
}

// The line at `at` (a line start) passes the separator test and lies
// outside the body's honoured length.
bool Scanner::separator_at(size_t at, size_t n) {
    if (declared_ >= 0 && static_cast<int64_t>(at) < declared_) return false;
    return separator(text(at, n));
}

// Whether the body's first byte plus `length` is the end of the file or the
// start of a separator line.
bool Scanner::lands_on_separator(int64_t length) {
    if (length <= 0) return false;
    int64_t rest = eof_ ? static_cast<int64_t>(view_.size()) : source_.file_rest;
    if (rest >= 0 && length > rest) return false;
    if (length == rest) return true;
    auto at = static_cast<size_t>(length);
    if (at < view_.size() || !source_.read_at) {
        while (view_.size() <= at && extend(at + 1)) {
        }
        if (view_.size() < at) return false;
        if (view_.size() == at) return eof_;
        if (view_[at - 1] != '\n') return false;
        return separator(text(at, line_at(at)));
    }
    // Read the byte before and the line at the position, as far as its end.
    size_t want = 256;
    for (;;) {
        std::string bytes = source_.read_at(length - 1, want);
        if (bytes.empty()) return false;
        if (bytes.size() == 1) return true;  // the file ends there
        if (bytes[0] != '\n') return false;
        size_t nl = bytes.find('\n', 1);
        if (nl != std::string::npos || bytes.size() < want)
            return separator(std::string_view(bytes).substr(1, nl));
        want *= 2;
    }
}

void Scanner::consume(size_t n) {
    pos_ += n;
    ++lines_;
}

void Scanner::append(std::unique_ptr<attach_rec> rec) {
    attach_rec* list = msg_.m_attach.release();
    attach_append(list, rec.release());
    msg_.m_attach.reset(list);
}

void Scanner::drop(attach_rec* rec) {
    named_link* list = msg_.m_attach.release();
    link_remove(&list, rec);
    msg_.m_attach.reset(static_cast<attach_rec*>(list));
    free_attach(rec, false);
}

// The task meter, shown only in the windows: true when a stop is requested.
// Elsewhere the 500-line checks look at a pending stop request alone.
bool Scanner::in_gui() const {
    return !gui_on_terminal() && var_words().intr_level >= 0;
}

bool Scanner::meter(const std::string& text) {
    return task_progress(TASK_UPDATE | TASK_TEXT | TASK_SHOW_A, text.c_str(), -1) != 0;
}

bool Scanner::part_start_stop() {
    return in_gui() && meter(str_format(CATMSG(23987), number_, part_no_));
}

// The check once per 500 lines of the message.
bool Scanner::meter_lines(int part_no) {
    if (lines_ / 500 == last_meter_) return false;
    last_meter_ = lines_ / 500;
    if (!in_gui()) return (ov_engine().engine_flags & EF_STOP) != 0;
    if (part_no < 0) return meter(str_format(CATMSG(23983), number_));
    return meter(str_format(CATMSG(23988), number_, part_no, static_cast<long long>(lines_)));
}

void Scanner::read_failure(int catalogue_id) {
    // The data simply ended: there is no system error to name.
    if (catalogue_id == 24356)
        said_.note(CATMSG(24356), CATMSG(23982), number_, "", "");
    else
        said_.note(CATMSG(23981), CATMSG(23982), number_, "", "");
}

Go Scanner::mismatch(bool line_counted) {
    said_.note("Content %s mismatch in message %d, attachment %d.\n",
          line_counted ? CATMSG(23984) : CATMSG(23985), number_, part_no_);
    return Go::GIVE_UP;
}

bool Scanner::give_up_separator() {
    said_.note(CATMSG(23980), number_);
    return false;
}

// A part's file: the name from its headers made safe, or none (a name made up
// when the part is first written out).
void Scanner::settle_file(attach_rec& part) {
    std::string_view name = base_name(part.content_name);
    if (name.empty() || part.type_code == MT_MESSAGE_EXTERNAL_BODY) {
        if (name.empty() && !part.content_name.empty()) part.name_as_sent = part.content_name;
        part.flags |= AF_NAME_MADE_UP;
        part.content_name.clear();
        return;
    }
    std::string safe;
    bool changed = shell_safe(safe, name, false) || name.size() != part.content_name.size();
    // Said only when the part is written out (detach): every open of the
    // folder scans it again.
    if (!changed) return;
    part.name_as_sent = part.content_name;
    part.content_name = safe;
}

void Scanner::classify() {
    attach_rec& r = head();
    if (!mime() && r.type.empty() && !r.content_type.empty()) {
        if (!same(r.content_type, "x-sun-attachment") && !same(r.content_type, "text") &&
            known_type(r.content_type)) {
            msg_.m_flags |= MIME;
            if (ov_engine().debug_level != 0)
                debug_print(CATMSG(23974), number_, r.content_type.c_str());
        }
        r.type = r.content_type;
    }
    if (mime() && !same(r.content_type, "x-ov-multipart")) {
        r.length = r.lines = 0;
        remaining_ = 0;
        parse_content_type(r);
        if (const std::string* boundary = mime_param_get("boundary", r.params);
            boundary && !boundary->empty())
            delimiter_ = "--" + *boundary;
    } else if (mime()) {
        msg_.m_flags &= ~MIME;
        several_ = true;
        r.content_type = "multipart/mixed";
    }
    settle_file(r);
    if (!r.type.empty()) {
        if (same(r.type, "text")) {
        } else if (same(r.type, "x-sun-attachment")) {
            several_ = open_ended_ = true;
        } else if (same(r.type, "X-RFC1154")) {
            several_ = open_ended_ = rfc1154_ = true;
            part_headers_ = false;
            encoding_list_ = r.description;
        } else if (begins(r.type, "text/plain")) {
            if (r.description.empty()) r.description = CATMSG(23975);
        } else if (several_parts_type(r, mime())) {
            several_ = true;
            if (!mime()) r.content_type = "multipart/mixed";
        }
    }
    if (several_) r.type = "multipart";
    r.offset = base_;
}

BodyScan Scanner::one_part() {
    attach_rec& r = head();
    if (same(r.type, "text")) {
        if (r.length <= 0) return BodyScan::GIVE_UP;
        r.flags |= AF_BY_LENGTH;
        parse_content_type(r);
        return BodyScan::BY_LINES;
    }
    if (!mime() && !r.content_type.empty() && !known_type(r.content_type)) return BodyScan::GIVE_UP;
    if (r.length > 0) r.flags |= AF_BY_LENGTH;
    if (mime()) return BodyScan::BY_LINES;
    msg_.m_flags |= MIME;
    if (ov_engine().debug_level != 0) {
        if (r.type.empty())
            debug_print(CATMSG(23976), number_, "text/plain");
        else
            debug_print("Message %d: Treating non-MIME message of type %s as MIME.\n", number_,
                        r.type.c_str());
    }
    r.content_type = r.type.empty() ? std::string("text/plain") : r.type;
    r.lines = 0;
    remaining_ = 0;
    parse_content_type(r);
    return BodyScan::BY_LINES;
}

// Whether the line is the delimiter (1) or the closing delimiter (2) of the
// body's boundary; RFC 2046 allows blanks after either.
int delimiter_kind(std::string_view line, std::string_view delimiter) {
    line = line_body(line);
    if (line.substr(0, delimiter.size()) != delimiter) return 0;
    line.remove_prefix(delimiter.size());
    int kind = 1;
    if (line.substr(0, 2) == "--") {
        kind = 2;
        line.remove_prefix(2);
    }
    return line.find_first_not_of(" \t") == std::string_view::npos ? kind : 0;
}

Go Scanner::preamble() {
    attach_rec& r = head();
    for (;;) {
        size_t n = line_at(pos_);
        if (n == 0) {
            read_failure(23981);
            return Go::GIVE_UP;
        }
        std::string_view line = text(pos_, n);
        bool is_delimiter = delimiter_kind(line, delimiter_) == 1;
        if (!is_delimiter && separator_at(pos_, n)) return give_up_separator(), Go::GIVE_UP;
        consume(n);
        r.length += static_cast<int64_t>(n);
        part_consumed_ += static_cast<int64_t>(n);
        if (is_delimiter) return Go::ON;
    }
}

// A part's header block, up to its empty line or the end of the data: each
// header, its continuation lines joined, goes to the attachment reader.
Go Scanner::part_headers(std::unique_ptr<attach_rec>& rec) {
    std::string joined;
    auto flush = [&] {
        if (!joined.empty()) parse_attach_header(joined, rec);
        joined.clear();
    };
    for (;;) {
        size_t n = line_at(pos_);
        if (n == 0) break;
        std::string_view line = text(pos_, n);
        bool empty = is_blank_line(line);
        if (!empty && separator_at(pos_, n)) return give_up_separator(), Go::GIVE_UP;
        consume(n);
        part_consumed_ += static_cast<int64_t>(n);
        if (line_counted_ && !open_ended_) --head().lines;
        if (empty) break;
        std::string_view content = line_body(line);
        if (!content.empty() && (content[0] == ' ' || content[0] == '\t') && !joined.empty()) {
            while (!joined.empty() && (joined.back() == ' ' || joined.back() == '\t'))
                joined.pop_back();
            joined += ' ';
            joined.append(content.substr(1));
        } else {
            flush();
            joined.assign(content);
        }
    }
    flush();
    ++part_no_;
    return Go::ON;
}

Go Scanner::read_by_boundaries(attach_rec& part, bool& closed) {
    if (part_start_stop()) return Go::STOP;
    int64_t length = 0;
    int64_t part_lines = 0;
    // Only a line that begins with the delimiter's first byte or a
    // separator's can end the part: the lines before one are passed over
    // together, with nothing looked at but their line ends.
    const char lead = kind_ == 24 ? msg_separator[0] : 'F';
    const char dash = delimiter_.empty() ? lead : delimiter_[0];
    for (;;) {
        if (meter_lines(part_no_)) return Go::STOP;
        if (pos_ < view_.size() && view_[pos_] != dash && view_[pos_] != lead) {
            const char* p = view_.data() + pos_;
            const size_t left = view_.size() - pos_;
            LineRun run = pass_lines(p, left, dash, lead, false);
            if (run.end == left) {
                // The last line the view holds may be cut: it is read whole
                // below.
                const void* nl = memrchr(p, '\n', left);
                run.end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - p) + 1 : 0;
            }
            if (run.end > 0) {
                pos_ += run.end;
                lines_ += run.lines;
                part_consumed_ += static_cast<int64_t>(run.end);
                length += static_cast<int64_t>(run.end);
                part_lines += run.lines;
                continue;
            }
        }
        size_t n = line_at(pos_);
        if (n == 0) {
            read_failure(23981);
            return Go::GIVE_UP;
        }
        std::string_view line = text(pos_, n);
        int kind = delimiter_kind(line, delimiter_);
        if (kind == 0 && separator_at(pos_, n)) return give_up_separator(), Go::GIVE_UP;
        consume(n);
        part_consumed_ += static_cast<int64_t>(n);
        if (kind == 0) {
            length += static_cast<int64_t>(n);
            ++part_lines;
            continue;
        }
        head().length += length + static_cast<int64_t>(n);
        // The line end before the delimiter belongs to it, except after a
        // part that is itself multipart.
        if (mime_type_class(part.type) != MP_MULTIPART && length > 0) {
            size_t end = pos_ - n;
            size_t line_end = end >= 2 && view_[end - 2] == '\r' ? 2 : 1;
            length -= static_cast<int64_t>(std::min<size_t>(line_end, static_cast<size_t>(length)));
        }
        part.length = length;
        part.lines = part_lines;
        closed = kind == 2;
        return Go::ON;
    }
}

// After the closing delimiter: everything up to the next separator line.
Go Scanner::epilogue() {
    for (;;) {
        size_t n = line_at(pos_);
        if (n == 0 || separator_at(pos_, n)) return Go::ON;
        consume(n);
        head().length += static_cast<int64_t>(n);
    }
}

Go Scanner::read_by_length(attach_rec& part) {
    if (part_start_stop()) return Go::STOP;
    if (same(part.type, "text")) {
        int64_t left = part.length;
        while (left > 0) {
            if (meter_lines(part_no_)) return Go::STOP;
            size_t n = line_at(pos_);
            if (n == 0) {
                read_failure(23981);
                return Go::GIVE_UP;
            }
            if (separator_at(pos_, n)) return give_up_separator(), Go::GIVE_UP;
            consume(n);
            left -= static_cast<int64_t>(n);
        }
        if (left < 0) {
            said_.note("Content length mismatch in message %d.\n", number_);
            return Go::GIVE_UP;
        }
        return Go::ON;
    }
    // Raw bytes: every line start inside them is still checked for a
    // separator, so that a length past the message cannot swallow the next
    // (nor make the view reach further than the next separator).
    const size_t end = pos_ + static_cast<size_t>(part.length);
    for (size_t at = pos_; at < end;) {
        size_t n = line_at(at);
        if (n == 0) {
            read_failure(23981);
            return Go::GIVE_UP;
        }
        if (separator_at(at, n)) return give_up_separator(), Go::GIVE_UP;
        at += n;
    }
    pos_ = end;
    ++lines_;
    return Go::ON;
}

Go Scanner::read_by_lines(attach_rec& part) {
    bool by_bytes = part.lines == 0;
    int64_t start = position();
    int64_t part_lines = 0;
    while (part.lines > 0 || part.length > 0) {
        if (meter_lines(part_no_)) return Go::STOP;
        size_t n = line_at(pos_);
        if (n == 0) {
            read_failure(24356);
            return Go::GIVE_UP;
        }
        if (separator_at(pos_, n)) return give_up_separator(), Go::GIVE_UP;
        consume(n);
        ++part_lines;
        if (line_counted_ && !open_ended_ && --head().lines < 0) return mismatch(true);
        if (by_bytes) {
            part.length -= static_cast<int64_t>(n);
            if (part.length < 0) {
                said_.note("Content length mismatch in message %d.\n", number_);
                return Go::GIVE_UP;
            }
        } else {
            --part.lines;
        }
    }
    part.length = position() - start;
    part.lines = part_lines;
    return Go::ON;
}

// What follows a part of a body that is not MIME.  `end` is set when the
// body ends there.
Go Scanner::between_parts(bool& end) {
    size_t n = line_at(pos_);
    if (rfc1154_) {
        if (n > 0 && is_blank_line(text(pos_, n))) consume(n);
        return Go::ON;
    }
    if (n == 0 && !open_ended_) return Go::ON;
    std::string_view line = text(pos_, n);
    if (open_ended_ && n > 0 && is_blank_line(line)) {
        consume(n);
        end = true;
        return Go::ON;
    }
    if (open_ended_ && (n == 0 || line[0] != '-')) {
        if (n == 0 || (line[0] != '\0' && separator_at(pos_, n))) {
            // The empty line before the next message is missing: the copy
            // gets it, and the separator is left for the loader.
            said_.note("Fixing line count mismatch in message %d.\n", number_);
            add_newline_ = true;
            end = true;
            return Go::ON;
        }
        said_.note("Line count mismatch in message %d.\n", number_);
        return Go::GIVE_UP;
    }
    size_t dashes = std::min(line.find_first_not_of('-'), n);
    std::string_view rest = line.substr(dashes);
    if (!rest.empty() && !is_blank_line(rest)) {
        if (line_counted_) {
            said_.note(CATMSG(23999), number_);
            return Go::GIVE_UP;
        }
        pos_ += dashes;  // the rest of the line begins the next part
        return Go::ON;
    }
    if (line_counted_ && !open_ended_) {
        if (head().lines <= 0 && dashes > 0) {
            said_.note(CATMSG(23999), number_);
            return Go::GIVE_UP;
        }
        --head().lines;
    }
    if (n > 0) consume(n);
    return Go::ON;
}

Go Scanner::parts() {
    attach_rec& r = head();
    const int64_t whole = r.length;
    const bool length_counted = !open_ended_ && !line_counted_ && !mime();
    bool rfc_item_open = false;
    for (;;) {
        if (!open_ended_ && remaining_ <= 0 && r.lines <= 0 && !mime()) return Go::ON;
        if (meter_lines(-1)) return Go::STOP;
        size_t pass_start = pos_;
        size_t counted = pos_;
        auto account = [&] {
            if (length_counted) remaining_ -= static_cast<int64_t>(pos_ - counted);
            counted = pos_;
        };

        std::unique_ptr<attach_rec> fresh;
        attach_rec* part = nullptr;
        if (rfc1154_ && !rfc_item_open) {
            if (encoding_list_.empty()) return Go::ON;
            std::optional<std::string_view> rest = parse_encoding_item(encoding_list_, fresh);
            if (!rest) return Go::ON;
            encoding_list_ = std::string(*rest);
            fresh->offset = position();
            ++part_no_;
            if (same(fresh->type, "MESSAGE")) {
                Go go = part_headers(fresh);
                --part_no_;
                if (go != Go::ON) return go;
                fresh->offset = position();
            }
            part = fresh.get();
            append(std::move(fresh));
            rfc_item_open = true;
        } else if (part_headers_) {
            Go go = part_headers(fresh);
            if (go != Go::ON) return go;
            if (!fresh && mime()) fresh = std::make_unique<attach_rec>();
            if (fresh) {
                fresh->offset = position();
                part = fresh.get();
                append(std::move(fresh));
            }
        }
        account();

        if (part && mime()) {
            part->length = part->lines = 0;
            parse_content_type(*part);
        }
        if (part) settle_file(*part);

        if (mime()) {
            bool closed = false;
            Go go = read_by_boundaries(*part, closed);
            if (go != Go::ON) return go;
            if (closed) return epilogue();
            part_consumed_ = 0;
            continue;
        }

        ReadAs how = ReadAs::EMPTY;
        if (part) {
            if (part->type.empty()) part->type = "text";
            if (part->data_type.empty()) part->data_type = part->type;
            if (!line_counted_ && part->lines == 0) {
                how = ReadAs::LENGTH;
            } else if (part->lines > 0) {
                part->length = 0;
                how = ReadAs::LINES;
            } else if (part->length > 0) {
                how = r.lines > 0 ? ReadAs::LINES : ReadAs::LENGTH;
            }
        } else if (!line_counted_) {
            how = ReadAs::LENGTH;
        }
        if (how == ReadAs::LENGTH &&
            (!part || (!open_ended_ && part_consumed_ + part->length > whole)))
            return mismatch(line_counted_);
        Go go = Go::ON;
        if (how == ReadAs::LENGTH)
            go = read_by_length(*part);
        else if (how == ReadAs::LINES)
            go = read_by_lines(*part);
        if (go != Go::ON) return go;
        account();
        rfc_item_open = false;
        bool counted_out = !open_ended_ && remaining_ <= 0 && r.lines <= 0;
        if (remaining_ >= 0 && !counted_out) {
            bool end = false;
            go = between_parts(end);
            if (go != Go::ON || end) return go;
            account();
        }
        if (part && same(part->type, "TEXT") && same(part->encoding, "BOUNDARY")) drop(part);
        // A pass that read nothing met the end of the data with the body
        // still wanting parts.
        if (pos_ == pass_start && !rfc1154_) {
            if (line_at(pos_) == 0) read_failure(23981);
            return Go::GIVE_UP;
        }
        part_consumed_ = 0;
    }
}

BodyScanResult Scanner::run() {
    BodyScanResult out;
    attach_rec& r = head();
    // A declared length that does not end the message where a separator or
    // the end of the file stands is stale or hostile: it counts for nothing.
    if (r.length > 0) {
        if (lands_on_separator(r.length))
            declared_ = r.length;
        else
            r.length = 0;
    }
    remaining_ = r.length;
    classify();
    if (!several_) {
        out.result = one_part();
        if (short_view_) out.result = BodyScan::GIVE_UP;
        return out;
    }
    Go go = Go::ON;
    if (!mime()) {
        if (r.length == 0 && r.lines == 0 && !open_ended_) {
            if (ov_engine().engine_flags & EF_WARNING) said_.note(CATMSG(23978), number_);
            return out;
        }
        if (r.length > 0) {
            r.lines = 0;
        } else {
            line_counted_ = true;
            if (r.lines == 0) open_ended_ = true;
        }
    } else if (delimiter_.empty()) {
        said_.note(CATMSG(23979), number_);
        return out;
    } else {
        go = preamble();
    }
    if (go == Go::ON) go = parts();
    if (go == Go::STOP) {
        out.result = BodyScan::STOP;
        return out;
    }
    if (go == Go::GIVE_UP || short_view_) return out;
    if (line_counted_) r.length = position() - r.offset;
    out.result = BodyScan::CONSUMED;
    out.consumed = pos_;
    out.add_newline = add_newline_;
    // Every line end counts a line, and so does a last line without one;
    // counted in one pass, not a search per line.
    const char* p = view_.data();
    out.lines += count_line_ends(p, pos_);
    if (pos_ > 0 && p[pos_ - 1] != '\n') ++out.lines;
    return out;
}

}  // namespace

BodyScanResult scan_body(msg_folder& folder, int index, std::string_view body, int64_t base,
                         bool at_eof, const BodySource& source) {
    Scanner scanner(folder, index, body, base, at_eof, source);
    BodyScanResult out = scanner.run();
    out.said = scanner.take_said();
    return out;
}

BodyScanResult scan_body(msg_folder& folder, int index, std::string_view body, int64_t base,
                         bool at_eof) {
    return scan_body(folder, index, body, base, at_eof, BodySource{});
}
