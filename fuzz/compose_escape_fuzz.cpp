// Feeds arbitrary lines to the compose-escape reader.  Whatever the bytes:
// an escape line is taken apart into a letter and an argument that is the
// line's own tail, without the blanks before it; a line given as text from
// a message is stored in the body exactly, whatever it begins with, and
// the composition stays; and the option escapes keep the composition and
// its body.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/compose/compose_escape.h"
#include "msgs/compose/composition.h"
#include "msgs/compose/edit_file.h"
#include "shell/engine_state.h"
#include "shell/var_assign.h"
#include "shell/var_cmds.h"

namespace {

long body_size(Composition& c) {
    std::fflush(c.edit_stream.get());
    std::fseek(c.edit_stream.get(), 0, SEEK_END);
    return std::ftell(c.edit_stream.get());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    msgs_install();
    register_variable_commands();
    (void)set_var("user", "=", "tester");
    ov_engine().engine_flags |= EF_NOT_TTY;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);

    const EscapeLine e = parse_escape_line(line, '~');
    if (e.is_escape != (!line.empty() && line[0] == '~')) __builtin_trap();
    if (e.is_escape) {
        if (!line.ends_with(e.arg)) __builtin_trap();
        if (!e.arg.empty() && (e.arg[0] == ' ' || e.arg[0] == '\t')) __builtin_trap();
        if (line.size() > 1 && e.letter != line[1]) __builtin_trap();
    } else if (e.letter != 0 || e.off || !e.arg.empty()) {
        __builtin_trap();
    }

    if (new_composition() != 0) return 0;
    Composition* c = comp_current();
    if (new_edit_file(*c) != 0) {
        free_composition();
        return 0;
    }
    const long before = body_size(*c);
    if (compose_escape(line, true, EscapeSource::message_text) != ESCAPE_DONE) __builtin_trap();
    if (comp_current() != c) __builtin_trap();
    if (body_size(*c) != before + static_cast<long>(line.size()) + 1) __builtin_trap();

    // The escapes that only switch options: the composition and its body stay.
    if (e.is_escape && std::string_view("SFOlLT").find(e.letter) != std::string_view::npos &&
        e.letter != '\0') {
        const long now = body_size(*c);
        if (compose_escape(line, false) != ESCAPE_DONE) __builtin_trap();
        if (comp_current() != c || body_size(*c) != now) __builtin_trap();
    }
    c->comp_flags2 |= CF2_DELIVERED;  // its edit file goes with it
    free_composition();
    return 0;
}
