#include "shell/pager.h"

#include <cerrno>
#include <cstdio>

#include "compat/popen.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "shell/display_sink.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/help.h"
#include "shell/macros.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/signals.h"
#include "shell/var_effects.h"

namespace {

constexpr long line_width = 80;

int pager_open_write(Pager& pager, std::string_view text);
int pager_open_close(Pager& pager);
int terminal_open(Pager& pager);
int terminal_write(Pager& pager, std::string_view text);
int terminal_close(Pager& pager);
int pager_pipe_write(Pager& pager, std::string_view text);
int pager_pipe_close(Pager& pager);

constexpr PagerType terminal_rows[PAGER_TYPES] = {
    {0, terminal_open, terminal_write, terminal_close, 0},
    {1, terminal_open, terminal_write, terminal_close, 0},
    {2, terminal_open, terminal_write, terminal_close, 0},
    {3, terminal_open, terminal_write, terminal_close, 0},
    {4, terminal_open, terminal_write, terminal_close, 0},
    {5, terminal_open, terminal_write, terminal_close, PAGER_ROW_NO_VARIABLE},
    {6, terminal_open, terminal_write, terminal_close, 0},
    {7, terminal_open, terminal_write, terminal_close, 0},
};

// The window rows until the window interface brings its own: each declines,
// so that the terminal row of the type serves.
int decline_open(Pager& pager) {
    pager.flags |= PAGER_TERMINAL;
    return 0;
}
int decline_write(Pager&, std::string_view) {
    return -1;
}
int decline_close(Pager&) {
    return 0;
}

constexpr PagerType declining_rows[PAGER_TYPES] = {
    {0, decline_open, decline_write, decline_close, 0},
    {1, decline_open, decline_write, decline_close, 0},
    {2, decline_open, decline_write, decline_close, 0},
    {3, decline_open, decline_write, decline_close, 0},
    {4, decline_open, decline_write, decline_close, 0},
    {5, decline_open, decline_write, decline_close, 0},
    {6, decline_open, decline_write, decline_close, 0},
    {7, decline_open, decline_write, decline_close, 0},
};

struct PagerState {
    Pager* current = nullptr;
    const PagerType* gui_rows = declining_rows;
};

PagerState& pager_state() {
    return ov_state<PagerState>();
}

int crt() {
    return var_words().crt_lines;
}

// The console: what the terminal table of the GUI API shows on standard
// output.
void console_write(std::string_view text) {
    if (!text.empty()) gui_print_text(text);
}

// Starts the pager program: true when it runs, its pipe the pager's
// destination.  A program that cannot start is reported and fails the
// pager; the console serves in its place.
bool start_program(Pager& pager, const std::string& program) {
    errno = 0;
    if (FILE* f = ov_popen(program, "w")) {
        pager.stream = f;
        pager.write = pager_pipe_write;
        pager.close = pager_pipe_close;
        return true;
    }
    pager.flags |= PAGER_FAILED;
    error_message(MSG_SYS_ERROR, "%s", program.c_str());
    return false;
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
        long width = 1;
        if (c == '\t') {
            width = 8 - pager.column % 8;
        } else if (c >= 0x80) {
            const Utf8Char u = utf8_char_at(all, pos);
            length = u.length;
            if (u.valid) width = display_char_width(u.code);
        }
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
    if (!start_program(pager, pager.program)) {
        pager.write = terminal_write;
        pager.close = terminal_close;
    }
    return pager.write(pager, held);
}

// Output that never filled a screen goes to the console as it is.
int pager_hold_close(Pager& pager) {
    console_write(pager.held);
    pager.held.clear();
    return terminal_close(pager);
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
    if (!program.empty() && start_program(pager, program)) return 0;
    pager.stream = nullptr;
    if (st.engine_flags & EF_TERM_MODES) {
        pager.flags |= PAGER_TERM_MODES;
        st.engine_flags &= ~EF_TERM_MODES;
    }
    // Nobody reads the console a screen at a time: no pauses.
    if (!interactive) pager.flags |= PAGER_NO_PAGING;
    if (pager.flags & PAGER_NO_PAGING) pager.write = pager_pipe_write;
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
        long width = 1;
        if (c == '\t') {
            width = 8 - pager.column % 8;
        } else if (c >= 0x80) {
            const Utf8Char u = utf8_char_at(all, pos);
            length = u.length;
            if (u.valid) width = display_char_width(u.code);
        }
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

int terminal_close(Pager& pager) {
    EngineState& st = ov_engine();
    if (pager.flags & PAGER_TERM_MODES) st.engine_flags |= EF_TERM_MODES;
    st.engine_flags &= ~EF_IN_LIST;
    return static_cast<int>(pager.flags & PAGER_TERM_MODES);
}

int pager_pipe_write(Pager& pager, std::string_view text) {
    if (ov_engine().engine_flags & EF_STOP) return -1;
    if (!pager.stream) {
        console_write(text);
        return 0;
    }
    // A print job's program is a printer, not a screen: it gets the bytes
    // as they are (form feeds between jobs included).
    const std::string shown =
        pager.row && pager.row->type == PAGER_PRINT ? std::string(text) : pager.display.render(text);
    if (std::fwrite(shown.data(), 1, shown.size(), pager.stream) == shown.size()) return 0;
    // A reader that quit early is no failure: the text just stops.
    if (errno != EPIPE) pager.flags |= PAGER_FAILED;
    return -1;
}

int pager_pipe_close(Pager& pager) {
    FILE* f = pager.stream;
    pager.stream = nullptr;
    if (std::fflush(f) != 0 && errno != EPIPE) pager.flags |= PAGER_FAILED;
    const int status = ov_pclose(f);
    if (status < 0 || ((status >> 8) & 0xff) != 0) pager.flags |= PAGER_FAILED;
    return terminal_close(pager);
}

int pager_open_write(Pager& pager, std::string_view text) {
    pager_open(pager);
    if (pager.flags & PAGER_NO_OUTPUT) return -1;
    return pager.write(pager, text);
}

int pager_open_close(Pager& pager) {
    pager_open(pager);
    return pager.close(pager);
}

}  // namespace

Pager::~Pager() {
    PagerState& st = pager_state();
    if (st.current == this) st.current = nullptr;
    if (closed) return;
    // Dropped without pager_end: close what was opened, never open now.
    closed = true;
    if (stream) {
        (void)ov_pclose(stream);
        stream = nullptr;
    }
    if (close != pager_open_close && row && row->close == terminal_close) {
        EngineState& e = ov_engine();
        if (flags & PAGER_TERM_MODES) e.engine_flags |= EF_TERM_MODES;
        e.engine_flags &= ~EF_IN_LIST;
    }
}

std::unique_ptr<Pager> pager_start(uint16_t type) {
    auto pager = std::make_unique<Pager>();
    pager_state().current = pager.get();
    pager_init(*pager, type);
    return pager;
}

void pager_init(Pager& pager, uint16_t type) {
    if (type >= PAGER_TYPES || terminal_rows[type].type != type) {
        error_message(MSG_FATAL, CATMSG(27365), static_cast<int>(type));
        return;
    }
    pager.row = &terminal_rows[type];
    pager.write = pager_open_write;
    pager.close = pager_open_close;
}

void pager_write(Pager& pager, std::string_view text) {
    // A pager whose program could not start is failed but still writes, to
    // the console in its place; a destination that cannot take more stops.
    if (pager.flags & PAGER_STOPPED) return;
    if (pager.write(pager, text) == -1) pager.flags |= PAGER_STOPPED;
}

int pager_end(std::unique_ptr<Pager> pager) {
    if (!pager) return 0;
    pager->close(*pager);
    pager->closed = true;
    const bool failed = (pager->flags & PAGER_FAILED) != 0;
    pager.reset();
    return failed ? -1 : 0;
}

void pager_open(Pager& pager) {
    const uint16_t type = pager.row->type;
    bool gui = false;
    if (gui_windows_up() && !(pager.flags & PAGER_TERMINAL)) {
        const PagerType* rows = pager_state().gui_rows;
        if (rows[type].type != type) {
            error_message(MSG_FATAL, CATMSG(27366), static_cast<int>(type));
            return;
        }
        pager.row = &rows[type];
        gui = true;
    }
    pager.write = pager.row->write;
    pager.close = pager.row->close;
    pager.row->open(pager);
    if (gui && (pager.flags & PAGER_TERMINAL)) {
        pager.row = &terminal_rows[pager.row->type];
        pager_open(pager);
    }
}

bool pager_stopped(const Pager& pager) {
    return (pager.flags & PAGER_STOPPED) != 0;
}

int pager_write_line(std::string_view line, Pager& pager) {
    pager_write(pager, line);
    return (pager.flags & PAGER_STOPPED) ? -1 : 0;
}

Pager* current_pager() {
    return pager_state().current;
}

int more_prompt(const char* prompt) {
    EngineState& st = ov_engine();
    if (st.engine_flags & EF_STARTUP) return ' ';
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

const PagerType* pager_install_gui_table(const PagerType* rows) {
    PagerState& st = pager_state();
    const PagerType* old = st.gui_rows;
    st.gui_rows = rows ? rows : declining_rows;
    return old == declining_rows ? nullptr : old;
}
