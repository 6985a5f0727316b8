/*
 * Turns a MIME tree into lines of text, passed one at a time to the caller's emit hook. Walker
 * descends from node 0: show decides what a multipart displays, show_leaf decodes and converts a
 * text, and a leaf that is not displayed is listed by type, name and size. HTML goes first to the
 * user's viewer and otherwise to the built-in renderer; flowed text is refilled by FlowedText,
 * which writes back through the Walker. A false return travels up the recursion and ends the walk,
 * and once result_.stopped is set emit refuses further lines.
 */
#include "msgs/folder/part_display.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/body_charset.h"
#include "msgs/mime/coder_prog.h"
#include "msgs/mime/header_words.h"
#include "msgs/mime/html_text.h"
#include "msgs/mime/mime_params.h"
#include "msgs/mime/mime_types.h"
#include "msgs/mime/part_class.h"
#include "shell/display_sink.h"

namespace {

bool is_plain(std::string_view type) {
    return type == "text/plain";
}

// Parts shown as text wherever they stand.
bool always_shown(std::string_view type) {
    return is_plain(type) || type == "message/delivery-status" || type == "text/rfc822-headers";
}

// Text shown inline wherever it stands: patches, and any text the sender
// marked to be shown in line.
bool shown_inline(const attach_rec& p, std::string_view type) {
    if (type == "text/x-diff" || type == "text/x-patch") return true;
    if (!type.starts_with("text/")) return false;
    const std::string_view d = trim_leading_space(p.disposition.view());
    // The word must end after its six letters: "inline" and "inline; filename=a.txt" qualify,
    // "inlined" does not.
    return ci_starts_with(d, "inline") &&
           (d.size() == 6 || d[6] == ';' || d[6] == ' ' || d[6] == '\t');
}

// Keeps a text sent as an attachment from being taken for the body of a mixed multipart in
// Walker::show.
bool is_attachment(const attach_rec& p) {
    return ci_starts_with(trim_leading_space(p.disposition.view()), "attachment");
}

// The transfer coding a decoding error is reported for.
const char* coding_name(const attach_rec& p) {
    switch (part_coding(p)) {
        case PartCoding::base64:
            return "base64";
        case PartCoding::uuencode:
            return "uuencode";
        default:
            return "quoted-printable";
    }
}

// Declared ahead because FlowedText writes through a Walker, while Walker's own code creates a
// FlowedText.
class Walker;

// Text of format=flowed (RFC 3676) as shown: the lines of a paragraph
// joined and filled to the width again, each quote depth a paragraph of its
// own, shown after its marks.
class FlowedText {
public:
    FlowedText(bool delsp, int width) : delsp_(delsp), width_(width) {}
    // Takes one line (ending in LF); false when the walk is to stop.
    bool line(std::string_view line, Walker& w);
    // Must follow the last line: a paragraph whose last line ended softly is still held in text_
    // and would otherwise be lost.
    bool finish(Walker& w);

private:
    bool flush(Walker& w);

    // Whether the blank marking a soft line end is dropped when lines are joined, so that "Hel "
    // and "lo" give "Hello".
    bool delsp_;
    int width_;
    // True while a paragraph is being collected; text_ alone cannot tell, since an empty line is a
    // paragraph too and must still be written.
    bool open_ = false;
    int depth_ = 0;
    std::string text_;
};

class Walker {
public:
    // FlowedText needs the private emit, so that its lines obey the same stop as the others.
    friend class FlowedText;
    Walker(const mime_tree& tree, const byte_reader& read, const part_display_hooks& hooks)
        : tree_(tree), read_(read), hooks_(hooks) {}

    part_display_result run();

private:
    const mime_node& node(int i) const { return tree_.nodes[static_cast<size_t>(i)]; }
    bool emit(std::string_view line);
    // With any_text a leaf of whatever text subtype is displayed; without it only the types
    // accepted by always_shown and shown_inline are, and other leaves are listed.
    bool show(int i, bool any_text);
    bool show_leaf(const mime_node& n, bool as_text);
    // An empty result tells show_leaf to go on with the built-in rendering; a value is the final
    // answer, false meaning that the walk stops.
    std::optional<bool> show_by_viewer(const mime_node& n);
    bool list_leaves(int i);
    bool list_leaf(const mime_node& n);
    bool show_message(int i);
    bool holds_plain(int i) const;
    int alternative_choice(const mime_node& n) const;
    int related_root(const mime_node& n) const;

    // The three references are not copies: tree, reader and hooks must outlive the Walker.
    const mime_tree& tree_;
    const byte_reader& read_;
    const part_display_hooks& hooks_;
    part_display_result result_;
    bool shown_any_ = false;  // text was shown already: a further text gets a heading
};

bool Walker::emit(std::string_view line) {
    if (result_.stopped) return false;
    if (!hooks_.emit(line)) result_.stopped = true;
    return !result_.stopped;
}

// The part's type name as the display shows it.
std::string shown_type(const attach_rec& p) {
    return p.data_type.empty() ? std::string(CATMSG(24326)) : p.data_type.str();
}

bool Walker::list_leaf(const mime_node& n) {
    const attach_rec& p = *n.part;
    result_.visited.push_back(n.number);
    std::string line = "\n" + str_format(CATMSG(23720), n.number, shown_type(p).c_str());
    const std::string name = part_file_name(p.content_name);
    if (!name.empty()) line += " \"" + name + "\"";
    const int64_t size = decoded_size(read_, p);
    // A negative size sets stopped before anything is written, so the first emit below refuses and
    // no half-true listing appears.
    if (size < 0) result_.stopped = true;
    line += str_format(CATMSG(23715), static_cast<long long>(std::max<int64_t>(size, 0)));
    if (!p.description.empty()) line += "\n  " + p.description.str();
    if (part_coding(p) != PartCoding::none)
        line += "\n" + str_format(CATMSG(23722), p.encoding.empty() ? p.transfer_encoding.c_str()
                                                                    : p.encoding.c_str());
    line += " ]\n";
    // One line at a time, as the copy counts them.
    for (size_t at = 0; at < line.size();) {
        // The text ends in LF, so find cannot miss here, even when the description brings line
        // ends of its own.
        const size_t nl = line.find('\n', at);
        if (!emit(std::string_view(line).substr(at, nl - at + 1))) return false;
        at = nl + 1;
    }
    return !result_.stopped;
}

// Used for the branches a multipart does not display, such as the HTML beside a chosen plain text;
// it goes down through nested multiparts and embedded messages to their leaves.
bool Walker::list_leaves(int i) {
    const mime_node& n = node(i);
    if (n.kind == mime_node::Kind::leaf) return list_leaf(n);
    for (int c : n.children)
        if (!list_leaves(c)) return false;
    return true;
}

// Bytes pass from decode_leaf through the charset converter into converted, then through the HTML
// renderer if there is one into text, and wait in pending until a line is whole. Only whole lines
// go on, to FlowedText or straight to emit. Notes about decoding or charset trouble follow the
// text.
bool Walker::show_leaf(const mime_node& n, bool as_text) {
    const attach_rec& p = *n.part;
    const std::string_view type = node_type(n);
    if (!always_shown(type) && !shown_inline(p, type) && !(as_text && type.starts_with("text/")))
        return list_leaf(n);
    result_.visited.push_back(n.number);
    // Only a second or later text gets a heading, so a message with a single text reads like a
    // plain one.
    if (shown_any_) {
        if (!emit("\n")) return false;
        if (!emit(str_format(CATMSG(23721), n.number, shown_type(p).c_str()))) return false;
    }
    shown_any_ = true;
    // By now the part is marked visited and its heading is out, so falling through to the built-in
    // rendering repeats neither.
    if (type == "text/html")
        if (std::optional<bool> shown = show_by_viewer(n)) return *shown;
    const std::string* charset = mime_param_get("charset", p.params);
    body_charset_converter convert(charset ? std::string_view(*charset) : std::string_view());
    const bool html = type == "text/html";
    std::optional<html_text_renderer> renderer;
    std::optional<body_charset_converter> entity_convert;
    if (html) {
        renderer.emplace();
        const std::string& display = header_display_charset();
        if (!ci_equal(display, "utf-8") && !ci_equal(display, "utf8")) {
            entity_convert.emplace("UTF-8");
            // Each piece of UTF-8 from the renderer is converted and finished by itself, apart
            // from convert, which is set up for the part's own charset and may be in the middle of
            // a character.
            renderer->entity_hook = [&entity_convert](std::string_view utf8, std::string& out) {
                entity_convert->feed(utf8, out);
                entity_convert->finish(out);
            };
        }
    }
    std::optional<FlowedText> flowed;
    if (const std::string* format = mime_param_get("format", p.params);
        format && ci_equal(*format, "flowed") && !html) {
        const std::string* delsp = mime_param_get("delsp", p.params);
        // A width of zero or less means none was given, and 80 columns are used.
        flowed.emplace(delsp && ci_equal(*delsp, "yes"), hooks_.width > 0 ? hooks_.width : 80);
    }
    // A line of the text as shown: its line end is LF whatever the part
    // holds (the bytes stay as they are in a detached part).
    auto line_out = [&](std::string_view line) {
        if (line.ends_with("\r\n")) {
            std::string lf(line.substr(0, line.size() - 2));
            lf += '\n';
            return flowed ? flowed->line(lf, *this) : emit(lf);
        }
        return flowed ? flowed->line(line, *this) : emit(line);
    };
    std::string converted;
    std::string text;
    std::string pending;  // the start of a line not yet ended
    // A decoded block may end inside a line. With plain text, the blocks "ab\ncd" and "ef\n" give
    // "ab\n" on the first call, keep "cd" in pending, and give "cdef\n" on the second. The final
    // call also writes what is left without a line end.
    auto flush_lines = [&](bool final) {
        if (renderer) {
            renderer->feed(converted, text);
            if (final) renderer->finish(text);
        } else {
            text += converted;
        }
        converted.clear();
        pending += text;
        text.clear();
        size_t at = 0;
        for (;;) {
            const size_t nl = pending.find('\n', at);
            if (nl == std::string::npos) break;
            if (!line_out(std::string_view(pending).substr(at, nl - at + 1))) return false;
            at = nl + 1;
        }
        // Removed only after the loop, because the lines handed out above are views into pending.
        pending.erase(0, at);
        if (final && !pending.empty()) {
            // A last line lacking its LF receives one; a CR left there goes first, so "end\r"
            // comes out as "end\n".
            if (pending.ends_with('\r')) pending.pop_back();
            pending += '\n';
            if (!line_out(pending)) return false;
            pending.clear();
        }
        if (final && flowed && !flowed->finish(*this)) return false;
        return true;
    };
    // Returning false from the callback is how a refused line ends the decoding early, rather than
    // after the whole part has been read.
    const int64_t errors = decode_leaf(read_, p, [&](std::string_view bytes) {
        convert.feed(bytes, converted);
        return flush_lines(false);
    });
    if (result_.stopped) return false;
    // Whatever the converter adds at the end must be in converted before the final flush_lines, or
    // it would miss the last line.
    convert.finish(converted);
    if (!flush_lines(true)) return false;
    if (errors < 0) {
        result_.stopped = true;
        return false;
    }
    if (errors > 0 &&
        !emit(str_format(CATMSG(23723), n.number, static_cast<long long>(errors), coding_name(p))))
        return false;
    // At most one charset note is written, an unknown charset taking precedence over replaced
    // characters; a part naming no charset is reported as us-ascii.
    if (convert.unknown())
        return emit(str_format(CATMSG(23725), n.number, charset ? charset->c_str() : "us-ascii"));
    if (convert.replaced() > 0)
        return emit(str_format(CATMSG(23724), n.number, charset ? charset->c_str() : "us-ascii"));
    return true;
}

// HTML shown by the viewer the attachment types name for it, when the user
// named one: the part's decoded bytes go to it in a private file, as they
// were sent (a viewer reads the charset from the document or its own
// options), and what it writes is the text, in the terminal's charset as
// the viewer runs under the same locale.  Nothing when there is no such
// viewer or it failed (then said): the built-in reading shows the part.
std::optional<bool> Walker::show_by_viewer(const mime_node& n) {
    attach_rec& p = *n.part;
    std::optional<TmpFile> input = open_tmp_file("html");
    if (!input) return std::nullopt;
    std::optional<TmpFile> output = open_tmp_file("view");
    std::optional<TmpFile> errors = open_tmp_file("err");
    // Runs on every way out below, so the files holding the decoded part are removed however the
    // attempt ends; one that never opened is passed over.
    const auto cleanup = [&] {
        for (std::optional<TmpFile>* f : {&input, &output, &errors})
            if (*f) (void)remove_tmp_file((*f)->name);
    };
    const coder_run run = coder_prog(false, &p, "text/html", input->name, 'x');
    // A temporary file that could not be opened leads to the built-in rendering just as a missing
    // viewer does.
    if (!output || !errors || run.check_state < 0 || !run.has_program || run.internal) {
        cleanup();
        // No viewer, or None, is the usual case; a viewer that cannot serve
        // is the user's to know of.
        if (run.check_state < 0 && run.level == MSG_ERROR &&
            !emit(str_format(CATMSG(23714), n.number, run.error.c_str())))
            return false;
        return std::nullopt;
    }
    bool written = true;
    const int64_t decode_errors = decode_leaf(read_, p, [&](std::string_view bytes) {
        // A short write, as on a full disk, clears written and ends the decoding.
        written = std::fwrite(bytes.data(), 1, bytes.size(), input->file.get()) == bytes.size();
        return written;
    });
    if (decode_errors < 0) {
        cleanup();
        result_.stopped = true;
        return false;
    }
    // The viewer is given the file by name, so bytes still in the stdio buffer must be flushed
    // before it starts.
    if (!written || std::fflush(input->file.get()) != 0) {
        cleanup();
        return std::nullopt;
    }
    const int status = run_text_viewer(run, input->name, output->name, errors->name);
    if (status != 0) {
        // Saved before cleanup, whose file removals can change errno; the note needs it when the
        // status is negative.
        const int why = errno;
        cleanup();
        const std::string note =
            status < 0
                ? str_format(CATMSG(23728), n.number, run.command.c_str(), std::strerror(why))
                : str_format(CATMSG(23727), n.number, run.command.c_str(), status);
        // A failed viewer's output is not used: the note goes out and the empty result leaves the
        // part to the built-in rendering.
        if (!emit(note)) return false;
        return std::nullopt;
    }
    // The viewer's text, a line at a time, each ended with LF alone.
    std::FILE* f = output->file.get();
    // The stream was opened before the viewer wrote to the file by name, so reading is set to
    // start at its beginning.
    std::rewind(f);
    std::string pending;
    std::string block(size_t{64} * 1024, '\0');
    bool ok = true;
    size_t got = 0;
    // As in show_leaf, the end of a block that is not a whole line waits in pending for the next
    // one.
    while (ok && (got = std::fread(block.data(), 1, block.size(), f)) > 0) {
        pending.append(block.data(), got);
        size_t at = 0;
        for (size_t nl; ok && (nl = pending.find('\n', at)) != std::string::npos; at = nl + 1) {
            std::string_view line = std::string_view(pending).substr(at, nl - at);
            if (line.ends_with('\r')) line.remove_suffix(1);
            ok = emit(std::string(line) + "\n");
        }
        pending.erase(0, at);
    }
    if (ok && !pending.empty()) {
        if (pending.ends_with('\r')) pending.pop_back();
        ok = emit(pending + "\n");
    }
    cleanup();
    if (ok && decode_errors > 0)
        ok = emit(str_format(CATMSG(23723), n.number, static_cast<long long>(decode_errors),
                             coding_name(p)));
    return ok;
}

// Quote marks come off first, then one stuffed blank, then the line end is judged. "> Hello \n"
// has depth 1 and is soft, so "Hello " is kept; "> world\n" completes "Hello world", which is
// flushed as a paragraph.
bool FlowedText::line(std::string_view line, Walker& w) {
    if (line.ends_with('\n')) line.remove_suffix(1);
    int depth = 0;
    while (static_cast<size_t>(depth) < line.size() && line[static_cast<size_t>(depth)] == '>')
        ++depth;
    line.remove_prefix(static_cast<size_t>(depth));
    if (line.starts_with(' ')) line.remove_prefix(1);  // space-stuffing
    // A change of depth ends the paragraph even after a soft line. The flush must come before
    // depth_ is set, as it writes the marks of the old depth.
    if (open_ && depth != depth_ && !flush(w)) return false;
    depth_ = depth;
    // The signature separator "-- " ends in a blank yet counts as a fixed line, so the signature
    // is not joined to it.
    const bool soft = line.ends_with(' ') && line != "-- ";
    if (soft && delsp_) line.remove_suffix(1);
    text_.append(line);
    open_ = true;
    return soft || flush(w);
}

bool FlowedText::finish(Walker& w) {
    return !open_ || flush(w);
}

// Fills the paragraph into lines of the width less its quote marks; a word
// longer than a line stands on a line of its own.
bool FlowedText::flush(Walker& w) {
    open_ = false;
    const std::string prefix = depth_ > 0 ? std::string(static_cast<size_t>(depth_), '>') + " " : "";
    // At width 80 and depth 2 the prefix ">> " takes 3 columns and leaves 77. The floor of 20
    // keeps deep quotes readable, at the cost of lines wider than the width.
    const size_t room = static_cast<size_t>(std::max(width_ - static_cast<int>(prefix.size()), 20));
    std::string para = std::move(text_);
    // A moved-from string has no guaranteed contents, so it is emptied explicitly for the next
    // paragraph.
    text_.clear();
    // An empty paragraph is a blank line of the text and is kept, with its quote marks but no
    // blank after them.
    if (para.empty()) return w.emit(depth_ > 0 ? std::string(static_cast<size_t>(depth_), '>') + "\n" : "\n");
    std::string line = prefix;
    size_t columns = 0;
    size_t at = 0;
    while (at < para.size()) {
        // One word and the blanks after it.
        size_t end = para.find(' ', at);
        if (end == std::string::npos) end = para.size();
        const std::string_view word(para.data() + at, end - at);
        size_t next = end;
        while (next < para.size() && para[next] == ' ') ++next;
        const size_t wide = display_width(word);
        // The width counts screen columns, not bytes. With room 20 and 15 columns used, a word of
        // 4 just fits (15+1+4) and one of 5 starts a new line. Testing columns first keeps an
        // overlong word from leaving an empty line before it.
        if (columns > 0 && columns + 1 + wide > room) {
            line += '\n';
            if (!w.emit(line)) return false;
            line = prefix;
            columns = 0;
        }
        // Words on one line are joined by a single blank, however many stood between them in the
        // paragraph.
        if (columns > 0) {
            line += ' ';
            ++columns;
        }
        line.append(word);
        columns += wide;
        at = next;
    }
    line += '\n';
    return w.emit(line);
}

bool Walker::holds_plain(int i) const {
    const mime_node& n = node(i);
    if (n.kind == mime_node::Kind::leaf) return is_plain(node_type(n));
    return std::any_of(n.children.begin(), n.children.end(), [&](int c) { return holds_plain(c); });
}

// The alternative shown: the plain text, else the first choice holding
// plain text, else the first text; -1 when none is text.
int Walker::alternative_choice(const mime_node& n) const {
    for (int c : n.children)
        if (node(c).kind == mime_node::Kind::leaf && is_plain(node_type(node(c)))) return c;
    // Reached when no direct child is plain text: a nested multipart holding some, such as a
    // related one, is preferred to an HTML sibling.
    for (int c : n.children)
        if (holds_plain(c)) return c;
    for (int c : n.children)
        if (node(c).kind == mime_node::Kind::leaf && node_type(node(c)).starts_with("text/"))
            return c;
    // No child has this index, so show then lists every alternative and displays none.
    return -1;
}

int Walker::related_root(const mime_node& n) const {
    if (n.children.empty()) return -1;
    // The start parameter names the root by its content id; when it is absent or matches no child,
    // the first child is the root.
    if (const std::string* start = mime_param_get("start", n.part->params)) {
        for (int c : n.children)
            if (node(c).part->content_id == *start) return c;
    }
    return n.children.front();
}

bool Walker::show_message(int i) {
    const mime_node& n = node(i);
    if (!emit("\n") || !emit(str_format(CATMSG(23726), shown_type(*n.part).c_str()))) return false;
    if (n.children.empty()) return true;
    const mime_node& inner = node(n.children.front());
    // The embedded message's headers, as they stand between its start and
    // its body.
    const int64_t size = inner.body_start - inner.header_start;
    // A negative size becomes 0, and at most 1 MiB of headers is read, so a damaged or huge header
    // block cannot force a vast allocation.
    std::string headers(static_cast<size_t>(std::clamp<int64_t>(size, 0, 1 << 20)), '\0');
    const int64_t got =
        headers.empty() ? 0 : read_(inner.header_start, headers.data(), headers.size());
    headers.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
    bool shown = false;
    std::string joined;
    // Writes the header field collected in joined, if there is one. Skipped fields also return
    // true; false means only that emit refused the line.
    auto flush = [&] {
        if (joined.empty()) return true;
        const size_t colon = joined.find(':');
        std::string line = std::move(joined);
        joined.clear();
        // A line without a colon, or with nothing before it, is no header field and is dropped.
        if (colon == std::string::npos || colon == 0) return true;
        const std::string_view name(line.data(), colon);
        // Without a header_shown hook every field is displayed.
        if (hooks_.header_shown && !hooks_.header_shown(name)) return true;
        std::string_view value = trim_leading_space(std::string_view(line).substr(colon + 1));
        shown = true;
        return emit(std::string(name) + ": " + decode_part_header(value) + "\n");
    };
    for (size_t at = 0; at < headers.size();) {
        // A last line without LF ends at the end of the buffer; at then passes the size and the
        // loop stops.
        const size_t nl = std::min(headers.find('\n', at), headers.size());
        std::string_view l = std::string_view(headers).substr(at, nl - at);
        at = nl + 1;
        if (l.ends_with('\r')) l.remove_suffix(1);
        if (l.empty()) break;
        // A folded field becomes one line: "Subject: a" followed by "\tb" gives "Subject: a b".
        // Decoding waits for the flush, so it sees the whole value.
        if ((l.front() == ' ' || l.front() == '\t') && !joined.empty()) {
            joined += ' ';
            joined.append(trim_leading_space(l));
            continue;
        }
        if (!flush()) return false;
        joined.assign(l);
    }
    // The loop writes a field only when the next one begins, so the last is still waiting here.
    if (!flush()) return false;
    if (shown && !emit("\n")) return false;
    // The embedded message starts afresh: its first text gets no heading, even when the outer
    // message has already shown one.
    shown_any_ = false;
    return show(n.children.front(), true);
}

bool Walker::show(int i, bool any_text) {
    const mime_node& n = node(i);
    switch (n.kind) {
        case mime_node::Kind::leaf:
            return show_leaf(n, any_text);
        case mime_node::Kind::message:
            return show_message(i);
        case mime_node::Kind::multipart:
            break;
    }
    const std::string_view type = node_type(n);
    int chosen = -1;
    bool chosen_any_text = false;
    if (type == "multipart/alternative") {
        chosen = alternative_choice(n);
        chosen_any_text = true;
    } else if (type == "multipart/signed") {
        chosen = n.children.front();
        chosen_any_text = any_text;
    } else if (type == "multipart/related") {
        chosen = related_root(n);
        chosen_any_text = true;
    } else {
        // The first text of a mixed multipart is its body, whatever its
        // subtype: an HTML letter with an invoice attached shows the letter.
        int body = -1;
        for (int c : n.children) {
            const mime_node& child = node(c);
            if (child.kind == mime_node::Kind::leaf && node_type(child).starts_with("text/") &&
                !is_attachment(*child.part)) {
                body = c;
                break;
            }
            // A multipart or message standing before any eligible text is taken to hold the body,
            // so the search ends. With an alternative followed by a text/html footer, the footer
            // is listed, not displayed.
            if (child.kind != mime_node::Kind::leaf) break;
        }
        // Only the body leaf may be of any text subtype. A nested alternative, related or mixed
        // multipart makes its own choice whatever is passed here.
        for (int c : n.children)
            if (!show(c, c == body)) return false;
        return true;
    }
    // The children keep their order in the message: those not chosen are listed before or after
    // the displayed one, where they stand.
    for (int c : n.children) {
        const bool ok = c == chosen ? show(c, chosen_any_text) : list_leaves(c);
        if (!ok) return false;
    }
    return true;
}

part_display_result Walker::run() {
    if (!tree_.nodes.empty()) (void)show(0, true);
    // What was parsed before a read error is still displayed, but the result is marked as stopped.
    if (tree_.read_error) result_.stopped = true;
    // The result is moved out, so a Walker serves for one run.
    return std::move(result_);
}

}  // namespace

part_display_result display_parts(const mime_tree& tree, const byte_reader& read,
                                  const part_display_hooks& hooks) {
    // The temporary Walker lives until run returns, so the references it holds to the arguments
    // stay valid throughout.
    return Walker(tree, read, hooks).run();
}
