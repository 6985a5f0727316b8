#pragma once
// The timers of the engine's front end in the windows.  They live on the
// main frame's window (native timers by id): the periodic mail check on
// IDT_PERIODIC, and the engine's one-shot timers (FrontEnd::set_timer,
// named by their function) on the ids after it.  None runs inside a
// command: a timer that comes due while the wait cursor counts, or while a
// command runs (GuiState::command_depth), is put off by one second, again
// and again, so that no tick is lost and none runs inside a command.
//
// Before the main frame's window exists there is nowhere to arm a timer:
// arming does nothing then.

#include <cstdint>

#include "wingui/frames/guiapi_state.h"

inline constexpr int IDT_PERIODIC = 101;
// The delay of a timer that came due at a bad time.
inline constexpr std::uint32_t GUI_TIMER_RETRY_MS = 1000;

// The window the timers live on (the main frame's; 0: none, every timer
// stops).
void guitimer_set_window(NativeWnd w);

// The periodic timer: stops it, then, unless `seconds` is 0, arms `fn` to
// run `seconds` from now.  The elapse is taken in milliseconds as wide as
// the window system's field (32 bits: up to 49 days; longer is cut there).
void gui_periodic_set(std::uint64_t seconds, GuiTimerFn fn);
// When the periodic timer runs, re-arms it for one second with `fn`
// (deferred work wants the pass soon).
void gui_periodic_restart(GuiTimerFn fn);
// Whether the periodic timer is armed.
[[nodiscard]] bool gui_periodic_running();

// Stops every timer (the end of the program).
void guitimer_stop_all();

// FrontEnd::set_timer: arms `fn` once, `ms` from now; 0 disarms it; a
// function armed again has its time moved.
void window_set_timer(unsigned ms, GuiTimerFn fn);

// A timer of the timer window came due (the window's receiver calls it
// for every timer id): true when it was one of these.  The timer stops;
// while busy it is re-armed for a second, otherwise its function runs.
bool gui_timer_fired(int id);

// Milliseconds for `seconds`, cut to what a native timer holds (never 0 for
// a number of seconds above 0).
[[nodiscard]] std::uint32_t gui_timer_elapse(std::uint64_t seconds);
