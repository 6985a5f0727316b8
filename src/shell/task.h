#pragma once
// The interruptible-operation stack.
//
// A long operation (loading or writing a folder, sorting, searching, fetching
// or sending mail) opens an entry with task_progress when it starts, reports
// its progress through it and closes the entry when it ends, on every path:
// TaskScope does the closing.  While at least one operation is open the
// interrupt and quit signals are caught by `interrupt`, which only records
// them; each start and update acts on what was recorded, so that an
// interrupt sets the stop bit (EF_STOP) and the operation sees it in the
// result of its next call.  When the last operation ends the signals get
// back the handlers they had before the first one started.

#include <array>
#include <csignal>
#include <cstdint>
#include <string>

// Flags of task_progress.
enum : uint32_t {
    TASK_START = 0x1,    // open an operation
    TASK_END = 0x2,      // close the newest operation (without TASK_START)
    TASK_UPDATE = 0x4,   // progress of the newest operation
    TASK_QUIET = 0x8,    // with TASK_START: no task meter; only the stop bit is returned
    TASK_TEXT = 0x10,    // the message replaces the meter's text of the newest entry
    TASK_SHOW_A = 0x20,  // display options for the task meter
    TASK_SHOW_B = 0x40,
    TASK_METER_WINDOW = 0x400,
};

inline constexpr int task_max_depth = 16;

// The operations' part of the engine record.
struct TaskStack {
    TaskStack() = default;
    ~TaskStack();
    TaskStack(const TaskStack&) = delete;
    TaskStack& operator=(const TaskStack&) = delete;

    int depth = 0;  // open operations
    // The depth seen by the last task_progress call; -1 forbids the exit
    // hooks (the program is ending after a crash).
    int last_depth = 0;
    std::array<std::string, task_max_depth> messages;  // entry i's text
    // The handlers of SIGINT and SIGQUIT that the outermost entry (0)
    // replaced; the entries inside it leave the signals alone.
    struct Saved {
        struct sigaction interrupt_action;
        struct sigaction quit_action;
    };
    std::array<Saved, task_max_depth> saved{};
};

TaskStack& ov_tasks();

// Drives the stack.  A start (TASK_START) clears the stop bit, catches the
// interrupt and quit signals and stores a copy of `message` (a default text
// when null) for the new entry; an end (TASK_END) puts the replaced handlers
// back and, when it closes the last operation, clears the stop bit.  `value`
// is the size of the job on a start and the percentage done on an update.
// Starts and updates act on signals recorded since the last call.
//
// Returns 1 when a stop is requested, else 0.  Starting a 17th operation is a
// fatal error: the stack is emptied (the signals get their first handlers
// back) and the program ends.
int task_progress(uint32_t flags, const char* message, int value);

// Opens an operation for its lifetime, so that it is closed also when an
// exception leaves it.
class TaskScope {
public:
    TaskScope(uint32_t start_flags, const char* message, int value, uint32_t end_flags = TASK_END);
    ~TaskScope();
    TaskScope(const TaskScope&) = delete;
    TaskScope& operator=(const TaskScope&) = delete;

    // What the start returned: true when a stop was already requested.
    bool stopped_at_start() const { return stopped_; }
    // Reports progress; true when a stop is requested.
    bool update(uint32_t flags, const char* message, int value);

private:
    uint32_t end_flags_;
    bool stopped_;
};
