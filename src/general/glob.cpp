#include "general/glob.h"

#include <bitset>
#include <string_view>

namespace {

// A pattern is compiled into a list of its elements.  Without alternatives
// the list is matched by the classic two-pointer walk that, on a mismatch,
// goes back only to the last star; a later star can only do better than an
// earlier one, so that is enough, and the cost is at most the pattern's
// length times the string's (linear for one star).  With alternatives the
// list is an automaton: the string is read through it once while the set of
// states reached so far is kept, each character visiting each state at most
// once.  Nothing recurses and nothing backtracks further.

enum class Op : unsigned char {
    Char,   // one given character
    Any,    // "?"
    Set,    // "[...]"
    Never,  // an unclosed set or group, or a malformed range: matches nothing
    Star,   // any run: stays on a character, or goes on without one
    Split,  // "{": goes on into each of its alternatives
    Jump,   // the end of an alternative: goes on after the group's "}"
    Match,  // the end of the pattern
};

struct Node {
    Op op;
    unsigned char c = 0;
    size_t arg = 0;    // Set: the set; Split: its first target; Jump: where to
    size_t count = 0;  // Split: the number of targets
};

using CharSet = std::bitset<256>;

struct Program {
    std::vector<Node> nodes;
    std::vector<size_t> targets;  // each Split's alternatives, side by side
    std::vector<CharSet> sets;
    bool alternatives = false;
};

constexpr size_t none = std::string_view::npos;

// A "{" with its closing "}" and the commas of its own level.
struct Group {
    size_t close = none;
    std::vector<size_t> commas;
};

// Pairs the braces as the text reads, with "=" quoting the next character
// and sets not seen.  Indexed by position: the group of each "{".
std::vector<Group> pair_braces(std::string_view p) {
    std::vector<Group> groups(p.size());
    std::vector<size_t> open;
    for (size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (c == '=' && i + 1 < p.size()) {
            ++i;
        } else if (c == '{') {
            open.push_back(i);
        } else if (c == '}' && !open.empty()) {
            groups[open.back()].close = i;
            open.pop_back();
        } else if (c == ',' && !open.empty()) {
            groups[open.back()].commas.push_back(i);
        }
    }
    return groups;
}

// Reads the set whose "[" is at `i` and which must close before `end`.  The
// position after its "]", or none when it does not close or holds a range
// written as a character, "-" and "]".
size_t read_set(std::string_view p, size_t i, size_t end, CharSet& set) {
    auto member = [&] {
        if (p[i] == '=' && i + 1 < end) ++i;
        return static_cast<unsigned char>(p[i++]);
    };
    ++i;
    while (i < end && p[i] != ']') {
        const unsigned lo = member();
        if (i < end && p[i] == '-') {
            if (i + 1 >= end || p[i + 1] == ']') return none;
            ++i;
            const unsigned hi = member();
            for (unsigned v = lo; v <= hi; ++v) set.set(v);
        } else {
            set.set(lo);
        }
    }
    return i < end ? i + 1 : none;
}

Program compile(std::string_view p) {
    Program prog;
    const bool braces = p.find('{') != std::string_view::npos;
    const std::vector<Group> groups = braces ? pair_braces(p) : std::vector<Group>();
    struct Open {
        const Group* group;
        size_t split;                // its Split node
        size_t alt;                  // the alternative being compiled
        std::vector<size_t> starts;  // each alternative's first node
        std::vector<size_t> ends;    // each alternative's Jump node
    };
    std::vector<Open> open;
    auto emit = [&](Op op, unsigned char c = 0, size_t arg = 0) {
        prog.nodes.push_back(Node{op, c, arg, 0});
    };
    // A set or a group ends inside the alternative that holds it.
    auto region_end = [&] {
        if (open.empty()) return p.size();
        const Open& o = open.back();
        return o.alt < o.group->commas.size() ? o.group->commas[o.alt] : o.group->close;
    };

    size_t i = 0;
    while (i < p.size()) {
        if (!open.empty() && i == region_end()) {
            Open& o = open.back();
            o.ends.push_back(prog.nodes.size());
            emit(Op::Jump);
            if (i == o.group->close) {
                for (size_t j : o.ends) prog.nodes[j].arg = prog.nodes.size();
                Node& split = prog.nodes[o.split];
                split.arg = prog.targets.size();
                split.count = o.starts.size();
                prog.targets.insert(prog.targets.end(), o.starts.begin(), o.starts.end());
                open.pop_back();
            } else {
                ++o.alt;
                o.starts.push_back(prog.nodes.size());
            }
            ++i;
            continue;
        }
        const char c = p[i];
        if (c == '*') {
            while (i < p.size() && p[i] == '*') ++i;
            emit(Op::Star);
        } else if (c == '?') {
            emit(Op::Any);
            ++i;
        } else if (c == '[') {
            CharSet set;
            const size_t end = region_end();
            const size_t next = read_set(p, i, end, set);
            if (next == none) {
                emit(Op::Never);
                i = end;
            } else {
                emit(Op::Set, 0, prog.sets.size());
                prog.sets.push_back(set);
                i = next;
            }
        } else if (c == '{') {
            if (!braces || groups[i].close == none) {
                emit(Op::Never);
                i = region_end();
            } else {
                emit(Op::Split);
                prog.alternatives = true;
                open.push_back(Open{&groups[i], prog.nodes.size() - 1, 0, {prog.nodes.size()}, {}});
                ++i;
            }
        } else {
            if (c == '=' && i + 1 < p.size()) ++i;
            emit(Op::Char, static_cast<unsigned char>(p[i]));
            ++i;
        }
    }
    emit(Op::Match);
    return prog;
}

bool takes(const Program& prog, const Node& node, unsigned char u) {
    switch (node.op) {
        case Op::Char:
            return node.c == u;
        case Op::Any:
            return true;
        case Op::Set:
            return prog.sets[node.arg][u];
        default:
            return false;
    }
}

// The walk for a program without alternatives.
bool walk(const Program& prog, std::string_view s) {
    const std::vector<Node>& nodes = prog.nodes;
    size_t pi = 0, si = 0;
    size_t star = none, resume = 0;  // the last star, and where its run ends
    while (si < s.size()) {
        if (nodes[pi].op == Op::Star) {
            star = pi++;
            resume = si;
        } else if (takes(prog, nodes[pi], static_cast<unsigned char>(s[si]))) {
            ++pi;
            ++si;
        } else if (star != none) {
            pi = star + 1;
            si = ++resume;
        } else {
            return false;
        }
    }
    while (nodes[pi].op == Op::Star) ++pi;
    return nodes[pi].op == Op::Match;
}

// Runs `s` through the program: true when the end of the pattern is reached
// at the end of the string.
bool run(const Program& prog, std::string_view s) {
    const size_t n = prog.nodes.size();
    std::vector<size_t> seen(n, 0);  // the step at which a state was last added
    size_t step = 1;
    std::vector<size_t> current, next, stack;
    // Adds `state` and every state reached from it without a character.
    auto add = [&](size_t state, std::vector<size_t>& into) {
        stack.push_back(state);
        while (!stack.empty()) {
            const size_t x = stack.back();
            stack.pop_back();
            if (seen[x] == step) continue;
            seen[x] = step;
            const Node& node = prog.nodes[x];
            switch (node.op) {
                case Op::Split:
                    for (size_t k = 0; k < node.count; ++k)
                        stack.push_back(prog.targets[node.arg + k]);
                    break;
                case Op::Jump:
                    stack.push_back(node.arg);
                    break;
                case Op::Star:
                    into.push_back(x);
                    stack.push_back(x + 1);
                    break;
                default:
                    into.push_back(x);
            }
        }
    };
    add(0, current);
    for (const char ch : s) {
        if (current.empty()) return false;
        const auto u = static_cast<unsigned char>(ch);
        ++step;
        next.clear();
        for (const size_t x : current) {
            const Node& node = prog.nodes[x];
            if (node.op == Op::Star)
                add(x, next);
            else if (takes(prog, node, u))
                add(x + 1, next);
        }
        current.swap(next);
    }
    return seen[n - 1] == step;
}

}  // namespace

int glob_match(const char* string, const char* pattern) {
    if (!string || !pattern) return 0;
    const Program prog = compile(pattern);
    return (prog.alternatives ? run(prog, string) : walk(prog, string)) ? 1 : 0;
}
