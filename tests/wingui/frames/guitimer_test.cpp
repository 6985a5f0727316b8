// The front end's timers on the main frame's window: the elapse of the
// periodic timer, and a timer that comes due while a command runs.
#include "wingui/frames/guitimer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "support/native/native_fake.h"
#include "wingui/frames/gui_state.h"

namespace {

std::vector<const char*> ran;
void tick() { ran.push_back("tick"); }
void other() { ran.push_back("other"); }

// Re-arms itself, as the periodic check does when nothing else did.
void again() {
    ran.push_back("again");
    if (!gui_periodic_running()) gui_periodic_set(30, again);
}

// The main frame's window as the timers see it: it hands its timers on.
class TimerWindow : public NativeEvents {
public:
    void on_timer(int id) override { handled.push_back(gui_timer_fired(id)); }
    std::vector<bool> handled;
};

class GuiTimers : public ::testing::Test {
protected:
    void SetUp() override {
        gui_state_reset();
        ran.clear();
        NativeCreate params;
        params.kind = NativeKind::main_window;
        params.text = "main";
        w = fake.create(params);
        fake.set_events(w, &receiver);
        guitimer_set_window(w);
    }
    void TearDown() override { gui_state_reset(); }

    [[nodiscard]] const std::map<int, std::uint32_t>& timers() { return fake.at(w).timers; }

    NativeFake fake;
    TimerWindow receiver;
    NativeWnd w = 0;
};

TEST(GuiTimerElapse, SecondsBecomeMillisecondsAsWideAsTheField) {
    constexpr std::uint32_t most = std::numeric_limits<std::uint32_t>::max();
    const struct {
        std::uint64_t seconds;
        std::uint32_t ms;
    } cases[] = {
        {0, 0},          {1, 1000},          {30, 30000},
        {66, 66000},     // beyond a 16-bit field
        {300, 300000},   // timeout=300: five minutes, not 38 seconds
        {4294967, 4294967000u},
        {4294968, most},  // longer than the field holds: the most it holds
        {std::numeric_limits<std::uint64_t>::max(), most},
    };
    for (const auto& c : cases) EXPECT_EQ(gui_timer_elapse(c.seconds), c.ms) << c.seconds;
}

TEST_F(GuiTimers, ThePeriodicTimerIsArmedOnTheMainWindow) {
    gui_periodic_set(300, tick);
    EXPECT_TRUE(gui_periodic_running());
    ASSERT_EQ(timers().count(IDT_PERIODIC), 1u);
    EXPECT_EQ(timers().at(IDT_PERIODIC), 300000u);
    gui_periodic_set(0, nullptr);
    EXPECT_FALSE(gui_periodic_running());
    EXPECT_TRUE(timers().empty());
}

TEST_F(GuiTimers, NothingIsArmedBeforeTheMainWindowExists) {
    guitimer_set_window(0);
    gui_periodic_set(30, tick);
    window_set_timer(500, other);
    EXPECT_FALSE(gui_periodic_running());
    EXPECT_TRUE(timers().empty());
}

TEST_F(GuiTimers, ATickRunsOnceAndStopsTheTimer) {
    gui_periodic_set(30, tick);
    EXPECT_EQ(fake.fire_timers(), 1);
    EXPECT_EQ(ran, std::vector<const char*>{"tick"});
    EXPECT_FALSE(gui_periodic_running());
    EXPECT_TRUE(timers().empty());
    EXPECT_EQ(receiver.handled, std::vector<bool>{true});
}

TEST_F(GuiTimers, ACheckThatArmsItselfAgainRunsEveryTime) {
    gui_periodic_set(30, again);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fake.fire_timers(), 1);
    EXPECT_EQ(ran.size(), 3u);
    EXPECT_EQ(timers().at(IDT_PERIODIC), 30000u);
}

// A tick while a command runs (the wait cursor counting, or a command
// under way in a modal loop that set the cursor's count to 0) waits a
// second, as often as it takes, and then runs once.
TEST_F(GuiTimers, ATickWhileBusyIsRetriedASecondLater) {
    for (const bool by_command : {false, true}) {
        SCOPED_TRACE(by_command ? "command depth" : "wait cursor");
        ran.clear();
        GuiState& g = gui_state();
        (by_command ? g.command_depth : g.busy_count) = 1;
        gui_periodic_set(300, tick);
        EXPECT_EQ(fake.fire_timers(), 1);
        EXPECT_EQ(fake.fire_timers(), 1);
        EXPECT_TRUE(ran.empty()) << "nothing runs inside a command";
        EXPECT_EQ(timers().at(IDT_PERIODIC), GUI_TIMER_RETRY_MS);
        EXPECT_TRUE(gui_periodic_running());
        (by_command ? g.command_depth : g.busy_count) = 0;
        EXPECT_EQ(fake.fire_timers(), 1);
        EXPECT_EQ(ran, std::vector<const char*>{"tick"});
        EXPECT_EQ(fake.fire_timers(), 0);
    }
}

TEST_F(GuiTimers, RestartMovesARunningTimerToOneSecond) {
    gui_periodic_restart(tick);
    EXPECT_FALSE(gui_periodic_running()) << "a stopped timer stays stopped";
    gui_periodic_set(300, tick);
    gui_periodic_restart(other);
    EXPECT_EQ(timers().at(IDT_PERIODIC), 1000u);
    (void)fake.fire_timers();
    EXPECT_EQ(ran, std::vector<const char*>{"other"});
}

// The engine's timers are named by their function and live beside the
// periodic one.
TEST_F(GuiTimers, EngineTimersAreOneShotAndNamedByTheirFunction) {
    gui_periodic_set(30, tick);
    window_set_timer(60000, other);
    ASSERT_EQ(timers().size(), 2u);
    const int id = timers().rbegin()->first;
    EXPECT_NE(id, IDT_PERIODIC);
    window_set_timer(500, other);
    EXPECT_EQ(timers().size(), 2u) << "armed again: its time moves";
    EXPECT_EQ(timers().at(id), 500u);
    gui_state().busy_count = 1;
    (void)fake.fire_timers();
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(timers().at(id), GUI_TIMER_RETRY_MS);
    gui_state().busy_count = 0;
    (void)fake.fire_timers();
    EXPECT_EQ(ran, (std::vector<const char*>{"tick", "other"}));
    window_set_timer(500, other);
    window_set_timer(0, other);
    EXPECT_TRUE(timers().empty());
    EXPECT_EQ(receiver.handled, (std::vector<bool>{true, true, true, true}));
}

TEST_F(GuiTimers, StopAllStopsEveryTimer) {
    gui_periodic_set(30, tick);
    window_set_timer(100, other);
    guitimer_stop_all();
    EXPECT_TRUE(timers().empty());
    EXPECT_EQ(fake.fire_timers(), 0);
    EXPECT_TRUE(ran.empty());
}

TEST_F(GuiTimers, AnotherWindowsTimerIsNotOurs) { EXPECT_FALSE(gui_timer_fired(7)); }

}  // namespace
