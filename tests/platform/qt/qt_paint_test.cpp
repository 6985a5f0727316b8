// Item windows on the real window system: they paint through the
// receiver's painter, hand their mouse to it (moves only while captured),
// show a drag band, a scroll bar and images; key observers see keys
// without taking them; the main window's second status pane is a gauge.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

#include "qt_support.h"

namespace {

// Drives real item windows and compares what Qt shows with what the seam promises its receivers.
// Item puts up a shown window holding an item whose receiver is a Canvas; a test then acts on the
// widget through QTest or calls qt(), and looks at grabbed pixels, at the events Canvas stored, or
// at child widgets found by object name. The input tests call pump_all before they read the
// records. Colours are 0xRRGGBB, and rectangles give left, top, right and bottom, the last two
// exclusive.
constexpr NativeColor kRed = 0xFF0000;
constexpr NativeColor kBlue = 0x0000FF;

// A receiver that paints what it is told and records the mouse.
struct Canvas : Recorder {
    std::vector<NativeMouse> mice;
    NativeImage picture = 0;
    bool capture_on_down = false;
    int paints = 0;

    // Runs during grab() too, so a changed picture shows in the next grab. The shapes keep apart,
    // so that each can be sampled alone: the rectangle ends at column 19, the upright line is on
    // column 40 and the image begins at column 50.
    void on_paint(NativePainter& p) override {
        ++paints;
        p.fill_rect({0, 0, 20, 10}, kRed);
        p.line(0, 15, 30, 15, kBlue);
        p.line(40, 0, 40, 5, kBlue);   // stops before its end point
        if (picture) p.image(picture, 50, 0);
    }
    // Every button up releases the mouse, whether or not the press took the capture, so no test
    // leaves it held after a drag.
    bool on_mouse(const NativeMouse& m) override {
        mice.push_back(m);
        if (capture_on_down && m.kind == NativeMouse::down) qt().capture_mouse(self);
        if (m.kind == NativeMouse::up) qt().release_mouse();
        return true;
    }
    void on_hscroll(int code, int pos) override { scrolls.emplace_back(code, pos); }
    std::vector<std::pair<int, int>> scrolls;
    NativeWnd self = 0;
};

struct Item {
    // The order of the members matters: they go in reverse, so the item is destroyed before its
    // parent, and each receiver outlives the window that points to it.
    Recorder top_rec{"top"};
    Owned top{window_params(NativeKind::top_level, 0, 0, "Paint")};
    Canvas canvas;
    Owned item;
    explicit Item(std::uint32_t style = 0) : item(window_params(NativeKind::item, top, 0, {}, style)) {
        canvas.self = item;
        qt().set_events(top, &top_rec);
        qt().set_events(item, &canvas);
        qt().set_geometry(top, {40, 40, 340, 240});
        qt().set_geometry(item, {10, 10, 210, 110});
        qt().show(top, SHOW_NORMAL);
    }
    [[nodiscard]] QWidget* widget() const { return qt().widget(item); }
    [[nodiscard]] QImage grab() const { return widget()->grab().toImage(); }
};

// qRgb sets the alpha byte to 255, as QImage::pixel has it for opaque pixels, so the two compare
// directly: 0x0000FF becomes 0xFF0000FF.
QRgb rgb(NativeColor c) { return qRgb(static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)); }

TEST(QtPaint, ItemWindowPaintsThroughItsReceiver) {
    Item t;
    const QImage img = t.grab();
    ASSERT_FALSE(img.isNull());
    EXPECT_GT(t.canvas.paints, 0);
    struct Pixel {
        int x, y;
        bool set;
        NativeColor c;
    };
    // Points on both sides of each edge: (19, 9) is the last pixel of the rectangle {0, 0, 20, 10}
    // and (20, 9) the first outside it. Where set is false, only the named colour is ruled out;
    // the background may be anything else.
    const Pixel pixels[] = {
        {0, 0, true, kRed},  {19, 9, true, kRed},   {20, 9, false, kRed},  {5, 10, false, kRed},
        {0, 15, true, kBlue}, {29, 15, true, kBlue}, {30, 15, false, kBlue}, {40, 4, true, kBlue},
        {40, 5, false, kBlue},
    };
    for (const Pixel& p : pixels) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(img.pixel(p.x, p.y) == rgb(p.c), p.set);
    }
}

TEST(QtPaint, MovesReachTheReceiverOnlyWhileCaptured) {
    Item t;
    t.canvas.capture_on_down = true;
    QWidget* w = t.widget();
    QTest::mouseMove(w, QPoint(5, 5));
    pump_all();
    EXPECT_TRUE(t.canvas.mice.empty());   // no NS_MOUSE, no capture: no moves
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(w, QPoint(30, 40));
    QTest::mouseMove(w, QPoint(60, 45));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(60, 45));
    pump_all();
    ASSERT_EQ(t.canvas.mice.size(), 4u);
    EXPECT_EQ(t.canvas.mice[0].kind, NativeMouse::down);
    EXPECT_EQ(t.canvas.mice[0].button, 1);
    EXPECT_EQ(t.canvas.mice[1].kind, NativeMouse::move);
    EXPECT_EQ(t.canvas.mice[2].x, 60);
    EXPECT_EQ(t.canvas.mice[2].y, 45);
    EXPECT_EQ(t.canvas.mice[3].kind, NativeMouse::up);
    // Released: moves are no longer the receiver's.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    QTest::mouseMove(w, QPoint(10, 10));
    pump_all();
    EXPECT_EQ(t.canvas.mice.size(), 4u);
}

TEST(QtPaint, ADragWithoutTheCaptureSendsNoMoves) {
    Item t;
    QWidget* w = t.widget();
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(w, QPoint(30, 40));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(30, 40));
    pump_all();
    ASSERT_EQ(t.canvas.mice.size(), 2u);
    EXPECT_EQ(t.canvas.mice[0].kind, NativeMouse::down);
    EXPECT_EQ(t.canvas.mice[1].kind, NativeMouse::up);
}

TEST(QtPaint, EveryMoveWithNsMouse) {
    Item t(NS_MOUSE);
    QTest::mouseMove(t.widget(), QPoint(7, 8));
    pump_all();
    ASSERT_EQ(t.canvas.mice.size(), 1u);
    EXPECT_EQ(t.canvas.mice[0].kind, NativeMouse::move);
    EXPECT_EQ(t.canvas.mice[0].x, 7);
}

TEST(QtPaint, FeedbackBandCursorAndScreenPoints) {
    Item t;
    // The window's own children stay where they are under the band.
    Owned child{window_params(NativeKind::label, t.item, 0, "under")};
    qt().set_geometry(child, {5, 5, 60, 25});
    // Rows 20 to 24, the last exclusive, make a band 4 high; QRect takes a width and a height,
    // hence the 200 and 4 expected below.
    qt().set_feedback(t.item, {0, 20, 200, 24});
    EXPECT_EQ(qt().geometry(child), (NativeRect{5, 5, 60, 25}));
    QWidget* band = t.widget()->findChild<QWidget*>(QStringLiteral("feedback"));
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->isVisible());
    EXPECT_EQ(band->geometry(), QRect(0, 20, 200, 4));
    qt().set_feedback(t.item, {});
    EXPECT_FALSE(band->isVisible());
    qt().set_window_cursor(t.item, NativeCursor::split_v);
    EXPECT_EQ(t.widget()->cursor().shape(), Qt::SplitVCursor);
    const NativePoint s = qt().to_screen(t.item, {3, 4});
    const QPoint q = t.widget()->mapToGlobal(QPoint(3, 4));
    EXPECT_EQ(s, (NativePoint{q.x(), q.y()}));
}

TEST(QtPaint, ScrollBarReportsTheUsersMovesOnly) {
    Item t;
    qt().set_scroll_bar(t.item, true, 30, 100);
    auto* bar = t.widget()->findChild<QScrollBar*>(QStringLiteral("hscroll"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), 30);
    EXPECT_EQ(bar->geometry().bottom(), t.widget()->height() - 1);
    // Position 30 came from code. Were it reported, a receiver that sets the bar in answer to a
    // scroll could end up answering itself.
    EXPECT_TRUE(t.canvas.scrolls.empty());
    // triggerAction emits the signal that a click on the arrow or the trough does, which setting a
    // value does not, so it can play the user here.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    ASSERT_EQ(t.canvas.scrolls.size(), 2u);
    EXPECT_EQ(t.canvas.scrolls[0].first, SB_LINERIGHT);
    EXPECT_EQ(t.canvas.scrolls[1].first, SB_PAGELEFT);
    qt().set_scroll_bar(t.item, false, 0, 100);
    EXPECT_FALSE(bar->isVisible());
}

TEST(QtPaint, KeyObserversSeeKeysWithoutTakingThem) {
    Recorder rec{"top"};
    Owned top{window_params(NativeKind::top_level, 0, 0, "Keys")};
    Owned edit{window_params(NativeKind::edit, top, 5)};
    qt().set_events(top, &rec);
    qt().set_geometry(top, {40, 40, 340, 240});
    qt().set_geometry(edit, {10, 10, 200, 40});
    qt().show(top, SHOW_NORMAL);
    std::vector<int> seen;
    // The lambda holds seen by reference, so the observer must be removed while seen exists. A key
    // click is a press and a release; counting the presses alone gives one entry per click.
    const int id = qt().add_key_observer([&](const NativeKey& k) {
        if (k.down) seen.push_back(k.vk);
    });
    QTest::keyClick(qt().widget(edit), Qt::Key_A);
    pump_all();
    EXPECT_EQ(seen, std::vector<int>{0x41});
    EXPECT_EQ(qt().text(edit), "a");   // the field still typed it
    qt().remove_key_observer(id);
    QTest::keyClick(qt().widget(edit), Qt::Key_B);
    pump_all();
    EXPECT_EQ(seen, std::vector<int>{0x41});
}

TEST(QtPaint, ImagesLoadAndShow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage red(12, 8, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    const std::string png = (dir.path() + "/red.png").toStdString();
    const std::string bmp = (dir.path() + "/red.bmp").toStdString();
    const std::string bmp_as_png = (dir.path() + "/bmp.png").toStdString();
    const std::string ico = (dir.path() + "/red.ico").toStdString();
    ASSERT_TRUE(red.save(QString::fromStdString(png)));
    ASSERT_TRUE(red.save(QString::fromStdString(bmp)));
    // The format argument overrides the suffix: BMP data under a .png name shows whether the
    // loader goes by the content.
    ASSERT_TRUE(red.save(QString::fromStdString(bmp_as_png), "BMP"));
    ASSERT_TRUE(red.save(QString::fromStdString(ico)));
    const std::string svg = std::string(OV_SOURCE_LIB_DIR) + "/icons/std_question.svg";
    struct Case {
        const char* name;
        std::string path;
        // An empty ask means the image's own size; an empty size means that loading must fail.
        NativeSize ask, size;
    };
    const Case cases[] = {
        {"png keeps its size", png, {}, {12, 8}},
        // BMP files, whatever their names, are the program's own reader's.
        {"bmp left to the program's reader", bmp, {}, {}},
        {"bmp under another name", bmp_as_png, {}, {}},
        {"ico", ico, {}, {12, 8}},
        {"svg at its own size", svg, {}, {32, 32}},
        {"svg drawn at the size asked", svg, {48, 48}, {48, 48}},
        {"no such file", dir.path().toStdString() + "/none.png", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NativeImage img = qt().load_image(c.path, c.ask);
        // The expected width doubles as the sign of success: with 0, load_image must return 0.
        // That 0 then goes through the calls below as well, so it must have an empty size and bear
        // being freed.
        EXPECT_EQ(img != 0, c.size.cx != 0);
        EXPECT_EQ(qt().image_size(img), c.size);
        qt().free_image(img);
        EXPECT_EQ(qt().image_size(img), NativeSize{});
    }
    // A theme icon the desktop lacks: our own file.
    const NativeImage themed = qt().theme_image("orvex-no-such-icon", svg, {24, 24});
    EXPECT_EQ(qt().image_size(themed), (NativeSize{24, 24}));
    EXPECT_EQ(qt().theme_image("orvex-no-such-icon", "", {24, 24}), 0u);
    qt().free_image(themed);

    // Painted by an item, shown by a label and a button, a window's icon.
    Item t;
    const NativeImage img = qt().load_image(png, {});
    t.canvas.picture = img;
    const QImage shot = t.grab();
    // Drawn at (50, 0), the 12 x 8 image covers columns 50 to 61 and rows 0 to 7, so (55, 4) can
    // only be red because of it.
    EXPECT_EQ(shot.pixel(55, 4), rgb(kRed));
    Owned label{window_params(NativeKind::label, t.top, 0, "text")};
    qt().set_image(label, img);
    auto* l = widget_as<QLabel>(label);
    EXPECT_FALSE(l->pixmap().isNull());
    EXPECT_EQ(l->pixmap().size(), QSize(12, 8));
    // A QLabel holds either a pixmap or a text, so taking the image away has to bring the earlier
    // text back.
    qt().set_image(label, 0);
    EXPECT_EQ(qt().text(label), "text");
    Owned button{window_params(NativeKind::button, t.top, 7, "Go")};
    qt().set_image(button, img);
    EXPECT_FALSE(widget_as<QAbstractButton>(button)->icon().isNull());
    qt().set_image(button, 0);
    EXPECT_EQ(qt().text(button), "Go");
    qt().set_image(t.top, img);
    EXPECT_FALSE(qt().widget(t.top)->windowIcon().isNull());
    qt().free_image(img);
}

TEST(QtPaint, StatusGaugeFillsThePane) {
    Owned main{window_params(NativeKind::main_window, 0, 0, "Main")};
    qt().set_geometry(main, {0, 0, 600, 400});
    qt().show(main, SHOW_NORMAL);
    auto* mw = widget_as<QMainWindow>(main);
    auto* pane = mw->statusBar()->findChild<QLabel*>(QStringLiteral("status1"));
    ASSERT_NE(pane, nullptr);
    // The pane gets its width from the layout, which may come after show(); in a pane of a few
    // pixels the sample points below would tell nothing.
    ASSERT_SOON(pane->width() > 50);
    qt().set_status_gauge(main, 50);
    const QRgb fill = pane->palette().color(QPalette::Highlight).rgb();
    QImage img = pane->grab().toImage();
    const int y = img.height() / 2;
    // In a pane 100 wide, a gauge at 50 ends near column 50: column 25 is filled and column 75 is
    // not.
    EXPECT_EQ(img.pixel(img.width() / 4, y), fill);
    EXPECT_NE(img.pixel(img.width() * 3 / 4, y), fill);
    qt().set_status_gauge(main, -1);
    img = pane->grab().toImage();
    EXPECT_NE(img.pixel(img.width() / 4, y), fill);
}

}  // namespace
