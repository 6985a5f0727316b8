// The scenario list, the notice for shared scenarios and the editor with
// its six pages, driven as a user would on the window system in memory,
// over a shared "orvex.ini" with one scenario and the user's profile with
// another; what the dialogs saved is read back from the profile.
#include "wingui/windows/scenedit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "compat/passwd.h"
#include "platform/profile/profile.h"
#include "wingui/frames/guiapi_fixture.h"

namespace {

// Every value of a scenario, for comparing two.
std::vector<std::string> Fields(const SyncScenario& s) {
    // Flattens a scenario into 27 strings: name, description and common handling, then five values
    // for each of the four groups, then the last four. Strings let EXPECT_EQ print which value
    // differs. A field missing here could change on Cancel without the tests that compare these
    // lists noticing.
    std::vector<std::string> out = {s.Name, s.Description, std::to_string(s.CommonHandling)};
    for (const SyncGroup* g : {&s.Folder1Read, &s.Folder2Read, &s.Folder1Unread, &s.Folder2Unread})
        for (int v : {g->Handling, int(g->SizeFilter), g->SizeLimit, int(g->AgeFilter), g->AgeLimit})
            out.push_back(std::to_string(v));
    for (int v : {s.Folder1DeletedHandling, s.Folder2DeletedHandling, s.PreviewHandling, int(s.Hidden)})
        out.push_back(std::to_string(v));
    return out;
}

// A profile section holding every key of a scenario.
std::string ScenarioSection(const std::string& name, const std::string& description) {
    // The description goes in as the file spells it, so a line break is passed as a backslash and
    // an "n". The text begins with its own section header and ends in a newline, because
    // write_sections puts it straight after whatever the file already holds.
    std::string s = "[SyncScenario:" + name + "]\nDescription=" + description + "\nCommonHandling=CopyToFolder2\n";
    // The four groups start alike: size filter off with limit 100, age filter on with limit 7.
    // OkSavesWhatThePagesShowed leans on these values when it expects an age limit of "7" that it
    // never typed.
    for (const char* g : {"Folder1Read", "Folder2Read", "Folder1Unread", "Folder2Unread"})
        s += std::string(g) + "Handling=Copy\n" + g + "SizeFilter=False\n" + g + "SizeLimit=100\n" + g +
             "AgeFilter=True\n" + g + "AgeLimit=7\n";
    return s + "Folder1DeletedHandling=Ignore\nFolder2DeletedHandling=Remove\nPreviewHandling=Inquire\n";
}

// Gives each test the same starting list: "Standard" from the shared profile at index 0 and
// "Daily" from the user's at index 1. Tests queue the user's steps with Then, run a dialog, and
// compare what the steps recorded, the list in memory and the text of the user's profile.
class ScenarioEdit : public GuiApiTest {
protected:
    void SetUp() override {
        // The base comes first, since the lines below use the scratch directory and the tests use
        // the fake window system that it provides.
        GuiApiTest::SetUp();
        scenedit_install();
        shared = dir.path() + "/windows/orvex.ini";
        user = dir.path() + "/windows/user.ini";
        // Ties the login name of whoever runs the test to user.ini. LoadAllScenarios is handed no
        // path, so both profiles have to be found through what is written here.
        ASSERT_EQ(profile_write(shared, "Users", ov_getlogin(), "user.ini"), 0);
        ASSERT_EQ(profile_write(shared, "SyncScenarioList", "Scenario_0", "SyncScenario:Standard"), 0);
        // The list entry above and the section here belong together: the entry names
        // "SyncScenario:Standard" and the section supplies the values under that name.
        write_sections(shared, ScenarioSection("Standard", "The site's rules"));
        write_sections(user, "[SyncScenarioList]\nScenario_0=SyncScenario:Daily\n" +
                                 ScenarioSection("Daily", "Every day\\nat noon"));
        LoadAllScenarios(list);
        // Many tests use the fixed indices 0 and 1, so a load that found fewer scenarios has to
        // stop the test here, before list[1] is touched.
        ASSERT_EQ(list.size(), 2u);
    }
    // Appends to a file by reading it and writing it back whole. The read has to come before the
    // fopen, because mode "w" empties the file. The ASSERT leaves just this function, not the test
    // that called it.
    static void write_sections(const std::string& file, const std::string& text) {
        const std::string before = ScratchDir::read(file);
        FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs((before + text).c_str(), f);
        std::fclose(f);
    }

    // A control of the dialog of template `dialog` that is up now.
    NativeWnd In(int dialog, int id) const { return fake.find_id(fake.find_name("dialog" + std::to_string(dialog)), id); }
    // The window is looked up afresh on each call, by the name "dialog" plus the template number,
    // such as "dialog115" for the editor. A handle kept from an earlier dialog would not do, since
    // several editors come and go in one test.
    NativeWnd Editor(int id) const { return In(IDD_SYNC_SCENARIO, id); }
    std::vector<std::string> Rows(NativeWnd w) {
        std::vector<std::string> out;
        for (int i = 0; i < fake.list_count(w); ++i) out.push_back(fake.list_text(w, i));
        return out;
    }
    // What the user does in the next dialog that comes up.
    void Then(std::function<void()> step) { fake.loop_steps.push_back(std::move(step)); }
    // Only asks for another page. The editor may refuse and stay, so tests that care read
    // Category() of the dialog and the current row afterwards. Pages count from 0, the name page.
    void Category(int n) { fake.user_select(Editor(OSyncScenarioDialog::kCategories), {n}); }
    // Selects the whole text first so that the typing replaces it; otherwise "Weekly" would be
    // added to the "Daily" already in the field.
    void Type(NativeWnd w, const std::string& text) {
        fake.select_text(w, 0, -1);
        fake.user_type(w, text);
    }
    // The list dialog over the test's list, run to its end.
    void RunList(int initial = -1) {
        // The steps must be queued before this call, as it returns only once the dialog has ended.
        // Its result is dropped because the tests judge by the list, the profile and what their
        // steps noted.
        OSyncScenariosDialog d(nullptr, list, initial);
        (void)d.DoModal();
    }
    // Reads the profile and not the list in memory, so a scenario that was made but never saved
    // does not appear. A key without a readable value shows as "?" and fails the comparison
    // instead of vanishing from it.
    [[nodiscard]] std::vector<std::string> ListKeys() const {
        std::vector<std::string> out;
        for (const std::string& k : profile_keys(user, "SyncScenarioList"))
            out.push_back(k + "=" + profile_read(user, "SyncScenarioList", k).value_or("?"));
        return out;
    }

    // Paths of the two profiles; the first is meant to stay as SetUp wrote it while the dialogs
    // save to the second.
    std::string shared, user;
    // The dialogs work on this very list, so a step can watch its size change while the dialog is
    // still up.
    ScenarioList list;
};

// The first step runs in the list dialog and stays unfinished while the others run inside the
// dialogs it opens. In order they serve: the notice cancelled, the notice with Copy, the editor
// with OK, the notice with Copy again, and the editor with Cancel.
TEST_F(ScenarioEdit, ASharedScenarioIsOnlyEditedAsACopy) {
    struct Seen {
        // The starting values are the opposite of what is expected, so a step that never ran fails
        // the checks below instead of passing them by chance.
        bool delete_on = true, copy_on = false, edit_on = false;
        std::string description, notice, caption;
        std::vector<std::string> rows;
        int selected = -1;
    } seen;
    auto list_ctl = [&](int id) { return In(IDD_SYNC_SCENARIOS, id); };
    Then([&] {
        fake.user_select(list_ctl(OSyncScenariosDialog::kList), {0});
        seen.delete_on = fake.is_enabled(list_ctl(OSyncScenariosDialog::kDelete));
        seen.copy_on = fake.is_enabled(list_ctl(OSyncScenariosDialog::kCopy));
        seen.edit_on = fake.is_enabled(list_ctl(OSyncScenariosDialog::kEdit));
        seen.description = fake.text(list_ctl(OSyncScenariosDialog::kDescription));
        // A click on Delete that arrives anyway deletes nothing.
        const size_t before = list.size();
        // The button is enabled by hand so that the click gets to the handler. The refusal to
        // delete a shared scenario must hold there too, not just through the greyed button.
        fake.enable(list_ctl(OSyncScenariosDialog::kDelete), true);
        fake.click(list_ctl(OSyncScenariosDialog::kDelete));
        EXPECT_EQ(list.size(), before);
        // Edit, and Cancel in the notice: nothing is made.
        fake.click(list_ctl(OSyncScenariosDialog::kEdit));
        EXPECT_EQ(list.size(), before);
        // Edit, and Copy: the copy is made, saved and opened in the editor.
        fake.click(list_ctl(OSyncScenariosDialog::kEdit));
        // Twice more by a double click: each copy's name is its own.
        fake.user_double_click(list_ctl(OSyncScenariosDialog::kList), 0);
        seen.rows = Rows(list_ctl(OSyncScenariosDialog::kList));
        seen.selected = fake.list_current(list_ctl(OSyncScenariosDialog::kList));
        fake.click(list_ctl(ID_OK));
    });
    Then([&] { fake.click(In(IDD_SYSTEM_SCENARIO, ID_CANCEL)); });
    Then([&] {
        seen.notice = fake.text(In(IDD_SYSTEM_SCENARIO, 1060));
        fake.click(In(IDD_SYSTEM_SCENARIO, OSyncSystemScenarioDialog::kCopy));
    });
    Then([&] {
        seen.caption = fake.text(fake.find_name("dialog115"));
        fake.click(Editor(ID_OK));
    });
    Then([&] { fake.click(In(IDD_SYSTEM_SCENARIO, OSyncSystemScenarioDialog::kCopy)); });
    Then([&] { fake.click(Editor(ID_CANCEL)); });
    RunList();
    // Each dialog that comes up takes one step from the queue. A step left over means that a
    // dialog expected by the test never opened, and its checks never ran.
    EXPECT_TRUE(fake.loop_steps.empty());
    EXPECT_FALSE(seen.delete_on);
    EXPECT_TRUE(seen.copy_on);
    EXPECT_TRUE(seen.edit_on);
    EXPECT_EQ(seen.description, "The site's rules");
    EXPECT_NE(seen.notice.find("System scenarios cannot be edited directly."), std::string::npos);
    EXPECT_EQ(seen.caption, "Scenario \"Copy of Standard\"");
    // The second copy stays although its editor was cancelled, because the copy is made and saved
    // before the editor opens. "Copy of Standard" was taken by then, so a number starting at 0 is
    // added to the name.
    EXPECT_EQ(seen.rows, (std::vector<std::string>{"Standard", "Daily", "Copy of Standard", "Copy of Standard 0"}));
    EXPECT_EQ(seen.selected, 3);
    // The numbers count the user's own scenarios, not the rows of the dialog. The first copy is at
    // index 2 of the list but gets Scenario_1, as the shared "Standard" takes no number in this
    // profile.
    EXPECT_EQ(ListKeys(), (std::vector<std::string>{"Scenario_0=SyncScenario:Daily",
                                                    "Scenario_1=SyncScenario:Copy of Standard",
                                                    "Scenario_2=SyncScenario:Copy of Standard 0"}));
    EXPECT_EQ(profile_read(user, "SyncScenario:Copy of Standard", "Folder2DeletedHandling"), "Remove");
    // The shared scenario carries the Hidden flag and its copy must not inherit it, or the copy
    // would count as shared as well.
    EXPECT_TRUE(list[0].Hidden);
    EXPECT_FALSE(list[2].Hidden);
    EXPECT_EQ(profile_keys(shared, "SyncScenario:Copy of Standard").size(), 0u) << "the shared profile is not written";
}

// Leaving the name page, or OK on it, checks the name; an accepted one
// names the editor's caption.
TEST_F(ScenarioEdit, TheNameMustBeSomethingAndNoOtherScenarios) {
    struct Case {
        const char* typed;
        const char* refusal;   // null: accepted
    };
    // The duplicate check ignores case, as "standard" against "Standard" shows. The two plain
    // invalid ones are an empty name and one without a letter or digit; "Weekly 2" shows that a
    // blank and a digit are fine beside letters.
    const Case cases[] = {
        {"DAILY", nullptr},    // its own name in other case
        {"Weekly 2", nullptr},
        {"standard", "Duplicate scenario name.  Please choose another."},
        {"  -- !! ?", "Invalid scenario name.  Please choose another."},
        {"", "Invalid scenario name.  Please choose another."},
        // The profile's section header would end at the bracket.
        {"Week]ly", "Invalid scenario name.  Please choose another."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        fake.boxes.clear();
        // The editor gets a copy, so list[1] is still "Daily" when the next case starts, even
        // after a case whose new name was accepted.
        SyncScenario copy = list[1];
        // The last argument tells the editor which entry is its own. With 1, "DAILY" meets only
        // itself and passes, while "standard" meets entry 0 and is refused.
        OSyncScenarioDialog d(nullptr, copy, &list, 1);
        int category_after = -1, shown_after = -1;
        std::string caption;
        Then([&] {
            Type(Editor(1064), c.typed);
            Category(1);
            category_after = d.Category();
            shown_after = fake.list_current(Editor(OSyncScenarioDialog::kCategories));
            caption = fake.text(d.Wnd());
            fake.click(Editor(ID_OK));
            // A refused OK leaves the editor open, so it takes a Cancel to end DoModal. After an
            // accepted name the OK has already closed it and there is no window left to click.
            if (c.refusal) fake.click(Editor(ID_CANCEL));
        });
        const int result = d.DoModal();
        if (c.refusal) {
            EXPECT_EQ(category_after, 0);
            EXPECT_EQ(shown_after, 0) << "the list shows the name page again";
            // Two equal boxes, in the form "title|text": one from the attempt to change pages and
            // one from OK. Exactly two also shows that the Cancel afterwards does not check the
            // name again.
            EXPECT_EQ(fake.boxes, (std::vector<std::string>{std::string("Error|") + c.refusal,
                                                            std::string("Error|") + c.refusal}))
                << "refused when leaving the page and at OK";
            EXPECT_EQ(result, ID_CANCEL);
            EXPECT_EQ(caption, "Scenario \"Daily\"");
            EXPECT_EQ(copy.Name, "Daily") << "nothing of the page was stored";
        } else {
            EXPECT_EQ(category_after, 1);
            EXPECT_TRUE(fake.boxes.empty()) << testing::PrintToString(fake.boxes);
            EXPECT_EQ(result, ID_OK);
            EXPECT_EQ(copy.Name, c.typed);
            EXPECT_EQ(caption, std::string("Scenario \"") + c.typed + "\"");
        }
    }
}

// Every limit must be a whole number above 0, also one whose filter is
// off; the page stays until it is, and Cancel then changes nothing.
TEST_F(ScenarioEdit, ALimitThatIsNoNumberKeepsTheUserOnThePage) {
    // One limit field per row: the page it is on, its control, whether the filters are on, and the
    // text to be refused.
    struct Case {
        int category;
        int edit;
        bool filter_on;
        const char* typed;
    };
    // The eight rows cover four limits on each side's page, and each text is wrong in its own way:
    // zero, letters, a sign, digits with a letter after them, nothing, a fraction, a number too
    // large for a 32-bit int, and a lone blank.
    const Case cases[] = {
        {2, 1093, false, "0"},    {2, 1095, true, "abc"},       {2, 1097, false, "-5"},
        {2, 1098, false, "12x"},  {3, 1105, false, ""},         {3, 1108, true, "1.5"},
        {3, 1113, false, "99999999999"}, {3, 1116, false, " "},
    };
    const std::vector<std::string> before = Fields(list[1]);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.edit) + " \"" + c.typed + "\"");
        fake.boxes.clear();
        SyncScenario copy = list[1];
        // Sets both filters of all four groups, so whichever limit the row names, its edit should
        // be enabled exactly when filter_on is true.
        for (SyncGroup* g : {&copy.Folder1Read, &copy.Folder2Read, &copy.Folder1Unread, &copy.Folder2Unread})
            g->AgeFilter = g->SizeFilter = c.filter_on;
        OSyncScenarioDialog d(nullptr, copy, &list, 1);
        int stayed = -1, shown = -1;
        bool edit_enabled = false;
        Then([&] {
            Category(c.category);
            edit_enabled = fake.is_enabled(Editor(c.edit));
            // The text is set directly and not typed, as most rows aim at an edit that is disabled
            // because its filter is off, and its content must be checked all the same.
            fake.set_text(Editor(c.edit), c.typed);
            // The move to page 4 is refused, so the editor should still be on the page the row
            // began with, and the category list must show that page again.
            Category(4);
            stayed = d.Category();
            shown = fake.list_current(Editor(OSyncScenarioDialog::kCategories));
            fake.click(Editor(ID_OK));
            fake.click(Editor(ID_CANCEL));
        });
        EXPECT_EQ(d.DoModal(), ID_CANCEL);
        EXPECT_EQ(edit_enabled, c.filter_on);
        EXPECT_EQ(stayed, c.category);
        EXPECT_EQ(shown, c.category);
        const std::string refusal = "Error|Invalid numeric value specified.  Please re-enter.";
        EXPECT_EQ(fake.boxes, (std::vector<std::string>{refusal, refusal}));
    }
    // The editor only ever had copies, so this shows that the list passed along with them was not
    // written to.
    EXPECT_EQ(Fields(list[1]), before);
}

// The list dialog's Edit: a Cancel after changes on several pages keeps
// the scenario, in the list and in the profile, as it was.
TEST_F(ScenarioEdit, CancelAfterSeveralPagesChangesNothing) {
    const std::vector<std::string> before = Fields(list[1]);
    // The raw text of the file is kept, so even a rewrite with the same values in another order or
    // layout would be caught.
    const std::string profile_before = ScratchDir::read(user);
    std::vector<std::string> rows;
    Then([&] {
        fake.user_select(In(IDD_SYNC_SCENARIOS, OSyncScenariosDialog::kList), {1});
        fake.click(In(IDD_SYNC_SCENARIOS, OSyncScenariosDialog::kEdit));
        rows = Rows(In(IDD_SYNC_SCENARIOS, OSyncScenariosDialog::kList));
        fake.click(In(IDD_SYNC_SCENARIOS, ID_OK));
    });
    Then([&] {
        // Each page gets values that it accepts, such as a limit of 30, so every change of page
        // goes through. The changes are then held by the editor, and Cancel has to discard those
        // of earlier pages as well as those of the current one.
        Type(Editor(1064), "Renamed");
        Category(1);
        fake.click(Editor(1075));
        Category(2);
        fake.click(Editor(1087));
        fake.set_text(Editor(1093), "30");
        Category(5);
        fake.click(Editor(1081));
        Category(0);
        fake.click(Editor(ID_CANCEL));
    });
    RunList();
    EXPECT_TRUE(fake.loop_steps.empty());
    EXPECT_EQ(Fields(list[1]), before);
    // Read in the list dialog after the editor has closed, so a row already renamed to "Renamed"
    // would show here.
    EXPECT_EQ(rows, (std::vector<std::string>{"Standard", "Daily"}));
    EXPECT_EQ(ScratchDir::read(user), profile_before);
}

// New with Cancel leaves the new scenario listed under its made-up name,
// unsaved; a second one is numbered.
TEST_F(ScenarioEdit, ANewScenarioCancelledStaysListedUnsaved) {
    std::vector<std::string> rows;
    int selected = -1;
    std::string caption, description;
    Then([&] {
        // Each click on New returns only after its editor has closed. The second thus begins when
        // "New Scenario" is already in the list, which is why it becomes "New Scenario 0".
        fake.click(In(IDD_SYNC_SCENARIOS, OSyncScenariosDialog::kNew));
        fake.click(In(IDD_SYNC_SCENARIOS, OSyncScenariosDialog::kNew));
        rows = Rows(In(IDD_SYNC_SCENARIOS, OSyncScenariosDialog::kList));
        selected = fake.list_current(In(IDD_SYNC_SCENARIOS, OSyncScenariosDialog::kList));
        description = fake.text(In(IDD_SYNC_SCENARIOS, OSyncScenariosDialog::kDescription));
        fake.click(In(IDD_SYNC_SCENARIOS, ID_OK));
    });
    Then([&] {
        caption = fake.text(fake.find_name("dialog115"));
        fake.click(Editor(ID_CANCEL));
    });
    Then([&] { fake.click(Editor(ID_CANCEL)); });
    RunList();
    EXPECT_EQ(caption, "Scenario \"New Scenario\"");
    EXPECT_EQ(rows, (std::vector<std::string>{"Standard", "Daily", "New Scenario", "New Scenario 0"}));
    // The scenario made last is selected even though its editor was cancelled, and the description
    // read beside it is that of this row.
    EXPECT_EQ(selected, 3);
    EXPECT_EQ(description, "Description for new scenario");
    // Unlike a copy of a scenario, which is saved before its editor opens, a new one reaches the
    // profile only through OK in the editor.
    EXPECT_EQ(ListKeys(), (std::vector<std::string>{"Scenario_0=SyncScenario:Daily"}));
    EXPECT_EQ(profile_keys(user, "SyncScenario:New Scenario").size(), 0u);
}

// A new scenario left unsaved takes no place in the profile's list: the
// scenarios saved or deleted after it are all found again.
TEST_F(ScenarioEdit, AnUnsavedScenarioLeavesNoGapInTheProfile) {
    auto ctl = [&](int id) { return In(IDD_SYNC_SCENARIOS, id); };
    Then([&] {
        // In list order this builds Standard, Daily, New Scenario (unsaved), Copy of Daily and
        // Later. Index 3 is then the copy, so the delete falls on a saved scenario that stands
        // between an unsaved and a saved one.
        fake.click(ctl(OSyncScenariosDialog::kNew));
        fake.user_select(ctl(OSyncScenariosDialog::kList), {1});
        fake.click(ctl(OSyncScenariosDialog::kCopy));
        fake.click(ctl(OSyncScenariosDialog::kNew));
        fake.user_select(ctl(OSyncScenariosDialog::kList), {3});
        fake.click(ctl(OSyncScenariosDialog::kDelete));
        fake.click(ctl(ID_OK));
    });
    Then([&] { fake.click(Editor(ID_CANCEL)); });   // the first new one
    Then([&] { fake.click(Editor(ID_OK)); });       // the copy
    Then([&] {
        Type(Editor(1064), "Later");
        fake.click(Editor(ID_OK));
    });
    RunList();
    EXPECT_TRUE(fake.loop_steps.empty());
    // Deleting the copy moves "Later" from the third numbered place to the second. The unsaved
    // scenario at index 2 must not be counted when the places are worked out.
    EXPECT_EQ(ListKeys(), (std::vector<std::string>{"Scenario_0=SyncScenario:Daily",
                                                    "Scenario_1=SyncScenario:Later"}));
    ScenarioList again;
    // Loading into an empty list proves that the numbering can be read back; the list in memory
    // would still hold the unsaved scenario.
    LoadAllScenarios(again);
    std::vector<std::string> names;
    for (const SyncScenario& s : again) names.push_back(s.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Standard", "Daily", "Later"}));
    EXPECT_TRUE(profile_keys(user, "SyncScenario:Copy of Daily").empty());
}

TEST_F(ScenarioEdit, DeleteAsksFirst) {
    struct Case {
        int answer;
        std::vector<std::string> rows;
        std::vector<std::string> keys;
    };
    // The order matters, because both cases share one SetUp. The cancelled case has to run first,
    // while "Daily" still exists; the second deletes it for good.
    const Case cases[] = {
        {ID_CANCEL, {"Standard", "Daily"}, {"Scenario_0=SyncScenario:Daily"}},
        {ID_OK, {"Standard"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        fake.boxes.clear();
        fake.box_answers = {c.answer};
        std::vector<std::string> rows;
        bool delete_on = true, edit_on = true;
        Then([&] {
            fake.user_select(In(IDD_SYNC_SCENARIOS, OSyncScenariosDialog::kList), {1});
            fake.click(In(IDD_SYNC_SCENARIOS, OSyncScenariosDialog::kDelete));
            rows = Rows(In(IDD_SYNC_SCENARIOS, OSyncScenariosDialog::kList));
            delete_on = fake.is_enabled(In(IDD_SYNC_SCENARIOS, OSyncScenariosDialog::kDelete));
            // Edit is enabled for a selected shared scenario too, so finding it disabled after the
            // deletion shows that nothing is selected any more, not that the selection moved to
            // "Standard".
            edit_on = fake.is_enabled(In(IDD_SYNC_SCENARIOS, OSyncScenariosDialog::kEdit));
            fake.click(In(IDD_SYNC_SCENARIOS, ID_OK));
        });
        RunList();
        EXPECT_EQ(fake.boxes, (std::vector<std::string>{"Delete Scenario|Really delete scenario?"}));
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(ListKeys(), c.keys);
        EXPECT_EQ(edit_on, c.answer == ID_CANCEL);
        EXPECT_EQ(delete_on, c.answer == ID_CANCEL);
        // An entry gone from the list is not enough: the section with the scenario's values has to
        // go with it, and has to stay when the question was cancelled.
        EXPECT_EQ(profile_keys(user, "SyncScenario:Daily").empty(), c.answer == ID_OK);
    }
}

// Every page edited and OK: the profile holds what the pages showed, and
// the editor opened again shows it back.
TEST_F(ScenarioEdit, OkSavesWhatThePagesShowed) {
    bool size_edit_on = false;
    Then([&] {
        fake.user_select(In(IDD_SYNC_SCENARIOS, OSyncScenariosDialog::kList), {1});
        fake.click(In(IDD_SYNC_SCENARIOS, OSyncScenariosDialog::kEdit));
        fake.click(In(IDD_SYNC_SCENARIOS, ID_OK));
    });
    Then([&] {
        Type(Editor(1064), "Weekly");
        // The control holds a real line break, while the profile holds a backslash and an "n",
        // since a value there takes a single line. The test checks both directions, here and when
        // the editor is opened again.
        Type(Editor(1068), "On Mondays\nonly");
        Category(1);
        fake.click(Editor(1074));                        // host to PC
        Category(2);                                     // the host's side
        fake.list_set_current(Editor(1091), 2);          // read: delete from the host
        fake.list_set_current(Editor(1092), 0);          // unread: copy to the PC
        fake.click(Editor(1088));                        // read: size filter on
        size_edit_on = fake.is_enabled(Editor(1095));
        fake.set_text(Editor(1095), "30");
        fake.click(Editor(1090));
        // Blanks around a number are accepted and dropped, so "2048" is what gets saved. A field
        // holding nothing but a blank is refused, as the test of the limits shows.
        fake.set_text(Editor(1098), " 2048 ");
        fake.click(Editor(1089));                        // unread: age filter off
        Category(3);                                     // the PC's side
        fake.list_set_current(Editor(1103), 1);          // read: nothing
        fake.list_set_current(Editor(1111), 2);          // unread: delete from the PC
        fake.click(Editor(1115));
        fake.set_text(Editor(1116), "500");
        Category(4);
        fake.click(Editor(1079));                        // restore to the PC
        Category(5);
        fake.click(Editor(1081));                        // always preview
        fake.click(Editor(ID_OK));
    });
    RunList();
    EXPECT_TRUE(size_edit_on) << "the filter's box enables its limit";
    const std::string s = "SyncScenario:Weekly";
    // The rename keeps the place Scenario_0 and points it at the new section, so no second entry
    // appears for what is the same scenario.
    EXPECT_EQ(ListKeys(), (std::vector<std::string>{"Scenario_0=" + s}));
    EXPECT_TRUE(profile_keys(user, "SyncScenario:Daily").empty()) << "the old name's section is gone";
    // Folder2 is the host and Folder1 the PC, so "host to PC" is saved as CopyToFolder1. Rows of
    // the handling lists map as 0 Copy, 1 Ignore and 2 Delete. Keys no step changed, such as
    // Folder1DeletedHandling, must keep their old values.
    const std::vector<std::pair<const char*, const char*>> want = {
        {"Description", "On Mondays\\nonly"},
        {"CommonHandling", "CopyToFolder1"},
        {"Folder2ReadHandling", "Delete"},
        {"Folder2ReadAgeFilter", "True"},
        {"Folder2ReadAgeLimit", "7"},
        {"Folder2ReadSizeFilter", "True"},
        {"Folder2ReadSizeLimit", "30"},
        {"Folder2UnreadHandling", "Copy"},
        {"Folder2UnreadAgeFilter", "False"},
        {"Folder2UnreadSizeFilter", "True"},
        {"Folder2UnreadSizeLimit", "2048"},
        {"Folder1ReadHandling", "Ignore"},
        {"Folder1UnreadHandling", "Delete"},
        {"Folder1UnreadSizeFilter", "True"},
        {"Folder1UnreadSizeLimit", "500"},
        {"Folder1UnreadAgeFilter", "True"},
        {"Folder1DeletedHandling", "Ignore"},
        {"Folder2DeletedHandling", "Restore"},
        {"PreviewHandling", "Always"},
    };
    for (const auto& [key, value] : want) EXPECT_EQ(profile_read(user, s, key), value) << key;

    // Opened again, the pages show what was saved.
    ScenarioList again;
    // The pages are checked against a list loaded afresh, so what they show can only have come
    // through the profile.
    LoadAllScenarios(again);
    ASSERT_EQ(again.size(), 2u);
    SyncScenario copy = again[1];
    OSyncScenarioDialog d(nullptr, copy, &again, 1);
    struct Shown {
        std::string name, description;
        bool common_host_to_pc = false;
        int host_read = -1, host_unread = -1, pc_unread = -1;
        std::vector<std::string> host_texts, pc_texts;
        bool age_on = false, age_edit_on = true, size_edit_on = false, restore = false, always = false;
        std::string size;
    } shown;
    Then([&] {
        shown.name = fake.text(Editor(1064));
        shown.description = fake.text(Editor(1068));
        Category(1);
        // Both buttons are read, as a choice between two directions must have one of them on and
        // the other off.
        shown.common_host_to_pc = fake.checked(Editor(1074)) && !fake.checked(Editor(1073));
        Category(2);
        shown.host_texts = Rows(Editor(1091));
        shown.host_read = fake.list_current(Editor(1091));
        shown.host_unread = fake.list_current(Editor(1092));
        // The two age values belong to different groups: 1087 is the box for read messages, still
        // on, while 1097 is the limit for unread ones, whose filter was switched off.
        shown.age_on = fake.checked(Editor(1087));
        shown.size = fake.text(Editor(1095));
        shown.age_edit_on = fake.is_enabled(Editor(1097));
        shown.size_edit_on = fake.is_enabled(Editor(1098));
        Category(3);
        shown.pc_texts = Rows(Editor(1111));
        shown.pc_unread = fake.list_current(Editor(1111));
        Category(4);
        shown.restore = fake.checked(Editor(1079));
        Category(5);
        shown.always = fake.checked(Editor(1081));
        fake.click(Editor(ID_CANCEL));
    });
    EXPECT_EQ(d.DoModal(), ID_CANCEL);
    EXPECT_EQ(shown.name, "Weekly");
    EXPECT_EQ(shown.description, "On Mondays\nonly");
    EXPECT_TRUE(shown.common_host_to_pc);
    EXPECT_EQ(shown.host_texts, (std::vector<std::string>{"Copy from host to PC", "Do nothing", "Delete from host"}));
    EXPECT_EQ(shown.pc_texts, (std::vector<std::string>{"Copy from PC to host", "Do nothing", "Delete from PC"}));
    EXPECT_EQ(shown.host_read, 2);
    EXPECT_EQ(shown.host_unread, 0);
    EXPECT_EQ(shown.pc_unread, 2);
    EXPECT_TRUE(shown.age_on);
    EXPECT_EQ(shown.size, "30");
    EXPECT_FALSE(shown.age_edit_on) << "a filter that is off leaves its limit disabled";
    EXPECT_TRUE(shown.size_edit_on);
    EXPECT_TRUE(shown.restore);
    EXPECT_TRUE(shown.always);
}

// "dialog SyncEdit" shows the scenarios of both profiles over the current
// window; with no window there is nothing to show it over.
TEST_F(ScenarioEdit, TheFrameTypeOpensTheListOverTheCurrentWindow) {
    // Having no window is not an error: the call returns 0 and opens nothing. No step is queued at
    // this point, so a dialog that did open would have nobody to close it.
    EXPECT_EQ(frame_db().OpenDialog(frame_db().FindType("SyncEdit")), 0);
    EXPECT_EQ(fake.find_name("dialog113"), 0u);

    MakeMain();
    ASSERT_NE(OFrame::GetCurrent(), nullptr);
    std::vector<std::string> rows;
    NativeWnd owner = 0;
    Then([&] {
        const NativeWnd dlg = fake.find_name("dialog113");
        // The owner has to be read while the dialog is up, and it is compared with the current
        // frame's window at the end.
        owner = fake.windows.at(dlg).params.owner;
        rows = Rows(In(IDD_SYNC_SCENARIOS, OSyncScenariosDialog::kList));
        fake.click(In(IDD_SYNC_SCENARIOS, ID_OK));
    });
    EXPECT_EQ(frame_db().OpenDialog(FT_SYNC_EDIT), 0);
    EXPECT_TRUE(fake.loop_steps.empty());
    // The test's own list is not passed in here, so these rows show that the frame type loads the
    // scenarios of both profiles itself.
    EXPECT_EQ(rows, (std::vector<std::string>{"Standard", "Daily"}));
    EXPECT_EQ(owner, OFrame::GetCurrent()->GetWnd());
}

}  // namespace
