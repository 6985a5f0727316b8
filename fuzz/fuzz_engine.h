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
#include "shell/gui_api.h"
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

inline constexpr GuiApi quiet_screen = {
    quiet_print, quiet_print, quiet_status, quiet_box, quiet_confirm,
    quiet_help, quiet_bell, quiet_wait, quiet_exit,
};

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
    gui_api_install(&quiet_screen);
}

}  // namespace fuzz_engine
