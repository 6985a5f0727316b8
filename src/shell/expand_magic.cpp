/*
 * Finds a computed name by scanning a table of rows, each pairing a name with a function that
 * works out its value on the spot. The rows read the engine state, the current function frame,
 * standard input or the hook computed_var. var_lookup asks this table first and the stored
 * variables second, and var_holds_data has to follow the same order so that its answer is about
 * the value that was really read. Once install_magic_vars has run, the variables' hook magic_var
 * leads to the same table.
 */
#include "shell/expand_magic.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/function_frame.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/var_hooks.h"

namespace {

// The full-screen character mode's bit of engine_flags; nothing sets it
// while this system has no such mode.
constexpr uint32_t fullscreen_bit = 0x800;

using Value = std::optional<std::string>;

Value flag(bool on) {
    return std::string(on ? "1" : "0");
}

// Outside a user function there is no frame and so no value, which lets var_lookup go on to a
// stored variable of the same name.
Value from_frame(std::string (*part)(const FunctionFrame&)) {
    const FunctionFrame* f = current_frame();
    if (!f) return std::nullopt;
    return part(*f);
}

// The name counts here: a call "f a b" gives "3".
Value frame_argc() {
    return from_frame([](const FunctionFrame& f) { return std::to_string(f.argv.size()); });
}

Value frame_argv() {
    return from_frame([](const FunctionFrame& f) { return f.args_text; });
}

// A frame with an empty input text still has a value, the empty string; only a frame without input
// text has none.
Value frame_input() {
    const FunctionFrame* f = current_frame();
    if (!f || !f->input_text) return std::nullopt;
    return *f->input_text;
}

// A failing fstat, as on a closed descriptor, counts as no character device.
bool stdin_is_char_device() {
    struct stat sb {};
    return fstat(STDIN_FILENO, &sb) == 0 && S_ISCHR(sb.st_mode);
}

// The names a subsystem above keeps, and what each reads as without it.
Value kept_above(std::string_view name, bool is_list) {
    // A hook that is set has the last word, even when it answers with nothing; is_list matters
    // only without it.
    if (const VarHooks& h = var_hooks(); h.computed_var) return h.computed_var(name);
    if (is_list) return std::string();
    return std::nullopt;
}

struct MagicRow {
    std::string_view name;
    Value (*value)(std::string_view name);
};

constexpr MagicRow magic_rows[] = {
    {"thisfolder", [](std::string_view n) { return kept_above(n, false); }},
    {"is_vesk", [](std::string_view) { return flag(false); }},
    {"is_mac", [](std::string_view) { return flag(false); }},
    {"is_mswin", [](std::string_view) { return flag(!gui_on_terminal()); }},
    {"openfolders", [](std::string_view n) { return kept_above(n, true); }},
    {"status", [](std::string_view) { return Value(std::to_string(ov_engine().last_status)); }},
    {"argc", [](std::string_view) { return frame_argc(); }},
    {"argv", [](std::string_view) { return frame_argv(); }},
    {"input", [](std::string_view) { return frame_input(); }},
    {"output", [](std::string_view) { return Value(ov_engine().output_text); }},
    {"selected", [](std::string_view n) { return kept_above(n, true); }},
    {"compositions", [](std::string_view n) { return kept_above(n, true); }},
    {"version",
     [](std::string_view) {
         return Value(std::string(product_version_text()) + " (" + version_text(true) + " " +
                      build_date() + ")");
     }},
    {"is_fullscreen",
     [](std::string_view) { return flag(ov_engine().engine_flags & fullscreen_bit); }},
    {"iscurses", [](std::string_view) { return flag(ov_engine().engine_flags & fullscreen_bit); }},
    {"is_gui", [](std::string_view) { return flag(!gui_on_terminal()); }},
    {"istool", [](std::string_view) { return flag(!gui_on_terminal()); }},
    {"hdrs_only", [](std::string_view n) { return kept_above(n, false); }},
    {"is_shell", [](std::string_view) { return flag(ov_engine().engine_flags & EF_INTERACTIVE); }},
    {"is_sending", [](std::string_view) { return flag(ov_engine().engine_flags & EF_SEND_MODE); }},
    {"redirect", [](std::string_view) { return flag(stdin_is_char_device()); }},
    {"message_state", [](std::string_view n) { return kept_above(n, false); }},
    {"main_state", [](std::string_view n) { return kept_above(n, false); }},
    {"compose_state", [](std::string_view n) { return kept_above(n, false); }},
};

}  // namespace

std::optional<std::string> get_magic_var(std::string_view name) {
    // The first match ends the scan even when its value is nothing, so callers can't tell a known
    // name without a value from an unknown one.
    for (const MagicRow& row : magic_rows)
        if (row.name == name) return row.value(name);
    return std::nullopt;
}

std::optional<std::string> var_lookup(std::string_view name) {
    // An empty string is a value too: openfolders without the hook reads as "" and never gets to
    // get_var.
    if (Value v = get_magic_var(name)) return v;
    if (const char* stored = get_var(name)) return std::string(stored);
    return std::nullopt;
}

bool var_holds_data(std::string_view name) {
    // argv must be handled before the test of computed names below, which would report it as plain
    // text. The loop starts at 1 because word 0 is the function's name.
    if (name == "argv") {
        const FunctionFrame* f = current_frame();
        if (!f) return false;
        for (size_t i = 1; i < f->argv.size(); ++i)
            if (is_data(f->argv[i])) return true;
        return false;
    }
    // A computed value hides a stored option of the same name, so that option's mark must not
    // count.
    if (get_magic_var(name)) return false;
    const Option* o = find_option(OptionListId::set_options, name);
    return o && o->data;
}

void install_magic_vars() {
    var_hooks().magic_var = get_magic_var;
}
