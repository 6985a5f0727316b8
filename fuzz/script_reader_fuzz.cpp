// Reads arbitrary text as a script: line joining, comments, quotes across
// lines, if/else/endif in any nesting, and the words that end a script.
// The lines run against a few harmless commands (set, calc and a command
// that does nothing), and the reader must give back the pipe and list bits
// it found.
//
// The input: the first byte chooses the bits set on entry, the rest is the
// script.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_engine.h"
#include "general/engine_record.h"
#include "general/except.h"
#include "general/input_stream.h"
#include "shell/arith.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/option_list.h"
#include "shell/script.h"
#include "shell/var_cmds.h"
#include "shell/var_effects.h"

namespace {

int nop(int, strvec&, msg_group*) {
    return 0;
}

constexpr CommandEntry rows[] = {
    {"nop", nop, 0},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    register_commands(rows);
    register_arith_commands();
    register_variable_commands();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // No setting of one input reaches the next.
    for (size_t l = 0; l < option_list_count; ++l) {
        const auto list = static_cast<OptionListId>(l);
        for (const std::string& name : option_list_vecs(list).names)
            (void)option_remove(list, name);
    }
    var_words() = VarWords{};
    ov_engine() = EngineState{};
    EngineState& st = ov_engine();
    constexpr uint32_t kept = EF_OUTPUT_PIPED | EF_INPUT_PIPED | EF_IN_LIST;
    const uint32_t entry = (data[0] & 1 ? EF_OUTPUT_PIPED : 0) | (data[0] & 2 ? EF_IN_LIST : 0);
    st.engine_flags = EF_NOT_TTY | entry;

    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    instream_ptr in = instream_open(INSTREAM_TEXT, text);
    int line = 0;
    try {
        (void)read_script("fuzz", *in, line, nullptr);
    } catch (const except_error&) {
        // Raised between the commands of a list (EF_IN_LIST on entry).
        if (!(entry & EF_IN_LIST)) __builtin_trap();
    }
    if ((st.engine_flags & kept) != entry) __builtin_trap();
    // Every physical line is counted once.
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    if (line < 0 || static_cast<size_t>(line) > lines + 1) __builtin_trap();
    return 0;
}
