/*
 * Replaces variable references and leading "~" words in a command line, up to the first ";"
 * outside quotes. expand_part copies the text once and hands a "$" to expand_variable, which finds
 * the form of the reference, applies its modifiers and says where it ends; a second pass then
 * replaces the "~" words. Text that came from a message is written inside double quotes, and its
 * places in the output are kept as data ranges that follow the text through both passes. A failing
 * reference is reported where it is found, and the empty optional it returns stops the whole
 * expansion.
 */
#include "shell/expand.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <string>

#include "general/catalog.h"
#include "general/ov_strings.h"
#include "general/quote.h"
#include "general/strfmt.h"
#include "shell/argv.h"
#include "shell/engine_state.h"
#include "shell/expand_magic.h"
#include "shell/function_frame.h"
#include "shell/msgout.h"
#include "shell/var_hooks.h"

namespace {

// Errors of a reference are plain output, a line each.
void print_line(const std::string& text) {
    // The text goes in as an argument, so a "%" in it is not read as a format.
    print("%s\n", text.c_str());
}

bool is_space(char c) {
    // The cast is needed: a negative char passed to the ctype functions is undefined behaviour.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool is_digit(char c) {
    // Tested by hand so that only 0 to 9 pass, whatever the locale; digits_value subtracts '0' and
    // relies on it.
    return c >= '0' && c <= '9';
}
bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}
bool is_letter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// The end of the run of name characters from `p` (at most `limit`).
size_t name_end(std::string_view text, size_t p, size_t limit) {
    while (p < limit && is_name_char(text[p])) ++p;
    return p;
}

// A run of digits as a count; beyond the range of size_t it is the largest.
size_t digits_value(std::string_view digits) {
    size_t n = 0;
    for (char c : digits) {
        const auto d = static_cast<size_t>(c - '0');
        // Tests before multiplying, since size_t would wrap round silently. The largest value then
        // lies beyond every argument or word count, so "$99999999999999999999999" reads as an
        // argument that is not there instead of as some small number.
        if (n > (SIZE_MAX - d) / 10) return SIZE_MAX;
        n = n * 10 + d;
    }
    return n;
}

std::optional<VarRef> malformed(std::string_view text, size_t dollar) {
    size_t end = dollar + 1;
    while (end < text.size() && !is_space(text[end])) ++end;
    print_line(str_format(CATMSG(26928), std::string(text.substr(dollar, end - dollar)).c_str()));
    return std::nullopt;
}

// What the form of a reference gave, before its modifiers.
struct Form {
    std::optional<std::string> value;  // nothing: no value
    std::string name;                  // for the reports
    // Makes append_value write the value as one quoted word and record its range as data.
    bool from_message = false;
    bool empty_is_unset = false;  // positional and format values test "0" when empty
};

std::string unescape_folder_format(std::string_view fmt) {
    std::string out;
    out.reserve(fmt.size());
    for (size_t i = 0; i < fmt.size(); ++i) {
        // Only \n and \t are turned into characters. Any other backslash, one at the very end
        // included, is copied as it stands.
        if (fmt[i] == '\\' && i + 1 < fmt.size() && (fmt[i + 1] == 'n' || fmt[i + 1] == 't')) {
            out += fmt[++i] == 'n' ? '\n' : '\t';
            continue;
        }
        out += fmt[i];
    }
    return out;
}

// The value of a header-summary or folder-status format; nothing after a
// report when there is no message or folder to expand it for (a test only
// reads "no value" then).
std::optional<Form> format_form(std::string_view fmt, bool folder, bool test) {
    Form f;
    f.name = std::string(fmt);
    f.from_message = true;
    f.empty_is_unset = true;
    const VarHooks& h = var_hooks();
    if (folder) {
        std::string text = unescape_folder_format(fmt);
        // Without the hook a format that has no "%" still stands for its own text; one with a "%"
        // has no value.
        if (h.folder_format)
            f.value = h.folder_format(text);
        else if (text.find('%') == std::string::npos)
            f.value = std::move(text);
        if (!f.value && !test) {
            print_line(str_format(CATMSG(26930), f.name.c_str()));
            return std::nullopt;
        }
    } else {
        if (h.message_format) f.value = h.message_format(fmt);
        if (!f.value && !test) {
            print_line(str_format(CATMSG(26929), f.name.c_str()));
            return std::nullopt;
        }
    }
    return f;
}

std::string pid_text() {
    return std::to_string(static_cast<long long>(getpid()));
}

// The text of a format in brackets that starts at `open`: its close must
// come before white space and before `limit`.  The position of the close,
// or npos.
size_t bracket_close(std::string_view text, size_t open, size_t limit, char close) {
    for (size_t q = open + 1; q < limit; ++q) {
        if (text[q] == close) return q;
        // White space ends the search, so "$[%s %d]" is malformed while "$[%s,%d]" is not.
        if (is_space(text[q])) return std::string::npos;
    }
    return std::string::npos;
}

std::string after_last_separator(std::string_view v, bool head) {
    // Both kinds of slash separate. "/a/b" gives the head "/a" and the tail "b"; "/b" gives an
    // empty head; a value without a separator is returned whole for either.
    size_t at = v.find_last_of("/\\");
    if (at == std::string_view::npos) return std::string(v);
    return std::string(head ? v.substr(0, at) : v.substr(at + 1));
}

std::string ascii_case(std::string_view v, bool upper) {
    std::string out(v);
    // Changes ASCII letters alone, so the bytes of a UTF-8 character are never altered.
    for (char& c : out) {
        if (upper && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (!upper && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string nth_word(std::string_view v, size_t n) {
    if (n == 0) return {};
    auto split = mk_argv(v, false);
    // Words count from 1. Number 0, a number past the last word and a value that cannot be split
    // all give empty text, not an error.
    if (!split || n > split->words.size()) return {};
    return split->words[n - 1];
}

// Text that goes into the line as exactly one word, inside double quotes
// or not: the double quotes hold blanks, separators and "~"; quote_value
// takes care of the quotes in the text.
void append_one_word(std::string& out, std::string_view text, bool in_double) {
    if (!in_double) out += '"';
    out += quote_value(text, '"', false);
    if (!in_double) out += '"';
}

// Appends the value of a reference; the places of its data join `ranges`.
void append_value(std::string& out, const VarRef& ref, bool in_double, DataRanges& ranges) {
    if (ref.words) {
        // Arguments stay apart here so that each data word gets its own quotes and range, while
        // plain words next to it can still be read as ordinary command text. Joining them first
        // would lose that border.
        for (size_t i = 0; i < ref.words->size(); ++i) {
            if (i > 0) out += ' ';
            const Word& w = (*ref.words)[i];
            // Taken before the word is written, so that the range covers the quotes
            // append_one_word adds.
            const size_t at = out.size();
            if (is_data(w)) {
                append_one_word(out, w, in_double);
                ranges.emplace_back(at, out.size());
            } else {
                out += quote_value(w, in_double ? '"' : 0, false);
            }
        }
        return;
    }
    const size_t at = out.size();
    if (ref.from_message) {
        append_one_word(out, ref.value, in_double);
        ranges.emplace_back(at, out.size());
    } else {
        out += quote_value(ref.value, in_double ? '"' : 0, false);
    }
}

bool any_data(const strvec& words, size_t from) {
    for (size_t i = from; i < words.size(); ++i)
        if (is_data(words[i])) return true;
    return false;
}

// Replaces each "~" word of the expanded text through the expand_path hook.
// The data ranges of the text move with the replacements made before them.
std::optional<std::string> expand_tildes(std::string text, DataRanges& ranges) {
    const VarHooks& h = var_hooks();
    if (!h.expand_path || text.find('~') == std::string::npos) return text;
    size_t next_range = 0;
    // Called just before a "~" word is replaced and once at the end. Since the last replacement
    // input and output advanced in step, so a range keeps its distance from the current position.
    // With ~ "a" and a replacement of "/h" in quotes, the range 2 to 5 is moved at the end, where
    // input stands at 5 and output at 8: it becomes 5 to 8.
    auto move_ranges = [&](size_t upto, size_t out_size, size_t in_pos) {
        // Ranges lie in quoted text, never inside a "~" word: every range
        // that begins before `upto` sits where the output stands now.
        for (; next_range < ranges.size() && ranges[next_range].first < upto; ++next_range) {
            const size_t shift_base = ranges[next_range].first;
            const size_t length = ranges[next_range].second - shift_base;
            ranges[next_range].first = out_size - (in_pos - shift_base);
            ranges[next_range].second = ranges[next_range].first + length;
        }
    };
    std::string out;
    out.reserve(text.size());
    char quote = 0;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
            out += c;
            ++i;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out += c;
            ++i;
            continue;
        }
        // The escaped character is copied along with its backslash, so an escaped "~" is not
        // expanded and an escaped quote does not open quoted text.
        if (c == '\\') {
            out.append(text, i, 2);
            i += 2;
            continue;
        }
        // A "~" counts only at the start of the text or after white space; "a~b" stays as it is.
        if (c != '~' || (i > 0 && !is_space(text[i - 1]))) {
            out += c;
            ++i;
            continue;
        }
        // The word stops before a slash: for "~/mail" the hook gets "~" alone, and "/mail" is
        // copied behind the quoted path, still part of the same word.
        size_t end = i + 1;
        while (end < text.size() && !is_space(text[end]) &&
               std::string_view("/\\;|'\"").find(text[end]) == std::string_view::npos)
            ++end;
        // Must come before the path is appended, while the distance between input and output is
        // still that of the text before this word.
        move_ranges(i, out.size(), i);
        const std::string word = text.substr(i, end - i);
        std::string error;
        std::optional<std::string> path = h.expand_path(word, error);
        if (!path) {
            print("%s: %s\n", word.c_str(), error.c_str());
            return std::nullopt;
        }
        append_one_word(out, *path, false);
        i = end;
    }
    move_ranges(std::string::npos, out.size(), text.size());
    return out;
}

}  // namespace

std::optional<VarRef> expand_variable(std::string_view text, size_t dollar) {
    const size_t len = text.size();
    size_t p = dollar + 1;
    // A "$" before white space stands for itself; the end is just behind it.
    if (p >= len || is_space(text[p])) return VarRef{"$", p, false, std::nullopt};

    bool test = false;
    bool braced = false;
    size_t limit = len;
    if (text[p] == '?') {
        test = true;
        ++p;
    }
    if (p < len && text[p] == '{') {
        braced = true;
        ++p;
        // Everything after this stays below `limit`, the first "}" after the opening brace, so no
        // form or modifier can read past it.
        limit = text.find('}', p);
        if (limit == std::string_view::npos) return malformed(text, dollar);
        if (p < limit && text[p] == '?') {
            // The test mark may stand before the brace or inside it, but "$?{?name}" has it twice.
            if (test) return malformed(text, dollar);
            test = true;
            ++p;
        }
    }
    if (p >= limit) return malformed(text, dollar);

    const FunctionFrame* frame = current_frame();
    Form form;
    std::optional<strvec> words;  // $* of arguments that hold data
    const char c = text[p];
    if (c == '#') {
        form.name = "#";
        // argv[0] is not counted, and outside a function the count is 0.
        form.value = std::to_string(frame && !frame->argv.empty() ? frame->argv.size() - 1 : 0);
        ++p;
    } else if (c == '*') {
        form.name = "*";
        form.value = frame ? frame->args_text : std::string();
        form.empty_is_unset = true;
        // Without data the joined args_text is enough. With data the separate words are carried
        // along as well, since the joined text no longer shows which of them is data.
        if (frame && any_data(frame->argv, 1)) {
            words.emplace(frame->argv.begin() + 1, frame->argv.end());
            form.from_message = true;
        }
        ++p;
    } else if (c == '$') {
        form.name = "$";
        form.value = pid_text();
        ++p;
        // The process id takes no modifier inside braces.
        if (braced && p != limit) return malformed(text, dollar);
    } else if (is_digit(c)) {
        size_t end = p;
        while (end < limit && is_digit(text[end])) ++end;
        // "$1abc" is refused rather than read as "$1" followed by text; "${1}abc" gives that.
        if (end < limit && (is_letter(text[end]) || text[end] == '_'))
            return malformed(text, dollar);
        form.name = std::string(text.substr(p, end - p));
        form.empty_is_unset = true;
        // Inside a function an argument that was not given is empty text, so "$5" vanishes
        // quietly. Outside one there is no value at all, and the reference is reported as not set.
        if (frame) {
            const size_t n = digits_value(form.name);
            form.value = n < frame->argv.size() ? std::string(frame->argv[n]) : std::string();
            form.from_message = n < frame->argv.size() && is_data(frame->argv[n]);
        }
        p = end;
    } else if (c == '%') {
        size_t end = p;
        // A ":" does not end the format, so this form takes no modifiers.
        while (end < limit && !is_space(text[end]) &&
               std::string_view("\\;|\"'$").find(text[end]) == std::string_view::npos)
            ++end;
        std::optional<Form> f = format_form(text.substr(p, end - p), false, test);
        if (!f) return std::nullopt;
        form = std::move(*f);
        p = end;
    } else if (c == '[' || c == '(') {
        const size_t close = bracket_close(text, p, limit, c == '[' ? ']' : ')');
        if (close == std::string_view::npos) return malformed(text, dollar);
        std::optional<Form> f = format_form(text.substr(p + 1, close - p - 1), c == '(', test);
        if (!f) return std::nullopt;
        form = std::move(*f);
        p = close + 1;
    } else if (is_name_char(c)) {
        const size_t end = name_end(text, p, limit);
        form.name = std::string(text.substr(p, end - p));
        form.value = var_lookup(form.name);
        form.from_message = form.value && var_holds_data(form.name);
        p = end;
    } else {
        return malformed(text, dollar);
    }

    const int debug = ov_engine().debug_level;
    if (debug > 3) debug_print("expanding (%s) ", form.name.c_str());

    std::optional<std::string>& value = form.value;
    // For positional, "$*" and format values empty means unset in a test; a named variable set to
    // empty text still tests "1".
    bool has_value = value && !(form.empty_is_unset && value->empty());
    // Modifiers: a test takes only the membership test.  A value a modifier
    // changed is one text: data as a whole when any of it was.
    if (p + 1 < limit && text[p] == ':') words.reset();
    while (p + 1 < limit && text[p] == ':') {
        const char m = text[p + 1];
        if (m == '(') {
            const size_t word_end = name_end(text, p + 2, limit);
            if (word_end == p + 2 || word_end >= limit || text[word_end] != ')')
                return malformed(text, dollar);
            const std::string_view word = text.substr(p + 2, word_end - p - 2);
            // The result is the word itself or empty text, and has_value follows the membership.
            // If the variable color holds "red,blue", "$color:(red)" gives "red" and
            // "$?color:(green)" gives "0".
            const bool found = value && word_in_list(word, *value, " \t,");
            if (value) value = found ? std::string(word) : std::string();
            has_value = found;
            p = word_end + 1;
            continue;
        }
        // The modifier is left unread: outside braces it is copied as plain text after the 0 or 1,
        // inside braces it makes the reference malformed.
        if (test) break;
        if (is_digit(m)) {
            size_t end = p + 1;
            while (end < limit && is_digit(text[end])) ++end;
            const size_t n = digits_value(text.substr(p + 1, end - p - 1));
            if (value) value = nth_word(*value, n);
            p = name_end(text, end, limit);
            continue;
        }
        // A colon before anything but a letter, digit or "(" is ordinary text after the reference.
        // An unknown letter is an error, so "$host:port" fails where "${host}:port" works.
        if (!is_letter(m)) break;
        if (m != 'h' && m != 't' && m != 'l' && m != 'u') {
            print_line(str_format(CATMSG(26926), m));
            return std::nullopt;
        }
        // An unset value passes through the modifiers untouched and is reported after the loop.
        if (value) {
            if (m == 'h' || m == 't')
                value = after_last_separator(*value, m == 'h');
            else
                value = ascii_case(*value, m == 'u');
        }
        // The rest of the name is skipped and only its first letter decides, so ":head" acts as
        // ":h".
        p = name_end(text, p + 1, limit);
    }
    // Whatever stands between the braces must have been used up; a remainder is an error, not
    // text.
    if (braced && p != limit) return malformed(text, dollar);

    VarRef ref;
    ref.end = braced ? limit + 1 : p;
    // A test yields only "0" or "1", which is never data, even when the variable holds some.
    ref.from_message = form.from_message && !test;
    if (!test) ref.words = std::move(words);
    if (test) {
        ref.value = has_value ? "1" : "0";
    } else if (!value) {
        if (debug > 3) debug_print("--> (%s)\n", "<not set>");
        print_line(str_format(CATMSG(26508), form.name.c_str()));
        return std::nullopt;
    } else {
        ref.value = std::move(*value);
    }
    if (debug > 3) debug_print("--> (%s)\n", ref.value.c_str());
    return ref;
}

std::optional<ExpandedPart> expand_part(std::string_view text, size_t from,
                                        const DataRanges* data) {
    ExpandedPart part;
    std::string& out = part.text;
    const size_t len = text.size();
    if (from > len) from = len;
    bool in_double = false;
    size_t i = from;
    // The data ranges of the text, followed as the copy passes them: a range
    // open since the output position `open_at` (npos: none is open).
    size_t next_data = 0;
    constexpr size_t none_open = std::string::npos;
    size_t open_at = none_open;
    // Opens a range when the copy enters it and closes it when the copy reaches its end, both at
    // the output's length at that time, because expansion changes lengths. If "$x" and a blank
    // precede a range at 3 and the value takes five characters, the range starts at 6 in the
    // output.
    auto follow_data = [&](size_t at) {
        if (!data) return;
        if (open_at != none_open && at >= (*data)[next_data].second) {
            part.data_ranges.emplace_back(open_at, out.size());
            open_at = none_open;
            ++next_data;
        }
        while (open_at == none_open && next_data < data->size() && (*data)[next_data].second <= at) ++next_data;
        if (open_at == none_open && next_data < data->size() && (*data)[next_data].first <= at &&
            at < len)
            open_at = out.size();
    };
    while (i < len) {
        follow_data(i);
        const char c = text[i];
        // Single quotes keep "$", ";" and "~" from being expanded. An unclosed quote protects the
        // text to its end.
        if (!in_double && c == '\'') {
            size_t close = text.find('\'', i + 1);
            size_t end = close == std::string_view::npos ? len : close + 1;
            out.append(text, i, end - i);
            i = end;
        } else if (!in_double && c == '\\') {
            // Outside double quotes the next character loses its meaning here, but the backslash
            // stays for the later split into words. At the end of the text append takes the one
            // character left, and `i` may pass `len`.
            out.append(text, i, 2);
            i += 2;
        } else if (c == '"') {
            in_double = !in_double;
            out += c;
            ++i;
        } else if (c == '$' && i + 1 < len) {
            std::optional<VarRef> ref = expand_variable(text, i);
            if (!ref) return std::nullopt;
            // Inside a data range the range marks it all already.
            DataRanges own;
            append_value(out, *ref, in_double, open_at != none_open ? own : part.data_ranges);
            i = ref->end;
        } else if (!in_double && c == ';') {
            // `stop` is a position in the input, not in the output. The text from the ";" on is
            // left unexpanded for the caller.
            part.stop = i;
            break;
        } else {
            out += c;
            ++i;
        }
    }
    // A range that reaches the end of the copied text is not closed inside the loop.
    if (open_at != none_open) {
        part.data_ranges.emplace_back(open_at, out.size());
        open_at = none_open;
    }
    // Runs after the variables are in. Message data already stands in double quotes by now, which
    // this pass copies untouched, so a "~" in it is not expanded.
    std::optional<std::string> tilded = expand_tildes(std::move(out), part.data_ranges);
    if (!tilded) return std::nullopt;
    part.text = std::move(*tilded);
    if (ov_engine().debug_level > 3) debug_print("expanded to: %s\n", part.text.c_str());
    return part;
}

bool expand_vars(std::string& text) {
    std::optional<ExpandedPart> part = expand_part(text, 0);
    if (!part) return false;
    // Puts the unexpanded rest back: with x set to 1, "echo $x; echo $y" becomes "echo 1; echo
    // $y". On failure `text` keeps its old content.
    if (part->stop != std::string::npos) part->text.append(text, part->stop, std::string::npos);
    text = std::move(part->text);
    return true;
}

std::optional<std::string> expand_vars_str(std::string_view text) {
    std::string copy(text);
    // Works on a copy, with the same stop at ";"; the empty optional means that the error has been
    // reported.
    if (!expand_vars(copy)) return std::nullopt;
    return copy;
}
