// Lists, combo boxes and the command line: how they size and place
// themselves, how their lines scroll and select from code (never telling
// the frame), the summaries list's rows outside the control, and what
// Return in the command line runs.
#include "wingui/items/listbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "general/catalog.h"
#include "item_fixture.h"
#include "shell/front_end.h"
#include "uisupp/uifldr.h"
#include "wingui/items/button.h"
#include "wingui/items/cmdline.h"
#include "wingui/items/combo.h"
#include "wingui/items/fldrsel.h"
#include "wingui/items/labeltext.h"
#include "wingui/items/resdata.h"
#include "wingui/items/winedit.h"

namespace {

// The constructor runs after ItemTest's, so the state is already reset and the root already built
// when the ids are set to continue from 100.
class Lists : public ItemTest {
protected:
    // Items take ids as in a frame's builder.
    Lists() { WinItem::SetNextItemId(100); }
    // Each call hangs another row under the root, so two lists made through Row() never share one.
    ORowColumn* Row() { return new ORowColumn(root.get(), RC_VERTICAL | ADD_FILL_WIDTH | ADD_FILL_HEIGHT); }
    // A list of `n` lines "line 0".. whose client area shows `visible`
    // lines.
    OListBox* Lines(int n, int visible, std::uint32_t style = 0) {
        // The height is set straight in the fake, past any layout, as a whole number of row
        // heights; the visible line count is then exact whatever size the list would prefer.
        auto* l = new OListBox(Row(), style, 0, 0);
        for (int i = 0; i < n; ++i) l->AddString("line " + std::to_string(i));
        fake.set_geometry(l->wnd, {0, 0, 200, visible * fake.list_row_height(l->wnd)});
        return l;
    }
};

// One set of resource entries and the attachment expected on each axis of a list built under them.
struct FillCase {
    const char* name;
    std::vector<std::string> resources;
    int width_attach, height_attach;
};

// Each axis is decided alone: a row count frees the height from filling, a column count the width,
// and an axis without its resource fills the cell.
TEST_F(Lists, ResourcesWithoutRowsOrColumnsFillTheCell) {
    const FillCase cases[] = {
        {"neither", {}, ATTACH_FILL, ATTACH_FILL},
        {"rows", {"List.rows=5"}, ATTACH_FILL, ATTACH_NONE},
        {"columns", {"List.columns=20"}, ATTACH_NONE, ATTACH_FILL},
        {"both", {"List.rows=5", "List.columns=20"}, ATTACH_NONE, ATTACH_NONE},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Entries of the case before would otherwise still apply: "List.rows=5" would leak into
        // the "columns" case. The reset comes first, so that the id set next is not lost.
        item_state_reset();
        WinItem::SetNextItemId(100);
        // The entries have to be in place before the list is built, because its attachments are
        // checked straight after construction.
        for (const std::string& r : c.resources) ApplyResourceDataEntry(r);
        auto* row = new ORowColumn(root.get(), RC_VERTICAL);
        auto* l = new OListBox(row, 0, 0, 0);
        ASSERT_NE(l->constraints, nullptr);
        EXPECT_EQ(l->constraints->width_attach, c.width_attach);
        EXPECT_EQ(l->constraints->height_attach, c.height_attach);
        EXPECT_EQ(fake.at(l->wnd).params.kind, NativeKind::list);
        // The control id is the item id when none is given.
        EXPECT_EQ(native().control_id(l->wnd), l->id);
        EXPECT_TRUE(fake.at(l->wnd).params.style & NS_KEY_NOTIFY);
    }
}

TEST_F(Lists, PreferredSizeIsColumnsByRowsAndTheScrollBar) {
    ApplyResourceDataEntry("List.rows=4");
    ApplyResourceDataEntry("List.columns=10");
    auto* plain = new OListBox(Row(), 0, 0, 0);
    auto* scrolled = new OListBox(Row(), WS_VSCROLL, 0, 0);
    SizeRequest req;
    const NativeSize p = plain->ComputePreferredSize(req);
    const NativeSize s = scrolled->ComputePreferredSize(req);
    EXPECT_EQ(p.cx, 8 * 10 + plain->padding.cx);
    EXPECT_EQ(p.cy, 16 * 4 + plain->padding.cy);
    EXPECT_GT(s.cx, p.cx);
    EXPECT_EQ(s.cy, p.cy);
}

// The first line shown before the call, the range asked for, and the first line shown after it.
struct ScrollCase {
    const char* name;
    int top_before;
    int first, last;
    int top_after;
};

TEST_F(Lists, EnsureVisibleMovesTheLeast) {
    const ScrollCase cases[] = {
        {"already shown", 0, 5, 5, 0},
        {"below the window", 0, 12, 12, 3},
        {"above the window", 10, 4, 6, 4},
        {"last line of the window", 0, 9, 9, 0},
        {"more than the window holds: its end is shown", 0, 20, 40, 31},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each case, so no scroll position carries over.
        OListBox* l = Lines(50, 10);
        EXPECT_EQ(l->VisibleLineCount(), 10);
        l->SetTopIndex(c.top_before);
        l->EnsureVisible(c.first, c.last);
        EXPECT_EQ(l->GetTopIndex(), c.top_after);
    }
}

TEST_F(Lists, SelectingFromCodeReplacesTheSelectionAndTellsNoOne) {
    OListBox* multi = Lines(8, 8, LBS_EXTENDEDSEL);
    EXPECT_TRUE(fake.at(multi->wnd).params.style & NS_MULTI_SELECT);
    multi->SetSel(1, true);
    multi->SetSel(6, true);
    EXPECT_EQ(multi->GetSelectedIndexes(), (std::vector<int>{1, 6}));
    EXPECT_EQ(multi->GetSelectedIndex(), 1);
    multi->SelectIndex(4);
    EXPECT_EQ(multi->GetSelectedIndexes(), std::vector<int>{4});
    EXPECT_EQ(multi->GetSelectedIndex(), 4);
    std::string text;
    ASSERT_TRUE(multi->GetSelectedText(text));
    EXPECT_EQ(text, "line 4");
    multi->ClearSelection();
    EXPECT_TRUE(multi->GetSelectedIndexes().empty());
    // With nothing selected the call reports false, so callers must check the result before they
    // use the text.
    EXPECT_FALSE(multi->GetSelectedText(text));

    OListBox* single = Lines(8, 8);
    single->SelectIndex(3);
    EXPECT_EQ(single->GetSelectedIndex(), 3);
    single->SelectIndex(99);   // past the end: nothing selected
    EXPECT_EQ(single->GetSelectedIndex(), -1);
    // Covers both lists, and comes before user_select so that the one command counted below can
    // only be the user's.
    EXPECT_TRUE(recorder.commands.empty());

    // What the user does is told, once.
    fake.user_select(single->wnd, {2});
    ASSERT_EQ(recorder.commands.size(), 1u);
    EXPECT_EQ(recorder.commands[0].second, NC_SELCHANGE);
}

TEST_F(Lists, LinesAreAddedInsertedAndRemoved) {
    auto* l = new OListBox(Row(), 0, 0, 0);
    // The null pointer ends the array. AddStrings answers the index of the last line added, 2 for
    // three words, and -1 for a null array.
    const char* const words[] = {"alpha", "bravo", "charlie", nullptr};
    EXPECT_EQ(l->AddStrings(words), 2);
    EXPECT_EQ(l->AddStrings(nullptr), -1);
    EXPECT_EQ(l->InsertString(1, "between"), 1);
    EXPECT_EQ(l->InsertString(-1, "end"), 4);
    l->DeleteString(0);
    l->DeleteString(99);
    std::vector<std::string> lines;
    for (int i = 0; i < l->GetCount(); ++i) lines.push_back(l->GetText(i));
    EXPECT_EQ(lines, (std::vector<std::string>{"between", "bravo", "charlie", "end"}));
    l->ResetContent();
    EXPECT_EQ(l->GetCount(), 0);
}

TEST_F(Lists, VisibleColumnsKeepTheLastAnswerWhileTheListHasNoWidth) {
    auto* l = new OListBox(Row(), 0, 0, 0);
    // Ten columns of 8 pixels take 80 of the 84. The zero width set next must not turn the answer
    // into 0.
    fake.set_geometry(l->wnd, {0, 0, 84, 50});
    EXPECT_EQ(l->VisibleColumnCount(), 10);
    fake.set_geometry(l->wnd, {0, 0, 0, 50});
    EXPECT_EQ(l->VisibleColumnCount(), 10);
}

// Makes each row's text on demand from its number, so a test can claim 100000 rows without storing
// any.
struct TextSource : NativeListSource {
    std::string row_text(int row) override { return "row " + std::to_string(row); }
};

// The summaries list keeps only a count; its rows come from the source.
TEST_F(Lists, TheSummariesListsRowsLiveOutsideTheControl) {
    TextSource source;
    // The control id is what makes this list virtual: a list with the same style and no id of its
    // own holds strings, as in the selection test above.
    auto* l = new OListBox(Row(), LBS_EXTENDEDSEL, ID_SUMMARIES_LIST, 0);
    ASSERT_TRUE(l->IsVirtual());
    EXPECT_EQ(fake.at(l->wnd).params.kind, NativeKind::vlist);
    EXPECT_EQ(native().control_id(l->wnd), ID_SUMMARIES_LIST);
    l->SetSource(&source, 100000);
    EXPECT_EQ(l->GetCount(), 100000);
    EXPECT_EQ(fake.vlist_row(l->wnd, 99999), "row 99999");
    l->SetSelRange(10, 12, true);
    l->SetCaretIndex(11);
    // Two rows put in at the top push everything down by two: the selection 10 to 12 becomes 12 to
    // 14 and the caret goes from 11 to 13.
    l->InsertRows(0, 2);
    EXPECT_EQ(l->GetCount(), 100002);
    EXPECT_EQ(l->GetSelectedIndexes(), (std::vector<int>{12, 13, 14}));
    EXPECT_EQ(l->GetCaretIndex(), 13);
    // Row 12 leaves the selection with its row, and the selected rows 13 and 14 move up to 12 and
    // 13.
    l->RemoveRows(12, 1);
    EXPECT_EQ(l->GetSelectedIndexes(), (std::vector<int>{12, 13}));
    l->SelectIndex(500);
    EXPECT_EQ(l->GetSelectedIndexes(), std::vector<int>{500});
    EXPECT_EQ(l->GetCaretIndex(), 500);
    fake.set_geometry(l->wnd, {0, 0, 300, 10 * fake.vlist_row_height(l->wnd)});
    // Ten rows are visible, so row 600 lands on the bottom line with 600 - 9 = 591 at the top.
    l->EnsureVisible(600, 600);
    EXPECT_EQ(l->GetTopIndex(), 591);
    l->SetRedraw(false);
    EXPECT_FALSE(fake.at(l->wnd).redraw);
    l->SetRedraw(true);
    l->SetTabStops({40, 120});
    EXPECT_EQ(fake.at(l->wnd).tab_stops, (std::vector<int>{40, 120}));
    // Lines of strings are not its business.
    EXPECT_EQ(l->AddString("x"), -1);
    std::string text;
    // False although row 500 is selected, because the control holds no text for it.
    EXPECT_FALSE(l->GetSelectedText(text));
    EXPECT_TRUE(recorder.commands.empty());
}

// A combo's style, entry count and selection, with the height its open list should have.
struct DropCase {
    const char* name;
    std::uint32_t style;
    int entries;
    int selected;
    int lines;   // item heights below the closed combo
};

TEST_F(Lists, TheDropDownHoldsTheEntriesUpToRows) {
    // The list is as tall as its entries, with at least one line and at most the combo's 50 rows,
    // so 80 entries give 50. In a CBS_DROPDOWN combo the selected entry is not counted again: 3
    // entries with one selected give 2 lines.
    const DropCase cases[] = {
        {"drop-down list of 3", CBS_DROPDOWNLIST, 3, -1, 3},
        {"drop-down list of 3, one selected", CBS_DROPDOWNLIST, 3, 1, 3},
        {"drop-down: the field shows the selected one", CBS_DROPDOWN, 3, 1, 2},
        {"drop-down with none selected", CBS_DROPDOWN, 3, -1, 3},
        {"no entries: one line", CBS_DROPDOWNLIST, 0, -1, 1},
        {"more entries than rows", CBS_DROPDOWNLIST, 80, -1, 50},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* combo = new OComboBox(Row(), c.style, 0, 0);
        EXPECT_EQ(combo->rows, 50);
        for (int i = 0; i < c.entries; ++i) combo->AddString("entry " + std::to_string(i));
        combo->SetCurSel(c.selected);
        // Called after the entries and the selection are set, since the height depends on both.
        combo->FitDropDown();
        const NativeSize closed = combo->ComputePreferredSize(SizeRequest{});
        // The closed height is taken off, so that only the list part is compared with whole rows.
        EXPECT_EQ(combo->DropDownHeight() - closed.cy, c.lines * fake.list_row_height(combo->wnd));
    }
}

TEST_F(Lists, ComboWidthIsItsWidestEntryAndItsKindsButton) {
    auto* list = new OComboBox(Row(), CBS_DROPDOWNLIST, 0, 0);
    auto* drop = new OComboBox(Row(), CBS_DROPDOWN, 0, 0);
    for (OComboBox* c : {list, drop}) {
        c->AddString("ab");
        c->AddString("abcdefgh");
    }
    // The widest entry has 8 characters of 8 pixels, so 64 plus padding; "ab" has no influence.
    // The rest differs by kind, 33 for the drop-down list and 22 for the drop-down.
    EXPECT_EQ(list->ComputePreferredSize({}).cx, 8 * 8 + list->padding.cx + 33);
    EXPECT_EQ(drop->ComputePreferredSize({}).cx, 8 * 8 + drop->padding.cx + 22);
    std::string text;
    EXPECT_FALSE(list->GetSelectedText(text));
    list->SetCurSel(1);
    ASSERT_TRUE(list->GetSelectedText(text));
    EXPECT_EQ(text, "abcdefgh");
    EXPECT_TRUE(recorder.commands.empty());
}

TEST_F(Lists, LabelTextRowsLineUpAndTakeAButton) {
    // Both rows are owned here and destroyed at the end of the test body, before the fixture takes
    // the root down.
    std::unique_ptr<OLabelText> a = std::make_unique<OLabelText>(root.get(), 700, 0, 0, 0);
    std::unique_ptr<OLabelText> b = std::make_unique<OLabelText>(root.get(), 701, LT_MULTILINE, 0, 0);
    EXPECT_EQ(fake.at(a->field->wnd).params.kind, NativeKind::edit);
    EXPECT_EQ(fake.at(b->field->wnd).params.kind, NativeKind::multiline);
    EXPECT_EQ(native().control_id(a->field->wnd), 700);
    EXPECT_EQ(a->field->constraints->width_attach, ATTACH_FILL);
    a->LinkLabels(*b);
    ASSERT_NE(a->label->constraints, nullptr);
    // The link is a ring: a's label points to b's and b's back to a's, so either label leads to
    // the other.
    EXPECT_EQ(a->label->constraints->same_size_next, b->label);
    EXPECT_EQ(b->label->constraints->same_size_next, a->label);
    a->AddButton();
    ASSERT_NE(a->button, nullptr);
    // The button takes the full height of the row while the field is centred in it.
    EXPECT_EQ(a->button->constraints->height_attach, ATTACH_FILL);
    EXPECT_EQ(a->field->constraints->height_attach, ATTACH_CENTER);
    a->SetLabel("Name:");
    EXPECT_EQ(fake.text(a->label->wnd), "Name:");
    EXPECT_TRUE(a->row_column->layout_pending);
}

// With no open folder the selector shows one line saying so, disabled,
// and choosing it switches nothing.
TEST_F(Lists, WithNoOpenFolderTheSelectorShowsOneDisabledLine) {
    FolderList open;
    std::vector<std::uint32_t> asked;
    // The links are set before the selector is built, because its constructor already calls
    // update_all_frames. The lambdas hold references to open and asked, which are declared ahead
    // of sel and so outlive it.
    FolderSelectorLinks& links = item_state().folder_selectors;
    links.folders = [&] { return &open; };
    links.update_all_frames = [&](std::uint32_t bits) { asked.push_back(bits); };
    const std::unique_ptr<OFolderSelector> sel = std::make_unique<OFolderSelector>(root.get());
    // Every frame is asked to refresh its folder lists.
    EXPECT_EQ(asked, std::vector<std::uint32_t>{0x400});
    const NativeWnd combo = sel->combo->wnd;
    EXPECT_EQ(native().control_id(combo), ID_FOLDER_SELECTOR);
    EXPECT_EQ(sel->accept_wnd, combo);
    // The constructor only asked for the refresh; this call, with the same bit, is what fills the
    // combo.
    sel->Update(0x400);
    ASSERT_EQ(native().list_count(combo), 1);
    EXPECT_EQ(native().list_text(combo, 0), CATMSG(32501));
    EXPECT_FALSE(native().is_enabled(combo));
    EXPECT_EQ(native().list_current(combo), 0);
    fake.user_select(combo, {0});
    // The choice counts as handled even though it leads nowhere: no command reaches the frame and
    // its folder stays null.
    EXPECT_TRUE(sel->OnCommand(ID_FOLDER_SELECTOR, NC_SELCHANGE, combo));
    EXPECT_TRUE(frame.commands_run.empty());
    EXPECT_EQ(frame.folder, nullptr);
    EXPECT_EQ(native().list_current(combo), 0);
    // The same version again fills nothing anew.
    asked.clear();
    sel->Update(0x400);
    EXPECT_TRUE(asked.empty());
}

// What the command line prints goes to the test.
std::string& printed() {
    // One string for the whole run, reachable from a print hook that captures nothing; it outlives
    // each test, so the fixture has to clear it.
    static std::string p;
    return p;
}

// Routes the front end's printing into printed() for the length of one test.
class CommandLine : public Lists {
protected:
    CommandLine() {
        printed().clear();
        // A copy of the plain front end in which print alone is replaced.
        table_ = front_end_plain();
        table_.print = [](std::string_view t) { printed() += t; };
        previous_ = front_end_install(&table_);
    }
    // Puts the earlier front end back while table_ still exists, so the installed pointer never
    // outlasts the table.
    ~CommandLine() override { front_end_install(previous_); }
    // Delivers Return directly as a command from the field, and expects it to be taken as handled
    // even when the line is empty.
    void Type(OCommandLine& cmd, const std::string& line) {
        fake.set_text(cmd.Field()->wnd, line);
        EXPECT_TRUE(cmd.OnCommand(ID_COMMAND_LINE, NC_ACCEPT, cmd.Field()->wnd));
    }
    FrontEnd table_;
    const FrontEnd* previous_ = nullptr;
};

TEST_F(CommandLine, ReturnEchoesAndRunsTheLineInTheFrame) {
    // Replaces the 100 set by the base fixture, so the row's id below can be told from a default.
    WinItem::SetNextItemId(40);
    const std::unique_ptr<OCommandLine> cmd = std::make_unique<OCommandLine>(root.get(), ADD_FILL_WIDTH);
    // The row takes the id reserved first; the field the fixed control id
    // and a width when the resources give none.
    EXPECT_EQ(cmd->RowColumn()->id, 40);
    EXPECT_EQ(native().control_id(cmd->Field()->wnd), ID_COMMAND_LINE);
    EXPECT_EQ(cmd->Field()->GetColumns(), 15);
    // Only the command line is the frame's pane, not its row.
    EXPECT_EQ(frame.panes, std::vector<OFrameItem*>{cmd.get()});

    Type(*cmd, "pick -s charlie");
    // The fake frame records the text without running it, so the printed text below is the echo
    // and nothing else.
    EXPECT_EQ(frame.commands_run, std::vector<std::string>{"pick -s charlie"});
    EXPECT_EQ(printed(), "pick -s charlie\n");
    EXPECT_EQ(fake.text(cmd->Field()->wnd), "");

    // An empty line does nothing at all.
    Type(*cmd, "");
    EXPECT_EQ(frame.commands_run.size(), 1u);
    EXPECT_EQ(printed(), "pick -s charlie\n");
    // Another field's Return, or another code, is not the command line's.
    EXPECT_FALSE(cmd->OnCommand(ID_COMMAND_LINE, NC_CHANGE, cmd->Field()->wnd));
    // Id, code and sending window all have to match; here the id and code are right but the window
    // is the row's.
    EXPECT_FALSE(cmd->OnCommand(ID_COMMAND_LINE, NC_ACCEPT, cmd->RowColumn()->wnd));
    cmd->SetLabel("Command:");
    // The label is the row's first child.
    EXPECT_EQ(fake.text(cmd->RowColumn()->GetChild(0)->wnd), "Command:");
}

// A format character in the typed line is printed as it is.
TEST_F(CommandLine, TheEchoIsTheLineItself) {
    const std::unique_ptr<OCommandLine> cmd = std::make_unique<OCommandLine>(root.get(), 0);
    Type(*cmd, "echo 100%s %d");
    EXPECT_EQ(printed(), "echo 100%s %d\n");
}

}  // namespace
