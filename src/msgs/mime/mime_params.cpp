/*
 * Turns the text after a header's type into name/value pairs, looks them up, and puts them back
 * into command lines. Parsing cuts the text with find_param_end, then trims, unquotes and stores
 * each pair through mime_param_add; lookups scan the pairs in order and rely on names having been
 * lower-cased on the way in. Values bound for a command pass through shell_safe, and in templates
 * also through put_word, which quotes them for the place they stand in. The rest measures outgoing
 * files and sets or clears flags on a ring of parts. Pair lists are shared between holders by a
 * reference count and copied when one of them is edited.
 */
#include "msgs/mime/mime_params.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "general/callback.h"
#include "general/catalog.h"
#include "general/display_render.h"
#include "general/ov_strings.h"
#include "general/quote.h"
#include "general/report.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/mime_types.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"

namespace {

// Form feed and vertical tab count as white space too, for the trimming functions as well as for
// header_token.
constexpr std::string_view white = " \t\r\n\f\v";

// Works on ASCII alone and ignores the locale, so bytes of 0x80 and above pass through unchanged.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view trim(std::string_view text) {
    return trim_leading_space(trim_trailing_space(text));
}

// Splits at the first "=", so a value may hold more of them: "a=b=c" gives the name "a" and the
// value "b=c". An empty item, as a trailing ";" leaves behind, has no "=" and adds nothing.
void parse_one(std::string_view item, mime_params& params) {
    std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) {
        if (ov_engine().debug_level) debug_print(CATMSG(24142), std::string(item).c_str());
        return;
    }
    std::string name = normalize_param_name(item.substr(0, eq));
    std::string value = unquote_param(trim(item.substr(eq + 1)));
    mime_param_add(params, name, value);
}

}  // namespace

// The result is a view into the caller's text and lives no longer than that text does. When all of
// it is white space, the empty view still points into the text.
std::string_view trim_trailing_space(std::string_view text) {
    std::size_t end = text.find_last_not_of(white);
    return end == std::string_view::npos ? text.substr(0, 0) : text.substr(0, end + 1);
}

std::string_view trim_leading_space(std::string_view text) {
    std::size_t start = text.find_first_not_of(white);
    return start == std::string_view::npos ? text.substr(text.size()) : text.substr(start);
}

std::string normalize_param_name(std::string_view text) {
    std::string name = unquote_param(trim(text));
    for (char& c : name) c = lower(c);
    return name;
}

// For "a\"b" (note), quotes included, the result is a"b, since the loop stops at the first quote
// without a backslash. If the closing quote is missing, everything to the end is taken.
std::string unquote_param(std::string_view text) {
    if (text.empty() || text.front() != '"') return std::string(text);
    std::string out;
    for (std::size_t i = 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') break;
        if (c == '\\') {
            if (++i == text.size()) break;
            c = text[i];
        }
        out += c;
    }
    return out;
}

// In a="x;y";b=1 the ";" at index 4 is inside quotes, so the result is 7. A quote that is never
// closed hides every later ";", and the rest of the text then counts as one parameter.
std::size_t find_param_end(std::string_view text) {
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted && c == '\\') {
            ++i;
        } else if (!quoted && c == ';') {
            return i;
        }
    }
    return std::string_view::npos;
}

void mime_params_parse(std::string& text, mime_params& params) {
    // Done before the search for ";", so pairs from an earlier parse are gone even when this text
    // has no parameters.
    params.pairs.clear();
    std::size_t semi = text.find(';');
    if (semi == std::string::npos) return;
    // The parameters must be copied out before the resize below shortens the string that holds
    // them.
    std::string rest = text.substr(semi + 1);
    text.resize(trim_trailing_space(std::string_view(text).substr(0, semi)).size());
    mime_params_parse_list(rest, params);
}

void mime_params_parse_list(std::string_view text, mime_params& params) {
    for (;;) {
        std::size_t end = find_param_end(text);
        // With end at npos, substr takes all that is left, so the last parameter needs no closing
        // ";".
        parse_one(text.substr(0, end), params);
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
    }
}

void mime_param_add(mime_params& params, std::string_view name, std::string_view value) {
    // The new pair is built from copies before push_back can move the storage, so name and value
    // may point into this same list. Pointers from mime_param_get do not survive the call.
    params.pairs.edit().push_back({std::string(name), std::string(value)});
    if (ov_engine().debug_level)
        debug_print(CATMSG(24144), params.pairs.back().name.c_str(),
                    params.pairs.back().value.c_str());
}

const std::string* mime_param_get(std::string_view name, const mime_params& params) {
    for (const mime_param& p : params.pairs)
        if (p.name == name) return &p.value;
    return nullptr;
}

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%41" becomes 4 * 16 + 1 = 65, "A". A "%" without two hex digits after it is kept as written, so
// "%4" at the end or "%zz" stays. "%00" yields a zero byte, so the length of the result counts,
// not a terminator.
void append_unescaped(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        int hi = 0;
        int lo = 0;
        if (text[i] == '%' && i + 2 < text.size() && (hi = hex_digit(text[i + 1])) >= 0 &&
            (lo = hex_digit(text[i + 2])) >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += text[i];
        }
    }
}

// charset'language'text: the charset, and the text after the second quote.
// A value without the two quotes is taken as text alone.
std::string_view split_charset(std::string_view value, std::string& charset) {
    const std::size_t q1 = value.find('\'');
    const std::size_t q2 = q1 == std::string_view::npos ? q1 : value.find('\'', q1 + 1);
    if (q2 == std::string_view::npos) return value;
    charset = value.substr(0, q1);
    return value.substr(q2 + 1);
}

}  // namespace

// The order of the lookups sets the precedence: "name*" first, then the numbered pieces, then the
// plain name. With title*0*=utf-8''a%20 and title*1=b%20 the charset is utf-8 and the bytes are "a
// b%20", because a piece without the closing star is not unescaped.
std::optional<param_value> mime_param_value(const mime_params& params, std::string_view name) {
    param_value out;
    out.extended = true;
    const std::string star = std::string(name) + "*";
    if (const std::string* v = mime_param_get(star, params)) {
        append_unescaped(out.bytes, split_charset(*v, out.charset));
        return out;
    }
    bool found = false;
    // Ends at the first number with neither form present. A list that starts at "name*1" therefore
    // yields no piece at all, and the plain name is tried next.
    for (unsigned n = 0;; ++n) {
        const std::string piece = star + std::to_string(n);
        if (const std::string* v = mime_param_get(piece + "*", params)) {
            append_unescaped(out.bytes,
                             n == 0 ? split_charset(*v, out.charset) : std::string_view(*v));
        } else if (const std::string* plain = mime_param_get(piece, params)) {
            out.bytes += *plain;
        } else {
            break;
        }
        found = true;
    }
    if (found) return out;
    if (const std::string* v = mime_param_get(name, params)) return param_value{*v, {}, false};
    return std::nullopt;
}

// The base names are collected as strings of their own first, because adding pairs during the scan
// would invalidate the iteration. Pieces title*0 and title*1 give the single base "title". A base
// whose forms yield no value, such as a lone title*1, gets no pair.
void mime_params_settle_extended(mime_params& params) {
    std::vector<std::string> bases;
    for (const mime_param& p : params.pairs) {
        const std::size_t star = p.name.find('*');
        if (star == std::string::npos || star == 0) continue;
        std::string base = p.name.substr(0, star);
        if (mime_param_get(base, params) != nullptr) continue;
        if (std::find(bases.begin(), bases.end(), base) == bases.end()) bases.push_back(base);
    }
    for (const std::string& base : bases)
        if (std::optional<param_value> v = mime_param_value(params, base))
            mime_param_add(params, base, v->bytes);
}

// For "(a(b)c) Base64 x" depth goes 1, 2, 1, 0, then "base64" is collected and the blank ends it.
// A comment ends the token as well: "7bit(x)y" gives "7bit". A comment left open swallows the
// rest, and the result is empty if no token came before it.
std::string header_token(std::string_view value) {
    std::string out;
    int depth = 0;
    bool ended = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (depth > 0) {
            if (c == '\\')
                ++i;
            else if (c == '(')
                ++depth;
            else if (c == ')')
                --depth;
            continue;
        }
        if (c == '(') {
            ++depth;
            if (!out.empty()) ended = true;
        } else if (white.find(c) != std::string_view::npos) {
            if (!out.empty()) ended = true;
        } else if (!ended) {
            out += lower(c);
        }
    }
    return out;
}

// No pair is copied here: both sides hold the same list until one of them calls edit().
void mime_params_copy(mime_params& destination, const mime_params& source) {
    destination.pairs = source.pairs;
}

void mime_params_format(std::string& out, const mime_params& params) {
    for (const mime_param& p : params.pairs) {
        out += " ; ";
        out += p.name;
        out += '=';
        // shell_safe has already appended the changed value when the warning is given; the warning
        // shows the value as it was.
        if (shell_safe(out, p.value, false))
            error_message(MSG_WARNING, CATMSG(24358), p.name.c_str(), p.value.c_str());
    }
}

void mime_params_free(mime_params& params) {
    params.pairs.clear();
}

// With "a;b*" the output is "a_b*" and, with also_glob, "a_b_". Existing text in out is kept, and
// the return value speaks only of the text added by this call.
bool shell_safe(std::string& out, std::string_view text, bool also_glob) {
    constexpr std::string_view unsafe = "\"'`;|^&$<>()";
    constexpr std::string_view glob = "*?[]";
    bool changed = false;
    for (size_t pos = 0; pos < text.size();) {
        const char c = text[pos];
        // char may be signed, so the range tests need the unsigned value; otherwise bytes from
        // 0x80 up would compare as less than 0x20.
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) {
            changed = true;
            ++pos;
        } else if (b >= 0x80) {
            // A C1 control, in UTF-8 or as a byte of its own, goes too; other
            // bytes stay, whatever their charset.
            const Utf8Char u = utf8_char_at(text, pos);
            const bool c1 = u.valid ? u.code <= 0x9f : u.length == 1 && b <= 0x9f;
            if (c1)
                changed = true;
            else
                out.append(text, pos, u.length);
            pos += u.length;
        } else if (unsafe.find(c) != std::string_view::npos ||
                   (also_glob && glob.find(c) != std::string_view::npos)) {
            out += '_';
            changed = true;
            ++pos;
        } else {
            out += c;
            ++pos;
        }
    }
    return changed;
}

namespace {

// The quoting context at the end of what was written of a template: 0,
// a double or a single quote.
struct QuoteTracker {
    char q = 0;
    bool escaped = false;
    // Must see the literal characters of the template in order. A backslash is ordinary inside
    // single quotes, as in the shell, and a quote of the other kind inside an open pair changes
    // nothing.
    void see(char c) {
        if (escaped) {
            escaped = false;
        } else if (c == '\\' && q != '\'') {
            escaped = true;
        } else if (q == 0 && (c == '"' || c == '\'')) {
            q = c;
        } else if (c == q) {
            q = 0;
        }
    }
};

// A value from the message goes into the command as one word in the
// context it stands in, so that blanks, tildes or dashes in it never make
// further words or options of it.
void put_word(std::string& out, std::string_view value, char q) {
    // When there is no quoted form, an unquoted place still gets "" so that the argument keeps its
    // position; inside quotes nothing is added, because the surrounding quotes already form the
    // word.
    std::optional<std::string> quoted = quote_word(value, q);
    if (q == 0 && (!quoted || quoted->empty()))
        out += "\"\"";
    else if (quoted)
        out += *quoted;
}

}  // namespace

// Inserted values are not shown to the tracker, which relies on put_word leaving the quoting
// context as it found it.
void expand_part_command(std::string& out, std::string_view tmpl, const attach_rec* part) {
    if (!part) {
        out += tmpl;
        return;
    }
    QuoteTracker ctx;
    // Every "%{" after the last "}" is unterminated; knowing where that is
    // keeps a template of many of them from being searched over and over.
    const std::size_t last_close = tmpl.rfind('}');
    bool reported_open = false;
    for (std::size_t i = 0; i < tmpl.size(); ++i) {
        char c = tmpl[i];
        if (c != '%' || i + 1 == tmpl.size()) {
            out += c;
            ctx.see(c);
            continue;
        }
        char code = tmpl[++i];
        ctx.escaped = false;
        if (code == '%') {
            out += '%';
        } else if (code == 't') {
            std::string safe;
            shell_safe(safe, resolve_type_alias(part->data_type), false);
            put_word(out, safe, ctx.q);
        } else if (code == '{') {
            std::size_t close = last_close == std::string_view::npos || last_close < i
                                    ? std::string_view::npos
                                    : tmpl.find('}', i + 1);
            if (close == std::string_view::npos) {
                // The first report shows the rest of the template, which
                // holds every later unterminated code too.
                if (!reported_open)
                    error_message(MSG_WARNING, CATMSG(24145),
                                  std::string(tmpl.substr(i + 1)).c_str());
                reported_open = true;
                // Only the "%{" is dropped; the characters after it are copied as ordinary text,
                // so "%{abc" gives "abc".
                continue;
            }
            std::string name = normalize_param_name(tmpl.substr(i + 1, close - i - 1));
            // Moves to the closing brace, so the loop's increment goes on with the character after
            // it.
            i = close;
            const std::string* value = mime_param_get(name, part->params);
            if (!value) {
                if (ctx.q == '"') continue;  // "" inside quotes is the empty text
                out += ctx.q == '\'' ? "" : "\"\"";
                continue;
            }
            std::string safe;
            if (shell_safe(safe, *value, false))
                error_message(MSG_WARNING, CATMSG(24331), name.c_str(), value->c_str());
            put_word(out, safe, ctx.q);
        } else {
            out += '%';
            out += code;
            // The character after "%" may itself be a quote or a backslash, so the tracker has to
            // see it for later values to be quoted correctly.
            ctx.see('%');
            ctx.see(code);
        }
    }
}

// The sign is tested before the cast, since a negative size would turn into a huge unsigned one.
uint64_t path_file_size(const char* path) {
    struct stat st;
    if (!path || stat(path, &st) != 0 || st.st_size < 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

// Rounding is done file by file: two files of 100 bytes count as 2. A base64 file of 1,500 bytes
// is 2 kilobytes, then 8 / 3 rounded up, which is 3. The loop ends at a null link or on coming
// back to the first attachment.
uint64_t composition_size_kb(const char* edit_file, const attach_rec* attachments) {
    uint64_t total = edit_file ? ceil_div(path_file_size(edit_file), 1024) : 0;
    const attach_rec* a = attachments;
    while (a) {
        uint64_t kb = ceil_div(path_file_size(a->path.c_str()), 1024);
        // Base64 writes four bytes for every three.
        if (ci_equal(a->encoding, "base64")) kb = ceil_div(kb * 4, 3);
        total += kb;
        a = attach_next(a);
        if (a == attachments) break;
    }
    return total;
}

namespace {

// The parts of the ring from `part` back to it, the container skipped.
template <typename Fn>
void walk_ring(attach_rec* part, Fn fn) {
    attach_rec* stop = part;
    attach_rec* at = part;
    if (part_is_multipart(*part)) {
        at = part->next ? attach_next(part) : part;
        if (at == part) return;
    }
    do {
        fn(*at);
        at = at->next ? attach_next(at) : stop;
    } while (at != stop);
}

}  // namespace

bool mark_oversized_parts(attach_rec* part, uint64_t limit) {
    if (!part) return false;
    bool found = false;
    walk_ring(part, [&](attach_rec& p) {
        if (p.flags & AF_REMOVED) found = true;
        // The length is tested for being above 0 before the cast, so a negative one never counts
        // as oversized.
        if (limit > 0 && p.length > 0 && static_cast<uint64_t>(p.length) > limit) {
            p.flags |= AF_OVERSIZED;
            found = true;
        }
    });
    return found;
}

// Unlike walk_ring, this visits the container too.
void clear_oversized_marks(attach_rec* part) {
    if (!part) return;
    attach_rec* at = part;
    do {
        at->flags &= ~AF_OVERSIZED;
        at = at->next ? attach_next(at) : part;
    } while (at != part);
}

namespace {

// The event class the windows learn of removed and restored parts by
// (shared with the directory service's changes).
constexpr int part_event_class = CB_DIRSERVICE;

// The order of the tests matters: each pointer is checked before it is read, and part before it is
// passed on by reference.
bool part_change_refused(const uint32_t* folder_flags, const uint32_t* msg_flags,
                         const attach_rec* part) {
    return !folder_flags || !msg_flags || (*folder_flags & 0x4) || !part ||
           part_removed_by_recipient(*part);
}

}  // namespace

int remove_part(uint32_t* folder_flags, uint32_t* msg_flags, attach_rec* part) {
    if (part_change_refused(folder_flags, msg_flags, part)) return -1;
    part->flags |= AF_REMOVED;
    *msg_flags |= 0x400;
    *folder_flags |= 0x400;
    // Called last, so that the callbacks find all three flag words already updated.
    call_callbacks("", part_event_class, 1, part);
    return 0;
}

int restore_part(uint32_t* folder_flags, uint32_t* msg_flags, attach_rec* part) {
    if (part_change_refused(folder_flags, msg_flags, part)) return -1;
    // Only the part's own mark is taken back; the 0x400 bits in the message and folder flags stay
    // set.
    part->flags &= ~AF_REMOVED;
    call_callbacks("", part_event_class, 2, part);
    return 0;
}

// Names are lower-cased when parsed but values keep their case, hence the comparison without
// regard to case.
bool part_removed_by_recipient(const attach_rec& part) {
    if (part.type_code != MT_MESSAGE_EXTERNAL_BODY) return false;
    const std::string* access = mime_param_get("access-type", part.params);
    return access && ci_equal(*access, "x-removed-by-recipient");
}

namespace {

// A count that reaches this value is frozen: share and release both leave it alone, so it can
// neither wrap to 0 nor cause a delete while holders remain.
constexpr uint32_t shared_for_good = std::numeric_limits<uint32_t>::max();

}  // namespace

// The count is a plain integer, so holders of one list must not be copied or released from several
// threads at once.
mime_pair_list::Block* mime_pair_list::share(Block* b) noexcept {
    if (b && b->refs != shared_for_good) ++b->refs;
    return b;
}

void mime_pair_list::release(Block* b) noexcept {
    if (!b || b->refs == shared_for_good) return;
    if (--b->refs == 0) delete b;
}

// Don't keep the returned reference across a copy of this holder: the copy shares the list, and a
// change through the old reference would show in both.
std::vector<mime_param>& mime_pair_list::edit() {
    if (!block_) {
        block_ = new Block{1, {}};
    } else if (block_->refs != 1) {
        // The copy is made before the old list is released, so if memory runs out the holder still
        // has its pairs.
        Block* own = new Block{1, block_->pairs};
        release(block_);
        block_ = own;
    }
    return block_->pairs;
}

// Order and case count: the same pairs in another order are unequal. A holder without a list
// equals one whose list is empty, since both have size 0.
bool operator==(const mime_pair_list& a, const mime_pair_list& b) noexcept {
    if (a.block_ == b.block_) return true;
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].value != b[i].value) return false;
    return true;
}
