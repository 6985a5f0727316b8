#pragma once
// The pager: every piece of output that can run longer than a line goes
// through one.
//
// A caller starts a pager of a type, writes text to it and ends it.  The
// destination opens on the first write, or at the end when nothing was
// written.  Each type has a row in the terminal table and one in the window
// table.  The terminal table belongs to the terminal (term/term_pager.h:
// the console with a pause every screenful, the variable pager); the
// window table to the window interface.  While the window interface has
// installed none, each window row declines and the terminal row of the
// same type serves.
//
// Until the terminal installs its table, plain rows stand in: the text goes
// straight out through the front end (gui_print_text) with no pauses, or,
// when the pager was given a program of its own (a pipe command, a print
// command), to that program through a pipe.  They read no variable and
// never pause; the pause (more_prompt) has no one to answer it.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "shell/display_sink.h"

// Pager types.
enum : uint16_t {
    PAGER_HELP = 0,          // help texts, the listing of all variables
    PAGER_HELP_OPTIONS = 1,  // help topics printed with options
    PAGER_LISTING = 2,       // general listings
    PAGER_MESSAGE = 3,       // message display
    PAGER_PROGRAM = 4,       // text handed to a program
    PAGER_BINDINGS = 5,      // bindings, functions, history, jobs
    PAGER_PRINT = 6,         // print jobs
    PAGER_PANE = 7,          // the output pane
    PAGER_TYPES = 8,
};

// Bits of Pager::flags.
enum : uint32_t {
    PAGER_TERM_MODES = 0x1,   // the terminal-modes engine bit was set at open; restored at close
    PAGER_STOPPED = 0x2,      // a write returned -1; later writes are dropped
    PAGER_EDITABLE = 0x8,     // the window's text may be edited
    PAGER_NEW_WINDOW = 0x20,  // show in a window of its own
    PAGER_NO_PAGING = 0x40,   // straight to standard output, no pauses
    PAGER_TERMINAL = 0x80,    // use the terminal row even in the windows; set by a declining row
    PAGER_NO_OUTPUT = 0x100,  // the destination refused the run; writes return -1
    PAGER_FAILED = 0x400,     // could not open or write, or the program failed
};

// Bit of PagerType::flags: the row does not consult the variable pager.
enum : uint32_t { PAGER_ROW_NO_VARIABLE = 0x1 };

struct Pager;

// One row of a pager table.  open prepares the destination and returns 0
// (a row declines or refuses by the flags it sets on the pager); write
// returns 0, or -1 to ask the caller to stop; close returns a status.
struct PagerType {
    uint16_t type;  // the row's index in its table
    int (*open)(Pager& pager);
    int (*write)(Pager& pager, std::string_view text);
    int (*close)(Pager& pager);
    uint32_t flags;
};

// One run of output.  The caller owns it from pager_start to pager_end; a
// pager dropped without pager_end (an exception on the way) is closed then,
// its program waited for.
struct Pager {
    const PagerType* row = nullptr;  // a row of one of the two tables
    int (*write)(Pager&, std::string_view) = nullptr;
    int (*close)(Pager&) = nullptr;
    std::string title;       // window title
    std::string caption;     // the page command's caption
    std::string file;        // the file being shown
    std::string program;     // a program that receives the text, in place of the variable pager
    std::string printer;     // the printer of a print job
    FILE* stream = nullptr;  // the pipe to the program, or null for the console
    std::string held;        // output kept back until it fills a screen (see above)
    uint32_t flags = 0;
    long column = 0;                // columns filled on the current screen row of the console
    long lines = 0;                 // screen rows filled since the last pause
    DisplayRenderer display;        // renders what goes to the console or a pager program
    int number = 0;                 // the message number of a print job
    void* aux = nullptr;            // borrowed: what printing keeps on the pager
    void* frame = nullptr;          // borrowed: the window a window row opened
    void* print_context = nullptr;  // borrowed: the printer state of a window row
    bool closed = false;            // close has run

    Pager() = default;
    Pager(const Pager&) = delete;
    Pager& operator=(const Pager&) = delete;
    ~Pager();
};

// Starts a pager of `type` (0 to 7) and makes it current_pager.  Nothing is
// opened yet.
[[nodiscard]] std::unique_ptr<Pager> pager_start(uint16_t type);

// Binds `pager` to the terminal row of `type`, with the opening operations
// as its write and close.  A row that is not its type's (or a type out of
// range) is a fatal error (catalogue 27365).  The window rows of types 4 and
// 5 use it to make their pager a type-2 pager.
void pager_init(Pager& pager, uint16_t type);

// Writes `text`; nothing once the pager is stopped.  A write that returns
// -1 stops the pager.  A pager whose program could not start (failed) goes
// on writing to the console.
void pager_write(Pager& pager, std::string_view text);

// Ends the pager: closes its destination (opening it first when nothing was
// written) and clears current_pager when it names this one.  Returns -1
// when the pager failed (PAGER_FAILED: it could not be opened or written,
// or its program did not end with status 0), else 0.
int pager_end(std::unique_ptr<Pager> pager);

// Chooses the row (the window table in the windows unless PAGER_TERMINAL is
// set) and opens it; a declining window row gives way to the terminal row.
// The opening operations call it; the message display may call it itself.
void pager_open(Pager& pager);

// True once the pager is stopped (the reader quit, or the destination took
// no more): callers that loop over lines, messages or files end their loop.
[[nodiscard]] bool pager_stopped(const Pager& pager);

// The line callback for copying lines to a pager: writes the line, and
// returns -1 once the pager is stopped, else 0.
int pager_write_line(std::string_view line, Pager& pager);

// The pager started last and not yet ended, or null.  Output written with no
// stream of its own goes here.
[[nodiscard]] Pager* current_pager();

// The pause between screens: shows `prompt` (catalogue 27022 when null)
// and reads one key, as the installed terminal table's pause does
// (term/term_pager.h): the key, or a negative number at the end of input
// or when no one can answer (the plain pause).  While start-up files are
// read it returns ' ' at once, whichever table is installed.
int more_prompt(const char* prompt);

// The window table (eight rows, each with its own index as its type), or
// null for the declining rows that stand in until the window interface
// installs its own.  Returns the table installed before.  A row whose type
// is not its index is a fatal error (catalogue 27366) when it is used.
const PagerType* pager_install_gui_table(const PagerType* rows);

// The terminal's part of the pager: its rows and its pause.
struct PagerTerminal {
    const PagerType* rows;                   // PAGER_TYPES rows, each at its type's index
    int (*more_prompt)(const char* prompt);  // more_prompt's answer outside the start-up files
};

// Installs the terminal's table (null: the plain rows and pause, see the
// top of this file) and returns the one installed before (null for the
// plain one).  The table must outlive its use; it belongs to the engine
// record, so a reset brings the plain one back.
const PagerTerminal* pager_install_terminal(const PagerTerminal* terminal);

// What a terminal row builds on.  A row's open sets EF_IN_LIST (a signal
// stops no output while it is written) and its close is pager_row_close.

// Starts `program` with a pipe to it as the pager's destination (the
// pager's write and close become the pipe's): true when it runs.  A
// program that cannot start is reported and fails the pager
// (PAGER_FAILED); the caller shows the text in its place.
bool pager_start_program(Pager& pager, const std::string& program);

// Writes `text` with no pauses: to the pager's program when one runs (a
// print job's bytes as they are, other text rendered by the pager's display
// renderer), else straight out through the front end.  Returns -1 when the
// engine is to stop (EF_STOP) or the program takes no more (a program that
// quit early is no failure; any other write error fails the pager).
int pager_write_out(Pager& pager, std::string_view text);

// A row's close: gives back the terminal-modes engine bit the pager kept
// (PAGER_TERM_MODES) and clears EF_IN_LIST.  Returns PAGER_TERM_MODES'
// state as 0 or 1.
int pager_row_close(Pager& pager);
