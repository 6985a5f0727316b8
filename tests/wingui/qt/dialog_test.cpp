// A dialog made from its template on the real window system, offscreen:
// Close Options comes up as a modal dialog over its owner with its
// controls where the template puts them by the dialog font's measure,
// takes the user's keys (an arrow inside the radio group, Tab, Return,
// Escape) and ends as the user ends it, with input for the owner thrown
// away meanwhile.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>

#include "qt_frames_fixture.h"
#include "wingui/items/dlgtmpl.h"

namespace {

// Close Options as its code starts it: Discard Letter checked and focused.
struct CloseOptions : ODialog {
    CloseOptions(NativeWnd owner) : ODialog(144, owner) {}
    bool OnInitDialog() override {
        native().set_check(Control(1199), true);
        native().set_focus(Control(1199));
        return false;
    }
    std::vector<int> clicked;
    bool OnControl(int id, int code) override {
        if (code == NC_CLICKED) clicked.push_back(id);
        return ODialog::OnControl(id, code);
    }
};

struct Owner : NativeEvents {
    int commands = 0;
    bool on_command(int, int, NativeWnd) override {
        ++commands;
        return true;
    }
};

QWidget* control_widget(const ODialog& d, int id) { return qt().widget(d.Control(id)); }

TEST(QtDialog, CloseOptionsTakesTheUsersKeysAndEndsAsTheUserEndsIt) {
    Owner owner_events;
    NativeCreate oc;
    oc.kind = NativeKind::top_level;
    oc.text = "owner";
    const NativeWnd owner = qt().create(oc);
    qt().set_events(owner, &owner_events);
    qt().set_geometry(owner, {50, 50, 650, 450});
    NativeCreate bc;
    bc.kind = NativeKind::button;
    bc.parent = owner;
    bc.control_id = 77;
    bc.text = "Outside";
    const NativeWnd outside = qt().create(bc);
    qt().set_geometry(outside, {10, 10, 110, 40});
    qt().show(owner, SHOW_NORMAL);

    struct Ending {
        const char* name;
        std::function<void(CloseOptions&)> act;
        int result;
    };
    const Ending endings[] = {
        {"Return on OK", [](CloseOptions& d) { QTest::keyClick(control_widget(d, ID_OK), Qt::Key_Return); }, ID_OK},
        {"Escape", [](CloseOptions& d) { QTest::keyClick(control_widget(d, ID_OK), Qt::Key_Escape); }, ID_CANCEL},
        {"the close box", [](CloseOptions& d) { qt().widget(d.Wnd())->close(); }, ID_CANCEL},
    };
    bool first = true;
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        CloseOptions d(owner);
        bool discard_after_down = true;
        int beeps = 0;
        UserSteps user;
        user.Then("the dialog is up", [&] { return d.Wnd() != 0 && qt().is_visible(d.Wnd()); }, [&] {
            QWidget* dlg = qt().widget(d.Wnd());
            EXPECT_EQ(dlg->windowTitle(), "Close Options");
            EXPECT_TRUE(dlg->windowFlags() & Qt::Dialog);
            EXPECT_EQ(dlg->parentWidget(), qt().widget(owner)) << "owned by its owner's window";
            // The controls are found by their ids, placed by the dialog
            // font's average character: a unit is a quarter of its width
            // and an eighth of its height.
            auto* send = dlg->findChild<QRadioButton*>("1200");
            auto* ok = dlg->findChild<QPushButton*>("1");
            ASSERT_NE(send, nullptr);
            ASSERT_NE(ok, nullptr);
            EXPECT_EQ(send->text(), "Send Letter");
            EXPECT_EQ(send->font().pointSize(), 8);
            const QFontMetrics fm(dlg->font());
            const int bx = (fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") + 26) / 52;
            const int by = fm.height();
            auto mx = [&](int du) { return (du * bx + 2) / 4; };
            auto my = [&](int du) { return (du * by + 4) / 8; };
            EXPECT_EQ(send->geometry(), QRect(QPoint(mx(7), my(25)), QPoint(mx(97) - 1, my(35) - 1)));
            EXPECT_EQ(ok->geometry(), QRect(QPoint(mx(103), my(7)), QPoint(mx(153) - 1, my(21) - 1)));
            EXPECT_EQ(qt().client_size(d.Wnd()), (NativeSize{mx(160), my(46)}));
            if (first) keep_screenshot(dlg, "close-options");
            beeps = qt().beeps();
            QTest::mouseClick(qt().widget(outside), Qt::LeftButton);
            QTest::keyClick(control_widget(d, 1199), Qt::Key_Down);
        });
        user.Then("Send Letter is chosen", [&] { return qt().checked(d.Control(1200)); }, [&] {
            discard_after_down = qt().checked(d.Control(1199));
            QTest::keyClick(control_widget(d, 1200), Qt::Key_Tab);
        });
        user.Then("OK has the focus", [&] { return qt().focus() == d.Control(ID_OK); }, [&] { e.act(d); });
        user.stuck = [&] { d.EndDialog(-5); };

        EXPECT_EQ(d.DoModal(), e.result);
        EXPECT_TRUE(user.Finished()) << testing::PrintToString(user.done);
        EXPECT_EQ(user.done.size(), 3u) << testing::PrintToString(user.done);
        EXPECT_FALSE(discard_after_down) << "the arrow moved the choice inside the group";
        EXPECT_EQ(d.clicked.front(), 1200);
        EXPECT_EQ(owner_events.commands, 0) << "the press on the owner was thrown away";
        EXPECT_EQ(qt().beeps(), beeps + 1) << "with a beep";
        EXPECT_EQ(d.Wnd(), 0u) << "the dialog's window is gone";
        first = false;
    }
    // The owner takes input again.
    QTest::mouseClick(qt().widget(outside), Qt::LeftButton);
    EXPECT_EQ(owner_events.commands, 1);
    qt().set_events(owner, nullptr);
    qt().destroy(owner);
}

// Return in the aliases list is the list's double click (its code adds
// the alias to To), not the default button; Alt and a mnemonic press its
// button; Escape ends the dialog, which has no Cancel button.
TEST(QtDialog, ChooseAliasesGivesReturnInItsListToTheList) {
    struct ChooseAliases : ODialog {
        ChooseAliases() : ODialog(142, 0) {}
        std::vector<std::pair<int, int>> told;
        bool OnInitDialog() override {
            native().list_set_items(Control(1021), {"anna    anna@example.org", "bob"});
            native().list_set_current(Control(1021), 0);
            return true;
        }
        bool OnControl(int id, int code) override {
            told.emplace_back(id, code);
            return ODialog::OnControl(id, code);
        }
    } d;
    UserSteps user;
    user.Then("the list has the focus", [&] { return d.Wnd() != 0 && qt().focus() == d.Control(1021); }, [&] {
        keep_screenshot(qt().widget(d.Wnd()), "choose-aliases");
        QTest::keyClick(control_widget(d, 1021), Qt::Key_Return);
        QTest::keyClick(control_widget(d, 1021), Qt::Key_B, Qt::AltModifier);
    });
    user.Then("both were told", [&] { return d.told.size() >= 2; },
              [&] { QTest::keyClick(control_widget(d, 1021), Qt::Key_Escape); });
    user.stuck = [&] { d.EndDialog(-5); };
    EXPECT_EQ(d.DoModal(), ID_CANCEL);
    EXPECT_TRUE(user.Finished()) << testing::PrintToString(user.done);
    const std::vector<std::pair<int, int>> want{{1021, NC_DBLCLK}, {1026, NC_CLICKED}, {ID_CANCEL, NC_CLICKED}};
    EXPECT_EQ(d.told, want);
}

}  // namespace
