/*
 * Completes or lists the word at the end of an input line by matching it against directory
 * entries. The word is cut off at the last break character, turned into a pattern and expanded
 * into names that keep the prefix the user wrote. Those names pass through the ignore patterns
 * when completing, and end up either as a column listing or as an edit: characters to erase, then
 * text to insert. The line itself is not changed here; the caller applies the result. Nothing is
 * kept between calls, so a changed variable takes effect at the next key.
 */
#include "term/complete.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include "general/glob.h"
#include "general/ov_strings.h"
#include "shell/argv.h"
#include "shell/columns.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/msgout.h"

namespace {

constexpr std::string_view word_breaks = " \t;|";
constexpr std::string_view wildcards = "?*[{";
constexpr std::string_view list_delims = " \t,";

bool has_wildcard(std::string_view s) {
    return s.find_first_of(wildcards) != std::string_view::npos;
}

// Reads a variable; until the variable store stands in for the process
// environment without regard to case, `home` also falls back to HOME.
const char* home_dir() {
    const char* h = msgout_var("home");
    if (!h || !*h) h = std::getenv("HOME");
    return h && *h ? h : nullptr;
}

// The folder directory: `folder`, else ~/Mail; a relative one is taken from
// the home directory.  Nothing when it cannot be known.
std::optional<std::string> folder_dir() {
    const char* f = msgout_var("folder");
    std::string dir = f && *f ? f : "~/Mail";
    // A value that itself begins with "+" would be defined in terms of the folder directory, so it
    // counts as unknown.
    if (dir[0] == '+') return std::nullopt;
    // Strips "~/" or a bare "~", leaving a path relative to home: "~/Mail" becomes "Mail", and "~"
    // becomes empty, which stands for home itself.
    if (dir[0] == '~')
        dir.erase(0, dir.size() > 1 && dir[1] == '/' ? 2 : 1);
    else if (dir[0] == '/')
        return dir;
    const char* home = home_dir();
    if (!home) return std::nullopt;
    return dir.empty() ? std::string(home) : std::string(home) + "/" + dir;
}

// The names a pattern stands for, in the form the pattern was written in.
struct Names {
    std::vector<std::string> names;
    size_t dir_length = 0;  // the written directory part, common to all names
    // Set when the home or folder directory cannot be known. A search that merely finds nothing
    // leaves it false with `names` empty, and only then does complete_word try a wider pattern.
    bool error = false;
};

// "=" quotes the character after it; the plain name is the text without them.
std::string unquote(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A trailing "=" has nothing to quote and is kept: "a=*b" gives "a*b", but "ab=" stays
        // "ab=".
        if (s[i] == '=' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

// Splits the pattern into prefix, directory part and last component, then searches the real
// directory while building names from the written one. For "+in*" the folder directory is read,
// and "inbox" comes back as "+inbox" with a dir_length of 1.
Names expand_names(std::string_view pattern) {
    Names r;
    std::string lead;  // the prefix as written: "+", "~" or nothing
    std::string base;  // what it stands for
    std::string_view rest = pattern;
    if (!pattern.empty() && pattern[0] == '+') {
        auto dir = folder_dir();
        if (!dir) {
            r.error = true;
            return r;
        }
        lead = "+";
        base = *dir;
        rest.remove_prefix(1);
        // Slashes right after "+" are dropped, so the rest stays relative to the folder directory;
        // "+/in*" therefore gives "+inbox", without the slash.
        const size_t skip = rest.find_first_not_of('/');
        rest.remove_prefix(skip == std::string_view::npos ? rest.size() : skip);
    } else if (!pattern.empty() && pattern[0] == '~' &&
               (pattern.size() == 1 || pattern[1] == '/')) {
        const char* home = home_dir();
        if (!home) {
            r.error = true;
            return r;
        }
        lead = "~";
        base = home;
        rest.remove_prefix(1);
    }
    const size_t slash = rest.rfind('/');
    const std::string_view rest_dir =
        slash == std::string_view::npos ? "" : rest.substr(0, slash + 1);
    const std::string_view component = rest.substr(rest_dir.size());
    const std::string written_dir = lead + std::string(rest_dir);
    r.dir_length = written_dir.size();

    // Without a wildcard in the last component the disk is not consulted: the single name comes
    // back whether or not it exists.
    if (!has_wildcard(component)) {
        r.names.push_back(written_dir + unquote(component));
        return r;
    }
    std::string dir = base;
    if (!rest_dir.empty()) {
        // After "~" the rest already starts with "/", while "lists/" after "+" needs one added.
        if (!dir.empty() && rest_dir[0] != '/') dir += '/';
        dir += rest_dir;
    }
    if (dir.empty()) dir = ".";
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
    // A directory that cannot be opened counts as no match, not as an error.
    if (!d) return r;
    const std::string pat(component);
    const bool dot_pattern = pat[0] == '.';
    while (const dirent* e = readdir(d.get())) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        if (name[0] == '.' && !dot_pattern) continue;
        if (glob_match(e->d_name, pat.c_str())) r.names.push_back(written_dir + e->d_name);
    }
    // readdir promises no order, and std::unique drops only neighbouring duplicates, so the sort
    // has to come first.
    std::sort(r.names.begin(), r.names.end());
    r.names.erase(std::unique(r.names.begin(), r.names.end()), r.names.end());
    return r;
}

// The tail of `name` with as many components as `pattern` has; for one
// component, the name after its directory part (the first `dir_length`
// characters, which may be a "+" or "~" as written).
std::string_view tail_for(std::string_view name, std::string_view pattern, size_t dir_length) {
    size_t components = static_cast<size_t>(std::count(pattern.begin(), pattern.end(), '/')) + 1;
    if (components == 1) return name.substr(dir_length);
    size_t pos = name.size();
    while (components > 0 && pos != std::string_view::npos) {
        pos = pos == 0 ? std::string_view::npos : name.rfind('/', pos - 1);
        --components;
    }
    return pos == std::string_view::npos ? name : name.substr(pos + 1);
}

// Leaves out the names matching a pattern of `fignore`.
void apply_fignore(Names& found) {
    const char* value = msgout_var("fignore");
    if (!value || !*value) return;
    const std::string_view text = value;
    std::vector<std::string> patterns;
    for (size_t from = 0; from != std::string::npos;) {
        auto split = mk_argv(text, from, true);
        if (!split) break;
        for (size_t i = 0; i < split->words.size(); ++i) {
            const std::string& w = split->words[i];
            if (is_separator(split->words[i]) || w.empty()) continue;
            patterns.push_back(w[0] == '.' && !has_wildcard(w) ? "*" + w : w);
        }
        from = split->rest;
    }
    std::erase_if(found.names, [&](const std::string& name) {
        for (const std::string& p : patterns) {
            // A pattern starting with "/" is compared with the whole name, any other with as many
            // trailing components as it has itself.
            const std::string subject(p[0] == '/' ? std::string_view(name)
                                                  : tail_for(name, p, found.dir_length));
            if (glob_match(subject.c_str(), p.c_str())) return true;
        }
        return false;
    });
}

// `names` must not be empty. The length is in bytes and can only shrink: "inbox" and "index" give
// 2.
size_t common_prefix_length(const std::vector<std::string>& names) {
    size_t n = names.front().size();
    for (const std::string& s : names) {
        size_t i = 0;
        while (i < n && i < s.size() && s[i] == names.front()[i]) ++i;
        n = i;
    }
    return n;
}

void trace(const char* format, std::string_view word) {
    if (ov_engine().debug_level) debug_print(format, std::string(word).c_str());
}

}  // namespace

CompletionKeys completion_keys() {
    CompletionKeys keys;
    const char* value = msgout_var("complete");
    if (!value) return keys;
    const std::string k =
        convert_escapes(*value ? std::string_view(value).substr(0, 7) : "\\E\\CD");
    // The cast keeps bytes above 127 positive, so none can be mistaken for the -1 of an unset key.
    if (k.size() > 0) keys.complete = static_cast<unsigned char>(k[0]);
    if (k.size() > 1) keys.list = static_cast<unsigned char>(k[1]);
    return keys;
}

void complete_bell() {
    const char* quiet = msgout_var("quiet");
    if (quiet && word_in_list("complete", quiet, list_delims)) return;
    gui_bell();
}

Completion complete_word(std::string_view line, bool list, bool complete) {
    Completion c;
    const size_t start = line.find_last_of(word_breaks);
    const std::string_view word = start == std::string_view::npos ? line : line.substr(start + 1);
    trace("\nexpanding (%s) ... ", word);

    Names found;
    if (has_wildcard(word)) {
        found = expand_names(word);
        // A pattern that matches nothing is tried once more as a beginning: "s*m" can then find
        // "summary".
        if (!found.error && found.names.empty()) found = expand_names(std::string(word) + "*");
    } else {
        const bool alone =
            word.size() == 1 && std::string_view("+~%").find(word[0]) != std::string_view::npos;
        found = expand_names(!alone || (list && word == "+") ? std::string(word) + "*"
                                                             : std::string(word));
    }
    if (found.error) {
        trace("globbing error!\n%s", line);
        c.bell = true;
        return c;
    }
    std::vector<std::string>& names = found.names;
    // This may remove every name, which the next test then treats as no match. A single name is
    // left alone even if it is on the ignore list.
    if (complete && names.size() > 1) apply_fignore(found);
    if (names.empty()) {
        trace("no match\n%s", line);
        c.bell = true;
        return c;
    }

    if (!complete || (list && names.size() > 1)) {
        print_columns(names, found.dir_length, &c.listing);
        return c;
    }
    std::string replacement;
    if (names.size() == 1) {
        replacement = names.front() + " ";
    } else {
        replacement = names.front().substr(0, common_prefix_length(names));
        // For "*.c" matching "a.c" and "b.c" the common beginning is empty; putting it in would
        // wipe out the typed pattern, so the line is left as it is.
        if (!replacement.starts_with(word)) {
            trace("no longer prefix\n%s", line);
            c.bell = true;
            return c;
        }
        if (replacement.size() == word.size()) {
            c.bell = true;
            return c;
        }
    }
    if (replacement.starts_with(word)) {
        c.insert = replacement.substr(word.size());
    } else {
        // A pattern with one match is replaced whole: "in*x" finding "inbox" erases 4 characters
        // and inserts "inbox ".
        c.erase = word.size();
        c.insert = std::move(replacement);
    }
    return c;
}
