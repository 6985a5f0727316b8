#include "wingui/items/cmdids.h"

#include "general/catalog.h"
#include "general/engine_record.h"
#include "shell/front_end.h"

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

namespace {

// Whether the user was told; part of the engine record, so a fresh engine
// (a test's) tells again.
struct CommandIdReport {
    bool told = false;
};

}  // namespace

void ReportCommandIdsFull() {
    // Every item built after the table filled would say it again; once is
    // enough for the user to know the windows need a restart.
    CommandIdReport& r = ov_state<CommandIdReport>();
    if (r.told) return;
    r.told = true;
    gui_print("%s", CATMSG(40329));
}
