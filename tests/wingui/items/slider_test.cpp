// The slider: values snapped to the step and limited to the range, the
// thumb dragged with the mouse captured, page steps that repeat while the
// button is held, and its parent told of a change when the button goes up.

#include <gtest/gtest.h>

#include <algorithm>

#include "item_fixture.h"
#include "wingui/items/slider.h"

namespace {

class Slider : public ItemTest {
protected:
    // A slider whose track is `length` pixels long (its window is the track
    // length plus the thumb and one, inside the 2-pixel margin).
    OSlider* Make(int length, int lo = 0, int hi = 100, int step = 0) {
        auto* s = new OSlider(root.get(), 0, 0);
        s->SetStep(step);
        s->SetRange(lo, hi);
        s->SetGeometry({0, 0, length + 33 + 4, 40});
        return s;
    }
    void Mouse(OSlider* s, NativeMouse::Kind kind, int x) {
        fake.post_mouse(s->GetWnd(), {kind, kind == NativeMouse::move ? 0 : 1, x, 30, 0});
        while (fake.pump()) {
        }
    }
    [[nodiscard]] int Notices(const OSlider* s) const {
        return static_cast<int>(std::count(recorder.commands.begin(), recorder.commands.end(),
                                           std::pair{s->id, NC_SETFOCUS}));
    }
};

TEST_F(Slider, DragRoundsToTheStep) {
    OSlider* s = Make(100, 0, 100, 10);
    EXPECT_EQ(s->TrackLength(), 100);
    Mouse(s, NativeMouse::down, 10);   // on the thumb, 10 pixels into it
    EXPECT_EQ(fake.captured, s->GetWnd());
    struct Step {
        int x, value;
    };
    // Worth 44 shows 40, worth 45 shows 50; the track's ends are the limits.
    for (const Step st : {Step{54, 40}, Step{55, 50}, Step{500, 100}, Step{-90, 0}, Step{81, 70}}) {
        Mouse(s, NativeMouse::move, st.x);
        EXPECT_EQ(s->GetValue(), st.value) << st.x;
        EXPECT_EQ(s->ThumbPos(), st.value) << st.x;
    }
    EXPECT_EQ(Notices(s), 0);   // nothing until the button goes up
    Mouse(s, NativeMouse::up, 81);
    EXPECT_EQ(fake.captured, 0u);
    EXPECT_EQ(Notices(s), 1);
}

TEST_F(Slider, ClicksBesideTheThumb) {
    // A track of 400 pixels for 0..100: a page (10) is 40 pixels.
    struct Case {
        const char* name;
        int x;
        int value;
        bool repeats;
    };
    const Case cases[] = {
        // The page step would pass the click: the thumb goes to the click.
        {"just right of the thumb", 40, 6, false},
        // Beyond a page: one page now, more while the button is held.
        {"far right of the thumb", 300, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.commands.clear();
        OSlider* s = Make(400);
        Mouse(s, NativeMouse::down, c.x);
        EXPECT_EQ(s->GetValue(), c.value);
        EXPECT_EQ(fake.captured, 0u);
        auto& timers = fake.at(s->GetWnd()).timers;
        EXPECT_EQ(timers.contains(OSlider::kRepeatTimer), c.repeats);
        if (c.repeats) {
            EXPECT_EQ(timers[OSlider::kRepeatTimer], 500u);
            fake.fire_timers();
            EXPECT_EQ(s->GetValue(), 20);
            EXPECT_EQ(timers[OSlider::kRepeatTimer], 100u);
        }
        Mouse(s, NativeMouse::up, c.x);
        EXPECT_FALSE(timers.contains(OSlider::kRepeatTimer));
        EXPECT_EQ(Notices(s), 1);
        delete s;
    }
}

TEST_F(Slider, NoNoticeWithoutAChange) {
    OSlider* s = Make(100);
    s->SetValue(50);
    Mouse(s, NativeMouse::down, 60);   // on the thumb
    Mouse(s, NativeMouse::move, 61);
    EXPECT_EQ(s->GetValue(), 51);
    Mouse(s, NativeMouse::move, 60);   // and back before the release
    Mouse(s, NativeMouse::up, 60);
    EXPECT_EQ(s->GetValue(), 50);
    EXPECT_EQ(Notices(s), 0);
    // Paging left of the lower limit repeats, and changes nothing.
    s->SetValue(0);
    Mouse(s, NativeMouse::down, -5);
    fake.fire_timers();
    Mouse(s, NativeMouse::up, -5);
    EXPECT_EQ(s->GetValue(), 0);
    EXPECT_EQ(Notices(s), 0);
}

TEST_F(Slider, DegenerateRangesAndWindows) {
    struct Case {
        const char* name;
        int length;        // of the track
        int lo, hi, step;
    };
    const Case cases[] = {
        {"an empty range", 100, 5, 5, 0},
        {"a reversed range", 100, 10, 0, 0},
        {"a window narrower than the thumb", -30, 0, 100, 10},
        {"a range smaller than ten", 100, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OSlider* s = Make(c.length, c.lo, c.hi, c.step);
        EXPECT_GE(s->PageStep(), 1);
        // Every click and drag stays in the range, whatever the geometry.
        for (int x : {0, 10, 20, 200}) {
            Mouse(s, NativeMouse::down, x);
            Mouse(s, NativeMouse::move, x + 50);
            fake.fire_timers();
            Mouse(s, NativeMouse::up, x + 50);
            EXPECT_GE(s->GetValue(), s->minimum);
            EXPECT_LE(s->GetValue(), s->minimum + s->range);
        }
        EXPECT_FALSE(fake.paint(s->GetWnd()).empty());
        delete s;
    }
}

TEST_F(Slider, PaintsTrackThumbAndCaption) {
    OSlider* s = Make(100);
    s->SetValue(40);
    const std::vector<std::string> ops = fake.paint(s->GetWnd());
    // The caption centred over the thumb (its centre at 40 + 16), at the top.
    EXPECT_NE(std::find(ops.begin(), ops.end(), "text 48,0,64,16 2336 #000000 40"), ops.end());
    s->ShowPercent();
    const std::vector<std::string> pct = fake.paint(s->GetWnd());
    EXPECT_NE(std::find(pct.begin(), pct.end(), "text 44,0,68,16 2336 #000000 40%"), pct.end());
    // The thumb: a raised box of grey over the track's bottom 16 pixels.
    EXPECT_NE(std::find(ops.begin(), ops.end(), "fill 41,21,71,35 #c0c0c0"), ops.end());
}

}  // namespace
