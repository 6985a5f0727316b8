#include "msgs/mime/attach_text.h"

#include <cstring>
#include <limits>
#include <new>
#include <ostream>

namespace {

constexpr uint32_t saturated = std::numeric_limits<uint32_t>::max();

}  // namespace

// A count that reaches its top stays there: the buffer is kept for good
// rather than released while still in use.
attach_text::Block* attach_text::share(Block* b) noexcept {
    if (b && b->refs != saturated) ++b->refs;
    return b;
}

void attach_text::release(Block* b) noexcept {
    if (!b || b->refs == saturated) return;
    if (--b->refs == 0) ::operator delete(b);
}

void attach_text::assign(std::string_view text) {
    Block* made = nullptr;
    if (!text.empty()) {
        if (text.size() >= saturated) throw std::bad_alloc();
        made = static_cast<Block*>(::operator new(sizeof(Block) + text.size() + 1));
        made->refs = 1;
        made->size = static_cast<uint32_t>(text.size());
        char* out = reinterpret_cast<char*>(made + 1);
        std::memcpy(out, text.data(), text.size());
        out[text.size()] = '\0';
    }
    // The text may lie in the buffer being replaced.
    release(block_);
    block_ = made;
}

std::ostream& operator<<(std::ostream& out, const attach_text& t) {
    return out << t.view();
}
