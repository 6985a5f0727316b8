// The Filters frame on the real window system, offscreen: opened by the
// frame database, filled in with the keyboard and the mouse, its Install
// defines the filter in the engine, and Filter By Date puts the date rows
// where the pattern rows were.  Pictures of both forms are kept in the
// test's output directory.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "qt_frames_fixture.h"
#include "msgs/cmds/pick.h"
#include "shell/filters.h"
#include "wingui/items/combo.h"
#include "wingui/items/labeltext.h"
#include "wingui/items/listbox.h"
#include "wingui/items/togglegrp.h"
#include "wingui/items/winedit.h"
#include "wingui/windows/filters.h"

namespace {

class QtFiltersFrame : public QtFrames {
protected:
    void SetUp() override {
        QtFrames::SetUp();
        register_pick_commands();
        register_filter_commands();
        filters_install();
        (void)cmd_line("unfilter *", nullptr);
    }
    OFiltersFrame& Open() {
        (void)Main();
        EXPECT_EQ(frame_db().OpenDialog(FT_FILTERS), 0);
        auto* f = dynamic_cast<OFiltersFrame*>(frame_db().Frames(FT_FILTERS).front());
        EXPECT_NE(f, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame_widget(*f)));
        return *f;
    }
    // Moves a drop-down list to `row` with the arrow keys, as a user does.
    static void ChooseByKeys(OComboBox* combo, int row) {
        auto* w = qobject_cast<QComboBox*>(item_widget(combo));
        ASSERT_NE(w, nullptr);
        w->setFocus();
        if (w->currentIndex() < 0) QTest::keyClick(w, Qt::Key_Home);
        while (w->currentIndex() < row) QTest::keyClick(w, Qt::Key_Down);
        while (w->currentIndex() > row) QTest::keyClick(w, Qt::Key_Up);
    }
    static void TypeInto(OLabelText* field, const char* text) {
        QWidget* w = item_widget(field->field);
        w->setFocus();
        QTest::keyClicks(w, text);
    }
    static void ClickItem(const WinItem* item) {
        QTest::mouseClick(item_widget(item), Qt::LeftButton);
        pump_events();
    }
};

TEST_F(QtFiltersFrame, FilledInByHandAndInstalled) {
    OFiltersFrame& f = Open();
    TypeInto(f.pattern_field, "weekly; $(x) news");
    ChooseByKeys(f.where_list, OFiltersFrame::kSubject);
    ChooseByKeys(f.action_list, 3);   // Copy to File
    ASSERT_SOON(f.current_action == 3);
    EXPECT_EQ(qt().text(f.argument_field->label->GetWnd()), "Filename:");
    TypeInto(f.argument_field, "+it's a box");
    TypeInto(f.name_field, "weekly");
    ClickItem(f.options->GetButton(0));
    EXPECT_EQ(f.options->GetValue(), OFiltersFrame::kIgnoreCase);
    keep_screenshot(frame_widget(f), "by-pattern");

    ClickItem(f.root_pane->FindChildById(OFiltersFrame::kInstall));
    EXPECT_TRUE(boxes_shown().empty()) << testing::PrintToString(boxes_shown());
    ASSERT_EQ(uifilter_names(), strvec{"weekly"});
    const std::optional<FilterEdit> got = uifilter_load(0);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->action, (ActionRecord{3, std::string("+it's a box")}));
    ASSERT_EQ(got->criteria.items.size(), 1u);
    EXPECT_EQ(got->criteria.items[0]->pattern, "weekly; $(x) news");
    EXPECT_EQ(got->criteria.items[0]->flags, CRIT_SUBJECT | CRIT_ICASE);
    // The list follows the engine.
    auto* list = qobject_cast<QListWidget*>(item_widget(f.list));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), " 1 weekly");
}

TEST_F(QtFiltersFrame, ByDateShowsTheDateRowsInstead) {
    OFiltersFrame& f = Open();
    QWidget* pattern = item_widget(f.pattern_field->field);
    QWidget* older = item_widget(f.older.toggle);
    ASSERT_SOON(pattern->isVisible());
    EXPECT_FALSE(older->isVisible());
    ClickItem(f.type_group->GetButton(1));
    ASSERT_SOON(older->isVisible());
    EXPECT_FALSE(pattern->isVisible());
    ClickItem(f.older.toggle);
    EXPECT_TRUE(item_widget(f.older.count)->isEnabled());
    EXPECT_FALSE(item_widget(f.newer.count)->isEnabled());
    QTest::keyClicks(item_widget(f.older.count), "2");
    ChooseByKeys(f.older.unit, 2);
    // The date rows stand inside the frame, below one another.
    const QRect toggle = older->geometry();
    EXPECT_GT(toggle.width(), 0);
    EXPECT_LT(older->mapTo(frame_widget(f), QPoint(0, 0)).y(),
              item_widget(f.newer.toggle)->mapTo(frame_widget(f), QPoint(0, 0)).y());
    keep_screenshot(frame_widget(f), "by-date");
    ChooseByKeys(f.action_list, 4);   // Mark
    QTest::keyClicks(item_widget(f.name_field->field), "aged");
    ClickItem(f.root_pane->FindChildById(OFiltersFrame::kInstall));
    EXPECT_TRUE(boxes_shown().empty()) << testing::PrintToString(boxes_shown());
    ASSERT_EQ(filter_records(FilterListId::filters).size(), 1u);
    EXPECT_EQ(filter_records(FilterListId::filters).front().action, (strvec{"mark", "-ago", "-2w"}));
}

}  // namespace
