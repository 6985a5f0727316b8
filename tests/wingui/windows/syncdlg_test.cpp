// The synchronisation's dialogs as the engine reaches them: the choice of
// a scenario, the question whether to preview, and the preview's lines,
// marking and count, with the user's hand in each dialog's loop.
#include "wingui/windows/syncdlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "shell/front_end.h"
#include "wingui/frames/guiapi_fixture.h"

namespace {

// A modal dialog does not return until it is answered, so the user's moves are queued with Then
// before the dialog starts and run inside its loop. Windows are looked up by number at each use,
// because they exist only while the dialog is up.
class SyncDialogs : public GuiApiTest {
protected:
    void SetUp() override {
        GuiApiTest::SetUp();
        syncdlg_install();
    }

    // The dialog of template `id` while it is up, else 0.
    NativeWnd Dialog(int id) const {
        for (const auto& [w, win] : fake.windows)
            if (win.params.kind == NativeKind::top_level && win.params.name == "dialog" + std::to_string(id))
                return w;
        // The tests also use this 0 to check that a dialog has gone.
        return 0;
    }
    NativeWnd Control(int dialog, int id) const {
        const NativeWnd d = Dialog(dialog);
        // With the dialog not up, the loop runs over an empty list, so no children are asked for
        // on window 0.
        for (const NativeWnd c : d ? native().children(d) : std::vector<NativeWnd>{})
            if (native().control_id(c) == id) return c;
        return 0;
    }
    // Runs `step` as the user's hand once the next dialog is up.
    void Then(std::function<void()> step) { fake.loop_steps.push_back(std::move(step)); }
    // Delivers what the user did, as the dialog's loop would.
    void Settle() {
        // Posted clicks and keys are only queued. A step that wants to see their effect before it
        // goes on has to empty the queue first.
        while (fake.pump()) {
        }
    }
};

// The first description holds a carriage return and line feed, and the third scenario has no
// description, so both the line break and the blank case are covered.
ScenarioList Scenarios() {
    ScenarioList list(3);
    list[0].Name = "Office";
    list[0].Description = "Both ways.\r\nKeeps the host.";
    list[1].Name = "Laptop";
    list[1].Description = "Only new mail.";
    list[2].Name = "Archive";
    return list;
}

// The index is written only when the dialog ends with ID_OK. It starts at 7, which is no position
// in a list of three, so a Cancel that touched it would show.
TEST_F(SyncDialogs, TheScenarioIsChosenBySynchronizeOrADoubleClickAndNeverWithoutOne) {
    constexpr int D = OSyncSelectDialog::kTemplate;
    struct Row {
        const char* what;
        std::function<void()> user;
        int result;
        int index;   // where the choice goes; 7 before
    };
    const Row rows[] = {
        {"selected, Synchronize",
         [this] {
             fake.user_select(Control(D, OSyncSelectDialog::kList), {1});
             fake.post_click(Control(D, OSyncSelectDialog::kSynchronize));
         },
         ID_OK, 1},
        {"double-clicked", [this] { fake.user_double_click(Control(D, OSyncSelectDialog::kList), 2); }, ID_OK, 2},
        {"selected, Cancel",
         [this] {
             fake.user_select(Control(D, OSyncSelectDialog::kList), {0});
             fake.post_click(Control(D, ID_CANCEL));
         },
         ID_CANCEL, 7},
        // Nothing is chosen: the dialog stays for the user's next move.
        {"a double click below the names, then Cancel",
         [this] {
             // The -1 is a double click on no row. Settle delivers it before Cancel is posted: if
             // it counted as a choice, the dialog would end with ID_OK and the row would fail.
             fake.user_double_click(Control(D, OSyncSelectDialog::kList), -1);
             Settle();
             fake.post_click(Control(D, ID_CANCEL));
         },
         ID_CANCEL, 7},
        {"Return in the list with nothing selected, then Cancel",
         [this] {
             fake.post_key(Control(D, OSyncSelectDialog::kList), NativeKey{VK_RETURN, 0, true, {}});
             Settle();
             fake.post_click(Control(D, ID_CANCEL));
         },
         ID_CANCEL, 7},
    };
    const ScenarioList list = Scenarios();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<std::string> names;
        bool enabled_at_start = true;
        // The names and the button's state are read before the user's move, since that move may
        // close the dialog and take its controls with it.
        Then([&] {
            names = fake.windows.at(Control(D, OSyncSelectDialog::kList)).items;
            enabled_at_start = native().is_enabled(Control(D, OSyncSelectDialog::kSynchronize));
            r.user();
        });
        int index = 7;
        OSyncSelectDialog dialog(nullptr, list, &index);
        EXPECT_EQ(dialog.DoModal(), r.result);
        EXPECT_EQ(index, r.index);
        EXPECT_EQ(names, (std::vector<std::string>{"Office", "Laptop", "Archive"}));
        EXPECT_FALSE(enabled_at_start);
        // The dialog object is still in scope here, so its window has to go when DoModal ends and
        // not with the object.
        EXPECT_EQ(Dialog(D), 0u);
    }
    // The engine's question answers the index, or -1 for none.
    Then([this] { fake.user_double_click(Control(D, OSyncSelectDialog::kList), 2); });
    EXPECT_EQ(gui_sync_select(list), 2);
    Then([this] { fake.post_click(Control(D, ID_CANCEL)); });
    EXPECT_EQ(gui_sync_select(list), -1);
}

TEST_F(SyncDialogs, TheSelectedScenarioShowsItsDescriptionAndEnablesSynchronize) {
    constexpr int D = OSyncSelectDialog::kTemplate;
    const ScenarioList list = Scenarios();
    struct Seen {
        std::string text;
        bool enabled;
    };
    std::vector<Seen> seen;
    Then([&] {
        const NativeWnd l = Control(D, OSyncSelectDialog::kList);
        // No Settle is needed before a look: user_select reaches the dialog at once, unlike a
        // posted click.
        auto look = [&] {
            seen.push_back({native().text(Control(D, OSyncSelectDialog::kDescription)),
                            native().is_enabled(Control(D, OSyncSelectDialog::kSynchronize))});
        };
        fake.user_select(l, {0});
        look();
        fake.user_select(l, {2});
        look();
        // An empty set takes the selection away, which must blank the description and disable
        // Synchronize again.
        fake.user_select(l, {});
        look();
        fake.post_click(Control(D, ID_CANCEL));
    });
    EXPECT_EQ(gui_sync_select(list), -1);
    ASSERT_EQ(seen.size(), 3u);
    // The carriage return and line feed of the scenario read back from the control as a single
    // line feed.
    EXPECT_EQ(seen[0].text, "Both ways.\nKeeps the host.");
    EXPECT_TRUE(seen[0].enabled);
    EXPECT_EQ(seen[1].text, "");
    EXPECT_TRUE(seen[1].enabled);
    EXPECT_EQ(seen[2].text, "");
    EXPECT_FALSE(seen[2].enabled);
}

// Preview answers 0, going ahead 1 and stopping -1, so a caller has to compare the value and not
// test it for truth. Escape counts as Cancel.
TEST_F(SyncDialogs, TheConfirmationAnswersPreviewSynchronizeOrStop) {
    constexpr int D = OSyncConfirmDialog::kTemplate;
    const struct {
        int button;   // 0: Escape
        int answer;
    } rows[] = {{OSyncConfirmDialog::kPreview, 0}, {OSyncConfirmDialog::kSynchronize, 1}, {ID_CANCEL, -1}, {0, -1}};
    const SyncScenario scenario;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.button);
        Then([&] {
            if (r.button) fake.post_click(Control(D, r.button));
            else fake.post_key(Dialog(D), NativeKey{VK_ESCAPE, 0, true, {}});
        });
        EXPECT_EQ(gui_sync_confirm(scenario), r.answer);
    }
}

// --- the preview -------------------------------------------------------

// Rows of the preview with their own action flags.
struct Rows {
    // The flags get their full size before any row takes a pointer into them and must not grow
    // later, or the pointers would dangle. A copy of the rows still points at the flags of this
    // object.
    explicit Rows(std::vector<std::pair<int, std::uint32_t>> kinds_sizes) : flags(kinds_sizes.size(), 0) {
        for (size_t i = 0; i < kinds_sizes.size(); ++i) {
            SyncPreviewRow r;
            r.kind = kinds_sizes[i].first;
            r.msg = static_cast<int>(i);
            r.size = kinds_sizes[i].second;
            // Whatever a dialog writes through act lands in flags, which is where the tests read
            // the marks.
            r.act = reinterpret_cast<bool*>(&flags[i]);
            rows.push_back(r);
        }
    }
    std::vector<char> flags;   // not vector<bool>: the rows point at them
    std::vector<SyncPreviewRow> rows;
};

// The size is cut to whole K but shown as at least 1, in four places: 500 and 2047 give 1, 2048
// gives 2, and 10240 simply runs wider. A kind outside 0 to 7, or a summary that was not found,
// gives the invalid line, which keeps its mark but shows 1 whatever the size.
TEST(SyncPreviewLine, EveryKindHasItsColumnsAndACostOfAtLeastOneK) {
    const struct {
        int kind;
        std::uint32_t size;
        bool marked;
        const char* summary;   // null: the message was not found
        const char* line;
    } rows[] = {
        {0, 500, false, "a", " \tR\tDel\t \t   1\ta"},
        {1, 1024, true, "b", "+\t \tDel\tR\t   1\tb"},
        {2, 1024, false, "c", " \tH\t-->\tH\t   1\tc"},
        {3, 2047, false, "d", " \tR\t-->\t \t   1\td"},
        {4, 2048, false, "e", " \tU\t-->\t \t   2\te"},
        {5, 1024, false, "f", " \tH\t<--\tH\t   1\tf"},
        {6, 10u << 20, false, "g", " \t \t<--\tR\t10240\tg"},
        {7, 0, true, "h", "+\t \t<--\tU\t   1\th"},
        {8, 4096, true, "i", "+\t*\t***\t*\t   1\t*** Invalid difference record ***"},
        {-1, 4096, false, "j", " \t*\t***\t*\t   1\t*** Invalid difference record ***"},
        {3, 4096, false, nullptr, " \t*\t***\t*\t   1\t*** Invalid difference record ***"},
        // A summary's control characters would move the columns or reach
        // the screen: they are shown as blanks.
        {3, 100, false, "x\ty\x1b[2Jz\x7f", " \tR\t-->\t \t   1\tx y [2Jz "},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        bool flag = r.marked;
        SyncPreviewRow row;
        row.kind = r.kind;
        row.size = r.size;
        row.act = &flag;
        const std::optional<std::string> summary = r.summary ? std::optional<std::string>(r.summary) : std::nullopt;
        EXPECT_EQ(SyncPreviewLine(row, summary), r.line);
    }
    // A row that names no folder has no summary to show.
    EXPECT_EQ(SyncRowSummary(SyncPreviewRow{}), std::nullopt);
}

// Unlike in the lines, a small row counts as 0 here. Each size is cut to whole K before adding:
// 500, 4096 and 1500 give 0 + 4 + 1 = 5.
TEST(SyncPreviewLine, TheCountSaysHowManyRowsAreMarkedAndTheirWholeK) {
    const struct {
        std::vector<std::pair<int, std::uint32_t>> rows;
        std::vector<int> marked;
        const char* text;
    } cases[] = {
        {{{3, 500}, {4, 4096}}, {}, "(0 messages selected, 0 K)"},
        {{{3, 500}, {4, 4096}}, {0}, "(1 message selected, 0 K)"},
        {{{3, 500}, {4, 4096}, {6, 1500}}, {0, 1, 2}, "(3 messages selected, 5 K)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Rows r(c.rows);
        for (const int i : c.marked) r.flags[static_cast<size_t>(i)] = 1;
        EXPECT_EQ(SyncMarkedCountText(r.rows), c.text);
    }
}

// The preview on the engine's side: the dialog the user runs.
class SyncPreview : public SyncDialogs {
protected:
    static constexpr int D = OSyncPreviewDialog::kTemplate;
    NativeWnd List() const { return Control(D, OSyncPreviewDialog::kList); }
    std::vector<std::string> Lines() const { return fake.windows.at(List()).items; }
    std::string Count() const { return native().text(Control(D, OSyncPreviewDialog::kCount)); }
    // Mark and Unmark have to be enabled or disabled together. One result stands for both, and a
    // difference is reported here.
    bool Marking() const {
        const bool mark = native().is_enabled(Control(D, OSyncPreviewDialog::kMark));
        EXPECT_EQ(native().is_enabled(Control(D, OSyncPreviewDialog::kUnmark)), mark);
        return mark;
    }
    // Every row gets a summary, numbered from 1 while msg counts from 0, so an invalid line in
    // these tests comes from the row's kind and not from a missing message.
    int Run(Rows& r) {
        OSyncPreviewDialog dialog(nullptr, r.rows, [](const SyncPreviewRow& row) {
            return std::optional<std::string>("message " + std::to_string(row.msg + 1));
        });
        return dialog.DoModal();
    }
};

// The kind 9 row is invalid but can be marked and counted like the others. The marks are written
// through the rows' pointers while the dialog is up, so the flags already hold the outcome when
// Run returns.
TEST_F(SyncPreview, MarkingSelectedRowsChangesTheirFlagsLinesAndCount) {
    Rows r({{3, 500}, {4, 2048}, {6, 3000}, {7, 100}, {9, 4096}});
    r.flags[3] = 1;
    std::vector<std::string> at_start, marked, unmarked;
    std::vector<std::string> counts;
    std::vector<bool> marking;
    Then([&] {
        at_start = Lines();
        counts.push_back(Count());
        marking.push_back(Marking());
        fake.user_select(List(), {0, 2, 4});
        marking.push_back(Marking());
        fake.post_click(Control(D, OSyncPreviewDialog::kMark));
        // Without this the lines and the count would be read before the click on Mark was handled.
        Settle();
        marked = Lines();
        counts.push_back(Count());
        marking.push_back(Marking());
        EXPECT_TRUE(native().list_selection(List()).empty()) << "marking clears the selection";
        fake.user_select(List(), {2, 3});
        fake.post_click(Control(D, OSyncPreviewDialog::kUnmark));
        Settle();
        unmarked = Lines();
        counts.push_back(Count());
        fake.post_click(Control(D, OSyncPreviewDialog::kSynchronize));
    });
    EXPECT_EQ(Run(r), ID_OK);
    const std::vector<std::string> start = {
        " \tR\t-->\t \t   1\tmessage 1", " \tU\t-->\t \t   2\tmessage 2", " \t \t<--\tR\t   2\tmessage 3",
        "+\t \t<--\tU\t   1\tmessage 4", " \t*\t***\t*\t   1\t*** Invalid difference record ***"};
    EXPECT_EQ(at_start, start);
    std::vector<std::string> want = start;
    // Marking changes just the first character of a line; the other columns must stay as they
    // were.
    for (const size_t i : {0u, 2u, 4u}) want[i][0] = '+';
    EXPECT_EQ(marked, want);
    want[2][0] = want[3][0] = ' ';
    EXPECT_EQ(unmarked, want);
    // After marking, rows 0, 2, 3 and 4 hold 500, 3000, 100 and 4096 bytes, which is 0 + 2 + 0 + 4
    // = 6 K. Adding the bytes first would give 7.
    EXPECT_EQ(counts, (std::vector<std::string>{"(1 message selected, 0 K)", "(4 messages selected, 6 K)",
                                                "(2 messages selected, 4 K)"}));
    EXPECT_EQ(marking, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(r.flags, (std::vector<char>{1, 0, 0, 0, 1}));
}

// Cancel does not take the marks back: the flag set before it stays set. A caller therefore has to
// go by the result and not by the flags.
TEST_F(SyncPreview, CancelKeepsWhatTheUserMarkedOutOfTheRun) {
    Rows r({{3, 500}, {4, 500}});
    Then([&] {
        fake.user_select(List(), {1});
        fake.post_click(Control(D, OSyncPreviewDialog::kMark));
        // Both clicks are queued and handled in order, so the mark is made before the dialog
        // closes.
        fake.post_click(Control(D, ID_CANCEL));
    });
    EXPECT_EQ(Run(r), ID_CANCEL);
    EXPECT_EQ(r.flags, (std::vector<char>{0, 1}));
}

// The status line says what the preview waits for while it fetches the
// summaries, and is cleared when the list is up and when it ends.
TEST_F(SyncPreview, TheStatusLineShowsTheFetchingOfSummaries) {
    // The status line belongs to the main window, so this test needs one.
    MakeMain();
    auto status = [this] { return native().status_text(MainWnd(), 0); };
    Rows r({{3, 500}, {6, 500}});
    std::vector<std::string> while_fetching;
    std::string when_up, after;
    Then([&] {
        when_up = status();
        // Other text is put here so that the blank at the end proves a second clearing, and is not
        // just left over from the one when the list came up.
        native().set_status_text(MainWnd(), 0, "something else");
        fake.post_click(Control(D, ID_CANCEL));
    });
    OSyncPreviewDialog dialog(nullptr, r.rows, [&](const SyncPreviewRow&) {
        while_fetching.push_back(status());
        return std::optional<std::string>("a message");
    });
    EXPECT_EQ(dialog.DoModal(), ID_CANCEL);
    after = status();
    // The summary is asked for once for each of the two rows, and the text already stands at the
    // first of them.
    EXPECT_EQ(while_fetching, (std::vector<std::string>(2, "Fetching message summaries...")));
    EXPECT_EQ(when_up, " ");
    EXPECT_EQ(after, " ");
}

// While the user looks at the preview the run's wait cursor is set aside;
// it comes back when the preview ends.  The list's columns stand at the
// dialog's tab stops, and the preview sounds once when it is ready.
TEST_F(SyncPreview, TheUserHasANormalCursorWhileTheRunKeepsItsOwn) {
    Rows r({{3, 500}});
    // This stands for the run that is under way when the preview opens, and brings the busy count
    // to 1.
    gui_wait_cursor(true);
    // These starting values would fail the checks below if the step did not run.
    int busy = -1;
    NativeCursor cursor = NativeCursor::wait;
    std::vector<int> stops;
    const int beeps = fake.beeps;
    Then([&] {
        busy = gui_state().busy_count;
        cursor = fake.cursor;
        stops = fake.windows.at(List()).tab_stops;
        fake.post_click(Control(D, OSyncPreviewDialog::kSynchronize));
    });
    std::vector<SyncPreviewRow> rows = r.rows;
    EXPECT_TRUE(gui_sync_preview(rows));
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(cursor, NativeCursor::arrow);
    // The count has to come back along with the cursor; otherwise the closing
    // gui_wait_cursor(false) would have nothing to match.
    EXPECT_EQ(gui_state().busy_count, 1);
    EXPECT_EQ(fake.cursor, NativeCursor::wait);
    EXPECT_EQ(fake.beeps, beeps + 1);
    ASSERT_EQ(stops.size(), 6u);
    EXPECT_EQ(stops.front(), 0);
    EXPECT_TRUE(std::is_sorted(stops.begin(), stops.end()));
    gui_wait_cursor(false);
}

}  // namespace
