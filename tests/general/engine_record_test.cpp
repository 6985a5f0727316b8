#include "general/engine_record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Never destroyed: parts still alive at the end of the program are dropped
// after every ordinary static is gone.
std::vector<std::string>& drops() {
    static auto* d = new std::vector<std::string>;
    return *d;
}

struct First {
    int n = 0;
    ~First() { drops().push_back("first"); }
};

struct Second {
    std::string s;
    ~Second() { drops().push_back("second"); }
};

// A part whose destructor reaches another part, as a subsystem's clean-up may.
struct Reacher {
    ~Reacher() { ov_state<First>().n = 99; }
};

}  // namespace

TEST(EngineRecord, PartsStartFreshAfterResetAndDropNewestFirst) {
    ov_state<First>().n = 5;
    ov_state<Second>().s = "kept";
    EXPECT_EQ(ov_state<First>().n, 5);
    EXPECT_EQ(ov_state<Second>().s, "kept");
    EXPECT_EQ(&ov_state<First>(), &ov_state<First>());

    drops().clear();
    ov_state_reset();
    EXPECT_EQ(drops(), (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(ov_state<First>().n, 0);
    EXPECT_EQ(ov_state<Second>().s, "");
}

TEST(EngineRecord, ResetEndsEmptyWhenADestructorRecreatesAPart) {
    ov_state_reset();
    ov_state<Reacher>();
    ov_state_reset();
    // The First made by Reacher's destructor was dropped too.
    drops().clear();
    EXPECT_EQ(ov_state<First>().n, 0);
    ov_state_reset();
    EXPECT_EQ(drops(), (std::vector<std::string>{"first"}));
}

namespace {

// A part that holds something an older part owns, and so needs it alive
// when it goes.  Both say when they go on standard error: at the end of the
// program that is all there is left to say it with.
struct Owner {
    ~Owner() { std::fputs("owner dropped\n", stderr); }
};
struct Holder {
    Holder() { (void)ov_state<Owner>(); }
    ~Holder() { std::fputs("holder dropped\n", stderr); }
};

}  // namespace

// The end of the program drops the parts newest first as a reset does, even
// when the older part's slot comes first (its first use in the process was
// before a reset).
TEST(EngineRecordDeathTest, ProgramEndDropsNewestFirst) {
    EXPECT_EXIT(
        {
            (void)ov_state<Owner>();
            ov_state_reset();
            (void)ov_state<Holder>();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "holder dropped\nowner dropped\n$");
}
