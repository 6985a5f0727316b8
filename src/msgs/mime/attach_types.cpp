/*
 * Keeps the table of attachment types, coders, aliases and file extensions: reads it from keyword
 * lines, answers lookups, lists it and writes it back in the same line format. A file is cut into
 * logical lines, and apply_line hands each one to the step for its keyword, which changes the
 * shared table in place. Users go through attach_types(), which loads the table at first need,
 * while the loading code works on raw_config(). Program texts are split into flags and a command
 * when they are defined, but judged later, when an entry is listed, saved or checked.
 */
#include "msgs/mime/attach_types.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "general/callback.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "general/strvec.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/mime_params.h"
#include "msgs/mime/mime_types.h"
#include "msgs/mime/part_class.h"
#include "shell/argv.h"
#include "shell/ask.h"
#include "shell/engine_state.h"
#include "shell/glob_expand.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/pager.h"
#include "shell/paths.h"

namespace {

struct AttachTypesState {
    AttachTypes config;
};

// The table as it stands, loaded or not. Loading code must use this one: loaded is set at the end
// of a reload, so attach_types() called during it would start the reload again.
AttachTypes& raw_config() {
    return ov_state<AttachTypesState>().config;
}

bool begins_ci(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && ci_equal(text.substr(0, prefix.size()), prefix);
}

// The notices of redefinitions are wanted when the variable warning is set
// empty or names "attach".
bool warn_attach() {
    const char* w = get_var("warning");
    return w && (!*w || word_in_list("attach", w, " \t,"));
}

// The pointer goes into the vector, so it holds until an entry is added to that list or the table
// is reset.
attach_type_entry* find_entry(std::vector<attach_type_entry>& list, std::string_view name) {
    for (attach_type_entry& e : list)
        if (ci_equal(e.name, name)) return &e;
    return nullptr;
}

std::pair<std::string, std::string>* find_pair(
    std::vector<std::pair<std::string, std::string>>& list, std::string_view name) {
    for (auto& p : list)
        if (ci_equal(p.first, name)) return &p;
    return nullptr;
}

// Follows one step: the target of an alias is not looked up as an alias again. A name without an
// alias comes back unchanged.
std::string alias_in(const AttachTypes& c, std::string_view name) {
    for (const auto& p : c.aliases)
        if (ci_equal(p.first, name)) return p.second;
    return std::string(name);
}

// Makes an entry without programs when there is none, so an ENCODE or BITMAP line may stand before
// its TYPE line. The reference lasts until the next entry is added.
attach_type_entry& entry_for(std::vector<attach_type_entry>& list, std::string_view name) {
    if (attach_type_entry* e = find_entry(list, name)) return *e;
    attach_type_entry& e = list.emplace_back();
    e.name = name;
    return e;
}

// Needs at least four words: the keyword, the name and two programs. Redefining an entry replaces
// its programs and description but keeps its default encoding and bitmap. From the words TYPE,
// text/html, "web %s" and None, the viewer "web %s" lands in write_program and read_program stays
// unset.
void define(AttachTypes& c, bool is_code, const strvec& w) {
    std::vector<attach_type_entry>& list = is_code ? c.codes : c.types;
    // Aliases apply to types alone; a coder keeps the name it was given.
    const std::string name = is_code ? std::string(w[1]) : alias_in(c, w[1]);
    attach_type_entry* e = find_entry(list, name);
    if (e) {
        // An entry that an ENCODE or BITMAP line made has no program yet, so defining it now is
        // not announced as a redefinition.
        if (e->read_program && warn_attach()) {
            print("%s", str_format(CATMSG(23602), e->name.c_str(),
                                   is_code ? CATMSG(23604) : CATMSG(23603))
                            .c_str());
        }
    } else {
        e = &list.emplace_back();
        e->name = name;
    }
    // TYPE: viewer, then the second program; CODE: encoder, then decoder.
    std::optional<program_spec> first = parse_program_text(w[2]);
    std::optional<program_spec> second = parse_program_text(w[3]);
    if (is_code) {
        e->read_program = std::move(first);
        e->write_program = std::move(second);
    } else {
        e->write_program = std::move(first);
        e->read_program = std::move(second);
    }
    e->description = w.size() > 4 ? std::string(w[4]) : std::string();
    // An encoding set by an earlier ENCODE line is kept. Otherwise one is derived from the type
    // name, with "none" standing in when the derivation gives nothing.
    if (!is_code && e->default_encoding.empty()) {
        const std::string enc = default_encoding_for_type(e->name);
        e->default_encoding = enc.empty() ? "none" : enc;
    }
}

void define_alias(AttachTypes& c, const std::string& name, const std::string& target) {
    if (auto* p = find_pair(c.aliases, name))
        p->second = target;
    else
        c.aliases.emplace_back(name, target);
    // Lookups of types resolve aliases first, so from now on a type of this name is hidden behind
    // the alias target; the user is told.
    if (find_entry(c.types, name))
        print("%s", str_format(CATMSG(24314), name.c_str(), target.c_str(), name.c_str()).c_str());
}

void define_bitmap(AttachTypes& c, const std::string& type, const std::string& file) {
    attach_type_entry& e = entry_for(c.types, alias_in(c, type));
    const std::string& lib = init_state().library_dir;
    ExpandedPath p = expand_dir_file(lib, file, IfMissing::error);
    // When the expansion fails the name is kept as written, so the entry still has its bitmap
    // setting.
    e.bitmap = p.kind == PathKind::error ? file : p.text;
}

// Applies one logical line to the table. A line that cannot be split, has too few words or begins
// with an unknown keyword changes nothing. The word counts below include the keyword itself.
void apply_line(AttachTypes& c, std::string_view line) {
    std::optional<SplitResult> split = mk_argv(line, false);
    if (!split || split->words.empty()) return;
    strvec w = std::move(split->words);
    vec_unquote(w);
    const std::string& key = w[0];
    const size_t n = w.size();
    if (ci_equal(key, "PATH") && n >= 2) {
        // The directories may hold ";" and blanks: the rest of the line is
        // the one word.
        std::string_view rest = trim_leading_space(line);
        // Drops the keyword and the blanks after it, working on the raw line rather than on the
        // split words.
        rest = trim_leading_space(rest.substr(std::min(rest.size(), rest.find_first_of(" \t"))));
        std::string dir(trim_trailing_space(rest));
        if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"')
            dir = dir.substr(1, dir.size() - 2);
        // A directory the path already holds (the default, when a saved
        // file is read back) is not added twice.
        for (const std::string& d : vec_split(dir, ";", true)) {
            // Split again for each directory because the path grows in the loop, so a repeat
            // within one line is caught too: "/a;/lib/bin;/a" added to "/lib/bin" gives
            // "/lib/bin;/a".
            const strvec have = vec_split(c.search_path, ";", true);
            if (std::find(have.begin(), have.end(), d) == have.end())
                c.search_path = join_search_paths(c.search_path, d);
        }
    } else if (ci_equal(key, "TYPE") && n >= 4) {
        define(c, false, w);
    } else if (ci_equal(key, "CODE") && n >= 4) {
        define(c, true, w);
    } else if (ci_equal(key, "ALIAS") && n >= 3) {
        define_alias(c, w[1], w[2]);
    } else if (ci_equal(key, "ENCODE") && n >= 3) {
        entry_for(c.types, alias_in(c, w[1])).default_encoding = w[2];
    } else if (ci_equal(key, "BITMAP") && n >= 3) {
        define_bitmap(c, w[1], w[2]);
    } else if (ci_equal(key, "WINTYPE") && n >= 3) {
        // Just an exact repeat of the pair is dropped. One type may have several extensions and
        // one extension several types; the lookups take the first match, so the order of the lines
        // matters.
        const bool known = std::any_of(c.wintypes.begin(), c.wintypes.end(), [&](const auto& p) {
            return p.first == w[1] && p.second == w[2];
        });
        if (!known) c.wintypes.emplace_back(w[1], w[2]);
        if (ov_engine().debug_level)
            debug_print("%s maps %s to %s\n", "WINTYPE", w[1].c_str(), w[2].c_str());
    }
}

// Fills in just what is empty, so it can run after each file without touching what was defined.
// The alias lets "text" find the "text/plain" entry.
void apply_defaults(AttachTypes& c) {
    if (c.types.empty()) {
        attach_type_entry& e = c.types.emplace_back();
        e.name = "text/plain";
        e.default_encoding = "None";
    }
    if (c.aliases.empty()) c.aliases.emplace_back("text", "text/plain");
}

// Logical lines: a backslash at the end of a line joins the next one, and a
// line beginning with "#" is a comment.
template <typename Each>
void each_logical_line(FILE* f, Each&& each) {
    std::string line;
    std::string logical;
    int c = 0;
    bool more = true;
    while (more) {
        line.clear();
        while ((c = std::fgetc(f)) != EOF && c != '\n') line += static_cast<char>(c);
        more = c != EOF;
        // After a final newline the last read gives an empty line at the end of the file, which is
        // not a line of its own. A last line without a newline is still handled.
        if (!more && line.empty()) break;
        // The carriage return goes before the backslash test, so continuation also works in files
        // with CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A "#" counts at the start of a logical line; in a continuation it is ordinary text. The
        // comment is skipped before the backslash test, so a comment ending in a backslash does
        // not swallow the next line.
        if (logical.empty() && !line.empty() && line.front() == '#') continue;
        if (!line.empty() && line.back() == '\\') {
            line.pop_back();
            logical += line;
            // The blank keeps the last word of this line apart from the first word of the next.
            logical += ' ';
            continue;
        }
        logical += line;
        each(std::string_view(logical));
        logical.clear();
    }
    // Delivers what was gathered when the file ends right after a continued line.
    if (!logical.empty()) each(std::string_view(logical));
}

void announce_load() {
    (void)call_callbacks("", CB_ATTACH_TYPES, 0, nullptr);
}

// Columns of names: as many across as fit in 80 characters, at most 8.
std::string in_columns(const std::vector<std::string>& names) {
    if (names.empty()) return {};
    size_t width = 0;
    for (const std::string& n : names) width = std::max(width, n.size());
    width += 2;
    // A longest name of 10 characters gives width 12 and 80 / 12 = 6 columns. A name of 79 or more
    // makes the quotient 0, which is raised to 1.
    const size_t across = std::clamp<size_t>(80 / width, 1, 8);
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        const bool last = (i + 1) % across == 0 || i + 1 == names.size();
        out += names[i];
        if (last)
            out += '\n';
        else
            out.append(width - names[i].size(), ' ');
    }
    return out;
}

// A text longer than the width is kept whole, never cut.
std::string padded(const std::string& text, size_t width) {
    std::string out = text;
    if (out.size() < width) out.append(width - out.size(), ' ');
    return out;
}

// A program that is not set is passed over, since check_program_spec would report it as an error.
// The entry is not const because the check stores its verdict in the program.
bool programs_usable(attach_type_entry& e, bool is_code, std::string* why) {
    for (std::optional<program_spec>* p : {&e.read_program, &e.write_program}) {
        if (!*p) continue;
        if (std::optional<std::string> err = check_program_spec(*p, is_code)) {
            if (why) *why = *err;
            return false;
        }
    }
    return true;
}

// Whether a text can be written in a file line so that it reads back as it
// is: no quote, backslash or control character but a tab.
bool writable_text(std::string_view text) {
    for (char c : text) {
        // Without the cast, bytes above 0x7f could be negative where char is signed, and accented
        // text would be refused as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || (u < 0x20 && c != '\t') || u == 0x7f) return false;
    }
    return true;
}

// The name is written without quotes, so a blank in it would split it into two words when read
// back.
bool writable(const attach_type_entry& e) {
    for (const std::optional<program_spec>* p : {&e.read_program, &e.write_program})
        if (*p && !writable_text((*p)->command)) return false;
    return writable_text(e.name) && writable_text(e.description) &&
           writable_text(e.default_encoding) && writable_text(e.bitmap) &&
           e.name.find_first_of(" \t") == std::string::npos;
}

void to_listing_pager(const std::string& text) {
    std::unique_ptr<Pager> pager = pager_start(PAGER_LISTING);
    pager_write(*pager, text);
    (void)pager_end(std::move(pager));
}

}  // namespace

std::optional<program_spec> parse_program_text(std::string_view text) {
    text = trim_trailing_space(trim_leading_space(text));
    // The word "none" in either case and an empty text both mean that there is no program, which
    // differs from a program with an empty command.
    if (text.empty() || ci_equal(text, "none")) return std::nullopt;
    program_spec p;
    // Takes one leading mark, a bar or a colon, not both. "| fmt %s |" gives input_pipe,
    // output_pipe, has_file and the command "fmt %s".
    if (text.front() == '|' || text.front() == ':') {
        (text.front() == '|' ? p.input_pipe : p.internal) = true;
        text.remove_prefix(1);
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
    }
    while (!text.empty() && std::strchr(" \t\r\n", text.back())) text.remove_suffix(1);
    // The leading bar is already gone, so a text of one bar sets input_pipe alone.
    if (!text.empty() && text.back() == '|') {
        p.output_pipe = true;
        text.remove_suffix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    }
    p.command = text;
    // Stops one short of the end so that text[i + 1] exists. In "%%s" the pair "%%" is skipped
    // whole, so the "s" does not count as a file mark.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (text[i + 1] == 's') p.has_file = true;
        ++i;  // "%%" and every other sequence are passed over whole
    }
    return p;
}

// Writes a form that parse_program_text reads back: None stands for no program, and the marks go
// back around the command inside the quotes.
std::string program_text(const std::optional<program_spec>& prog) {
    if (!prog) return "None";
    std::string out = "\"";
    if (prog->input_pipe) out += '|';
    if (prog->internal) out += ':';
    out += prog->command;
    if (prog->output_pipe) out += '|';
    out += '"';
    return out;
}

// Loads the table on first use. A later reload empties it in place, so pointers to entries must
// not be kept across one.
AttachTypes& attach_types() {
    AttachTypes& c = raw_config();
    if (!c.loaded) reload_attach_types();
    return c;
}

// Builds the table anew. The main file is read first and the files named by the attach_types
// variable after it, so their definitions replace earlier ones of the same name.
void reload_attach_types() {
    AttachTypes& c = raw_config();
    c = AttachTypes{};
    const std::string& lib = init_state().library_dir;
    const std::string default_path = lib + "/bin";
    strvec files;
    if (!init_state().attach_types_path.empty())
        files.push_back(init_state().attach_types_path);
    else if (!lib.empty())
        files.push_back(lib + "/attach.typ");
    bool ok = true;
    if (const char* more = get_var("attach_types"); more && *more) {
        strvec words = vec_split(more, " \t\n,", true);
        // Several words become one brace pattern: "a.typ b.typ" turns into "{a.typ,b.typ}". A
        // single word is expanded as it is.
        const std::string pattern = words.size() == 1 ? words[0] : "{" + vec_join(words, ",") + "}";
        if (std::optional<strvec> names = glob_expand(pattern)) {
            files.insert(files.end(), names->begin(), names->end());
        } else {
            error_message(MSG_SYS_ERROR, CATMSG(23618), pattern.c_str());
            ok = false;
        }
    }
    // Set before the files are read, so that their PATH lines add to the default directory instead
    // of replacing it.
    if (c.search_path.empty()) c.search_path = default_path;
    // A file that cannot be opened does not stop the others, and load_attach_types still fills in
    // the defaults for it.
    for (const std::string& f : files) (void)load_attach_types(f);
    if (files.empty()) apply_defaults(c);
    // The path is unchanged when no PATH line added a directory; then the directories of the
    // environment are appended. After a failed expansion this is left out.
    if (ok && c.search_path == default_path)
        if (const char* env = std::getenv("PATH"); env && *env)
            c.search_path = join_search_paths(c.search_path, env);
    // Set before the announcement, so a callback that calls attach_types() gets this table and
    // does not start another load.
    c.loaded = true;
    announce_load();
}

void apply_attach_types_line(std::string_view line) {
    // Going through attach_types() loads the files first; applied to an unloaded table, the line
    // would be wiped by the load that follows.
    apply_line(attach_types(), line);
    announce_load();
}

// Empties the table down to the default search path. Marking it loaded keeps the next
// attach_types() from reading the files again. No callbacks run here; attach_types_changed does
// that.
void clear_attach_types() {
    AttachTypes& c = raw_config();
    c = AttachTypes{};
    c.search_path = init_state().library_dir + "/bin";
    c.loaded = true;
}

void attach_types_changed() {
    announce_load();
}

// Adds the file's lines to the table without emptying it first. Returns false when the file cannot
// be opened or is a directory, though the defaults are applied in that case too.
bool load_attach_types(std::string_view path) {
    AttachTypes& c = raw_config();
    FILE* f = std::fopen(std::string(path).c_str(), "rb");
    struct stat st {};
    // Opening a directory for reading can succeed, so the kind of file is tested on the open
    // handle.
    if (f && (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode))) {
        std::fclose(f);
        f = nullptr;
    }
    if (f) {
        each_logical_line(f, [&](std::string_view line) { apply_line(c, line); });
        std::fclose(f);
    }
    apply_defaults(c);
    return f != nullptr;
}

std::string type_alias_target(std::string_view name) {
    return alias_in(attach_types(), name);
}

// Finds an entry by name, or by the part's encoding or data type when the name is empty. A
// negative kind reloads the table and finds nothing. The exact name is tried first, then the name
// without its "x-" prefix, then, for types, the MIME name it stands for. The pointer goes into the
// table and is lost on a reload.
attach_type_entry* lookup_attach_type(int kind, const attach_rec* part, std::string_view name) {
    if (kind < 0) {
        reload_attach_types();
        return nullptr;
    }
    AttachTypes& c = attach_types();
    std::string wanted;
    if (!name.empty())
        wanted = name;
    else if (part)
        wanted = kind == ATTACH_CODE ? part->encoding.str() : part->data_type.str();
    else
        return nullptr;
    // A "?" is a request to show the offered names, not a name; in the engine states tested here
    // nothing is shown.
    if (wanted == "?") {
        const uint32_t f = ov_engine().engine_flags;
        if (!(f & (EF_NOT_TTY | EF_NO_REFRESH | EF_STARTUP))) list_attach_types(kind, true, true);
        return nullptr;
    }
    std::vector<attach_type_entry>& list = kind == ATTACH_CODE ? c.codes : c.types;
    if (kind == ATTACH_TYPE) wanted = type_alias_target(wanted);
    if (attach_type_entry* e = find_entry(list, wanted)) return e;
    // The longer prefix comes first and the loop ends after the first one that fits, so "x-ov-foo"
    // is looked up as "foo" and never as "ov-foo".
    for (std::string_view prefix : {"x-ov-", "x-"}) {
        if (begins_ci(wanted, prefix)) {
            if (attach_type_entry* e =
                    find_entry(list, std::string_view(wanted).substr(prefix.size())))
                return e;
            break;
        }
    }
    if (kind == ATTACH_TYPE) {
        const int code = mime_type_for_attach_type(wanted);
        // Codes up to MIME_EXTENDED are not used for a lookup by name.
        if (code > MIME_EXTENDED) return find_entry(list, mime_type_names[code]);
    }
    return nullptr;
}

// Judges a program and remembers the result in check_state: 2 or 1 for a usable coder or viewer,
// the negative for a refused one, whose message is kept in error. Returns nothing when the program
// is usable, else the reason. A program that is not set is an error.
std::optional<std::string> check_program_spec(std::optional<program_spec>& prog, bool is_code) {
    if (!prog) return std::string(CATMSG(23587));
    program_spec& p = *prog;
    // A coder and a viewer are judged by different rules; a program judged
    // for the other use is judged again.
    const int judged = is_code ? 2 : 1;
    // Matches just a verdict for the same use, so a coder verdict is not taken for a viewer.
    if (p.check_state == judged) return std::nullopt;
    if (p.check_state == -judged) return p.error;
    const char* why = nullptr;
    // A coder either names its file with "%s" and pipes at most one way, or names no file and
    // pipes both ways; it may not be internal. So "|gunzip|" and "gunzip %s |" pass, and "|gunzip"
    // does not.
    if (is_code) {
        if (p.has_file && p.input_pipe && p.output_pipe)
            why = CATMSG(23588);
        else if (!p.has_file && !(p.input_pipe && p.output_pipe))
            why = CATMSG(23589);
        else if (p.internal)
            why = CATMSG(23590);
        else if (!p.has_file && !p.input_pipe)
            why = CATMSG(23591);
    } else if (p.has_file && p.input_pipe) {
        // A viewer gets its data by file or by pipe, not both, and may not pipe its output back:
        // "|cat %s" is refused.
        why = CATMSG(23588);
    } else if (p.output_pipe) {
        why = CATMSG(23592);
    }
    if (!why) {
        p.check_state = judged;
        return std::nullopt;
    }
    p.check_state = -judged;
    p.error = str_format(why);
    return p.error;
}

// Gives either columns of names or full entries in the style of the file lines. offered_only
// matters for names alone; entries with an unusable program are left out of the full form.
std::string attach_types_listing(int kind, bool names_only, bool offered_only) {
    AttachTypes& c = attach_types();
    const bool is_code = kind == ATTACH_CODE;
    std::vector<attach_type_entry>& list = is_code ? c.codes : c.types;
    if (names_only) {
        std::vector<std::string> names;
        if (offered_only)
            names = is_code ? offered_encoding_names() : offered_type_names();
        else
            for (const attach_type_entry& e : list) names.push_back(e.name);
        return in_columns(names);
    }
    std::string out;
    for (attach_type_entry& e : list) {
        if (!programs_usable(e, is_code, nullptr)) continue;
        const std::optional<program_spec>& p1 = is_code ? e.read_program : e.write_program;
        const std::optional<program_spec>& p2 = is_code ? e.write_program : e.read_program;
        const std::string t1 = program_text(p1);
        const std::string t2 = program_text(p2);
        size_t w1 = 23;
        size_t w2 = 23;
        // A name over 10 characters takes its extra room from the slack of the program columns,
        // the first one before the second. With 15 characters and programs of 20 and 10, the
        // excess is 5: the first column gives 3 and becomes 20, the second gives 2 and becomes 21.
        size_t excess = e.name.size() > 10 ? e.name.size() - 10 : 0;
        const size_t from1 = std::min(excess, w1 > t1.size() ? w1 - t1.size() : 0);
        w1 -= from1;
        excess -= from1;
        w2 -= std::min(excess, w2 > t2.size() ? w2 - t2.size() : 0);
        out += str_format("%s %-10s ", is_code ? "CODE" : "TYPE", e.name.c_str());
        out += padded(t1, w1) + padded(t2, w2);
        out += str_format("\"%s\"\n", (e.description.empty() ? e.name : e.description).c_str());
        if (!e.default_encoding.empty())
            out +=
                str_format("%s %s %s\n", CATMSG(23616), e.name.c_str(), e.default_encoding.c_str());
        if (!e.bitmap.empty())
            out += str_format("BITMAP\t%s\t%s\n", e.name.c_str(), e.bitmap.c_str());
    }
    return out;
}

std::string attach_pairs_listing(bool wintypes, bool names_only) {
    AttachTypes& c = attach_types();
    const auto& list = wintypes ? c.wintypes : c.aliases;
    if (names_only) {
        std::vector<std::string> names;
        names.reserve(list.size());
        for (const auto& p : list) names.push_back(p.first);
        return in_columns(names);
    }
    std::string out;
    for (const auto& p : list)
        out += str_format("%s %s %s\n", wintypes ? "WINTYPE" : "ALIAS", p.first.c_str(),
                          p.second.empty() ? "None" : p.second.c_str());
    return out;
}

void list_attach_types(int kind, bool names_only, bool offered_only) {
    to_listing_pager(attach_types_listing(kind, names_only, offered_only));
}

void list_attach_pairs(bool wintypes, bool names_only) {
    to_listing_pager(attach_pairs_listing(wintypes, names_only));
}

// Writes the table as a file that load_attach_types can read. Returns 1 when written, 0 when
// writing or closing fails, and -1 when the path is refused, the user declines or the file cannot
// be opened.
int save_attach_types(std::string_view file) {
    ExpandedPath p = expand_path(file, IfMissing::accept);
    if (p.kind == PathKind::error) {
        error_message(MSG_WARNING, "%s: %s", std::string(file).c_str(), p.text.c_str());
        return -1;
    }
    if (p.kind == PathKind::directory) {
        error_message(MSG_WARNING, CATMSG(26641), p.text.c_str());
        return -1;
    }
    struct stat st {};
    if (::stat(p.text.c_str(), &st) == 0 &&
        confirm_if_answerable(2, 6, str_format(CATMSG(23620), p.text.c_str())) != 1)
        return -1;
    FILE* f = std::fopen(p.text.c_str(), "w");
    if (!f) {
        error_message(MSG_SYS_ERROR, CATMSG(26897), p.text.c_str());
        return -1;
    }
    AttachTypes& c = attach_types();
    std::string out;
    // Reports an entry that would not survive being read back, and leaves it out while the rest is
    // still saved. An empty reason means that the programs are fine but some text cannot be
    // written.
    auto refused = [&](attach_type_entry& e, bool is_code) {
        std::string why;
        if (programs_usable(e, is_code, &why) && writable(e)) return false;
        if (why.empty()) why = CATMSG(23621);
        print("%s: %s\n", e.name.c_str(), why.c_str());
        ov_engine().engine_flags |= EF_PRINTED;
        return true;
    };
    if (!c.search_path.empty() && writable_text(c.search_path))
        out += "PATH " + c.search_path + "\n\n";
    for (attach_type_entry& e : c.types) {
        if (refused(e, false)) continue;
        // A type with no program but a description of its own keeps it.
        if (e.write_program || e.read_program || !e.description.empty()) {
            // The viewer comes first, in the order in which define reads the words back; for
            // coders below it is the encoder.
            out += "TYPE\t" + e.name + "\t" + program_text(e.write_program) + "\t" +
                   program_text(e.read_program);
            if (!e.description.empty()) out += "\t\"" + e.description + "\"";
            out += "\n";
        }
        // Follows the TYPE line, so on reading back it replaces the encoding that define derived.
        if (!e.default_encoding.empty())
            out += "ENCODE\t" + e.name + "\t" + e.default_encoding + "\n";
        if (!e.bitmap.empty()) out += "BITMAP\t" + e.name + "\t" + e.bitmap + "\n";
    }
    out += "\n";
    auto pair_line = [&](const char* keyword, const std::pair<std::string, std::string>& p) {
        // Both words are written without quotes, so a blank in either would change the pair on
        // reading.
        if (writable_text(p.first) && writable_text(p.second) &&
            (p.first + p.second).find_first_of(" \t") == std::string::npos) {
            out += std::string(keyword) + " " + p.first + " " + p.second + "\n";
        } else {
            print("%s: %s\n", p.first.c_str(), CATMSG(23621));
            ov_engine().engine_flags |= EF_PRINTED;
        }
    };
    // Aliases come after the types because define resolves type names through them: read earlier,
    // an alias would move a type of the same name to its target.
    for (const auto& a : c.aliases) pair_line("ALIAS", a);
    out += "\n";
    for (const auto& w : c.wintypes) pair_line("WINTYPE", w);
    out += "\n";
    for (attach_type_entry& e : c.codes) {
        if (refused(e, true)) continue;
        out += "CODE\t" + e.name + "\t" + program_text(e.read_program) + "\t" +
               program_text(e.write_program);
        if (!e.description.empty()) out += "\t\"" + e.description + "\"";
        out += "\n";
    }
    out += std::string("\nDEFAULT ") + attach_default_encoding + "\n";
    const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Closed even after a short write. The result counts, because buffered data may fail to reach
    // the disk only at this point.
    const bool closed = std::fclose(f) == 0;
    return written && closed ? 1 : 0;
}

// The first WINTYPE pair with this extension decides, without regard to case; an unknown extension
// gives the general binary type.
std::string type_for_extension(std::string_view extension) {
    for (const auto& p : attach_types().wintypes)
        if (ci_equal(p.second, extension)) return p.first;
    return mime_type_names[MT_APPLICATION_OCTET_STREAM];
}

std::optional<std::string> extension_for_type(std::string_view type) {
    // At most four characters are returned: "html" stays whole and "xhtml" becomes "xhtm".
    for (const auto& p : attach_types().wintypes)
        if (ci_equal(p.first, type)) return p.second.substr(0, 4);
    return std::nullopt;
}

// Joins two lists with one ";" between them, dropping one leading ";" from each and one at the
// end: "/a;" and ";/b;" give "/a;/b". If either is empty the other stands alone.
std::string join_search_paths(std::string_view first, std::string_view second) {
    if (first.starts_with(';')) first.remove_prefix(1);
    if (second.starts_with(';')) second.remove_prefix(1);
    std::string out(first);
    if (!out.empty() && !out.ends_with(';')) out += ';';
    out += second;
    if (out.ends_with(';')) out.pop_back();
    return out;
}

void install_attach_types_hooks() {
    // Lets the MIME code resolve aliases through this table, which is loaded when the hook is
    // first called if nothing has loaded it before.
    mime_hooks().resolve_type_alias = [](std::string_view name) { return type_alias_target(name); };
}
