#pragma once
// The pager: every piece of output that can run longer than a line goes
// through one.
//
// A caller starts a pager of a type, writes text to it and ends it.  The
// destination opens on the first write, or at the end when nothing was
// written.  Each type has a row in the terminal table and one in the window
// table.  On the terminal the text goes to the console, with a pause every
// screenful (the variable crt), or through a pipe to a pager program: the
// pager's own program, else the variable pager, else "more".  The variable
// pager set to "internal" keeps the console with pauses, "NONE" the console
// without them.  The window rows belong to the window interface; while it
// has installed none, each window row declines and the terminal row of the
// same type serves.
//
// The console counts the screen rows the text fills, 80 columns to a row
// (characters by their display widths, a wide one taking two), and pauses
// when a screenful is full, inside a long line too.  What goes to the
// console or to a pager program is rendered by the display sink
// (shell/display_sink.h): a pager program shows it on the terminal.
//
// The console pauses only when a user is there to answer: on the program's
// own terminal (standard input and output terminals, the terminal table of
// the GUI API in use) or on a test's (line_input_scripted).  "more" stands
// in for an unset pager variable only on the program's own terminal.
// Otherwise the text goes straight out.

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

// The terminal pause: shows `prompt` (catalogue 27022 when null) and reads
// one key: Ctrl-D (4), a white-space character, 'q', 'Q', 'd' or 'D'; other
// keys ring the bell and are passed over.  Returns the key, or a negative
// number at the end of input.  While start-up files are read it returns ' '
// at once.  With the terminal-modes engine bit set the rest of the line is
// read and dropped after a key that did not end it.  The prompt is blanked
// out afterwards.
int more_prompt(const char* prompt);

// The window table (eight rows, each with its own index as its type), or
// null for the declining rows that stand in until the window interface
// installs its own.  Returns the table installed before.  A row whose type
// is not its index is a fatal error (catalogue 27366) when it is used.
const PagerType* pager_install_gui_table(const PagerType* rows);
