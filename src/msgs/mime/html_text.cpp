/*
 * Turns HTML into plain text while it arrives in blocks. feed is a state machine over single
 * characters that sends text to put_text, references to put_entity and finished tags to end_tag;
 * its place is kept in members, so a block may end anywhere, even inside a tag. Most line breaks
 * and spaces are not written when met but noted, and begin_line writes them ahead of the next
 * visible character, together with quote and list marks. finish must come last, to write out a
 * reference still open and the final line end.
 */
#include "msgs/mime/html_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// The named entities of HTML 4 for U+00A0 to U+00FF, in code order.
constexpr std::array<std::string_view, 96> latin1_names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",
    "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",
    "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot",
    "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest",
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
    "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",
    "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

struct Named {
    std::string_view name;
    char32_t code;
};

constexpr Named other_names[] = {
    {"amp", 38},       {"lt", 60},         {"gt", 62},        {"quot", 34},     {"apos", 39},
    {"OElig", 338},    {"oelig", 339},     {"Scaron", 352},   {"scaron", 353},  {"Yuml", 376},
    {"fnof", 402},     {"circ", 710},      {"tilde", 732},    {"ensp", 8194},   {"emsp", 8195},
    {"thinsp", 8201},  {"zwnj", 8204},     {"zwj", 8205},     {"lrm", 8206},    {"rlm", 8207},
    {"ndash", 8211},   {"mdash", 8212},    {"lsquo", 8216},   {"rsquo", 8217},  {"sbquo", 8218},
    {"ldquo", 8220},   {"rdquo", 8221},    {"bdquo", 8222},   {"dagger", 8224}, {"Dagger", 8225},
    {"bull", 8226},    {"hellip", 8230},   {"permil", 8240},  {"prime", 8242},  {"Prime", 8243},
    {"lsaquo", 8249},  {"rsaquo", 8250},   {"oline", 8254},   {"frasl", 8260},  {"euro", 8364},
    {"trade", 8482},   {"larr", 8592},     {"uarr", 8593},    {"rarr", 8594},   {"darr", 8595},
    {"harr", 8596},    {"minus", 8722},    {"hearts", 9829},
};

// Character references 128 to 159 name the characters of windows-1252 at
// those bytes, as browsers and Python's html module read them; 0: none.
constexpr std::array<char16_t, 32> cp1252_high = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

constexpr char32_t no_char = 0xFFFFFFFF;

char32_t named_entity(std::string_view name) {
    // The index is the code, so the order of latin1_names must stay: copy stands at index 9 and
    // gives 0xA0 + 9 = U+00A9.
    for (size_t i = 0; i < latin1_names.size(); ++i)
        if (latin1_names[i] == name) return static_cast<char32_t>(0xA0 + i);
    for (const Named& n : other_names)
        if (n.name == name) return n.code;
    return no_char;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int hex_value(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The character of "#123" or "#x7B"; no_char when the text is none.
char32_t numeric_entity(std::string_view text) {
    if (text.size() < 2 || text[0] != '#') return no_char;
    const bool hex = text[1] == 'x' || text[1] == 'X';
    std::string_view digits = text.substr(hex ? 2 : 1);
    if (digits.empty()) return no_char;
    uint32_t v = 0;
    for (char c : digits) {
        const int d = hex ? hex_value(c) : (is_digit(c) ? c - '0' : -1);
        if (d < 0) return no_char;
        // Held at 0x110000, one past the last code point, so that a long run of digits cannot wrap
        // round to a valid character. The largest step, 0x110000 * 16 + 15, still fits 32 bits.
        v = std::min<uint32_t>(v * (hex ? 16 : 10) + static_cast<uint32_t>(d), 0x110000);
    }
    // For example 150 is index 22 of cp1252_high and becomes U+2013, while 129 has a 0 there and
    // becomes U+FFFD.
    if (v >= 0x80 && v < 0xA0) v = cp1252_high[v - 0x80] ? cp1252_high[v - 0x80] : 0xFFFD;
    if (v == 0 || v >= 0x110000 || (v >= 0xD800 && v < 0xE000)) v = 0xFFFD;
    return v;
}

// Expects a code up to 0x10FFFF, never no_char. U+20AC takes the third branch: 0xE0 | 2, 0x80 | 2
// and 0x80 | 0x2C give the bytes E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// An attribute value with its character references read.
std::string decode_refs(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '&') {
            size_t j = i + 1;
            while (j < value.size() && j - i < 32 && (is_alpha(value[j]) || is_digit(value[j]) ||
                                                      value[j] == '#'))
                ++j;
            const std::string_view name = value.substr(i + 1, j - i - 1);
            const char32_t c = name.starts_with('#') ? numeric_entity(name) : named_entity(name);
            if (c != no_char) {
                append_utf8(out, c);
                // Stops on the last character used, since the loop steps on from there: a
                // semicolon is swallowed, any other character is read again. In "a&amp;b" j is 5
                // and reading resumes at 6, the b.
                i = j < value.size() && value[j] == ';' ? j : j - 1;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

// The tag's name (lower case, without the "/" of an end tag).
std::string tag_name(std::string_view tag) {
    size_t i = tag.starts_with('/') ? 1 : 0;
    std::string name;
    while (i < tag.size() && !is_space(tag[i]) && tag[i] != '/') name += lower(tag[i++]);
    return name;
}

// The value of attribute `want` (lower case) of the tag, references read.
std::string tag_attribute(std::string_view tag, std::string_view want) {
    size_t i = 0;
    while (i < tag.size() && !is_space(tag[i])) ++i;  // the name
    while (i < tag.size()) {
        while (i < tag.size() && (is_space(tag[i]) || tag[i] == '/')) ++i;
        std::string name;
        while (i < tag.size() && !is_space(tag[i]) && tag[i] != '=' && tag[i] != '/')
            name += lower(tag[i++]);
        while (i < tag.size() && is_space(tag[i])) ++i;
        std::string_view value;
        if (i < tag.size() && tag[i] == '=') {
            ++i;
            while (i < tag.size() && is_space(tag[i])) ++i;
            if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
                const char q = tag[i++];
                // Without a closing quote the value runs to the end of the tag. i may then be one
                // past the end, which the later tests allow by asking i < tag.size().
                const size_t end = std::min(tag.find(q, i), tag.size());
                value = tag.substr(i, end - i);
                i = end + 1;
            } else {
                const size_t start = i;
                while (i < tag.size() && !is_space(tag[i])) ++i;
                value = tag.substr(start, i - start);
            }
        }
        if (name == want) return decode_refs(value);
        if (name.empty() && value.empty()) ++i;
    }
    return {};
}

bool one_of(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements set off from the text around them by a blank line, and those
// that only begin a line of their own.
bool paragraph_element(std::string_view n) {
    return one_of(n, {"p", "h1", "h2", "h3", "h4", "h5", "h6", "table", "blockquote", "pre",
                      "dl", "address", "figure"});
}

bool line_element(std::string_view n) {
    return one_of(n, {"div", "tr", "dt", "dd", "section", "article", "header", "footer", "nav",
                      "form", "caption", "center", "main", "aside", "fieldset", "legend",
                      "tbody", "thead", "tfoot", "hr", "li", "ul", "ol", "body", "html",
                      "option", "details", "summary"});
}

// Elements whose content is not shown; the first two hold no tags.
bool raw_element(std::string_view n) {
    return n == "script" || n == "style";
}

bool hidden_element(std::string_view n) {
    return raw_element(n) || n == "head" || n == "title";
}

}  // namespace

// Notes how many line ends must stand before the next text; 2 makes a blank line. The maximum is
// kept rather than the sum, so the end of one paragraph and the start of the next ask for 2
// together, not 4.
void html_text_renderer::request_break(int lines) {
    breaks_wanted_ = std::max(breaks_wanted_, lines);
    space_pending_ = false;
}

// Has to run before a visible character whenever a break or space is pending or a line is
// starting. trailing_ counts the line ends already at the end of the output: with 1 there and 2
// wanted, one more is written. Breaks asked for before the first text are dropped.
void html_text_renderer::begin_line(std::string& out) {
    if (any_text_) {
        while (trailing_ < breaks_wanted_) {
            out += '\n';
            ++trailing_;
        }
    }
    breaks_wanted_ = 0;
    // At the start of a line quote marks come first, then the list mark, which is used up by the
    // first line of its item. A space pending here would be indentation, so it is discarded.
    if (trailing_ > 0 || !any_text_) {
        for (int i = 0; i < quote_depth_; ++i) out += "> ";
        if (!item_mark_.empty()) out += item_mark_;
        item_mark_.clear();
        space_pending_ = false;
    } else if (space_pending_) {
        out += ' ';
        if (!href_.empty() && link_text_.size() < html_max_link) link_text_ += ' ';
        space_pending_ = false;
    }
    trailing_ = 0;
    any_text_ = true;
}

// Writes its line end at once, unlike request_break, and replaces a break still wanted. Three br
// tags after text give two line ends: trailing_ goes from 0 to 1 to 2, and the third call returns.
// Line ends inside pre are limited in the same way.
void html_text_renderer::hard_break(std::string& out) {
    if (!any_text_) return;
    breaks_wanted_ = 0;
    space_pending_ = false;
    if (trailing_ >= 2) return;
    out += '\n';
    ++trailing_;
}

void html_text_renderer::put_text(std::string_view text, std::string& out, bool keep_spaces) {
    if (!skip_.empty()) return;
    for (char c : text) {
        if (in_pre_ && c == '\n') {
            hard_break(out);
            continue;
        }
        if (c == '\r') continue;
        // A run of white space is kept as one flag, and only after text on the same line. A letter
        // a, three spaces and a letter b thus become "a b", and space at the start or end of a
        // line is lost.
        if (is_space(c) && !in_pre_ && !keep_spaces) {
            if (trailing_ == 0 && any_text_) space_pending_ = true;
            continue;
        }
        if (trailing_ > 0 || !any_text_ || space_pending_ || breaks_wanted_ > 0) begin_line(out);
        out += c;
        if (!href_.empty() && link_text_.size() < html_max_link) link_text_ += c;
    }
}

void html_text_renderer::put_entity(std::string& out) {
    // A known name or number becomes its character; anything else is text.
    const char32_t c =
        entity_.starts_with('#') ? numeric_entity(entity_) : named_entity(entity_);
    if (c == no_char) {
        put_text("&", out, false);
        put_text(entity_, out, false);
        return;
    }
    if (!skip_.empty()) return;
    if (c == 0xA0 || c < 0x80) {
        // A no-break space is a space that is kept.
        const char ch = c == 0xA0 ? ' ' : static_cast<char>(c);
        put_text(std::string_view(&ch, 1), out, c == 0xA0);
        return;
    }
    std::string utf8;
    append_utf8(utf8, c);
    put_text("", out, false);
    // begin_line comes before the hook, so that pending breaks, marks and spaces precede whatever
    // the hook writes. link_text_ takes the UTF-8 form in either case, the form decode_refs gives
    // to references in href_.
    if (trailing_ > 0 || !any_text_ || space_pending_ || breaks_wanted_ > 0) begin_line(out);
    if (entity_hook)
        entity_hook(utf8, out);
    else
        out += utf8;
    if (!href_.empty() && link_text_.size() < html_max_link) link_text_ += utf8;
}

void html_text_renderer::end_tag(std::string& out) {
    if (tag_overlong_ || tag_.empty() || tag_[0] == '!' || tag_[0] == '?') return;
    const bool closing = tag_[0] == '/';
    const std::string name = tag_name(tag_);
    if (!skip_.empty()) {
        // A head left open ends where the body begins.
        if ((closing && name == skip_) || (!closing && skip_ == "head" && name == "body"))
            skip_.clear();
        return;
    }
    // A tag closed in itself hides nothing, because no end tag would follow to clear skip_.
    if (!closing && hidden_element(name) && !tag_.ends_with('/')) {
        skip_ = name;
        return;
    }
    if (name == "br") {
        hard_break(out);
        return;
    }
    // No return here: pre goes on to paragraph_element below and gets its blank line.
    if (name == "pre") in_pre_ = !closing;
    if (name == "blockquote") {
        request_break(2);
        quote_depth_ = closing ? std::max(quote_depth_ - 1, 0) : std::min(quote_depth_ + 1, 16);
        return;
    }
    if (name == "ul" || name == "ol") {
        // Asked before the list is pushed or popped: opening an outer list wants a blank line, a
        // nested one or the end of a list just a new line.
        request_break(lists_.empty() ? 2 : 1);
        if (closing) {
            if (!lists_.empty()) lists_.pop_back();
        } else if (lists_.size() < 16) {
            // An entry holds the next item number of an ordered list, or 0 for an unordered one.
            lists_.push_back(name == "ol" ? 1 : 0);
        }
        return;
    }
    if (name == "li" && !closing) {
        request_break(1);
        // Two spaces for each level below the outermost: at depth 3 the mark starts with 4. It
        // waits in item_mark_ until begin_line writes it with the item's first text, so the mark
        // of an empty item is replaced by the next item's.
        item_mark_.assign(lists_.size() > 1 ? 2 * (lists_.size() - 1) : 0, ' ');
        if (!lists_.empty() && lists_.back() > 0)
            item_mark_ += std::to_string(lists_.back()++) + ". ";
        else
            item_mark_ += "* ";
        return;
    }
    if (name == "hr" && !closing) {
        request_break(1);
        put_text("----------------------------------------", out, false);
        request_break(1);
        return;
    }
    if (name == "a") {
        if (closing) {
            // Both members are emptied before put_text runs, or the address written below would be
            // collected as link text again. A link to page.html with the text Help shows as "Help
            // <page.html>"; one whose text already is the address is not repeated.
            const std::string link = std::move(href_);
            const std::string text = std::move(link_text_);
            href_.clear();
            link_text_.clear();
            if (!link.empty() && !link.starts_with('#') && !link.starts_with("javascript:") &&
                text != link && "mailto:" + text != link) {
                space_pending_ = true;
                const std::string shown = "<" + link + ">";
                put_text(shown, out, true);
            }
        } else {
            href_ = tag_attribute(tag_, "href");
            link_text_.clear();
        }
        return;
    }
    if (name == "img" && !closing) {
        const std::string alt = tag_attribute(tag_, "alt");
        if (!alt.empty()) put_text("[" + alt + "]", out, false);
        return;
    }
    if (name == "td" || name == "th") {
        if (trailing_ == 0 && any_text_) space_pending_ = true;
        return;
    }
    if (paragraph_element(name))
        request_break(2);
    else if (line_element(name))
        request_break(1);
}

void html_text_renderer::feed(std::string_view in, std::string& out) {
    for (size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        switch (state_) {
            case State::text:
                if (!skip_.empty() && raw_element(skip_)) {
                    // Script and style hold no tags: only their end tag ends them.
                    const std::string end = "</" + skip_;
                    // Matches the end tag one character at a time, so it may be split between
                    // blocks. On a full match tag_ is preset with the name and the rest up to the
                    // closing bracket is added to it, so "scripts" does not pass for "script".
                    if (lower(c) == end[raw_match_]) {
                        if (++raw_match_ == end.size()) {
                            raw_match_ = 0;
                            state_ = State::tag;
                            tag_ = "/" + skip_;
                            tag_overlong_ = false;
                        }
                    } else {
                        raw_match_ = c == '<' ? 1 : 0;
                    }
                } else if (c == '<') {
                    state_ = State::tag;
                    tag_.clear();
                    tag_overlong_ = false;
                } else if (c == '&') {
                    state_ = State::entity;
                    entity_.clear();
                } else {
                    put_text(std::string_view(&c, 1), out, false);
                }
                break;
            case State::tag:
                if (tag_.empty() && !tag_overlong_ && !is_alpha(c) && c != '/' && c != '!' &&
                    c != '?') {
                    // "a < b": no tag.
                    state_ = State::text;
                    put_text("<", out, false);
                    // Steps back so that the character is read again as text. At i = 0 the
                    // unsigned value wraps and the loop's ++i brings it back to 0.
                    --i;
                    break;
                }
                if (c == '>') {
                    state_ = State::text;
                    end_tag(out);
                    break;
                }
                // A quote counts just after an equals sign, spaces between allowed, so that a ">"
                // within a value does not end the tag and a stray apostrophe does not hide its
                // end.
                if ((c == '"' || c == '\'') && last_tag_char_ == '=') {
                    state_ = State::quoted;
                    quote_ = c;
                }
                if (!is_space(c)) last_tag_char_ = c;
                // Too long a tag is no longer stored but is still followed to its end, so the
                // remainder does not appear as text.
                if (tag_.size() < html_max_tag)
                    tag_ += c;
                else
                    tag_overlong_ = true;
                if (tag_ == "!--") {
                    state_ = State::comment;
                    dashes_ = 0;
                }
                break;
            case State::quoted:
                if (tag_.size() < html_max_tag)
                    tag_ += c;
                else
                    tag_overlong_ = true;
                if (c == quote_) {
                    state_ = State::tag;
                    last_tag_char_ = c;
                }
                break;
            case State::comment:
                if (c == '>' && dashes_ >= 2) state_ = State::text;
                dashes_ = c == '-' ? dashes_ + 1 : 0;
                break;
            case State::entity:
                if ((is_alpha(c) || is_digit(c) || (c == '#' && entity_.empty())) &&
                    entity_.size() < 32) {
                    entity_ += c;
                    break;
                }
                state_ = State::text;
                {
                    // Looked up here as well because put_entity does not tell: a semicolon is
                    // swallowed after a known reference, but "&foo;" must be shown whole, so there
                    // it is read again as text.
                    const char32_t known = entity_.starts_with('#') ? numeric_entity(entity_)
                                                                     : named_entity(entity_);
                    put_entity(out);
                    if (known != no_char && c == ';') break;
                }
                --i;
                break;
        }
    }
}

void html_text_renderer::finish(std::string& out) {
    // A reference may be the last thing in the input, as in "AT&T". A tag or comment left open is
    // dropped.
    if (state_ == State::entity) put_entity(out);
    state_ = State::text;
    // Breaks still wanted are not written; text that has no line end gets one, and input without
    // text gives no output.
    if (any_text_ && trailing_ == 0) {
        out += '\n';
        trailing_ = 1;
    }
}

std::string html_to_text(std::string_view html) {
    html_text_renderer r;
    std::string out;
    r.feed(html, out);
    r.finish(out);
    return out;
}
