/*
 * Builds the listing line of a message and expands format strings into text. format_summary writes
 * a fixed prefix and runs an Expansion over the summary format; format_hdr_fmt runs one over the
 * caller's format. Within it, run reads the format from left to right, conversion fetches the
 * value for a letter, and put_field shortens, cuts and pads that value before put_char appends it
 * under the length limit. Author and date are computed on first use and kept by the Expansion. The
 * engine record remembers which message is being built, which ends the recursion of "%H".
 */
#include "msgs/folder/summary.h"

#include <algorithm>
#include <new>
#include <optional>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "msgs/addr/addrs.h"
#include "msgs/folder/dates.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/hcache.h"
#include "msgs/folder/header_access.h"
#include "msgs/mime/header_words.h"
#include "msgs/addr/reply_addrs.h"
#include "shell/display_sink.h"
#include "shell/engine_state.h"
#include "shell/var_effects.h"

namespace {

// The expansion limit in bytes, its terminator included.
constexpr size_t buffer_size = summary_text_max + 1;
// Braces and "%H" nest no deeper than this; deeper ones give nothing.
constexpr int max_depth = 64;
// Field widths and precisions count as at most this for the room rules.
constexpr int field_cap = 127;

struct SummaryState {
    // Message numbers start at 0, so -1 means that no summary is being built.
    int building = -1;  // the message whose summary is being built
};

SummaryState& sstate() {
    return ov_state<SummaryState>();
}

// author() puts this before the full text only; conversion() adds it to a bare name or address,
// and put_field() takes it off again while it shortens a path.
constexpr std::string_view to_prefix = "TO: ";

// One expansion of a format for a message: what it has written and the
// parts it computed once.
class Expansion {
public:
    // With `display` the values from the message are rendered by the display
    // sink and fields are measured in screen columns: the expansion is a line
    // of a listing on the terminal.
    Expansion(int n, bool to_mode, int depth, bool display)
        : n_(n), to_mode_(to_mode), depth_(depth), display_(display) {}

    std::string run(std::string_view format);

private:
    struct Author {
        std::string full;       // the whole author text (prefixed in to_mode)
        std::string name;       // empty: none
        std::string address;    // empty: none
        bool prefixed = false;  // the first recipient stands in, "TO: " before it
    };

    const Author& author();
    const std::optional<DisplayDate>& date();
    std::string conversion(char letter, std::string_view format, size_t& pos, bool& shortens,
                           size_t& user_pos);
    void put_field(std::string text, bool minus, bool has_width, int width, bool has_prec, int prec,
                   bool shortens, size_t user_pos);
    void put_char(char c);
    void put_text(std::string_view text);
    // The bytes left, with the terminator counted in. Since out_ stops at 5119 bytes and
    // buffer_size is 5120, this is at least 1 and the subtraction cannot wrap.
    size_t room() const { return buffer_size - out_.size(); }

    int n_;
    bool to_mode_;
    int depth_;
    bool display_;
    std::string out_;
    // Characters written since the last line end, which is what "\t" measures its stops from.
    size_t column_ = 0;
    std::optional<Author> author_;
    bool date_done_ = false;
    std::optional<DisplayDate> date_;
};

// Text beyond the limit is dropped without notice. A UTF-8 continuation byte (binary 10xxxxxx)
// does not move the column, so a character of three bytes counts as one.
void Expansion::put_char(char c) {
    if (out_.size() >= summary_text_max) return;
    out_ += c;
    if (c == '\n')
        column_ = 0;
    else if ((static_cast<unsigned char>(c) & 0xc0) != 0x80)
        ++column_;
}

void Expansion::put_text(std::string_view text) {
    for (char c : text) put_char(c);
}

// Works out the author once: msg_author's text, or reply_to's where that gives nothing, then the
// first mailbox in it. The reference stays good as long as the Expansion does.
const Expansion::Author& Expansion::author() {
    if (author_) return *author_;
    Author a;
    if (std::optional<std::string> from = msg_author(n_)) {
        a.full = std::move(*from);
    } else {
        a.full = reply_to(n_, false);
    }
    // This returns before the recipient rule below, so an unknown author is never replaced by a
    // recipient.
    if (a.full.empty()) {
        a.full = a.name = a.address = "unknown";
        author_ = std::move(a);
        return *author_;
    }
    std::optional<AddressEntry> e = next_address(a.full, 0, false);
    while (e && e->kind != AddressKind::mailbox) e = next_address(a.full, e->end, false);
    if (e) {
        a.name = e->name;
        a.address = e->address;
    }
    if (to_mode_) {
        std::optional<std::string> rcpt = msg_recipients(n_);
        if (rcpt && !rcpt->empty()) {
            // Only separators left after take_me_off means that the user is the sole author. With
            // another author beside the user, something remains and the author text stands.
            const std::string rest = take_me_off(a.full);
            if (rest.find_first_not_of(", \t\r\n") == std::string::npos) {
                std::optional<AddressEntry> first = next_address(*rcpt, 0, false);
                while (first && first->kind != AddressKind::mailbox)
                    first = next_address(*rcpt, first->end, false);
                if (first) {
                    a.prefixed = true;
                    a.name = first->name;
                    a.address = first->address;
                    a.full = std::string(to_prefix) + (a.name.empty() ? a.address : a.name);
                }
            }
        }
    }
    std::string decoded;
    // Decoding waits until the addresses are parsed: a decoded name may contain a comma or a
    // bracket, which the parser would take for syntax.
    decode_header_text(a.full, false, decoded);
    a.full = std::move(decoded);
    decoded.clear();
    decode_header_text(a.name, false, decoded);
    a.name = std::move(decoded);
    author_ = std::move(a);
    return *author_;
}

// A separate flag marks the work as done because an empty date_ is itself a result; without it a
// message with no usable date would be converted again for each date letter.
const std::optional<DisplayDate>& Expansion::date() {
    if (!date_done_) {
        date_done_ = true;
        const msg_rec& m = current_folder().mf_msgs[static_cast<size_t>(n_)];
        const bool received = (ov_engine().engine_flags & EF_DATE_RECEIVED) != 0;
        date_ = display_date(received ? m.m_date_recv : m.m_date_sent);
    }
    return date_;
}

// A name in matching double or single quotes, without them.
// In double quotes a backslash takes the character after it as it is.
std::string unquoted(std::string name) {
    if (name.size() < 2 || (name.front() != '"' && name.front() != '\'') ||
        name.back() != name.front())
        return name;
    if (name.front() == '\'') return name.substr(1, name.size() - 2);
    std::string out;
    for (size_t i = 1; i + 1 < name.size(); ++i) {
        // The bound keeps the index off the closing quote: a backslash directly before that quote
        // has nothing to escape and is copied as it stands.
        if (name[i] == '\\' && i + 2 < name.size()) ++i;
        out += name[i];
    }
    return out;
}

// How field widths are counted: bytes, characters (in UTF-8 only the first
// byte of each), or the columns of rendered text on the screen.
enum class Count { bytes, characters, columns };

// Setting bit 0x20 folds the letters to lower case, so "UTF-8" and "utf-8" both match. Any other
// spelling, such as "utf8", makes fields count bytes.
bool utf8_display() {
    const std::string& cs = header_display_charset();
    return cs.size() == 5 && (cs[0] | 0x20) == 'u' && (cs[1] | 0x20) == 't' &&
           (cs[2] | 0x20) == 'f' && cs[3] == '-' && cs[4] == '8';
}

size_t text_width(std::string_view text, Count count) {
    if (count == Count::bytes) return text.size();
    if (count == Count::columns) return display_width(text);
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xc0) != 0x80) ++n;
    return n;
}

// Cuts `text` to `width`.
void cut_to(std::string& text, size_t width, Count count) {
    if (count == Count::bytes) {
        if (text.size() > width) text.resize(width);
        return;
    }
    if (count == Count::columns) {
        text.resize(display_cut(text, width));
        return;
    }
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only the first byte of a character is counted, so the cut falls between characters. With
        // width 2, "a", a two-byte letter and "b" are cut at index 3, just before the "b".
        if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80 && n++ == width) {
            text.resize(i);
            return;
        }
    }
}

// A value of several lines (a header that occurs twice) shows on one.
std::string one_line(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
}

// Finds the "}" that closes the brace before `pos`; the end of the format
// when none does.
size_t closing_brace(std::string_view format, size_t pos) {
    // The opening brace is already consumed, so the count starts at 1. Every unescaped brace
    // counts, with or without a "%" before it, and a backslash hides the character after it.
    int level = 1;
    for (size_t i = pos; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '\\') {
            ++i;
        } else if (c == '{') {
            ++level;
        } else if (c == '}' && --level == 0) {
            return i;
        }
    }
    return format.size();
}

// Fetches the text for one letter without any cutting or padding. `pos` stands after the letter
// and is moved past the argument of "?" and "{". `shortens` tells put_field that leading path
// hosts may be dropped, and `user_pos` is the byte offset where the user name starts, npos when it
// is not known.
std::string Expansion::conversion(char letter, std::string_view format, size_t& pos, bool& shortens,
                                  size_t& user_pos) {
    msg_rec& m = current_folder().mf_msgs[static_cast<size_t>(n_)];
    shortens = false;
    user_pos = std::string::npos;
    switch (letter) {
        case 'a': {
            const Author& a = author();
            shortens = true;
            if (a.address.empty()) return a.full;
            return a.prefixed ? std::string(to_prefix) + a.address : a.address;
        }
        case 'f': {
            const Author& a = author();
            shortens = true;
            if (!a.address.empty()) {
                const size_t at = a.full.find(a.address);
                if (at != std::string::npos) {
                    // In a path the user name follows the last "!": for the address "a!b!joe" at
                    // the start of the text, user_pos is 4.
                    const size_t bang = a.address.rfind('!');
                    user_pos = at + (bang == std::string::npos ? 0 : bang + 1);
                }
            }
            return a.full;
        }
        case 'n': {
            const Author& a = author();
            if (a.name.empty()) {
                shortens = true;
                return a.full;
            }
            std::string name = unquoted(a.name);
            return a.prefixed ? std::string(to_prefix) + name : name;
        }
        case 'u': {
            const Author& a = author();
            std::string bang = bang_address(a.address);
            const size_t last = bang.rfind('!');
            // Keeps what follows the last "!", so "host!joe" becomes "joe".
            if (last != std::string::npos) bang.erase(0, last + 1);
            return a.prefixed ? std::string(to_prefix) + bang : bang;
        }
        case 't':
            return msg_recipients(n_).value_or("");
        case 's':
            return msg_subject(n_).value_or("");
        case 'S': {
            std::optional<std::string> s = msg_subject(n_);
            return s ? std::string(strip_reply_prefixes(*s, true)) : std::string();
        }
        case 'l':
            return std::to_string(m.m_lines);
        case 'c':
            return std::to_string(m.m_size);
        case 'i':
            return msg_id(n_);
        case 'D':
        case 'W':
            return date() ? date()->weekday : std::string();
        case 'M':
            return date() ? date()->month : std::string();
        case 'm': {
            if (!date()) return std::string();
            const int month = month_index(date()->month);
            return month > 0 ? std::to_string(month) : std::string();
        }
        case 'N':
            return date() ? date()->day : std::string();
        case 'Y':
            return date() ? date()->year : std::string();
        case 'y': {
            if (!date()) return std::string();
            const std::string& y = date()->year;
            // "2024" gives "24"; a year of one or two digits stays whole.
            return y.size() > 2 ? y.substr(y.size() - 2) : y;
        }
        case 'T':
            return date() ? date()->time : std::string();
        case 'Z':
            return date() ? date()->zone : std::string();
        case 'd':
            return date() ? date()->whole : std::string();
        case '?': {
            size_t end = format.find('?', pos);
            // Without a closing "?" the name runs to the end of the format, and the expansion
            // stops after this field.
            if (end == std::string_view::npos) end = format.size();
            const std::string_view name = format.substr(pos, end - pos);
            pos = end < format.size() ? end + 1 : end;
            const HcacheEntry* e = name.empty() ? nullptr : mcache_get(m, name);
            return e ? e->decoded() : std::string();
        }
        case 'H':
        case '{': {
            std::string_view inner;
            if (letter == '{') {
                const size_t end = closing_brace(format, pos);
                inner = format.substr(pos, end - pos);
                pos = end < format.size() ? end + 1 : end;
            }
            if (depth_ >= max_depth) return std::string();
            try {
                // This starts a new Expansion at depth 0, so max_depth does not bound it. The
                // recursion ends because format_summary returns nothing for the message it is
                // already building.
                if (letter == 'H') return format_summary(n_);
                // The braces get an Expansion of their own: tab stops count from the opening
                // brace, the author is worked out afresh, and in to_mode trailing blanks go before
                // the outer width pads the result.
                return Expansion(n_, to_mode_, depth_ + 1, display_).run(inner);
            } catch (const std::bad_alloc&) {
                // When memory runs out only this conversion is lost: the user sees the message
                // number counted from 1, and the rest of the format still expands.
                error_message(MSG_ERROR, CATMSG(24043), n_ + 1);
                return std::string();
            }
        }
        case '%':
            return "%";
        default:
            return std::string();
    }
}

// Drops leading hosts of a UUCP path ("a!b!user") from `text`, from the
// left, until it fits `limit`; hosts before `user_pos` only.
std::string_view shorten_path(std::string_view text, size_t limit, size_t extra, size_t user_pos) {
    size_t start = 0;
    bool dropped = false;
    // The loop goes on until the text is strictly shorter than the limit. "a!b!user" with limit 7
    // loses "a!" and stops at the 6 bytes of "b!user"; with limit 5 it loses "b!" too.
    while (text.size() - start + extra >= limit) {
        const size_t bang = text.find('!', start);
        if (bang == std::string_view::npos || (user_pos != std::string::npos && bang >= user_pos))
            break;
        start = bang + 1;
        dropped = true;
    }
    if (dropped && text.find('@', start) != std::string_view::npos) {
        // The domain says where the address lives; give the room it takes
        // back to the path before the user, up to the host dropped last.
        size_t back = text.size() - text.rfind('@');
        // For "host1!host2!u@dom" and limit 8 the loop leaves "u@dom". The domain with its "@"
        // takes 4 bytes, so 4 bytes before the "!" come back and the result is "ost2!u@dom";
        // put_field's cut then takes the excess off the right end.
        size_t s = start - 1;  // the "!" that ended the last host dropped
        while (back > 0 && s > 0 && text[s - 1] != '!') {
            --s;
            --back;
        }
        if (s < start - 1) start = s;
    }
    return text.substr(start);
}

// Works in a fixed order: drop path hosts, fall back to a shortened form if room is short, cut to
// the precision, then pad. The cut must come before the padding, which is measured from what is
// left.
void Expansion::put_field(std::string text, bool minus, bool has_width, int width, bool has_prec,
                          int prec, bool shortens, size_t user_pos) {
    if (has_width && !has_prec) {
        prec = width;
        has_prec = true;
    }
    // Zero stands for no limit. A precision without a width leaves it at zero, so "%.20f" is cut
    // at the right end without dropping hosts first.
    const size_t limit = has_width ? static_cast<size_t>(std::min({width, prec, field_cap})) : 0;
    if (shortens && limit != 0 && text.size() > limit) {
        const bool prefixed =
            text.compare(0, to_prefix.size(), to_prefix) == 0 && author().prefixed;
        std::string_view body(text);
        if (prefixed) {
            body.remove_prefix(to_prefix.size());
            // The offset counted from the start of the whole text, so it moves back by the 4 bytes
            // of the prefix to fit `body`.
            if (user_pos != std::string::npos) user_pos -= std::min(user_pos, to_prefix.size());
        }
        std::string shortened(shorten_path(body, limit, prefixed ? to_prefix.size() : 0, user_pos));
        text = prefixed ? std::string(to_prefix) + shortened : shortened;
    }
    const Count count =
        display_ ? Count::columns : utf8_display() ? Count::characters : Count::bytes;
    const size_t left = room();
    // With a limit, the limit is compared with the room, however short the text is. Without one,
    // the uncut text is compared, even if a precision would have made it fit.
    if ((limit != 0 && limit >= left) || (limit == 0 && text.size() >= left)) {
        const size_t half = left / 2;
        // Four is the least that leaves room for the dots: with 8 left, half is 4, and 4 plus
        // "..." makes the 7 bytes that remain beside the terminator. With 7 left, half is 3 and
        // the field is skipped.
        if (half < 4) return;
        cut_to(text, half, count);
        put_text(std::string(half - std::min(half, text_width(text, count)), ' '));
        put_text(text);
        put_text("...");
        return;
    }
    if (has_prec) cut_to(text, static_cast<size_t>(prec), count);
    const size_t shown = text_width(text, count);
    const size_t pad =
        has_width && shown < static_cast<size_t>(width) ? static_cast<size_t>(width) - shown : 0;
    // Bounded by the room, so that a format with an enormous width does not build an enormous
    // string of blanks.
    const size_t shown_pad = std::min(pad, room());
    if (minus) put_text(std::string(shown_pad, ' '));
    put_text(text);
    if (!minus) put_text(std::string(std::min(shown_pad, room()), ' '));
}

// Reads the digits at `pos`: their value, saturated well above any field.
int read_number(std::string_view format, size_t& pos) {
    int v = 0;
    while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
        // Further digits are consumed but no longer added, so the value stays at or below 999999
        // and the int cannot overflow.
        if (v < 100000) v = v * 10 + (format[pos] - '0');
        ++pos;
    }
    return v;
}

// Plain characters and escapes go straight to put_char, while a conversion is parsed in full and
// then handed on. A message number outside the folder gives an empty text, which also guards the
// indexing in conversion() and date().
std::string Expansion::run(std::string_view format) {
    const msg_folder& f = current_folder();
    if (f.mf_group.msg_cnt <= 0 || n_ < 0 || n_ >= f.mf_group.msg_cnt) return std::string();
    size_t pos = 0;
    while (pos < format.size() && out_.size() < summary_text_max) {
        const char c = format[pos++];
        if (c == '\\') {
            if (pos >= format.size()) {
                put_char('\\');
                break;
            }
            const char e = format[pos++];
            if (e == 'n') {
                put_char('\n');
            } else if (e == 't') {
                // Writes one blank before it tests the column, so a tab at column 8 moves on to 16
                // instead of vanishing.
                do put_char(' ');
                while (column_ % 8 != 0 && out_.size() < summary_text_max);
            } else {
                put_char(e);
            }
            continue;
        }
        if (c != '%') {
            put_char(c);
            continue;
        }
        bool minus = false;
        if (pos < format.size() && format[pos] == '-') {
            minus = true;
            ++pos;
        }
        // Kept apart from the value because a width of 0 is a real one: "%0s" cuts the subject to
        // nothing, while "%s" shows it whole.
        const bool has_width = pos < format.size() && format[pos] >= '0' && format[pos] <= '9';
        const int width = read_number(format, pos);
        bool has_prec = false;
        int prec = 0;
        if (pos < format.size() && format[pos] == '.') {
            ++pos;
            has_prec = true;
            prec = read_number(format, pos);
        }
        if (pos >= format.size()) break;
        const char letter = format[pos++];
        bool shortens = false;
        size_t user_pos = std::string::npos;
        std::string text = conversion(letter, format, pos, shortens, user_pos);
        // Rendered before anything is cut, so that a cut counts what the
        // screen shows and never leaves part of a control behind.
        if (display_) {
            // user_pos is a byte offset and rendering can change the length of what precedes it,
            // so the part before the user name is rendered by itself and measured.
            if (user_pos != std::string::npos)
                user_pos = display_render(std::string_view(text).substr(0, user_pos)).size();
            text = display_render(text);
        }
        // A nested format may contain line ends on purpose, so "H" and braces keep theirs.
        if (letter != 'H' && letter != '{') text = one_line(std::move(text));
        put_field(std::move(text), minus, has_width, width, has_prec, prec, shortens, user_pos);
    }
    if (to_mode_) {
        while (!out_.empty() && out_.back() == ' ') out_.pop_back();
    }
    // This empties out_, but column_ is not reset; an Expansion is meant for one run.
    return std::move(out_);
}

// The first match wins, so the order of the tests is the ranking. A message that is OLD, UNREAD
// and PRINTED shows "U" and not "p", and a deleted one shows "*" whatever else is set.
char status_letter(uint32_t flags) {
    if (flags & DELETED) return '*';
    if (flags & PRESERVED) return 'P';
    if (flags & SAVED) return 'S';
    if ((flags & OLD) && (flags & UNREAD)) return 'U';
    if (flags & PRINTED) return 'p';
    if (flags & FORWARDED) return 'f';
    if ((flags & UNREAD) && (flags & ARRIVED)) return '!';
    if (flags & UNREAD) return 'N';
    return ' ';
}

char priority_char(uint32_t pri) {
    for (int b = 0; b <= 30; ++b) {
        // The lowest set bit decides alone: with bits 2 and 5 set, the name of 2 is used, and if
        // it has none the result is a blank. Bit 31 is not looked at.
        if (pri & (uint32_t{1} << b)) {
            std::optional<std::string> name = priority_name(b);
            return name && !name->empty() ? (*name)[0] : ' ';
        }
    }
    return ' ';
}

}  // namespace

const std::string& summary_format() {
    return var_words().summary_fmt;
}

// Without display rendering the values go in raw, and widths count characters or bytes according
// to the header charset.
std::string format_hdr_fmt(int n, std::string_view format, bool to_mode) {
    return Expansion(n, to_mode, 0, false).run(format);
}

std::string format_summary(int n) {
    SummaryState& st = sstate();
    if (st.building == n) return std::string();
    const msg_folder& f = current_folder();
    if (n < 0 || n >= f.mf_group.msg_cnt) return std::string();
    const msg_rec& m = f.mf_msgs[static_cast<size_t>(n)];
    // The blank goes away when the number needs its place: n 9998 gives "9999 " and n 9999 gives
    // "10000", so the prefix stays 9 characters wide.
    std::string line =
        str_format("%4.d%s%c%c%c ", n + 1, n < 9999 ? " " : "", priority_char(m.m_pri),
                   status_letter(m.m_flags), (m.m_flags & REPLIED) ? 'r' : ' ');
    const std::string& format = summary_format();
    if (format.empty()) return line;
    // The previous value is kept and put back, on an exception too. If n stayed marked, every
    // later request for its summary would come back empty.
    const int outer = st.building;
    st.building = n;
    try {
        line += Expansion(n, true, 0, true).run(format);
    } catch (...) {
        sstate().building = outer;
        throw;
    }
    st.building = outer;
    return line;
}
