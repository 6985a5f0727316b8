// What compiled code can begin with: the first-character map of the search,
// and the choice of how each single-character repetition gives characters
// back.  The walks keep their own work list (no recursion) and visit each
// instruction once.

#include <algorithm>
#include <bitset>
#include <vector>

#include "general/regex.h"
#include "general/regex_code.h"

using namespace regex_code;

namespace {

struct first_set {
    std::bitset<256> chars;  // translated characters a match can begin with
    int empty = 0;           // as compiled_regex::can_be_empty
};

void add_char_insn(const unsigned char* p, std::bitset<256>& chars) {
    switch (p[0]) {
        case op_exact:
            chars.set(p[1]);
            break;
        case op_set:
            for (unsigned c = 0; c < 256; ++c)
                if (set_has(p + 1, c)) chars.set(c);
            break;
        case op_anychar:
            for (unsigned c = 0; c < 256; ++c)
                if (c != '\n') chars.set(c);
            break;
        case op_syntaxspec:
        case op_notsyntaxspec: {
            const bool want = (p[1] == 1) == (p[0] == op_syntaxspec);
            for (unsigned c = 0; c < 256; ++c)
                if (is_word(c) == want) chars.set(c);
            break;
        }
    }
}

// The first characters of what the code from `start` can match.  With a
// `limit`, a walk that would visit more instructions gives up and answers
// "anything, also empty".
first_set first_chars(const std::vector<unsigned char>& code, std::size_t start,
                      std::size_t limit) {
    first_set out;
    std::vector<bool> seen_all;
    std::vector<std::size_t> seen_few;
    if (!limit) seen_all.assign(code.size(), false);
    auto visit = [&](std::size_t pc) {  // false when seen before
        if (!limit) {
            if (seen_all[pc]) return false;
            seen_all[pc] = true;
            return true;
        }
        if (std::find(seen_few.begin(), seen_few.end(), pc) != seen_few.end()) return false;
        seen_few.push_back(pc);
        return true;
    };
    std::vector<std::size_t> todo{start};
    while (!todo.empty()) {
        std::size_t pc = todo.back();
        todo.pop_back();
        while (visit(pc)) {
            if (limit && seen_few.size() > limit) {
                out.chars.set();
                out.empty = 1;
                return out;
            }
            const unsigned char* p = &code[pc];
            bool line_ends = false;
            switch (p[0]) {
                case op_end:
                    out.empty = 1;
                    line_ends = true;
                    break;
                case op_eol:
                    out.chars.set('\n');
                    if (!out.empty) out.empty = 2;
                    line_ends = true;
                    break;
                case op_exact:
                case op_set:
                case op_anychar:
                case op_syntaxspec:
                case op_notsyntaxspec:
                    add_char_insn(p, out.chars);
                    line_ends = true;
                    break;
                case op_match_memory:
                    out.chars.set();
                    out.empty = 1;
                    line_ends = true;
                    break;
                case op_jump:
                    pc = pc + 5 + get_i32(p + 1);
                    continue;
                case op_failure_jump:
                    todo.push_back(pc + 5 + get_i32(p + 1));
                    break;
                case op_loop_head:
                    todo.push_back(pc + 9 + get_i32(p + 5));
                    break;
                case op_repeat:
                    add_char_insn(p + 4, out.chars);
                    if (p[1] != 0) line_ends = true;
                    break;
                default:
                    break;  // zero-width instructions and group marks
            }
            if (line_ends) break;
            pc += insn_length(p);
        }
    }
    return out;
}

// A rough rarity of bytes in mail text: the search looks for the rarest byte
// of a literal prefix first.
int commonness(unsigned char c) {
    static constexpr char letters[] = "etaoinshrdlcumwfgypbvkjxqz";
    if (c == ' ') return 200;
    if (c >= 'a' && c <= 'z')
        return 150 - static_cast<int>(
                         std::char_traits<char>::find(letters, 26, static_cast<char>(c)) - letters);
    if (c >= 'A' && c <= 'Z')
        return 60 - static_cast<int>(std::char_traits<char>::find(
                                         letters, 26, static_cast<char>(c - 'A' + 'a')) -
                                     letters) /
                        2;
    if (c >= '0' && c <= '9') return 50;
    if (c == '\n' || c == '.' || c == ',' || c == '-') return 70;
    if (c < 128) return 20;
    return 5;
}

}  // namespace

void regex_analyse(compiled_regex& re, bool has_backref) {
    const std::vector<unsigned char>& code = re.code;
    const first_set first = first_chars(code, 0, 0);
    re.can_be_empty = first.empty;
    for (unsigned c = 0; c < 256; ++c) {
        const unsigned t = re.translate ? re.translate[c] : c;
        re.skip[c] = first.chars.test(t);
    }
    re.anchor = code[0] == op_bol ? 1 : code[0] == op_begbuf ? 2 : 0;

    re.prefix.clear();
    if (!re.translate) {
        std::size_t pc = 0;
        while (code[pc] == op_exact || code[pc] == op_start_memory || code[pc] == op_end_memory) {
            if (code[pc] == op_exact) re.prefix.push_back(code[pc + 1]);
            pc += 2;
        }
    }
    re.prefix_rare = 0;
    for (std::size_t i = 1; i < re.prefix.size(); ++i)
        if (commonness(re.prefix[i]) < commonness(re.prefix[re.prefix_rare])) re.prefix_rare = i;

    re.leading_repeat = 0;
    if (!has_backref) {
        std::size_t pc = 0;
        while (code[pc] == op_start_memory) pc += 2;
        if (code[pc] == op_repeat) re.leading_repeat = pc + 1;
    }

    // A repetition followed by nothing that can begin with one of its
    // characters never needs to give any back; one followed by a single
    // possible character gives back only down to places holding it.
    constexpr std::size_t follow_limit = 16;
    for (std::size_t pc = 0; code[pc] != op_end; pc += insn_length(&code[pc])) {
        if (code[pc] != op_repeat) continue;
        std::bitset<256> mine;
        add_char_insn(&code[pc + 4], mine);
        const first_set next = first_chars(code, pc + insn_length(&code[pc]), follow_limit);
        unsigned char mode = repeat_backtrack;
        if (next.empty != 1 && (next.chars & mine).none()) {
            mode = repeat_none;
        } else if (next.empty != 1 && next.chars.count() == 1) {
            mode = repeat_follow;
            for (unsigned c = 0; c < 256; ++c)
                if (next.chars.test(c)) re.code[pc + 3] = static_cast<unsigned char>(c);
        }
        re.code[pc + 2] = mode;
    }
}

void regex_compile_fastmap(compiled_regex& re) {
    if (!re.fastmap || re.code.empty()) return;
    const first_set first = first_chars(re.code, 0, 0);
    for (unsigned c = 0; c < 256; ++c) re.fastmap[c] = first.chars.test(c) ? 1 : 0;
    re.fastmap_valid = true;
}
