// The summaries list on the window system in memory, over folders the
// engine opened: what the rows show after each update, how the frame's
// selection and the list's follow each other, and that the pane's own
// changes of the list never run a command.
#include "wingui/windows/summaries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "general/catalog.h"
#include "general/strfmt.h"
#include "msgs/cmds/display_cmds.h"
#include "msgs/cmds/headers_cmd.h"
#include "msgs/cmds/pick.h"
#include "msgs/cmds/sort.h"
#include "support/meter_calls.h"
#include "support/outside_tool.h"
#include "wingui/frames/guiapi_fixture.h"
#include "wingui/windows/windows_state.h"

namespace {

// The main frame with the summaries as its one pane; it records the
// command lines run in it.
class SummariesFrame : public TestFrame {
public:
    SummariesFrame() : TestFrame(FT_MAIN, FF_MDI_CHILD) {
        build = [this](TestFrame& f) { pane = new OSummaries(*f.pane_parent, ADD_FILL_WIDTH | ADD_FILL_HEIGHT, 0); };
    }
    int ExecCommand(std::string_view text, std::uint32_t exec_flags) override {
        commands.emplace_back(text);
        return TestFrame::ExecCommand(text, exec_flags);
    }
    OSummaries* pane = nullptr;
    std::vector<std::string> commands;
};

class Summaries : public GuiApiTest {
protected:
    void SetUp() override {
        GuiApiTest::SetUp();
        windows_state() = WindowsState{};
        register_headers_commands();
        register_sort_commands();
        main = &MakeMainAs<SummariesFrame>();
        ASSERT_NE(main->pane, nullptr);
        list = main->pane->List()->GetWnd();
        // A window of some size, so the list shows a screenful.
        fake.set_geometry(main->window->wnd, {0, 0, 640, 400});
        main->RecalcLayout();
        Refresh();
    }

    // One update pass, as after a command.
    void Refresh(std::uint32_t bits = 0) { frame_db().UpdateAll(bits); }
    void Run(const std::string& line) {
        ASSERT_EQ(cmd_line(line, nullptr), 0) << line << ": " << pane << seen().printed;
        Refresh();
    }

    [[nodiscard]] std::vector<std::string> Rows() {
        std::vector<std::string> out;
        for (int r = 0; r < fake.vlist_count(list); ++r) out.push_back(fake.vlist_row(list, r));
        return out;
    }
    // The subjects the rows show, in order (the last word of each row).
    [[nodiscard]] std::string Subjects() {
        std::string out;
        for (const std::string& r : Rows()) out += (out.empty() ? "" : " ") + r.substr(r.rfind(' ') + 1);
        return out;
    }
    [[nodiscard]] std::vector<int> Selected() const { return fake.vlist_selection(list); }

    SummariesFrame* main = nullptr;
    NativeWnd list = 0;
};

TEST_F(Summaries, ListsTheFolderAndFollowsTheSummaryFormat) {
    Run("set summary_fmt='%s'");
    EXPECT_EQ(Subjects(), "echo delta charlie bravo alpha");
    Run("set summary_fmt='%s.'");
    EXPECT_EQ(Subjects(), "echo. delta. charlie. bravo. alpha.");
    // Only the rows shown were formatted.
    EXPECT_LE(folder_data().Get(*folder).summaries.size(), 5u);
}

// Without the selection bit and without a repaint pending, an update
// changes nothing, not even the selection.
TEST_F(Summaries, AnUpdateWithNothingPendingChangesNothing) {
    Run("set summary_fmt='%s'");
    fake.vlist_select(list, 4, 4, true);
    main->SetSelection("1");
    main->pane->Update(0);
    EXPECT_EQ(Selected(), std::vector<int>{4});
    main->pane->Update(FU_SELECTION_SET);
    EXPECT_EQ(Selected(), std::vector<int>{0});
}

TEST_F(Summaries, HidingRemovesExactlyTheHiddenRows) {
    Run("set summary_fmt='%s'");
    main->SetSelection("1,5");
    Refresh(UB_SELECTION);
    ASSERT_EQ(Selected(), (std::vector<int>{0, 4}));
    Run("delete 2-3");
    Run("set hidden=deleted");
    EXPECT_EQ(Subjects(), "echo bravo alpha");
    EXPECT_EQ(Selected(), (std::vector<int>{0, 2}));
    // A selected message that is hidden has no row to select.
    main->SetSelection("2,5");
    Refresh(UB_SELECTION);
    EXPECT_EQ(Selected(), std::vector<int>{2});
    main->SetSelection("1,5");
    Refresh(UB_SELECTION);
    Run("unset hidden");
    EXPECT_EQ(Subjects(), "echo delta charlie bravo alpha");
    EXPECT_EQ(Selected(), (std::vector<int>{0, 4}));
    EXPECT_TRUE(main->commands.empty());
}

TEST_F(Summaries, AnEmptyFolderListsNothing) {
    const std::string empty = dir.write("empty", "");
    Run("folder -N " + empty);
    EXPECT_EQ(fake.vlist_count(list), 0);
    EXPECT_TRUE(Selected().empty());
}

// The user's selection becomes the frame's; a double click reads.
TEST_F(Summaries, TheUsersSelectionIsTheFrames) {
    Run("set summary_fmt='%s'");
    Run("delete 2");
    Run("set hidden=deleted");
    fake.user_select(list, {1, 2});   // charlie and bravo
    EXPECT_EQ(main->GetSelection(), "3,4");
    fake.user_double_click(list, 0);
    EXPECT_EQ(main->GetSelection(), "1");
    EXPECT_EQ(main->commands, std::vector<std::string>{"read"});
}

// A command's result becomes the frame's selection, and the list selects
// its rows: "pick" in the frame selects what it found.
TEST_F(Summaries, APicksResultIsSelectedInTheList) {
    register_pick_commands();
    Run("set summary_fmt='%s'");
    fake.user_select(list, {0});
    ASSERT_EQ(main->ExecCommand("pick -s bravo", 0), 0) << pane;
    EXPECT_EQ(main->GetSelection(), "4");   // the rows: echo delta charlie bravo alpha
    EXPECT_EQ(Selected(), std::vector<int>{3});
    ASSERT_EQ(main->ExecCommand("pick -s o", 0), 0) << pane;   // echo, bravo
    EXPECT_EQ(Selected(), (std::vector<int>{0, 3}));
}

// What the pane sets in the list itself is never taken for the user's:
// updates that move, add and drop selected rows run no command and leave
// the frame's selection as the frame had it.
TEST_F(Summaries, TheListsOwnSelectionUpdatesNeverRunACommand) {
    int notices = 0;
    struct Counter : NativeEvents {
        int* n;
        NativeEvents* next;
        bool on_command(int id, int code, NativeWnd from) override {
            if (id == ID_SUMMARIES_LIST) ++*n;
            return next->on_command(id, code, from);
        }
    };
    NativeEvents* parent_events = fake.windows.at(fake.parent(list)).events;
    Counter counter;
    counter.n = &notices;
    counter.next = parent_events;
    fake.set_events(fake.parent(list), &counter);
    for (const char* sel : {"2", "1-5", "3", ""}) {
        main->SetSelection(sel);
        Refresh(UB_SELECTION);
        EXPECT_EQ(main->GetSelection(), sel);
    }
    Run("set hidden=deleted");
    Run("delete 1");
    fake.set_events(fake.parent(list), parent_events);
    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(main->commands.empty());
}

// Only a newly selected message scrolls the list; with newmail_scroll new
// mail scrolls to the last message.
TEST_F(Summaries, ScrollingFollowsNewSelectionsAndNewMail) {
    std::string box40;
    for (int i = 0; i < 40; ++i)
        box40 += "From a@example.com Mon Jan  1 09:00:00 2024\nSubject: s" + std::to_string(i) + "\n\nBody.\n\n";
    const std::string path = dir.write("forty", box40);
    Run("folder -N " + path);
    ASSERT_EQ(fake.vlist_count(list), 40);
    const int lines = main->pane->List()->VisibleLineCount();
    ASSERT_GT(lines, 2);
    ASSERT_LT(lines, 30);
    main->SetSelection("35");
    Refresh(UB_SELECTION);
    EXPECT_EQ(fake.vlist_top(list), 34 - lines + 1);
    // The same selection again: the user's scrolling stays.
    fake.vlist_set_top(list, 0);
    Refresh(UB_SELECTION);

    EXPECT_EQ(fake.vlist_top(list), 0);
    main->SetSelection("2");
    Refresh(UB_SELECTION);
    EXPECT_EQ(fake.vlist_top(list), 0);
    // New mail without newmail_scroll leaves the list where it is; with it
    // the last message comes into view, selected or not.
    const std::string more = dir.write(
        "more", "From b@example.com Mon Jan  1 10:00:00 2024\nSubject: more\n\nBody.\n\n");
    Run("merge " + more);
    ASSERT_EQ(fake.vlist_count(list), 41);
    EXPECT_EQ(fake.vlist_top(list), 0);
    EXPECT_EQ(fake.vlist_row(list, 40).find("more") != std::string::npos, true);
    Run("set newmail_scroll");
    main->SetSelection("");
    Run("merge " + more);
    ASSERT_EQ(fake.vlist_count(list), 42);
    EXPECT_EQ(fake.vlist_top(list), 41 - lines + 1);
    EXPECT_TRUE(Selected().empty());
}

// The listing shows on the task meter when intr_level lets it: the count
// at the start and at 0%, progress every fifth message re-listed; nothing
// to list shows nothing.
TEST_F(Summaries, TheTaskMeterFollowsTheListing) {
    // The meter shows operations whose size (a tenth of the messages to
    // list) reaches intr_level.
    std::string box40;
    for (int i = 0; i < 40; ++i)
        box40 += "From a@example.com Mon Jan  1 09:00:00 2024\nSubject: s" + std::to_string(i) + "\n\nBody.\n\n";
    const std::string forty = dir.write("forty", box40);
    const std::string empty = dir.write("empty", "");
    Run("set intr_level=3");
    MeterCalls meter;
    std::vector<std::string> shown;
    MeterCalls::show = [&shown](const TaskMeterRecord& r) {
        shown.emplace_back(r.text ? r.text : r.message);
    };
    Run("folder -N " + forty);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), str_format(CATMSG(22049), 40)), 2);
    shown.clear();
    Run("delete 1-40");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), str_format(CATMSG(22049), 40)), 2);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string(CATMSG(22050))), 8);
    shown.clear();
    Run("undelete 1-20");   // 2 of a tenth: too small to show
    EXPECT_TRUE(shown.empty());
    shown.clear();
    Run("folder -N " + empty);
    EXPECT_TRUE(shown.empty());
}

// A folder of `n` messages of varied authors, subjects and dates; some
// subjects are encoded words, some replies.
std::string varied_folder(int n) {
    static const char* const names[] = {"Alice Smith", "Bob Jones", "Carol Brown", "Dave Taylor", "Erin Wilson",
                                        "Frank Davies", "Grace Evans", "Heidi Thomas", "Ivan Walker"};
    static const char* const subjects[] = {"Quarterly budget review", "Meeting notes", "Build failure on trunk",
                                           "=?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_Z=C3=BCrich?=", "Lunch on Friday?",
                                           "Patch for parser bug", "Release schedule"};
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    std::string out;
    unsigned seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int i = 0; i < n; ++i) {
        const char* name = names[next() % 9];
        const std::string subject = std::string(next() % 3 == 0 ? "Re: " : "") + subjects[next() % 7] + " #" +
                                    std::to_string(next() % 1000);
        const int day = 1 + i % 28, hour = static_cast<int>(next() % 24);
        char date[80];
        std::snprintf(date, sizeof date, "%s, %02d Mar 2024 %02d:%02d:00 +0100", days[i % 7], day, hour, i % 60);
        out += "From sender@example.com Mon Mar  4 09:00:00 2024\nFrom: " + std::string(name) + " <u" +
               std::to_string(i % 50) + "@example.com>\nSubject: " + subject + "\nDate: " + date +
               "\nMessage-ID: <" + std::to_string(i) + "@example.com>\n\nBody " + std::to_string(i) + ".\n\n";
    }
    return out;
}

// What orvex-term's headers prints for the folder after `commands`.
std::vector<std::string> headers_of(const std::string& box, const std::string& commands) {
    const ToolRun run = run_tool({std::string(OV_BIN_DIR) + "/orvex-term", "-n!", "-N", "-f", box, "-e",
                                  commands + "; set screen=5000; headers 1"},
                                 "");
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> lines;
    for (size_t at = 0; at < run.output.size();) {
        const size_t nl = run.output.find('\n', at);
        lines.push_back(run.output.substr(at, nl - at));
        at = nl == std::string::npos ? run.output.size() : nl + 1;
    }
    return lines;
}

// Two thousand messages show exactly the lines headers prints for the
// same summary format, in its order, also after a sort, which keeps the
// selected message selected.
TEST_F(Summaries, RowsAreWhatHeadersPrints) {
    const std::string big = dir.write("big", varied_folder(2000));
    const std::string fmt = "set summary_fmt='%-20n %M %d %.30s'";
    Run(fmt);
    Run("folder -N " + big);
    ASSERT_EQ(fake.vlist_count(list), 2000);
    EXPECT_EQ(Rows(), headers_of(big, fmt));

    fake.user_select(list, {1234});
    const std::string chosen = fake.vlist_row(list, 1234);
    ASSERT_EQ(main->ExecCommand("sort s", 0), 0) << pane;
    const std::vector<int> sel = Selected();
    ASSERT_EQ(sel.size(), 1u);
    // The same message under its new number.
    EXPECT_EQ(fake.vlist_row(list, sel.front()).substr(5), chosen.substr(5));
    EXPECT_EQ(Rows(), headers_of(big, fmt + "; sort s"));
}

// While a folder loads, the list shows the rows of the messages read so
// far (each one the line headers prints for it, so read from the file the
// load is reading); a folder whose messages are hidden shows nothing until
// its load ends.  Either way the
// listing after the load is the one headers prints.
TEST_F(Summaries, AFolderLoadingShowsItsFirstRows) {
    struct Case {
        const char* name;
        const char* hidden;  // the value of hidden, or null
        bool shows;
    };
    const Case cases[] = {{"plain", nullptr, true}, {"hiding", "deleted", false}};
    const std::string fmt = "set summary_fmt='%-20n %M %d %.30s'";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run("folder -N " + box);
        Run(c.hidden ? std::string("set hidden=") + c.hidden : std::string("unset hidden"));
        Run(fmt);
        const int before = fake.vlist_count(list);
        const std::string big = dir.write(std::string("loading-") + c.name, varied_folder(1500));
        const std::vector<std::string> expected = headers_of(big, fmt);
        ASSERT_EQ(expected.size(), 1500u);

        struct Shown {
            std::vector<std::string> rows;
            int read = 0;
        };
        std::vector<Shown> during;
        GuiApiState& api = gui_state().api;
        const auto view = api.loading_view;
        ASSERT_TRUE(view);
        api.loading_view = [&](msg_folder& f, int loaded) {
            view(f, loaded);
            Shown s;
            s.read = loaded;
            for (int r = 0; r < fake.vlist_count(list); ++r) s.rows.push_back(fake.vlist_row(list, r));
            during.push_back(std::move(s));
        };
        const int status = cmd_line("folder -N " + big, nullptr);
        api.loading_view = view;
        ASSERT_EQ(status, 0) << pane;
        // Told once a screenful was read, before the load's end.
        ASSERT_FALSE(during.empty());
        for (const Shown& s : during) {
            EXPECT_GE(s.read, 100);
            EXPECT_LT(s.read, 1500);
            if (c.shows) {
                ASSERT_EQ(s.rows.size(), static_cast<size_t>(s.read));
                EXPECT_TRUE(std::equal(s.rows.begin(), s.rows.end(), expected.begin()));
            } else {
                EXPECT_EQ(s.rows.size(), static_cast<size_t>(before));
            }
        }
        Refresh();
        EXPECT_EQ(Rows(), expected);
        EXPECT_TRUE(main->commands.empty());
    }
}

// What the user does while the rows of a load are painted waits: the keys
// and the timers stay queued, and come after.
TEST_F(Summaries, InputWaitsWhileTheRowsOfALoadArePainted) {
    Run("set summary_fmt='%s'");
    int keys = 0;
    const int observer = fake.add_key_observer([&](const NativeKey&) { ++keys; });
    fake.post_key(list, NativeKey{VK_DOWN, 0, true, {}});
    fake.post_timer(main->window->wnd, 101);
    const int dropped = fake.dropped;
    gui_folder_loading(*folder, 3);
    EXPECT_EQ(Subjects(), "echo delta charlie");
    EXPECT_EQ(keys, 0);
    EXPECT_EQ(fake.dropped, dropped);
    EXPECT_TRUE(fake.pump());
    EXPECT_EQ(keys, 1);
    fake.remove_key_observer(observer);
    // The next update lists the whole folder again.
    Refresh();
    EXPECT_EQ(Subjects(), "echo delta charlie bravo alpha");
    EXPECT_TRUE(main->commands.empty());
}

}  // namespace
