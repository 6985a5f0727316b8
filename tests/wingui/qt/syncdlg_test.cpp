// The synchronisation's dialogs on the real window system, offscreen: each
// comes up from its template with the engine's data in it (screenshots in
// the test's output directory), and the preview's Mark works on the real
// list as on the fake: every selected line marked, the selection gone.
#include <gtest/gtest.h>

#include <QListWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "qt_frames_fixture.h"
#include "wingui/windows/syncdlg.h"

namespace {

// A dialog that shows itself to the test once it is up, then ends.
template <class D>
struct Shown : D {
    // The check comes first and the remaining arguments are forwarded to the dialog's own
    // constructor. It is only stored here; it runs once DoModal has brought the dialog up.
    template <class... A>
    explicit Shown(std::function<void(Shown&)> look, A&&... args) : D(std::forward<A>(args)...), look_(std::move(look)) {}
    // The dialog's own initialisation runs first, so the check sees filled controls. EndDialog
    // follows at once, so DoModal returns ID_CANCEL without any user steps. A failed ASSERT in the
    // check returns from the lambda alone, and the dialog is still ended.
    bool OnInitDialog() override {
        D::OnInitDialog();
        look_(*this);
        D::EndDialog(ID_CANCEL);
        return false;
    }
    // What a control tells the dialog.
    void Notify(int id, int code) { D::OnControl(id, code); }

private:
    std::function<void(Shown&)> look_;
};

TEST(QtSyncDialogs, TheScenarioChoiceShowsNamesAndTheSelectedDescription) {
    ScenarioList list(2);
    list[0].Name = "Office";
    list[0].Description = "Copies new mail both ways.\r\nLeaves deleted mail on the host.";
    list[1].Name = "Laptop";
    int index = -1;
    Shown<OSyncSelectDialog> d(
        [](Shown<OSyncSelectDialog>& s) {
            auto* l = qobject_cast<QListWidget*>(qt().widget(s.Control(OSyncSelectDialog::kList)));
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(l->count(), 2);
            qt().list_set_current(s.Control(OSyncSelectDialog::kList), 0);
            // The selection change is handed to the dialog directly, so the checks below test its
            // handler and do not rely on the list sending the notice itself.
            s.Notify(OSyncSelectDialog::kList, NC_SELCHANGE);
            // The stored description breaks its lines with CR LF; the label shows a plain LF.
            EXPECT_EQ(qt().text(s.Control(OSyncSelectDialog::kDescription)),
                      "Copies new mail both ways.\nLeaves deleted mail on the host.");
            EXPECT_TRUE(qt().is_enabled(s.Control(OSyncSelectDialog::kSynchronize)));
            keep_screenshot(qt().widget(s.Wnd()), "select");
        },
        nullptr, list, &index);
    EXPECT_EQ(d.DoModal(), ID_CANCEL);
}

TEST(QtSyncDialogs, TheConfirmationShowsItsThreeChoices) {
    Shown<OSyncConfirmDialog> d(
        [](Shown<OSyncConfirmDialog>& s) {
            // The first line is wider than its label: it is shown in two.
            const NativeWnd label = s.Control(OSyncConfirmDialog::kPreviewText);
            // The wrapped text holds its line break as a real newline, so it can be split here and
            // each part measured against the label's width.
            const QStringList lines = QString::fromStdString(qt().text(label)).split('\n');
            EXPECT_EQ(lines.size(), 2);
            for (const QString& line : lines)
                EXPECT_LE(qt().text_extent(label, line.toStdString()).cx, qt().geometry(label).width());
            keep_screenshot(qt().widget(s.Wnd()), "confirm");
        },
        nullptr);
    EXPECT_EQ(d.DoModal(), ID_CANCEL);
}

TEST(QtSyncDialogs, ThePreviewMarksEverySelectedLineOfALongList) {
    constexpr int n = 2000;
    // One char for each row, because the rows need a separate address for each flag and the packed
    // std::vector<bool> has none. The rows point into this vector, so it must not be resized and
    // must outlive the dialog.
    std::vector<char> flags(n, 0);
    std::vector<SyncPreviewRow> rows(n);
    for (int i = 0; i < n; ++i) {
        rows[static_cast<size_t>(i)].kind = i % 8;
        rows[static_cast<size_t>(i)].msg = i;
        // The sizes repeat as 500, 1200, 1900, 2600 and 3300 bytes. Cut down to whole K one by one
        // they are 0, 1, 1, 2 and 3, so five rows make 7 K and 2000 rows make the 2800 K expected
        // below. Rounding the total instead would give about 3710 K.
        rows[static_cast<size_t>(i)].size = static_cast<std::uint32_t>(500 + 700 * (i % 5));
        rows[static_cast<size_t>(i)].act = reinterpret_cast<bool*>(&flags[static_cast<size_t>(i)]);
    }
    // One line is marked from the start, so marking must set flags and not flip them, or the final
    // count would be one short.
    flags[1] = 1;
    auto summary = [](const SyncPreviewRow& r) -> std::optional<std::string> {
        return "sender" + std::to_string(r.msg) + "@example.com  Jan  1  Subject " + std::to_string(r.msg);
    };
    Shown<OSyncPreviewDialog> d(
        [&](Shown<OSyncPreviewDialog>& s) {
            const NativeWnd list = s.Control(OSyncPreviewDialog::kList);
            auto* l = qobject_cast<QListWidget*>(qt().widget(list));
            ASSERT_NE(l, nullptr);
            ASSERT_EQ(l->count(), n);
            keep_screenshot(qt().widget(s.Wnd()), "preview");
            // Index -1 stands for the whole list, so all 2000 lines are selected in one call.
            qt().list_set_selected(list, -1, true);
            s.MarkSelected(true);
            EXPECT_TRUE(qt().list_selection(list).empty());
            int marked = 0;
            // A marked line's text begins with "+", so this counts what the list shows, apart from
            // the flags behind it.
            for (int i = 0; i < l->count(); ++i) marked += l->item(i)->text().startsWith('+') ? 1 : 0;
            EXPECT_EQ(marked, n);
            EXPECT_EQ(qt().text(s.Control(OSyncPreviewDialog::kCount)), "(2000 messages selected, 2800 K)");
            // Marking cleared the selection, which leaves Mark with nothing to work on.
            EXPECT_FALSE(qt().is_enabled(s.Control(OSyncPreviewDialog::kMark)));
            keep_screenshot(qt().widget(s.Wnd()), "preview-marked");
        },
        nullptr, rows, summary);
    EXPECT_EQ(d.DoModal(), ID_CANCEL);
    // The marks were written straight through the rows' pointers, so they remain set although the
    // dialog ended with ID_CANCEL.
    EXPECT_EQ(std::count(flags.begin(), flags.end(), 1), n);
}

}  // namespace
