#include "msgs/addr/addrs.h"

#include <algorithm>

#include "general/catalog.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "shell/argv.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/var_effects.h"
#include "shell/var_hooks.h"

namespace {

constexpr std::string_view white = " \t\n\v\f\r";
constexpr std::string_view rfc822_specials = "<>@,;:\\.[]";

bool is_white(char c) {
    return white.find(c) != std::string_view::npos;
}

bool is_special(char c) {
    return rfc822_specials.find(c) != std::string_view::npos;
}

std::string_view trim(std::string_view s) {
    size_t b = s.find_first_not_of(white);
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(white) - b + 1);
}

std::string_view trim_right(std::string_view s) {
    size_t e = s.find_last_not_of(white);
    return e == std::string_view::npos ? std::string_view() : s.substr(0, e + 1);
}

void cut_trailing_white(std::string& s) {
    s.resize(trim_right(s).size());
}

// The first of a set of characters at or after a position, remembered: no
// character of the set lies between the last query and its answer, so the
// searches of one walk along a list, whose positions only grow, cost time
// linear in the list.
class Finder {
public:
    Finder(std::string_view text, std::string_view set) : text_(text), set_(set) {}
    size_t operator()(size_t from) {
        if (!(valid_ && from >= from_ && from <= at_)) {
            from_ = from;
            at_ = std::min(text_.find_first_of(set_, from), text_.size());
            valid_ = true;
        }
        return at_;
    }

private:
    std::string_view text_;
    std::string_view set_;
    bool valid_ = false;
    size_t from_ = 0;
    size_t at_ = 0;
};

// The end of a quoted string or comment that opens at `open` (just after its
// closing character), or npos when it is not closed.
size_t skip_quoted(std::string_view s, size_t open) {
    for (size_t i = open + 1; i < s.size(); ++i) {
        if (s[i] == '\\') {
            ++i;
        } else if (s[i] == '"') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

size_t skip_comment(std::string_view s, size_t open) {
    int depth = 0;
    for (size_t i = open; i < s.size(); ++i) {
        if (s[i] == '\\') {
            ++i;
        } else if (s[i] == '(') {
            ++depth;
        } else if (s[i] == ')' && --depth == 0) {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// An address in angle brackets without its comments ("<pete(his
// account)@host>"): a comment names no part of the mailbox.
std::string without_comments(std::string_view a) {
    std::string out;
    if (a.find('(') == std::string_view::npos) {
        out = a;
        return out;
    }
    for (size_t i = 0; i < a.size();) {
        if (a[i] == '"') {
            size_t end = std::min(skip_quoted(a, i), a.size());
            out.append(a.substr(i, end - i));
            i = end;
        } else if (a[i] == '(') {
            i = std::min(skip_comment(a, i), a.size());
        } else {
            out += a[i++];
        }
    }
    return std::string(trim(out));
}

// Appends one piece of a name read by a further construct of the same entry.
void add_name(std::string& name, std::string_view piece) {
    if (piece.empty()) return;
    if (!name.empty() && !is_white(name.back()) && !is_white(piece.front())) name += ' ';
    name += piece;
}

class Scanner {
public:
    Scanner(std::string_view list, bool report) : s_(list), report_(report) {}

    std::optional<AddressEntry> next(size_t pos);

private:
    std::optional<AddressEntry> group_begin(size_t p);
    bool mailbox(AddressEntry& e);
    bool plain_word(AddressEntry& e, size_t p);
    bool angle_address(AddressEntry& e, size_t lt, int unclosed_id);
    size_t skip(size_t open, bool quote);
    bool malformed(int id, size_t begin) const;

    std::string_view s_;
    bool report_;
    Finder first_mark_{s_, ",;(<\""};
    Finder open_angle_{s_, "<"};
    Finder close_angle_{s_, ">"};
    Finder separator_{s_, ",;"};
    Finder group_mark_{s_, ",;<>@()[]\\:\""};
    // The last quoted string or comment skipped: the words before one may
    // each be scanned up to it.
    size_t skipped_open_ = std::string_view::npos;
    size_t no_group_from_ = 0;
    size_t no_group_to_ = 0;
    size_t skipped_end_ = 0;
};

// A word that ends at white space or at a separator.
bool Scanner::plain_word(AddressEntry& e, size_t p) {
    size_t end = p;
    while (end < s_.size() && !is_white(s_[end]) && s_[end] != ',' && s_[end] != ';') ++end;
    e.address.append(s_.substr(p, end - p));
    e.end = end;
    return true;
}

size_t Scanner::skip(size_t open, bool quote) {
    if (open != skipped_open_) {
        skipped_open_ = open;
        skipped_end_ = quote ? skip_quoted(s_, open) : skip_comment(s_, open);
    }
    return skipped_end_;
}

bool Scanner::malformed(int id, size_t begin) const {
    if (!report_) return false;
    const std::string entry(s_.substr(begin));
    switch (id) {
        case 23507:
            error_message(MSG_WARNING, CATMSG(23507), entry.c_str());
            break;
        case 23508:
            error_message(MSG_WARNING, CATMSG(23508), entry.c_str());
            break;
        case 23509:
            error_message(MSG_WARNING, CATMSG(23509), entry.c_str());
            break;
        default:
            error_message(MSG_WARNING, CATMSG(23510), entry.c_str());
            break;
    }
    return false;
}

// "Display name:" opening a group: a phrase of words and quoted strings
// ended by a single ":".  A name that begins with "|" is a program and
// ":file:" an alias file, never a group.
std::optional<AddressEntry> Scanner::group_begin(size_t p) {
    if (s_[p] == '|' || s_[p] == ':') return std::nullopt;
    // The entries after a start that was no group, up to where its scan
    // stopped, are none either: the scan from them stops at the same place.
    if (p > no_group_from_ && p < no_group_to_) return std::nullopt;
    size_t q = p;
    for (;;) {
        q = group_mark_(q);
        if (q >= s_.size() || s_[q] != '"') break;
        q = skip_quoted(s_, q);
        if (q == std::string_view::npos) return std::nullopt;
    }
    std::string_view name = trim(s_.substr(p, q - p));
    if (q >= s_.size() || s_[q] != ':' || (q + 1 < s_.size() && s_[q + 1] == ':') || name.empty()) {
        no_group_from_ = p;
        no_group_to_ = q;
        return std::nullopt;
    }
    AddressEntry e;
    e.kind = AddressKind::group_begin;
    e.begin = p;
    e.end = q + 1;
    e.name = std::string(name);
    return e;
}

// One mailbox from e.begin: false when it is malformed.
bool Scanner::mailbox(AddressEntry& e) {
    const size_t n = s_.size();
    size_t p = e.begin;
    for (;;) {
        while (p < n && is_white(s_[p])) ++p;
        const size_t mark = first_mark_(p);
        if (mark >= n || s_[mark] == ',' || s_[mark] == ';') return plain_word(e, p);
        if (s_[mark] == '<') {
            e.name.append(s_.substr(p, mark - p));
            return angle_address(e, mark, 23507);
        }
        // A comment or a quoted string.  Words before it that white space
        // separates are entries of their own, unless a phrase ends in an
        // address in angle brackets.
        std::string_view before = trim(s_.substr(p, mark - p));
        const bool several = before.find_first_of(white) != std::string_view::npos;
        const bool quote = s_[mark] == '"';
        const size_t after = skip(mark, quote);
        if (after == std::string_view::npos) {
            if (several) return plain_word(e, p);
            return malformed(23509, e.begin);
        }
        const size_t lt = open_angle_(after);
        const bool phrase = lt < n && lt < separator_(after);
        if (several && !phrase) return plain_word(e, p);
        if (phrase) {
            e.name = std::string(trim(s_.substr(e.begin, lt - e.begin)));
            return angle_address(e, lt, 23510);
        }
        e.address.append(before);
        if (quote && after < n && s_[after] == '@')
            e.address.append(s_.substr(mark, after - mark));
        else
            add_name(e.name, trim(s_.substr(mark + 1, after - mark - 2)));
        p = after;
        while (p < n && is_white(s_[p])) ++p;
        // After white space only an entry that has no address yet goes on
        // ("(Some Name) user@host"); "user (Name) other" is two entries.
        if (p >= n || s_[p] == '[' || (p > after && !e.address.empty())) {
            e.end = p >= n ? p : after;
            return true;
        }
    }
}

// The address in the angle brackets that open at `lt`, and the rest of the
// entry after them (a comment, trailing words), which belongs to the name:
// it ends at the next "," or "<", or at once, just after the ">", at an
// RFC 822 special.  A group's ";" ends it as a "," does: a rejoined list
// writes the ";" straight after the entry where the original had ", ;", and
// the entry must end in the same place in both.  False when the ">" is missing (reported as
// `unclosed_id`) or the rest does not balance its parentheses or quotes.
bool Scanner::angle_address(AddressEntry& e, size_t lt, int unclosed_id) {
    const size_t n = s_.size();
    const size_t close = close_angle_(lt);
    if (close >= n) return malformed(unclosed_id, e.begin);
    e.address = without_comments(trim(s_.substr(lt + 1, close - lt - 1)));
    int depth = 0;
    bool quoted = false;
    size_t i = close + 1;
    for (; i < n; ++i) {
        const char c = s_[i];
        if (c == '\\') {
            if (i + 1 < n) ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0 && (c == ',' || c == ';' || c == '<')) {
            break;
        } else if (depth == 0 && is_special(c)) {
            e.end = close + 1;
            cut_trailing_white(e.name);
            return true;
        }
    }
    if (i >= n && (depth != 0 || quoted)) return malformed(23508, e.begin);
    e.name.append(s_.substr(close + 1, i - close - 1));
    cut_trailing_white(e.name);
    e.end = i;
    return true;
}

std::optional<AddressEntry> Scanner::next(size_t pos) {
    size_t p = std::min(pos, s_.size());
    while (p < s_.size() && (s_[p] == ',' || is_white(s_[p]))) ++p;
    if (p >= s_.size()) return std::nullopt;
    if (s_[p] == ';') {
        AddressEntry e;
        e.kind = AddressKind::group_end;
        e.begin = p;
        e.end = p + 1;
        return e;
    }
    if (std::optional<AddressEntry> g = group_begin(p)) return g;
    AddressEntry e;
    e.begin = p;
    if (!mailbox(e)) return std::nullopt;
    cut_trailing_white(e.name);
    return e;
}

// How two entries meet in a rejoined list: a comma between mailboxes, a
// blank alone after a group's name, nothing before its end.
struct Joint {
    bool comma = false;
    bool gap = false;
};

Joint joint(const AddressEntry* prev, const AddressEntry& cur) {
    if (!prev || cur.kind == AddressKind::group_end) return {};
    return {prev->kind != AddressKind::group_begin, true};
}

std::string bare_or_marker(std::string_view list, const AddressEntry& e) {
    return e.kind == AddressKind::mailbox ? e.address : std::string(e.raw(list));
}

// Joins the pieces of the entries; `piece` gives an entry's text, or
// nothing to leave it out.
template <typename Piece>
std::string rejoin(std::string_view list, Piece piece) {
    AddressListBuilder out;
    for (const AddressEntry& e : address_entries(list))
        if (std::optional<std::string> text = piece(e)) out.add(e.kind, *text);
    return out.take();
}

void cut_trailing_separators(std::string& s) {
    for (;;) {
        cut_trailing_white(s);
        if (s.empty() || s.back() != ',') return;
        s.pop_back();
    }
}

bool host_hop_matches(std::string_view host, std::string_view domain) {
    // The host, or a part of it after a ".", begins with the domain, which
    // ends there at a ".", a "!" or the end.
    for (size_t start = 0; start <= host.size();) {
        std::string_view part = host.substr(start);
        if (ci_starts_with(part, domain) &&
            (part.size() == domain.size() || part[domain.size()] == '.' ||
             part[domain.size()] == '!'))
            return true;
        size_t dot = host.find('.', start);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return false;
}

bool path_hop_matches(std::string_view path, std::string_view hop) {
    for (size_t start = 0; start <= path.size();) {
        std::string_view part = path.substr(start);
        if (ci_starts_with(part, hop) && (part.size() == hop.size() || part[hop.size()] == '!'))
            return true;
        size_t bang = path.find('!', start);
        if (bang == std::string_view::npos) break;
        start = bang + 1;
    }
    return false;
}

bool address_matches(std::string_view addr, std::string_view pattern, const std::string& login) {
    const size_t last = addr.rfind('!');
    if (last != std::string_view::npos) {
        std::string_view user = addr.substr(last + 1);
        const size_t before = addr.rfind('!', last == 0 ? 0 : last - 1);
        std::string_view host = before == std::string_view::npos || before >= last
                                    ? addr.substr(0, last)
                                    : addr.substr(before + 1, last - before - 1);
        if (pattern.starts_with('@')) {
            std::string_view domain = pattern.substr(1);
            while (domain.starts_with('.')) domain.remove_prefix(1);
            return host_hop_matches(host, domain);
        }
        if (pattern.starts_with('!')) return path_hop_matches(addr, pattern.substr(1));
        if (pattern == "*") return ci_equal(user, login);
        if (pattern.starts_with('*')) return ci_equal(user, pattern.substr(1));
        return ci_equal(addr, pattern);
    }
    if (pattern == "*") return ci_equal(addr, login);
    if (pattern.starts_with('*')) return ci_equal(addr, pattern.substr(1));
    if (pattern.starts_with('!')) {
        for (const std::string& h : var_words().host_names)
            if (ci_equal(h, pattern.substr(1))) return true;
        return false;
    }
    return ci_equal(addr, pattern) || pattern.size() == 1;
}

strvec pattern_words(std::string_view text) {
    std::optional<SplitResult> split = mk_argv(text, false);
    strvec words;
    if (!split) return words;
    for (std::string& w : split->words) {
        // The splitter keeps quotes in the words; they are not part of an
        // address here.
        std::string word;
        char quote = 0;
        for (size_t i = 0; i < w.size(); ++i) {
            const char c = w[i];
            if (quote) {
                if (c == quote) {
                    quote = 0;
                } else if (c == '\\' && quote == '"' && i + 1 < w.size()) {
                    word += w[++i];
                } else {
                    word += c;
                }
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == '\\' && i + 1 < w.size()) {
                word += w[++i];
            } else {
                word += c;
            }
        }
        words.push_back(std::move(word));
    }
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i].ends_with(',')) words[i].pop_back();
    for (std::string& w : words)
        if (!w.starts_with('!') && !w.starts_with('@')) w = bang_address(w);
    return words;
}

void trace_words(const char* head, const strvec& words) {
    debug_print("%s", head);
    for (const std::string& w : words) debug_print("%s ", w.c_str());
    debug_print("\n");
}

}  // namespace

std::optional<AddressEntry> next_address(std::string_view list, size_t pos, bool report) {
    Scanner scanner(list, report);
    return scanner.next(pos);
}

std::vector<AddressEntry> address_entries(std::string_view list, bool report) {
    std::vector<AddressEntry> out;
    Scanner scanner(list, report);
    size_t pos = 0;
    while (std::optional<AddressEntry> e = scanner.next(pos)) {
        pos = e->end;
        out.push_back(std::move(*e));
    }
    return out;
}

std::vector<std::string> bare_addresses(std::string_view list, bool report) {
    std::vector<std::string> out;
    for (AddressEntry& e : address_entries(list, report))
        if (e.kind == AddressKind::mailbox && !e.address.empty())
            out.push_back(std::move(e.address));
    return out;
}

std::optional<EnvelopeAddress> envelope_address(std::string_view text) {
    const size_t n = text.size();
    auto blank = [&](size_t i) { return i < n && (text[i] == ' ' || text[i] == '\t'); };
    size_t p = 0;
    while (blank(p)) ++p;
    if (p >= n) return std::nullopt;
    size_t quote_at = std::string_view::npos;
    if (text[p] == '"') {
        quote_at = p;
        p = skip_quoted(text, p);
        if (p == std::string_view::npos || p >= n) return std::nullopt;
    }
    while (blank(p)) ++p;
    bool bracket = false;
    if (p < n && text[p] == '<') {
        bracket = true;
        ++p;
    } else if (p < n && (text[p] == '@' || text[p] == '!') && quote_at != std::string_view::npos) {
        p = quote_at;
    }
    if (p >= n) return std::nullopt;

    const size_t start = p;
    size_t end;
    if (bracket) {
        end = text.find_first_of("> \t", p);
        if (end == std::string_view::npos || text[end] != '>' || end == p) return std::nullopt;
    } else {
        // The address ends at the first blank outside its quoted local part.
        end = p;
        if (text[p] == '"') {
            end = skip_quoted(text, p);
            if (end == std::string_view::npos) return std::nullopt;
        }
        while (end < n && !is_white(text[end])) ++end;
    }
    std::string_view work = text.substr(start, end - start);
    std::string address;
    if (work.starts_with('@')) {
        // A source route: only its last hop counts.
        const size_t colon = work.find_first_of(" \t:");
        if (colon == std::string_view::npos || work[colon] != ':' || colon + 1 >= work.size())
            return std::nullopt;
        const size_t hop_at = work.rfind('@', colon);
        std::string_view hop = work.substr(hop_at + 1, colon - hop_at - 1);
        std::string_view rest = work.substr(colon + 1);
        rest = rest.substr(0, rest.find_first_of(" \t,(<"));
        address = std::string(rest);
        if (rest.find('@') == std::string_view::npos) address.append("@").append(hop);
        end = start + colon + 1 + rest.size();
    } else {
        address = std::string(work);
    }
    if (bracket) ++end;
    if (ov_engine().debug_level > 1)
        debug_print(CATMSG(23500), std::string(text).c_str(), address.c_str());
    return EnvelopeAddress{end, std::move(address)};
}

std::string bang_address(std::string_view address) {
    std::string_view a = address;
    if (size_t lt = a.find('<'); lt != std::string_view::npos) {
        const size_t gt = a.find('>', lt + 1);
        if (gt == std::string_view::npos) return {};
        a = a.substr(lt + 1, gt - lt - 1);
    }
    std::string out;
    for (;;) {
        if (a.starts_with('@')) {
            const size_t sep = a.find_first_of(",:");
            out.append(a.substr(1, std::min(sep, a.size()) - 1)).append("!");
            if (sep == std::string_view::npos) return out;
            a.remove_prefix(sep + 1);
            continue;
        }
        size_t at = a.rfind('@');
        if (at == std::string_view::npos && a.find('!') == std::string_view::npos)
            at = a.rfind('%');
        if (at != std::string_view::npos && at > 0) {
            out.append(a.substr(at + 1)).append("!");
            a = a.substr(0, at);
            continue;
        }
        if (at == std::string_view::npos) {
            if (size_t bang = a.find('!'); bang != std::string_view::npos) {
                out.append(a.substr(0, bang + 1));
                a.remove_prefix(bang + 1);
                continue;
            }
        }
        out.append(a);
        return out;
    }
}

AddressMatch match_address_list(std::string_view list, std::string_view patterns) {
    const strvec addrs = pattern_words(list);
    const strvec pats = pattern_words(patterns);
    if (ov_engine().debug_level != 0) {
        trace_words("\nlist1 = ", addrs);
        trace_words("list2 = ", pats);
    }
    const std::string login = var_login_name();
    for (const std::string& a : addrs) {
        const bool found = std::any_of(pats.begin(), pats.end(), [&](const std::string& p) {
            return address_matches(a, p, login);
        });
        if (!found) return {false, a};
    }
    return {true, {}};
}

std::string strip_names(std::string_view list) {
    return rejoin(list, [&](const AddressEntry& e) { return bare_or_marker(list, e); });
}

std::string normalize_address_list(std::string_view list, bool check_programs) {
    return rejoin(list, [&](const AddressEntry& e) -> std::optional<std::string> {
        if (check_programs && e.kind == AddressKind::mailbox && e.address.starts_with('|')) {
            error_message(MSG_WARNING, CATMSG(24380), e.address.c_str(), CATMSG(24381));
            return std::nullopt;
        }
        return std::string(e.raw(list));
    });
}

void AddressListBuilder::add(AddressKind kind, std::string_view text) {
    if (text.empty()) return;
    if (any_ && kind != AddressKind::group_end)
        out_ += last_ == AddressKind::group_begin ? " " : ", ";
    out_ += text;
    any_ = true;
    last_ = kind;
}

std::string AddressListBuilder::take() {
    std::string out = std::move(out_);
    *this = {};
    cut_trailing_separators(out);
    return out;
}

size_t append_address(std::string& out, std::string_view address) {
    out.append(address).append(", ");
    return address.size() + 2;
}

std::string fold_addresses(std::string_view list, size_t width, bool indent) {
    std::string out;
    size_t col = 0;
    const AddressEntry* prev = nullptr;
    const std::vector<AddressEntry> entries = address_entries(list);
    for (const AddressEntry& e : entries) {
        std::string_view text = e.raw(list);
        if (text.empty()) continue;
        const Joint j = joint(prev, e);
        if (j.comma) {
            out += ',';
            ++col;
        }
        if (j.gap) {
            if (col + 1 + text.size() >= width) {
                out += '\n';
                col = 0;
                if (indent) {
                    out += '\t';
                    col = 8;
                }
            } else {
                out += ' ';
                ++col;
            }
        }
        out.append(text);
        col += text.size();
        prev = &e;
    }
    cut_trailing_separators(out);
    return out;
}

std::string format_recipients(std::string_view list, uint32_t flags) {
    std::string out;
    const AddressEntry* prev = nullptr;
    const std::vector<AddressEntry> entries = address_entries(list);
    for (const AddressEntry& e : entries) {
        std::string text = (flags & RCPT_BANG) && e.kind == AddressKind::mailbox
                               ? bang_address(e.address)
                               : std::string(e.raw(list));
        if (text.empty()) continue;
        const Joint j = joint(prev, e);
        if (j.comma && (flags & RCPT_LINES)) {
            out += '\n';
        } else if (j.comma && !(flags & RCPT_BLANKS)) {
            out += ", ";
        } else if (j.gap) {
            out += ' ';
        }
        out += text;
        prev = &e;
    }
    cut_trailing_separators(out);
    return out;
}
