// The scenario dialogs on the real window system, offscreen: the list with
// a shared scenario selected, the notice its Edit brings up, and the
// editor on each of its six pages, chosen from the category list with the
// arrow key; a picture of each is kept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>

#include "qt_frames_fixture.h"
#include "wingui/windows/scenedit.h"

namespace {

// Looks through the visible top-level widgets for one whose object name is "dialog" followed by
// the template id. Null means no such dialog is on screen, so the steps below use it both as their
// wait condition and to reach the dialog.
QWidget* shown_dialog(int template_id) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QString("dialog%1").arg(template_id)) return w;
    return nullptr;
}

// The first entry is the Hidden one, which the list test treats as shared; the second is an
// ordinary one that the editor test opens, with a description of two lines.
ScenarioList two_scenarios() {
    ScenarioList list(2);
    list[0].Name = "Standard";
    list[0].Description = "The site's rules";
    list[0].Hidden = true;
    list[1].Name = "Daily";
    list[1].Description = "Every day\r\nat noon";
    list[1].Folder2Read.AgeFilter = true;
    return list;
}

TEST(QtScenarios, TheListAndTheNoticeForASharedScenario) {
    ScenarioList list = two_scenarios();
    OSyncScenariosDialog d(nullptr, list, -1);
    bool delete_on = true;
    UserSteps user;
    // The steps are queued here and run while DoModal is running. Their lambdas hold the locals by
    // reference, so anything they touch must be declared before the call and outlive it.
    user.Then("the list is up", [&] { return shown_dialog(IDD_SYNC_SCENARIOS) != nullptr; }, [&] {
        // A click on the first line selects it, even where the list made
        // that line current when it took the focus.
        auto* rows = qobject_cast<QListWidget*>(qt().widget(d.Control(OSyncScenariosDialog::kList)));
        ASSERT_NE(rows, nullptr);
        rows->setFocus();
        // visualItemRect gives viewport coordinates, so the click is sent to the viewport and not
        // to the list widget itself.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(0)).center());
    });
    // Edit becoming enabled is the sign that the selection has been taken in; a click on it while
    // disabled would do nothing.
    user.Then("the shared scenario is selected",
              [&] { return qt().is_enabled(d.Control(OSyncScenariosDialog::kEdit)); }, [&] {
        keep_screenshot(shown_dialog(IDD_SYNC_SCENARIOS), "scenarios");
        // Read while the dialog is still up and checked after DoModal. It starts as true, so the
        // final check also fails if this step never runs.
        delete_on = qt().is_enabled(d.Control(OSyncScenariosDialog::kDelete));
        QTest::mouseClick(qt().widget(d.Control(OSyncScenariosDialog::kEdit)), Qt::LeftButton);
    });
    user.Then("the notice is up", [&] { return shown_dialog(IDD_SYSTEM_SCENARIO) != nullptr; }, [&] {
        QWidget* notice = shown_dialog(IDD_SYSTEM_SCENARIO);
        keep_screenshot(notice, "system-scenario");
        QTest::keyClick(notice, Qt::Key_Escape);
    });
    user.Then("the notice is gone", [&] { return shown_dialog(IDD_SYSTEM_SCENARIO) == nullptr; },
              [&] { QTest::keyClick(qt().widget(d.Control(OSyncScenariosDialog::kList)), Qt::Key_Escape); });
    user.stuck = [&] { d.EndDialog(-5); };
    (void)d.DoModal();
    EXPECT_TRUE(user.Finished()) << testing::PrintToString(user.done);
    EXPECT_EQ(user.done.size(), 4u) << testing::PrintToString(user.done);
    EXPECT_FALSE(delete_on);
    EXPECT_EQ(list.size(), 2u) << "Cancel in the notice makes no copy";
}

TEST(QtScenarios, TheEditorOnEachOfItsPages) {
    ScenarioList list = two_scenarios();
    SyncScenario copy = list[1];
    OSyncScenarioDialog d(nullptr, copy, &list, 1);
    std::vector<int> shown;
    UserSteps user;
    const std::vector<ScenarioCategory>& categories = ScenarioCategories();
    for (size_t i = 0; i < categories.size(); ++i) {
        // The lambdas run inside DoModal, after this loop has ended, so each takes its own copy of
        // the page number; a reference to the loop variable would dangle.
        const int n = static_cast<int>(i);
        user.Then("page " + std::to_string(n), [&d, n] { return shown_dialog(IDD_SYNC_SCENARIO) && d.Category() == n; },
                  [&, n] {
                      // A missing page is recorded as 0, which shows up as a mismatch in the final
                      // comparison instead of a null dereference.
                      shown.push_back(d.Page() ? d.Page()->TemplateId() : 0);
                      keep_screenshot(shown_dialog(IDD_SYNC_SCENARIO),
                                      "page-" + std::to_string(categories[static_cast<size_t>(n)].template_id));
                      QWidget* list_widget = qt().widget(d.Control(OSyncScenarioDialog::kCategories));
                      // Each Down brings up the page the next step waits for. With six categories,
                      // steps 0 to 4 press Down and step 5 presses Escape, which makes DoModal
                      // return ID_CANCEL.
                      if (n + 1 < static_cast<int>(categories.size())) QTest::keyClick(list_widget, Qt::Key_Down);
                      else QTest::keyClick(list_widget, Qt::Key_Escape);
                  });
    }
    // The value -5 differs from ID_CANCEL, so a run ended this way also fails the check on
    // DoModal's result.
    user.stuck = [&] { d.EndDialog(-5); };
    EXPECT_EQ(d.DoModal(), ID_CANCEL);
    EXPECT_TRUE(user.Finished()) << testing::PrintToString(user.done);
    EXPECT_EQ(shown, (std::vector<int>{118, 119, 120, 121, 122, 123}));
}

}  // namespace
