#include "term/term_pager.h"

#include <string>

#include "general/catalog.h"
#include "general/display_render.h"
#include "general/engine_record.h"
#include "shell/display_sink.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/help.h"
#include "shell/macros.h"
#include "shell/option_list.h"
#include "shell/signals.h"
#include "shell/var_effects.h"

namespace {

constexpr long line_width = 80;

int terminal_open(Pager& pager);
int terminal_write(Pager& pager, std::string_view text);
int terminal_more_prompt(const char* prompt);

constexpr PagerType terminal_rows[PAGER_TYPES] = {
    {0, terminal_open, terminal_write, pager_row_close, 0},
    {1, terminal_open, terminal_write, pager_row_close, 0},
    {2, terminal_open, terminal_write, pager_row_close, 0},
    {3, terminal_open, terminal_write, pager_row_close, 0},
    {4, terminal_open, terminal_write, pager_row_close, 0},
    {5, terminal_open, terminal_write, pager_row_close, PAGER_ROW_NO_VARIABLE},
    {6, terminal_open, terminal_write, pager_row_close, 0},
    {7, terminal_open, terminal_write, pager_row_close, 0},
};

constexpr PagerTerminal terminal_table = {terminal_rows, terminal_more_prompt};

int crt() {
    return var_words().crt_lines;
}

// The console: what the terminal's front end shows on standard output.
void console_write(std::string_view text) {
    if (!text.empty()) gui_print_text(text);
}

// The columns the character at `pos` of the rendered text takes at
// `column`, and in `length` the bytes it spans.
long cell_width(std::string_view all, size_t pos, long column, size_t& length) {
    const unsigned char c = static_cast<unsigned char>(all[pos]);
    length = 1;
    if (c == '\t') return 8 - column % 8;
    if (c < 0x80) return 1;
    const Utf8Char u = utf8_char_at(all, pos);
    length = u.length;
    return u.valid ? display_char_width(u.code) : 1;
}

// Counts the screen rows `text` fills on the console, as terminal_write
// counts them.
void count_rows(Pager& pager, std::string_view text) {
    const std::string shown = display_render(text);
    const std::string_view all(shown);
    for (size_t pos = 0; pos < all.size();) {
        const unsigned char c = static_cast<unsigned char>(all[pos]);
        if (c == '\n') {
            ++pos;
            pager.column = 0;
            ++pager.lines;
            continue;
        }
        size_t length = 1;
        const long width = cell_width(all, pos, pager.column, length);
        if (pager.column > 0 && pager.column + width > line_width) {
            pager.column = 0;
            ++pager.lines;
        }
        pager.column += width;
        pos += length;
    }
}

// The text for a pager program waits here while it fits a screen.
int pager_hold_write(Pager& pager, std::string_view text) {
    pager.held.append(text);
    count_rows(pager, text);
    if (pager.lines < crt() - 1) return 0;
    std::string held;
    held.swap(pager.held);
    pager.column = pager.lines = 0;
    if (!pager_start_program(pager, pager.program)) {
        pager.write = terminal_write;
        pager.close = pager_row_close;
    }
    return pager.write(pager, held);
}

// Output that never filled a screen goes to the console as it is.
int pager_hold_close(Pager& pager) {
    console_write(pager.held);
    pager.held.clear();
    return pager_row_close(pager);
}

int terminal_open(Pager& pager) {
    EngineState& st = ov_engine();
    st.engine_flags |= EF_IN_LIST;
    std::string program;
    if (!(pager.flags & PAGER_NO_PAGING)) program = pager.program;
    // A user reads the console: on the process's own terminal, or on a
    // test's.  Only the former can take a pager program's screen.
    const bool own_terminal = gui_owns_terminal() && !gui_windows_up();
    const bool interactive = gui_attended() && !gui_windows_up();
    bool from_variable = false;
    if (!(pager.row->flags & PAGER_ROW_NO_VARIABLE) && !(pager.flags & PAGER_NO_PAGING)) {
        if (program.empty()) {
            const char* v = get_var("pager");
            if (v)
                program = v;
            else if (own_terminal)
                program = "more";
            from_variable = true;
        }
        if (program == "NONE") pager.flags |= PAGER_NO_PAGING;
        if (program == "internal" || program == "NONE") program.clear();
    }
    if (!program.empty() && from_variable && own_terminal && crt() > 1) {
        pager.program = program;
        pager.write = pager_hold_write;
        pager.close = pager_hold_close;
        return 0;
    }
    if (!program.empty() && pager_start_program(pager, program)) return 0;
    pager.stream = nullptr;
    if (st.engine_flags & EF_TERM_MODES) {
        pager.flags |= PAGER_TERM_MODES;
        st.engine_flags &= ~EF_TERM_MODES;
    }
    // Nobody reads the console a screen at a time: no pauses.
    if (!interactive) pager.flags |= PAGER_NO_PAGING;
    if (pager.flags & PAGER_NO_PAGING) pager.write = pager_write_out;
    return 0;
}

// Asks the reader after a screenful; false when the reader quit.
bool pause_screen(Pager& pager) {
    const long page = crt() - 1;
    const int key = more_prompt(nullptr);
    if (key == '\n' || key == '\r') {
        pager.lines -= 1;
    } else if (key == 'd' || key == 'D' || key == 4) {
        pager.lines = page / 2;
    } else if (key == 'q' || key == 'Q' || key < 0) {
        return false;
    } else {
        pager.lines = 1;
    }
    return true;
}

// Counts a screen row that was filled; true when the screen is full.
bool row_done(Pager& pager) {
    pager.lines += 1;
    const long page = crt() - 1;
    return page > 0 && pager.lines / page != 0;
}

// The console counts the screen rows the text fills: a line takes a row for
// every line_width columns (by the characters' display widths), a character
// that no longer fits on a row starting the next.  A screenful can end
// inside a long line; the row is ended there, so that the prompt stands on
// a row of its own and the line goes on below it.
int terminal_write(Pager& pager, std::string_view text) {
    const std::string shown = pager.display.render(text);
    const std::string_view all(shown);
    size_t start = 0;  // the first byte not yet written
    size_t pos = 0;
    while (pos < all.size()) {
        const unsigned char c = static_cast<unsigned char>(all[pos]);
        if (c == '\n') {
            ++pos;
            pager.column = 0;
            console_write(all.substr(start, pos - start));
            start = pos;
            if (row_done(pager) && !pause_screen(pager)) return -1;
            continue;
        }
        size_t length = 1;
        const long width = cell_width(all, pos, pager.column, length);
        if (pager.column > 0 && pager.column + width > line_width) {
            pager.column = 0;
            if (row_done(pager)) {
                console_write(all.substr(start, pos - start));
                console_write("\n");
                start = pos;
                if (!pause_screen(pager)) return -1;
            }
        }
        pager.column += width;
        pos += length;
    }
    console_write(all.substr(start));
    return 0;
}

int terminal_more_prompt(const char* prompt) {
    EngineState& st = ov_engine();
    const std::string text = prompt ? prompt : CATMSG(27022);
    st.engine_flags |= EF_PRINTED;
    // The prompt shows only once the terminal reads single keys: a key typed
    // as soon as it appears must not meet a terminal still reading lines
    // (Ctrl-D there would be an end of input).
    bool shown = false;
    auto show = [&] {
        if (shown) return;
        shown = true;
        gui_print_text(text);
    };
    int key;
    bool interrupted = false;
    (void)take_interrupt();  // one that came before the pause is no answer to it
    for (;;) {
        key = gui_read_key(show);
        if (key == KEY_INTERRUPTED) {
            // The interrupt key answers as "q" does.
            interrupted = take_interrupt();
            if (interrupted) key = 'q';
            if (interrupted || (st.engine_flags & EF_STOP)) break;
            continue;
        }
        if (key < 0 || key == 4 || key == ' ' || (key >= '\t' && key <= '\r') || key == 'q' ||
            key == 'Q' || key == 'd' || key == 'D')
            break;
        ring_bell();
    }
    if ((st.engine_flags & EF_TERM_MODES) && !interrupted && key >= 0 && key != '\n' &&
        key != '\r') {
        for (int c = key; c >= 0 && c != '\n';) c = gui_read_key();
    }
    const std::string blank(display_width(display_render(text)), ' ');
    gui_send_controls("\r" + blank + "\r");
    return key;
}

}  // namespace

const PagerTerminal& term_pager() {
    return terminal_table;
}

const PagerTerminal* term_pager_install() {
    return pager_install_terminal(&terminal_table);
}
