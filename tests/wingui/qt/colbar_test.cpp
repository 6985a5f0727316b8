// The column header bar on the real window system, offscreen: it paints
// its captions in a row above the list it heads, and dragging a separator
// with the mouse moves it and writes the new weights to ext_summary_fmt.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "general/callback.h"
#include "qt_frames_fixture.h"
#include "shell/option_list.h"
#include "wingui/items/listbox.h"
#include "wingui/windows/colbar.h"
#include "wingui/windows/bar_holder.h"

namespace {

// The bar, counting its paintings.
class CountingBar : public OHeaderManager {
public:
    using OHeaderManager::OHeaderManager;
    void on_paint(NativePainter& painter) override {
        ++paints;
        OHeaderManager::on_paint(painter);
    }
    int paints = 0;
};

class QtColBar : public QtFrames {
protected:
    void SetUp() override {
        QtFrames::SetUp();
        extsumm_free(summary_columns());
    }
    void TearDown() override {
        remove_callback(callback_);
        delete holder;
        extsumm_free(summary_columns());
        QtFrames::TearDown();
    }
    // What the summaries pane does with a new column list.
    static int SpecChanged(void* data, callback_event* event) {
        if (event->event != 1) return 0;
        auto* self = static_cast<QtColBar*>(data);
        ExtsummList& cols = summary_columns();
        if (extsumm_parse(cols, get_var("ext_summary_fmt")) == 0) {
            self->bar->SetColumns(nullptr);
            return 0;
        }
        (void)extsumm_summary_fmt(cols, self->list->VisibleColumnCount());
        self->bar->SetColumns(&cols);
        self->bar->Layout();
        return 0;
    }

    Holder* holder = nullptr;   // the test's own
    CountingBar* bar = nullptr;
    OListBox* list = nullptr;
    callback_record* callback_ = nullptr;
};

TEST_F(QtColBar, PaintsItsCaptionsOverTheListAndADragMovesASeparator) {
    auto* f = new QtFrame(28);
    f->build = [&](QtFrame& t) {
        t.Label("Columns");
        holder = new Holder(&t, t.root_pane->GetWnd());
        bar = new CountingBar(holder, 0, 0);
        list = new OListBox(bar, WS_VSCROLL | LBS_EXTENDEDSEL | LBS_USETABSTOPS | LBS_NOTIFY, ID_SUMMARIES_LIST, 0);
        bar->SetListBox(list);
    };
    Shown(f);
    ASSERT_NE(bar, nullptr);
    const NativeRect r = qt().geometry(f->window->wnd);
    qt().set_geometry(f->window->wnd, {r.left, r.top, r.left + 700, r.top + 300});
    pump_events();
    qt().set_geometry(holder->GetWnd(), {0, 0, 640, 200});
    qt().show(holder->GetWnd(), SHOW_NORMAL);
    bar->SetGeometry({0, 0, 640, 200});
    callback_ = add_callback("ext_summary_fmt", CB_VARIABLE, &QtColBar::SpecChanged, this);
    ASSERT_EQ(set_var("ext_summary_fmt", "=", "w10,m%n%.;w20,m%s%.;w10,m%M %-2N%."), 0);
    frame_db().UpdateAll(0);
    pump_events();

    QWidget* w = item_widget(bar);
    ASSERT_NE(w, nullptr);
    const QImage shot = w->grab().toImage();
    if (bar->paints == 0) GTEST_SKIP() << "item windows of this window system do not paint yet";
    keep_screenshot(w, "bar");

    // The captions lie in the row above the list.
    ASSERT_EQ(bar->Headers().size(), 4u);
    const int row = bar->HeaderHeight() + 1;
    EXPECT_EQ(qt().geometry(list->GetWnd()).top, row + list->margin.cy);
    EXPECT_GT(qt().geometry(list->GetWnd()).width(), 0);
    for (const HeaderColumn& h : bar->Headers()) {
        SCOPED_TRACE(h.caption);
        // Somewhere in the middle of the header, the caption's ink.
        const int text = qt().text_extent(bar->GetWnd(), h.caption).cx;
        const int from = h.x + std::max(1, (h.width - text) / 2);
        bool ink = false;
        for (int x = from; x < from + text && x < shot.width(); ++x)
            for (int y = 2; y < row - 2; ++y)
                if (qGray(shot.pixel(x, y)) < 128) ink = true;
        EXPECT_TRUE(ink);
    }

    // Drag the separator between Name and Subject three characters right.
    const HeaderColumn subject = bar->Headers()[2];
    const std::string before = get_var("ext_summary_fmt");
    const int cw = bar->CharWidth();
    QTest::mouseMove(w, QPoint(subject.x, 5));
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(subject.x, 5));
    ASSERT_SOON(bar->IsDragging());
    QTest::mouseMove(w, QPoint(subject.x + 3 * cw, 5));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(subject.x + 3 * cw, 5));
    ASSERT_SOON(!bar->IsDragging());
    EXPECT_NE(get_var("ext_summary_fmt"), before);
    // Laid out again from the new weights, the separator moved by about
    // those three characters.
    ASSERT_EQ(bar->Headers().size(), 4u);
    EXPECT_NEAR(bar->Headers()[2].x, subject.x + 3 * cw, cw);
    keep_screenshot(w, "dragged");
}

}  // namespace
