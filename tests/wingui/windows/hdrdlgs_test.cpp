// The Mail Headers and Custom Headers dialogs driven through their
// controls: what they define and remove is what the engine's ignore,
// retain and my_hdr lists hold afterwards and what saveopts writes, and
// what the user typed reaches the engine as one header name, never as
// command text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "scripted_dialog.h"
#include "shell/option_list.h"
#include "shell/saveopts.h"
#include "support/outside_tool.h"
#include "wingui/frames/choice.h"
#include "wingui/frames/guiapi_fixture.h"
#include "wingui/frames/guicmds.h"
#include "wingui/windows/hdrdlgs.h"
#include "wingui/windows/windows.h"

namespace {

// These tests open each header dialog modally over the main frame, act on its controls through the
// fake window layer, and compare the controls with the engine's option lists. Run carries each of
// the scripted dialogs: the test's callback works on the open dialog, then a posted click on Close
// ends the modal loop. Results are read on two sides, as the lines a list control shows and as the
// entries read straight from the option lists. Message boxes gather in fake.boxes and command
// output in seen().printed and pane, so a test that checks them for one step empties them first.
std::vector<std::string> names_of(OptionListId list) {
    std::vector<std::string> out;
    for (const Option* o : option_list_entries(list)) out.push_back(o->name);
    return out;
}

// Pairs come in the list's own order and the name keeps its colon, for example {"X-Org:", "Acme"}.
// The dialog sorts its lines by name, so the two orders can differ.
std::vector<std::pair<std::string, std::string>> my_headers() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const Option* o : option_list_entries(OptionListId::my_hdr_list)) out.emplace_back(o->name, o->value);
    return out;
}

class HeaderDialogs : public GuiApiTest {
protected:
    void SetUp() override {
        GuiApiTest::SetUp();
        windows_install();
        register_saveopts_commands();
        MakeMain();
        // Boxes raised during the setup must not count, since tests expect an empty list or search
        // it for a warning.
        fake.boxes.clear();
    }
    OFrame& MainFrame() { return *gui_state().main_frame; }
    std::string Boxes() const { return testing::PrintToString(fake.boxes); }
    // Runs `user` in a dialog of kind D over the main frame; it is closed
    // afterwards.
    template <class D>
    void Run(const std::function<void(Scripted<D>&)>& user) {
        // The callback is wrapped so that the close click is posted even when an ASSERT inside it
        // fails: ASSERT returns from the callback only, and without the click the modal loop would
        // have nothing to end it.
        Scripted<D> dialog(MainFrame(), [&](Scripted<D>& d) {
            user(d);
            fake.post_click(d.Ctl(D::kClose));
        });
        // Any other result means the dialog ended some way other than through its Close button;
        // the boxes are printed because a warning often tells why.
        EXPECT_EQ(dialog.DoModal(), ID_OK) << Boxes();
    }
    // Reads the control rather than the engine, so it shows whether the dialog refreshed itself
    // after a command.
    std::vector<std::string> Lines(NativeWnd list) {
        std::vector<std::string> out;
        for (int i = 0; i < fake.list_count(list); ++i) out.push_back(fake.list_text(list, i));
        return out;
    }
};

using Headers = Scripted<OHeadersDialog>;
using Envelope = Scripted<OEnvelopeDialog>;

// --- Mail Headers ----------------------------------------------------------------

TEST_F(HeaderDialogs, MailHeadersListsTheChosenListAndOffersTheUsualNames) {
    // Given out of alphabetical order on purpose: the dialog must list Received before X-Mailer.
    ASSERT_EQ(cmd_line("ignore X-Mailer Received", nullptr), 0);
    ASSERT_EQ(cmd_line("retain Subject", nullptr), 0);
    Run<OHeadersDialog>([&](Headers& d) {
        EXPECT_TRUE(fake.checked(d.Ctl(OHeadersDialog::kIgnored)));
        EXPECT_EQ(Lines(d.Ctl(OHeadersDialog::kCurrent)), (std::vector<std::string>{"Received", "X-Mailer"}));
        const std::vector<std::string> offered = Lines(d.Ctl(OHeadersDialog::kAvailable));
        // The next test picks choices by index, so a change in the number or order of the offered
        // names also shifts what indexes 24, 6 and 8 mean there.
        EXPECT_EQ(offered.size(), 29u);
        EXPECT_EQ(offered, AvailableHeaderNames());
        EXPECT_TRUE(std::is_sorted(offered.begin(), offered.end()));
        // Show Only lists the other list at once, and back.
        fake.click(d.Ctl(OHeadersDialog::kShowOnly));
        EXPECT_EQ(Lines(d.Ctl(OHeadersDialog::kCurrent)), std::vector<std::string>{"Subject"});
        fake.click(d.Ctl(OHeadersDialog::kIgnored));
        EXPECT_EQ(Lines(d.Ctl(OHeadersDialog::kCurrent)), (std::vector<std::string>{"Received", "X-Mailer"}));
    });
}

// One dialog stays open while the radio buttons change, so a dialog that remembered the list
// chosen at opening would put From and To among the ignored headers and fail the lists compared at
// the end.
TEST_F(HeaderDialogs, ApplyAndDeleteFollowTheRadioButtonsAtTheClick) {
    Run<OHeadersDialog>([&](Headers& d) {
        const NativeWnd name = d.Ctl(OHeadersDialog::kName);
        const NativeWnd available = d.Ctl(OHeadersDialog::kAvailable);
        const NativeWnd current = d.Ctl(OHeadersDialog::kCurrent);
        // A choice picked fills the field; Apply ignores it.
        fake.user_select(available, {24});
        EXPECT_EQ(fake.text(name), "Subject");
        fake.click(d.Ctl(OHeadersDialog::kApply));
        EXPECT_EQ(fake.text(name), "") << "emptied after the command";
        EXPECT_EQ(Lines(current), std::vector<std::string>{"Subject"});
        // Further words after the name are not part of it; a colon after
        // the name is the header's own.
        fake.set_text(name, "X-Mailer: and more words");
        // Only X-Mailer is stored: the colon and the words after it are dropped, as the final
        // ignore list shows.
        fake.click(d.Ctl(OHeadersDialog::kApply));
        // A double click in the choices applies.
        fake.user_double_click(available, 6);
        // Show Only now: the same buttons edit the retained headers.
        fake.click(d.Ctl(OHeadersDialog::kShowOnly));
        // Index 8 is From, which is why the retained list reads From, To once To has been typed
        // and applied.
        fake.user_double_click(available, 8);
        fake.set_text(name, "To");
        fake.click(d.Ctl(OHeadersDialog::kApply));
        EXPECT_EQ(Lines(current), (std::vector<std::string>{"From", "To"}));
        // A double click in the current settings deletes.
        fake.user_double_click(current, 1);
        EXPECT_EQ(Lines(current), std::vector<std::string>{"From"});
        fake.click(d.Ctl(OHeadersDialog::kIgnored));
        // Row 0 is the name applied earlier by double click: the choices are sorted and index 6
        // comes before From at 8, hence before Subject. Deleting it leaves Subject and X-Mailer.
        fake.user_select(current, {0});
        fake.click(d.Ctl(OHeadersDialog::kDelete));
    });
    EXPECT_EQ(names_of(OptionListId::ignore_list), (std::vector<std::string>{"Subject", "X-Mailer"}));
    EXPECT_EQ(names_of(OptionListId::retain_list), std::vector<std::string>{"From"});
    EXPECT_TRUE(fake.boxes.empty()) << Boxes();
    // What the listing commands print.
    pane.clear();
    // A listing may arrive as printed text or in the pane, so both are emptied before the command
    // and joined after it.
    seen().printed.clear();
    ASSERT_EQ(cmd_line("ignore", nullptr), 0);
    const std::string listed = seen().printed + pane;
    EXPECT_NE(listed.find("Subject"), std::string::npos) << listed;
    EXPECT_NE(listed.find("X-Mailer"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("Errors-To"), std::string::npos) << listed;
}

TEST_F(HeaderDialogs, ATypedNameIsOneHeaderNameOrRefused) {
    // A row with a stored name expects no box at all; a row with a null one expects the warning
    // and an unchanged, empty list.
    struct Row {
        const char* typed;
        const char* stored;   // the name the list holds; null: refused
        const char* told;     // in the warning
    } rows[] = {
        {"it's", "it's", nullptr},
        {"a;echo", "a;echo", nullptr},
        {"$(echo)x", "$(echo)x", nullptr},
        {"\"quoted\"", "\"quoted\"", nullptr},
        {"-x", "-x", nullptr},
        {"?all", "?all", nullptr},
        {"  Spaced   out", "Spaced", nullptr},
        {"", nullptr, "Need a header name."},
        {"   ", nullptr, "Need a header name."},
        {"a=b", nullptr, "not a header name"},
        {"*", nullptr, "not a header name"},
        {"a:b", nullptr, "not a header name"},
        {"\x1b[2J", nullptr, "not a header name"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        (void)cmd_line("unignore *", nullptr);
        // Comes after the unignore command, which empties the list left by the row before, so that
        // nothing this command prints is counted as output of the typed name below.
        seen() = {};
        fake.boxes.clear();
        pane.clear();
        Run<OHeadersDialog>([&](Headers& d) {
            fake.set_text(d.Ctl(OHeadersDialog::kName), r.typed);
            // The argument chooses the command: false applies the name, true deletes it. The
            // result is true only when the name was accepted.
            EXPECT_EQ(d.ApplyNames(false), r.stored != nullptr);
            // A refused name stays in the field for the user to mend.
            if (!r.stored) {
                EXPECT_EQ(fake.text(d.Ctl(OHeadersDialog::kName)), r.typed);
            }
        });
        if (r.stored) {
            // Comparing the whole list catches a name split into several entries as well as one
            // changed by quoting: "a;echo" must come back as a single entry with its semicolon.
            EXPECT_EQ(names_of(OptionListId::ignore_list), std::vector<std::string>{r.stored});
            EXPECT_TRUE(fake.boxes.empty()) << Boxes();
        } else {
            EXPECT_TRUE(names_of(OptionListId::ignore_list).empty());
            EXPECT_NE(Boxes().find(r.told), std::string::npos) << Boxes();
        }
        // Nothing the user typed ran as a command.
        EXPECT_EQ(seen().printed + pane, "");
    }
}

// An engine command given a star clears the whole list, as the unignore command in the test above
// relies on. Passing the typed star on would therefore remove both headers, so the dialog has to
// refuse it before any command runs.
TEST_F(HeaderDialogs, DeletingTheNameStarRemovesNoOtherHeader) {
    ASSERT_EQ(cmd_line("ignore Received X-Mailer", nullptr), 0);
    Run<OHeadersDialog>([&](Headers& d) {
        fake.set_text(d.Ctl(OHeadersDialog::kName), "*");
        EXPECT_FALSE(d.ApplyNames(true));
    });
    EXPECT_EQ(names_of(OptionListId::ignore_list), (std::vector<std::string>{"Received", "X-Mailer"}));
}

// --- Custom Headers ------------------------------------------------------------------

TEST_F(HeaderDialogs, CustomHeadersAreDefinedSplitBackAndRemoved) {
    // Defined by command, so the dialog must also pick up headers it did not create itself.
    ASSERT_EQ(cmd_line("my_hdr X-Zebra: last", nullptr), 0);
    Run<OEnvelopeDialog>([&](Envelope& d) {
        const NativeWnd name = d.Ctl(OEnvelopeDialog::kName);
        const NativeWnd text = d.Ctl(OEnvelopeDialog::kText);
        const NativeWnd list = d.Ctl(OEnvelopeDialog::kList);
        EXPECT_EQ(Lines(list).size(), 1u);
        // Typed without the colon: sent with one.  A text with blanks.
        fake.set_text(name, "X-Org");
        // The two blanks, the ampersand, the semicolon and the parentheses would each be altered
        // or acted on if the text were pasted unquoted into a command line.
        fake.set_text(text, "Acme  & Sons; $(rm x)");
        fake.click(d.Ctl(OEnvelopeDialog::kApply));
        EXPECT_EQ(fake.text(name), "") << Boxes();
        EXPECT_EQ(fake.text(text), "");
        // Typed with the colon: no second one.
        fake.set_text(name, "Organization:");
        fake.set_text(text, "it's \"ours\"");
        fake.click(d.Ctl(OEnvelopeDialog::kApply));
        const std::vector<std::string> lines = Lines(list);
        // Must be an ASSERT: the lines below index the vector, and with fewer entries they would
        // read past its end.
        ASSERT_EQ(lines.size(), 3u);
        // Sorted by name, the texts in one column after the longest name.
        EXPECT_EQ(lines[0].rfind("Organization:      it's", 0), 0u) << lines[0];
        EXPECT_EQ(lines[1].rfind("X-Org:             Acme", 0), 0u) << lines[1];
        // A line selected is split back into the fields, the text whole.
        fake.user_select(list, {1});
        EXPECT_EQ(fake.text(name), "X-Org:");
        EXPECT_EQ(fake.text(text), "Acme  & Sons; $(rm x)");
        fake.user_select(list, {2});
        EXPECT_EQ(fake.text(name), "X-Zebra:");
        // Delete works on the name that selecting row 2 put in the field, which leaves the two
        // headers defined here.
        fake.click(d.Ctl(OEnvelopeDialog::kDelete));
        EXPECT_EQ(fake.text(name), "");
        EXPECT_EQ(Lines(list).size(), 2u);
        fake.set_text(name, "half typed");
        fake.set_text(text, "x");
        // Clear only empties the fields. Had it applied them first, "half typed" would raise a
        // warning and stay in the field.
        fake.click(d.Ctl(OEnvelopeDialog::kClear));
        EXPECT_EQ(fake.text(name), "");
        EXPECT_EQ(fake.text(text), "");
    });
    // X-Org was defined first and so stands first, unlike in the sorted dialog. Each name has
    // exactly one colon, whether or not it was typed with one.
    EXPECT_EQ(my_headers(), (std::vector<std::pair<std::string, std::string>>{
                                {"X-Org:", "Acme  & Sons; $(rm x)"}, {"Organization:", "it's \"ours\""}}));
    EXPECT_EQ(seen().printed + pane, "");
}

// No row may define anything, so the rows need no cleaning up between them and the list must be
// empty after each one. The line break matters because a header ends at it: the rest of the text
// would be sent as a second header of its own.
TEST_F(HeaderDialogs, ACustomHeaderThatCannotBeSentAsTypedIsRefused) {
    struct Row {
        const char* name;
        const char* text;
        const char* told;
    } rows[] = {
        {"", "text", "Need a Header name."},
        {"X-Empty", "", "Specify text for Header"},
        {"X-Empty", "   ", "Specify text for Header"},
        {"Two words", "text", "not a header name"},
        {"X-A=b", "text", "not a header name"},
        {"X:Y", "text", "not a header name"},
        {"X-Inject", "one\nBcc: spy@example.com", "line break"},
        {"X-Term", "\x1b]0;title\x07", "control character"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name + std::string("|") + r.text);
        // Several rows expect the same words, so a box left from an earlier row would let a later
        // one pass without any warning.
        fake.boxes.clear();
        Run<OEnvelopeDialog>([&](Envelope& d) {
            fake.set_text(d.Ctl(OEnvelopeDialog::kName), r.name);
            fake.set_text(d.Ctl(OEnvelopeDialog::kText), r.text);
            // Apply is called directly rather than by a click because its result is part of what
            // is checked.
            EXPECT_FALSE(d.Apply());
            // The fields keep what the user typed.
            EXPECT_EQ(fake.text(d.Ctl(OEnvelopeDialog::kName)), r.name);
            EXPECT_EQ(fake.text(d.Ctl(OEnvelopeDialog::kText)), r.text);
        });
        EXPECT_TRUE(my_headers().empty());
        EXPECT_NE(Boxes().find(r.told), std::string::npos) << Boxes();
    }
}

// --- saving and opening ------------------------------------------------------------

TEST_F(HeaderDialogs, SaveWritesWhatTheDialogsDefined) {
    const std::string rc = dir.path() + "/saved.rc";
    Run<OHeadersDialog>([&](Headers& d) {
        fake.set_text(d.Ctl(OHeadersDialog::kName), "X-Mailer");
        fake.click(d.Ctl(OHeadersDialog::kApply));
        // Switching the radio button between the two applies sends the second name to the retain
        // list, which the saved file must show as a retain command.
        fake.click(d.Ctl(OHeadersDialog::kShowOnly));
        fake.set_text(d.Ctl(OHeadersDialog::kName), "Subject");
        fake.click(d.Ctl(OHeadersDialog::kApply));
    });
    Run<OEnvelopeDialog>([&](Envelope& d) {
        fake.set_text(d.Ctl(OEnvelopeDialog::kName), "X-Org");
        fake.set_text(d.Ctl(OEnvelopeDialog::kText), "Acme; Sons");
        fake.click(d.Ctl(OEnvelopeDialog::kApply));
        // Save asks for the file to write.
        fake.loop_steps.push_back([&] {
            const NativeWnd asking = fake.active_window();
            fake.set_text(fake.find_id(asking, CHOICE_ID_INPUT_FIELD), rc);
            fake.post_click(fake.find_id(asking, CHOICE_ID_INPUT_OK));
        });
        fake.click(d.Ctl(OEnvelopeDialog::kSave));
    });
    const std::string written = ScratchDir::read(rc);
    EXPECT_NE(written.find("ignore X-Mailer"), std::string::npos) << written;
    EXPECT_NE(written.find("retain Subject"), std::string::npos) << written;
    // The name and the text are searched for separately, so the test does not fix how saveopts
    // quotes the value between them.
    EXPECT_NE(written.find("my_hdr X-Org:"), std::string::npos) << written;
    EXPECT_NE(written.find("Acme; Sons"), std::string::npos) << written;
}

TEST_F(HeaderDialogs, EachOpensByNameThroughTheFrameDatabase) {
    register_gui_commands();
    const std::pair<const char*, const char*> rows[] = {{"Headers", "dialog107"}, {"Envelope", "dialog108"}};
    for (const auto& [name, window] : rows) {
        SCOPED_TRACE(name);
        NativeWnd shown = 0;
        std::string shown_name;
        // Queued first because the dialog command does not return until the dialog it opened has
        // closed; Escape is what closes it.
        fake.loop_steps.push_back([&] {
            shown = fake.active_window();
            // If nothing opened, the name stays empty and the comparison below reports it.
            if (fake.exists(shown)) shown_name = fake.windows[shown].params.name;
            fake.post_key(shown, NativeKey{VK_ESCAPE, 0, true, {}, 0});
        });
        EXPECT_EQ(cmd_line(std::string("dialog ") + name, nullptr), 0) << Boxes();
        EXPECT_EQ(shown_name, window);
        EXPECT_FALSE(fake.exists(shown)) << "the dialog is gone";
    }
}

}  // namespace
