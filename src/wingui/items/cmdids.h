#pragma once
// The command ids of script-defined buttons, menu items and toolbar
// entries: one table for the whole program hands each such item an id
// between 1100 and 2499, with the routine to run and the data it runs on.
// A frame that receives a command looks its id up here before any other
// routing.

#include <array>

class ItemFrame;

// What a command id runs: `data` is the item's (a script button, a
// frame), `frame` the frame that received the command.
using CommandRoutine = void (*)(void* data, ItemFrame& frame);

struct CommandSlot {
    CommandRoutine callback = nullptr;  // null: the slot is free
    void* data = nullptr;               // not owned; kept when the slot is freed
};

inline constexpr int COMMAND_ID_FIRST = 1100;
inline constexpr int COMMAND_ID_END = 2500;   // one past the last id

class CommandIdTable {
public:
    // A new id for `callback` and `data`, or -1 when every id is taken.
    // Ids are handed out in rising order until the last has been used once;
    // after that freed ids are reused, lowest first.
    [[nodiscard]] int Allocate(CommandRoutine callback, void* data);
    // The slot of an allocated id; null for an id outside the range or a
    // freed one.
    [[nodiscard]] const CommandSlot* Find(int id) const;
    // Frees the id (a free one stays free); the slot, or null for an id
    // outside the range.
    const CommandSlot* Free(int id);

private:
    static constexpr int count_ = COMMAND_ID_END - COMMAND_ID_FIRST;
    std::array<CommandSlot, count_> slots_{};
    int next_unused_ = 0;
};

// Tells the user, once per run, that no command id was left (through the
// engine's output); every item that could not get one calls it.
void ReportCommandIdsFull();

// The table of the running program (part of the engine record).
CommandIdTable& command_ids();
