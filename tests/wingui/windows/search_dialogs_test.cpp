// The date search, pattern search and custom sort dialogs, driven through
// their controls on a folder of dated messages: each search selects what
// the engine's pick selects for the same fields, and the sort orders the
// folder as the sort command does with the same keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "general/quote.h"
#include "msgs/cmds/sort.h"
#include "msgs/folder/header_access.h"
#include "msgs/folder/dates.h"
#include "scripted_dialog.h"
#include "wingui/frames/guiapi_fixture.h"
#include "wingui/frames/guicmds.h"
#include "wingui/windows/datesrch.h"
#include "wingui/windows/patsrch.h"
#include "wingui/windows/sortdlg.h"
#include "wingui/windows/windows.h"

namespace {

struct Mail {
    const char* from;
    const char* to;
    const char* subject;
    const char* date;   // the Date: header
    const char* extra;  // more header lines
    const char* body;
};
// Tests refer to these messages by position, from 1 in commands and message lists and from 0 in
// code. A message inserted in the middle, or one more from "ann" or with "budget" in its subject,
// would shift the results that are written out below.
constexpr Mail kMail[] = {
    {"ann@example.com", "bob@example.com", "Budget report", "Sun, 15 Jan 1995 12:00:00 +0000", "X-Mailer: Pine\n",
     "numbers inside"},
    {"bob@example.com", "ann@example.com", "Re: budget report", "Fri, 3 Mar 1995 12:00:00 +0000", "", "more numbers"},
    {"carol@example.org", "team@example.org", "lunch", "Fri, 31 Mar 1995 12:00:00 +0000", "X-Mailer: Mutt\n",
     "pizza? $(rm -rf x)"},
    {"ann@example.com", "team@example.org", "Holiday", "Thu, 29 Feb 2024 12:00:00 +0000", "", "beach"},
    {"dave@example.net", "bob@example.com", "it's \"quoted\" -x", "Thu, 1 Jan 2026 12:00:00 +0000", "", "nothing"},
    {"eve@example.net", "ann@example.com", "zebra", "Wed, 30 Apr 2025 12:00:00 +0000", "", "stripes"},
};

std::string dated_folder() {
    std::string out;
    // Received in the opposite order of sending.
    int day = 10;
    // Builds each message as a "From " line with the date received, the headers, an empty line and
    // the body. The day falls from 10 to 5, so message 3 was received on January 8. The extra
    // headers must be empty or end in a newline, or the empty line that closes the headers would
    // be lost.
    for (const Mail& m : kMail)
        out += std::string("From ") + m.from + " Mon Jan  " + std::to_string(day--) + " 09:00:00 2024\nFrom: " + m.from +
               "\nTo: " + m.to +
               "\nSubject: " + m.subject + "\nDate: " + m.date + "\n" + m.extra + "\n" + m.body + "\n\n";
    return out;
}

// Opens the dated folder in a main window. The tests first get the expected answer from a typed
// command, then drive the dialog and compare the selection or the order of the folder with it.
class SearchDialogs : public GuiApiTest {
protected:
    void SetUp() override {
        GuiApiTest::SetUp();
        windows_install();
        register_sort_commands();
        // The folder is opened before the main window is made, so that the frame starts out on it.
        // The ASSERT matters because the helpers below use the current folder without checking for
        // one.
        ASSERT_EQ(cmd_line("folder -N " + dir.write("dated", dated_folder()), nullptr), 0) << seen().printed;
        MakeMain();
    }
    OFrame& MainFrame() { return *gui_state().main_frame; }
    // What a command typed by hand selects, as a message list.
    std::string Picked(const std::string& line, bool received = false) {
        // Runs the command into a group of its own, sized for the folder's messages, and turns
        // that into text such as "1,4". The frame's selection, which the tests compare with it, is
        // not involved.
        OMsgGroup g(folder_state().current_folder->mf_group.msg_cnt);
        if (received) ov_engine().engine_flags |= EF_DATE_RECEIVED;
        (void)cmd_line(line, &g.GetGroup());
        // The flag is cleared whatever it was before, so it never outlasts one command. The dialog
        // tests depend on that: they check that the flag is off after the dialog has run.
        ov_engine().engine_flags &= ~EF_DATE_RECEIVED;
        return msg_group_to_str(g.GetGroup());
    }
    // Lists the subjects in the folder's present order, which makes it a fingerprint of a sort. A
    // message without a subject still takes its place, as an empty string.
    std::vector<std::string> Subjects() {
        std::vector<std::string> out;
        const msg_folder& f = *folder_state().current_folder;
        for (int i = 0; i < f.mf_group.msg_cnt; ++i) {
            const std::optional<std::string> s = msg_subject(i);
            out.push_back(s.value_or(""));
        }
        return out;
    }
    bool Hidden(int i) { return (folder_state().current_folder->mf_msgs[static_cast<size_t>(i)].m_flags & HIDDEN) != 0; }
    void Type(NativeWnd w, const std::string& text) { fake.set_text(w, text); }
};

// --- the pattern search ------------------------------------------------------

TEST_F(SearchDialogs, EachPatternCommandCarriesTheUsersWordsAsWords) {
    PatternSearchFields f;
    // The pattern has both kinds of quotes, blanks and something that looks like an option. It
    // must reach pick as one word, which is the job of command_word.
    f.patterns[4] = "it's \"quoted\" -x";
    EXPECT_EQ(PatternSearchCommand(f, 4, "1-3,5"), "pick  -i  -n  -r 1-3,5  -s  -e " + command_word(f.patterns[4]) + " ");
    // Starts again from the defaults, under which case is ignored: the first command had -i
    // without the test asking for it.
    f = {};
    f.ignore_case = false;
    f.extended = true;
    f.invert = true;
    // The colon and the blank after the name are dropped on the way to -h. Extended syntax puts -X
    // in place of -n, and invert adds -x.
    f.header_name = "X-Mailer: ";
    f.patterns[5] = "mutt";
    EXPECT_EQ(PatternSearchCommand(f, 5, "1-6"), "pick  -x  -X  -r 1-6  -h X-Mailer  -e mutt ");
}

TEST_F(SearchDialogs, ThePatternSearchSelectsWhatPickSelects) {
    using D = Scripted<OSearchDialog>;
    // Each row pairs a way to fill in the dialog with the typed command that should find the same
    // messages, so no message numbers need to be written down here.
    struct Row {
        const char* what;
        std::function<void(D&)> fill;
        std::string by_hand;   // the same search typed as commands
    } rows[] = {
        {"subject, case ignored", [this](D& d) { Type(d.Ctl(OSearchDialog::kSubject), "BUDGET"); },
         "pick -i -n -s -e BUDGET"},
        {"To, then Subject among its matches",
         [this](D& d) {
             // "bob" as recipient finds messages 1 and 5, and "budget" finds 1 and 2; only 1 is in
             // both. A dialog that used one field, or joined the two results, would select
             // something else.
             Type(d.Ctl(OSearchDialog::kTo), "bob");
             Type(d.Ctl(OSearchDialog::kSubject), "budget");
         },
         "pick -i -n -t -e bob | pick -i -n -s -e budget"},
        {"the other header",
         [this](D& d) {
             Type(d.Ctl(OSearchDialog::kHeaderName), "X-Mailer:");
             Type(d.Ctl(OSearchDialog::kHeaderPattern), "mutt");
         },
         "pick -i -n -h X-Mailer -e mutt"},
        {"a subject of quotes and an option's look",
         [this](D& d) { Type(d.Ctl(OSearchDialog::kSubject), "it's \"quoted\" -x"); },
         "pick -i -n -s -e " + command_word("it's \"quoted\" -x")},
        {"the body", [this](D& d) { Type(d.Ctl(OSearchDialog::kBody), "numbers"); },
         "pick -i -n -B -e numbers"},
        {"the whole message, plain text",
         [this](D& d) { Type(d.Ctl(OSearchDialog::kEntire), "pizza? $(rm"); },
         "pick -i -n -e " + command_word("pizza? $(rm")},
        {"non-matches",
         [this](D& d) {
             // "budget" is in the subjects of messages 1 and 2, so the inverted search has to
             // select the other four.
             fake.click(d.Ctl(OSearchDialog::kInvert));
             Type(d.Ctl(OSearchDialog::kSubject), "budget");
         },
         "pick -i -x -n -s -e budget"},
        {"constrained to a list typed out of order",
         [this](D& d) {
             fake.click(d.Ctl(OSearchDialog::kConstrain));
             // The list is typed out of order on purpose; it has to mean the same as the range
             // 1-4.
             Type(d.Ctl(OSearchDialog::kMessages), "4 3 1 2");
             Type(d.Ctl(OSearchDialog::kFrom), "ann");
         },
         "pick -i -n -r 1-4 -f -e ann"},
        {"case kept, extended syntax",
         [this](D& d) {
             // This box starts out ticked, so the click turns case matching on. The bracket and
             // the dot then work as pattern characters and find both "Budget report" and "Re:
             // budget report".
             fake.click(d.Ctl(OSearchDialog::kIgnoreCase));
             fake.click(d.Ctl(OSearchDialog::kExtended));
             Type(d.Ctl(OSearchDialog::kSubject), "[Bb]udget r.port");
         },
         "pick -X -s -e '[Bb]udget r.port'"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string want = Picked(r.by_hand);
        // Without this, a command and a dialog that both found nothing would agree and the row
        // would prove nothing.
        ASSERT_FALSE(want.empty());
        // Message 6 alone is the answer to none of the rows, so a dialog that left the selection
        // as it was cannot pass.
        MainFrame().SetSelection("6");
        D dialog(MainFrame(), [&](D& d) {
            r.fill(d);
            // Posted and not clicked at once, because this code runs inside the dialog's start.
            // The dialog's own loop takes the click once the start is done.
            fake.post_click(d.Ctl(ID_OK));
        });
        EXPECT_EQ(dialog.DoModal(), ID_OK) << testing::PrintToString(fake.boxes);
        EXPECT_EQ(MainFrame().GetSelection(), want);
        EXPECT_EQ(fake.status_text(MainWnd(), 0).rfind("Found ", 0), 0u) << fake.status_text(MainWnd(), 0);
    }
    // Nothing the user typed ran as a command.
    EXPECT_EQ(pane.find("rm -rf"), std::string::npos) << pane;
}

TEST_F(SearchDialogs, APatternSearchThatCannotRunKeepsTheDialogAndTheSelection) {
    using D = Scripted<OSearchDialog>;
    struct Row {
        const char* what;
        std::function<void(D&)> fill;
        const char* told;   // in a box
    } rows[] = {
        {"no field", [](D&) {}, "at least one field"},
        {"a header pattern without a name",
         [this](D& d) { Type(d.Ctl(OSearchDialog::kHeaderPattern), "mutt"); }, "name of the header"},
        {"a message list with more after it",
         [this](D& d) {
             fake.click(d.Ctl(OSearchDialog::kConstrain));
             // A valid list with more text behind it has to be refused as a whole; running the
             // search on the "1-3" at its front would be wrong.
             Type(d.Ctl(OSearchDialog::kMessages), "1-3 `echo hi`x");
             Type(d.Ctl(OSearchDialog::kSubject), "budget");
         },
         "not a list of messages"},
        {"nothing found", [this](D& d) { Type(d.Ctl(OSearchDialog::kSubject), "no such thing"); },
         "No applicable messages"},
        {"nothing found by the second field",
         [this](D& d) {
             // The first field does find messages 1 and 5, and the second then finds none among
             // them. The result of the first step must not be left behind as the selection.
             Type(d.Ctl(OSearchDialog::kTo), "bob");
             Type(d.Ctl(OSearchDialog::kSubject), "zebra");
         },
         "No applicable messages"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fake.boxes.clear();
        MainFrame().SetSelection("6");
        bool applied = true;
        D dialog(MainFrame(), [&](D& d) {
            r.fill(d);
            // OnApply is called directly to get its return value. It starts as true above, so it
            // has to be set by a search that failed; the posted Cancel then ends a dialog that is
            // still open.
            applied = d.OnApply();
            fake.post_click(d.Ctl(ID_CANCEL));
        });
        EXPECT_EQ(dialog.DoModal(), ID_CANCEL);
        EXPECT_FALSE(applied);
        EXPECT_EQ(MainFrame().GetSelection(), "6");
        const std::string boxes = testing::PrintToString(fake.boxes);
        EXPECT_NE(boxes.find(r.told), std::string::npos) << boxes;
    }
}

TEST_F(SearchDialogs, ViewMatchesOnlyHidesTheOthersAndClearEmptiesTheFields) {
    using D = Scripted<OSearchDialog>;
    D dialog(MainFrame(), [&](D& d) {
        Type(d.Ctl(OSearchDialog::kFrom), "ann");
        fake.click(d.Ctl(OSearchDialog::kViewOnly));
        EXPECT_TRUE(d.OnApply());
        EXPECT_EQ(fake.text(d.Ctl(OSearchDialog::kResults)).rfind("Found 2 ", 0), 0u)
            << fake.text(d.Ctl(OSearchDialog::kResults));
        // Clearing empties the fields and the result line and moves the focus, but does not undo
        // the search. After it, and after Cancel, messages 1 and 4 are still selected and the
        // other four still hidden.
        d.OnClear();
        EXPECT_EQ(fake.text(d.Ctl(OSearchDialog::kFrom)), "");
        EXPECT_EQ(fake.text(d.Ctl(OSearchDialog::kResults)), "");
        EXPECT_EQ(fake.focus(), d.Ctl(OSearchDialog::kEntire));
        fake.post_click(d.Ctl(ID_CANCEL));
    });
    EXPECT_EQ(dialog.DoModal(), ID_CANCEL);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Hidden(i), i != 0 && i != 3) << i;
    EXPECT_EQ(MainFrame().GetSelection(), "1,4");
}

// --- the date search ---------------------------------------------------------

TEST_F(SearchDialogs, TheCalendarHasEachMonthsRealDays) {
    struct Row {
        int year;   // in full
        int month;  // 0-11
        int first_weekday;
        int days;
    } rows[] = {
        {2024, 1, 4, 29}, {2023, 1, 3, 28}, {1900, 1, 4, 28}, {2000, 1, 2, 29}, {1995, 0, 0, 31}, {2025, 3, 2, 30},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.year) + "-" + std::to_string(r.month + 1));
        // The year is passed as years since 1900, so 2024 goes in as 124.
        const CalendarMonth m = CalendarOf(r.year - 1900, r.month);
        EXPECT_EQ(m.first_weekday, r.first_weekday);
        EXPECT_EQ(m.days, r.days);
    }
    using D = Scripted<ODatesDialog>;
    D dialog(MainFrame(), [&](D& d) {
        // The year list starts at the folder's oldest year, so the row is an offset: 2024 - 1995 =
        // 29.
        fake.user_select(d.Ctl(ODatesDialog::kYear), {2024 - SearchYears(folder_state().current_folder, 2026).first});
        fake.user_select(d.Ctl(ODatesDialog::kMonth), {1});
        // February 2024 starts on a Thursday: four blank cells, then 29 days.
        std::vector<std::string> cells;
        for (int c = 0; c < ODatesDialog::kDayCells; ++c) {
            const NativeWnd w = d.Ctl(ODatesDialog::kFirstDay + c);
            // Cells outside the month are disabled, and are noted as "-" whatever text they hold.
            cells.push_back(fake.is_enabled(w) ? fake.text(w) : "-");
        }
        EXPECT_EQ(cells[3], "-");
        EXPECT_EQ(cells[4], "1");
        // The last day sits in cell 4 + 29 - 1 = 32, and cell 33 is the first blank one after it.
        EXPECT_EQ(cells[32], "29");
        EXPECT_EQ(cells[33], "-");
        // A press on a blank cell picks nothing.
        fake.click(d.Ctl(ODatesDialog::kFirstDay + 33));
        EXPECT_EQ(fake.text(d.Ctl(ODatesDialog::kDate1)), "Date &1: 2/1/2024 ");
        fake.click(d.Ctl(ODatesDialog::kFirstDay + 32));
        EXPECT_EQ(fake.text(d.Ctl(ODatesDialog::kDate1)), "Date &1: 2/29/2024 ");
        fake.post_click(d.Ctl(ODatesDialog::kCancel));
    });
    EXPECT_EQ(dialog.DoModal(), ID_CANCEL);
}

TEST_F(SearchDialogs, TheYearsAreThoseOfTheFoldersMessagesAndToday) {
    // The folder's dates run from 1995 to 2026. A later current year stretches the range, as 2030
    // does, and without a folder the current year is all there is.
    EXPECT_EQ(SearchYears(folder_state().current_folder, 2026), std::make_pair(1995, 2026));
    EXPECT_EQ(SearchYears(folder_state().current_folder, 2030), std::make_pair(1995, 2030));
    EXPECT_EQ(SearchYears(nullptr, 2026), std::make_pair(2026, 2026));
}

TEST_F(SearchDialogs, TheDateCommandIsBuiltFromTheChoice) {
    // Month and day count from 0 and the year from 1900, so {2, 95, 2} is 3/3/1995 and {0, 126,
    // 14} is 1/15/2026.
    const SearchDate d1{2, 95, 2}, d2{0, 126, 14};
    struct Row {
        int range;
        int choice;
        bool invert;
        const char* within;
        const char* want;
    } rows[] = {
        {DR_BEFORE, 0, false, "", "pick  -d -3/3/1995 "},
        {DR_AFTER, 1, false, "", "pick  -d +1/15/2026 "},
        {DR_ON, 0, true, "1-3,5", "pick  -x  -r 1-3,5  -d 3/3/1995 "},
        // Between takes both dates whichever is chosen.
        {DR_BETWEEN, 1, false, "", "pick  -b 3/3/1995 1/15/2026 "},
    };
    // "On or before" puts a minus in front of the date, "on or after" a plus, and a single day
    // neither. An empty message list leaves out -r altogether.
    for (const Row& r : rows) {
        DateSearchChoice c;
        c.range = r.range;
        c.date_choice = r.choice;
        c.invert = r.invert;
        c.dates[0] = d1;
        c.dates[1] = d2;
        EXPECT_EQ(DateSearchCommand(c, r.within), r.want);
    }
}

TEST_F(SearchDialogs, TheDateSearchSelectsWhatPickSelects) {
    using D = Scripted<ODatesDialog>;
    // Picks year, month and day on the calendar as the user does.
    auto pick_day = [this](D& d, int year, int month, int day) {
        fake.user_select(d.Ctl(ODatesDialog::kYear), {year - 1995});
        fake.user_select(d.Ctl(ODatesDialog::kMonth), {month - 1});
        // The cell is the weekday of the 1st plus the day minus 1: March 1995 begins on a
        // Wednesday, so the 3rd is cell 3 + 3 - 1 = 5. Year and month must be selected first,
        // because Month() gives the calendar now shown.
        fake.click(d.Ctl(ODatesDialog::kFirstDay + d.Month().first_weekday + day - 1));
    };
    struct Row {
        const char* what;
        std::function<void(D&)> fill;
        std::string by_hand;
        bool received = false;   // by the date received
    } rows[] = {
        {"on a day", [&](D& d) { pick_day(d, 1995, 3, 3); }, "pick -d 3/3/1995"},
        {"on the day received",
         [&](D& d) {
             fake.click(d.Ctl(ODatesDialog::kReceived));
             pick_day(d, 2024, 1, 8);
         },
         "pick -d 1/8/2024", true},
        {"on or before",
         [&](D& d) {
             fake.click(d.Ctl(ODatesDialog::kRangeFirst + 1));
             pick_day(d, 1995, 3, 3);
         },
         "pick -d -3/3/1995"},
        {"on or after, the second date",
         [&](D& d) {
             fake.click(d.Ctl(ODatesDialog::kRangeFirst + 2));
             // Decides which of the two dates the calendar sets from here on. Without this click
             // the day picked next would go into the first date.
             fake.click(d.Ctl(ODatesDialog::kDate2));
             pick_day(d, 1995, 3, 31);
         },
         "pick -d +3/31/1995"},
        {"between",
         [&](D& d) {
             fake.click(d.Ctl(ODatesDialog::kRangeFirst + 3));
             pick_day(d, 1995, 1, 15);
             fake.click(d.Ctl(ODatesDialog::kDate2));
             pick_day(d, 1995, 3, 31);
         },
         "pick -b 1/15/1995 3/31/1995"},
        {"a leap day", [&](D& d) { pick_day(d, 2024, 2, 29); }, "pick -d 2/29/2024"},
        {"non-matches within a list",
         [&](D& d) {
             fake.click(d.Ctl(ODatesDialog::kInvert));
             fake.click(d.Ctl(ODatesDialog::kConstrain));
             // The list comes to 1-3,5. Message 2 is the one dated 3/3/1995, so the inverted
             // search leaves 1, 3 and 5.
             Type(d.Ctl(ODatesDialog::kMessages), "5 3 1 2");
             pick_day(d, 1995, 3, 3);
         },
         "pick -x -r 1-3,5 -d 3/3/1995"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string want = Picked(r.by_hand, r.received);
        ASSERT_FALSE(want.empty());
        MainFrame().SetSelection("6");
        D dialog(MainFrame(), [&](D& d) {
            r.fill(d);
            fake.post_click(d.Ctl(ODatesDialog::kOK));
        });
        EXPECT_EQ(dialog.DoModal(), ID_OK) << testing::PrintToString(fake.boxes);
        EXPECT_EQ(MainFrame().GetSelection(), want);
        // Searching by the date received needs the engine's flag for a moment, and a flag left on
        // would change what every later date command compares.
        EXPECT_EQ(ov_engine().engine_flags & EF_DATE_RECEIVED, 0u) << "the flag was put back";
    }
    // Pins the number itself: message 3 was received on January 8, 2024 but sent in March 1995, so
    // the command must have used the date received.
    EXPECT_EQ(Picked("pick -d 1/8/2024", true), "3");
}

TEST_F(SearchDialogs, ADateSearchThatFindsNothingSaysSoAndStaysOpen) {
    using D = Scripted<ODatesDialog>;
    MainFrame().SetSelection("6");
    bool found = true;
    D dialog(MainFrame(), [&](D& d) {
        fake.user_select(d.Ctl(ODatesDialog::kYear), {0});
        fake.user_select(d.Ctl(ODatesDialog::kMonth), {6});
        // Row 0 is 1995 and month 6 is July, so this cell is July 4, 1995, a day on which no
        // message was sent.
        fake.click(d.Ctl(ODatesDialog::kFirstDay + d.Month().first_weekday + 3));
        found = d.Search();
        fake.post_click(d.Ctl(ODatesDialog::kCancel));
    });
    EXPECT_EQ(dialog.DoModal(), ID_CANCEL);
    EXPECT_FALSE(found);
    EXPECT_EQ(MainFrame().GetSelection(), "6");
    EXPECT_NE(testing::PrintToString(fake.boxes).find("Found 0 "), std::string::npos)
        << testing::PrintToString(fake.boxes);
}

// --- the custom sort ---------------------------------------------------------

TEST_F(SearchDialogs, TheSortOrdersAsTheSortCommandDoes) {
    using D = Scripted<OSortDialog>;
    struct Row {
        const char* what;
        // The order of the clicks is part of the test: the key ticked first becomes the first sort
        // key. Unticking a key moves the later ones up, and a reverse box ticked before its key
        // still counts once the key is ticked.
        std::vector<int> ticks;   // controls clicked in order
        const char* shown;        // the order display
        const char* by_hand;
        bool received = false;   // the command compares dates received
    } rows[] = {
        {"subject, then date reversed, ignoring case",
         {OSortDialog::kFirstKey + 1, OSortDialog::kFirstKey, OSortDialog::kFirstReverse, OSortDialog::kIgnoreCase},
         "1: subject\n2: date sent (reversed)", "sort -i -s -r -d"},
        {"subject without \"Re:\"", {OSortDialog::kSubjectRe, OSortDialog::kFirstKey + 1}, "1: subject", "sort -R"},
        {"author reversed before it is ticked, then length",
         {OSortDialog::kFirstReverse + 2, OSortDialog::kFirstKey + 3, OSortDialog::kFirstKey + 2},
         "1: message length\n2: author (reversed)", "sort -l -r -a"},
        {"subject and date, subject unticked",
         {OSortDialog::kFirstKey + 1, OSortDialog::kFirstKey, OSortDialog::kFirstKey + 1, OSortDialog::kByReceived},
         "1: date received", "sort -d", true},
    };
    // Numbers the folder files so that each row starts from unsorted ones: "hand1" for the command
    // and "dialog1" for the dialog. A folder already sorted by one of them would hide a fault in
    // the other.
    int copy = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The order the command gives a fresh copy of the folder.
        ASSERT_EQ(cmd_line("folder -N " + dir.write("hand" + std::to_string(++copy), dated_folder()), nullptr), 0);
        if (r.received) ov_engine().engine_flags |= EF_DATE_RECEIVED;
        ASSERT_EQ(cmd_line(r.by_hand, nullptr), 0) << seen().printed;
        // Cleared before the dialog runs, so the dialog itself has to see to the comparison by
        // date received when that box is ticked.
        ov_engine().engine_flags &= ~EF_DATE_RECEIVED;
        const std::vector<std::string> want = Subjects();
        ASSERT_EQ(cmd_line("folder -N " + dir.write("dialog" + std::to_string(copy), dated_folder()), nullptr), 0);
        // The folder was changed by a typed command, so the frames are told to catch up before a
        // dialog is opened over one of them.
        frame_db().UpdateAll(UB_FOLDER);
        D dialog(MainFrame(), [&](D& d) {
            for (const int id : r.ticks) fake.click(d.Ctl(id));
            EXPECT_EQ(fake.text(d.Ctl(OSortDialog::kOrder)), r.shown);
            fake.post_click(d.Ctl(OSortDialog::kOK));
        });
        EXPECT_EQ(dialog.DoModal(), ID_OK) << testing::PrintToString(fake.boxes);
        EXPECT_EQ(Subjects(), want);
    }
    EXPECT_EQ(ov_engine().engine_flags & EF_DATE_RECEIVED, 0u) << "the flag was put back";
}

TEST_F(SearchDialogs, OKWithNoKeyWarnsAndKeepsTheSortOpen) {
    using D = Scripted<OSortDialog>;
    const std::vector<std::string> before = Subjects();
    D dialog(MainFrame(), [&](D& d) {
        // Clicked at once and not posted, so that the warning is already there for the next line
        // to find. The Cancel that follows is posted and still finds the dialog open.
        fake.click(d.Ctl(OSortDialog::kOK));
        EXPECT_NE(testing::PrintToString(fake.boxes).find("at least one sort key"), std::string::npos);
        fake.post_click(d.Ctl(OSortDialog::kCancel));
    });
    EXPECT_EQ(dialog.DoModal(), ID_CANCEL);
    EXPECT_EQ(Subjects(), before);
}

// --- by name -----------------------------------------------------------------

TEST_F(SearchDialogs, EachOpensByNameThroughTheFrameDatabase) {
    register_gui_commands();
    const std::pair<const char*, const char*> rows[] = {
        {"Dates", "dialog450"}, {"Search", "dialog170"}, {"Sort", "dialog405"}, {"About", "dialog160"}};
    for (const auto& [name, window] : rows) {
        SCOPED_TRACE(name);
        NativeWnd shown = 0;
        std::string shown_name;
        // The step is queued before the command, as the command does not return until the dialog
        // has been closed. Escape then ends each of the four dialogs in the same way, whatever
        // buttons it has.
        fake.loop_steps.push_back([&] {
            shown = fake.active_window();
            // Checked first because indexing a map with an unknown window would add an empty entry
            // for it.
            if (fake.exists(shown)) shown_name = fake.windows[shown].params.name;
            fake.post_key(shown, NativeKey{VK_ESCAPE, 0, true, {}, 0});
        });
        EXPECT_EQ(cmd_line(std::string("dialog ") + name, nullptr), 0) << testing::PrintToString(fake.boxes);
        EXPECT_EQ(shown_name, window);
        EXPECT_FALSE(fake.exists(shown)) << "the dialog is gone";
    }
}

}  // namespace
