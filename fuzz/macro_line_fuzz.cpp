// The line a macro's getstr or getline reads from the user, typed as
// arbitrary keys while a macro is being read.
//
// Input: a byte of settings (1: getline, which adds a line end), the text of
// the macro being read up to the first 0xff, then the keys typed.
//
// Checked: what is read next is the line typed (with its line end for
// getline; nothing for an empty line), then the rest of the macro exactly as
// it stood; the line holds no line end of its own and is no longer than the
// keys could make (a tab makes at most 8 columns); where the keys are plain
// printable text without a backslash the line is those keys up to the first
// line end, as an independent reading gives it; a read that ends with no
// line drops the macro.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "fuzz_keys.h"
#include "general/engine_record.h"
#include "shell/engine_state.h"
#include "term/line_input.h"
#include "shell/macros.h"

namespace {

using fuzz_keys::Keys;

struct NoKeys final : KeySource {
    int get_key() override { return KEY_END; }
};

bool plain(std::string_view keys) {
    for (const char ch : keys) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch != '\n' && ch != '\r' && (c < 0x20 || c > 0x7e || ch == '\\')) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // Every input leaves the stack empty (checked below); the flags a
    // queued line sets go with it.
    ov_engine().engine_flags = 0;
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const bool add_newline = (in[0] & 1) != 0;
    in.remove_prefix(1);
    const size_t cut = in.find('\xff');
    const std::string_view macro = in.substr(0, cut);
    const std::string_view typed = cut == std::string_view::npos ? "" : in.substr(cut + 1);

    if (push_macro(macro) < 0) __builtin_trap();
    Keys term;
    term.keys = typed;
    const int r = read_macro_line(add_newline,
                                  [&](std::string& line) { return line_edit(term, line, ""); });

    std::string next;
    NoKeys none;
    for (size_t budget = macro.size() + 8 * typed.size() + 2; macro_pending(); --budget) {
        if (budget == 0) __builtin_trap();
        const int c = macro_getc(none);
        if (c < 0) break;
        next += static_cast<char>(c);
    }
    if (macro_stack_set_aside()) __builtin_trap();
    if (r < 0) {
        if (!next.empty()) __builtin_trap();
        return 0;
    }
    if (r != 1) __builtin_trap();
    // The macro's own text comes back after the line, unchanged.
    if (next.size() < macro.size() || next.substr(next.size() - macro.size()) != macro)
        __builtin_trap();
    std::string line = next.substr(0, next.size() - macro.size());
    if (add_newline && !line.empty()) {
        if (line.back() != '\n') __builtin_trap();
        line.pop_back();
    }
    if (line.find('\n') != std::string::npos) __builtin_trap();
    if (line.size() > 8 * term.position) __builtin_trap();
    if (plain(typed)) {
        const std::string_view want = typed.substr(0, typed.find_first_of("\r\n"));
        if (line != want) __builtin_trap();
    }
    return 0;
}
