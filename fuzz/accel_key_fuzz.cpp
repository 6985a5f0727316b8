// Key texts of menu accelerators from hostile start-up scripts.
//
// Input: lines, each one key text.
//
// A text that names a key gives a binding with the key bit, only known
// modifier bits and either a key number or a printable character that is
// no letter, digit or blank (never both); bound in a table, a press of exactly that
// key and those modifiers finds its id, a release finds nothing, and
// removing the id leaves the table empty.  A text that names no key binds
// nothing.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "wingui/frames/acceltbl.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

void check_line(std::string_view line) {
    OAccelTable table;
    const std::optional<AccelBinding> b = ParseAccelerator(line);
    check(table.AddBinding(line, 1234) == b.has_value());
    if (!b) {
        check(table.Empty());
        return;
    }
    check((b->modifiers & AK_KEY) != 0);
    check((b->modifiers & ~(AK_KEY | AK_SHIFT | AK_CTRL | AK_ALT)) == 0);
    check((b->vk != 0) != (b->ch != 0));
    check(b->ch == 0 || (b->ch > 0x20 && b->ch < 0x7F && std::isalnum(static_cast<int>(b->ch)) == 0));
    NativeKey press;
    press.vk = b->vk;
    press.ch = b->ch;
    press.mods = ((b->modifiers & AK_SHIFT) ? KM_SHIFT : 0) | ((b->modifiers & AK_CTRL) ? KM_CTRL : 0) |
                 ((b->modifiers & AK_ALT) ? KM_ALT : 0);
    check(table.Lookup(press) == 1234);
    NativeKey release = press;
    release.down = false;
    check(!table.Lookup(release).has_value());
    table.RemoveBinding(1234);
    check(table.Empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    std::size_t from = 0;
    while (from <= all.size()) {
        std::size_t end = all.find('\n', from);
        if (end == std::string_view::npos) end = all.size();
        check_line(all.substr(from, end - from));
        from = end + 1;
    }
    return 0;
}
