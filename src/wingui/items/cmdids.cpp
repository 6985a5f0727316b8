#include "wingui/items/cmdids.h"

#include "general/engine_record.h"

int CommandIdTable::Allocate(CommandRoutine callback, void* data) {
    int index = -1;
    if (next_unused_ < count_) {
        index = next_unused_++;
    } else {
        for (int i = 0; i < count_; ++i)
            if (slots_[static_cast<size_t>(i)].callback == nullptr) {
                index = i;
                break;
            }
        if (index < 0) return -1;
    }
    slots_[static_cast<size_t>(index)] = {callback, data};
    return COMMAND_ID_FIRST + index;
}

const CommandSlot* CommandIdTable::Find(int id) const {
    if (id < COMMAND_ID_FIRST || id >= COMMAND_ID_END) return nullptr;
    const CommandSlot& s = slots_[static_cast<size_t>(id - COMMAND_ID_FIRST)];
    return s.callback ? &s : nullptr;
}

const CommandSlot* CommandIdTable::Free(int id) {
    if (id < COMMAND_ID_FIRST || id >= COMMAND_ID_END) return nullptr;
    CommandSlot& s = slots_[static_cast<size_t>(id - COMMAND_ID_FIRST)];
    s.callback = nullptr;
    return &s;
}

CommandIdTable& command_ids() { return ov_state<CommandIdTable>(); }

void ReportCommandIdsFull() {
    // Written by the toolbar unit: the report goes out once per run.
}
