// The Choose Aliases dialog's list and command, run through the engine's
// compose escape, and the address confirmation before sending, asked in
// the windows' own question box.
#include "wingui/windows/compalias.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "compose_companion.h"
#include "msgs/cmds/compose_actions.h"
#include "msgs/compose/dirserv_recipients.h"
#include "shell/cmdline.h"
#include "shell/option_list.h"

namespace {

// Fixture for the dialog's tests. The aliases are process-wide engine options, so a test adds the
// ones it needs itself, either through Aliases() or directly.
class CompAliases : public ComposeCompanionTest {
protected:
    void SetUp() override {
        ComposeCompanionTest::SetUp();
        register_compose_action_commands();
    }
    // Added out of order on purpose: the list shows al, bob, nobody, so the tests below select al
    // as row 0, bob as row 1 and nobody as row 2. Changing a name here can shift those rows.
    void Aliases() {
        (void)option_list_add(OptionListId::alias_list, "bob", "bob@example.com");
        (void)option_list_add(OptionListId::alias_list, "al", "al@example.com, ann@example.com");
        (void)option_list_add(OptionListId::alias_list, "nobody", "");
    }
};

// The dialog with what the user does once it is up.
class ScriptedAliasesDialog : public OCompAliasesDialog {
public:
    // The user's actions are passed in as a function because DoModal does not return until the
    // dialog is over, which leaves the test no other point to act from.
    ScriptedAliasesDialog(OFrame& compose, std::function<void(ScriptedAliasesDialog&)> user)
        : OCompAliasesDialog(compose), user_(std::move(user)) {}
    NativeWnd List() const { return Control(kList); }
    std::vector<std::string> rows;   // the list when the user was done

protected:
    bool OnInitDialog() override {
        const bool r = OCompAliasesDialog::OnInitDialog();
        // The base class has filled the list by now, so the script can select rows. It runs inside
        // the dialog's initialisation, before DoModal returns.
        user_(*this);
        for (int i = 0; i < native().list_count(List()); ++i) rows.push_back(native().list_text(List(), i));
        return r;
    }

private:
    std::function<void(ScriptedAliasesDialog&)> user_;
};

TEST_F(CompAliases, EntriesLineUpValuesAndNameTheAlias) {
    (void)option_list_add(OptionListId::alias_list, "bob", "bob@example.com");
    (void)option_list_add(OptionListId::alias_list, "al", "al@example.com, ann@example.com");
    (void)option_list_add(OptionListId::alias_list, "nobody", "");
    // Values start at column 12: "al" is followed by ten spaces and "bob" by nine. An alias
    // without a value is the bare name, with no padding after it.
    const std::vector<std::string> want = {
        "al          al@example.com, ann@example.com",
        "bob         bob@example.com",
        "nobody",
    };
    const std::vector<std::string> got = CompAliasEntries();
    EXPECT_EQ(got, want);
    const std::vector<std::string> names = {"al", "bob", "nobody"};
    // The name must come back out of the padded row, since the row's text is what the list holds.
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(CompAliasName(got[i]), names[i]);
}

TEST_F(CompAliases, TheCommandCarriesEachNameAsOneWord) {
    // One composition serves all three rows; each row writes a different field, so no text piles
    // up from the row before.
    Compose();
    struct Row {
        const char* field;
        std::vector<std::string> names;
        int header;
        const char* shown;   // the field's text after the command
    } rows[] = {
        {"to", {"bob"}, FIELD_TO, "bob"},
        {"cc", {"al", "bob"}, FIELD_CC, "al, bob"},
        {"bcc", {"a&b", "it's", "$HOME"}, FIELD_BCC, "a&b, it's, $HOME"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.field);
        const std::string line = CompAliasCommand(comp->name, r.field, r.names);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // command's prefix. The names after it are judged by their effect on the field.
        EXPECT_EQ(line.rfind("builtin compcmd % " + comp->name + " " + r.field + " ", 0), 0u) << line;
        EXPECT_EQ(cmd_line(line, nullptr), 0) << line << (fake.boxes.empty() ? "" : fake.boxes.back());
        EXPECT_EQ(field_text(*comp, r.header), r.shown);
    }
    // Nothing of a name ran as a command.
    EXPECT_EQ(pane.find("echo"), std::string::npos);
}

TEST_F(CompAliases, TheButtonsAndADoubleClickAddTheChosenAlias) {
    Aliases();
    struct Row {
        const char* what;
        std::function<void(ScriptedAliasesDialog&)> user;
        int field;
        const char* shown;
    } rows[] = {
        {"double click", [this](ScriptedAliasesDialog& d) { fake.user_double_click(d.List(), 1); }, FIELD_TO, "bob"},
        {"To", [this](ScriptedAliasesDialog& d) {
             // Row 0 is al. The field gets the alias's name, not the two addresses it stands for.
             fake.user_select(d.List(), {0});
             fake.click(d.Control(OCompAliasesDialog::kTo));
         }, FIELD_TO, "al"},
        {"Cc", [this](ScriptedAliasesDialog& d) {
             // Row 2 is the alias with an empty value; it is still added by name.
             fake.user_select(d.List(), {2});
             fake.click(d.Control(OCompAliasesDialog::kCc));
         }, FIELD_CC, "nobody"},
        {"Bcc", [this](ScriptedAliasesDialog& d) {
             fake.user_select(d.List(), {1});
             fake.click(d.Control(OCompAliasesDialog::kBcc));
         }, FIELD_BCC, "bob"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Two rows write To and expect only their own alias there, so each row starts from a new
        // composition.
        TestComposeFrame& compose = Compose();
        ScriptedAliasesDialog dialog(compose, r.user);
        // None of these actions closes the dialog: adding an alias leaves it open, and it ends as
        // cancelled. Pressing Close gives ID_OK instead, as the next test shows.
        EXPECT_EQ(dialog.DoModal(), ID_CANCEL);
        EXPECT_EQ(dialog.rows, CompAliasEntries());
        EXPECT_EQ(field_text(*comp, r.field), r.shown);
    }
}

TEST_F(CompAliases, CloseEndsTheDialogAndAFrameWithoutCompositionGetsNothing) {
    Aliases();
    TestComposeFrame& compose = Compose();
    ScriptedAliasesDialog dialog(compose, [this](ScriptedAliasesDialog& d) {
        // The frame shows no composition any more: nothing is run.
        comp->window = nullptr;
        // With bob selected, the missing composition is the only reason left for AddToField to
        // fail.
        fake.user_select(d.List(), {1});
        EXPECT_FALSE(d.AddToField("to"));
        // Posted rather than clicked, so that the press waits in the queue until the dialog
        // handles its messages, after initialisation is over.
        fake.post_click(d.Control(OCompAliasesDialog::kClose));
    });
    EXPECT_EQ(dialog.DoModal(), ID_OK);
    // Only the link to the window was cut; the composition itself still exists and its field can
    // be read.
    EXPECT_EQ(field_text(*comp, FIELD_TO), "");
}

TEST_F(CompAliases, OpensOnlyFromAComposeFrame) {
    Main().MakeCurrent();
    EXPECT_EQ(frame_db().OpenDialog(FT_COMP_ALIASES), -1);
    // Stops the test here if no box came up, since back() on an empty vector is undefined.
    ASSERT_FALSE(fake.boxes.empty());
    EXPECT_NE(fake.boxes.back().find("only available from a Compose Window"), std::string::npos);
}

// Before sending, the addresses are shown in the question and the answer
// is the user's: never a consent without a box.
TEST_F(CompAliases, AddressConfirmationAsksWithEveryAddressShown) {
    MakeMain();
    Compose();
    comp->receipt_address = "me@example.com";
    store_field(*comp, FIELD_SUBJECT, "Plans");
    store_field(*comp, FIELD_TO, "to@example.com");
    store_field(*comp, FIELD_CC, "cc@example.com");
    store_field(*comp, FIELD_BCC, "bcc@example.com");
    struct Row {
        int button;
        int answer;
    } rows[] = {{ID_YES, 1}, {ID_NO, 2}, {ID_CANCEL, 4}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.button);
        // Drops the previous row's question, so that the count of one below proves this call asked
        // its own.
        fake.boxes.clear();
        fake.box_answers = {r.button};
        // Each button has its own answer: Yes gives 1, No 2 and Cancel 4, so No and Cancel stay
        // distinct for the caller.
        EXPECT_EQ(confirm_addresses(*comp), r.answer);
        ASSERT_EQ(fake.boxes.size(), 1u);
        for (const char* part : {"From: me@example.com", "Subject: Plans", "To: to@example.com",
                                 "Cc: cc@example.com", "Bcc: bcc@example.com"})
            EXPECT_NE(fake.boxes[0].find(part), std::string::npos) << part << " in " << fake.boxes[0];
    }
}

}  // namespace
