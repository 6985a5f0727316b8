#pragma once
// The message catalogue for the benchmark programs: the one the build
// placed beside them (bin/lib).

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "general/catalog.h"
#include "shell/msgout.h"

namespace bench_catalogue {

// Loads the catalogue of bin/lib beside this program; aborts when there is
// none, as a benchmark without its texts would time the wrong thing.
inline void load_beside_program() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) std::abort();
    std::string dir(self, static_cast<size_t>(n));
    dir = dir.substr(0, dir.rfind('/'));
    std::string error;
    if (!catalog_load(dir + "/../bin/lib/" + catalog_file_name, error)) std::abort();
    msgout_init();
}

}  // namespace bench_catalogue
