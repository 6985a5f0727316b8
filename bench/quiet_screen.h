#pragma once
// A screen that shows nothing, for the benchmarks: the engine's reports
// would otherwise be timed with the work.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/front_end.h"

namespace bench_screen {

inline void quiet_text(std::string_view) {}
inline void quiet_status(const char*) {}
inline int quiet_box(int, const char*, void*) {
    return 1;
}
inline int quiet_confirm(int, const char*) {
    return 1;
}
inline int quiet_help(const char*, uint32_t) {
    return -1;
}
inline void quiet_bell() {}
inline void quiet_wait(bool) {}
[[noreturn]] inline void quiet_exit(int) {
    std::abort();
}

inline const FrontEnd quiet_screen = [] {
    FrontEnd t = front_end_plain();
    t.print = quiet_text;
    t.send_controls = quiet_text;
    t.print_status = quiet_status;
    t.message_box = quiet_box;
    t.confirm = quiet_confirm;
    t.show_help = quiet_help;
    t.bell = quiet_bell;
    t.wait_cursor = quiet_wait;
    t.exit = quiet_exit;
    return t;
}();

}  // namespace bench_screen

using bench_screen::quiet_screen;
