// The main of every test program.  Before each test the engine record is
// dropped and the engine set up afresh (the message catalogue from the source
// tree, the engine's report sink), so tests pass in any order.  Every test
// program has a TMPDIR of its own, removed when it ends, so that nothing a
// test (or a child it killed) made lands in the user's private directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "shell/msgout.h"
#include "term/term_front_end.h"

namespace {

void fresh_engine() {
    ov_state_reset();
    std::string error;
    if (!catalog_load(std::string(OV_SOURCE_LIB_DIR) + "/" + catalog_file_name, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(2);
    }
    msgout_init();
    // The engine's tests drive it as the terminal program does; a test
    // that wants another front end installs its own.
    (void)term_front_end_install();
}

class FreshEngine : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { fresh_engine(); }
};

// The TMPDIR of this test program: made at the start, removed at the end.
struct PrivateTmp {
    std::string dir;
    pid_t owner = getpid();
    PrivateTmp() {
        const char* parent = std::getenv("TMPDIR");
        std::string tmpl = std::string(parent && *parent == '/' ? parent : "/tmp") + "/ov-tests-XXXXXX";
        if (mkdtemp(tmpl.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(2);
        }
        dir = tmpl;
        // Like /tmp: children that become another user make their own
        // private directories in it.
        (void)chmod(dir.c_str(), 01777);
        setenv("TMPDIR", dir.c_str(), 1);
    }
    ~PrivateTmp() {
        std::error_code ignored;
        if (getpid() == owner) std::filesystem::remove_all(dir, ignored);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const PrivateTmp tmp;
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshEngine);
    return RUN_ALL_TESTS();
}
