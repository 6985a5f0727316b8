#include "term/command_loop.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>

#include "general/catalog.h"
#include "general/except.h"
#include "general/ovmem.h"
#include "general/report.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/history.h"
#include "shell/macros.h"
#include "shell/msgout.h"
#include "shell/signals.h"
#include "term/line_input.h"
#include "term/loop_input.h"
#include "term/screen_size.h"
#include "term/term_signals.h"

namespace {

// A line refused before anything of it ran is a failure of the line, as an
// unknown command would be.
void rejected() {
    ov_engine().last_status = -1;
    clear_macros();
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
        if (take_window_resize()) screen_follow_terminal();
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
            // The line typed is for the screen as it is now.
            if (take_window_resize()) screen_follow_terminal();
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
