#include "wingui/frames/guitimer.h"

#include <algorithm>
#include <limits>

#include "wingui/frames/framewnd.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/guiapi.h"

namespace {

GuiApiState& api() { return gui_state().api; }

// A timer that comes due now waits: the wait cursor counts (a command, a
// modal question, a pump inside a command) or a command runs.
bool busy() { return !PeriodicCheckMayRun(); }

// A timer runs from the event loop: nothing it raises may get past it into
// the toolkit.
void run(GuiTimerFn fn) {
    (void)gui_command_boundary([fn] {
        fn();
        return 0;
    });
}

void arm(GuiTimerSlot& slot, std::uint32_t ms) {
    native().set_timer(api().timer_window, slot.id, ms);
    slot.running = true;
}

void stop(GuiTimerSlot& slot) {
    if (slot.running && api().timer_window) native().kill_timer(api().timer_window, slot.id);
    slot.running = false;
}

// Runs what a slot holds, or puts it off while busy.  The slot is stopped
// first: the function may arm it again.
void fire(GuiTimerSlot& slot) {
    stop(slot);
    if (!slot.fn) return;
    if (busy()) {
        arm(slot, GUI_TIMER_RETRY_MS);
        return;
    }
    run(slot.fn);
}

}  // namespace

std::uint32_t gui_timer_elapse(std::uint64_t seconds) {
    constexpr std::uint64_t most = std::numeric_limits<std::uint32_t>::max();
    if (seconds == 0) return 0;
    if (seconds > most / 1000) return static_cast<std::uint32_t>(most);
    return static_cast<std::uint32_t>(seconds * 1000);
}

void guitimer_set_window(NativeWnd w) {
    GuiApiState& a = api();
    if (a.timer_window && a.timer_window != w) {
        stop(a.periodic);
        for (GuiTimerSlot& s : a.timers) stop(s);
    }
    a.timer_window = w;
    a.periodic.running = false;
    for (GuiTimerSlot& s : a.timers) s.running = false;
}

void gui_periodic_set(std::uint64_t seconds, GuiTimerFn fn) {
    GuiApiState& a = api();
    if (!a.timer_window) return;
    a.periodic.id = IDT_PERIODIC;
    stop(a.periodic);
    if (seconds == 0) return;
    a.periodic.fn = fn;
    arm(a.periodic, gui_timer_elapse(seconds));
}

void gui_periodic_restart(GuiTimerFn fn) {
    GuiApiState& a = api();
    if (!a.timer_window || !a.periodic.running) return;
    a.periodic.fn = fn;
    arm(a.periodic, GUI_TIMER_RETRY_MS);
}

void guitimer_stop_all() {
    GuiApiState& a = api();
    stop(a.periodic);
    for (GuiTimerSlot& s : a.timers) stop(s);
}

bool gui_periodic_running() { return api().periodic.running; }

void window_set_timer(unsigned ms, GuiTimerFn fn) {
    GuiApiState& a = api();
    if (!a.timer_window || !fn) return;
    auto it = std::find_if(a.timers.begin(), a.timers.end(),
                           [fn](const GuiTimerSlot& s) { return s.fn == fn; });
    if (it == a.timers.end()) {
        if (ms == 0) return;
        // A slot another function left is taken again, so the ids stay few.
        it = std::find_if(a.timers.begin(), a.timers.end(),
                          [](const GuiTimerSlot& s) { return !s.running; });
        if (it == a.timers.end()) {
            a.timers.push_back({nullptr, IDT_PERIODIC + 1 + static_cast<int>(a.timers.size()), false});
            it = a.timers.end() - 1;
        }
        it->fn = fn;
    }
    stop(*it);
    if (ms == 0) return;
    arm(*it, ms);
}

bool gui_timer_fired(int id) {
    GuiApiState& a = api();
    if (id == IDT_PERIODIC) {
        a.periodic.id = IDT_PERIODIC;
        fire(a.periodic);
        return true;
    }
    for (GuiTimerSlot& s : a.timers) {
        if (s.id != id) continue;
        // A copy: the function may arm other timers and grow the table.
        GuiTimerSlot slot = s;
        s.running = false;
        stop(slot);
        if (!slot.fn) return true;
        if (busy()) {
            arm(s, GUI_TIMER_RETRY_MS);
            return true;
        }
        run(slot.fn);
        return true;
    }
    return false;
}
