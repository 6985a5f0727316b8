#include "shell/cmdline.h"


#include <cctype>
#include <cerrno>
#include <iterator>
#include <new>

#include "general/except.h"
#include "general/ovmem.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/expand.h"
#include "shell/history.h"
#include "shell/history_line.h"
#include "shell/macros.h"
#include "shell/msgout.h"
#include "shell/msgset_hooks.h"
#include "shell/var_hooks.h"
#include "shell/signals.h"

namespace {

// After a command that succeeded, its set joins the current folder's and
// its text is the variable output; a failure empties that.
void set_output_text(bool ok, msg_group* group) {
    std::string& text = ov_engine().output_text;
    if (!ok || !group) {
        text.clear();
        return;
    }
    if (const MsgSetHooks& h = msgset_hooks(); h.merge_into_folder) h.merge_into_folder(*group);
    if (const VarHooks& v = var_hooks(); v.msg_group_text) {
        std::optional<std::string> t = v.msg_group_text(group);
        text = t ? std::move(*t) : std::string();
    } else {
        text.clear();
    }
}

void clear_set(msg_group* group) {
    if (const MsgSetHooks& h = msgset_hooks(); group && h.clear_set) h.clear_set(*group);
}

// A line (or part of one) refused before anything of it ran is a failure of
// the line, as an unknown command would be.
int rejected() {
    ov_engine().last_status = -1;
    clear_macros();
    return -1;
}

// Runs words [start, end) of the part as one command.
int run_command(SplitResult& part, size_t start, size_t end, msg_group* group) {
    strvec& words = part.words;
    strvec command(std::make_move_iterator(words.begin() + static_cast<std::ptrdiff_t>(start)),
                   std::make_move_iterator(words.begin() + static_cast<std::ptrdiff_t>(end)));
    int status = exec_argv(static_cast<int>(command.size()), command, group);
    set_output_text(status >= 0, group);
    // A failed command drops the keys a macro still had queued.
    if (status < 0) clear_macros();
    ov_engine().engine_flags |= EF_IN_LIST;
    return status;
}

// The expanding split of one part of a command line, from `from` to the
// next ";" separator: the part's references and "~" words are expanded
// (only now, so that they see what the commands before it did), then it is
// split in expanding mode; the rest of the line stays unread.  Nothing when
// the part holds no word; a count of -1 when a quote was left open or the
// expansion failed (after its report), and nothing of the part may run.
std::optional<SplitResult> split_expanded(const std::string& text, const DataRanges& data,
                                          size_t from) {
    std::optional<ExpandedPart> part = expand_part(text, from, &data);
    if (!part) {
        SplitResult failed;
        failed.count = -1;
        return failed;
    }
    const bool more = part->stop != std::string::npos;
    if (more) part->text += ';';
    auto split = mk_argv_marked(part->text, part->data_ranges);
    if (!split) return std::nullopt;
    // The rest is a position in the line, behind the ";" that ended the part.
    split->rest = std::string::npos;
    if (more) {
        size_t next = part->stop + 1;
        while (next < text.size() && std::isspace(static_cast<unsigned char>(text[next]))) ++next;
        if (next < text.size()) split->rest = next;
    }
    return split;
}

}  // namespace

std::optional<CommandList> build_command(std::string_view line, strvec* history_slot, int& count) {
    return build_command(MarkedLine{std::string(line), {}}, history_slot, count);
}

std::optional<CommandList> build_command(const MarkedLine& line, strvec* history_slot, int& count) {
    count = 0;
    std::optional<MarkedLine> text = expand_history_and_aliases(line, history_slot);
    if (!text) return std::nullopt;
    CommandList list{std::move(text->text), std::move(text->data), {}, {}};
    auto first = split_expanded(list.text, list.data, 0);
    if (!first) return std::nullopt;
    count = first->count;
    list.first = std::move(*first);
    return list;
}

LineStateScope::LineStateScope() : entry_(ov_engine().engine_flags) {}

LineStateScope::~LineStateScope() {
    constexpr uint32_t kept = pipe_bits | EF_IN_LIST;
    EngineState& st = ov_engine();
    st.engine_flags = (st.engine_flags & ~kept) | (entry_ & kept);
}

int cmd_line(std::string_view line, msg_group* group) {
    return cmd_line(MarkedLine{std::string(line), {}}, group);
}

int cmd_line(const MarkedLine& line, msg_group* group) {
    EngineState& st = ov_engine();
    // The list bit comes back as it was (a list clears it when it ends).
    LineStateScope restore;
    st.engine_flags &= ~pipe_bits;
    // The caller's set receives what the commands produce.
    clear_set(group);
    try {
        int argc = 0;
        auto list = build_command(line, nullptr, argc);
        if (!list) return -1;
        if (argc < 0) return rejected();
        return exec_argv_list(std::move(*list), group);
    } catch (const std::bad_alloc&) {
        except_RaiseErrno(ENOMEM, "cmd_line");
    }
}

int exec_argv_list(CommandList list, msg_group* group) {
    EngineState& st = ov_engine();
    if (list.first.words.empty()) {
        st.engine_flags &= ~EF_OUTPUT_PIPED;
        return -1;
    }
    // However the list ends, an error raised in it included, it leaves no
    // pipe or list bit behind for the next line.
    struct ClearBits {
        EngineState& st;
        ~ClearBits() { st.engine_flags &= ~(pipe_bits | EF_IN_LIST); }
    } clear_bits{st};
    int pipe_state = (st.engine_flags & EF_OUTPUT_PIPED) ? 1 : 0;
    int status = 0;
    SplitResult part = std::move(list.first);
    if (list.each_part) list.each_part(part);
    // A list given no set has one of its own, which its commands fill and
    // hand along its pipes.
    std::shared_ptr<msg_group> own_set;
    if (const MsgSetHooks& h = msgset_hooks(); !group && h.make_line_set) {
        own_set = h.make_line_set();
        // Commands count on a set being there; without one nothing runs.
        if (!own_set) return rejected();
        group = own_set.get();
    }

    for (;;) {
        strvec& words = part.words;
        size_t start = 0;
        for (size_t i = 0; i < words.size() && pipe_state >= 0; ++i) {
            const WordKind kind = words[i].kind;
            if (!is_separator(words[i])) continue;
            const bool pipe = kind == WordKind::pipe_sep;
            // Nothing before a ";" is no command, as a blank line is none:
            // it runs nothing and leaves the status as it was.
            if (!pipe && start == i) {
                start = i + 1;
                continue;
            }
            if (pipe) {
                pipe_state = 1;
                st.engine_flags |= EF_OUTPUT_PIPED;
            } else {
                pipe_state = 0;
            }
            status = run_command(part, start, i, group);
            if (status != 0 && pipe) {
                print(CATMSG(26920));
                pipe_state = -1;
                st.engine_flags &= ~EF_OUTPUT_PIPED;
            }
            st.last_status = status;
            if (pipe && pipe_state >= 0) {
                st.engine_flags |= EF_INPUT_PIPED;
                st.engine_flags &= ~EF_OUTPUT_PIPED;
            } else {
                // After ";" or a broken pipe the next command starts empty.
                clear_set(group);
            }
            start = i + 1;
            st.engine_flags &= ~EF_IN_LIST;
        }
        if (pipe_state >= 0 && start < words.size()) {
            status = run_command(part, start, words.size(), group);
            st.last_status = status;
        }
        st.engine_flags &= ~pipe_bits;

        // The next part is split only now, so that it sees the effects of
        // the commands before it; a part with no word runs nothing.
        if (pipe_state < 0 || part.rest == std::string::npos) break;
        st.engine_flags &= ~EF_IN_LIST;
        clear_set(group);
        auto next = split_expanded(list.text, list.data, part.rest);
        if (!next) break;
        if (next->count < 0) {
            status = rejected();
            break;
        }
        part = std::move(*next);
        if (list.each_part) list.each_part(part);
        pipe_state = 0;
    }
    return status;
}

std::string quote_data_word(std::string_view word) {
    std::string out;
    out.reserve(word.size() + 2);
    bool open = false;
    for (char c : word) {
        if (c == '\'' || c == '!') {
            if (open) out += '\'';
            open = false;
            out += '"';
            out += c;
            out += '"';
            continue;
        }
        if (!open) out += '\'';
        open = true;
        out += c;
    }
    if (open) out += '\'';
    if (out.empty()) out = "''";
    return out;
}

void append_command_word(MarkedLine& line, const Word& word) {
    if (!line.text.empty()) line.text += ' ';
    if (!is_data(word)) {
        line.text += word;
        return;
    }
    // The user's own text before the data is read again as it stands.
    const size_t own = std::min(word.data_at, word.size());
    line.text.append(word, 0, own);
    const size_t at = line.text.size();
    line.text += quote_data_word(std::string_view(word).substr(own));
    line.data.emplace_back(at, line.text.size());
}

MarkedLine join_command_words(const strvec& words, size_t from) {
    MarkedLine line;
    for (size_t i = from; i < words.size(); ++i) append_command_word(line, words[i]);
    return line;
}
