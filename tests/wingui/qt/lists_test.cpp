// Lists and combo boxes line by line on the real window system: what code
// does to them (inserting, removing, selecting, scrolling) never notifies
// the parent; a click of the user does, once.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include <utility>
#include <vector>

#include "qt_frames_fixture.h"

namespace {

// Stands in for the parent's event receiver. It keeps every command in arrival order, so a test
// can prove silence (an empty list) as well as a single notification.
struct Recorder : NativeEvents {
    bool on_command(int id, int code, NativeWnd from) override {
        (void)from;
        seen.emplace_back(id, code);
        return true;
    }
    // Matches on the code alone and ignores the id, so notifications from different controls add
    // up.
    [[nodiscard]] int count(int code) const {
        int n = 0;
        for (const auto& s : seen) n += s.second == code ? 1 : 0;
        return n;
    }
    std::vector<std::pair<int, int>> seen;
};

class QtLists : public ::testing::Test {
protected:
    // The recorder is attached before any control exists, so notifications sent while the controls
    // are created, sized or shown are recorded too, and the first test's final emptiness check
    // covers them.
    void SetUp() override {
        NativeCreate top;
        top.kind = NativeKind::top_level;
        top.text = "lists";
        window = qt().create(top);
        qt().set_events(window, &recorder);
        qt().set_geometry(window, {100, 100, 500, 500});
        list = Make(NativeKind::list, 101, 0, {10, 10, 200, 200});
        multi = Make(NativeKind::list, 102, NS_MULTI_SELECT, {210, 10, 390, 200});
        combo = Make(NativeKind::combo, 103, 0, {10, 220, 200, 250});
        qt().show(window, SHOW_NORMAL);
        pump_events();
    }
    void TearDown() override {
        // Detached first, so nothing sent during destruction reaches the recorder.
        qt().set_events(window, nullptr);
        qt().destroy(window);
    }
    // The rectangle holds edges, not a size: {10, 220, 200, 250} is 190 wide and 30 high.
    NativeWnd Make(NativeKind kind, int id, std::uint32_t style, NativeRect r) {
        NativeCreate c;
        c.kind = kind;
        c.parent = window;
        c.control_id = id;
        c.style = style;
        const NativeWnd w = qt().create(c);
        qt().set_geometry(w, r);
        return w;
    }
    static std::vector<std::string> Lines(NativeWnd w) {
        std::vector<std::string> out;
        for (int i = 0; i < qt().list_count(w); ++i) out.push_back(qt().list_text(w, i));
        return out;
    }
    // The tests that use this rely on the number of lines and their indexes, not on their text.
    void Fill(NativeWnd w, int n) {
        for (int i = 0; i < n; ++i) qt().list_insert(w, -1, "line " + std::to_string(i));
    }

    Recorder recorder;
    NativeWnd window = 0, list = 0, multi = 0, combo = 0;
};

TEST_F(QtLists, CodeChangesLinesAndSelectionsWithoutNotifying) {
    for (NativeWnd w : {list, combo}) {
        qt().list_insert(w, 0, "bravo");
        qt().list_insert(w, 0, "alpha");
        qt().list_insert(w, 99, "delta");
        qt().list_insert(w, 2, "charlie");
        qt().list_remove(w, 99);
        EXPECT_EQ(Lines(w), (std::vector<std::string>{"alpha", "bravo", "charlie", "delta"}));
        qt().list_set_current(w, 2);
        EXPECT_EQ(qt().list_selection(w), std::vector<int>{2});
        qt().list_remove(w, 0);
        EXPECT_EQ(qt().list_text(w, 0), "bravo");
        // Reading a line that does not exist gives an empty string.
        EXPECT_EQ(qt().list_text(w, 9), "");
        // Index -1 addresses the whole list, so this clears the selection.
        qt().list_set_selected(w, -1, false);
        EXPECT_TRUE(qt().list_selection(w).empty());
        EXPECT_GT(qt().list_row_height(w), 0);
    }

    Fill(multi, 40);
    qt().list_set_selected(multi, 3, true);
    qt().list_set_selected(multi, 7, true);
    // Selected out of order on purpose: the selection is reported in ascending order, not in the
    // order of the calls.
    qt().list_set_selected(multi, 5, true);
    EXPECT_EQ(qt().list_selection(multi), (std::vector<int>{3, 5, 7}));
    qt().list_set_selected(multi, 5, false);
    EXPECT_EQ(qt().list_selection(multi), (std::vector<int>{3, 7}));
    qt().list_remove(multi, 0);
    EXPECT_EQ(qt().list_selection(multi), (std::vector<int>{2, 6}));
    // The current line moves beside the selection.
    qt().list_set_current(multi, 10);
    EXPECT_EQ(qt().list_current(multi), 10);
    EXPECT_EQ(qt().list_selection(multi), (std::vector<int>{2, 6}));
    qt().list_set_selected(multi, -1, true);
    // 40 lines were filled in and one was removed.
    EXPECT_EQ(qt().list_selection(multi).size(), 39u);
    qt().list_set_selected(multi, -1, false);
    EXPECT_TRUE(qt().list_selection(multi).empty());

    // Scrolling: the top line is the one asked for.
    qt().list_set_top(multi, 20);
    pump_events();
    EXPECT_EQ(qt().list_top(multi), 20);
    qt().list_set_top(multi, 0);
    pump_events();
    EXPECT_EQ(qt().list_top(multi), 0);

    // Queued notifications are delivered before the check, so a late one would fail it too.
    pump_events();
    EXPECT_TRUE(recorder.seen.empty());
}

// A click on a line is the user's: the parent hears of the new selection
// once.  A click with Ctrl on a multi-selection list adds the line.
TEST_F(QtLists, AUserClickNotifiesOnce) {
    Fill(list, 5);
    Fill(multi, 5);
    auto* lw = static_cast<QListWidget*>(qt().widget(list));
    auto* mw = static_cast<QListWidget*>(qt().widget(multi));
    ASSERT_NE(lw, nullptr);
    ASSERT_NE(mw, nullptr);
    EXPECT_EQ(mw->selectionMode(), QAbstractItemView::ExtendedSelection);
    ASSERT_SOON(lw->isVisible() && mw->isVisible());

    // The click goes to the viewport because visualItemRect gives viewport coordinates.
    QTest::mouseClick(lw->viewport(), Qt::LeftButton, {}, lw->visualItemRect(lw->item(2)).center());
    pump_events();
    EXPECT_EQ(recorder.count(NC_SELCHANGE), 1);
    EXPECT_EQ(qt().list_selection(list), std::vector<int>{2});

    // Cleared before each click, so that the count belongs to that click alone.
    recorder.seen.clear();
    QTest::mouseClick(mw->viewport(), Qt::LeftButton, {}, mw->visualItemRect(mw->item(1)).center());
    pump_events();
    EXPECT_EQ(recorder.count(NC_SELCHANGE), 1);
    recorder.seen.clear();
    QTest::mouseClick(mw->viewport(), Qt::LeftButton, Qt::ControlModifier, mw->visualItemRect(mw->item(3)).center());
    pump_events();
    EXPECT_EQ(recorder.count(NC_SELCHANGE), 1);
    EXPECT_EQ(qt().list_selection(multi), (std::vector<int>{1, 3}));
    // Covers every code heard since the last clear, not just the selection change: the
    // single-selection list, 101, must stay silent.
    for (const auto& s : recorder.seen) EXPECT_EQ(s.first, 102);
}

}  // namespace
