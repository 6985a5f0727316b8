// The setup dialog's pages on the real window system, offscreen: each
// page's controls laid out from its template with the lists' fixed lines
// (the time zones and the fonts' labels as the pages fill them), every
// control inside the page and no two fields over each other.  A picture
// of each page is kept in the test's output directory.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QWidget>

#include "qt_frames_fixture.h"
#include "wingui/items/dlgtmpl.h"
#include "wingui/items/fontset.h"
#include "wingui/windows/setupdlg.h"

namespace {

// A page shown as a dialog of its own, its lists filled as the setup
// dialog fills them.
struct PageDialog : ODialog {
    explicit PageDialog(int id) : ODialog(id, 0), id_(id) {}
    bool OnInitDialog() override {
        if (id_ == IDD_SETUP_OUTGOING) {
            native().list_set_items(Control(120), SetupTimeZoneLines());
            native().list_set_current(Control(120), 44);
        }
        if (id_ == IDD_SETUP_FONTS) {
            OFontSettings fonts;
            fonts.ApplyToControls(Control(104));
            native().list_set_current(Control(104), 0);
        }
        return true;
    }
    int id_;
};

TEST(QtSetupPages, EveryPageLaysOutItsControlsInsideThePage) {
    struct Page {
        int id;
        const char* name;
        std::vector<std::pair<int, int>> list_counts;   // combo id, lines
    };
    const Page pages[] = {
        {IDD_SETUP_CONNECTION, "connection", {}},
        {IDD_SETUP_DIRECTORIES, "directories", {}},
        {IDD_SETUP_INCOMING, "incoming", {}},
        {IDD_SETUP_OUTGOING, "outgoing", {{120, 68}}},
        {IDD_SETUP_USERINFO, "userinfo", {}},
        {IDD_SETUP_OPOP, "opop", {}},
        {IDD_SETUP_FONTS, "fonts", {}},
        {IDD_SETUP_MODEM, "modem", {{1056, 1}, {1059, 5}, {1050, 4}, {1051, 15}, {1052, 5}, {1053, 6}, {1054, 3}, {1055, 4}}},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(p.name);
        PageDialog d(p.id);
        UserSteps user;
        user.Then("the page is up", [&] { return d.Wnd() != 0 && qt().is_visible(d.Wnd()); }, [&] {
            QWidget* dlg = qt().widget(d.Wnd());
            const QRect area = dlg->rect();
            std::vector<QRect> fields;
            for (const DialogControl& c : d.Template()->controls) {
                if (c.id <= 0) continue;
                QWidget* w = qt().widget(d.Control(c.id));
                ASSERT_NE(w, nullptr) << c.id;
                EXPECT_TRUE(area.contains(w->geometry())) << c.id;
                if (c.kind != "GROUPBOX") fields.push_back(w->geometry());
            }
            for (size_t i = 0; i < fields.size(); ++i)
                for (size_t j = i + 1; j < fields.size(); ++j)
                    EXPECT_FALSE(fields[i].intersects(fields[j])) << i << " " << j;
            for (const auto& [id, lines] : p.list_counts) {
                auto* combo = qobject_cast<QComboBox*>(qt().widget(d.Control(id)));
                ASSERT_NE(combo, nullptr) << id;
                EXPECT_EQ(combo->count(), lines) << id;
            }
            keep_screenshot(dlg, p.name);
            d.EndDialog(ID_CANCEL);
        });
        user.stuck = [&] { d.EndDialog(-5); };
        EXPECT_EQ(d.DoModal(), ID_CANCEL);
        EXPECT_TRUE(user.Finished()) << testing::PrintToString(user.done);
    }
}

}  // namespace
