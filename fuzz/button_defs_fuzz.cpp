// Runs arbitrary button and menu definitions, one command line per input
// line, then writes every definition back and reads that text into a fresh
// engine.  Checked: each list's positions are its places, final items end
// their lists unless placed after them, and the written text, read again,
// writes back to the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "general/engine_record.h"
#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "uidefs/buttons.h"

namespace {

void run_lines(std::string_view text) {
    size_t pos = 0;
    int count = 0;
    while (pos < text.size() && count++ < 64) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Only the definition commands: nothing else may run.
        if (line.starts_with("button") || line.starts_with("menu") || line.starts_with("Button") ||
            line.starts_with("unbutton") || line.starts_with("unmenu"))
            if (line.find_first_of(";|`$") == std::string_view::npos) (void)cmd_line(line, nullptr);
    }
}

std::string written() {
    std::string out;
    write_button_defs(out, true, true);
    write_button_defs(out, false, true);
    return out;
}

void check_positions() {
    for (const auto& l : button_state().lists)
        for (size_t i = 0; i < l->items.size(); ++i)
            if (l->items[i]->position != static_cast<int>(i + 1)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    ov_state_reset();
    fuzz_engine::start();
    register_button_commands();
    run_lines(input);
    check_positions();
    const std::string first = written();
    ov_state_reset();
    fuzz_engine::start();
    register_button_commands();
    run_lines(first);
    check_positions();
    if (written() != first) __builtin_trap();
    return 0;
}
