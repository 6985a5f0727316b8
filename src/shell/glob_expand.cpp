#include "shell/glob_expand.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "general/catalog.h"
#include "general/glob.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "shell/var_hooks.h"

namespace {

constexpr size_t none = std::string::npos;

// --- Braces ---------------------------------------------------------------
//
// The pattern is read once into sequences of text and groups; a group holds
// its alternatives, each a sequence.  A group of one alternative ("{x}")
// stands for its text, so its braces are dropped as the pattern is read:
// every group left has two alternatives or more.  The words are then made
// depth first, each by a walk that visits only the pieces it is made of.

struct Piece {
    std::string text;     // a piece of text, or
    size_t group = none;  // a group
};

struct Braces {
    std::vector<std::vector<Piece>> seqs;     // seqs[0]: the whole pattern
    std::vector<std::vector<size_t>> groups;  // the seqs of each group's alternatives
};

enum class Brace : unsigned char { text, group, dropped };

// What each "{" and "}" of the pattern is: they pair as the text reads,
// "=" quoting the next character; a pair without a comma of its own is
// dropped, one with a comma is a group, and an unpaired brace is text.
std::vector<Brace> classify(std::string_view p) {
    std::vector<Brace> kind(p.size(), Brace::text);
    struct Open {
        size_t at;
        bool comma;
    };
    std::vector<Open> open;
    for (size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (c == '=' && i + 1 < p.size()) {
            ++i;
        } else if (c == '{') {
            open.push_back({i, false});
        } else if (c == ',' && !open.empty()) {
            open.back().comma = true;
        } else if (c == '}' && !open.empty()) {
            const Brace k = open.back().comma ? Brace::group : Brace::dropped;
            kind[open.back().at] = kind[i] = k;
            open.pop_back();
        }
    }
    return kind;
}

Braces parse_braces(std::string_view p) {
    const std::vector<Brace> kind = classify(p);
    Braces b;
    b.seqs.emplace_back();
    std::vector<size_t> open;  // the groups being read
    size_t seq = 0;            // the sequence being read
    std::vector<size_t> parent_seq;
    auto text = [&](std::string_view t) {
        std::vector<Piece>& s = b.seqs[seq];
        if (s.empty() || s.back().group != none) s.emplace_back();
        s.back().text.append(t);
    };
    auto new_alternative = [&] {
        b.seqs.emplace_back();
        seq = b.seqs.size() - 1;
        b.groups[open.back()].push_back(seq);
    };
    for (size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (c == '=' && i + 1 < p.size()) {
            text(p.substr(i, 2));
            ++i;
        } else if ((c == '{' || c == '}') && kind[i] == Brace::dropped) {
            continue;
        } else if (c == '{' && kind[i] == Brace::group) {
            b.groups.emplace_back();
            b.seqs[seq].push_back(Piece{{}, b.groups.size() - 1});
            parent_seq.push_back(seq);
            open.push_back(b.groups.size() - 1);
            new_alternative();
        } else if (c == '}' && kind[i] == Brace::group) {
            open.pop_back();
            seq = parent_seq.back();
            parent_seq.pop_back();
        } else if (c == ',' && !open.empty()) {
            new_alternative();
        } else {
            text(p.substr(i, 1));
        }
    }
    return b;
}

size_t saturating_add(size_t a, size_t b) {
    return a > SIZE_MAX - b ? SIZE_MAX : a + b;
}
size_t saturating_mul(size_t a, size_t b) {
    if (a == 0 || b == 0) return 0;
    return a > SIZE_MAX / b ? SIZE_MAX : a * b;
}

// True when the words of the pattern stay within the limits.  A sequence's
// words are the products of its pieces' words; a group's are those of its
// alternatives.  Alternatives are always read after the sequence that holds
// their group, so the sequences are measured from the last to the first.
bool within_limits(const Braces& b) {
    std::vector<size_t> count(b.seqs.size()), bytes(b.seqs.size());
    for (size_t s = b.seqs.size(); s-- > 0;) {
        size_t n = 1, total = 0;  // the words of the pieces so far
        for (const Piece& piece : b.seqs[s]) {
            size_t pn = 1, pbytes = piece.text.size();
            if (piece.group != none) {
                pn = 0;
                pbytes = 0;
                for (size_t alt : b.groups[piece.group]) {
                    pn = saturating_add(pn, count[alt]);
                    pbytes = saturating_add(pbytes, bytes[alt]);
                }
            }
            // Each earlier word is followed by each word of the piece.
            total = saturating_add(saturating_mul(total, pn), saturating_mul(pbytes, n));
            n = saturating_mul(n, pn);
        }
        if (n > brace_word_limit || total > brace_byte_limit) return false;
        count[s] = n;
        bytes[s] = total;
    }
    return true;
}

// Makes every word of the pattern, depth first.  The walk's continuation
// (what is left to read after the current piece) is a chain of frames in
// an arena that is cut back at each return to an earlier choice.
strvec make_words(const Braces& b) {
    struct Frame {
        size_t seq, piece, next;
    };
    struct Choice {
        size_t group, alt, after, text_size, arena_size;
    };
    std::vector<Frame> arena;
    std::vector<Choice> choices;
    std::string word;
    strvec words;
    auto push = [&](size_t seq, size_t piece, size_t next) {
        arena.push_back({seq, piece, next});
        return arena.size() - 1;
    };
    size_t at = push(0, 0, none);
    for (;;) {
        while (at != none) {
            const Frame f = arena[at];
            if (f.piece == b.seqs[f.seq].size()) {
                at = f.next;
                continue;
            }
            const Piece& piece = b.seqs[f.seq][f.piece];
            const size_t after = push(f.seq, f.piece + 1, f.next);
            if (piece.group == none) {
                word += piece.text;
                at = after;
            } else {
                choices.push_back({piece.group, 0, after, word.size(), arena.size()});
                at = push(b.groups[piece.group][0], 0, after);
            }
        }
        words.push_back(word);
        while (!choices.empty() && choices.back().alt + 1 == b.groups[choices.back().group].size())
            choices.pop_back();
        if (choices.empty()) return words;
        Choice& c = choices.back();
        ++c.alt;
        word.resize(c.text_size);
        arena.resize(c.arena_size);
        at = push(b.groups[c.group][c.alt], 0, c.after);
    }
}

// --- File names ----------------------------------------------------------

bool is_wildcard(char c) {
    return c == '*' || c == '?' || c == '[';
}

// The first character that makes a pattern more than a name: a quote or a
// wildcard.
size_t first_special(std::string_view p) {
    return p.find_first_of("=?*[{");
}

bool has_wildcard(std::string_view p) {
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '=' && i + 1 < p.size())
            ++i;
        else if (is_wildcard(p[i]) || p[i] == '{')
            return true;
    }
    return false;
}

std::string unquoted(std::string_view p) {
    std::string out;
    out.reserve(p.size());
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '=' && i + 1 < p.size()) ++i;
        out += p[i];
    }
    return out;
}

// Text that stands for itself in a pattern.
std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '=' || c == '{' || is_wildcard(c)) out += '=';
        out += c;
    }
    return out;
}

// The braces left in a word after the alternatives were multiplied out have
// no partner: they are ordinary characters.
std::string quote_lone_braces(std::string_view w) {
    std::string out;
    out.reserve(w.size());
    for (size_t i = 0; i < w.size(); ++i) {
        if (w[i] == '=' && i + 1 < w.size()) {
            out += w.substr(i++, 2);
            continue;
        }
        if (w[i] == '{') out += '=';
        out += w[i];
    }
    return out;
}

bool exists(const std::string& path) {
    struct stat sb {};
    return lstat(path.c_str(), &sb) == 0;
}

bool is_directory(const std::string& path) {
    struct stat sb {};
    return stat(path.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

// The word with its prefix expanded, as a pattern; nothing when the hook
// refuses it.  What the expansion put in place of the prefix is text of the
// file system, not of the pattern: it is quoted, so that a "*" or "=" in a
// home directory's name means itself.
std::optional<std::string> expanded_pattern(const std::string& word) {
    const VarHooks& h = var_hooks();
    if (!h.expand_path || word[0] == '=') return word;
    std::string error;
    std::optional<std::string> path = h.expand_path(word, error);
    if (!path) return std::nullopt;
    size_t same = 0;  // the tail the expansion left as it was
    while (same < word.size() && same < path->size() &&
           word[word.size() - 1 - same] == (*path)[path->size() - 1 - same])
        ++same;
    if (same == word.size()) return *path;
    return quoted(std::string_view(*path).substr(0, path->size() - same)) +
           std::string(std::string_view(*path).substr(path->size() - same));
}

struct Closedir {
    void operator()(DIR* d) const { closedir(d); }
};

// Appends the names of the entries of `dir` that `component` matches.
// False when the directory cannot be listed for another reason than that it
// is missing or no directory: then no name may stand in for the pattern.
bool matching_entries(const std::string& dir, const std::string& component, strvec& out) {
    std::unique_ptr<DIR, Closedir> d(opendir(dir.c_str()));
    if (!d) return errno == ENOENT || errno == ENOTDIR;
    const bool dot = !component.empty() &&
                     (component[0] == '.' ||
                      (component[0] == '=' && component.size() > 1 && component[1] == '.'));
    while (const dirent* e = readdir(d.get())) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        if (name[0] == '.' && !dot) continue;
        if (glob_match(e->d_name, component.c_str())) out.emplace_back(name);
    }
    return true;
}

// Where the tail of `name` with `components` components begins; 0 when the
// name has no more components than that.
size_t tail_start(const std::string& name, size_t components) {
    size_t pos = name.size();
    for (size_t k = 0; k < components; ++k) {
        if (pos == 0) return 0;
        const size_t slash = name.rfind('/', pos - 1);
        if (slash == none) return 0;
        pos = slash;
    }
    return pos + 1;
}

// The names one word stands for.  A pending path is a raw part already
// found to exist (a directory, ending in "/", or empty) and the pattern of
// the rest; `matched` tells that a wildcard was matched on the way.
strvec glob_word(const std::string& word) {
    struct Pending {
        std::string base;
        std::string pattern;
        bool matched;
    };
    strvec names;
    std::vector<Pending> pending{{"", word, false}};
    while (!pending.empty()) {
        Pending p = std::move(pending.back());
        pending.pop_back();
        const size_t special = first_special(p.pattern);
        if (special == none) {
            std::string name = p.base + p.pattern;
            if (!p.matched || exists(name)) names.push_back(std::move(name));
            continue;
        }
        const size_t slash = p.pattern.rfind('/', special);
        const size_t lead = slash == none ? 0 : slash + 1;
        const std::string dir = p.base + p.pattern.substr(0, lead);
        const size_t end = p.pattern.find('/', special);
        const std::string component = p.pattern.substr(lead, end == none ? none : end - lead);
        const std::string rest = end == none ? "" : p.pattern.substr(end + 1);

        strvec entries;
        const bool plain_fallback = matching_entries(dir.empty() ? "." : dir, component, entries);
        for (std::string& e : entries) {
            if (end == none)
                names.push_back(dir + e);
            else
                pending.push_back({dir + e + "/", rest, true});
        }
        if (!entries.empty() || !plain_fallback) continue;
        const std::string tail = p.pattern.substr(lead);
        if (has_wildcard(tail)) continue;
        std::string name = dir + unquoted(tail);
        if (!p.matched || exists(name)) names.push_back(std::move(name));
    }
    sort_unique(names);
    return names;
}

}  // namespace

std::optional<strvec> expand_braces(std::string_view pattern) {
    const Braces b = parse_braces(pattern);
    if (!within_limits(b)) {
        std::string shown = show_escapes(pattern.substr(0, 60), 0);
        if (pattern.size() > 60) shown += "...";
        error_message(MSG_WARNING, CATMSG(26941), shown.c_str());
        return std::nullopt;
    }
    return make_words(b);
}

std::optional<strvec> glob_expand(std::string_view pattern) {
    strvec names;
    if (pattern.empty()) return names;
    std::optional<strvec> words = expand_braces(pattern);
    if (!words) return std::nullopt;
    for (const std::string& word : *words) {
        if (word.empty()) continue;
        std::optional<std::string> path = expanded_pattern(word);
        if (!path) continue;
        const std::string raw = unquoted(*path);
        if (is_directory(raw)) {
            names.push_back(raw);
            continue;
        }
        vec_append(names, glob_word(quote_lone_braces(*path)));
    }
    return names;
}

size_t sort_unique(strvec& words) {
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words.size();
}

size_t glob_prune(strvec& names, const strvec& patterns) {
    size_t kept = names.size();
    for (size_t i = 0; i < kept;) {
        bool removed = false;
        for (const std::string& p : patterns) {
            const std::string& name = names[i];
            const size_t components = static_cast<size_t>(std::count(p.begin(), p.end(), '/')) + 1;
            const size_t from = !p.empty() && p[0] == '/' ? 0 : tail_start(name, components);
            if (glob_match(name.c_str() + from, p.c_str())) {
                // The name now in this place is tried from the first pattern on.
                std::swap(names[i], names[--kept]);
                removed = true;
                break;
            }
        }
        if (!removed) ++i;
    }
    std::sort(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(kept));
    std::sort(names.begin() + static_cast<std::ptrdiff_t>(kept), names.end());
    return kept;
}

size_t common_prefix_len(const strvec& words, size_t start) {
    if (words.empty()) return 0;
    const std::string& first = words.front();
    size_t pos = start;
    for (; pos < first.size(); ++pos) {
        bool same = true;
        for (const std::string& w : words)
            if (pos >= w.size() || w[pos] != first[pos]) same = false;
        if (!same) break;
    }
    return pos > start ? pos - start : 0;
}
