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

inline constexpr GuiApi quiet_screen = {quiet_text, quiet_text,    quiet_status,
                                        quiet_box,  quiet_confirm, quiet_help,
                                        quiet_bell, quiet_wait,    quiet_exit};

}  // namespace bench_screen

using bench_screen::quiet_screen;
