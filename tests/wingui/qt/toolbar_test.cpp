// The main window's toolbar on the real window system: it sits in its band
// above the child area, paints the program's own images centred on the
// button face, and a click on a button runs its script in the main frame.
// The button lists name a member "slots", which Qt's headers take for a
// keyword: they come first.
#include "uidefs/buttons.h"
#include "wingui/items/gdicache.h"
#include "wingui/items/toolbar.h"

#include <QImage>
#include <QMainWindow>
#include <QPixmap>

#include "qt_frames_fixture.h"
#include "shell/var_cmds.h"

namespace {

class QtToolbar : public QtFrames {};

// Pixels of `img` inside `r` that `pick` accepts.
template <typename Pick>
int count_pixels(const QImage& img, const NativeRect& r, Pick pick) {
    int n = 0;
    for (int y = std::max(0, r.top); y < std::min(img.height(), r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(img.width(), r.right); ++x) n += pick(img.pixelColor(x, y));
    return n;
}

TEST_F(QtToolbar, PaintsItsImagesAndAClickRunsTheEntry) {
    init_state().library_dir = OV_SOURCE_LIB_DIR;
    {
        const NativeImage probe = native().load_image(std::string(OV_SOURCE_LIB_DIR) + "/icons/md_next.png");
        if (probe == 0) GTEST_SKIP() << "this build's window system loads no images";
        native().free_image(probe);
    }
    register_button_commands();
    register_variable_commands();
    ASSERT_EQ(cmd_line("set MainFrameToolbar_size=medium", nullptr), 0);
    ASSERT_EQ(cmd_line("Button -b MainFrameToolbar -N Bin -I delete 'set qt_toolbar_ran=yes'", nullptr), 0);
    ASSERT_EQ(cmd_line("Button -b MainFrameToolbar -type separator -N gap", nullptr), 0);
    ASSERT_EQ(cmd_line("Button -b MainFrameToolbar -N Next -I next next", nullptr), 0);
    (void)Main();
    OMdiFrameWnd* mw = gui_state().main_window;
    ASSERT_NE(mw->toolbar, nullptr);
    OToolBar& bar = *mw->toolbar;
    QWidget* w = qt().widget(bar.bar_wnd);
    ASSERT_NE(w, nullptr);
    ASSERT_SOON(w->isVisible() && w->height() == bar.BarHeight() && w->width() > 100);
    // The band takes its height off the child area.
    QWidget* main_widget = qt().widget(mw->wnd);
    EXPECT_LE(native().child_area(mw->wnd).height() + bar.BarHeight(),
              static_cast<QMainWindow*>(main_widget)->centralWidget()->height() + bar.BarHeight());
    EXPECT_GE(w->mapTo(main_widget, QPoint(0, 0)).y() + bar.BarHeight(),
              static_cast<QMainWindow*>(main_widget)->centralWidget()->geometry().top());
    keep_screenshot(main_widget, "main");

    const QImage shot = w->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const QColor face_colour(RedOf(face), GreenOf(face), BlueOf(face));
    const NativeRect bin = bar.GetItemRect(0), gap = bar.GetItemRect(1), next = bar.GetItemRect(2);
    auto red = [](const QColor& c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; };
    auto green = [](const QColor& c) { return c.green() > 90 && c.red() < 90 && c.blue() < 90; };
    auto is_face = [&](const QColor& c) { return c.rgb() == face_colour.rgb(); };
    EXPECT_GT(count_pixels(shot, bin, red), 40);        // the bin's body
    EXPECT_GT(count_pixels(shot, next, green), 20);     // the arrow
    EXPECT_EQ(count_pixels(shot, bin, green), 0);
    EXPECT_EQ(count_pixels(shot, gap, is_face), gap.width() * gap.height());
    // Centred: the bin's red lies as far from the cell's left as from its right.
    int first = bin.right, last = bin.left;
    for (int x = bin.left; x < bin.right; ++x)
        if (count_pixels(shot, {x, bin.top, x + 1, bin.bottom}, red) > 0) {
            first = std::min(first, x);
            last = std::max(last, x);
        }
    EXPECT_LE(std::abs((first - bin.left) - (bin.right - 1 - last)), 2) << first << ".." << last;

    const QPoint centre((bin.left + bin.right) / 2, (bin.top + bin.bottom) / 2);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_SOON(get_var("qt_toolbar_ran") != nullptr);
}

// Resting on a button brings its bubble on the pale yellow, from the
// bubble window's own timers; a key takes it away.
TEST_F(QtToolbar, BubbleShowsOnItsTimersAndAKeyHidesIt) {
    init_state().library_dir = OV_SOURCE_LIB_DIR;
    {
        const NativeImage probe = native().load_image(std::string(OV_SOURCE_LIB_DIR) + "/icons/md_next.png");
        if (probe == 0) GTEST_SKIP() << "this build's window system loads no images";
        native().free_image(probe);
    }
    register_button_commands();
    ASSERT_EQ(cmd_line("Button -b MainFrameToolbar -N Next -L Onward -I next next", nullptr), 0);
    (void)Main();
    OToolBar& bar = *gui_state().main_window->toolbar;
    QWidget* w = qt().widget(bar.bar_wnd);
    ASSERT_SOON(w->isVisible() && w->height() == bar.BarHeight());
    const NativeRect r = bar.GetItemRect(0);
    QTest::mouseMove(w, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    QWidget* bubble = qt().widget(bubble_state().bubble->wnd);
    ASSERT_NE(bubble, nullptr);
    ASSERT_SOON(bubble->isVisible());
    EXPECT_EQ(bubble_state().bubble->text, "Onward");
    const QImage face = bubble->grab().toImage();
    EXPECT_EQ(face.pixelColor(face.width() / 2, 2).rgb(), QColor(0xFF, 0xFF, 0x70).rgb());
    keep_screenshot(bubble, "bubble");
    QTest::keyClick(w, Qt::Key_A);
    EXPECT_SOON(!bubble->isVisible());
    EXPECT_FALSE(bar.IsTracking());
}

}  // namespace
