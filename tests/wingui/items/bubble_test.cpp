// Bubble help: the wait before the first bubble and the short pause before
// the next are timers of the bubble window (nothing waits on the thread);
// the tracking follows the cursor with the capture and ends on any key.
#include "wingui/items/bubble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "item_fixture.h"
#include "shell/cmdline.h"
#include "shell/init.h"
#include "shell/var_cmds.h"
#include "uidefs/buttons.h"
#include "wingui/items/toolbar.h"

namespace {

class Bubble : public ItemTest {
protected:
    Bubble() {
        register_button_commands();
        register_variable_commands();
        init_state().library_dir = OV_SOURCE_LIB_DIR;
        for (const char* line : {"button -b MainFrameToolbar -N Next -I next next",
                                 "button -b MainFrameToolbar -N Prev -L Previous -I previous previous",
                                 "button -b MainFrameToolbar -type separator -N gap",
                                 "button -b MainFrameToolbar -N Delete -I delete delete"})
            EXPECT_EQ(cmd_line(line, nullptr), 0) << line;
        bar = std::make_unique<OToolBar>();
        EXPECT_TRUE(bar->Create(frame.wnd, &recorder, MAIN_TOOLBAR_SLOT));
        fake.set_geometry(bar->bar_wnd, {0, 0, 400, bar->BarHeight()});
    }
    ~Bubble() override { bar.reset(); }

    void Move(int x, int y) {
        fake.post_mouse(bar->bar_wnd, {NativeMouse::move, 0, x, y, 0});
        while (fake.pump()) {
        }
    }
    NativePoint Centre(int index) const {
        const NativeRect r = bar->GetItemRect(index);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void MoveOnto(int index) { Move(Centre(index).x, Centre(index).y); }
    CBubble& B() { return *bubble_state().bubble; }
    std::map<int, std::uint32_t>& Timers() { return fake.at(B().wnd).timers; }
    bool Shown() { return fake.is_visible(B().wnd); }

    std::unique_ptr<OToolBar> bar;
};

TEST_F(Bubble, FirstBubbleWaitsOnTimersThenTheNextComesAtOnce) {
    MoveOnto(0);
    EXPECT_TRUE(bar->IsTracking());
    EXPECT_EQ(fake.captured, bar->bar_wnd);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Timers(), (std::map<int, std::uint32_t>{{BUBBLE_PLACE_TIMER, 100}}));
    fake.fire_timers();
    // Placed after the pause; the first bubble waits its second.
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Timers(), (std::map<int, std::uint32_t>{{BUBBLE_DELAY_TIMER, 1000}}));
    fake.fire_timers();
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(Timers().empty());
    EXPECT_EQ(B().text, "Next");
    EXPECT_EQ(B().current_id, bar->entries[0]->command_id);
    const NativePoint at = fake.to_screen(bar->bar_wnd, Centre(0));
    // Below the cursor by half its height; the text and three pixels
    // around it.
    EXPECT_EQ(fake.geometry(B().wnd).left, at.x);
    EXPECT_EQ(fake.geometry(B().wnd).top, at.y + 16);
    EXPECT_EQ(fake.client_size(B().wnd), (NativeSize{4 * 8 + 6, 16 + 6}));

    // The next button while the bubble shows: the pause only.
    MoveOnto(1);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Timers(), (std::map<int, std::uint32_t>{{BUBBLE_PLACE_TIMER, 100}}));
    fake.fire_timers();
    EXPECT_TRUE(Shown());
    EXPECT_EQ(B().text, "Previous");
    EXPECT_TRUE(Timers().empty());

    // Moving within the same button changes nothing; onto the gap hides it.
    Move(Centre(1).x + 1, Centre(1).y);
    EXPECT_TRUE(Shown());
    MoveOnto(2);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(bar->IsTracking());
}

TEST_F(Bubble, AnyKeyHidesTheBubbleAndEndsTracking) {
    ASSERT_EQ(fake.key_observers.size(), 1u);
    MoveOnto(0);
    fake.fire_timers();
    fake.fire_timers();
    ASSERT_TRUE(Shown());
    NativeKey key;
    key.vk = 'A';
    key.text = U"a";
    fake.post_key(frame.wnd, key);
    while (fake.pump()) {
    }
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(bar->IsTracking());
    EXPECT_EQ(fake.captured, 0u);
    EXPECT_TRUE(Timers().empty());
    // The next bubble waits its second again.
    MoveOnto(1);
    fake.fire_timers();
    EXPECT_EQ(Timers().count(BUBBLE_DELAY_TIMER), 1u);
}

TEST_F(Bubble, LeavingTheBarOrPressingEndsTracking) {
    struct Case {
        const char* what;
        NativeMouse mouse;
    };
    for (const Case& c : {Case{"left", {NativeMouse::move, 0, 500, 5, 0}},
                          Case{"pressed", {NativeMouse::down, 1, 300, 5, 0}}}) {
        SCOPED_TRACE(c.what);
        MoveOnto(0);
        fake.fire_timers();
        fake.fire_timers();
        ASSERT_TRUE(Shown());
        fake.post_mouse(bar->bar_wnd, c.mouse);
        while (fake.pump()) {
        }
        EXPECT_FALSE(Shown());
        EXPECT_FALSE(bar->IsTracking());
        EXPECT_FALSE(B().shown_once);
        EXPECT_TRUE(Timers().empty());
    }
}

// Onto the bubble itself: it goes, the tracking stays.
TEST_F(Bubble, MovingOntoTheBubbleHidesIt) {
    MoveOnto(0);
    fake.fire_timers();
    fake.fire_timers();
    const NativeRect b = fake.geometry(B().wnd);
    const NativePoint origin = fake.to_screen(bar->bar_wnd, {0, 0});
    Move(b.left - origin.x + 2, b.top - origin.y + 2);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(bar->IsTracking());
    MoveOnto(0);   // the same button again: a new bubble
    fake.fire_timers();
    EXPECT_TRUE(Shown());
}

// The text after a line end is the tip; the bubble paints it on pale
// yellow.
TEST_F(Bubble, TipIsTheSecondLineOnPaleYellow) {
    bar->entries[3]->text = "Deletes the selected messages\nDelete";
    MoveOnto(3);
    fake.fire_timers();
    fake.fire_timers();
    EXPECT_EQ(B().text, "Delete");
    const std::vector<std::string> p = fake.paint(B().face);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p[0], "fill 0,0,54,22 #ffff70");
    EXPECT_NE(std::find_if(p.begin(), p.end(), [](const std::string& l) {
                  return l.find("#000000 Delete") != std::string::npos;
              }),
              p.end());
}

// The bubble and the key observer live as long as any bar.
TEST_F(Bubble, LastBarTakesBubbleAndObserverAway) {
    auto second = std::make_unique<OToolBar>();
    ASSERT_TRUE(second->Create(frame.wnd, &recorder, MAIN_TOOLBAR_SLOT));
    EXPECT_EQ(bubble_state().bars, 2);
    EXPECT_EQ(fake.key_observers.size(), 1u);
    const NativeWnd b = B().wnd;
    second.reset();
    EXPECT_TRUE(fake.exists(b));
    bar.reset();
    EXPECT_FALSE(fake.exists(b));
    EXPECT_TRUE(fake.key_observers.empty());
    EXPECT_EQ(bubble_state().bubble, nullptr);
}

}  // namespace
