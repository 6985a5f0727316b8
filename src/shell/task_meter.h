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
// The front end shows the meter (gui_task_meter) and is asked for Stop and
// Cancel (gui_task_meter_poll).  The terminal's meter is one progress line
// on standard error, written over as the operation goes and erased at its
// end; a stop there is the interrupt key, which task_progress turns into
// the stop bit.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "general/strvec.h"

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

// One call of task_progress: its flags, the operation's depth on the
// operation stack, the message and the value.  1 when the user pressed
// Stop, else 0.
int uitaskm_update(uint32_t flags, int nesting, const char* message, int value);

// The number of meter entries above the bottom one (for tests).
[[nodiscard]] size_t task_meter_depth();

// task_meter -on|-off|-c [-n] [-w] [message ...]
int ov_task_meter(int argc, strvec& argv, msg_group* group);

void register_task_meter_commands();
