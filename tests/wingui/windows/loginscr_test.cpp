// The login script page: its rows over the user's script, inserting and
// deleting statements, scrolling, the Hide and CR boxes, and what OK
// stores of the script (no rows nobody filled in, no secret in clear).
#include <string>
#include <vector>

#include "general/catalog.h"
#include "setup_fixture.h"

namespace {

// The tests put a script in the user's profile, open the setup dialog with Run, turn to page 9 and
// work its controls through the fake window layer. The page is a window of five rows over a longer
// script: Top() is the index of the statement in row 0, and a row's controls have the ids of the
// first row plus the row number. Scrolling, inserting and deleting move that window, so tests
// compare the shown texts together with the top row, the thumb or the selection. What is stored is
// read from the profile after OK has ended the dialog.
class LoginScriptPage : public SetupWorld {
protected:
    // A script of `n` statements s1, s2, ... (Expect, no CR).
    void Script(int n) {
        // Statements are numbered from 1 and each line holds the hide flag, the action, the text
        // and the CR flag, in that order. Script(1) gives "Line1=HideOff Expect s1 CROff".
        std::string lines = "[Login Script]\n";
        for (int i = 1; i <= n; ++i)
            lines += "Line" + std::to_string(i) + "=HideOff Expect s" + std::to_string(i) + " CROff\n";
        Profile(lines);
    }
    std::vector<std::string> Shown(CParentDlg& dlg) const {
        std::vector<std::string> texts;
        for (int r = 0; r < 5; ++r) texts.push_back(Text(dlg, IDC_SCRIPT_TEXT + r));
        return texts;
    }
    int Thumb(CParentDlg& dlg) const { return fake.windows.at(dlg.Control(IDC_SCRIPT_SCROLL)).scroll_pos; }
    // The position matters for thumb tracking; the other codes are sent with 0.
    void Scroll(CParentDlg& dlg, int code, int pos = 0) { fake.user_scroll(dlg.Control(IDC_SCRIPT_SCROLL), code, pos); }
    // Giving a row's text field the focus is what selects it; SelectedRow() then returns the row
    // number.
    void Select(CParentDlg& dlg, int row) { fake.set_focus(dlg.Control(IDC_SCRIPT_TEXT + row)); }
};

using Rows = std::vector<std::string>;

TEST_F(LoginScriptPage, AUserWithoutAScriptSeesFiveEmptyRowsAndOKStoresNoEmptyRow) {
    Profile("");
    const int r = Run([&](CParentDlg& dlg) {
        dlg.ShowPage(9);
        EXPECT_EQ(Shown(dlg), Rows(5, ""));
        for (int row = 0; row < 5; ++row) {
            const NativeFake::Window& action = fake.at(dlg.Control(IDC_SCRIPT_ACTION + row));
            // Four actions and empty lines, the first of which is no action.
            const Rows want = row == 0 ? Rows{"Send", "Expect", "Prompt", "Pause", "", ""}
                                       : Rows{"Send", "Expect", "Prompt", "Pause", ""};
            EXPECT_EQ(action.items, want);
            // The actions take indexes 0 to 3, so index 4 is the first empty line, meaning that no
            // action is chosen.
            EXPECT_EQ(action.current, 4);
            EXPECT_FALSE(fake.at(dlg.Control(IDC_SCRIPT_HIDE + row)).checked);
            EXPECT_FALSE(fake.at(dlg.Control(IDC_SCRIPT_CR + row)).checked);
        }
        EXPECT_EQ(Thumb(dlg), 0);
        // A row typed into and emptied again is still no statement.
        Type(dlg, IDC_SCRIPT_TEXT + 2, "typo");
        Scroll(dlg, SB_ENDSCROLL);
        Type(dlg, IDC_SCRIPT_TEXT + 2, "");
        Click(dlg, IDC_SETUP_OK);
    });
    EXPECT_EQ(r, IDC_SETUP_OK);
    // Statement lines all start with "Line", so its absence shows that none of the five blank rows
    // was written.
    EXPECT_EQ(dir.read(profile).find("Line"), std::string::npos) << dir.read(profile);
}

// The rows after one editing operation on a script of eight statements.
TEST_F(LoginScriptPage, InsertAndDeleteShowTheStatementWhereTheUserLooks) {
    Script(8);
    struct Case {
        const char* name;
        int lines_down;   // scrolled down first
        int row;          // selected
        int button;
        Rows shown;
        size_t top;
    };
    // Insert-after moves the top down by one, so the new statement lands in the selected row:
    // after row 1 it has index 2, and with top 1 that is row 1 again. Insert-before needs no move.
    // Delete moves the top up by one unless it is already 0: with top 2, deleting row 0 removes s3
    // and top 1 then shows s2, s4, s5, s6, s7.
    const Case cases[] = {
        {"insert after row 4 scrolls by one", 0, 4, IDC_SCRIPT_INSERT_AFTER, {"s2", "s3", "s4", "s5", ""}, 1},
        {"insert after row 1", 0, 1, IDC_SCRIPT_INSERT_AFTER, {"s2", "", "s3", "s4", "s5"}, 1},
        {"insert before row 0 is the new top", 0, 0, IDC_SCRIPT_INSERT_BEFORE, {"", "s1", "s2", "s3", "s4"}, 0},
        {"insert before row 3", 0, 3, IDC_SCRIPT_INSERT_BEFORE, {"s1", "s2", "s3", "", "s4"}, 0},
        {"delete row 2 at the head", 0, 2, IDC_SCRIPT_DELETE, {"s1", "s2", "s4", "s5", "s6"}, 0},
        {"delete row 0 shows the one before at the top", 2, 0, IDC_SCRIPT_DELETE, {"s2", "s4", "s5", "s6", "s7"}, 1},
        {"delete row 1 further down moves up one", 3, 1, IDC_SCRIPT_DELETE, {"s3", "s4", "s6", "s7", "s8"}, 2},
    };
    // No case presses OK, so the profile is left alone and each case begins again with s1 to s8.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)Run([&](CParentDlg& dlg) {
            dlg.ShowPage(9);
            for (int i = 0; i < c.lines_down; ++i) Scroll(dlg, SB_LINEDOWN);
            Select(dlg, c.row);
            // Stops the case early, since the buttons only warn when no row is selected and the
            // rows compared below would then mislead.
            ASSERT_EQ(dlg.SelectedRow(), c.row);
            Click(dlg, c.button);
            EXPECT_EQ(Shown(dlg), c.shown);
            EXPECT_EQ(dlg.Top(), c.top);
            if (c.button != IDC_SCRIPT_DELETE) {
                // The selection keeps its row number, and that row now holds the new empty
                // statement, ready to be typed into.
                EXPECT_EQ(dlg.SelectedRow(), c.row);
            }
        });
        EXPECT_TRUE(fake.boxes.empty()) << testing::PrintToString(fake.boxes);
    }
}

TEST_F(LoginScriptPage, WithNoRowSelectedTheButtonsOnlySaySo) {
    Script(3);
    const struct {
        int button;
        int message;
    } cases[] = {{IDC_SCRIPT_INSERT_AFTER, 41704}, {IDC_SCRIPT_INSERT_BEFORE, 41705}, {IDC_SCRIPT_DELETE, 41706}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        fake.boxes.clear();
        (void)Run([&](CParentDlg& dlg) {
            dlg.ShowPage(9);
            Click(dlg, c.button);
            // The script must be unchanged; rows past its end show as empty.
            EXPECT_EQ(Shown(dlg), (Rows{"s1", "s2", "s3", "", ""}));
        });
        const char* text = c.message == 41704 ? CATMSG(41704) : c.message == 41705 ? CATMSG(41705) : CATMSG(41706);
        // A box is recorded as its title, a bar and its text. Comparing the whole list also proves
        // that the button raised just one box.
        EXPECT_EQ(fake.boxes, std::vector<std::string>{std::string("Orvex|") + text});
    }
}

TEST_F(LoginScriptPage, DeletingTheOnlyStatementsLeavesEmptyRowsAndStoresNothing) {
    Script(2);
    const int r = Run([&](CParentDlg& dlg) {
        dlg.ShowPage(9);
        // Row 0 is chosen both times because s2 moves up into it once s1 is gone.
        for (int i = 0; i < 2; ++i) {
            Select(dlg, 0);
            Click(dlg, IDC_SCRIPT_DELETE);
        }
        EXPECT_EQ(Shown(dlg), Rows(5, ""));
        Click(dlg, IDC_SETUP_OK);
    });
    EXPECT_EQ(r, IDC_SETUP_OK);
    EXPECT_EQ(dir.read(profile).find("Line"), std::string::npos) << dir.read(profile);
}

// The top row and the thumb after each move of the scroll bar, over eight
// statements (the last top is s4, the thumb runs 0 to 999 over it).
TEST_F(LoginScriptPage, TheScrollBarMovesTheRowsWithinTheScript) {
    Script(8);
    struct Move {
        int code, pos;
        std::string top_text;
        int thumb;
    };
    // Eight statements less five rows give a last top of 3, so one line is 999 / 3 = 333 on the
    // thumb. Tracking to 500 gives 500 * 3 / 999, about 1.5, which is rounded down to top 1 (s2),
    // while the thumb stays at 500 instead of jumping to 333. Moves past either end stop there: a
    // page up from s4 reaches s1.
    const std::vector<Move> moves = {
        {SB_LINEUP, 0, "s1", 0},       {SB_LINEDOWN, 0, "s2", 333}, {SB_LINEDOWN, 0, "s3", 666},
        {SB_LINEDOWN, 0, "s4", 999},   {SB_LINEDOWN, 0, "s4", 999}, {SB_PAGEUP, 0, "s1", 0},
        {SB_PAGEDOWN, 0, "s4", 999},   {SB_TOP, 0, "s1", 0},        {SB_BOTTOM, 0, "s4", 999},
        {SB_THUMBTRACK, 500, "s2", 500}, {SB_THUMBTRACK, 0, "s1", 0}, {SB_THUMBTRACK, 999, "s4", 999},
    };
    (void)Run([&](CParentDlg& dlg) {
        dlg.ShowPage(9);
        // The moves build on one another within a single dialog, so reordering or removing one
        // changes what the following ones must show.
        for (const Move& m : moves) {
            SCOPED_TRACE(std::to_string(m.code) + " " + std::to_string(m.pos));
            Scroll(dlg, m.code, m.pos);
            EXPECT_EQ(Shown(dlg)[0], m.top_text);
            EXPECT_EQ(Thumb(dlg), m.thumb);
        }
        // The end of a scroll gives up the row selected.
        Select(dlg, 2);
        Scroll(dlg, SB_ENDSCROLL);
        EXPECT_EQ(dlg.SelectedRow(), -1);
    });
}

TEST_F(LoginScriptPage, AnActionSetsTheCRBoxItsWayAndTypedRowsAreKeptWhileScrolling) {
    Script(6);
    const int r = Run([&](CParentDlg& dlg) {
        dlg.ShowPage(9);
        const struct {
            int action;
            bool cr;
        } cases[] = {{CStatement::Send, true}, {CStatement::Expect, false}, {CStatement::Prompt, true},
                     {CStatement::Pause, false}};
        for (const auto& c : cases) {
            // Each choice overrides the CR state left by the one before, so the table alternates
            // between on and off to show that the box really changes.
            Choose(dlg, IDC_SCRIPT_ACTION + 1, c.action);
            EXPECT_EQ(fake.at(dlg.Control(IDC_SCRIPT_CR + 1)).checked, c.cr) << c.action;
        }
        // The loop ended on Pause, which cleared the CR box; choosing Send again sets it, and the
        // stored line below expects CROn.
        Choose(dlg, IDC_SCRIPT_ACTION + 1, CStatement::Send);
        Type(dlg, IDC_SCRIPT_TEXT + 1, "ATDT 555 0199");
        Scroll(dlg, SB_LINEDOWN);
        // The edited statement has moved from row 1 to row 0, so its text must have been taken
        // over before the rows were filled anew.
        EXPECT_EQ(Shown(dlg)[0], "ATDT 555 0199");
        Click(dlg, IDC_SETUP_OK);
    });
    EXPECT_EQ(r, IDC_SETUP_OK);
    // Saved while scrolled down by one, the statement is still Line2: numbers follow the place in
    // the script, not the row on the screen. The blanks within the text are kept.
    EXPECT_NE(dir.read(profile).find("Line2=HideOff Send ATDT 555 0199 CROn\n"), std::string::npos)
        << dir.read(profile);
}

// Hide turns a row's text into asterisks at once and cannot be cleared;
// the hidden text never reaches the profile.
TEST_F(LoginScriptPage, AHiddenTextStaysHiddenAndOutOfTheProfile) {
    Profile("");
    const int r = Run([&](CParentDlg& dlg) {
        dlg.ShowPage(9);
        Choose(dlg, IDC_SCRIPT_ACTION, CStatement::Send);
        Type(dlg, IDC_SCRIPT_TEXT, "hunter2");
        const NativeWnd edit = dlg.Control(IDC_SCRIPT_TEXT), box = dlg.Control(IDC_SCRIPT_HIDE);
        EXPECT_FALSE(fake.is_password(edit));
        Click(dlg, IDC_SCRIPT_HIDE);
        EXPECT_TRUE(fake.is_password(edit));
        // The focus must remain on the box although the edit field beside it has just changed its
        // kind.
        EXPECT_EQ(fake.focus(), box);
        EXPECT_TRUE(fake.boxes.empty());
        // Cleared by the user: refused, and still hidden.
        Click(dlg, IDC_SCRIPT_HIDE);
        // The click has already cleared the box by itself, so refusing means that the page sets it
        // again and tells the user why.
        EXPECT_TRUE(fake.at(box).checked);
        EXPECT_TRUE(fake.is_password(dlg.Control(IDC_SCRIPT_TEXT)));
        EXPECT_EQ(fake.boxes, std::vector<std::string>{std::string("Orvex|") + CATMSG(41703)});
        fake.boxes.clear();
        // Away and back: the row comes back hidden.
        dlg.ShowPage(0);
        dlg.ShowPage(9);
        EXPECT_TRUE(fake.is_password(dlg.Control(IDC_SCRIPT_TEXT)));
        EXPECT_TRUE(fake.at(dlg.Control(IDC_SCRIPT_HIDE)).checked);
        // Hiding affects the display and the profile only; the open dialog still holds the text
        // itself.
        EXPECT_EQ(Text(dlg, IDC_SCRIPT_TEXT), "hunter2");
        Click(dlg, IDC_SETUP_OK);
    });
    EXPECT_EQ(r, IDC_SETUP_OK);
    const std::string text = dir.read(profile);
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
    // The statement is still stored with its hide flag and action. The check ends at the action,
    // so it does not fix what is written in place of the text.
    EXPECT_NE(text.find("Line1=HideOn Send"), std::string::npos) << text;
}

}  // namespace
