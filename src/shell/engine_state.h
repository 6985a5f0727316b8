#pragma once
// The command language's part of the engine record (general/engine_record.h),
// reached through ov_engine().

#include <cstdint>
#include <string>

// Bits of engine_flags.
enum : uint32_t {
    EF_IN_LIST = 0x1,              // between the commands of a list
    EF_STOP = 0x2,                 // stop requested
    EF_DOT_LOCK = 0x4,
    EF_PICKY = 0x8,
    EF_TERM_MODES = 0x10,
    EF_WARNING = 0x20,
    EF_MIL_TIME = 0x40,
    EF_DATE_RECEIVED = 0x80,
    EF_SCRIPT = 0x200,
    EF_NOT_TTY = 0x400,
    EF_GUI_READY = 0x1000,
    EF_INTERACTIVE = 0x2000,
    EF_SEND_MODE = 0x4000,
    EF_COMPOSE_MODE = 0x8000,  // a composition is being worked on
    EF_SCRIPT_INPUT = 0x10000,
    EF_OUTPUT_PIPED = 0x20000,
    EF_INPUT_PIPED = 0x40000,
    EF_NO_REFRESH = 0x80000,
    EF_STARTUP = 0x100000,
    EF_PRINTED = 0x400000,
    EF_KEYNAMES_A = 0x4000000,
    EF_KEYNAMES_B = 0x8000000,
    EF_PENDING_INPUT = 0x10000000,
    EF_WAITING_INPUT = 0x20000000,
    EF_QUESTION = 0x40000000,
    EF_PRIVILEGED = 0x80000000,
};

// The recovery record armed around each command.  A jump back to it is a
// C++ exception (ov_recovery_jump) caught where the record was armed.
struct recovery_point {
    int rp_armed = 0;
    int rp_jumped = 0;
};

struct EngineState {
    uint32_t engine_flags = 0;
    int gui_mode = 0;       // the FrontEndKind; read only through gui_kind (shell/front_end.h)
    int last_status = 0;    // the variable "status"
    int debug_level = 0;
    std::string output_text;  // the variable "output"
    recovery_point recovery;
    // Commands abandoned at their recovery point so far; the command loop
    // frees what a line left behind when one of its commands was.
    unsigned long abandoned = 0;
};

EngineState& ov_engine();

// Holds EF_NO_REFRESH for its lifetime (a loop, the exit hooks) and leaves
// the bit as it found it.
class NoRefresh {
public:
    NoRefresh() : had_(ov_engine().engine_flags & EF_NO_REFRESH) {
        ov_engine().engine_flags |= EF_NO_REFRESH;
    }
    ~NoRefresh() {
        if (!had_) ov_engine().engine_flags &= ~EF_NO_REFRESH;
    }
    NoRefresh(const NoRefresh&) = delete;
    NoRefresh& operator=(const NoRefresh&) = delete;

private:
    uint32_t had_;
};
