// Pictures in windows: the bitmap item sized and painted by the image its
// label names, BMP files as named images through the checked reader, and
// the start-up picture's window, its time and what ends it.
#include "wingui/items/bitmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/native/native_fake.h"
#include "support/outside_tool.h"
#include "wingui/items/bmp_fixture.h"
#include "wingui/items/images.h"
#include "wingui/items/item_fixture.h"

namespace {

using bmp::Bytes;

// A 24-bit picture of `w` x `h`, every pixel red.
Bytes RedPicture(int w, int h) {
    const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) / 4 * 4;
    Bytes bits(stride * static_cast<std::size_t>(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bits[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3 + 2] = 0xFF;
    return bmp::Make({.width = w, .height = h, .bits = bits});
}

class Pictures : public ::testing::Test {
protected:
    Pictures() { item_state_reset(); }
    ~Pictures() override { item_state_reset(); }
    std::string Write(const std::string& name, const Bytes& b) { return dir.write(name, bmp::Text(b)); }

    NativeFake fake;
    ScratchDir dir;
};

// A BMP is known by its name or its first bytes, and goes through the
// checked reader (its pixels handed over), never to the window system's
// loader; a hostile one gives no image.
TEST_F(Pictures, NamedBitmapsPassTheReader) {
    Bytes huge = RedPicture(2, 2);
    huge[14 + 4] = 0xFF, huge[14 + 5] = 0xFF, huge[14 + 6] = 0xFF, huge[14 + 7] = 0x7F;   // width 2^31 - 1
    struct Case {
        const char* name;
        Bytes bytes;
        const char* shown;   // the fake's record of the image; "" none
    };
    const std::vector<Case> cases = {
        {"red.bmp", RedPicture(3, 2), "argb 3x2"},
        {"RED.BMP", RedPicture(1, 1), "argb 1x1"},
        {"looks.png", RedPicture(2, 1), "argb 2x1"},
        {"huge.bmp", huge, ""},
        {"huge.png", huge, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NativeImage img = LoadNamedImage(Write(c.name, c.bytes));
        EXPECT_EQ(img != 0 ? fake.images.at(img).path : std::string(), c.shown);
        if (img != 0) {
            EXPECT_EQ(fake.argb_pixels.at(img)[0], 0xFFFF0000u);
        }
    }
}

// The item measures and paints the image its label names; without one it
// asks for its padding and paints nothing; another name loads again, and a
// picture of one bit a pixel takes the item's colours.
TEST_F(Pictures, BitmapItemShowsTheImageItsLabelNames) {
    FakeFrame frame;
    OFrameManager root(&frame, WI_MANAGED | WI_VISIBLE, 1, nullptr);
    auto* item = new OBitmapItem(&root, 0, 0);
    EXPECT_EQ(fake.control_id(item->GetWnd()), item->id);
    SizeRequest req;
    item->GetPreferredSize(req);
    EXPECT_EQ((NativeSize{req.width, req.height}), item->padding);
    EXPECT_EQ(fake.paint(item->GetWnd()), std::vector<std::string>{});

    item->SetText(Write("pic.bmp", RedPicture(5, 3)));
    req = {};
    item->GetPreferredSize(req);
    EXPECT_EQ(req.width, 5 + item->padding.cx);
    EXPECT_EQ(req.height, 3 + item->padding.cy);
    EXPECT_EQ(fake.paint(item->GetWnd()), std::vector<std::string>{"image " + std::to_string(item->Image()) + " 0,0"});

    // One bit a pixel: the item's colours (the classic black on grey here),
    // not the file's.
    item->SetText(Write("mono.bmp", bmp::Make({.width = 2, .height = 1, .bit_count = 1,
                                               .table = {0xFFFFFF, 0xFF0000}, .bits = {0x80, 0, 0, 0}})));
    req = {};
    item->GetPreferredSize(req);
    EXPECT_EQ(fake.argb_pixels.at(item->Image()), (std::vector<std::uint32_t>{0xFF000000u, 0xFFC0C0C0u}));

    auto* fixed = new OBitmapItem(&root, 42, 0);
    EXPECT_EQ(fake.control_id(fixed->GetWnd()), 42);
}

class Splash : public Pictures {
protected:
    std::unique_ptr<OSplashWindow> Shown(bool topmost = false, std::uint32_t ms = 4000) {
        auto s = std::make_unique<OSplashWindow>();
        EXPECT_TRUE(s->Create(Write("opic1.bmp", RedPicture(40, 20)), topmost));
        s->Show(ms);
        return s;
    }
    NativeWnd Other() {
        NativeCreate p;
        p.kind = NativeKind::top_level;
        return fake.create(p);
    }
};

// Missing or unreadable pictures are silently none; a picture is a hidden
// window as large as it, in the middle of the screen, above the others
// only when asked.
TEST_F(Splash, CreateMakesAHiddenCentredWindow) {
    OSplashWindow none;
    EXPECT_FALSE(none.Create(dir.path() + "/missing.bmp", false));
    EXPECT_FALSE(none.Create(dir.write("text.bmp", "not a picture"), false));
    EXPECT_FALSE(none.Create(dir.path(), false));
    EXPECT_FALSE(none.IsShown());
    EXPECT_TRUE(fake.windows.empty());

    for (const bool topmost : {false, true}) {
        SCOPED_TRACE(topmost);
        OSplashWindow s;
        ASSERT_TRUE(s.Create(Write("opic1.bmp", RedPicture(40, 20)), topmost));
        EXPECT_FALSE(fake.is_visible(s.Wnd()));
        EXPECT_EQ((fake.at(s.Wnd()).params.style & NS_TOPMOST) != 0, topmost);
        EXPECT_EQ(fake.client_size(s.PictureWnd()), (NativeSize{40, 20}));
        const NativeRect r = fake.geometry(s.Wnd());
        EXPECT_EQ((r.left + r.right) / 2, 512);
        EXPECT_EQ((r.top + r.bottom) / 2, 384);
        EXPECT_TRUE(s.Palette().empty());   // 24 bits: no colour table
    }
}

// Shown, the picture paints at its own size (unstretched), and one painted
// into a larger window stretches; its time runs on a timer.
TEST_F(Splash, ShowPaintsAndStartsTheTime) {
    auto s = Shown(false, 2500);
    EXPECT_TRUE(fake.is_visible(s->Wnd()));
    EXPECT_EQ(fake.at(s->Wnd()).timers, (std::map<int, std::uint32_t>{{1, 2500}}));
    const std::vector<std::string> ops = fake.paint(s->PictureWnd());
    ASSERT_EQ(ops.size(), 1u);
    const NativeImage shown = fake.argb_pixels.rbegin()->first;
    EXPECT_EQ(ops[0], "image " + std::to_string(shown) + " 0,0");
    EXPECT_EQ(fake.images.count(shown), 0u);   // freed after painting
    EXPECT_EQ(fake.argb_pixels.at(shown), std::vector<std::uint32_t>(40 * 20, 0xFFFF0000u));

    fake.set_geometry(s->PictureWnd(), {0, 0, 80, 40});
    (void)fake.paint(s->PictureWnd());
    EXPECT_EQ(fake.argb_pixels.rbegin()->second.size(), 80u * 40u);
}

// What ends the picture: its time, a key, a press on another window; a
// press on the picture brings its end 3 seconds nearer (at once when less
// is left).
TEST_F(Splash, TimeKeysAndPressesEndIt) {
    struct Case {
        const char* name;
        std::uint32_t ms;
        int what;   // 0 the timer, 1 a key elsewhere, 2 a click elsewhere, 3 a press on the picture
        bool closed;
    };
    const std::vector<Case> cases = {
        {"its time is over", 4000, 0, true},
        {"a key", 4000, 1, true},
        {"a click on another window", 4000, 2, true},
        {"a press on the picture", 60000, 3, false},
        {"a press on the picture with less than 3 s left", 2000, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NativeWnd other = Other();
        auto s = Shown(false, c.ms);
        const NativeWnd w = s->Wnd();
        switch (c.what) {
        case 0: EXPECT_EQ(fake.fire_timers(), 1); break;
        case 1: fake.post_key(other, NativeKey{.vk = 0x41, .mods = 0, .down = true, .text = U"a"}); break;
        case 2: fake.post_click(other); break;
        default: fake.post_mouse(s->PictureWnd(), NativeMouse{NativeMouse::down, 1, 5, 5, 0}); break;
        }
        while (fake.pump()) {
        }
        EXPECT_EQ(s->IsShown(), !c.closed);
        EXPECT_EQ(fake.exists(w), !c.closed);
        if (!c.closed) {
            EXPECT_LE(fake.at(w).timers.at(1), c.ms - 3000);
        }
        // Once closed, nothing more of it is watched.
        EXPECT_EQ(fake.key_observers.empty(), c.closed);
        EXPECT_EQ(fake.press_observers.empty(), c.closed);
        s.reset();
        EXPECT_TRUE(fake.key_observers.empty() && fake.press_observers.empty());
        fake.destroy(other);
    }
}

}  // namespace
