// Binds arbitrary key sequences with bind, bind-macro, map and map! and
// removes some again.  Input lines: a command letter (b bind, m bind-macro,
// p map, q map!, u unbind, v unmap) and the rest of the line as the
// command's words.  Checked: no map holds two bindings of one sequence, no
// binding has an empty sequence, and every bind-map code names a function.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "general/engine_record.h"
#include "shell/cmdline.h"
#include "shell/keybind.h"
#include "uidefs/bind_cmds.h"

namespace {

void check(const KeyBindingList& map, bool functions) {
    std::set<std::string> seen;
    for (const KeyBinding& b : map) {
        if (b.keys.empty() || !seen.insert(b.keys).second) __builtin_trap();
        if (functions && (b.code == 0 || b.code >= bind_function_names().size())) __builtin_trap();
    }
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
    register_bind_commands();
    size_t pos = 0;
    int count = 0;
    while (pos < input.size() && count++ < 64) {
        size_t end = input.find('\n', pos);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view line = input.substr(pos, end - pos);
        pos = end + 1;
        if (line.size() < 2 || line.find_first_of(";|`$!") != std::string_view::npos) continue;
        const char* command = nullptr;
        switch (line[0]) {
            case 'b': command = "bind "; break;
            case 'm': command = "bind-macro "; break;
            case 'p': command = "map "; break;
            case 'q': command = "map! "; break;
            case 'u': command = "unbind "; break;
            case 'v': command = "unmap "; break;
            default: continue;
        }
        // Every command gets its words: none of them asks a question.
        const std::string_view rest = line.substr(1);
        if (rest.find_first_not_of(" \t") == std::string_view::npos) continue;
        (void)cmd_line(std::string(command) + std::string(rest) + " x", nullptr);
    }
    const KeyBindingState& kb = key_bindings();
    check(kb.bind_map, true);
    check(kb.command_map, false);
    check(kb.compose_map, false);
    return 0;
}
