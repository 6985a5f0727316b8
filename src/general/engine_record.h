#pragma once
// The engine's state lives in one record.
//
// Each subsystem keeps its part of the state in a struct of its own (a
// default-constructible type, defined beside the code that owns it) and reaches
// it with ov_state<T>().  The part is created on first use and lives until
// ov_state_reset() or the end of the program; the record owns it, callers only
// borrow the reference.  Lower subsystems never see the parts of higher ones,
// so the record needs no knowledge of any of them.

#include <cstddef>
#include <memory>

namespace ov_detail {

struct StatePart {
    virtual ~StatePart() = default;
};

template <typename T>
struct StateHolder final : StatePart {
    T value{};
};

// A slot number for a new kind of part, fixed for the run of the program.
std::size_t state_new_slot();
// The part in `slot`, or null before its first use since the last reset.
StatePart* state_find(std::size_t slot);
// Stores `part` in `slot` and returns it; the record owns it from here on.
StatePart* state_store(std::size_t slot, std::unique_ptr<StatePart> part);

}  // namespace ov_detail

// The part of the engine's state of type T, created (value-initialised) on the
// first use after the start or the last reset.
template <typename T>
T& ov_state() {
    static const std::size_t slot = ov_detail::state_new_slot();
    ov_detail::StatePart* p = ov_detail::state_find(slot);
    if (!p) p = ov_detail::state_store(slot, std::make_unique<ov_detail::StateHolder<T>>());
    return static_cast<ov_detail::StateHolder<T>*>(p)->value;
}

// Drops every part, the newest first, so that the next use of each starts as
// a new engine would.  References taken before are dangling afterwards.  Tests
// call it between cases; the program never needs to.
void ov_state_reset();
