#include "shell/cmdline.h"

#include <unistd.h>

#include <iostream>

#include "general/except.h"
#include "shell/argv.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/msgout.h"
#include "shell/ovmem.h"
#include "shell/signals.h"

namespace {

constexpr uint32_t pipe_bits = EF_OUTPUT_PIPED | EF_INPUT_PIPED;

// Puts blanks around every ";" and "|" that stands outside quotes and is not
// escaped, so that each separator is a word of its own.
std::string space_separators(const std::string& line) {
    std::string out;
    out.reserve(line.size() + 8);
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quote) {
            if (c == quote) quote = 0;
            out += c;
        } else if (c == '\\' && i + 1 < line.size()) {
            out += c;
            out += line[++i];
        } else if (c == '"' || c == '\'') {
            quote = c;
            out += c;
        } else if (c == ';' || c == '|') {
            out += ' ';
            out += c;
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

void set_output_text(bool ok) {
    // The text of the message set left by the last command; no command
    // produces messages before the folders exist.
    if (!ok) ov_engine().output_text.clear();
}

}  // namespace

std::optional<strvec> build_command(const std::string& line, strvec* history_slot, int& count) {
    count = 0;
    std::string text = space_separators(line);
    auto plain = mk_argv(text, false);
    if (!plain) return std::nullopt;
    if (history_slot) *history_slot = plain->words;
    auto final = mk_argv(text, true);
    if (!final) return std::nullopt;
    count = final->count;
    return std::move(final->words);
}

int cmd_line(const std::string& line, msg_group* group) {
    EngineState& st = ov_engine();
    // An inner line never sees or leaves the outer line's pipe state; the
    // list bit comes back as it was (a list clears it when it ends).
    struct Restore {
        EngineState& st;
        const uint32_t entry;
        ~Restore() {
            constexpr uint32_t kept = pipe_bits | EF_IN_LIST;
            st.engine_flags = (st.engine_flags & ~kept) | (entry & kept);
        }
    } restore{st, st.engine_flags};
    st.engine_flags &= ~pipe_bits;
    int argc = 0;
    if (auto argv = build_command(line, nullptr, argc); argv && argc >= 0)
        return exec_argv_list(std::move(*argv), group);
    return -1;
}

int exec_argv_list(strvec argv, msg_group* group) {
    EngineState& st = ov_engine();
    int pipe_state = (st.engine_flags & EF_OUTPUT_PIPED) ? 1 : 0;
    int status = 0;
    std::optional<std::string> rest;

    if (argv.empty()) {
        st.engine_flags &= ~EF_OUTPUT_PIPED;
        return -1;
    }

    size_t start = 0;
    for (size_t i = 0; i < argv.size() && pipe_state >= 0; ++i) {
        char sep = separator_of(argv[i]);
        if (!sep) continue;
        if (sep == '|') {
            pipe_state = 1;
            st.engine_flags |= EF_OUTPUT_PIPED;
        } else {
            pipe_state = 0;
            if (i + 1 < argv.size()) {
                rest = std::move(argv[i + 1]);
                argv.erase(argv.begin() + static_cast<long>(i) + 1, argv.end());
            }
        }
        strvec command(argv.begin() + static_cast<long>(start), argv.begin() + static_cast<long>(i));
        status = exec_argv(static_cast<int>(command.size()), command, group);
        set_output_text(status >= 0);
        st.engine_flags |= EF_IN_LIST;
        if (status != 0 && sep == '|') {
            print(CATMSG(26920));
            pipe_state = -1;
            st.engine_flags &= ~EF_OUTPUT_PIPED;
        }
        st.last_status = status;
        if (sep == ';' || pipe_state < 0) {
            if (pipe_state >= 0) status = 0;
        } else {
            st.engine_flags |= EF_INPUT_PIPED;
            st.engine_flags &= ~EF_OUTPUT_PIPED;
        }
        start = i + 1;
        st.engine_flags &= ~EF_IN_LIST;
    }

    if (pipe_state >= 0 && start < argv.size()) {
        strvec command(argv.begin() + static_cast<long>(start), argv.end());
        status = exec_argv(static_cast<int>(command.size()), command, group);
        st.engine_flags |= EF_IN_LIST;
        set_output_text(status >= 0);
        st.last_status = status;
    }

    st.engine_flags &= ~pipe_bits;

    if (rest && pipe_state >= 0) {
        st.engine_flags &= ~EF_IN_LIST;
        if (auto split = mk_argv(*rest, true); split && split->count > 0) {
            status = exec_argv_list(std::move(split->words), group);
            st.engine_flags |= EF_IN_LIST;
        } else {
            status = 0;
        }
    }
    st.engine_flags &= ~EF_IN_LIST;
    return status;
}

int command_loop() {
    EngineState& st = ov_engine();
    st.engine_flags &= ~EF_IN_LIST;
    const bool tty = isatty(STDIN_FILENO) != 0;
    // Tracked memory that a line abandoned by an error leaves is freed back
    // to this mark before the next prompt.
    void* const mark = ovMemMalloc(0);
    std::string line;
    for (;;) {
        st.recovery.rp_armed = 1;
        st.recovery.rp_jumped = 0;
        st.engine_flags |= EF_WAITING_INPUT;
        if (tty) {
            std::fputs("orvex> ", stdout);
            std::fflush(stdout);
        }
        bool got = static_cast<bool>(std::getline(std::cin, line));
        st.engine_flags &= ~EF_WAITING_INPUT;
        // A signal that cut the read short drops what was read of the line;
        // the poll below acts on it.
        const bool interrupted = signals_pending();
        if (interrupted) {
            std::cin.clear();
            std::clearerr(stdin);
            line.clear();
        } else if (!got) {
            if (tty) std::fputc('\n', stdout);
            break;
        }
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos && !interrupted) continue;
        try {
            poll_signals();
            if (first == std::string::npos) continue;
            int argc = 0;
            strvec history;
            auto argv = build_command(line.substr(first), &history, argc);
            if (!argv || argc < 0) continue;
            st.engine_flags &= ~EF_INPUT_PIPED;
            const unsigned long abandoned = st.abandoned;
            exec_argv_list(std::move(*argv), nullptr);
            if (st.abandoned != abandoned) ovMemFreeToMark(mark);
            // Signals that came while the line ran, before the next read.
            poll_signals();
        } catch (const ov_recovery_jump&) {
            if (st.debug_level) debug_print("jumped back to main loop (%s: %d)\n", "shell/loop", __LINE__);
            ovMemFreeToMark(mark);
        } catch (const except_error& e) {
            error_message(MSG_ERROR, CATMSG(26598), e.name().c_str(), e.value() ? e.value() : "");
            st.last_status = -1;
            ovMemFreeToMark(mark);
        } catch (const ov_exit_request& request) {
            // A fatal error or a signal asked for the end: the exit sequence
            // runs from here, at the top of the stack.
            ovMemFreeToMark(mark);
            ovMemFree(mark);
            cleanup_and_exit(request.code);
        }
    }
    ovMemFree(mark);
    return st.last_status != 0 ? 1 : 0;
}
