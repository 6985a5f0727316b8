/*
 * Turns a MIME type into a command that opens a file, held as argument templates in which "%s" is
 * the file and "%%" a percent sign. find_viewer_for_type tries the mailcap files first and falls
 * back on the desktop's default application, found by running xdg-mime and reading the Exec line
 * of the desktop file it names. Both routes split the command into words themselves, so a viewer
 * command needs no shell; a mailcap entry's test is still given to sh. viewer_argv comes last and
 * puts the path into the templates, including those viewer_for_program makes. Nothing is cached:
 * each lookup reads the environment and the files again.
 */
#include "wingui/windows/viewer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "compat/process.h"
#include "general/ov_strings.h"

namespace {

// Any of these outside quotes makes command_words give the command up, since words passed straight
// to a program would lose the meaning a shell gives them.
constexpr std::string_view shell_syntax = "|&;<>()$`*?[]~{}";

bool blank(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the caller's text, so it lasts only as long as that text stays
// unchanged.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (blank(s.front()) || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
    while (!s.empty() && (blank(s.back()) || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

// The fields of a mailcap line: split at every ";" that no backslash
// quotes; "\;" stands for the ";" itself, other backslashes stay for the
// command's own reading.
std::vector<std::string> mailcap_fields(std::string_view line) {
    // Starts with one empty field, so a line with no ";" still gives one, and "a;b;" gives three,
    // the last of them empty.
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\' && i + 1 < line.size() && line[i + 1] == ';') {
            fields.back() += ';';
            ++i;
        } else if (c == ';') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    // The trimmed view points into f itself, so it is copied to a new string before f is
    // overwritten.
    for (std::string& f : fields) f = std::string(trim(f));
    return fields;
}

// A mailcap command read as words the way a shell reads plain words:
// blanks separate them, single quotes keep everything, double quotes keep
// all but a backslash before one of "\"\\", a backslash outside quotes
// keeps the next character.  The words come out as viewer templates:
// "%s" for the file, "%%" for a "%".  Nothing when the command needs a
// shell or a code other than "%s", or has no "%s".
std::optional<std::vector<std::string>> command_words(std::string_view cmd) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    bool file = false;
    enum { plain, single, dbl } quote = plain;
    // Called with i on a "%". On "%s" it also moves i on to the "s", so the loop's own step passes
    // both characters. Anything else, such as "%t" or "%%", returns false, and the callers then
    // refuse the whole command.
    auto percent = [&](size_t& i) -> bool {
        if (i + 1 < cmd.size() && cmd[i + 1] == 's') {
            word += "%s";
            file = true;
            ++i;
            return true;
        }
        return false;
    };
    for (size_t i = 0; i < cmd.size(); ++i) {
        const char c = cmd[i];
        const auto u = static_cast<unsigned char>(c);
        // Control characters other than tab are refused even inside quotes.
        if (u < 0x20 && c != '\t') return std::nullopt;
        if (quote == single) {
            if (c == '\'') quote = plain;
            else if (c == '%') {
                // Quotes don't hide the file code: '%s' and %s give the same template word, and a
                // path with blanks stays one argument either way.
                if (!percent(i)) return std::nullopt;
            } else word += c;
            continue;
        }
        if (quote == dbl) {
            if (c == '"') quote = plain;
            else if (c == '$' || c == '`') return std::nullopt;
            else if (c == '\\' && i + 1 < cmd.size() && (cmd[i + 1] == '"' || cmd[i + 1] == '\\')) word += cmd[++i];
            else if (c == '\\' && i + 1 < cmd.size() && cmd[i + 1] == '%') {
                word += "%%";
                ++i;
            } else if (c == '%') {
                if (!percent(i)) return std::nullopt;
            } else word += c;
            continue;
        }
        if (blank(c)) {
            // The move leaves word in an unspecified state; the clear() after it is what makes it
            // fit for the next word.
            if (in_word) words.push_back(std::move(word));
            word.clear();
            in_word = false;
            continue;
        }
        // Set before the quotes are looked at, so that '' or "" alone still yields an empty
        // argument instead of vanishing.
        in_word = true;
        if (c == '\'') quote = single;
        else if (c == '"') quote = dbl;
        else if (c == '\\') {
            if (i + 1 >= cmd.size()) return std::nullopt;
            const char next = cmd[++i];
            if (next == '%') word += "%%";
            else word += next;
        } else if (c == '%') {
            if (!percent(i)) return std::nullopt;
        } else if (shell_syntax.find(c) != std::string_view::npos || (c == '#' && word.empty())) {
            return std::nullopt;
        } else {
            word += c;
        }
    }
    // A quote left open means the end of the command is not known, so no words are returned.
    if (quote != plain) return std::nullopt;
    if (in_word) words.push_back(std::move(word));
    if (words.empty() || !file) return std::nullopt;
    // The program itself must be a plain word: a file there would make the
    // sender's name the program.
    if (words[0].find('%') != std::string::npos) return std::nullopt;
    return words;
}

// Reads at most 1 MiB, in blocks of 4096 bytes. A file that can't be opened gives the same empty
// string as an empty file, and callers treat the two alike.
std::string read_small_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string out;
    char buf[4096];
    constexpr size_t limit = 1 << 20;
    while (out.size() < limit && in.read(buf, sizeof buf)) out.append(buf, sizeof buf);
    // A failed read may still have filled part of buf: with 5000 bytes, the second read fails and
    // leaves 904 to add here. When the loop stopped at the limit, gcount() still tells of the last
    // full block, which is already in out, hence the size check.
    if (out.size() < limit) out.append(buf, static_cast<size_t>(in.gcount()));
    return out;
}

// True when the entry may be used; an entry with no test passes. The test is a shell command, and
// it passes only by exiting with status 0, so death by a signal counts as a failure.
bool mailcap_test_passes(const std::string& test) {
    if (test.empty()) return true;
    // No file name or type parameters are at hand here to fill in a code, so a test containing one
    // counts as failed and is not run.
    if (test.find('%') != std::string::npos) return false;
    const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    run_options opts;
    opts.stdin_fd = opts.stdout_fd = opts.stderr_fd = null_fd;
    const run_result r = run_program({"sh", "-c", test}, opts);
    if (null_fd >= 0) close(null_fd);
    return r.started && WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0;
}

// The standard output of a program, at most a little of it; nothing when
// it could not be started or did not end with status 0.
std::optional<std::string> program_output(const std::vector<std::string>& argv) {
    const int out = memfd_create("viewer-query", MFD_CLOEXEC);
    if (out < 0) return std::nullopt;
    const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    run_options opts;
    opts.stdin_fd = opts.stderr_fd = null_fd;
    opts.stdout_fd = out;
    const run_result r = run_program(argv, opts);
    if (null_fd >= 0) close(null_fd);
    std::optional<std::string> text;
    if (r.started && WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) {
        std::string got;
        char buf[4096];
        ssize_t n = 0;
        off_t at = 0;
        // The program's writes may have moved the file offset it shares with this descriptor, so
        // pread with its own position reads from the start whatever that offset is.
        while (got.size() < 65536 && (n = pread(out, buf, sizeof buf, at)) > 0) {
            got.append(buf, static_cast<size_t>(n));
            at += n;
        }
        text = std::move(got);
    }
    close(out);
    return text;
}

bool plain_name_char(char c) {
    // The cast is needed because isalnum is undefined for negative char values, which bytes above
    // 127 can be.
    return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("!#$&-^_.+").find(c) != std::string_view::npos;
}

bool plain_name(std::string_view s) {
    // Having to start with a letter or digit keeps the name from looking like an option when it is
    // passed to a program.
    if (s.empty() || s.size() > 127 || !std::isalnum(static_cast<unsigned char>(s.front()))) return false;
    for (char c : s)
        if (!plain_name_char(c)) return false;
    return true;
}

// A desktop file id fit to be a file name under an applications folder.
bool plain_desktop_id(std::string_view id) {
    // ".desktop" is 8 characters long, so an id needs at least one more in front. An empty answer
    // from the query fails here too.
    if (id.size() <= 8 || !id.ends_with(".desktop") || id.front() == '.' || id.front() == '-') return false;
    for (char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') return false;
    return true;
}

// The folders in order of preference, the user's own first. Relative paths are skipped, and an
// unset or empty XDG_DATA_DIRS means the two usual system folders.
std::vector<std::string> data_dirs() {
    std::vector<std::string> dirs;
    const char* home_data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (home_data && *home_data == '/') dirs.emplace_back(home_data);
    else if (home && *home == '/') dirs.push_back(std::string(home) + "/.local/share");
    const char* list = std::getenv("XDG_DATA_DIRS");
    std::string_view rest = list && *list ? list : "/usr/local/share:/usr/share";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string_view d = rest.substr(0, colon);
        if (!d.empty() && d.front() == '/') dirs.emplace_back(d);
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return dirs;
}

// The escapes of a desktop entry's values.
std::string unescape_value(std::string_view v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        switch (const char n = v[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        default: out += '\\'; out += n; break;
        }
    }
    return out;
}

// An Exec value as viewer templates (see desktop_entry_viewer).
std::optional<std::vector<std::string>> exec_words(std::string_view exec) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    bool quoted = false;
    bool code_only = true;  // the word so far is made of dropped field codes
    bool file = false;
    auto end_word = [&] {
        // A word made only of dropped codes leaves no argument, so "prog %i %f" gives "prog" and
        // "%s". A quoted empty word clears code_only and is kept as an empty argument.
        if (in_word && !(code_only && word.empty())) words.push_back(word);
        word.clear();
        in_word = false;
        code_only = true;
    };
    for (size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return std::nullopt;
        if (quoted) {
            if (c == '"') quoted = false;
            else if (c == '\\' && i + 1 < exec.size() && std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
                word += exec[++i];
                code_only = false;
            } else if (c == '%') {
                // Inside quotes a "%" is an ordinary character, so it is doubled to come out of
                // viewer_argv as one.
                word += "%%";
                code_only = false;
            } else {
                word += c;
                code_only = false;
            }
            continue;
        }
        if (blank(c)) {
            end_word();
            continue;
        }
        in_word = true;
        if (c == '"') {
            quoted = true;
            code_only = false;
        } else if (c == '%' && i + 1 == exec.size()) {
            word += "%%";
            code_only = false;
        } else if (c == '%') {
            const char code = exec[++i];
            if (code == '%') {
                word += "%%";
                code_only = false;
            } else if (std::string_view("fFuU").find(code) != std::string_view::npos) {
                // Only the first file code becomes "%s"; later ones are dropped, so the file is
                // passed once.
                if (!file) {
                    word += "%s";
                    code_only = false;
                    file = true;
                }
            }
            // Every other code (%i %c %k and the deprecated ones) is dropped.
        } else {
            word += c;
            code_only = false;
        }
    }
    if (quoted) return std::nullopt;
    end_word();
    // The program's name must be literal, which rules out even a doubled "%" in the first word.
    if (words.empty() || words[0].find('%') != std::string::npos) return std::nullopt;
    // A command with no file code gets the file as its last argument, or it would start without
    // it.
    if (!file) words.emplace_back("%s");
    return words;
}

}  // namespace

// The first field is the type, the second the command, and flags and named fields follow. Returns
// nothing for blank lines, comments, entries that need a terminal or only print text, and commands
// that command_words refuses.
std::optional<MailcapEntry> parse_mailcap_entry(std::string_view line) {
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == '#') return std::nullopt;
    const std::vector<std::string> fields = mailcap_fields(t);
    if (fields.size() < 2 || fields[0].empty()) return std::nullopt;
    MailcapEntry e;
    e.type = fields[0];
    for (size_t i = 2; i < fields.size(); ++i) {
        const std::string& f = fields[i];
        if (ci_equal(f, "needsterminal") || ci_equal(f, "copiousoutput")) return std::nullopt;
        if (ci_starts_with(f, "test")) {
            const size_t eq = f.find('=');
            // Only blanks may stand between "test" and "=", so "test = x" is taken while
            // "testing=x" leaves "ing" and is ignored.
            if (eq != std::string::npos && trim(std::string_view(f).substr(4, eq - 4)).empty())
                e.test = std::string(trim(std::string_view(f).substr(eq + 1)));
        }
    }
    std::optional<std::vector<std::string>> words = command_words(fields[1]);
    if (!words) return std::nullopt;
    e.view.words = std::move(*words);
    return e;
}

bool mailcap_type_matches(std::string_view pattern, std::string_view type) {
    if (ci_equal(pattern, type)) return true;
    const size_t slash = type.find('/');
    const std::string_view major = type.substr(0, slash);
    if (ci_equal(pattern, major)) return true;
    return pattern.size() == major.size() + 2 && pattern.ends_with("/*") &&
           ci_equal(pattern.substr(0, major.size()), major);
}

std::vector<std::string> mailcap_files() {
    std::vector<std::string> files;
    // A MAILCAPS that isn't empty replaces the usual files altogether, and empty parts between its
    // colons are skipped.
    if (const char* list = std::getenv("MAILCAPS"); list && *list) {
        std::string_view rest = list;
        while (!rest.empty()) {
            const size_t colon = rest.find(':');
            if (colon != 0) files.emplace_back(rest.substr(0, colon));
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
        return files;
    }
    if (const char* home = std::getenv("HOME"); home && *home) files.push_back(std::string(home) + "/.mailcap");
    for (const char* f : {"/etc/mailcap", "/usr/etc/mailcap", "/usr/local/etc/mailcap"}) files.emplace_back(f);
    return files;
}

std::optional<ViewerCommand> mailcap_viewer(std::string_view type) {
    if (!is_plain_mime_type(type)) return std::nullopt;
    for (const std::string& file : mailcap_files()) {
        std::istringstream in(read_small_file(file));
        std::string line, logical;
        while (std::getline(in, line)) {
            // A backslash at the end joins the next line.
            if (!line.empty() && line.back() == '\\') {
                logical += line.substr(0, line.size() - 1);
                continue;
            }
            logical += line;
            const std::optional<MailcapEntry> e = parse_mailcap_entry(logical);
            logical.clear();
            // The order matters: the test runs a command, so it comes only after the entry has
            // parsed and its type matches. The first entry to pass all three wins, so earlier
            // files and earlier lines take precedence.
            if (e && mailcap_type_matches(e->type, type) && mailcap_test_passes(e->test)) return e->view;
        }
    }
    return std::nullopt;
}

std::optional<ViewerCommand> desktop_entry_viewer(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::string line;
    bool in_group = false;
    std::optional<std::string> exec;
    while (std::getline(in, line)) {
        const std::string_view l = trim(line);
        if (l.empty() || l.front() == '#') continue;
        if (l.front() == '[') {
            // Other groups, such as those for extra actions, can have Exec lines of their own;
            // only the main group's may be used.
            in_group = l == "[Desktop Entry]";
            continue;
        }
        if (!in_group) continue;
        const size_t eq = l.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = trim(l.substr(0, eq));
        const std::string_view value = trim(l.substr(eq + 1));
        if (key == "Hidden" && value == "true") return std::nullopt;
        if (key == "Exec" && !exec) exec = unescape_value(value);
    }
    if (!exec) return std::nullopt;
    std::optional<std::vector<std::string>> words = exec_words(*exec);
    if (!words) return std::nullopt;
    return ViewerCommand{std::move(*words)};
}

std::optional<ViewerCommand> desktop_default_viewer(std::string_view type) {
    // Checked before the type becomes an argument of xdg-mime, so it can't be read as an option.
    if (!is_plain_mime_type(type)) return std::nullopt;
    const std::optional<std::string> out = program_output({"xdg-mime", "query", "default", std::string(type)});
    if (!out) return std::nullopt;
    const std::string id(trim(std::string_view(*out).substr(0, out->find('\n'))));
    if (!plain_desktop_id(id)) return std::nullopt;
    // A desktop file id "a-b.desktop" may also be the file a/b.desktop.
    std::vector<std::string> names{id};
    // Turns one more "-" into "/" each time, from the left: "a-b-c.desktop" adds "a/b-c.desktop"
    // and then "a/b/c.desktop". It ends when no "-" is left.
    for (std::string n = id; n.find('-') != std::string::npos;) {
        n[n.find('-')] = '/';
        names.push_back(n);
    }
    // Every form of the name is tried in one folder before the next folder, and an entry that
    // yields no usable command doesn't end the search.
    for (const std::string& dir : data_dirs()) {
        for (const std::string& name : names) {
            const std::string text = read_small_file(dir + "/applications/" + name);
            if (text.empty()) continue;
            if (std::optional<ViewerCommand> v = desktop_entry_viewer(text)) return v;
        }
    }
    return std::nullopt;
}

// The split is at the first "/", and "/" is not allowed in either half, so "a/b/c" fails, as does
// a type with parameters such as "text/plain; charset=x".
bool is_plain_mime_type(std::string_view type) {
    const size_t slash = type.find('/');
    if (slash == std::string_view::npos) return false;
    return plain_name(type.substr(0, slash)) && plain_name(type.substr(slash + 1));
}

std::optional<ViewerCommand> find_viewer_for_type(std::string_view type) {
    if (std::optional<ViewerCommand> v = mailcap_viewer(type)) return v;
    return desktop_default_viewer(type);
}

// The whole string is the program's name, blanks included, with no splitting into words. Each "%"
// is doubled so that viewer_argv gives it back unchanged: "a%s" is stored as "a%%s".
ViewerCommand viewer_for_program(std::string_view program) {
    std::string word;
    for (char c : program) {
        word += c;
        if (c == '%') word += '%';
    }
    return ViewerCommand{{std::move(word), "%s"}};
}

std::vector<std::string> viewer_argv(const ViewerCommand& viewer, std::string_view path) {
    // A path such as "-x" would look like an option to the viewer; "./-x" names the same file.
    const std::string file = path.starts_with('-') ? "./" + std::string(path) : std::string(path);
    std::vector<std::string> argv;
    argv.reserve(viewer.words.size());
    for (const std::string& w : viewer.words) {
        std::string out;
        // Scans the template, not the result, so a "%s" within the path itself is left alone.
        // Pairs are read from the left: "100%%s" becomes "100%s", and "--file=%s" with "/tmp/a b"
        // becomes the single argument "--file=/tmp/a b".
        for (size_t i = 0; i < w.size(); ++i) {
            if (w[i] == '%' && i + 1 < w.size() && w[i + 1] == 's') {
                out += file;
                ++i;
            } else if (w[i] == '%' && i + 1 < w.size() && w[i + 1] == '%') {
                out += '%';
                ++i;
            } else {
                out += w[i];
            }
        }
        argv.push_back(std::move(out));
    }
    return argv;
}
