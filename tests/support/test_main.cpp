// The main of every test program.  Before each test the engine record is
// dropped and the engine set up afresh (the message catalogue from the source
// tree, the engine's report sink), so tests pass in any order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "shell/msgout.h"

namespace {

void fresh_engine() {
    ov_state_reset();
    std::string error;
    if (!catalog_load(std::string(OV_SOURCE_LIB_DIR) + "/" + catalog_file_name, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(2);
    }
    msgout_init();
}

class FreshEngine : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { fresh_engine(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshEngine);
    return RUN_ALL_TESTS();
}
