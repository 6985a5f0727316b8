// The front end's entries for the windows: what the plain table answers,
// and where the engine tells the front end.
#include "shell/front_end.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "shell/refresh.h"
#include "support/gui_fake.h"

namespace {

// Without windows: a message may always be shown, there is nothing to
// iconify, and the engine's own check of the room stands alone.
TEST(FrontEnd, ThePlainTableHasNoWindows) {
    EXPECT_TRUE(gui_msg_frame_available());
    EXPECT_FALSE(gui_iconify_all());
    EXPECT_TRUE(gui_check_disk_space({{"/no/such/dir/file", std::numeric_limits<std::uint64_t>::max()}}));
}

void later(void*) {}

// A front end that runs the refresh pass from a timer hears of work queued
// for it, so that the pass comes soon.
TEST(FrontEnd, QueuedWorkIsToldToTheFrontEnd) {
    GuiFake gui;
    EXPECT_EQ(defer_command_text("echo later"), 0);
    EXPECT_EQ(defer_call(later, nullptr), 0);
    EXPECT_EQ(gui.rec().calls_named("work_deferred").size(), 2u);
    cancel_deferred_call(later, nullptr);
}

}  // namespace
