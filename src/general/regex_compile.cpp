// The syntax word and its token tables, and the compiler from pattern text to
// byte code.
//
// The compiler reads the pattern once, left to right, with no recursion.  A
// repetition or an alternation is applied to code already emitted by
// inserting instructions in front of it; where that code begins is kept per
// precedence level (`starts`), saved and restored around each group.
// Alternations wait with their jump to the end of the group unpatched until
// their level closes.

#include <algorithm>
#include <array>
#include <bitset>
#include <new>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/regex.h"
#include "general/regex_code.h"

using namespace regex_code;

namespace {

enum tok : unsigned char {
    t_normal,
    t_star,
    t_plus,
    t_optional,
    t_open,
    t_close,
    t_alt,
    t_bol,
    t_eol,
    t_any,
    t_set,
    t_backref,
    t_wordchar,
    t_notwordchar,
    // The six kinds from here to t_endbuf index the ops table in Compiler::run by their distance
    // from t_wordbeg, so both lists must keep the same order: t_begbuf is 4 on, and ops[4] is
    // op_begbuf.
    t_wordbeg,
    t_wordend,
    t_wordbound,
    t_notwordbound,
    t_begbuf,
    t_endbuf,
    t_ctrl,    // \a \b \f \n \r \t \v under 0x40
    t_extref,  // \v d1 d2 under 0x40
    t_hex,     // \xHH under 0x40
    t_quote,
};

enum syntax_bit : int {
    no_bk_parens = 0x01,
    no_bk_vbar = 0x02,
    bk_plus_qm = 0x04,
    // Makes "|" bind tighter than "^" and "$". Without it "^a|b" anchors the first alternative
    // alone; with it the anchor stands before both.
    tight_vbar = 0x08,
    newline_or = 0x10,
    // With this bit an operator out of place is error 14512; without it the character is a
    // literal, so "*a" matches the text "*a".
    context_indep_ops = 0x20,
    ansi_hex = 0x40,
    no_gnu_ops = 0x80,
};

using token_table = std::array<unsigned char, 256>;

struct regex_syntax_state {
    int word = 0;
    token_table plain{};
    token_table quoted{};
    regex_syntax_state() { rebuild(); }

    // Starts from all-literal tables so that nothing of the former word is left, then enters the
    // operators. Where a bit moves an operator between plain and quoted, the other spelling stays
    // literal: with no_bk_parens "(" opens a group and "\(" matches a parenthesis.
    void rebuild() {
        plain.fill(t_normal);
        quoted.fill(t_normal);
        plain['\\'] = t_quote;
        plain['*'] = t_star;
        plain['['] = t_set;
        plain['^'] = t_bol;
        plain['$'] = t_eol;
        plain['.'] = t_any;
        token_table& plus_qm = (word & bk_plus_qm) ? quoted : plain;
        plus_qm['+'] = t_plus;
        plus_qm['?'] = t_optional;
        token_table& parens = (word & no_bk_parens) ? plain : quoted;
        parens['('] = t_open;
        parens[')'] = t_close;
        ((word & no_bk_vbar) ? plain : quoted)['|'] = t_alt;
        if (word & newline_or) plain['\n'] = t_alt;
        for (int d = '0'; d <= '9'; ++d) quoted[d] = t_backref;
        // Has to come before the word operators, which overwrite two of these entries: \b and \B
        // are control escapes only when no_gnu_ops is set as well. \V gives the control character
        // because \v takes a register number.
        if (word & ansi_hex) {
            for (unsigned char c :
                 {'a', 'A', 'f', 'F', 'n', 'N', 'r', 'R', 't', 'T', 'V', 'b', 'B'})
                quoted[c] = t_ctrl;
            quoted['v'] = t_extref;
            quoted['x'] = t_hex;
        }
        if (!(word & no_gnu_ops)) {
            quoted['w'] = t_wordchar;
            quoted['W'] = t_notwordchar;
            quoted['<'] = t_wordbeg;
            quoted['>'] = t_wordend;
            quoted['b'] = t_wordbound;
            quoted['B'] = t_notwordbound;
            quoted['`'] = t_begbuf;
            quoted['\''] = t_endbuf;
        }
    }
};

// Setting bit 0x20 folds upper case onto lower, 'N' (0x4e) to 'n' (0x6e). A letter not listed
// gives 11, so callers pass only letters already recognised as control escapes.
unsigned char control_value(unsigned char letter) {
    switch (letter | 0x20) {
        case 'a':
            return 7;
        case 'b':
            return 8;
        case 'f':
            return 12;
        case 'n':
            return 10;
        case 'r':
            return 13;
        case 't':
            return 9;
        default:
            return 11;  // v
    }
}

// Precedence levels: end of pattern 0, ")" 1, alternation and "^" "$" 2 or 3,
// every item 4.
constexpr int item_level = 4;
constexpr int max_depth = 99;
// Counts the waiting jumps of all open groups together, not per group.
constexpr std::size_t max_pending = 100;

struct compile_error {
    int id;
};

// Serves a single run(): the read position, the register count and the closed groups are not reset
// there. It writes straight into re.code, so the caller has to clear what a failed run leaves
// behind.
class Compiler {
public:
    Compiler(std::string_view pattern, compiled_regex& re, const regex_syntax_state& syn)
        : pat_(pattern), re_(re), code_(re.code), syn_(syn), bits_(syn.word) {}

    void run();

private:
    // What open_group() saves and close_group() puts back, so that after the ")" the whole group
    // counts as one item of the enclosing level.
    struct group_frame {
        int cur;
        std::array<std::size_t, 5> starts;
        std::size_t pending_base;
        int reg;  // 0 when the group keeps no register
    };

    [[noreturn]] static void fail(int id) { throw compile_error{id}; }

    // Literals and set members are translated while compiling, and the matcher translates the text
    // it compares with them, so the same table has to be in place for both.
    unsigned char tr(unsigned char c) const { return re_.translate ? re_.translate[c] : c; }
    int alt_level() const { return (bits_ & tight_vbar) ? 3 : 2; }
    int anchor_level() const { return (bits_ & tight_vbar) ? 2 : 3; }

    void emit(unsigned char b) { code_.push_back(b); }
    void emit_u32(std::uint32_t v) {
        unsigned char b[4];
        put_u32(b, v);
        code_.insert(code_.end(), b, b + 4);
    }
    void insert(std::size_t at, const unsigned char* bytes, std::size_t n) {
        code_.insert(code_.begin() + static_cast<std::ptrdiff_t>(at), bytes, bytes + n);
    }
    // Points the offset field at `field` (4 bytes, ending its instruction)
    // at `target`.
    void patch(std::size_t field, std::size_t target) {
        // The offset counts from the end of the field. Being relative, it stays valid when code is
        // inserted in front of both the jump and its target.
        put_u32(&code_[field],
                static_cast<std::uint32_t>(static_cast<std::int32_t>(
                    static_cast<std::ptrdiff_t>(target) - static_cast<std::ptrdiff_t>(field + 4))));
    }

    void set_level(int level);
    // set_level() records starts only on the way up, so for a second item in a row the start has
    // to be set here; without that, "ab*" would repeat both letters.
    void begin_item() {
        set_level(item_level);
        starts_[item_level] = code_.size();
    }
    void emit_exact(unsigned char c) {
        begin_item();
        emit(op_exact);
        emit(tr(c));
    }
    void repeat(tok kind);
    void alternation();
    void open_group();
    void close_group();
    void back_reference(int reg);
    void parse_set();
    unsigned char escaped_byte(unsigned char letter, tok kind);
    bool eol_here() const;

    std::string_view pat_;
    std::size_t pos_ = 0;
    compiled_regex& re_;
    std::vector<unsigned char>& code_;
    const regex_syntax_state& syn_;
    int bits_;
    int cur_ = 0;
    // Index in code_ where the current operand of each level begins; meaningful for levels up to
    // cur_.
    std::array<std::size_t, 5> starts_{};
    std::vector<std::size_t> pending_;  // offset fields of jumps to a group's end
    // Entries of pending_ below this index belong to enclosing groups, and the current group must
    // leave them alone.
    std::size_t pending_base_ = 0;
    std::vector<group_frame> groups_;
    int next_reg_ = 1;
    bool has_backref_ = false;
    std::bitset<regex_nregs> closed_;
};

// Moves to precedence `level`: going up, the levels passed begin here; going
// down, the alternations of the levels left end here.
void Compiler::set_level(int level) {
    if (level > cur_) {
        for (int l = cur_ + 1; l <= level; ++l) starts_[l] = code_.size();
    } else if (level < cur_) {
        // A jump belongs to the levels being left if its field lies at or after the start of the
        // target level. In "a|b|c" the second "|" finds that start already moved past the first
        // jump, which therefore goes on waiting.
        while (pending_.size() > pending_base_ && pending_.back() >= starts_[level]) {
            patch(pending_.back(), code_.size());
            pending_.pop_back();
        }
    }
    cur_ = level;
}

// True when a "$" just read stands at the end of the pattern or before an
// alternation or a closing parenthesis.
bool Compiler::eol_here() const {
    // A look-ahead that leaves pos_ alone. It asks the token tables so that it follows the syntax
    // word: under newline_or a newline counts as an alternation here too.
    if (pos_ >= pat_.size()) return true;
    unsigned char c = static_cast<unsigned char>(pat_[pos_]);
    tok t = static_cast<tok>(syn_.plain[c]);
    if (t == t_quote && pos_ + 1 < pat_.size())
        t = static_cast<tok>(syn_.quoted[static_cast<unsigned char>(pat_[pos_ + 1])]);
    return t == t_alt || t == t_close;
}

// Works on the code from starts_[item_level] to the end. Inserting there shifts the item as a
// whole, so its inner jumps hold, and earlier jumps to that index now reach the inserted head. The
// start itself stays put, so a further operator wraps the result.
void Compiler::repeat(tok kind) {
    if (cur_ < item_level) {
        set_level(item_level);
        starts_[item_level] = code_.size();
    }
    const std::size_t item = starts_[item_level];
    const std::size_t end = code_.size();
    if (item == end) return;  // nothing to repeat at this level
    if (kind == t_optional) {
        unsigned char fj[5] = {op_failure_jump};
        insert(item, fj, 5);
        patch(item + 1, code_.size());
        return;
    }
    const unsigned char first = code_[item];
    // The length test rules out an item that merely begins with a character instruction, such as a
    // group without a register holding "ab". A single character gets the compact form: "a*"
    // becomes op_repeat, 0, repeat_backtrack, 0, op_exact, 'a', where the second byte is the least
    // count.
    const bool one_char = (first == op_exact || first == op_set || first == op_anychar ||
                           first == op_syntaxspec || first == op_notsyntaxspec) &&
                          char_insn_length(&code_[item]) == end - item;
    if (one_char) {
        unsigned char head[4] = {op_repeat, static_cast<unsigned char>(kind == t_plus),
                                 repeat_backtrack, 0};
        insert(item, head, 4);
        return;
    }
    // Every loop built here has its own slot, in which the matcher notes where the latest pass
    // began. That is how it leaves a loop whose body matched nothing.
    const std::uint32_t slot = re_.loops++;
    // "*": loop_init, loop_head, body, jump back to loop_head.
    // "+": loop_set, a jump over loop_head into the body's first pass,
    // loop_head, body, jump back to loop_head.
    unsigned char head[19] = {};
    std::size_t n = 0;
    head[n] = kind == t_star ? op_loop_init : op_loop_set;
    put_u32(head + n + 1, slot);
    n += 5;
    if (kind == t_plus) {
        head[n] = op_jump;
        // 9 is the length of op_loop_head: opcode, slot and exit offset. The head is 5 + 9 = 14
        // bytes for "*" and 5 + 5 + 9 = 19 for "+".
        put_u32(head + n + 1, 9);
        n += 5;
    }
    const std::size_t loop_head = item + n;
    head[n] = op_loop_head;
    put_u32(head + n + 1, slot);
    n += 9;
    insert(item, head, n);
    emit(op_jump);
    emit_u32(0);
    patch(code_.size() - 4, loop_head);
    patch(loop_head + 5, code_.size());
}

// Wraps the alternative just finished. For "a|b" the op_exact at 0 moves to 5 and the jump stands
// at 7 with its field at 8. The failure_jump gets offset 12 - 5 = 7, so a failed 'a' resumes at
// 12, where 'b' is compiled next. The field at 8 is later pointed at 14, behind 'b'.
void Compiler::alternation() {
    const int level = alt_level();
    set_level(level);
    if (pending_.size() >= max_pending) fail(14518);
    const std::size_t at = starts_[level];
    unsigned char fj[5] = {op_failure_jump};
    insert(at, fj, 5);
    emit(op_jump);
    emit_u32(0);
    pending_.push_back(code_.size() - 4);
    patch(at + 1, code_.size());
    starts_[level] = code_.size();
}

void Compiler::open_group() {
    if (groups_.size() >= max_depth) fail(14518);
    // The item begins before op_start_memory, so a repeated group records its register anew on
    // each pass.
    begin_item();
    const int reg = next_reg_ < regex_nregs ? next_reg_ : 0;
    ++next_reg_;
    if (reg) {
        emit(op_start_memory);
        emit(static_cast<unsigned char>(reg));
        re_.uses_registers = true;
    }
    groups_.push_back({cur_, starts_, pending_base_, reg});
    pending_base_ = pending_.size();
    cur_ = 0;
    starts_[0] = code_.size();
}

void Compiler::close_group() {
    if (groups_.empty()) fail(14515);
    // Ends the group's alternations before op_end_memory is emitted, so their jumps land on it and
    // whichever alternative matched still records the end of the group.
    set_level(1);
    while (pending_.size() > pending_base_) {
        patch(pending_.back(), code_.size());
        pending_.pop_back();
    }
    const group_frame g = groups_.back();
    groups_.pop_back();
    if (g.reg) {
        // Set at the close and not at the opening, so a group cannot refer to itself.
        closed_.set(g.reg);
        emit(op_end_memory);
        emit(static_cast<unsigned char>(g.reg));
    }
    cur_ = g.cur;
    starts_ = g.starts;
    pending_base_ = g.pending_base;
}

void Compiler::back_reference(int reg) {
    // Only a group already closed can be referred to.
    if (reg < 1 || reg >= regex_nregs || !closed_[reg]) fail(14513);
    begin_item();
    emit(op_match_memory);
    emit(static_cast<unsigned char>(reg));
    re_.uses_registers = true;
    has_backref_ = true;
}

// The byte of \xHH or of a control escape whose letter was just read.
unsigned char Compiler::escaped_byte(unsigned char letter, tok kind) {
    if (kind != t_hex) return control_value(letter);
    // A missing digit counts as 16, like a wrong one, so "\x4" at the end of the pattern fails
    // with 14514. "\x41" gives 4 * 16 + 1 = 65.
    int hi = pos_ < pat_.size() ? hex_digit_value(static_cast<unsigned char>(pat_[pos_])) : 16;
    int lo =
        pos_ + 1 < pat_.size() ? hex_digit_value(static_cast<unsigned char>(pat_[pos_ + 1])) : 16;
    if (hi > 15 || lo > 15) fail(14514);
    pos_ += 2;
    return static_cast<unsigned char>(hi * 16 + lo);
}

void Compiler::parse_set() {
    begin_item();
    emit(op_set);
    const std::size_t map = code_.size();
    code_.resize(map + set_bytes, 0);
    auto add = [&](unsigned c) {
        // 'a' (97) is bit 1 of byte 12.
        code_[map + (c >> 3)] |= static_cast<unsigned char>(1u << (c & 7));
    };
    bool complement = false;
    if (pos_ < pat_.size() && pat_[pos_] == '^') complement = true, ++pos_;
    // One member, with the escapes of 0x40.
    auto member = [&]() -> unsigned char {
        if (pos_ >= pat_.size()) fail(14517);
        unsigned char c = static_cast<unsigned char>(pat_[pos_++]);
        // Without ansi_hex a backslash in brackets is an ordinary member. With it \b and \v are
        // the control characters 8 and 11, whatever they mean outside brackets, and an unlisted
        // character stands for itself, so "\]" adds a bracket.
        if (c != '\\' || !(bits_ & ansi_hex)) return c;
        if (pos_ >= pat_.size()) fail(14517);
        c = static_cast<unsigned char>(pat_[pos_++]);
        switch (c) {
            case 'x':
                return escaped_byte(c, t_hex);
            case 'a':
            case 'A':
            case 'b':
            case 'B':
            case 'f':
            case 'F':
            case 'n':
            case 'N':
            case 'r':
            case 'R':
            case 't':
            case 'T':
            case 'v':
            case 'V':
                return control_value(c);
            default:
                return c;
        }
    };
    bool first = true;
    for (;;) {
        if (pos_ >= pat_.size()) fail(14517);
        // A "]" in first place, also after "^", is a member: "[]a]" holds "]" and "a".
        if (pat_[pos_] == ']' && !first) {
            ++pos_;
            break;
        }
        first = false;
        const unsigned lo = member();
        unsigned hi = lo;
        // A "-" right before the closing "]" is a member, as in "[a-]".
        if (pos_ + 1 < pat_.size() && pat_[pos_] == '-' && pat_[pos_ + 1] != ']') {
            ++pos_;
            hi = member();
        }
        for (unsigned c = lo; c <= hi; ++c) add(tr(static_cast<unsigned char>(c)));
    }
    // Inverting after translation means that with a case-folding table "[^a]" excludes 'A' as
    // well.
    if (complement)
        for (std::size_t i = 0; i < set_bytes; ++i) code_[map + i] = ~code_[map + i];
}

void Compiler::run() {
    code_.clear();
    code_.reserve(std::max<std::size_t>(256, pat_.size() * 2 + 16));
    starts_.fill(0);
    // True at the start of the pattern and right after an opening parenthesis or an alternation,
    // where a repetition has nothing to act on and "^" is an anchor.
    bool beginning_context = true;
    while (pos_ < pat_.size()) {
        unsigned char c = static_cast<unsigned char>(pat_[pos_++]);
        tok t = static_cast<tok>(syn_.plain[c]);
        if (t == t_quote) {
            if (pos_ >= pat_.size()) fail(14517);
            c = static_cast<unsigned char>(pat_[pos_++]);
            t = static_cast<tok>(syn_.quoted[c]);
        }
        bool opens_context = false;
        switch (t) {
            case t_normal:
                emit_exact(c);
                break;
            case t_star:
            case t_plus:
            case t_optional:
                if (beginning_context) {
                    if (bits_ & context_indep_ops) fail(14512);
                    emit_exact(c);
                } else {
                    repeat(t);
                }
                break;
            case t_open:
                open_group();
                opens_context = true;
                break;
            case t_close:
                close_group();
                break;
            case t_alt:
                alternation();
                opens_context = true;
                break;
            case t_bol:
                if (!beginning_context) {
                    if (bits_ & context_indep_ops) fail(14512);
                    emit_exact(c);
                    break;
                }
                set_level(anchor_level());
                emit(op_bol);
                break;
            case t_eol:
                if (!eol_here()) {
                    if (bits_ & context_indep_ops) fail(14512);
                    emit_exact(c);
                    break;
                }
                set_level(anchor_level());
                emit(op_eol);
                break;
            case t_any:
                begin_item();
                emit(op_anychar);
                break;
            case t_set:
                parse_set();
                break;
            case t_backref:
                back_reference(c - '0');
                break;
            // The first digit read is the units digit: "\v01" asks for register 10.
            case t_extref: {
                if (pos_ + 2 > pat_.size()) fail(14517);
                const unsigned char d1 = static_cast<unsigned char>(pat_[pos_]);
                const unsigned char d2 = static_cast<unsigned char>(pat_[pos_ + 1]);
                if (d1 < '0' || d1 > '9' || d2 < '0' || d2 > '9') fail(14513);
                pos_ += 2;
                back_reference(10 * (d2 - '0') + (d1 - '0'));
                break;
            }
            case t_ctrl:
            case t_hex:
                emit_exact(escaped_byte(c, t));
                break;
            case t_wordchar:
            case t_notwordchar:
                begin_item();
                emit(t == t_wordchar ? op_syntaxspec : op_notsyntaxspec);
                emit(1);
                break;
            case t_wordbeg:
            case t_wordend:
            case t_wordbound:
            case t_notwordbound:
            case t_begbuf:
            case t_endbuf: {
                static constexpr unsigned char ops[] = {op_wordbeg,      op_wordend, op_wordbound,
                                                        op_notwordbound, op_begbuf,  op_endbuf};
                begin_item();
                emit(ops[t - t_wordbeg]);
                break;
            }
            case t_quote:
                break;  // not in the quoted table
        }
        beginning_context = opens_context;
    }
    if (!groups_.empty()) fail(14515);
    // Ends the outermost alternations, so their jumps land on op_end.
    set_level(0);
    emit(op_end);
    regex_analyse(re_, has_backref_);
}

}  // namespace

// Returns the former word so that a caller can put it back. The low 16 bits are kept: 0x10041 is
// stored as 0x41. The new tables take effect at the next regex_compile().
int regex_set_syntax(int word) {
    regex_syntax_state& s = ov_state<regex_syntax_state>();
    const int previous = s.word;
    s.word = word & 0xffff;
    s.rebuild();
    return previous;
}

// Returns null on success, otherwise the message for the error. The translation table is read
// during compilation and not reset here, so it has to be set before the call.
const char* regex_compile(std::string_view pattern, compiled_regex& re) {
    re.fastmap_valid = false;
    re.can_be_empty = 0;
    re.uses_registers = false;
    re.anchor = 0;
    re.loops = 0;
    re.skip.fill(0);
    re.prefix.clear();
    re.prefix_rare = 0;
    re.leading_repeat = 0;
    int error = 0;
    try {
        Compiler(pattern, re, ov_state<regex_syntax_state>()).run();
    } catch (const compile_error& e) {
        error = e.id;
    } catch (const std::bad_alloc&) {
        error = 14516;
    }
    if (!error) return nullptr;
    // Empty code marks the object as holding no pattern; matching and searching then return -1.
    re.code.clear();
    switch (error) {
        case 14512:
            return CATMSG(14512);
        case 14513:
            return CATMSG(14513);
        case 14514:
            return CATMSG(14514);
        case 14515:
            return CATMSG(14515);
        case 14516:
            return CATMSG(14516);
        case 14517:
            return CATMSG(14517);
        default:
            return CATMSG(14518);
    }
}

// 16 means "not a hex digit", which callers detect with a test for more than 15.
int hex_digit_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 16;
}
