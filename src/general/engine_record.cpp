#include "general/engine_record.h"

#include <vector>

namespace ov_detail {
namespace {

struct Record {
    std::vector<std::unique_ptr<StatePart>> parts;  // by slot
    std::vector<std::size_t> order;                 // slots in order of creation
    std::size_t slots = 0;
    // At the end of the program too the parts go newest first: a part may
    // hold records that an older one owns (callbacks in the callback table),
    // and the slots' order is only that of the first use in the process.
    ~Record() { drop_all(); }

    // A destructor may reach another part (and so recreate it): drop one at
    // a time from the back until nothing is left.
    void drop_all() {
        while (!order.empty()) {
            const std::size_t slot = order.back();
            order.pop_back();
            std::unique_ptr<StatePart> part = std::move(parts[slot]);
            part.reset();
        }
    }
};

Record& record() {
    static Record r;
    return r;
}

}  // namespace

std::size_t state_new_slot() { return record().slots++; }

StatePart* state_find(std::size_t slot) {
    Record& r = record();
    return slot < r.parts.size() ? r.parts[slot].get() : nullptr;
}

StatePart* state_store(std::size_t slot, std::unique_ptr<StatePart> part) {
    Record& r = record();
    if (slot >= r.parts.size()) r.parts.resize(slot + 1);
    r.parts[slot] = std::move(part);
    r.order.push_back(slot);
    return r.parts[slot].get();
}

}  // namespace ov_detail

void ov_state_reset() {
    ov_detail::record().drop_all();
}
