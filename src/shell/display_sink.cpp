/*
 * Writes text to standard output or standard error, passing it through a renderer when the stream
 * counts as a terminal. The renderers and the terminal test live in the engine record.
 */
#include "shell/display_sink.h"

#include <cstdio>

#include "general/engine_record.h"

namespace {

// Each stream has its own renderer, so text on one does not affect the other.
struct DisplayState {
    DisplayRenderer out;
    DisplayRenderer err;
    DisplayTerminalTest is_terminal = nullptr;  // null: every stream is one
};

DisplayState& display_state() {
    return ov_state<DisplayState>();
}

FILE* file_of(DisplayStream stream) {
    return stream == DisplayStream::err ? stderr : stdout;
}

void put(FILE* f, std::string_view text) {
    if (f == stderr) std::fflush(stdout);
    if (!text.empty()) (void)std::fwrite(text.data(), 1, text.size(), f);
    std::fflush(f);
}

}  // namespace

void display_set_terminal_test(DisplayTerminalTest test) { display_state().is_terminal = test; }

void display_text(DisplayStream stream, std::string_view text) {
    FILE* f = file_of(stream);
    DisplayState& st = display_state();
    DisplayRenderer& r = stream == DisplayStream::err ? st.err : st.out;
    if (!st.is_terminal || st.is_terminal(stream))
        put(f, r.render(text));
    else
        put(f, text);
}

void display_controls(DisplayStream stream, std::string_view controls) {
    // Starts the stream's renderer afresh, so nothing from earlier text carries over past the
    // controls.
    DisplayState& st = display_state();
    (stream == DisplayStream::err ? st.err : st.out) = DisplayRenderer();
    put(file_of(stream), controls);
}
