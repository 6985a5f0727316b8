// orvex-term: the engine's terminal program.
#include <cstdio>
#include <string>

#include "general/catalog.h"
#include "shell/libdir.h"
#include "shell/msgout.h"

int main(int, char**) {
    std::string lib = locate_library_dir("");
    std::string path = (lib.empty() ? std::string("lib") : lib) + "/" + catalog_file_name;
    std::string error;
    if (!catalog_load(path, error)) {
        std::fprintf(stderr, "orvex-term: %s\n", error.c_str());
        return 1;
    }
    msgout_init();
    return 0;
}
