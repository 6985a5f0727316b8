/*
 * Scans text once, opening, closing and switching quotes as characters demand. One loop,
 * quote_with, does this under a QuoteSets table that quote_word and quote_value pick from the
 * context and purpose; command_word then edits the result of the former, and quote_argv applies
 * the latter word by word. quote_specials and strip_quotes are separate single passes. The only
 * shared state is the constant tables, so calls need no order.
 */
#include "general/quote.h"

#include <cassert>

namespace {

// special: characters that must stand inside quotes; base_only: characters
// that must stand in the base context, never inside another quote; breaker:
// characters that cannot stand inside double quotes; line_end: what a line
// end is written as (null: the line end is kept).
struct QuoteSets {
    std::string_view special;
    std::string_view base_only;
    std::string_view breaker;
    const char* line_end;
};

constexpr QuoteSets word_plain = {" \t$~\\#;|", "!", "$`", "\"$(\\n)\"\\\n"};
// The line-end string has to fit the context it is inserted in: here the reference stands inside
// the open double quote, which closes before the continuation and reopens after it.
constexpr QuoteSets word_double = {" \t$~\\#;|!", "\\", "$`!", "$(\\n)\"\\\n\""};
constexpr QuoteSets word_single = {" \t$~\\#;|", "", "$`", "'\"$(\\n)\"\\\n'"};
constexpr QuoteSets value_plain = {"\t\\#;|", " ", "`", nullptr};
constexpr QuoteSets value_quoted = {" \t\\#;|", "", "`", nullptr};
constexpr QuoteSets expansion_plain = {"\t$~\\#;|", " ", "$`", "\\\n "};
constexpr QuoteSets expansion_quoted = {" \t$~\\#;|", "", "$`", "\\\n "};

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool in(std::string_view set, char c) {
    return set.find(c) != std::string_view::npos;
}

// A blank in a set stands for every white-space character.
bool member(std::string_view set, char c) {
    return in(set, c) || (is_space(c) && in(set, ' '));
}

// With word_plain and q 0, it's $x becomes it"'s "'$x': the apostrophe opens a double quote, the
// blank stays in it, and "$" forces a switch to single quotes.
std::string quote_with(std::string_view text, char q, const QuoteSets& sets) {
    std::string out;
    out.reserve(2 * text.size() + 2);
    char open = q;       // the quote open in the output (0: none)
    char next_open = q;  // the quote the next special character opens
    auto back_to_base = [&] {
        if (open == q) return;
        if (open) out += open;
        if (q) out += q;
        open = q;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\'' || c == '"' || (c == '`' && in(sets.breaker, '`'))) {
            char other = c == '\'' ? '"' : '\'';
            if (open == other) {
                out += c;
                continue;
            }
            // A backquote is still active inside double quotes, so it closes them and moves into
            // single quotes just as a double quote does.
            if (open == c || (c == '`' && open)) out += open;
            out += other;
            out += c;
            open = other;
            continue;
        }
        if ((c == '\n' || c == '\r') && sets.line_end) {
            // A carriage return before a line end belongs to it: the pair is
            // one line end, not two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
            back_to_base();
            out += sets.line_end;
            continue;
        }
        // open is 0 only until the special branch below opens a single quote in the same pass.
        // That relies on each breaker character, apart from the backquote handled above, also
        // being in special.
        if (open == '"' && in(sets.breaker, c)) {
            out += '"';
            open = 0;
            next_open = '\'';
        }
        // Tested before special, so a character in both sets stays in the base context: a tab
        // under value_plain is left unquoted.
        if (member(sets.base_only, c)) {
            back_to_base();
            out += c;
        } else if (!open && member(sets.special, c)) {
            if (!next_open) next_open = q ? q : '\'';
            out += next_open;
            open = next_open;
            out += c;
            next_open = q;
        } else {
            out += c;
        }
    }
    back_to_base();
    return out;
}

bool is_context(char q) {
    return q == 0 || q == '"' || q == '\'';
}

}  // namespace

std::optional<std::string> quote_word(std::string_view text, char q) {
    if (!is_context(q)) return std::nullopt;
    if (text.empty()) return std::string();
    const QuoteSets& sets = q == 0 ? word_plain : q == '"' ? word_double : word_single;
    return quote_with(text, q, sets);
}

std::string command_word(std::string_view text) {
    // 0 is a valid context, so the fallback is never taken.
    const std::string q = quote_word(text, 0).value_or(std::string());
    std::string out;
    out.reserve(q.size());
    char open = 0;
    for (const char c : q) {
        // Tracking quotes keeps the backslash out of quoted stretches, where it would become part
        // of the text: a b!c gives a' b'\!c.
        if (open) {
            if (c == open) open = 0;
        } else if (c == '\'' || c == '"') {
            open = c;
        } else if (c == '!') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

std::string quote_value(std::string_view text, char q, bool for_expansion) {
    // Unlike quote_word, a wrong context is a caller error here, checked only where assert is
    // enabled.
    assert(is_context(q));
    if (text.empty()) return std::string();
    const QuoteSets& sets =
        for_expansion ? (q ? expansion_quoted : expansion_plain) : (q ? value_quoted : value_plain);
    return quote_with(text, q, sets);
}

strvec quote_argv(const strvec& v, char q, bool for_expansion) {
    strvec out;
    out.reserve(v.size());
    for (const std::string& w : v) {
        std::string quoted = quote_value(w, q, for_expansion);
        // An empty word becomes a pair of quotes here, but stays an empty element when q is 0.
        if (q) {
            quoted.insert(quoted.begin(), q);
            quoted += q;
        }
        out.push_back(std::move(quoted));
    }
    return out;
}

std::string quote_specials(std::string_view text) {
    static constexpr std::string_view specials = " \t\"`'$\\;:@&|^()[]?*<>#";
    std::string out;
    out.reserve(2 * text.size());
    for (char c : text) {
        if (in(specials, c)) out += '\\';
        out += c;
    }
    return out;
}

std::string strip_quotes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c != '\'' && c != '"') {
            out += c;
            ++i;
            continue;
        }
        size_t close = text.find(c, i + 1);
        // Only the unmatched quote is skipped; scanning resumes right after it, so later pairs of
        // the other kind are still removed.
        if (close == std::string_view::npos) {
            ++i;
            continue;
        }
        out.append(text.substr(i + 1, close - i - 1));
        i = close + 1;
    }
    return out;
}
