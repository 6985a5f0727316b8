// The run time's small services.
#include "compat/runtime.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "support/outside_tool.h"

namespace {

// Read by clock_gettime on both sides: time() reads the coarse clock, which
// may still show the second before the one the fine clock is in.
time_t realtime_seconds() {
    // The result is truncated to whole seconds, so readings taken in order never decrease unless
    // the clock is set back.
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec;
}

TEST(Runtime, TimeOfDayIsTheSystemClock) {
    const time_t before = realtime_seconds();
    const TimeOfDay t = time_of_day();
    // Reading the same clock before and after brackets the call: the checks hold even when a
    // second ticks over in between.
    const time_t after = realtime_seconds();
    EXPECT_GE(t.seconds, before);
    EXPECT_LE(t.seconds, after);
    EXPECT_GE(t.microseconds, 0);
    EXPECT_LT(t.microseconds, 1000000);
    tm local{};
    const time_t now = static_cast<time_t>(t.seconds);
    localtime_r(&now, &local);
    // tm_gmtoff counts seconds east of UTC and minutes_west counts minutes west, hence the sign:
    // an offset of 3600 gives -60.
    EXPECT_EQ(t.minutes_west, -local.tm_gmtoff / 60);
}

TEST(Runtime, TheProgramDirectoryIsKeptFromTheFirstCall) {
    EXPECT_FALSE(program_dir().has_value());
    const char* argv[] = {"not-this-program", nullptr};
    // A count of 0 must leave the directory unset although argv holds a name. The later call with
    // 1 sets it to OV_BIN_DIR, which cannot come from the text of argv[0].
    EXPECT_EQ(make_environment(0, argv), 0);
    EXPECT_FALSE(program_dir().has_value());
    EXPECT_EQ(make_environment(1, argv), 0);
    ASSERT_TRUE(program_dir().has_value());
    EXPECT_EQ(*program_dir(), OV_BIN_DIR);
    free_environment();
    EXPECT_FALSE(program_dir().has_value());
}

TEST(Runtime, SharedFilesStayOutOfStartedPrograms) {
    ScratchDir dir;
    const std::string path = dir.write("f", "abc");
    FILE* f = fopen_shared(path, "r");
    ASSERT_NE(f, nullptr);
    EXPECT_NE(fcntl(fileno(f), F_GETFD) & FD_CLOEXEC, 0);
    // Four zeroed bytes for a read of three leave the terminator that the string comparison needs.
    char buf[4] = {};
    EXPECT_EQ(std::fread(buf, 1, 3, f), 3u);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(fclose_shared(f), 0);
    EXPECT_EQ(fopen_shared(dir.path() + "/missing", "r"), nullptr);
}

}  // namespace
