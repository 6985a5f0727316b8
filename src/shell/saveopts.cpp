/*
 * Turns the current settings into script text and writes that text over, or onto the end of, a
 * start-up file. A snapshot held in one shared state is the baseline: snapshot_options fills it,
 * saveopts_follow and keep_old_definition adjust it, and the section writers compare against it.
 * The command ov_saveopts parses its options, settles the path, asks before replacing, has
 * saveopts_text build the whole text in memory and passes it to saveopts_write_file. Option lists
 * are written here, other categories through registered writers. Writers must be registered before
 * snapshot_options runs, or their snapshot hooks are not called.
 */
#include "shell/saveopts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/quote.h"
#include "general/strfmt.h"
#include "shell/cmdtab.h"
#include "shell/engine_main.h"
#include "shell/cmd_options.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/paths.h"
#include "shell/vartab.h"

namespace {

// The category words in the order written.
constexpr const char* category_words[] = {
    "set",  "my_hdr", "alias", "alts",   "retain", "ignore",   "cmd",      "filter",
    "function", "map", "map!", "button", "menu",   "priority", "interpose", "bind",
};

// The option-list categories: the list, the word that defines, the word
// that removes, the header and the separator before a value.
struct ListCategory {
    const char* word;
    OptionListId list;
    const char* remove_word;
    // A function rather than a string, so the catalog is consulted when a section is written and
    // not when the table is built.
    const char* (*header)();
    const char* separator;
};
// Each word here must also stand in category_words: saveopts_text walks that array and looks its
// words up in this table, so a row missing there would never be written.
const ListCategory list_categories[] = {
    {"set", OptionListId::set_options, "unset", [] { return CATMSG(27145); }, "="},
    {"my_hdr", OptionListId::my_hdr_list, "un_hdr", [] { return CATMSG(27146); }, " "},
    {"alias", OptionListId::alias_list, "unalias", [] { return CATMSG(27147); }, " "},
    {"retain", OptionListId::retain_list, "unretain", [] { return CATMSG(27148); }, " "},
    {"ignore", OptionListId::ignore_list, "unignore", [] { return CATMSG(27149); }, " "},
    {"cmd", OptionListId::cmd_list, "uncmd", [] { return CATMSG(27150); }, " "},
};

// Variables that are the program's own, never written.
constexpr std::string_view never_written[] = {
    "connected", "cmd_help", "cwd", "filec", "gui_help", "hostname", "home", "motif_help",
    "olit_help", "show_hdrs", "saved_by_version", "tool_help", "user", "warning",
};

// A definition list's part of the snapshot.
struct DefinitionSnapshot {
    // The names present when the snapshot was taken. A name with no entry in `kept` has had no
    // replacement reported since.
    strvec names;
    std::map<std::string, std::string, std::less<>> kept;  // name -> old body
};

// An absent key in `snapshot` or `definitions` means no baseline was taken, and everything in that
// list then counts as changed. snapshot_options empties those two maps but leaves `writers`, so
// registrations outlast a new snapshot.
struct SaveoptsState {
    std::map<OptionListId, OptionListVecs> snapshot;
    std::map<std::string, DefinitionSnapshot, std::less<>> definitions;
    std::map<std::string, SaveoptsCategory, std::less<>> writers;
};

SaveoptsState& saveopts_state() {
    return ov_state<SaveoptsState>();
}

bool is_category(std::string_view word) {
    for (const char* w : category_words)
        if (word == w) return true;
    return false;
}

// Applies to the removal lines as well as the defining ones, so a program-owned variable is
// neither set nor unset by the saved script. The "__" prefix hides names in the set, alias and cmd
// lists only; in my_hdr, retain and ignore such a name is written like any other.
bool skipped(const ListCategory& c, std::string_view name) {
    if (c.list == OptionListId::set_options) {
        for (std::string_view n : never_written)
            if (name == n) return true;
    }
    const bool named = c.list == OptionListId::set_options || c.list == OptionListId::alias_list ||
                       c.list == OptionListId::cmd_list;
    return named && name.starts_with("__");
}

// A name, in single quotes when it holds a blank or a mark of syntax; one
// holding "!" as command_word writes it.
std::string quoted_name(std::string_view name) {
    // History references are found inside single quotes too.
    if (name.find('!') != std::string_view::npos) return command_word(name);
    // A plain name such as `crt` stays bare, while `a b` becomes `'a b'`.
    if (name.find_first_of(" \t;|#") == std::string_view::npos) return std::string(name);
    return "'" + quote_word(name, '\'').value_or("") + "'";
}

// The quote a value is written in (0: none).
char value_quote(std::string_view value) {
    // The order of the tests matters. An escaped "!" settles on double quotes before anything else
    // is looked at. Otherwise the first quote mark in the value picks the opposite kind: `it's` is
    // put in double quotes, `say "hi"` in single ones. Only a value without quote marks gets as
    // far as the blank and syntax test, which, unlike the one for names, includes "~".
    if (value.find("\\!") != std::string_view::npos) return '"';
    const size_t q = value.find_first_of("'\"");
    if (q != std::string_view::npos) return value[q] == '\'' ? '"' : '\'';
    if (value.find_first_of(" \t;|#~") != std::string_view::npos) return '\'';
    return 0;
}

// Relies on `names` and `values` being parallel, entry i of one belonging to entry i of the other.
// A null snapshot, or a name the snapshot lacks, gives false, which makes the caller write the
// option.
bool unchanged(const OptionListVecs* snap, const Option& o) {
    if (!snap) return false;
    for (size_t i = 0; i < snap->names.size(); ++i)
        if (snap->names[i] == o.name) return snap->values[i] == o.value;
    return false;
}

void write_option_list(const ListCategory& c, SaveoptsContext& ctx) {
    const std::vector<const Option*> entries = option_list_entries(c.list);
    if (entries.empty()) return;
    std::string& out = ctx.out;
    out += "#\n# ";
    out += c.header();
    out += "\n#\n";
    SaveoptsState& s = saveopts_state();
    const auto found = s.snapshot.find(c.list);
    // Null switches off both uses of the baseline: no removal lines are written and unchanged() is
    // false for every entry. That is how -A, or saving before any snapshot, yields the full list.
    const OptionListVecs* snap = ctx.save_all || found == s.snapshot.end() ? nullptr : &found->second;
    if (snap) {
        for (const std::string& name : snap->names) {
            // An option that still exists needs no removal line; if its value changed, the loop
            // below writes the new one.
            if (skipped(c, name) || get_var(c.list, name)) continue;
            out += c.remove_word;
            out += " '" + quote_word(name, '\'').value_or("") + "'\n";
        }
    }
    for (const Option* o : entries) {
        if (skipped(c, o->name) || unchanged(snap, *o)) continue;
        out += c.word;
        out += ' ';
        out += quoted_name(o->name);
        // An option with an empty value is written as its name alone, with no separator. Otherwise
        // a value `a b` of `x` comes out as `set x='a b'` in the set list and as `alias x 'a b'`
        // in the alias list.
        if (!o->value.empty()) {
            const char q = value_quote(o->value);
            out += c.separator;
            if (q) out += q;
            out += quote_word(o->value, q).value_or("");
            if (q) out += q;
        }
        out += '\n';
    }
}

// Writes all of `text` to `fd`.
bool write_all(int fd, std::string_view text) {
    // write may take only part of the text, so the view is advanced by what was accepted and the
    // rest is tried again. An interrupted call is repeated without losing its place.
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so one is supplied for the caller, which saves
            // errno to report the failure.
            if (n == 0) errno = EIO;
            return false;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The old text of a file for -a; nothing when it cannot be read (a missing
// file is empty).
std::optional<std::string> old_text(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Telling a missing file from an unreadable one matters to -a: the first may start empty, but
    // treating the second as empty would replace the file and lose its old text.
    if (fd < 0) return errno == ENOENT ? std::optional<std::string>("") : std::nullopt;
    std::string text;
    char buf[8192];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // close may overwrite errno, and the caller's message is about the failed read.
            const int e = errno;
            close(fd);
            errno = e;
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return text;
}

}  // namespace

// A word of list_categories is accepted too, but its `write` would not be called, since
// saveopts_text handles those words itself; only its `snapshot` hook would run.
bool saveopts_add_category(std::string_view word, SaveoptsCategory category) {
    if (!is_category(word)) return false;
    saveopts_state().writers[std::string(word)] = std::move(category);
    return true;
}

// Replaces the list's whole record, so old bodies kept since an earlier snapshot are dropped with
// it.
void snapshot_definitions(std::string_view list, const strvec& names) {
    saveopts_state().definitions[std::string(list)] = DefinitionSnapshot{names, {}};
}

void keep_old_definition(std::string_view list, std::string_view name, std::string_view body) {
    SaveoptsState& s = saveopts_state();
    const auto d = s.definitions.find(list);
    if (d == s.definitions.end()) return;
    // A name that was not in the snapshot needs no old body: definition_to_write returns true for
    // it anyway.
    if (std::find(d->second.names.begin(), d->second.names.end(), name) == d->second.names.end())
        return;
    // try_emplace does nothing when the name is already there. If a body goes from A to B to C, A
    // stays as the baseline, so a later return to A is recognised as no change.
    d->second.kept.try_emplace(std::string(name), body);
}

bool definition_to_write(std::string_view list, std::string_view name, std::string_view body,
                         bool save_all) {
    SaveoptsState& s = saveopts_state();
    const auto d = s.definitions.find(list);
    if (save_all || d == s.definitions.end()) return true;
    const strvec& names = d->second.names;
    if (std::find(names.begin(), names.end(), name) == names.end()) return true;
    const auto kept = d->second.kept.find(name);
    // No kept body means no replacement was reported, so the definition is still the start-up one
    // and is left out. With old body A kept, a current body B is written and a current A is not.
    return kept != d->second.kept.end() && kept->second != body;
}

void write_removed_definitions(std::string_view list, std::string_view command,
                               const strvec& current, std::string& out) {
    SaveoptsState& s = saveopts_state();
    const auto d = s.definitions.find(list);
    if (d == s.definitions.end()) return;
    for (const std::string& name : d->second.names) {
        if (std::find(current.begin(), current.end(), name) != current.end()) continue;
        out += "un";
        out += command;
        out += ' ';
        out += quoted_name(name);
        out += '\n';
    }
}

// May be called again; each call starts a fresh baseline.
void snapshot_options() {
    SaveoptsState& s = saveopts_state();
    s.snapshot.clear();
    for (const ListCategory& c : list_categories) s.snapshot[c.list] = option_list_vecs(c.list);
    // Must come before the hooks run, because they refill this map through snapshot_definitions.
    s.definitions.clear();
    for (auto& [word, category] : s.writers)
        if (category.snapshot) category.snapshot();
}

void saveopts_follow(std::string_view name, std::string_view before, std::string_view after) {
    SaveoptsState& s = saveopts_state();
    auto found = s.snapshot.find(OptionListId::set_options);
    if (found == s.snapshot.end()) return;
    OptionListVecs& snap = found->second;
    // When a value follows the terminal from "24" to "50", a snapshot entry "24" becomes "50" and
    // unchanged() still matches. An entry holding some other value is left alone, so that
    // difference is still saved.
    for (size_t i = 0; i < snap.names.size(); ++i)
        if (snap.names[i] == name && snap.values[i] == before) snap.values[i] = Word(std::string(after));
}

// Output follows the order of category_words, not that of `words`, and a category named twice is
// written once.
std::string saveopts_text(const strvec& words, bool save_all, bool replacing) {
    std::string out;
    SaveoptsContext ctx{out, save_all};
    if (replacing) {
        out += str_format(CATMSG(27144), version_value().c_str());
        out += '\n';
    }
    // Puts the variable off at the top of the script, before the saved lines. Because it is in
    // never_written, the set section does not bring it back; the end of this function does, if it
    // is set now.
    out += "unset ";
    out += var_name("warning");
    out += '\n';
    auto wanted = [&](std::string_view word) {
        // alts has to be asked for by name; an empty list does not include it.
        if (words.empty()) return word != "alts";
        for (const std::string& w : words)
            if (w == word) return true;
        return false;
    };
    // Counted ahead of the loop because the set section, which comes first, must know whether
    // others follow it.
    size_t count = 0;
    for (const char* word : category_words) count += wanted(word) ? 1 : 0;
    SaveoptsState& s = saveopts_state();
    for (const char* word : category_words) {
        if (!wanted(word)) continue;
        bool done = false;
        for (const ListCategory& c : list_categories) {
            if (std::string_view(word) != c.word) continue;
            write_option_list(c, ctx);
            done = true;
        }
        if (!done) {
            const auto w = s.writers.find(std::string_view(word));
            if (w != s.writers.end() && w->second.write) w->second.write(ctx);
        }
        // Ends the script after the variables when its hdrs_only test holds, so the later sections
        // are not run. With set as the only category there is nothing to skip and the guard is
        // left out.
        if (std::string_view(word) == "set" && count > 1)
            out += "#\nif hdrs_only\n    exit\nendif\n";
    }
    if (get_var(var_name("warning"))) {
        out += "#\nset ";
        out += var_name("warning");
        out += '\n';
    }
    return out;
}

bool saveopts_write_file(const std::string& name, std::string_view text, bool append) {
    // A link (a start-up file kept elsewhere) stays a link: its target is
    // what is replaced.
    std::string path = name;
    std::error_code ec;
    if (std::filesystem::is_symlink(name, ec)) {
        // The path is resolved fully, so both the temporary file and the rename below land in the
        // target's own directory.
        std::filesystem::path target = std::filesystem::canonical(name, ec);
        if (!ec) path = target.string();
    }
    // Declared outside the branch because `text` is a view and, with append, points into this
    // string until the write is done.
    std::string whole;
    if (append) {
        std::optional<std::string> old = old_text(path);
        if (!old) {
            error_message(MSG_SYS_ERROR, CATMSG(26897), path.c_str());
            return false;
        }
        whole = std::move(*old);
        whole += text;
        text = whole;
    }
    // The new file takes the old one's mode; a first file is made as a
    // created file would be.
    struct stat sb {};
    const bool existed = stat(path.c_str(), &sb) == 0;
    // Placed beside the file it will replace, since rename cannot move a file from one file system
    // to another.
    std::string temp = path + ".XXXXXX";
    // mkstemp fills in the X's within `temp` itself, so the later rename and unlink use the real
    // name. It makes the file private to its owner, which is why the mode is set explicitly
    // afterwards.
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error_message(MSG_SYS_ERROR, CATMSG(26897), path.c_str());
        return false;
    }
    if (existed) {
        (void)fchmod(fd, sb.st_mode & 07777);
    } else {
        // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // a new file mode 0644.
        const mode_t mask = umask(0);
        umask(mask);
        (void)fchmod(fd, 0666 & ~mask);
    }
    // The flush comes before the rename, so a write error that shows up only at this point still
    // leaves the old file in place.
    bool ok = write_all(fd, text) && fsync(fd) == 0;
    int error = ok ? 0 : errno;
    // The close happens even after a failed write, but its error is recorded only when nothing
    // failed earlier; the first cause is the one reported.
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        (void)unlink(temp.c_str());
        // unlink may have changed errno, so the saved cause is restored before the system error is
        // reported.
        errno = error;
        error_message(MSG_SYS_ERROR, CATMSG(27139), "saveopts", path.c_str());
    }
    return ok;
}

// The tests run from cheap to costly, and nothing is written until all of them have passed.
int ov_saveopts(int argc, strvec& argv, msg_group*) {
    EngineState& st = ov_engine();
    const char* command = argc > 0 ? argv[0].c_str() : "saveopts";
    bool save_all = false, append = false, force = false, quiet = false;
    strvec words;
    static constexpr CmdOption saveopts_options[] = {
        {'A'}, {'a'}, {'f'}, {'g'}, {'q'}, {'o', true},
    };
    const CmdOptions options = parse_cmd_options(argv, saveopts_options);
    if (options.done) return *options.done;
    for (const GivenOption& g : options.given) {
        switch (g.letter) {
            case 'A': save_all = true; break;
            case 'a': append = true; break;
            case 'f': force = true; break;
            case 'g': break;  // the windows keep no settings of their own yet
            case 'q': quiet = true; break;
            case 'o': {
                const Word& word = *g.value;
                // Accepted without a message, but adds no category to the list.
                if (word == "gui") break;
                if (!is_category(word)) {
                    error_message(MSG_WARNING, CATMSG(27136), command, word.c_str());
                    return -1;
                }
                words.push_back(word);
                break;
            }
            default: break;
        }
    }
    // Index in argv of the first operand, kept within argc; when it equals argc no file was named
    // and the user's own start-up file is used.
    const int i = static_cast<int>(std::min(options.operands, static_cast<size_t>(argc)));
    if (!force && (st.engine_flags & EF_STARTUP)) return -1;
    std::optional<std::string> name;
    if (i < argc) name = argv[i];
    else name = user_rc_path(false, true, true);
    if (!name) return -1;
    const ExpandedPath path = expand_path(*name, IfMissing::accept);
    if (path.kind == PathKind::error) {
        error_message(MSG_WARNING, "%s: %s", name->c_str(), path.text.c_str());
        return -2;
    }
    if (path.kind == PathKind::directory) {
        error_message(MSG_WARNING, CATMSG(26641), path.text.c_str());
        return -2;
    }
    const std::string shown = abbrev_path(path.text);
    struct stat sb {};
    // Only replacing an existing file needs consent: -a keeps the old text, -f waives the question
    // and a new file overwrites nothing.
    if (!append && !force && stat(path.text.c_str(), &sb) == 0) {
        const char* prefix = words.empty() || save_all ? CATMSG(27140) : "";
        // Any answer other than 1 counts as a refusal.
        if (ask_confirm(6, CATMSG(27141), prefix, shown.c_str()) != 1) {
            if (!gui_windows_up()) error_message(MSG_INFO, CATMSG(27142), path.text.c_str());
            return -3;
        }
    }
    // With -a the text goes after an existing script, so `!append` also leaves out the version
    // line.
    if (!saveopts_write_file(path.text, saveopts_text(words, save_all, !append), append)) return -1;
    if (!quiet) print(CATMSG(27159), shown.c_str());
    return 0;
}

void register_saveopts_commands() {
    static CommandEntry rows[] = {{"saveopts", ov_saveopts, 0}};
    register_commands(rows);
}
