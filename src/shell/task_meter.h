#pragma once
// The task meter: what the user sees of the long operations on the
// interruptible-operation stack (task.h), and the task_meter command.
//
// task_progress hands every start (but a quiet one), update and end to
// uitaskm_update, which keeps a stack of meter entries beside the
// operations' own.  An operation is shown when its importance (the value of
// its start) is at least the variable intr_level; at -1 (the default)
// nothing is.  Once shown, the meter follows the updates of the innermost
// operation, and comes down when the last shown operation ends.  Whatever
// the program writes meanwhile erases the line first.  Stop on
// the meter sets the stop bit (EF_STOP); Cancel hides it for every
// operation running at that moment.
//
// The windows show the meter through TaskMeterHooks.  Without hooks, on a
// terminal the meter is one progress line on standard error, written over
// as the operation goes and erased at its end; a stop there is the
// interrupt key, which task_progress turns into the stop bit.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "shell/strvec.h"

struct msg_group;

// Bits of TaskMeterRecord::flags.
enum : uint32_t {
    METER_ACTIVE = 0x1,     // cleared when the user cancels
    METER_CHANGED = 0x2,    // set on every start and update
    METER_TEXT = 0x4,       // an update lent a text
    METER_SHOW_A = 0x8,
    METER_PERCENT = 0x10,   // the value is a percentage
    METER_UPDATE = 0x20,
    METER_WINDOW = 0x40,    // a window rather than a status line
};

// What the meter shows: an empty message (the bottom record) takes it down.
struct TaskMeterRecord {
    uint32_t flags = 0;
    std::string message;        // the operation's name
    const char* text = nullptr;  // lent for one update
    int value = 0;
};

// The window interface's meter.  poll answers 0 (nothing), 1 (Stop) or 2
// (Cancel).
struct TaskMeterHooks {
    std::function<void(const TaskMeterRecord&)> show;
    std::function<int()> poll;
};

TaskMeterHooks& task_meter_hooks();

// Erases the terminal's progress line when it stands on the screen (the
// line editor does before it shows a prompt).
void task_meter_clear_line();

// Shows `text` as the terminal's progress line, whatever intr_level says:
// the next call writes over it, the next output of any kind erases it.
// Nothing when standard error is not a terminal the user reads, or the
// windows have the meter.  For the progress a terminal user is shown in
// any case (the count of a mail fetch).
void task_meter_line(std::string_view text);

// One call of task_progress: its flags, the operation's depth on the
// operation stack, the message and the value.  1 when the user pressed
// Stop, else 0.
int uitaskm_update(uint32_t flags, int nesting, const char* message, int value);

// The number of meter entries above the bottom one (for tests).
[[nodiscard]] size_t task_meter_depth();

// task_meter -on|-off|-c [-n] [-w] [message ...]
int ov_task_meter(int argc, strvec& argv, msg_group* group);

void register_task_meter_commands();
