// The open-folder table, its slots and the folder names "#" and "#n".
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "msgs/folder_fixture.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/cmds/msgs_install.h"
#include "shell/var_hooks.h"
#include "support/in_directory.h"

using ::testing::HasSubstr;

namespace {

// The tests work on the one table behind folder_state() and expect particular slot numbers, so
// each must begin with the system mailbox slot alone in it.
class FolderTable : public ::testing::Test {
protected:
    GuiFake gui;

    // Closes the folder in a slot as the folder command leaves it.
    static void close_slot(int slot) {
        // The record stays in the table; clearing the in-use bit is what frees its slot. at()
        // throws for a slot the table does not have.
        msg_folder* f = folder_state().open_folders.at(static_cast<size_t>(slot));
        f->mf_flags &= ~MF_IN_USE;
        f->mf_name.clear();
    }
};

TEST_F(FolderTable, StartsWithTheSystemMailboxSlotAndTheEmptyFolderCurrent) {
    FolderState& fs = folder_state();
    ASSERT_EQ(open_folder_slots(), 1);
    EXPECT_EQ(fs.open_folders[0], &fs.spool_folder);
    EXPECT_EQ(&current_folder(), &fs.empty_folder);
    // The message array holds one spare record beyond the messages, so a folder without messages
    // has size 1, not 0. A current index of -1 means there is no current message.
    EXPECT_EQ(fs.empty_folder.mf_msgs.size(), 1u);
    EXPECT_EQ(fs.empty_folder.mf_group.mg_current, -1);
    EXPECT_EQ(new_folder_kind(), FK_STANDARD);
}

TEST_F(FolderTable, SystemMailboxTakesSlotZeroAndOthersAreUnwatched) {
    FolderState& fs = folder_state();
    msg_folder* spool = slot_shown(0, FK_STANDARD);
    ASSERT_EQ(spool, &fs.spool_folder);
    EXPECT_EQ(spool->mf_flags, uint32_t{MF_IN_USE});
    EXPECT_EQ(spool->mf_slot, 0);
    msg_folder* other = slot_shown(1, FK_DELIMITED);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->mf_slot, 1);
    EXPECT_EQ(other->mf_type, uint32_t{FK_DELIMITED});
    EXPECT_EQ(other->mf_flags, uint32_t{MF_IN_USE | MF_UNWATCHED});
    EXPECT_EQ(other->mf_msgs.size(), 1u);
    EXPECT_EQ(other->mf_group.mg_current, -1);
    // No real file has size -1, so a fresh stamp cannot pass for that of a file already seen.
    EXPECT_EQ(other->mf_stamp.size, -1);
    EXPECT_EQ(open_folder_slots(), 2);
}

TEST_F(FolderTable, NineSlotsAtMostAndAClosedSlotIsReused) {
    FolderState& fs = folder_state();
    ASSERT_NE(slot_shown(0, FK_STANDARD), nullptr);
    std::vector<msg_folder*> made;
    for (int i = 1; i < 9; ++i) {
        // The 1 asks for a free slot after the system mailbox, not for slot 1 itself: the eight
        // calls give slots 1 to 8 in turn.
        msg_folder* f = slot_shown(1, FK_STANDARD);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->mf_slot, i);
        f->mf_name = "/f" + std::to_string(i);
        made.push_back(f);
    }
    // A copy of the pointers, to show that the refused tenth folder neither adds a slot nor
    // replaces a record.
    const std::vector<msg_folder*> before = fs.open_folders;
    EXPECT_EQ(slot_shown(1, FK_STANDARD), nullptr);
    EXPECT_EQ(reported(gui), "You can only have 9 folders open at one time.\n");
    EXPECT_EQ(fs.open_folders, before);
    EXPECT_EQ(open_folder_slots(), 9);

    // The record of a closed folder comes back, made fresh, in its slot.
    made[3]->mf_msgs.resize(5);
    // made[0] has slot 1, so made[3] is the record of slot 4. It is dirtied here so that leftovers
    // of the old folder would show after reuse.
    made[3]->mf_flags |= MF_READONLY | MF_NEEDS_UPDATE;
    close_slot(4);
    msg_folder* again = slot_shown(1, FK_DIRECTORY);
    EXPECT_EQ(again, made[3]);
    EXPECT_EQ(again->mf_slot, 4);
    EXPECT_EQ(again->mf_flags, uint32_t{MF_IN_USE | MF_UNWATCHED});
    EXPECT_EQ(again->mf_type, uint32_t{FK_DIRECTORY});
    EXPECT_EQ(again->mf_msgs.size(), 1u);
    EXPECT_TRUE(again->mf_name.empty());
    EXPECT_EQ(open_folder_slots(), 9);
}

TEST_F(FolderTable, SlotNamesAndThePreviousFolder) {
    ASSERT_NE(slot_shown(0, FK_STANDARD), nullptr);
    folder_state().spool_folder.mf_name = "/var/mail/tester";
    for (int i = 1; i <= 3; ++i) ASSERT_NE(slot_shown(1, FK_STANDARD), nullptr);
    folder_state().open_folders[2]->mf_name = "/home/t/Mail/two";
    close_slot(3);

    struct Case {
        const char* name;
        std::optional<std::string> path;
        std::string report;
    };
    // Slot 3 is closed and slot 12 was never opened, yet both get the same report with their
    // number. A number too large for an int is held at INT_MAX instead of wrapping round to some
    // valid slot. Anything but digits after the sign makes the name malformed, so #3x is not read
    // as slot 3. A plain # fails because no folder has been current before.
    const Case cases[] = {
        {"#", std::nullopt, catalogue_text(23895) + "\n"},
        {"#2", "/home/t/Mail/two", ""},
        {"#0", "/var/mail/tester", ""},
        {"#3", std::nullopt, catalogue_text(23901, 3) + "\n"},
        {"#12", std::nullopt, catalogue_text(23901, 12) + "\n"},
        {"#99999999999999999999", std::nullopt, catalogue_text(23901, INT_MAX) + "\n"},
        {"#x", std::nullopt, catalogue_text(23896, "#x") + "\n"},
        {"#3x", std::nullopt, catalogue_text(23896, "#3x") + "\n"},
        {"/abs/name", "/abs/name", ""},
    };
    for (const Case& c : cases) {
        // Without this, the reports of earlier cases would be compared again with each later one.
        gui.rec().boxes.clear();
        EXPECT_EQ(expand_shown(c.name, false), c.path) << c.name;
        EXPECT_EQ(reported(gui), c.report) << c.name;
    }

    // After a change of folder "#" is the one current before.
    fake_folder(3, 1, "/home/t/Mail/a");
    // fake_folder leaves its folder current, so making b turns a into the previous one.
    fake_folder(3, 1, "/home/t/Mail/b");
    gui.rec().boxes.clear();
    EXPECT_EQ(expand_shown("#", false), "/home/t/Mail/a");
    EXPECT_EQ(reported(gui), "");
}

TEST_F(FolderTable, LookupByNameAndSlot) {
    msg_folder& a = fake_folder(2, 1, "/m/a");
    msg_folder& b = fake_folder(2, 1, "/m/b");
    EXPECT_EQ(lookup_shown("/m/b", -1, 0), &b);
    EXPECT_EQ(lookup_shown("/m/a", -1, 0), &a);
    EXPECT_EQ(lookup_shown("#1", -1, 0), &a);
    EXPECT_EQ(lookup_shown(nullptr, 2, 0), &b);
    EXPECT_EQ(lookup_shown("/M/A", -1, 0), nullptr);  // names are bytes
    EXPECT_EQ(lookup_shown("/m/c", -1, 0), nullptr);
    EXPECT_EQ(lookup_shown(nullptr, -1, 0), nullptr);
    EXPECT_EQ(reported(gui), "");

    // Listing prints what it finds and answers with the current folder.
    EXPECT_EQ(lookup_shown(nullptr, -1, LF_LIST), &b);
    EXPECT_EQ(gui.rec().printed, "/m/a\n/m/b\n");
    gui.rec().printed.clear();
    folder_state().folder_title = [](const msg_folder& f) { return "title of " + f.mf_name; };
    // No folder has slot 7, but when listing that is no error: the current folder is returned and
    // nothing is reported. The check after the next call sees only that call's line, which is the
    // hook's text in place of the bare name.
    EXPECT_EQ(lookup_shown("#7", -1, LF_LIST), &b);
    EXPECT_EQ(lookup_shown("/m/a", -1, LF_LIST), &b);
    EXPECT_EQ(reported(gui), "title of /m/a\n");
}

TEST_F(FolderTable, OpenFoldersVariable) {
    msgs_install();
    auto value = [] { return var_hooks().computed_var("openfolders"); };
    // Slot 0 is already in the table but not in use, so the variable is unset rather than an empty
    // list.
    EXPECT_EQ(value(), std::nullopt);
    EXPECT_EQ(var_hooks().computed_var("thisfolder"), std::nullopt);
    ASSERT_NE(slot_shown(0, FK_STANDARD), nullptr);
    fake_folder(1, 1, "/m/one");
    fake_folder(1, 1, "/m/two");
    close_slot(1);
    // Slots keep their numbers when one between them closes. Slot 0 is listed though it was given
    // no name, so being in use is what counts.
    EXPECT_EQ(value(), "#0 #2");
    EXPECT_EQ(var_hooks().computed_var("thisfolder"), "/m/two");
    // The variables the folders do not keep read as they would without them.
    EXPECT_EQ(var_hooks().computed_var("selected"), "");
    EXPECT_EQ(var_hooks().computed_var("no_such_variable"), std::nullopt);
}

TEST_F(FolderTable, ResetMessageArrayLeavesOneZeroedSpareRecord) {
    msg_folder& f = fake_folder(3, 2);
    ASSERT_TRUE(msg_group_resize(f.mf_group, 3));
    f.mf_msgs[1].m_msgid = "<x@y>";
    // With three messages, index 3 is the spare record. The stale offset shows whether the one
    // record left after the reset is really zeroed.
    f.mf_msgs[3].m_offset = 300;
    // The call takes no folder: it works on the current one, which f became when it was made.
    reset_msg_array();
    EXPECT_EQ(f.mf_group.msg_cnt, 0);
    EXPECT_EQ(f.mf_group.mg_current, -1);
    EXPECT_EQ(f.mf_group.mg_max, 0);
    ASSERT_EQ(f.mf_msgs.size(), 1u);
    const msg_rec& spare = f.mf_msgs[0];
    EXPECT_EQ(spare.m_offset, 0);
    EXPECT_EQ(spare.m_flags, 0u);
    EXPECT_TRUE(spare.m_msgid.empty());
    EXPECT_EQ(spare.m_attach, nullptr);
}

TEST_F(FolderTable, ClearMessageReleasesItsParts) {
    msg_rec m;
    m.m_flags = DELETED;
    m.m_date_sent = "0Thu+0000";
    attach_rec* head = nullptr;
    attach_append(head, new attach_rec);
    attach_append(head, new attach_rec);
    // The record owns the list from here on, so the test must not delete the parts itself.
    m.m_attach.reset(head);
    clear_msg(m);
    EXPECT_EQ(m.m_attach, nullptr);
    EXPECT_EQ(m.m_flags, 0u);
    EXPECT_TRUE(m.m_date_sent.empty());
}

TEST_F(FolderTable, UnlinkCopyMendsTheChain) {
    msg_folder src, c1, c2, c3;
    src.mf_copy = &c1;
    c1.mf_copy = &c2;
    c2.mf_copy = &c3;
    // The copy links run forward only, so the predecessor of a copy is reached from the source
    // through mf_orig. The removals below take a middle copy, then the first, then the last one
    // left, which must leave the source with no copies.
    for (msg_folder* c : {&c1, &c2, &c3}) c->mf_orig = &src;
    unlink_copy(c2);
    EXPECT_EQ(src.mf_copy, &c1);
    EXPECT_EQ(c1.mf_copy, &c3);
    EXPECT_EQ(c2.mf_copy, nullptr);
    EXPECT_EQ(c2.mf_orig, nullptr);
    unlink_copy(c1);
    EXPECT_EQ(src.mf_copy, &c3);
    unlink_copy(c3);
    EXPECT_EQ(src.mf_copy, nullptr);
}

TEST_F(FolderTable, RelativeNamesAreMadeAbsoluteAsWritten) {
    char tmpl[] = "/tmp/ov-folder-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    for (const char* n : {"box", "~x"}) std::fclose(std::fopen((dir + "/" + n).c_str(), "w"));
    {
        InDirectory in(dir);
        EXPECT_EQ(expand_shown("box", true), dir + "/box");
        EXPECT_EQ(expand_shown("box", false), "box");
        // After the equals sign the tilde is an ordinary character of the file name, not a home
        // directory.
        EXPECT_EQ(expand_shown("=~x", true), dir + "/~x");
        EXPECT_EQ(expand_shown(dir + "/./box", true), dir + "/box");
    }
    EXPECT_EQ(reported(gui), "");
    // rmdir removes only an empty directory, so the files go first.
    for (const char* n : {"box", "~x"}) std::remove((dir + "/" + n).c_str());
    rmdir(tmpl);
}

TEST_F(FolderTable, ExpandingANameThatNamesNothingIsReported) {
    EXPECT_EQ(expand_shown("/no/such/dir/x", true), std::nullopt);
    // Only the name and its colon are checked; the wording of the reason is left open.
    EXPECT_THAT(reported(gui), HasSubstr("/no/such/dir/x: "));
    const std::string dir = ::testing::TempDir();
    EXPECT_EQ(expand_shown(dir, false), dir);
}

}  // namespace
