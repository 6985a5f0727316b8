#include "msgs/folder/msg_list.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <new>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "general/regex.h"
#include "general/report.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_group.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/var_assign.h"

namespace {

// The compiled pattern regex_search_str and match share.
struct PatternState {
    compiled_regex re;
    bool compiled = false;
};

PatternState& patterns() {
    return ov_state<PatternState>();
}

bool is_digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
// The characters that may follow the "-" of a range start.
bool ends_range_dash(std::string_view text, size_t i) {
    if (i >= text.size()) return true;
    const char c = text[i];
    return is_blank(c) || is_digit(c) ||
           std::string_view("{},.*`$").find(c) != std::string_view::npos;
}

// Adds (or removes, inside braces) the messages first..last (0-based).
void apply_range(msg_group& group, int first, int last, bool removing) {
    if (removing) {
        for (int i = first; i <= last; ++i) msg_group_remove(group, i);
        return;
    }
    if (!msg_group_add(group, last)) return;
    for (int i = first; i < last; ++i) (void)msg_group_add(group, i);
}

// The parser of one message list; `group` null checks the syntax only.
class ListParser {
public:
    ListParser(std::string_view text, msg_group* group) : text_(text), group_(group) {}

    // The end of the list, or the failure (with its text only when there
    // is a group: a syntax check says nothing).
    MailValue<size_t> run() {
        std::optional<size_t> end = parse();
        if (!end) return std::move(warnings_.add(std::move(failure_)));
        return MailValue<size_t>(*end, std::move(warnings_));
    }

private:
    std::optional<size_t> parse() {
        skip_blanks();
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (is_digit(c) || c == '^' || c == '.' || c == '$') {
                if (!number_item()) return failed();
            } else if (c == '*') {
                if (range_start_ >= 0) break;
                if (group_) {
                    if (in_braces_) {
                        msg_group_clear(*group_);
                    } else {
                        const int count = current_folder().mf_group.msg_cnt;
                        if (count > 0) apply_range(*group_, 0, count - 1, false);
                    }
                }
                ++pos_;
            } else if (c == ',') {
                if (range_start_ >= 0) break;
                ++pos_;
            } else if (c == '{') {
                if (in_braces_ || range_start_ >= 0) break;
                in_braces_ = true;
                ++pos_;
            } else if (c == '}') {
                if (!in_braces_) {
                    // Said, and the list ends before it.
                    if (group_)
                        warnings_.add(std::move(
                            mail_failure(MailCode::refused, 0, MSG_WARNING, "%s", CATMSG(26808))
                                .as_warning()));
                    break;
                }
                if (range_start_ >= 0) break;
                in_braces_ = false;
                ++pos_;
            } else if (c == '`') {
                if (range_start_ >= 0) break;
                if (!backquote()) return failed();
            } else {
                // Anything else ends the list, a "-" with no number
                // before it among them.
                break;
            }
            skip_blanks();
        }
        if (range_start_ >= 0) {
            if (group_) fail_with(mail_failure(MailCode::refused, 0, MSG_WARNING, "%s", CATMSG(26810)));
            return failed();
        }
        if (in_braces_) {
            if (group_) fail_with(mail_failure(MailCode::refused, 0, MSG_WARNING, "%s", CATMSG(26809)));
            return failed();
        }
        return pos_;
    }

    // Notes why the list failed; the first reason met is the one shown.
    void fail_with(MailResult r) {
        if (failure_.ok()) failure_ = std::move(r);
    }

    void skip_blanks() {
        while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
    }

    std::optional<size_t> failed() {
        if (group_) msg_group_clear(*group_);
        fail_with(MailResult(MailCode::refused));
        return std::nullopt;
    }

    // A number, "^", "." or "$": a message, a range's start or its end.
    bool number_item() {
        const size_t start = pos_;
        if (is_digit(text_[pos_])) {
            while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
        } else {
            ++pos_;
        }
        const std::string_view word = text_.substr(start, pos_ - start);
        int n = 1;
        if (group_) {
            n = parse_msg_number(word);
            if (n == 0) {
                fail_with(mail_failure(MailCode::refused, 0, MSG_WARNING, CATMSG(26806),
                                       show_escapes(word, 0).c_str()));
                return false;
            }
        }
        const int index = n - 1;
        if (range_start_ >= 0) {
            if (group_ && index < range_start_) {
                fail_with(mail_failure(MailCode::refused, 0, MSG_WARNING, "%s", CATMSG(26807)));
                return false;
            }
            if (group_) apply_range(*group_, range_start_, index, in_braces_);
            range_start_ = -1;
            return true;
        }
        // Blanks may stand between a range's start and its "-".
        size_t after = pos_;
        while (after < text_.size() && is_blank(text_[after])) ++after;
        if (after < text_.size() && text_[after] == '-' && ends_range_dash(text_, after + 1)) {
            range_start_ = group_ ? index : 0;
            pos_ = after + 1;
            return true;
        }
        if (group_) apply_range(*group_, index, index, in_braces_);
        return true;
    }

    // A backquoted command: its messages join the set (or leave it).
    bool backquote() {
        if (!group_) {
            const size_t close = text_.find('`', pos_ + 1);
            if (close == std::string_view::npos) return false;
            pos_ = close + 1;
            return true;
        }
        msg_group produced;
        MailValue<size_t> next = run_backquote_list(text_, pos_, produced);
        if (!next.ok()) {
            fail_with(next.take_result());
            return false;
        }
        msg_group_combine(*group_, in_braces_ ? MgOp::MG_SUB : MgOp::MG_ADD, produced);
        pos_ = next.value();
        return true;
    }

    std::string_view text_;
    msg_group* group_;
    size_t pos_ = 0;
    bool in_braces_ = false;
    int range_start_ = -1;  // the index a range waits to end from, or -1
    MailResult failure_;
    MailResult warnings_;  // what the list went on past
};

bool list_sign(char c) {
    return is_digit(c) || c == '.' || c == '^' || c == '$' || c == '*' || c == '`';
}

// Where a message list may end in `text`: past the characters a list may
// hold (backquoted commands whole), then back to the start of a word that is
// only partly a list.
size_t list_extent(std::string_view text) {
    if (text.empty() || !list_sign(text[0])) return 0;
    size_t word_start = 0;  // just after the last blank outside backquotes
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '`') {
            const size_t close = text.find('`', i + 1);
            if (close == std::string_view::npos) return text.size();
            i = close + 1;
        } else if (is_digit(c) || std::string_view(".^$*,-{}").find(c) != std::string_view::npos) {
            ++i;
        } else if (is_blank(c)) {
            word_start = ++i;
        } else {
            return word_start;
        }
    }
    return text.size();
}

}  // namespace

MailValue<size_t> str_to_msg_group(std::string_view text, msg_group* group) {
    return ListParser(text, group).run();
}

MailValue<size_t> parse_msg_list(msg_group& group, std::string_view whole, size_t data_from) {
    // Blanks before the list are part of it.
    const size_t lead = std::min(whole.find_first_not_of(" \t"), whole.size());
    // What came from a message is no part of the list.
    if (data_from < whole.size()) whole = whole.substr(0, std::max(data_from, lead));
    const std::string_view text = whole.substr(lead);
    const size_t cut = list_extent(text);
    MailValue<size_t> end = str_to_msg_group(text.substr(0, cut), &group);
    if (!end.ok()) return end;
    if (end.value() == 0) {
        // The list took nothing: its first character names the default.
        const msg_group& own = current_folder().mf_group;
        const char c = text.empty() ? '\0' : text[0];
        if (c == '$') {
            if (own.msg_cnt > 0) (void)msg_group_add(group, own.msg_cnt - 1);
        } else if (c == '^') {
            if (own.msg_cnt > 0) (void)msg_group_add(group, 0);
        } else if (c == '.' || !(ov_engine().engine_flags & EF_INPUT_PIPED)) {
            if (own.mg_current >= 0) (void)msg_group_add(group, own.mg_current);
        }
        return MailValue<size_t>(0, end.take_result());
    }
    return MailValue<size_t>(lead + end.value(), end.take_result());
}

MailValue<size_t> run_backquote_list(std::string_view text, size_t open, msg_group& group) {
    const size_t close = text.find('`', open + 1);
    if (close == std::string_view::npos)
        return mail_failure(MailCode::refused, 0, MSG_WARNING, "%s", CATMSG(26811));
    const std::string_view command = text.substr(open + 1, close - open - 1);
    if (command.find_first_not_of(" \t\n") == std::string_view::npos)
        return mail_failure(MailCode::refused, 0, MSG_WARNING, "%s", CATMSG(26590));
    EngineState& st = ov_engine();
    constexpr uint32_t kept = EF_IN_LIST | EF_OUTPUT_PIPED | EF_INPUT_PIPED;
    struct Restore {
        EngineState& st;
        uint32_t saved;
        ~Restore() { st.engine_flags = (st.engine_flags & ~kept) | (saved & kept); }
    } restore{st, st.engine_flags};
    st.engine_flags = (st.engine_flags | EF_OUTPUT_PIPED | EF_IN_LIST) & ~EF_INPUT_PIPED;

    // The command is a command of its own: what it could not do it has said.
    const MailResult said(MailCode::refused);
    int count = 0;
    std::optional<CommandList> list = build_command(command, nullptr, count);
    if (!list || count < 0) return said;
    if (!msg_group_init(group, current_folder().mf_group.msg_cnt)) return said;
    // A command that failed has said why; its set is no list to act on.
    if (exec_argv_list(std::move(*list), &group) < 0) return said;
    return close + 1;
}

std::string msg_group_to_str(const msg_group& group) {
    const int count = current_folder().mf_group.msg_cnt;
    std::string out;
    int first = msg_group_next(-1, group);
    while (first >= 0 && first < count) {
        int last = first;
        int next = msg_group_next(last, group);
        while (next == last + 1 && next < count) {
            last = next;
            next = msg_group_next(last, group);
        }
        if (!out.empty()) out += ',';
        out += std::to_string(first + 1);
        if (last - first >= 2)
            out += '-' + std::to_string(last + 1);
        else if (last == first + 1)
            out += ',' + std::to_string(last + 1);
        first = next;
    }
    return out;
}

bool regex_search_str(std::string_view text, std::string_view pattern, bool recompile) {
    PatternState& p = patterns();
    if (recompile || !p.compiled) {
        p.compiled = regex_compile(pattern, p.re) == nullptr;
        if (!p.compiled) return false;
    }
    return regex_search(p.re, text, 0, static_cast<std::ptrdiff_t>(text.size()), nullptr) >= 0;
}

namespace {

// The syntax match compiles its pattern with: "(" ")" group and "?" and
// "+" repeat, as scripts write them.
constexpr int match_syntax = 0x01;

void unset_match_var(const std::string& name) {
    (void)unset_var(OptionListId::set_options, name);
}

}  // namespace

int ov_match(int argc, strvec& argv, msg_group*) {
    if (argc < 3) return -1;
    PatternState& p = patterns();
    const int saved = regex_set_syntax(match_syntax);
    p.compiled = regex_compile(argv[1], p.re) == nullptr;
    (void)regex_set_syntax(saved);
    if (!p.compiled) return -1;
    const std::string& text = argv[2];
    regex_registers regs{};
    const std::ptrdiff_t at =
        regex_search(p.re, text, 0, static_cast<std::ptrdiff_t>(text.size()), &regs);
    if (at == -2) {
        error_message(MSG_WARNING, CATMSG(26947), show_escapes(argv[1], 0).c_str());
        return -1;
    }
    if (at < 0) {
        unset_match_var("__matches");
        return 1;
    }
    int took_part = 0;
    for (int n = 0; n < regex_nregs; ++n) {
        const std::string digit = std::to_string(n);
        if (regs.start[n] < 0 || regs.end[n] < regs.start[n]) {
            unset_match_var("__match_" + digit);
            unset_match_var("__start_" + digit);
            unset_match_var("__len_" + digit);
            continue;
        }
        ++took_part;
        const auto start = static_cast<size_t>(regs.start[n]);
        const auto len = static_cast<size_t>(regs.end[n] - regs.start[n]);
        (void)set_var("__start_" + digit, "=", std::to_string(start));
        (void)set_var("__len_" + digit, "=", std::to_string(len));
        // A part of text from a message is data still.
        const std::string_view part = std::string_view(text).substr(start, len);
        if (is_data(argv[2]))
            (void)set_data_var("__match_" + digit, part);
        else
            (void)set_var("__match_" + digit, "=", part);
    }
    (void)set_var("__matches", "=", std::to_string(took_part - 1));
    return 0;
}

namespace {

constexpr CommandEntry msg_list_rows[] = {
    {"match", ov_match, 0},
};

}  // namespace

void register_msg_list_commands() {
    register_commands(msg_list_rows);
}
