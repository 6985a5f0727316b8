#pragma once
// Start-up shared by the fuzz targets that run engine code: the message
// catalogue from the source tree's library directory (so that reports have
// their texts, not the "could not find message id" failure) and a screen
// that shows nothing, so that the fuzzer's time goes into the code under test.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "general/catalog.h"
#include "shell/front_end.h"
#include "shell/msgout.h"

namespace fuzz_engine {

inline void quiet_print(std::string_view) {}
inline void quiet_status(const char*) {}
inline int quiet_box(int, const char*, void*) { return 1; }
inline int quiet_confirm(int, const char*) { return 4; }
inline int quiet_help(const char*, uint32_t) { return -1; }
inline void quiet_bell() {}
inline void quiet_wait(bool) {}
// Nothing fed to a target may end the program.
inline void quiet_exit(int) { std::abort(); }

inline const FrontEnd quiet_screen = [] {
    FrontEnd t = front_end_plain();
    t.print = quiet_print;
    t.send_controls = quiet_print;
    t.print_status = quiet_status;
    t.message_box = quiet_box;
    t.confirm = quiet_confirm;
    t.show_help = quiet_help;
    t.bell = quiet_bell;
    t.wait_cursor = quiet_wait;
    t.exit = quiet_exit;
    return t;
}();

// The catalogue alone, for targets that keep their own screen.
inline void load_catalogue() {
    std::string error;
    if (!catalog_load(std::string(OV_SOURCE_LIB_DIR) + "/" + catalog_file_name, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(2);
    }
}

inline void start() {
    load_catalogue();
    msgout_init();
    front_end_install(&quiet_screen);
}

}  // namespace fuzz_engine
