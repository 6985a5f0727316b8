/*
 * Turns the text of the variable file into description records, puts their defaults into
 * set_options and builds help texts from them. Loading runs in a fixed order: the text is parsed
 * without touching shared state, the new records replace the old ones, the defaults are applied in
 * file order, and only then is a parse defect or a missing version reported. A default line goes
 * through expand_var_default, which settles its conditions, and then apply_var_default, which acts
 * on the result. The records, the name index and the links of the latest help text live in one
 * state object, so a reload drops all three together.
 */
#include "shell/var_desc.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "general/strfmt.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/var_assign.h"
#include "shell/var_hooks.h"
#include "shell/vartab.h"

namespace {

constexpr const char program_name[] = "orvex";

// The index holds positions in infos, not pointers, so it stays right while the vector grows. When
// a name occurs twice the index keeps the first record; the later one is reached by its position
// only.
struct VarDescriptions {
    std::vector<VariableInfo> infos;
    std::unordered_map<std::string, size_t> index;
    std::vector<HelpLink> last_links;
};

VarDescriptions& descriptions() {
    return ov_state<VarDescriptions>();
}

struct FlagWord {
    const char* word;
    uint32_t bit;
};

// read_attributes compares whole words without regard to case, so "TTY" sets VAR_TTY but "ttys" is
// a bad word.
constexpr FlagWord flag_words[] = {
    {"tty", VAR_TTY},
    {"fullscreen", VAR_FULLSCREEN},
    {"gui", VAR_GUI},
    {"readonly", VAR_READONLY},
    {"boolean", VAR_BOOLEAN},
    {"string", VAR_STRING},
    {"multivalue", VAR_MULTIVALUE},
    {"numeric", VAR_NUMERIC},
    {"permanent", VAR_PERMANENT},
    {"vesk", VAR_VESK},
    {"singlevalue", VAR_SINGLEVALUE},
    {"admin", VAR_ADMIN},
    {"mac", VAR_MAC},
    {"mswindows", VAR_MSWINDOWS},
};

constexpr std::string_view gui_max_word = "gui_max=";
constexpr std::string_view blanks = " \t";

// Tests a prefix, not a word: what follows the prefix in s is left to the caller. An s shorter
// than the prefix fails before the comparison.
bool starts_nocase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && ci_strncmp(s, prefix, prefix.size()) == 0;
}

// The cast matters where char is signed: isspace is undefined for negative values, which bytes
// above 127 would give.
bool is_white(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Logical lines of a variable file, counting physical lines.
class LineReader {
public:
    // Keeps a view only, so the text must outlive the reader; next hands out copies.
    explicit LineReader(std::string_view text) : text_(text) {}

    std::optional<std::string> next() {
        std::string out;
        // Tells an empty logical line, which is returned, from the end of the text, which is not.
        // It also lets a text ending in a backslash still give what was collected.
        bool have = false;
        for (;;) {
            std::string_view phys;
            if (!physical(phys)) {
                if (have) return out;
                return std::nullopt;
            }
            // Tested on each physical line, so a "#" line in the middle of a continued line drops
            // out and the continuation goes on after it. Help lines are read the same way and
            // cannot begin with "#".
            if (!phys.empty() && phys[0] == '#') continue;
            while (!phys.empty() && is_white(phys.back())) phys.remove_suffix(1);
            out.append(phys);
            have = true;
            // Trailing white space is gone by now, so blanks after the backslash do not stop the
            // continuation. Overwriting the backslash also keeps an empty next line from finding
            // it again. "a\" followed by "b" gives "a b".
            if (!out.empty() && out.back() == '\\') {
                out.back() = ' ';
                continue;
            }
            return out;
        }
    }

    // The number of the physical line read last; for a continued line that is its last part.
    int line() const { return line_; }

private:
    // A newline at the very end opens no further line: "a\n" is one line, "a\nb" is two.
    bool physical(std::string_view& out) {
        if (pos_ >= text_.size()) return false;
        size_t nl = text_.find('\n', pos_);
        size_t end = nl == std::string_view::npos ? text_.size() : nl;
        out = text_.substr(pos_, end - pos_);
        pos_ = nl == std::string_view::npos ? text_.size() : nl + 1;
        ++line_;
        return true;
    }

    std::string_view text_;
    size_t pos_ = 0;
    int line_ = 0;
};

// Only the exact text "NULL" means no label; an empty line gives a label that is present but
// empty.
std::optional<std::string> label_of(const std::string& line) {
    if (line == "NULL") return std::nullopt;
    return line;
}

// Reads a label line and the help lines up to "%%".  False at the end of
// the text before the label.
bool read_help(LineReader& rd, VarHelp& help) {
    auto label = rd.next();
    if (!label) return false;
    help.label = label_of(*label);
    // The closing "%%" is consumed and not stored. A text that ends without it still counts as a
    // complete help, and a "--" in here is an ordinary help line.
    while (auto line = rd.next()) {
        if (*line == "%%") break;
        help.lines.push_back(std::move(*line));
    }
    return true;
}

bool version_matches(std::string_view text, std::string_view version,
                     std::string_view short_version) {
    size_t n = std::max(std::min(text.size(), version.size()), short_version.size());
    return text.substr(0, n) == version.substr(0, n);
}

// The attribute words of an entry; the first bad word is the defect.
std::optional<std::string> read_attributes(std::string_view line, VariableInfo& info) {
    // The sense is inverted: an empty optional means that every word was known. Bits set before a
    // bad word stay in info, but the parser then drops the entry.
    for (const std::string& word : vec_split(line, " \t,", true)) {
        if (starts_nocase(word, gui_max_word)) {
            info.gui_max = scan_int(std::string_view(word).substr(gui_max_word.size())).value;
            continue;
        }
        auto it = std::find_if(std::begin(flag_words), std::end(flag_words),
                               [&](const FlagWord& f) { return ci_strcmp(word, f.word) == 0; });
        if (it == std::end(flag_words)) return word;
        info.flags |= it->bit;
    }
    return std::nullopt;
}

// The number of choices: leading decimal digits, not zero.
std::optional<size_t> choice_count(std::string_view line) {
    line = skip_blanks(line);
    // Asks for a digit first, so a signed number such as "+2" is refused before it is scanned.
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) return std::nullopt;
    long n = scan_long(line);
    if (n <= 0) return std::nullopt;
    return static_cast<size_t>(n);
}

// On a terminal each help line keeps its own line. Elsewhere the newline between two lines becomes
// a blank when both begin with a non-blank character, so paragraphs can be wrapped anew while
// indented and empty lines keep their breaks: "a", "b", " c" becomes "a b", then " c". The last
// line always ends with a newline.
std::string join_help(const VarHelp& help) {
    const bool flow = !gui_on_terminal();
    std::string out;
    const strvec& lines = help.lines;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        out += line;
        bool joins = flow && !line.empty() && !is_white(line[0]);
        if (joins && i + 1 < lines.size()) {
            const std::string& next = lines[i + 1];
            joins = !next.empty() && !is_white(next[0]);
        }
        out += joins ? ' ' : '\n';
    }
    return out;
}

int category_number(std::string_view word) {
    if (word == "var") return 1;
    if (word == "ui") return 2;
    if (word == "cmd") return 3;
    return 0;
}

std::string help_for(const VariableInfo& info) {
    const bool gui = !gui_on_terminal();
    std::string text = str_format(CATMSG(27281), gui ? "" : "\n", info.name.c_str());
    text += join_help(info.help);
    if (info.flags & (VAR_MULTIVALUE | VAR_SINGLEVALUE)) {
        // Where both bits are set, the heading for single values is used.
        text += "\n";
        text += str_format((info.flags & VAR_SINGLEVALUE) ? CATMSG(27395) : CATMSG(27396),
                           info.name.c_str());
        for (const VarHelp& choice : info.choices) {
            text += "  ";
            text += choice.label.value_or("");
            text += ":\n    ";
            text += join_help(choice);
            text += "\n";
        }
    }
    // Links are marked last, on the assembled text, so their places count from the start of the
    // heading. Marking each part alone would give places relative to that part.
    MarkedHelp marked = mark_help_links(text);
    descriptions().last_links = std::move(marked.links);
    return std::move(marked.text);
}

// One item of a default line: a computed variable, optionally with "?" the
// text when true and ":" the text when false; any other item stands for
// itself up to a "?".  Nothing for a false test without a false text.
std::optional<std::string> resolve_default_item(std::string_view item) {
    size_t q = item.find('?');
    std::string_view name = item.substr(0, q);
    // No value means the item names no computed variable, and then anything from "?" on is
    // dropped: such an item "x?y" gives "x".
    std::optional<std::string> value = magic_var_value(name);
    if (!value) return std::string(name);
    std::optional<std::string_view> when_true, when_false;
    if (q != std::string_view::npos) {
        std::string_view rest = item.substr(q + 1);
        size_t c = rest.find(':');
        when_true = rest.substr(0, c);
        if (c != std::string_view::npos) when_false = rest.substr(c + 1);
    }
    // A value beginning with "0" is false; any other, even an empty one, is true. With is_gui
    // false, "is_gui?a:b" gives "b" and "is_gui?a" nothing; with is_gui true both give "a", and a
    // bare "is_gui" gives an empty text. Callers rely on the difference between nothing and empty.
    if (!value->empty() && (*value)[0] == '0') {
        if (!when_false) return std::nullopt;
        return std::string(*when_false);
    }
    return std::string(when_true.value_or(""));
}

}  // namespace

VarFileParse parse_var_file(std::string_view text, std::string_view version,
                            std::string_view short_version) {
    VarFileParse r;
    LineReader rd(text);
    // Moves the result out, so the caller must return at once. The entry being read has not been
    // pushed yet and is lost; the entries before it stay.
    auto fail = [&](int msg, std::string word = {}) {
        r.error = VarFileError{msg, rd.line(), std::move(word)};
        return std::move(r);
    };
    while (auto line = rd.next()) {
        // Once a version has matched, later version lines fall through to the test for "--" and
        // are ignored. Until then each one that fails is remembered for the report.
        if (!r.version_matched && starts_nocase(*line, "version")) {
            std::string_view v = skip_blanks(std::string_view(*line).substr(7));
            if (version_matches(v, version, short_version))
                r.version_matched = true;
            else
                r.seen_versions.emplace_back(v);
            continue;
        }
        if (*line != "--") continue;

        VarFileEntry entry;
        VariableInfo& info = entry.info;
        auto name = rd.next();
        if (!name) return fail(27275);
        info.name = std::move(*name);
        auto attributes = rd.next();
        if (!attributes) return fail(27263);
        if (auto bad = read_attributes(*attributes, info)) return fail(27264, std::move(*bad));
        // The flags must be known before this point, because they decide which lines follow.
        // Reading a default line for a readonly variable would swallow its label and shift
        // everything after it.
        if (!(info.flags & VAR_READONLY)) {
            auto def = rd.next();
            if (!def) return fail(27265);
            entry.default_line = std::move(*def);
            entry.default_line_no = rd.line();
        }
        // A text that ends among the choices is no defect: the entry is kept with the choices read
        // so far and without a help text.
        bool complete = true;
        if (info.flags & (VAR_MULTIVALUE | VAR_SINGLEVALUE)) {
            auto count_line = rd.next();
            std::optional<size_t> n = count_line ? choice_count(*count_line) : std::nullopt;
            if (!n) return fail(27269);
            // The choices are read as they come: a count larger than the
            // file allocates nothing.
            for (size_t i = 0; i < *n; ++i) {
                VarHelp choice;
                if (!read_help(rd, choice)) {
                    complete = false;
                    break;
                }
                info.choices.push_back(std::move(choice));
            }
        }
        if (complete) read_help(rd, info.help);
        r.entries.push_back(std::move(entry));
    }
    return r;
}

std::string expand_var_default(std::string_view line, uint32_t flags) {
    std::string out;
    // The star and the blanks after it are copied unchanged, because apply_var_default looks for
    // the star in the expanded text.
    if (!line.empty() && line[0] == '*') {
        size_t n = line.find_first_not_of(blanks, 1);
        if (n == std::string_view::npos) n = line.size();
        out.append(line.substr(0, n));
        line.remove_prefix(n);
    }
    const bool boolean = flags & VAR_BOOLEAN;
    const bool multi = flags & VAR_MULTIVALUE;
    bool first = true;
    // The first pass runs even for an empty line, so a boolean variable gets its word in that case
    // too.
    while (!line.empty() || first) {
        size_t end;
        // A boolean's first item ends at a blank, which leaves the rest of the line as a separate
        // value. Multivalue lines are cut at blanks and commas; otherwise the whole rest is one
        // item, blanks included.
        if (boolean && first)
            end = line.find_first_of(blanks);
        else if (multi)
            end = line.find_first_of(" \t,");
        else
            end = std::string_view::npos;
        std::string_view item = line.substr(0, end);
        std::string sep = end == std::string_view::npos ? "" : std::string(1, line[end]);
        line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);

        if (first) {
            first = false;
            // Kept as written, since apply_var_default takes this word as the order to leave the
            // variable alone.
            if (starts_nocase(item, "none")) {
                out.append(item);
            } else {
                std::optional<std::string> r = resolve_default_item(item);
                // A boolean's first item is reduced to a truth word: nothing becomes "false" and
                // an empty text "true". A text that itself names a computed variable is replaced
                // by that variable's truth; any other text stays, for apply_var_default to judge.
                if (boolean) {
                    if (!r)
                        r = "false";
                    else if (r->empty())
                        r = "true";
                    else if (auto v = magic_var_value(*r))
                        r = (!v->empty() && (*v)[0] == '0') ? "false" : "true";
                }
                if (r) out += *r;
            }
            out += sep;
            continue;
        }
        std::optional<std::string> r = resolve_default_item(item);
        // Later items vanish together with their separator, whereas the first item's separator is
        // always written. With is_gui false, the multivalue line "a,is_gui?b,d" gives "a,d"; with
        // it true, "a,b,d". The empty item in "a, b" goes the same way and leaves "a,b".
        if (r && !r->empty()) out += *r + sep;
    }
    return out;
}

bool apply_var_default(VariableInfo& info, std::string_view default_line, std::string_view file,
                       int line) {
    const std::string expanded = expand_var_default(default_line, info.flags);
    std::string_view text = expanded;
    bool star = false;
    if (!text.empty() && text[0] == '*') {
        star = true;
        text = skip_blanks(text.substr(1));
    }
    // Returns before a default is stored, so the record has none and the variable is not touched.
    if (starts_nocase(text, "none")) return true;
    const uint32_t flags = info.flags;
    const bool boolean = flags & VAR_BOOLEAN;
    if (boolean) {
        // Only the word is cut off; what follows is the value for a boolean that can also hold
        // one, so "true 5" goes on with "5". A false boolean ends here, neither set nor given a
        // stored default.
        if (starts_nocase(text, "true")) {
            text = skip_blanks(text.substr(4));
        } else if (starts_nocase(text, "false")) {
            return true;
        } else {
            const std::string f(file), t(text);
            error_message(MSG_FATAL, "%s: line %d, bad boolean: %s", f.c_str(), line, t.c_str());
            return false;
        }
    }
    const std::string& name = info.name;
    // A plain boolean stores no default text and is set by its bare name below.
    const bool stores = (flags & (VAR_STRING | VAR_MULTIVALUE | VAR_NUMERIC | VAR_SINGLEVALUE)) ||
                        (boolean && (flags & VAR_PERMANENT));
    std::optional<std::string> def;
    if (stores) {
        // Without a text of its own, or with a star in its place, the default is the value the
        // variable has now, if it has one.
        if (text.empty() || text[0] == '*') {
            if (const char* current = get_var(name)) def = current;
        } else {
            def = std::string(text);
        }
        info.default_value = def;
    }
    // A starred default gives way to a value that exists already. For a numeric variable with "*
    // 10" and 5 in the environment, 5 is entered into set_options while default_value still
    // becomes "10"; without any value, 10 is entered by the code below.
    if (star) {
        if (const char* current = get_var(name)) {
            if (find_option(OptionListId::set_options, name)) return true;
            // The environment's value becomes the variable's.
            std::string value = current;
            // The copy is taken first because the text from get_var is valid only until the
            // variable is next set, which the assignments here do.
            if (value.empty())
                (void)option_assign(OptionListId::set_options, {name});
            else
                (void)option_assign(OptionListId::set_options, {name, "=", value});
            return true;
        }
    }
    if (def)
        (void)option_assign(OptionListId::set_options, {name, "=", *def});
    else
        (void)option_assign(OptionListId::set_options, {name});
    return true;
}

int load_var_descriptions(const std::string& given) {
    if (given.empty()) return -3;
    const bool tty = !(ov_engine().engine_flags & EF_NOT_TTY);
    std::string path = given;
    if (const VarHooks& h = var_hooks(); h.expand_path) {
        std::string error;
        std::optional<std::string> expanded = h.expand_path(given, error);
        if (!expanded) {
            if (tty) error_message(MSG_SYS_FATAL, "%s: %s", given.c_str(), error.c_str());
            return -1;
        }
        path = std::move(*expanded);
    }
    struct stat sb {};
    // Asked before opening, because on some platforms a directory opens as a stream and fails only
    // when read.
    if (stat(path.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode)) {
        if (tty) error_message(MSG_FATAL, CATMSG(26641), path.c_str());
        return -2;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (tty) error_message(MSG_SYS_FATAL, CATMSG(26897), path.c_str());
        return -1;
    }
    std::ostringstream content;
    content << in.rdbuf();
    VarFileParse parsed = parse_var_file(content.str(), version_text(true), version_text(false));

    // The old records go only now that the new file has been read, so the early returns above
    // leave them in use.
    VarDescriptions& d = descriptions();
    d.infos.clear();
    d.index.clear();
    d.last_links.clear();
    d.infos.reserve(parsed.entries.size());
    for (VarFileEntry& e : parsed.entries) {
        // The index entry comes first: it needs the size before the push and the name before it is
        // moved away.
        d.index.try_emplace(e.info.name, d.infos.size());
        d.infos.push_back(std::move(e.info));
    }
    // Runs after the whole table is built, so a lookup by name during an assignment finds later
    // entries too. Both vectors were filled one for one, so i means the same entry in each; only
    // the info part of parsed.entries has been moved out.
    for (size_t i = 0; i < parsed.entries.size(); ++i) {
        const VarFileEntry& e = parsed.entries[i];
        if (!e.default_line) continue;
        if (!apply_var_default(d.infos[i], *e.default_line, path, e.default_line_no)) return -1;
    }
    // Reported after the defaults, so the entries ahead of the defect have already taken effect.
    if (parsed.error) {
        const VarFileError& err = *parsed.error;
        // Only 27264 takes the offending word as a third argument; the others take the path and
        // the line.
        switch (err.msg) {
            case 27264:
                error_message(MSG_FATAL, CATMSG(27264), path.c_str(), err.line, err.word.c_str());
                break;
            case 27263:
                error_message(MSG_FATAL, CATMSG(27263), path.c_str(), err.line);
                break;
            case 27265:
                error_message(MSG_FATAL, CATMSG(27265), path.c_str(), err.line);
                break;
            case 27269:
                error_message(MSG_FATAL, CATMSG(27269), path.c_str(), err.line);
                break;
            default:
                error_message(MSG_FATAL, CATMSG(27275), path.c_str(), err.line);
                break;
        }
        return -1;
    }
    // Checked last, so a wrong version still leaves the descriptions and defaults in place
    // although the result is -1.
    if (!parsed.version_matched) {
        if (!parsed.seen_versions.empty()) {
            error_message(MSG_ERROR, CATMSG(27276), vec_join(parsed.seen_versions, ", ").c_str(),
                          version_text(true));
        } else {
            error_message(MSG_ERROR, CATMSG(27277));
        }
        return -1;
    }
    return 0;
}

VariableInfo* find_var_info(std::string_view name) {
    VarDescriptions& d = descriptions();
    auto it = d.index.find(std::string(name));
    return it == d.index.end() ? nullptr : &d.infos[it->second];
}

const std::vector<VariableInfo>& var_descriptions() {
    return descriptions().infos;
}

std::optional<std::string> print_var_help(size_t index) {
    const VarDescriptions& d = descriptions();
    if (index >= d.infos.size()) return std::nullopt;
    return help_for(d.infos[index]);
}

std::string print_var_help(std::string_view name) {
    if (const VariableInfo* info = find_var_info(name)) return help_for(*info);
    // The copy supplies the terminating null that the format needs and a view does not promise.
    const std::string n(name);
    return str_format(CATMSG(27279), n.c_str(), program_name);
}

MarkedHelp mark_help_links(std::string_view text) {
    MarkedHelp m;
    m.text.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // compare stops at the end of the text, so a single "~" in last place is copied as an
        // ordinary character.
        if (text.compare(i, 2, "~#") != 0) {
            m.text += text[i++];
            continue;
        }
        i += 2;
        size_t close = text.find("#~", i);
        std::string_view inside =
            text.substr(i, close == std::string_view::npos ? close : close - i);
        // For "see ~#set~cmd#~ now" the inside is "set~cmd", cut at 3 with category 3. "set" is
        // appended at 4, the link runs from 4 up to but not including 7, and the text becomes "see
        // set now".
        HelpCategory cat = help_category(inside);
        size_t start = m.text.size();
        m.text.append(inside.substr(0, cat.cut));
        // Past the limit the marks are still removed and the text kept; only the link's place is
        // not recorded.
        if (m.links.size() < help_link_max)
            m.links.push_back(HelpLink{start, m.text.size(), cat.category});
        i = close == std::string_view::npos ? text.size() : close + 2;
    }
    return m;
}

HelpCategory help_category(std::string_view link_text) {
    size_t tilde = link_text.find('~');
    if (tilde == std::string_view::npos) return HelpCategory{0, link_text.size()};
    // Everything after the first "~" must be the category word exactly: "a~b~cmd" is cut at 1 and
    // gives category 0.
    return HelpCategory{category_number(link_text.substr(tilde + 1)), tilde};
}

const std::vector<HelpLink>& var_help_links() {
    return descriptions().last_links;
}
