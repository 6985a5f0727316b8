// The image button on the real window system: it paints its image, and a
// click on it reaches its frame once, as its command id.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "qt_frames_fixture.h"

namespace {

int& presses() {
    static int n = 0;
    return n;
}

void count_press(void*, ItemFrame&) { ++presses(); }

class ImageButtons : public QtFrames {};

TEST_F(ImageButtons, PaintsItsImageAndAClickNotifiesOnce) {
    presses() = 0;
    // A face of one colour, in the "md_" size.
    const std::string file = dir.path() + "/md_red.png";
    QImage face(24, 22, QImage::Format_RGB32);
    face.fill(QColor(255, 0, 0));
    ASSERT_TRUE(face.save(QString::fromStdString(file)));
    if (const NativeImage probe = qt().load_image(file, {}); probe != 0) {
        qt().free_image(probe);
    } else {
        GTEST_SKIP() << "this window system loads no images yet";
    }

    OBitmapButton* button = nullptr;
    auto* f = new QtFrame(28);
    f->build = [&](QtFrame& t) {
        button = new OBitmapButton(t.pane_parent, 0, command_ids().Allocate(count_press, nullptr), 0);
        button->SetBitmap(file);
    };
    Shown(f);
    ASSERT_NE(button, nullptr);
    QWidget* w = item_widget(button);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(qt().client_size(button->GetWnd()), (NativeSize{36, 34}));
    keep_screenshot(frame_widget(*f), "frame");

    // The face is centred: its middle is the image's colour, the corner
    // is not.
    const QImage shot = w->grab().toImage();
    const QPoint middle(shot.width() / 2, shot.height() / 2);
    EXPECT_EQ(QColor(shot.pixel(middle)), QColor(255, 0, 0));
    EXPECT_NE(QColor(shot.pixel(0, 0)), QColor(255, 0, 0));

    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() / 2, w->height() / 2));
    EXPECT_SOON(presses() == 1);
    pump_events();
    EXPECT_EQ(presses(), 1);
    EXPECT_FALSE(button->IsPressed());
}

}  // namespace
