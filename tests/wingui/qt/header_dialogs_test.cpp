// The Mail Headers and Custom Headers dialogs and the Templates frame on
// the real window system, offscreen: each comes up, is used with the
// keyboard and the mouse, and leaves its effect in the engine; a picture
// of each is kept in the test's output directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLineEdit>
#include <QListWidget>

#include "qt_frames_fixture.h"
#include "shell/option_list.h"
#include "shell/var_cmds.h"
#include "wingui/items/listbox.h"
#include "wingui/windows/hdrdlgs.h"
#include "wingui/windows/templfrm.h"

namespace {

std::vector<std::string>& composed() {
    static std::vector<std::string> c;
    return c;
}

int record_mail(int argc, strvec& argv, msg_group*) {
    composed().push_back(argc > 2 ? argv[2] : "");
    return 0;
}

// Whether the engine is between commands.  A step that comes due while a
// command runs (the engine pumps events in its waits) starts only after
// it: the end of the wait cursor throws queued timer input away, the
// start of that step's action with it.
bool idle() { return gui_state().busy_count == 0 && gui_state().command_depth == 0; }

std::vector<std::string> names_of(OptionListId list) {
    std::vector<std::string> out;
    for (const Option* o : option_list_entries(list)) out.push_back(o->name);
    return out;
}

class QtHeaderDialogs : public QtFrames {
protected:
    void SetUp() override {
        QtFrames::SetUp();
        register_variable_commands();
        static const CommandEntry rows[] = {{"mail", record_mail, 0}};
        register_commands(rows);
        composed().clear();
    }
    QWidget* Widget(const ODialog& d, int id) { return qt().widget(d.Control(id)); }
};

TEST_F(QtHeaderDialogs, MailHeadersIgnoresAndRetainsWhatIsTypedAndPicked) {
    QtFrame& main = Main();
    OHeadersDialog d(main);
    UserSteps user;
    // After a command has run, the mouse input queued meanwhile is thrown
    // away: the steps that follow one use the keyboard.
    user.Then("the dialog is up", [&] { return d.Wnd() != 0 && qt().widget(d.Wnd())->isVisible(); }, [&] {
        QTest::mouseClick(Widget(d, OHeadersDialog::kName), Qt::LeftButton);
        // Return in the name field is Apply, the default button.
        QTest::keyClicks(Widget(d, OHeadersDialog::kName), "X-Mailer and more");
        QTest::keyClick(Widget(d, OHeadersDialog::kName), Qt::Key_Return);
    });
    user.Then("X-Mailer is ignored", [&] { return idle() && names_of(OptionListId::ignore_list).size() == 1; }, [&] {
        keep_screenshot(qt().widget(d.Wnd()), "ignored");
        QTest::keyClick(qt().widget(d.Wnd()), Qt::Key_Y, Qt::AltModifier);
        QTest::keyClick(qt().widget(d.Wnd()), Qt::Key_E, Qt::AltModifier);
        QWidget* available = Widget(d, OHeadersDialog::kAvailable);
        QTest::keyClick(available, Qt::Key_Home);
        const auto& names = AvailableHeaderNames();
        const auto subject = std::find(names.begin(), names.end(), "Subject") - names.begin();
        for (auto i = 0; i < subject; ++i) QTest::keyClick(available, Qt::Key_Down);
    });
    user.Then("the choice is in the field",
              [&] { return idle() && qt().text(d.Control(OHeadersDialog::kName)) == "Subject"; },
              [&] { QTest::keyClick(qt().widget(d.Wnd()), Qt::Key_A, Qt::AltModifier); });
    user.Then("Subject is retained", [&] { return idle() && names_of(OptionListId::retain_list).size() == 1; }, [&] {
        keep_screenshot(qt().widget(d.Wnd()), "retained");
        QTest::keyClick(qt().widget(d.Wnd()), Qt::Key_O, Qt::AltModifier);
    });
    user.stuck = [&] { d.EndDialog(-5); };
    EXPECT_EQ(d.DoModal(), ID_OK) << testing::PrintToString(user.done) << testing::PrintToString(boxes_shown());
    EXPECT_TRUE(user.Finished()) << testing::PrintToString(user.done);
    EXPECT_EQ(names_of(OptionListId::ignore_list), std::vector<std::string>{"X-Mailer"});
    EXPECT_EQ(names_of(OptionListId::retain_list), std::vector<std::string>{"Subject"});
}

TEST_F(QtHeaderDialogs, CustomHeadersDefinesAHeaderAndSplitsItsLineBack) {
    ASSERT_EQ(cmd_line("my_hdr A-First: one", nullptr), 0);
    QtFrame& main = Main();
    OEnvelopeDialog d(main);
    UserSteps user;
    user.Then("the dialog is up", [&] { return d.Wnd() != 0 && qt().widget(d.Wnd())->isVisible(); }, [&] {
        QTest::keyClicks(Widget(d, OEnvelopeDialog::kName), "X-Org");
        QTest::keyClicks(Widget(d, OEnvelopeDialog::kText), "Acme & Sons; $(true)");
        keep_screenshot(qt().widget(d.Wnd()), "typed");
        QTest::keyClick(Widget(d, OEnvelopeDialog::kText), Qt::Key_Return);
    });
    user.Then("the header is listed", [&] { return idle() && native().list_count(d.Control(OEnvelopeDialog::kList)) == 2; },
              [&] {
                  // Its line is the last.
                  QWidget* list = Widget(d, OEnvelopeDialog::kList);
                  list->setFocus();
                  QTest::keyClick(list, Qt::Key_End);
              });
    user.Then("the line is split back",
              [&] { return idle() && qt().text(d.Control(OEnvelopeDialog::kText)) == "Acme & Sons; $(true)"; }, [&] {
                  keep_screenshot(qt().widget(d.Wnd()), "selected");
                  QTest::keyClick(qt().widget(d.Wnd()), Qt::Key_O, Qt::AltModifier);
              });
    user.stuck = [&] { d.EndDialog(-5); };
    EXPECT_EQ(d.DoModal(), ID_OK) << testing::PrintToString(user.done) << testing::PrintToString(boxes_shown());
    EXPECT_TRUE(user.Finished()) << testing::PrintToString(user.done);
    const Option* o = find_option(OptionListId::my_hdr_list, "X-Org:");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->value, "Acme & Sons; $(true)");
}

TEST_F(QtHeaderDialogs, TheTemplatesFrameComposesFromTheTemplateDoubleClicked) {
    const std::string templates = dir.path() + "/templates";
    ASSERT_EQ(::mkdir(templates.c_str(), 0755), 0);
    for (const char* name : {"meeting", "reply; $(x)", "thanks"}) (void)dir.write(std::string("templates/") + name, "x\n");
    ASSERT_EQ(cmd_line("set templates=" + templates, nullptr), 0);
    (void)Main();
    auto* f = new OTemplatesFrame;
    f->Show();
    QWidget* window = frame_widget(*f);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* list = qobject_cast<QListWidget*>(item_widget(f->list));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentRow(), 0);
    keep_screenshot(window, "listed");
    QListWidgetItem* item = list->item(1);
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_SOON(!composed().empty());
    EXPECT_EQ(composed(), std::vector<std::string>{templates + "/reply; $(x)"});
    EXPECT_FALSE(f->IsShown()) << "the frame closes once the message is begun";
}

}  // namespace
