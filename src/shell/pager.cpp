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

namespace {

int pager_open_write(Pager& pager, std::string_view text);
int pager_open_close(Pager& pager);
int pager_pipe_close(Pager& pager);

// The terminal rows until the terminal brings its own: straight out, or to
// the pager's own program.
int plain_open(Pager& pager) {
    ov_engine().engine_flags |= EF_IN_LIST;
    if (!(pager.flags & PAGER_NO_PAGING) && !pager.program.empty() &&
        pager_start_program(pager, pager.program))
        return 0;
    pager.stream = nullptr;
    pager.write = pager_write_out;
    return 0;
}

constexpr PagerType plain_rows[PAGER_TYPES] = {
    {0, plain_open, pager_write_out, pager_row_close, 0},
    {1, plain_open, pager_write_out, pager_row_close, 0},
    {2, plain_open, pager_write_out, pager_row_close, 0},
    {3, plain_open, pager_write_out, pager_row_close, 0},
    {4, plain_open, pager_write_out, pager_row_close, 0},
    {5, plain_open, pager_write_out, pager_row_close, 0},
    {6, plain_open, pager_write_out, pager_row_close, 0},
    {7, plain_open, pager_write_out, pager_row_close, 0},
};

// No one is there to answer the plain pause.
int plain_more_prompt(const char*) {
    return -1;
}

constexpr PagerTerminal plain_terminal = {plain_rows, plain_more_prompt};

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
    const PagerTerminal* terminal = &plain_terminal;
};

PagerState& pager_state() {
    return ov_state<PagerState>();
}

const PagerType* terminal_rows() {
    return pager_state().terminal->rows;
}

int pager_pipe_close(Pager& pager) {
    FILE* f = pager.stream;
    pager.stream = nullptr;
    if (std::fflush(f) != 0 && errno != EPIPE) pager.flags |= PAGER_FAILED;
    const int status = ov_pclose(f);
    if (status < 0 || ((status >> 8) & 0xff) != 0) pager.flags |= PAGER_FAILED;
    return pager_row_close(pager);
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
    if (close != pager_open_close && row && row->close == pager_row_close) (void)pager_row_close(*this);
}

std::unique_ptr<Pager> pager_start(uint16_t type) {
    auto pager = std::make_unique<Pager>();
    pager_state().current = pager.get();
    pager_init(*pager, type);
    return pager;
}

void pager_init(Pager& pager, uint16_t type) {
    if (type >= PAGER_TYPES || terminal_rows()[type].type != type) {
        error_message(MSG_FATAL, CATMSG(27365), static_cast<int>(type));
        return;
    }
    pager.row = &terminal_rows()[type];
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
        pager.row = &terminal_rows()[pager.row->type];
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
    if (ov_engine().engine_flags & EF_STARTUP) return ' ';
    return pager_state().terminal->more_prompt(prompt);
}

const PagerType* pager_install_gui_table(const PagerType* rows) {
    PagerState& st = pager_state();
    const PagerType* old = st.gui_rows;
    st.gui_rows = rows ? rows : declining_rows;
    return old == declining_rows ? nullptr : old;
}

const PagerTerminal* pager_install_terminal(const PagerTerminal* terminal) {
    PagerState& st = pager_state();
    const PagerTerminal* old = st.terminal;
    st.terminal = terminal ? terminal : &plain_terminal;
    return old == &plain_terminal ? nullptr : old;
}

bool pager_start_program(Pager& pager, const std::string& program) {
    errno = 0;
    if (FILE* f = ov_popen(program, "w")) {
        pager.stream = f;
        pager.write = pager_write_out;
        pager.close = pager_pipe_close;
        return true;
    }
    pager.flags |= PAGER_FAILED;
    error_message(MSG_SYS_ERROR, "%s", program.c_str());
    return false;
}

int pager_write_out(Pager& pager, std::string_view text) {
    if (ov_engine().engine_flags & EF_STOP) return -1;
    if (!pager.stream) {
        if (!text.empty()) gui_print_text(text);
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

int pager_row_close(Pager& pager) {
    EngineState& st = ov_engine();
    if (pager.flags & PAGER_TERM_MODES) st.engine_flags |= EF_TERM_MODES;
    st.engine_flags &= ~EF_IN_LIST;
    return static_cast<int>(pager.flags & PAGER_TERM_MODES);
}
