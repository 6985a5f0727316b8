#include "shell/task.h"

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "shell/engine_state.h"
#include "shell/signals.h"
#include "shell/task_meter.h"

TaskStack& ov_tasks() { return ov_state<TaskStack>(); }

TaskStack::~TaskStack() {
    // An engine dropped with operations open gives the signals back the
    // handlers the first of them replaced.
    if (depth > 0) {
        sigaction(SIGQUIT, &saved[0].quit_action, nullptr);
        sigaction(SIGINT, &saved[0].interrupt_action, nullptr);
    }
}

namespace {

void push_entry(TaskStack& t, const char* message) {
    // The outermost operation catches the signals for every one inside it,
    // so that short inner operations (one per message read) cost no system
    // calls.
    if (t.depth == 0) {
        signals_prepare();
        struct sigaction act {};
        act.sa_handler = interrupt;
        // Reads and writes in progress go on; the operation stops at its poll.
        act.sa_flags = SA_RESTART;
        sigemptyset(&act.sa_mask);
        TaskStack::Saved& saved = t.saved[0];
        sigaction(SIGINT, &act, &saved.interrupt_action);
        sigaction(SIGQUIT, &act, &saved.quit_action);
    }
    t.messages[static_cast<size_t>(t.depth)] = message ? message : CATMSG(27211);
    ++t.depth;
}

void pop_entry(TaskStack& t) {
    --t.depth;
    if (t.depth == 0) {
        const TaskStack::Saved& saved = t.saved[0];
        sigaction(SIGQUIT, &saved.quit_action, nullptr);
        sigaction(SIGINT, &saved.interrupt_action, nullptr);
    }
    t.messages[static_cast<size_t>(t.depth)].clear();
}

int stop_bit() {
    return (ov_engine().engine_flags & EF_STOP) ? 1 : 0;
}

}  // namespace

int task_progress(uint32_t flags, const char* message, int value) {
    TaskStack& t = ov_tasks();
    EngineState& st = ov_engine();
    if (flags & TASK_START) {
        if (t.depth >= task_max_depth) {
            // Empty the stack first, so that the way out finds the signals
            // as they were and can still open operations of its own.
            while (t.depth > 0) pop_entry(t);
            t.last_depth = 0;
            error_message(MSG_FATAL, CATMSG(27210), task_max_depth);
            return 1;
        }
        st.engine_flags &= ~EF_STOP;
        // Signals recorded for the operations already open are acted on
        // before this one is entered, so their stop request reaches it and
        // a jump out of here leaves the stack as it was.
        poll_signals();
        push_entry(t, message);
        if (!(flags & TASK_QUIET))
            (void)uitaskm_update(flags, t.depth, t.messages[static_cast<size_t>(t.depth - 1)].c_str(), value);
    } else if (flags & TASK_END) {
        // No polling here: an end runs in TaskScope's destructor, where
        // nothing may be thrown.
        if (t.depth > 0) pop_entry(t);
        (void)uitaskm_update(flags, t.depth, message, value);
        if (t.depth == 0) st.engine_flags &= ~EF_STOP;
    } else {
        poll_signals();
        (void)uitaskm_update(flags, t.depth, message, value);
    }
    t.last_depth = t.depth;
    return stop_bit();
}

TaskScope::TaskScope(uint32_t start_flags, const char* message, int value, uint32_t end_flags)
    : end_flags_(end_flags),
      stopped_(task_progress(start_flags | TASK_START, message, value) != 0) {}

TaskScope::~TaskScope() {
    task_progress((end_flags_ | TASK_END) & ~TASK_START, nullptr, 0);
}

bool TaskScope::update(uint32_t flags, const char* message, int value) {
    return task_progress((flags | TASK_UPDATE) & ~(TASK_START | TASK_END), message, value) != 0;
}
