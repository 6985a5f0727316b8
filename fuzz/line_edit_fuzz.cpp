// Types arbitrary keys into the line editor, with key bindings taken from
// the input, and reads bracketed key names out of the same bytes queued as
// pending input.
//
// Input: a byte of settings (1 composing, 2 a wrap column of the next byte's
// value, 4 terminal modes left alone), then binding definitions up to the
// first 0xff, each "keys 0xfd text" and separated by 0xfe, then the keys.
//
// Checked: key-sequence comparison agrees with itself both ways round and
// with the prefix relation; no line holds a line end; every read makes
// progress, so that the reads end; nothing is left pending at the end; key
// names are at most 31 characters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_engine.h"
#include "fuzz_keys.h"
#include "general/engine_record.h"
#include "shell/engine_state.h"
#include "shell/keybind.h"
#include "term/line_input.h"
#include "shell/macros.h"

namespace {

std::string wrap_value;

const char* lookup(const char* name) {
    if (std::string_view(name) == "wrapcolumn" && !wrap_value.empty()) return wrap_value.c_str();
    return nullptr;
}

using fuzz_keys::Keys;

void check_order(std::string_view a, std::string_view b) {
    const KeyseqOrder ab = keyseq_cmp(a, b), ba = keyseq_cmp(b, a);
    const KeyseqOrder mirror = ab == KEYSEQ_A_PREFIX   ? KEYSEQ_B_PREFIX
                               : ab == KEYSEQ_B_PREFIX ? KEYSEQ_A_PREFIX
                                                       : ab;
    if (ba != mirror) __builtin_trap();
    if ((ab == KEYSEQ_EQUAL) != (a == b)) __builtin_trap();
    if ((ab == KEYSEQ_A_PREFIX) != (a.size() < b.size() && b.substr(0, a.size()) == a))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    msgout_set_var_lookup(lookup);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // Each input starts on a new engine: keys typed ahead and pending text
    // of one input must not reach the next.
    ov_state_reset();
    fuzz_engine::start();
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const unsigned settings = static_cast<unsigned char>(in[0]);
    wrap_value = settings & 2 ? std::to_string(static_cast<unsigned char>(in[1])) : "";
    in.remove_prefix(2);
    uint32_t& flags = ov_engine().engine_flags;
    if (settings & 1) flags |= EF_COMPOSE_MODE;
    if (settings & 4) flags |= EF_TERM_MODES;

    KeyBindingList& list = settings & 1 ? key_bindings().compose_map : key_bindings().command_map;
    const size_t end = in.find('\xff');
    std::string_view defs = in.substr(0, end);
    const std::string_view typed = end == std::string_view::npos ? "" : in.substr(end + 1);
    while (!defs.empty()) {
        const size_t sep = defs.find('\xfe');
        const std::string_view def = defs.substr(0, sep);
        const size_t eq = def.find('\xfd');
        list.push_back({KEY_MACRO, std::string(def.substr(0, eq)),
                        eq == std::string_view::npos ? "" : std::string(def.substr(eq + 1))});
        defs = sep == std::string_view::npos ? "" : defs.substr(sep + 1);
    }
    for (const KeyBinding& a : list) {
        check_order(a.keys, typed);
        for (const KeyBinding& b : list) check_order(a.keys, b.keys);
        (void)check_key_brackets(a.keys);
    }

    Keys term;
    term.keys = typed;
    line_input_set_terminal(&term);
    std::string line;
    // Every read takes at least one key or one queued character.
    size_t budget = typed.size() + 2;
    for (const KeyBinding& b : list) budget += b.text.size() + 1;
    for (;;) {
        if (budget-- == 0) __builtin_trap();
        if (read_line("> ", line) < 0) break;
        if (line.find_first_of("\r\n") != std::string::npos) __builtin_trap();
    }
    line_input_set_terminal(nullptr);
    if (macro_pending()) __builtin_trap();

    // The keys again, as pending text read in key-name mode.
    flags = 0;
    if (append_macro(typed) < 0) __builtin_trap();
    Keys nothing;
    while (macro_pending()) {
        if (macro_getc(nothing) != '[') continue;
        if (read_key_name(nothing).name.size() > 31) __builtin_trap();
    }
    return 0;
}
