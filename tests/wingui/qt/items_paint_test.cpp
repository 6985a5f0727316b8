// The self-painting items on the real window system: a paned window with a
// label, a slider and a sash bar between them, and a status bar below, as
// they show on screen; the sash dragged with the mouse moves the height.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <memory>

#include "qt_frames_fixture.h"
#include "wingui/items/paned.h"
#include "wingui/items/slider.h"
#include "wingui/items/static.h"
#include "wingui/items/statusbar.h"

namespace {

struct Commands : NativeEvents {
    bool on_command(int id, int code, NativeWnd from) override {
        (void)from;
        heard.emplace_back(id, code);
        return true;
    }
    std::vector<std::pair<int, int>> heard;
};

class ItemsOnScreen : public ::testing::Test {
protected:
    ItemsOnScreen() {
        item_state_reset();
        // A root of its own, in a top-level window of its own.
        root = std::make_unique<OFrameManager>(nullptr, WI_MANAGED | WI_VISIBLE, 1, &commands);
        paned = new OPanedWindow(root.get(), 0);
        label = new OStatic(paned, "Top pane", SS_LEFT, 0, PANE_SEPARATOR | PANE_STRETCH);
        slider = new OSlider(paned, 0, PANE_STRETCH);
        slider->SetRange(0, 100);
        status = std::make_unique<OStatusBarPane>(root.get());
        status->ApplyFormat("w1,s;w1,s");
        status->Bar()->SetPaneText(0, "Ready");
        qt().set_geometry(root->GetWnd(), {50, 50, 450, 350});
        root->Layout();
        qt().show(root->GetWnd(), SHOW_NORMAL);
        pump_events();
    }
    ~ItemsOnScreen() override {
        status.reset();
        root.reset();
        item_state_reset();
    }
    static void pump_events() {
        for (int i = 0; i < 100 && qt().pump(); ++i) {
        }
    }
    [[nodiscard]] QImage Shot() const { return item_widget(root.get())->grab().toImage(); }

    Commands commands;
    std::unique_ptr<OFrameManager> root;
    OPanedWindow* paned = nullptr;
    OStatic* label = nullptr;
    OSlider* slider = nullptr;
    std::unique_ptr<OStatusBarPane> status;
};

TEST_F(ItemsOnScreen, PaintThroughTheirPainters) {
    keep_screenshot(item_widget(root.get()), "items");
    const QImage img = Shot();
    ASSERT_FALSE(img.isNull());
    // The slider's thumb (grey inside a raised box) at the track's left end.
    const NativeRect s = qt().geometry(slider->GetWnd());
    const NativeRect p = qt().geometry(paned->GetWnd());
    const QPoint thumb(p.left + s.left + 16, p.top + s.bottom - 8);
    EXPECT_EQ(img.pixel(thumb + QPoint(-8, 0)), qRgb(0xC0, 0xC0, 0xC0));
    // The track right of it is white inside.
    EXPECT_EQ(img.pixel(thumb + QPoint(100, 0)), qRgb(0xFF, 0xFF, 0xFF));
    // The sash bar under the label: its two lines in the foreground colour.
    const NativeRect bar = qt().geometry(paned->Pane(0).separator->GetWnd());
    EXPECT_EQ(img.pixel(p.left + 20, p.top + bar.top + 1), qRgb(0, 0, 0));
    // The status bar: button-face grey with a light line along its top.
    const NativeRect sb = qt().geometry(status->Bar()->GetWnd());
    EXPECT_EQ(img.pixel(sb.left + 3, sb.top + sb.height() / 2), qRgb(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(img.pixel(sb.left + 3, sb.top), qRgb(0xFF, 0xFF, 0xFF));
}

TEST_F(ItemsOnScreen, DraggingTheSashWithTheMouseMovesHeight) {
    const int before = qt().geometry(label->GetWnd()).height();
    QWidget* bar = qt().widget(paned->Pane(0).separator->GetWnd());
    ASSERT_NE(bar, nullptr);
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(20, 3));
    EXPECT_EQ(QWidget::mouseGrabber(), bar);
    QTest::mouseMove(bar, QPoint(20, 33));
    pump_events();
    // The band shows where the bar would go, over the paned window.
    QWidget* band = item_widget(paned)->findChild<QWidget*>(QStringLiteral("feedback"));
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->isVisible());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(20, 33));
    pump_events();
    EXPECT_FALSE(band->isVisible());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(qt().geometry(label->GetWnd()).height(), before + 30);
    keep_screenshot(item_widget(root.get()), "dragged");
}

TEST_F(ItemsOnScreen, ASliderClickTellsItsParent) {
    QWidget* w = item_widget(slider);
    const int x = qt().geometry(slider->GetWnd()).width() - 5;   // far right: a page
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(x, w->height() - 8));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(x, w->height() - 8));
    pump_events();
    EXPECT_EQ(slider->GetValue(), 10);
    ASSERT_FALSE(commands.heard.empty());
    EXPECT_EQ(commands.heard.back(), (std::pair{slider->id, NC_SETFOCUS}));
}

}  // namespace
