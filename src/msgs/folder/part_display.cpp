#include "msgs/folder/part_display.h"

#include <algorithm>

#include "general/catalog.h"
#include "general/strfmt.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/body_charset.h"
#include "msgs/mime/mime_params.h"
#include "msgs/mime/mime_types.h"
#include "msgs/mime/part_class.h"
#include "shell/ov_strings.h"

namespace {

bool is_plain(std::string_view type) {
    return type == "text/plain";
}

// Parts shown as text wherever they stand.
bool always_shown(std::string_view type) {
    return is_plain(type) || type == "message/delivery-status" || type == "text/rfc822-headers";
}

class Walker {
public:
    Walker(const mime_tree& tree, const byte_reader& read, const part_display_hooks& hooks)
        : tree_(tree), read_(read), hooks_(hooks) {}

    part_display_result run();

private:
    const mime_node& node(int i) const { return tree_.nodes[static_cast<size_t>(i)]; }
    bool emit(std::string_view line);
    bool show(int i, bool any_text);
    bool show_leaf(const mime_node& n, bool as_text);
    bool list_leaves(int i);
    bool list_leaf(const mime_node& n);
    bool show_message(int i);
    bool holds_plain(int i) const;
    int alternative_choice(const mime_node& n) const;
    int related_root(const mime_node& n) const;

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
    if (size < 0) result_.stopped = true;
    line += str_format(CATMSG(23715), static_cast<long long>(std::max<int64_t>(size, 0)));
    if (!p.description.empty()) line += "\n  " + p.description.str();
    if (part_coding(p) != PartCoding::none)
        line += "\n" + str_format(CATMSG(23722), p.encoding.empty() ? p.transfer_encoding.c_str()
                                                                    : p.encoding.c_str());
    line += " ]\n";
    // One line at a time, as the copy counts them.
    for (size_t at = 0; at < line.size();) {
        const size_t nl = line.find('\n', at);
        if (!emit(std::string_view(line).substr(at, nl - at + 1))) return false;
        at = nl + 1;
    }
    return !result_.stopped;
}

bool Walker::list_leaves(int i) {
    const mime_node& n = node(i);
    if (n.kind == mime_node::Kind::leaf) return list_leaf(n);
    for (int c : n.children)
        if (!list_leaves(c)) return false;
    return true;
}

bool Walker::show_leaf(const mime_node& n, bool as_text) {
    const attach_rec& p = *n.part;
    const std::string_view type = node_type(n);
    if (!always_shown(type) && !(as_text && type.starts_with("text/"))) return list_leaf(n);
    result_.visited.push_back(n.number);
    if (shown_any_) {
        if (!emit("\n")) return false;
        if (!emit(str_format(CATMSG(23721), n.number, shown_type(p).c_str()))) return false;
    }
    shown_any_ = true;
    const std::string* charset = mime_param_get("charset", p.params);
    body_charset_converter convert(charset ? std::string_view(*charset) : std::string_view());
    std::string text;
    std::string pending;  // the start of a line not yet ended
    auto flush_lines = [&](bool final) {
        pending += text;
        text.clear();
        size_t at = 0;
        for (;;) {
            const size_t nl = pending.find('\n', at);
            if (nl == std::string::npos) break;
            if (!emit(std::string_view(pending).substr(at, nl - at + 1))) return false;
            at = nl + 1;
        }
        pending.erase(0, at);
        if (final && !pending.empty()) {
            pending += '\n';
            if (!emit(pending)) return false;
            pending.clear();
        }
        return true;
    };
    const int64_t errors = decode_leaf(read_, p, [&](std::string_view bytes) {
        convert.feed(bytes, text);
        return flush_lines(false);
    });
    if (result_.stopped) return false;
    convert.finish(text);
    if (!flush_lines(true)) return false;
    if (errors < 0) {
        result_.stopped = true;
        return false;
    }
    if (errors > 0 &&
        !emit(str_format(CATMSG(23723), n.number, static_cast<long long>(errors),
                         part_coding(p) == PartCoding::base64     ? "base64"
                         : part_coding(p) == PartCoding::uuencode ? "uuencode"
                                                                  : "quoted-printable")))
        return false;
    if (convert.unknown())
        return emit(str_format(CATMSG(23725), n.number, charset ? charset->c_str() : "us-ascii"));
    if (convert.replaced() > 0)
        return emit(str_format(CATMSG(23724), n.number, charset ? charset->c_str() : "us-ascii"));
    return true;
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
    for (int c : n.children)
        if (holds_plain(c)) return c;
    for (int c : n.children)
        if (node(c).kind == mime_node::Kind::leaf && node_type(node(c)).starts_with("text/"))
            return c;
    return -1;
}

int Walker::related_root(const mime_node& n) const {
    if (n.children.empty()) return -1;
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
    std::string headers(static_cast<size_t>(std::clamp<int64_t>(size, 0, 1 << 20)), '\0');
    const int64_t got =
        headers.empty() ? 0 : read_(inner.header_start, headers.data(), headers.size());
    headers.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
    bool shown = false;
    std::string joined;
    auto flush = [&] {
        if (joined.empty()) return true;
        const size_t colon = joined.find(':');
        std::string line = std::move(joined);
        joined.clear();
        if (colon == std::string::npos || colon == 0) return true;
        const std::string_view name(line.data(), colon);
        if (hooks_.header_shown && !hooks_.header_shown(name)) return true;
        std::string_view value = trim_leading_space(std::string_view(line).substr(colon + 1));
        shown = true;
        return emit(std::string(name) + ": " + decode_part_header(value) + "\n");
    };
    for (size_t at = 0; at < headers.size();) {
        const size_t nl = std::min(headers.find('\n', at), headers.size());
        std::string_view l = std::string_view(headers).substr(at, nl - at);
        at = nl + 1;
        if (l.ends_with('\r')) l.remove_suffix(1);
        if (l.empty()) break;
        if ((l.front() == ' ' || l.front() == '\t') && !joined.empty()) {
            joined += ' ';
            joined.append(trim_leading_space(l));
            continue;
        }
        if (!flush()) return false;
        joined.assign(l);
    }
    if (!flush()) return false;
    if (shown && !emit("\n")) return false;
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
        for (int c : n.children)
            if (!show(c, false)) return false;
        return true;
    }
    for (int c : n.children) {
        const bool ok = c == chosen ? show(c, chosen_any_text) : list_leaves(c);
        if (!ok) return false;
    }
    return true;
}

part_display_result Walker::run() {
    if (!tree_.nodes.empty()) (void)show(0, true);
    if (tree_.read_error) result_.stopped = true;
    return std::move(result_);
}

}  // namespace

part_display_result display_parts(const mime_tree& tree, const byte_reader& read,
                                  const part_display_hooks& hooks) {
    return Walker(tree, read, hooks).run();
}
