// The virtual list on the real window system, offscreen: it shows the
// rows its source gives and asks only for the rows it shows, what code
// does to it never notifies while a click notifies once, and changes
// made while redraw is off reach the view as a few row operations or one
// reset, with the selection kept on its rows.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAccessible>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

#include <set>
#include <string>
#include <vector>

#include "qt_frames_fixture.h"

namespace {

// Rows "row N" of a list whose rows are numbers; it counts what it was
// asked for.
struct NumberedRows : NativeListSource {
    std::string row_text(int row) override {
        asked.insert(row);
        return "row " + std::to_string(rows[static_cast<size_t>(row)]) + "\tend";
    }
    std::vector<int> rows;
    std::set<int> asked;
};

struct Notices : NativeEvents {
    bool on_command(int id, int code, NativeWnd from) override {
        (void)from;
        if (id == 2514) seen.push_back(code);
        return true;
    }
    std::vector<int> seen;
};

class VList : public ::testing::Test {
protected:
    void SetUp() override {
        NativeCreate top;
        top.kind = NativeKind::top_level;
        top.text = "vlist";
        window = qt().create(top);
        qt().set_events(window, &notices);
        NativeCreate c;
        c.kind = NativeKind::vlist;
        c.parent = window;
        c.control_id = 2514;
        c.style = NS_MULTI_SELECT;
        c.name = "rows";
        list = qt().create(c);
        qt().set_geometry(window, {100, 100, 500, 400});
        qt().set_geometry(list, {0, 0, 400, 300});
        qt().show(window, SHOW_NORMAL);
        view = qobject_cast<QListView*>(qt().widget(list));
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override { qt().destroy(window); }

    void Fill(int n) {
        source.rows.clear();
        for (int i = 0; i < n; ++i) source.rows.push_back(i);
        qt().vlist_set_source(list, &source, n);
    }
    [[nodiscard]] QString Shown(int row) const {
        return view->model()->data(view->model()->index(row, 0), Qt::DisplayRole).toString();
    }
    void Click(int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        view->scrollTo(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods,
                          view->visualRect(view->model()->index(row, 0)).center());
    }

    Notices notices;
    NumberedRows source;
    NativeWnd window = 0, list = 0;
    QListView* view = nullptr;
};

TEST_F(VList, ShowsTheSourcesRowsAndAsksOnlyForThoseShown) {
    Fill(100000);
    EXPECT_EQ(view->model()->rowCount(), 100000);
    EXPECT_EQ(qt().vlist_count(list), 100000);
    EXPECT_EQ(Shown(0), "row 0\tend");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    source.asked.clear();
    view->viewport()->repaint();
    // A screenful, whatever the length of the list.
    const int screen = 300 / qt().vlist_row_height(list) + 2;
    EXPECT_FALSE(source.asked.empty());
    EXPECT_LE(static_cast<int>(source.asked.size()), screen);
    EXPECT_LT(*source.asked.rbegin(), screen);
    qt().vlist_set_top(list, 50000);
    EXPECT_EQ(qt().vlist_top(list), 50000);
    source.asked.clear();
    view->viewport()->repaint();
    EXPECT_GE(*source.asked.begin(), 50000);
    EXPECT_LE(static_cast<int>(source.asked.size()), screen);
}

// Screen readers and the window tests find the list by the name code gave
// it and read its rows as the source's text.
TEST_F(VList, TellsAccessibilityItsNameAndItsRowsTexts) {
    Fill(3);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::List);
    EXPECT_EQ(a->text(QAccessible::Name), "rows");
    ASSERT_EQ(a->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* row = a->child(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(QAccessible::Name), QString("row %1\tend").arg(i));
    }
}

TEST_F(VList, WhatCodeDoesNeverNotifiesAndAClickNotifiesOnce) {
    Fill(50);
    qt().vlist_select(list, 2, 4, true);
    qt().vlist_set_caret(list, 3);
    qt().vlist_select(list, 3, 3, false);
    EXPECT_EQ(qt().vlist_selection(list), (std::vector<int>{2, 4}));
    qt().vlist_remove(list, 2, 1);
    qt().vlist_insert(list, 0, 2);
    EXPECT_EQ(qt().vlist_selection(list), (std::vector<int>{5}));
    qt().vlist_set_redraw(list, false);
    qt().vlist_select(list, 0, 49, true);
    qt().vlist_set_redraw(list, true);
    qt().vlist_set_source(list, &source, 50);
    EXPECT_TRUE(notices.seen.empty());

    Click(7);
    EXPECT_EQ(notices.seen, std::vector<int>{NC_SELCHANGE});
    EXPECT_EQ(qt().vlist_selection(list), std::vector<int>{7});
    Click(9, Qt::ControlModifier);
    EXPECT_EQ(qt().vlist_selection(list), (std::vector<int>{7, 9}));
    notices.seen.clear();
    // What the window system sends for a double click: a press and a
    // release, then the double click and its release.
    const QPoint at = view->visualRect(view->model()->index(3, 0)).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(notices.seen, (std::vector<int>{NC_SELCHANGE, NC_DBLCLK}));
}

// Thousands of single-row changes while redraw is off reach the model as
// one reset; a few reach it as themselves.  Either way the selection stays
// on the rows it was on.
TEST_F(VList, ChangesGatheredWhileRedrawIsOffArriveInOneGo) {
    Fill(20000);
    qt().vlist_select(list, 10, 10, true);
    qt().vlist_select(list, 19990, 19995, true);
    QSignalSpy resets(view->model(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(view->model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(view->model(), &QAbstractItemModel::rowsInserted);

    // Every other row from 1000 on is removed (the source drops them too).
    qt().vlist_set_redraw(list, false);
    std::vector<int> kept;
    for (int i = 0; i < 20000; ++i)
        if (i < 1000 || i % 2 == 0) kept.push_back(i);
    for (int row = 1000; row < 1000 + 9500; ++row) qt().vlist_remove(list, row + 1, 1);
    source.rows = kept;
    EXPECT_EQ(qt().vlist_count(list), 10500);
    EXPECT_EQ(view->model()->rowCount(), 20000);   // not yet told
    std::vector<int> sel = qt().vlist_selection(list);
    qt().vlist_set_redraw(list, true);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(view->model()->rowCount(), 10500);
    EXPECT_EQ(qt().vlist_selection(list), sel);
    // Row 10 and the even rows 19990, 19992, 19994 of before.
    std::vector<std::string> texts;
    for (int r : sel) texts.push_back(Shown(r).toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"row 10\tend", "row 19990\tend", "row 19992\tend",
                                               "row 19994\tend"}));

    resets.clear();
    qt().vlist_set_redraw(list, false);
    source.rows.insert(source.rows.begin() + 5, {-1, -2});
    qt().vlist_insert(list, 5, 1);
    qt().vlist_insert(list, 6, 1);
    qt().vlist_changed(list, 100, 100);
    qt().vlist_set_redraw(list, true);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(Shown(5), "row -1\tend");
    EXPECT_EQ(Shown(12).toStdString(), "row 10\tend");
    EXPECT_EQ(qt().vlist_selection(list).front(), 12);
    EXPECT_TRUE(notices.seen.empty());
}

}  // namespace
