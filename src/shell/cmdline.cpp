#include "shell/cmdline.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <iterator>
#include <new>

#include "general/except.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/expand.h"
#include "shell/history.h"
#include "shell/history_line.h"
#include "shell/line_input.h"
#include "shell/loop_input.h"
#include "shell/macros.h"
#include "shell/msgout.h"
#include "shell/msgset_hooks.h"
#include "shell/var_hooks.h"
#include "shell/ovmem.h"
#include "shell/signals.h"

namespace {

// The data words of the command now running (is_data_word).
struct CommandDataWords {
    strvec words;
};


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
    strvec data;
    for (size_t i = start; i < end && i < part.data.size(); ++i)
        if (part.data[i]) data.push_back(words[i]);
    strvec command(std::make_move_iterator(words.begin() + static_cast<std::ptrdiff_t>(start)),
                   std::make_move_iterator(words.begin() + static_cast<std::ptrdiff_t>(end)));
    // The command's data words, the outer command's back once it returns.
    struct DataScope {
        strvec saved;
        explicit DataScope(strvec words) : saved(std::move(words)) {
            std::swap(saved, ov_state<CommandDataWords>().words);
        }
        ~DataScope() { std::swap(saved, ov_state<CommandDataWords>().words); }
    } data_scope{std::move(data)};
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
std::optional<SplitResult> split_expanded(const std::string& text, size_t from) {
    std::optional<ExpandedPart> part = expand_part(text, from);
    if (!part) {
        SplitResult failed;
        failed.count = -1;
        return failed;
    }
    const bool more = part->stop != std::string::npos;
    if (more) part->text += ';';
    auto split = part->data_ranges.empty() ? mk_argv(part->text, true)
                                           : mk_argv_marked(part->text, part->data_ranges);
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

// The exception a std::bad_alloc stands for at a command boundary: the
// system error of ENOMEM.
except_error out_of_memory(const char* tag) {
    try {
        except_RaiseErrno(ENOMEM, tag);
    } catch (const except_error& e) {
        return e;
    }
}

}  // namespace

std::optional<CommandList> build_command(std::string_view line, strvec* history_slot, int& count) {
    count = 0;
    std::optional<std::string> text = expand_history_and_aliases(line, history_slot);
    if (!text) return std::nullopt;
    CommandList list{std::move(*text), {}, {}};
    auto first = split_expanded(list.text, 0);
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
            const WordKind kind = part.kinds[i];
            if (kind == WordKind::word) continue;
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
        auto next = split_expanded(list.text, part.rest);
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

bool is_data_word(std::string_view word) {
    for (const std::string& w : ov_state<CommandDataWords>().words)
        if (w == word) return true;
    return false;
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

std::string join_command_words(const strvec& words, size_t from) {
    std::string out;
    for (size_t i = from; i < words.size(); ++i) {
        if (i > from) out += ' ';
        out += is_data_word(words[i]) ? quote_data_word(words[i]) : words[i];
    }
    return out;
}

int command_loop() {
    EngineState& st = ov_engine();
    st.engine_flags &= ~EF_IN_LIST;
    const bool tty = isatty(STDIN_FILENO) != 0;
    loop_start();
    // Tracked memory that a line abandoned by an error leaves is freed back
    // to this mark before the next prompt.
    void* const mark = ovMemMalloc(0);
    auto stopped = [&](const except_error& e) {
        error_message(MSG_ERROR, CATMSG(26598), e.name().c_str(), e.value() ? e.value() : "");
        st.last_status = -1;
        clear_macros();
        ovMemFreeToMark(mark);
    };
    std::string line;
    // The last line's words, the target of "!!"; each line's are filed in
    // the history.
    strvec history_slot;
    for (;;) {
        st.recovery.rp_armed = 1;
        st.recovery.rp_jumped = 0;
        loop_refresh();
        try {
            st.engine_flags |= EF_WAITING_INPUT;
            long got = -1;
            try {
                got = read_line(tty ? loop_prompt() : std::string(), line);
            } catch (const std::bad_alloc&) {
                // The line did not fit in memory: the reader dropped the
                // rest of it, and the loop goes on.
                st.engine_flags &= ~EF_WAITING_INPUT;
                std::string().swap(line);
                stopped(out_of_memory("command_loop"));
                continue;
            } catch (...) {
                // A signal acted on during the read (a jump back here, the
                // end of the program).
                st.engine_flags &= ~EF_WAITING_INPUT;
                throw;
            }
            st.engine_flags &= ~EF_WAITING_INPUT;
            // An interrupt that cut the read short drops what was read of
            // the line.  A signal recorded as the read ended (an end of
            // input that came with it) is not the end: the poll below acts
            // on it.
            const bool interrupted =
                got < 0 && ((st.engine_flags & EF_STOP) != 0 || signals_pending());
            const bool at_end = got < 0 && !interrupted;
            // A terminal's end of input does not last: it can be read on.
            if (got < 0) std::clearerr(stdin);
            if (interrupted) {
                st.engine_flags &= ~EF_STOP;
                line.clear();
            } else if (got >= 0) {
                loop_line_read();
            }
            if (at_end) {
                EndOfInputStep step = loop_end_of_input(tty);
                if (step.action == EndOfInput::read_again) continue;
                if (step.action == EndOfInput::quit) {
                    if (loop_quit(tty)) continue;
                    break;
                }
                line = std::move(step.line);
            }
            size_t first = line.find_first_not_of(" \t");
            if (first == std::string::npos && !interrupted) {
                std::optional<std::string> instead = loop_empty_line();
                if (!instead) continue;
                line = std::move(*instead);
                first = line.find_first_not_of(" \t");
            }
            poll_signals();
            if (first == std::string::npos) continue;
            int argc = 0;
            auto list = build_command(std::string_view(line).substr(first), &history_slot, argc);
            if (!list) {
                rejected();
                continue;
            }
            add_history(history_slot);
            if (history_take_print_only()) continue;
            if (argc < 0) {
                rejected();
                continue;
            }
            st.engine_flags &= ~EF_INPUT_PIPED;
            const unsigned long abandoned = st.abandoned;
            exec_argv_list(std::move(*list), nullptr);
            if (st.abandoned != abandoned) ovMemFreeToMark(mark);
            // Signals that came while the line ran, before the next read.
            poll_signals();
        } catch (const ov_recovery_jump&) {
            if (st.debug_level) debug_print("jumped back to main loop (%s: %d)\n", "shell/loop", __LINE__);
            ovMemFreeToMark(mark);
        } catch (const except_error& e) {
            stopped(e);
        } catch (const std::bad_alloc&) {
            stopped(out_of_memory("command_loop"));
        } catch (const ov_exit_request& request) {
            // A fatal error, a signal or quit asked for the end: the exit
            // sequence runs from here, at the top of the stack.
            ovMemFreeToMark(mark);
            ovMemFree(mark);
            cleanup_and_exit(request.code);
        }
    }
    ovMemFree(mark);
    return st.last_status != 0 ? 1 : 0;
}
