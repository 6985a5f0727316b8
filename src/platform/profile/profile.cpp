#include "platform/profile/profile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>

#include "compat/passwd.h"

namespace {

constexpr std::string_view blanks = " \t\r";

std::string_view trim(std::string_view s) {
    size_t b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// One line of the file, without its line end, and what it is.
struct Line {
    enum Kind { other, section, entry } kind = other;
    std::string text;
    std::string name;   // section or key name
    std::string value;  // entries only, trimmed
};

Line classify(std::string text) {
    Line l;
    l.text = std::move(text);
    std::string_view t = trim(l.text);
    if (t.empty() || t.front() == ';') return l;
    if (t.front() == '[') {
        size_t close = t.find(']');
        if (close != std::string_view::npos) {
            l.kind = Line::section;
            l.name = std::string(trim(t.substr(1, close - 1)));
        }
        return l;
    }
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return l;
    l.kind = Line::entry;
    l.name = std::string(trim(t.substr(0, eq)));
    l.value = std::string(trim(t.substr(eq + 1)));
    return l;
}

// Reads the file; false with errno set when it exists but cannot be read.
bool read_lines(const std::string& path, std::vector<Line>& lines) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return errno == ENOENT;
    std::string text;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) {
        errno = EIO;
        return false;
    }
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string::npos ? text.size() : nl;
        size_t stop = end;
        if (stop > pos && text[stop - 1] == '\r') --stop;
        lines.push_back(classify(text.substr(pos, stop - pos)));
        pos = nl == std::string::npos ? text.size() : nl + 1;
    }
    return true;
}

// The range [begin, end) of the lines of the first section named `name`:
// begin is its header line.  begin == lines.size() when there is none.
std::pair<size_t, size_t> find_section(const std::vector<Line>& lines, std::string_view name) {
    size_t i = 0;
    while (i < lines.size() && !(lines[i].kind == Line::section && same_name(lines[i].name, name)))
        ++i;
    if (i == lines.size()) return {i, i};
    size_t e = i + 1;
    while (e < lines.size() && lines[e].kind != Line::section) ++e;
    return {i, e};
}

std::string unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return std::string(v.substr(1, v.size() - 2));
    return std::string(v);
}

bool write_whole(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t w = ::write(fd, text.data() + done, text.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(w);
    }
    return true;
}

// Writes `text` to a new file beside `path` and renames it over `path`.
int replace_file(const std::string& path, const std::string& text) {
    mode_t mode = 0600;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
    std::string tmp = path + ".new" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST) {
        ::unlink(tmp.c_str());  // left by a crash of this same process id
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    }
    if (fd < 0) return -1;
    bool ok = write_whole(fd, text) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        if (ok) err = errno;
        ::unlink(tmp.c_str());
        errno = err;
        return -1;
    }
    std::string dir = path.rfind('/') == std::string::npos ? "." : path.substr(0, path.rfind('/'));
    if (dir.empty()) dir = "/";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    return 0;
}

bool has_line_end(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

std::optional<std::string> profile_read(const std::string& path, std::string_view section,
                                        std::string_view key) {
    std::vector<Line> lines;
    if (!read_lines(path, lines)) return std::nullopt;
    auto [b, e] = find_section(lines, trim(section));
    for (size_t i = b + 1; i < e; ++i)
        if (lines[i].kind == Line::entry && same_name(lines[i].name, trim(key)))
            return unquote(lines[i].value);
    return std::nullopt;
}

std::string profile_get_string(const std::string& path, std::string_view section,
                               std::string_view key, std::string_view dflt) {
    auto v = profile_read(path, section, key);
    if (!v || v->empty()) return std::string(dflt);
    return *v;
}

int profile_get_int(const std::string& path, std::string_view section, std::string_view key,
                    int dflt) {
    auto v = profile_read(path, section, key);
    if (!v) return dflt;
    std::string_view t = trim(*v);
    bool neg = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        neg = t.front() == '-';
        t.remove_prefix(1);
    }
    long long n = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (ec == std::errc::result_out_of_range) return neg ? -0x7fffffff - 1 : 0x7fffffff;
    if (p == t.data()) return 0;
    if (neg) n = -n;
    if (n > 0x7fffffff) return 0x7fffffff;
    if (n < -0x7fffffff - 1) return -0x7fffffff - 1;
    return static_cast<int>(n);
}

std::vector<std::string> profile_keys(const std::string& path, std::string_view section) {
    std::vector<Line> lines;
    std::vector<std::string> keys;
    if (!read_lines(path, lines)) return keys;
    auto [b, e] = find_section(lines, trim(section));
    for (size_t i = b + 1; i < e; ++i) {
        if (lines[i].kind != Line::entry) continue;
        bool seen = false;
        for (const auto& k : keys) seen = seen || same_name(k, lines[i].name);
        if (!seen) keys.emplace_back(lines[i].name);
    }
    return keys;
}

namespace {

// A write checked and with its names trimmed; false (errno EINVAL) when it
// could not be read back.
bool check_edit(std::string_view& section, std::optional<std::string_view>& key,
                const std::optional<std::string_view>& value) {
    section = trim(section);
    if (key) key = trim(*key);
    if (section.empty() || has_line_end(section) || section.find(']') != std::string_view::npos ||
        (key && (key->empty() || has_line_end(*key) || key->find('=') != std::string_view::npos ||
                 key->front() == '[' || key->front() == ';')) ||
        (value && has_line_end(*value))) {
        errno = EINVAL;
        return false;
    }
    return true;
}

// The lines after one write, as texts.
std::vector<std::string> apply_edit(const std::vector<Line>& lines, std::string_view section,
                                    std::optional<std::string_view> key,
                                    std::optional<std::string_view> value) {
    auto [b, e] = find_section(lines, section);
    std::vector<std::string> out;
    out.reserve(lines.size() + 2);
    auto copy = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) out.push_back(lines[i].text);
    };
    std::string entry;
    if (key && value) entry = std::string(*key) + "=" + std::string(*value);
    if (b == lines.size()) {
        copy(0, lines.size());
        if (key && value) {
            if (!out.empty() && !trim(out.back()).empty()) out.emplace_back();
            out.push_back("[" + std::string(section) + "]");
            out.push_back(entry);
        }
    } else if (!key) {
        copy(0, b);
        copy(e, lines.size());
    } else {
        copy(0, b + 1);
        bool done = false;
        size_t last_entry = b;  // a new key goes after the section's last entry
        for (size_t i = b + 1; i < e; ++i)
            if (lines[i].kind == Line::entry) last_entry = i;
        for (size_t i = b + 1; i < e; ++i) {
            if (lines[i].kind == Line::entry && same_name(lines[i].name, *key)) {
                // The key keeps the spelling the file gives it.
                if (!done && value) out.push_back(lines[i].name + "=" + std::string(*value));
                done = true;  // later repeats of the key go with it
            } else {
                out.push_back(lines[i].text);
            }
            if (i == last_entry && !done && value) {
                out.push_back(entry);
                done = true;
            }
        }
        if (!done && value) out.push_back(entry);  // the section had no entries
        copy(e, lines.size());
    }
    return out;
}

std::string joined(const std::vector<std::string>& out) {
    std::string text;
    for (const auto& l : out) text += l + "\n";
    return text;
}

std::string joined(const std::vector<Line>& lines) {
    std::string text;
    for (const auto& l : lines) text += l.text + "\n";
    return text;
}

}  // namespace

int profile_write(const std::string& path, std::string_view section,
                  std::optional<std::string_view> key, std::optional<std::string_view> value) {
    if (!check_edit(section, key, value)) return -1;
    std::vector<Line> lines;
    if (!read_lines(path, lines)) return -1;
    return replace_file(path, joined(apply_edit(lines, section, key, value)));
}

int profile_write_all(const std::string& path, const std::vector<ProfileEdit>& edits) {
    struct Checked {
        std::string_view section;
        std::optional<std::string_view> key, value;
    };
    std::vector<Checked> checked;
    for (const ProfileEdit& e : edits) {
        Checked c{e.section, e.key, e.value};
        if (!check_edit(c.section, c.key, c.value)) return -1;
        checked.push_back(c);
    }
    std::vector<Line> lines;
    if (!read_lines(path, lines)) return -1;
    struct stat st {};
    bool exists = ::stat(path.c_str(), &st) == 0;
    const std::string before = joined(lines);
    for (const Checked& c : checked) {
        std::vector<std::string> out = apply_edit(lines, c.section, c.key, c.value);
        lines.clear();
        for (std::string& t : out) lines.push_back(classify(std::move(t)));
    }
    std::string after = joined(lines);
    if (exists ? after == before : after.empty()) return 0;
    return replace_file(path, after);
}

ProfileSection profile_section(const std::string& path, std::string_view section) {
    ProfileSection s;
    std::vector<Line> lines;
    if (!read_lines(path, lines)) {
        s.status = ProfileSection::unreadable;
        s.error = errno;
        return s;
    }
    auto [b, e] = find_section(lines, trim(section));
    if (b == lines.size()) return s;
    s.status = ProfileSection::found;
    for (size_t i = b + 1; i < e; ++i) {
        if (lines[i].kind != Line::entry || lines[i].name.empty()) continue;
        bool seen = false;
        for (const auto& [k, v] : s.entries) seen = seen || same_name(k, lines[i].name);
        if (!seen) s.entries.emplace_back(lines[i].name, unquote(lines[i].value));
    }
    return s;
}

int profile_drop_key(const std::string& path, std::string_view key) {
    key = trim(key);
    std::vector<Line> lines;
    if (!read_lines(path, lines)) return -1;
    std::vector<std::string> out;
    for (const Line& l : lines)
        if (!(l.kind == Line::entry && same_name(l.name, key))) out.push_back(l.text);
    if (out.size() == lines.size()) return 0;
    return replace_file(path, joined(out));
}

std::string profile_windows_dir() {
    auto env = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v ? v : "";
    };
    std::string dir = env("ORVEX_WINDIR");
    if (!dir.empty()) return dir;
    dir = env("XDG_CONFIG_HOME");
    if (dir.empty()) dir = env("HOME") + "/.config";
    return dir + "/orvex";
}

std::string profile_path(std::string_view name) {
    if (name.find('/') != std::string_view::npos) return std::string(name);
    return profile_windows_dir() + "/" + std::string(name);
}

std::optional<std::string> profile_user_path() {
    const char* login = ov_getlogin();
    if (!login || !*login) return std::nullopt;
    auto v = profile_read(profile_path("orvex.ini"), "Users", login);
    if (!v || v->empty()) return std::nullopt;
    return profile_path(*v);
}
