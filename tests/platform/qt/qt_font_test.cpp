// A font set through the seam is the window's font: what its text measures
// and what it shows.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QWidget>

#include "qt_support.h"

namespace {

TEST(QtNativeFonts, AFontSetChangesWhatTheWindowsTextMeasures) {
    Owned top(window_params(NativeKind::top_level, 0, 0, "Fonts"));
    Owned label(window_params(NativeKind::label, top, 0, "Message summaries"));
    const std::string text = "Message summaries";
    const NativeSize plain = qt().text_extent(label, text);
    const int plain_line = qt().line_height(label);

    NativeFont big;
    big.points = 27;   // three times the application's 9
    qt().set_font(label, big);
    const NativeSize bigger = qt().text_extent(label, text);
    EXPECT_GT(bigger.cx, 2 * plain.cx);
    EXPECT_GT(bigger.cy, 2 * plain.cy);
    EXPECT_GT(qt().line_height(label), 2 * plain_line);
    // The application's family, since the description named none.
    EXPECT_EQ(QFontInfo(qt().widget(label)->font()).family(), "DejaVu Sans");

    NativeFont styled{"DejaVu Sans", 27, 700, true, true};
    qt().set_font(label, styled);
    const QFont f = qt().widget(label)->font();
    EXPECT_TRUE(f.bold());
    EXPECT_TRUE(f.italic());
    EXPECT_TRUE(f.underline());
    EXPECT_GT(qt().text_extent(label, text).cx, bigger.cx);   // bold is wider
    EXPECT_EQ(qt().text_extent(label, text).cx, QFontMetrics(f).horizontalAdvance(QString::fromStdString(text)));

    // The default description is the application's font again.
    qt().set_font(label, NativeFont{});
    EXPECT_EQ(qt().text_extent(label, text), plain);
    // Only the window given the font changes.
    Owned other(window_params(NativeKind::label, top, 0, "x"));
    qt().set_font(label, big);
    EXPECT_EQ(qt().text_extent(other, text), plain);
}

TEST(QtNativeFonts, AFaceTheMachineLacksGetsTheNearestOfItsKind) {
    // The settings' defaults name faces of another system; a fixed-pitch
    // one must stay fixed-pitch, or the summaries' columns would not align.
    Owned top(window_params(NativeKind::top_level, 0, 0, "Fonts"));
    Owned label(window_params(NativeKind::label, top));
    NativeFont courier;
    courier.family = "Courier New";
    courier.points = 9;
    qt().set_font(label, courier);
    const QFontInfo info(qt().widget(label)->font());
    if (info.family() == "Courier New") GTEST_SKIP() << "the machine has the face itself";
    EXPECT_TRUE(info.fixedPitch()) << info.family().toStdString();
    EXPECT_EQ(qt().text_extent(label, "iiii").cx, qt().text_extent(label, "MMMM").cx);
}

}  // namespace
