// The main of every test program: loads the message catalogue from the
// source tree and installs the engine's report sink.
#include <gtest/gtest.h>

#include <cstdio>

#include "general/catalog.h"
#include "shell/msgout.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::string error;
    if (!catalog_load(std::string(OV_SOURCE_LIB_DIR) + "/" + catalog_file_name, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    msgout_init();
    return RUN_ALL_TESTS();
}
