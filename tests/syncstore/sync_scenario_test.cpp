/*
 * Checks scenarios from their text in the profile files to the run that uses them.
 * LoadAllScenarios reads a shared and a user profile into SyncScenario values;
 * sync_filter_differences applies such a value to the lists of differences, the preview may drop
 * rows, and SyncWithScenario does the whole run on folders held in memory. GuiFake plays the front
 * end: answers are queued in its script beforehand, and boxes, bells and calls are read from its
 * record afterwards. The Scenarios fixture gives its tests profiles of their own and frees the
 * loaded table after each one. The last test covers the keep-alive timer with a clock it moves by
 * hand.
 */
#include "syncstore/sync_scenario.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "compat/passwd.h"
#include "general/engine_record.h"
#include "platform/profile/profile.h"
#include "term/term_timer.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"
#include "support/table_edit.h"
#include "syncstore/mem_folder.h"
#include "syncstore/sync_command.h"

namespace {

using mem_store::add_msg;
using mem_store::mem_folder;

// A windows directory of the test's own with "orvex.ini" naming the user's
// profile "user.ini" beside it.
struct Scenarios : ::testing::Test {
    ScratchDir dir;
    std::string shared, user;
    // Empty stands for "was not set", in which case TearDown unsets the variable.
    std::string old_windir;
    void SetUp() override {
        // The value is copied into a string before setenv, which may invalidate the pointer getenv
        // returned.
        if (const char* w = std::getenv("ORVEX_WINDIR")) old_windir = w;
        ::setenv("ORVEX_WINDIR", dir.path().c_str(), 1);
        shared = dir.path() + "/orvex.ini";
        user = dir.path() + "/user.ini";
        // The key is the login name of whoever runs the test, so the lookup works under any
        // account. A failure here keeps the test body from running.
        ASSERT_EQ(profile_write(shared, "Users", ov_getlogin(), "user.ini"), 0);
    }
    void TearDown() override {
        // PickScenario hands out pointers into a table that outlives the call. Without freeing it,
        // the next test could be answered from this test's profiles.
        FreeScenarioTable();
        if (old_windir.empty())
            ::unsetenv("ORVEX_WINDIR");
        else
            ::setenv("ORVEX_WINDIR", old_windir.c_str(), 1);
        ov_state_reset();
    }
    // Gives the list section of a profile as "key=value" strings, in the order profile_keys
    // reports them. A key without a readable value shows as "?", so it fails the comparison
    // instead of vanishing from it.
    std::vector<std::string> list_entries(const std::string& file) {
        std::vector<std::string> out;
        for (const std::string& k : profile_keys(file, "SyncScenarioList"))
            out.push_back(k + "=" + profile_read(file, "SyncScenarioList", k).value_or("?"));
        return out;
    }
};

TEST_F(Scenarios, NewCopyDeleteKeepTheListNumberedWithoutGaps) {
    GuiFake gui;
    ScenarioList list;
    LoadAllScenarios(list);
    // The names expected below depend on an empty start, since a name already taken gets a number.
    ASSERT_TRUE(list.empty());
    // NewScenario returns an index, which still fits after the second call has made the list
    // longer.
    size_t a = NewScenario(list);
    size_t b = NewScenario(list);
    EXPECT_EQ(list[a].Name, "New Scenario");
    // The name is also part of the section name, so two scenarios may not share one; the first
    // repeat gets the suffix 0.
    EXPECT_EQ(list[b].Name, "New Scenario 0");
    // A profile value is one line, so the CR LF is stored as a backslash and an n, and loading
    // turns it back into CR LF.
    list[a].Description = "two\r\nlines";
    list[a].Folder1Read.Handling = SYNC_COPY;
    list[a].Folder2Unread.SizeFilter = true;
    list[a].PreviewHandling = SYNC_PREVIEW_NEVER;
    ASSERT_EQ(SaveScenario(list, a), 0);
    ASSERT_EQ(SaveScenario(list, b), 0);
    // No SaveScenario follows, yet Scenario_2 is expected in the file: copying stores the new
    // scenario by itself.
    size_t c = CopyScenario(list, a);
    EXPECT_EQ(list[c].Name, "Copy of New Scenario");
    EXPECT_EQ(list_entries(user),
              (std::vector<std::string>{"Scenario_0=SyncScenario:New Scenario",
                                        "Scenario_1=SyncScenario:New Scenario 0",
                                        "Scenario_2=SyncScenario:Copy of New Scenario"}));
    EXPECT_EQ(profile_read(user, "SyncScenario:New Scenario", "Description"), "two\\nlines");
    EXPECT_EQ(profile_read(user, "SyncScenario:New Scenario", "Folder1ReadHandling"), "Copy");
    EXPECT_EQ(profile_read(user, "SyncScenario:New Scenario", "PreviewHandling"), "Never");

    // Index 0 is the scenario at a. The other two move down, from 1 and 2 to 0 and 1 in memory and
    // in the file, so a, b and c may not be used after this.
    DeleteScenario(list, 0);
    EXPECT_EQ(list_entries(user),
              (std::vector<std::string>{"Scenario_0=SyncScenario:New Scenario 0",
                                        "Scenario_1=SyncScenario:Copy of New Scenario"}));
    // The scenario's own section goes along with its list entry; left behind, its keys would be
    // orphans.
    EXPECT_EQ(profile_keys(user, "SyncScenario:New Scenario").size(), 0u);

    // A second list filled from the files shows what was really stored, not what the first list
    // still holds in memory.
    ScenarioList again;
    LoadAllScenarios(again);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1].Name, "Copy of New Scenario");
    EXPECT_EQ(again[1].Description, "two\r\nlines");
    EXPECT_EQ(again[1].Folder1Read.Handling, SYNC_COPY);
    EXPECT_TRUE(again[1].Folder2Unread.SizeFilter);
    // The filter was switched on for one group, so a key written or read under the wrong group's
    // name would show here.
    EXPECT_FALSE(again[1].Folder1Read.SizeFilter);
    EXPECT_EQ(again[1].PreviewHandling, SYNC_PREVIEW_NEVER);
    EXPECT_TRUE(gui.rec().boxes.empty());  // every key was there
}

// Entries of the shared profile come into the same list marked Hidden, but the numbering in the
// user's file passes over them. The new scenario is at index 1 in memory and is still written as
// Scenario_0.
TEST_F(Scenarios, HiddenScenariosAreListedButNeverWrittenToTheUsersFile) {
    GuiFake gui;
    ASSERT_EQ(profile_write(shared, "SyncScenarioList", "Scenario_0", "SyncScenario:Union"), 0);
    ASSERT_EQ(profile_write(shared, "SyncScenario:Union", "Folder1ReadHandling", "copy"), 0);
    ScenarioList list;
    LoadAllScenarios(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].Hidden);
    EXPECT_EQ(list[0].Folder1Read.Handling, SYNC_COPY);  // words compare without case
    size_t mine = NewScenario(list);
    ASSERT_EQ(SaveScenario(list, mine), 0);
    EXPECT_EQ(list_entries(user),
              (std::vector<std::string>{"Scenario_0=SyncScenario:New Scenario"}));
    // Removes the user's last scenario: the user's list ends up without entries, and the shared
    // list keeps its own.
    DeleteScenario(list, mine);
    EXPECT_TRUE(list_entries(user).empty());
    EXPECT_EQ(list_entries(shared), (std::vector<std::string>{"Scenario_0=SyncScenario:Union"}));
}

TEST_F(Scenarios, MissingKeysTakeTheirDefaultsAndWarnOnceEach) {
    GuiFake gui;
    ASSERT_EQ(profile_write(user, "SyncScenarioList", "Scenario_0", "SyncScenario:A"), 0);
    ASSERT_EQ(profile_write(user, "SyncScenarioList", "Scenario_2", "SyncScenario:C"), 0);
    ScenarioList full;
    // Saving a scenario with default values fills section A with its keys, so the key removed
    // below is the single one missing.
    full.emplace_back();
    full[0].Name = "A";
    ASSERT_EQ(SaveScenario(full, 0), 0);
    // Writing std::nullopt removes the key, which is what makes the load warn.
    ASSERT_EQ(profile_write(user, "SyncScenario:A", "Folder2UnreadAgeLimit", std::nullopt), 0);
    // An unknown word is not a missing key: it falls back to Inquire silently, so the one box
    // counted below belongs to the age limit.
    ASSERT_EQ(profile_write(user, "SyncScenario:A", "PreviewHandling", "Sometimes"), 0);
    ScenarioList list;
    LoadAllScenarios(list);
    ASSERT_EQ(list.size(), 1u);  // the list stops at the gap before Scenario_2
    EXPECT_EQ(list[0].Folder2Unread.AgeLimit, 7);
    EXPECT_EQ(list[0].PreviewHandling, SYNC_PREVIEW_INQUIRE);
    ASSERT_EQ(gui.rec().boxes.size(), 1u);
    EXPECT_EQ(gui.rec().boxes[0].text,
              "Can't read Folder2UnreadAgeLimit key from SyncScenario:A section in " + user +
                  " - using 7.");
}

TEST_F(Scenarios, PickScenarioFindsANameWithoutCaseAndWarnsOfAnUnknownOne) {
    GuiFake gui;
    ASSERT_EQ(profile_write(shared, "SyncScenarioList", "Scenario_0", "SyncScenario:Union"), 0);
    // The name found is the one spelled in the profile, "Union", not the one asked for.
    const SyncScenario* s = PickScenario("union", 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Name, "Union");
    EXPECT_EQ(PickScenario("Nothing", 0), nullptr);
    ASSERT_FALSE(gui.rec().boxes.empty());  // the section's missing keys warn first
    EXPECT_EQ(gui.rec().boxes.back().text, "Synchronization scenario not defined: \"Nothing\"");
    // The count covers the whole test, so the warnings about the section's missing keys do not
    // each ring the bell.
    EXPECT_EQ(gui.rec().bells, 1);
}

// A run's questions go to the front end: the scenario chosen from the
// list, the Inquire question before a run, and the preview, whose answer
// and cleared rows the run follows.
TEST_F(Scenarios, TheRunsQuestionsAreTheFrontEnds) {
    GuiFake gui;
    ASSERT_EQ(profile_write(shared, "SyncScenarioList", "Scenario_0", "SyncScenario:Union"), 0);
    ASSERT_EQ(profile_write(shared, "SyncScenarioList", "Scenario_1", "SyncScenario:Mirror"), 0);
    // Answers are taken in order and count rows from 0: the first call gets 1, which is "Mirror",
    // and the second gets -1 for Cancel.
    gui.rec().script.sync_select = {1, -1};
    const SyncScenario* s = PickScenario(nullptr, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Name, "Mirror");
    EXPECT_EQ(PickScenario(nullptr, 0), nullptr);  // Cancel
    const std::vector<GuiCall> selects = gui.rec().calls_named("sync_select");
    ASSERT_EQ(selects.size(), 2u);
    EXPECT_EQ(selects[0].args, (std::vector<std::string>{"Union", "Mirror"}));

    // Stopped at the Inquire question, the run touches neither folder.
    SyncScenario inquire;
    inquire.Name = "Ask me";
    inquire.PreviewHandling = SYNC_PREVIEW_INQUIRE;
    // With -1 as the answer the run must stop at the question; both folders passed below are null,
    // so there is nothing it could work on.
    gui.rec().script.sync_confirm.push_back(-1);
    // The result is true although nothing was synchronized, so true does not mean that the folders
    // were changed.
    EXPECT_TRUE(RunScenario(nullptr, nullptr, inquire, nullptr, false));
    ASSERT_EQ(gui.rec().calls_named("sync_confirm").size(), 1u);
    EXPECT_EQ(gui.rec().calls_named("sync_confirm")[0].args, std::vector<std::string>{"Ask me"});

    // The preview sees every change as a row and may drop one.
    static std::vector<int> kinds;
    // The vector is static because the preview lambda captures nothing, and it is cleared because
    // a static keeps its contents when the test is repeated in one process.
    kinds.clear();
    const TableEdit preview([](FrontEnd& t) {
        t.sync_preview = [](std::vector<SyncPreviewRow>& rows) {
            for (SyncPreviewRow& r : rows) kinds.push_back(r.kind);
            // act points into the entry the row was made from, so clearing it changes
            // changed[0].to2 itself.
            if (!rows.empty()) *rows.front().act = false;
            return true;
        };
    });
    std::vector<SyncDiffEntry> only1, only2;
    std::vector<SyncChangeEntry> changed(2);
    changed[0].msg1 = 3;
    changed[0].to2 = true;
    changed[1].msg2 = 4;
    changed[1].to1 = true;
    EXPECT_TRUE(PreviewDifferences(nullptr, nullptr, only1, only2, changed));
    // With only1 and only2 empty, the rows come from the changes alone: one towards folder 2 is
    // kind 2, one towards folder 1 is kind 5.
    EXPECT_EQ(kinds, (std::vector<int>{2, 5}));
    EXPECT_FALSE(changed[0].to2);  // dropped in the preview
    EXPECT_TRUE(changed[1].to1);
    EXPECT_TRUE(gui.rec().script.used_up());
}

// Filtering: each row is one message only in folder 1 and what the
// scenario makes of it.
TEST(SyncFilter, HandlingSizeAndAgeDecideWhatIsCopiedOrDeleted) {
    // The ages leave room for a slow run: "7 days 23 hours" has an hour to spare, and "8 days" can
    // only get older.
    const std::time_t now = std::time(nullptr);
    // The limits set below are 100 KB and 7 days, compared in whole units rounded down. 101 * 1024
    // - 1 bytes count as 100 KB and pass, one byte more counts as 101 and does not. 7 days 23
    // hours count as 7 and pass, 8 days do not. Delete ignores both filters.
    struct Case {
        const char* what;
        int handling;
        bool size_filter;
        std::uint32_t size;
        bool age_filter;
        std::time_t age;
        bool unread;
        // kept tells whether the entry stays in only1; ghost tells whether it then stands for a
        // deletion instead of a copy.
        bool kept, ghost;
    } cases[] = {
        {"ignored", SYNC_IGNORE, false, 10, false, 0, false, false, false},
        {"copied", SYNC_COPY, false, 10, false, 0, false, true, false},
        {"one byte short of 101 KB", SYNC_COPY, true, 101 * 1024 - 1, false, 0, false, true, false},
        {"exactly 101 KB", SYNC_COPY, true, 101 * 1024, false, 0, false, false, false},
        {"7 days 23 hours old", SYNC_COPY, false, 10, true, 7 * 86400 + 23 * 3600, false, true, false},
        {"8 days old", SYNC_COPY, false, 10, true, 8 * 86400, false, false, false},
        {"dated in the future", SYNC_COPY, false, 10, true, -30 * 86400, false, true, false},
        {"deleted whatever its size", SYNC_DELETE, true, 1 << 30, true, 400 * 86400, false, true, true},
        {"unread follows its own group", SYNC_IGNORE, false, 10, false, 0, true, true, false},
    };
    for (const Case& c : cases) {
        mem_folder* f1 = mem_store::new_folder();
        mem_folder* f2 = mem_store::new_folder();
        auto* m = add_msg(f1, "Subject: x\n\nbody\n");
        // Overrides the size add_msg gave the message, so that a row can claim a gigabyte without
        // a body that long.
        m->size = c.size;
        m->date = now - c.age;
        SyncScenario s;
        s.Folder1Read = {c.handling, c.size_filter, 100, c.age_filter, 7};
        // The unread group copies without filters in every row, so the last row, where the read
        // group says ignore, is kept only if the unread flag picks this group.
        s.Folder1Unread = {SYNC_COPY, false, 100, false, 7};
        // The fields are message, ghost, act and flags, with 0x80 marking an unread message. act
        // starts false, so finding it true below shows that the filter set it.
        std::vector<SyncDiffEntry> only1{{0, false, false, c.unread ? 0x80u : 0u}}, only2;
        std::vector<SyncChangeEntry> changed;
        sync_filter_differences(f1, f2, only1, only2, changed, s);
        ASSERT_EQ(only1.size(), c.kept ? 1u : 0u) << c.what;
        if (c.kept) {
            EXPECT_TRUE(only1[0].act) << c.what;
            EXPECT_EQ(only1[0].ghost, c.ghost) << c.what;
        }
        spoor_DestroyLater(f1);
        spoor_DestroyLater(f2);
    }
}

TEST(SyncFilter, GhostsAndChangedMessagesFollowTheirHandling) {
    mem_folder* f1 = mem_store::new_folder();
    mem_folder* f2 = mem_store::new_folder();
    add_msg(f1, "a\n");
    add_msg(f2, "b\n");
    // A ghost entry follows Folder1DeletedHandling: Remove leaves it a ghost, Restore turns it
    // into an ordinary copy, Ignore drops it. A changed message follows CommonHandling, which
    // picks the direction or drops the entry.
    struct Case {
        int deleted, common;
        bool kept, ghost, to1, to2;
    } cases[] = {
        {SYNC_REMOVE, SYNC_COPY_TO_FOLDER1, true, true, true, false},
        {SYNC_RESTORE, SYNC_COPY_TO_FOLDER2, true, false, false, true},
        {SYNC_IGNORE, SYNC_IGNORE, false, false, false, false},
    };
    for (const Case& c : cases) {
        SyncScenario s;
        s.Folder1DeletedHandling = c.deleted;
        s.CommonHandling = c.common;
        std::vector<SyncDiffEntry> only1{{0, true, false, 0}}, only2;
        std::vector<SyncChangeEntry> changed{{0, 0, false, false}};
        sync_filter_differences(f1, f2, only1, only2, changed, s);
        ASSERT_EQ(only1.size(), c.kept ? 1u : 0u);
        ASSERT_EQ(changed.size(), c.kept ? 1u : 0u);
        // Both lists are empty after Ignore, so the elements read below would not exist.
        if (!c.kept) continue;
        EXPECT_EQ(only1[0].ghost, c.ghost);
        EXPECT_EQ(changed[0].to1, c.to1);
        EXPECT_EQ(changed[0].to2, c.to2);
    }
    spoor_DestroyLater(f1);
    spoor_DestroyLater(f2);
}

// A run: with preview Never the differences are applied and both folders
// committed; with nothing to do Never only beeps and Always names the
// scenario in a box.
TEST(SyncRun, ARunAppliesAndCommitsOrSaysThereWasNothingToDo) {
    GuiFake gui;
    mem_folder* f1 = mem_store::new_folder();
    mem_folder* f2 = mem_store::new_folder();
    add_msg(f1, "Subject: one\n\nbody 1\n");
    add_msg(f2, "Subject: two\n\nbody 2\n");
    SyncScenario s;
    s.Name = "Union";
    // Setting the Read groups is enough here, because messages made by add_msg count as read. One
    // message goes each way, so both folders end up with two.
    s.Folder1Read.Handling = s.Folder2Read.Handling = SYNC_COPY;
    s.PreviewHandling = SYNC_PREVIEW_NEVER;
    EXPECT_EQ(SyncWithScenario(f1, f2, &s, false), 0);
    EXPECT_EQ(f1->messages.size(), 2u);
    EXPECT_EQ(f2->messages.size(), 2u);
    EXPECT_EQ(f1->updates, 1);
    EXPECT_EQ(f2->updates, 1);
    EXPECT_TRUE(gui.rec().boxes.empty());

    // Cleared so that the bell counted next belongs to the second run.
    gui.rec().bells = 0;
    // The copies match their originals, so the second run finds no difference between the folders.
    EXPECT_EQ(SyncWithScenario(f1, f2, &s, false), 0);
    EXPECT_EQ(f1->updates, 1);  // nothing to do: nothing written
    EXPECT_EQ(gui.rec().bells, 1);
    EXPECT_TRUE(gui.rec().boxes.empty());
    // The folders stay the same and just the preview setting changes, which is what turns the bell
    // into a box.
    s.PreviewHandling = SYNC_PREVIEW_ALWAYS;
    EXPECT_EQ(SyncWithScenario(f1, f2, &s, false), 0);
    ASSERT_EQ(gui.rec().boxes.size(), 1u);
    EXPECT_EQ(gui.rec().boxes[0].text, "Based on scenario \"Union\", no action was required.");
    EXPECT_EQ(SyncWithScenario(f1, nullptr, &s, false), -1);
    spoor_DestroyLater(f1);
    spoor_DestroyLater(f2);
}

TEST(SyncRun, PreviewRowsAreOrderedByKindAndCanBeDeclined) {
    mem_folder* f1 = mem_store::new_folder();
    mem_folder* f2 = mem_store::new_folder();
    for (int i = 0; i < 3; ++i) add_msg(f1, "m" + std::to_string(i) + "\n");
    for (int i = 0; i < 2; ++i) add_msg(f2, "n" + std::to_string(i) + "\n");
    // The message numbers in these entries index the messages added above, three in f1 and two in
    // f2.
    std::vector<SyncDiffEntry> only1{{0, false, true, 0x80}, {1, false, true, 0}, {2, true, true, 0}};
    std::vector<SyncDiffEntry> only2{{0, false, true, 0}, {1, true, true, 0}};
    std::vector<SyncChangeEntry> changed{{0, 1, true, false}, {1, 0, false, true}};
    // The rows point into the three lists through act, so the lists must stay alive and may not be
    // resized while the rows are used.
    std::vector<SyncPreviewRow> rows = sync_preview_rows(f1, f2, only1, only2, changed);
    std::vector<int> kinds;
    for (const auto& r : rows) kinds.push_back(r.kind);
    // Three, two and two entries give seven rows, one of each kind. They come out sorted by kind,
    // not in list order.
    EXPECT_EQ(kinds, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(rows[2].size, 1024u);  // a status copy counts as 1 KB
    *rows[3].act = false;            // what the preview's clearing does
    // The row of kind 3 was made from only1[1], the copy of a read message.
    EXPECT_FALSE(only1[1].act);
    spoor_DestroyLater(f1);
    spoor_DestroyLater(f2);
}

int noops = 0;
// Takes the connection pointer given to StartKeepAlive and ignores it, since counting the calls is
// all the test needs.
void count_noop(void*) {
    ++noops;
}

TEST(KeepAlive, TheTerminalsTimerSendsANoopEveryMinuteUntilStopped) {
    int64_t now = 0;
    noops = 0;
    // The timers read this clock instead of the real one, so adding to now passes minutes without
    // waiting.
    term_timer_set_clock([&now] { return now; });
    int connection = 0;
    StartKeepAlive(&connection, count_noop);
    EXPECT_EQ(term_timer_wait_ms(), 60000);
    now += 60000;
    EXPECT_EQ(term_timer_run_due(), 1);
    EXPECT_EQ(noops, 1);
    EXPECT_EQ(term_timer_wait_ms(), 60000);  // armed again for the next minute
    StopKeepAlive();
    // -1 means that no timer is armed.
    EXPECT_EQ(term_timer_wait_ms(), -1);
    now += 600000;
    EXPECT_EQ(term_timer_run_due(), 0);
    EXPECT_EQ(noops, 1);
}

}  // namespace
