// Bitmap files on the real window system: a picture read by the program's
// own reader paints with its colours where they belong (top-down and
// bottom-up rows, a colour table), in a bitmap item and in the start-up
// picture's window, which goes at a press elsewhere.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWidget>

#include <memory>

#include "qt_frames_fixture.h"
#include "support/outside_tool.h"
#include "wingui/items/bitmap.h"
#include "wingui/items/bmp_fixture.h"
#include "wingui/items/item_state.h"
#include "wingui/items/manager.h"

namespace {

struct NoCommands : NativeEvents {};

// 2 x 2: top row red and green, bottom row blue and white.
bmp::Bytes TopDown24() {
    return bmp::Make({.width = 2, .height = -2,
                      .bits = {0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0}});
}
bmp::Bytes BottomUp8() {
    return bmp::Make({.width = 2, .height = 2, .bit_count = 8, .colors_used = 4,
                      .table = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF},
                      .bits = {2, 3, 0, 0, 0, 1, 0, 0}});
}

void ExpectQuarters(const QImage& img, QPoint at) {
    EXPECT_EQ(img.pixel(at), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(at + QPoint(1, 0)), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(at + QPoint(0, 1)), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(at + QPoint(1, 1)), qRgb(255, 255, 255));
}

TEST(BitmapPaint, ItemShowsTheFilesColoursInPlace) {
    item_state_reset();
    ScratchDir dir;
    NoCommands commands;
    for (const auto& [name, bytes] : {std::pair{"top_down.bmp", TopDown24()}, std::pair{"bottom_up.bmp", BottomUp8()}}) {
        SCOPED_TRACE(name);
        auto root = std::make_unique<OFrameManager>(nullptr, WI_MANAGED | WI_VISIBLE, 1, &commands);
        auto* item = new OBitmapItem(root.get(), 0, 0);
        item->SetText(dir.write(name, bmp::Text(bytes)));
        SizeRequest req;   // what its container asks first
        item->GetPreferredSize(req);
        qt().set_geometry(root->GetWnd(), {40, 40, 140, 100});
        root->Layout();
        qt().show(root->GetWnd(), SHOW_NORMAL);
        pump_events();
        ASSERT_EQ(qt().image_size(item->Image()), (NativeSize{2, 2}));
        QWidget* w = item_widget(item);
        ASSERT_NE(w, nullptr);
        keep_screenshot(item_widget(root.get()), std::string("bitmap_") + name);
        ExpectQuarters(w->grab().toImage(), {0, 0});
        root.reset();
    }
    item_state_reset();
}

TEST(BitmapPaint, SplashPaintsItsPictureAndGoesAtAPressElsewhere) {
    ScratchDir dir;
    OSplashWindow splash;
    ASSERT_TRUE(splash.Create(dir.write("opic1.bmp", bmp::Text(BottomUp8())), true));
    EXPECT_EQ(splash.Palette().size(), 4u);
    splash.Show(60000);
    pump_events();
    QWidget* picture = qt().widget(splash.PictureWnd());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), QSize(2, 2));
    ExpectQuarters(picture->grab().toImage(), {0, 0});

    // The program's own picture paints as large as it is.
    OSplashWindow own;
    ASSERT_TRUE(own.Create(std::string(OV_SOURCE_LIB_DIR) + "/opic1.bmp", false));
    own.Show(60000);
    pump_events();
    keep_screenshot(qt().widget(own.Wnd()), "splash");
    EXPECT_EQ(qt().widget(own.PictureWnd())->size(), QSize(360, 160));
    own.Close();

    // A press on another window ends it.
    NativeCreate p;
    p.kind = NativeKind::top_level;
    const NativeWnd other = qt().create(p);
    qt().set_geometry(other, {300, 300, 400, 400});
    qt().show(other, SHOW_NORMAL);
    pump_events();
    QTest::mouseClick(qt().widget(other), Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_VERIFY(!splash.IsShown());
    qt().destroy(other);
}

}  // namespace
