// The message status commands over a folder of fabricated records: which
// status and priority bits each command line leaves, what it refuses, and
// the priority names.
#include "msgs/cmds/status_cmds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgs/folder_fixture.h"
#include "msgs/cmds/display_cmds.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/msg_list.h"
#include "msgs/cmds/msgs_install.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/functions.h"
#include "shell/interpose.h"
#include "shell/var_cmds.h"

namespace {

// The status words of the messages, as "N:flags" for each one that is not
// just UNREAD, joined by blanks.
std::string changed_flags(const msg_folder& f) {
    // The test is for equality with UNREAD, so a record that lost UNREAD is listed too, as "N:0"
    // if nothing else is set. An empty string therefore means that every message still has exactly
    // its starting status.
    std::string out;
    for (int i = 0; i < f.mf_group.msg_cnt; ++i) {
        const uint32_t fl = f.mf_msgs[static_cast<size_t>(i)].m_flags;
        if (fl == UNREAD) continue;
        if (!out.empty()) out += ' ';
        out += std::to_string(i + 1) + ":" + str_format("%x", fl);
    }
    return out;
}

// The priority words of the messages that have any, as "N:pri".
std::string priorities(const msg_folder& f) {
    // The word is printed in hex, so "2:c" means message 2 has bits 2 and 3 (4 + 8), and "2:9"
    // means bits 0 and 3.
    std::string out;
    for (int i = 0; i < f.mf_group.msg_cnt; ++i) {
        const uint32_t p = f.mf_msgs[static_cast<size_t>(i)].m_pri;
        if (p == 0) continue;
        if (!out.empty()) out += ' ';
        out += std::to_string(i + 1) + ":" + str_format("%x", p);
    }
    return out;
}

class StatusCmds : public ::testing::Test {
protected:
    void SetUp() override {
        register_msg_list_commands();
        register_function_commands();
        register_interpose_commands();
        register_variable_commands();
        register_display_commands();
        register_status_commands();
        msgs_install();
    }
    // A fresh folder in place of the one made before.
    msg_folder& folder(int count = 8, int current = 3) {
        // Clearing MF_IN_USE gives up the folders of earlier calls, so a table of cases can ask
        // for a new one per row. The spool folder keeps its flag, and null slots are skipped. A
        // reference from an earlier call must not be used after this.
        for (msg_folder* old : folder_state().open_folders)
            if (old && old != &folder_state().spool_folder) old->mf_flags &= ~MF_IN_USE;
        msg_folder& f = fake_folder(count, current);
        // Starts the flag at zero, so that finding it set later shows that the command under test
        // raised it.
        f.mf_flags &= ~MF_NEEDS_UPDATE;
        return f;
    }
    GuiFake gui;
};

constexpr uint32_t U = UNREAD;

// Folders start with 8 messages and message 3 current. The current message moves when it is itself
// deleted: "delete 2-4" goes to 5 and "d" to 4, while "delete 5" leaves it at 3.
TEST_F(StatusCmds, CommandLinesLeaveTheExpectedStatus) {
    struct Case {
        const char* line;
        int status;
        std::string flags;  // changed_flags afterwards
        std::string pri;    // priorities afterwards
        int current;        // 1-based current message afterwards
        // This follows the change made and not the final bits: "pre 2; unpreserve 2" ends with the
        // starting status yet sets it, and a plain "mark" changes a record without setting it.
        bool needs_update;
    };
    const uint32_t del = U | DELETED | UPDATE;
    // In the priority column bit 0 is the mark, and A, B and C are bits 1, 2 and 3. "mark 2; mark
    // -A 2" gives 1 + 2 = 3, and unmark then leaves 2. A new list replaces the earlier letters, so
    // -A followed by -C,b gives 8 + 4 = c, and "mark -" clears the word.
    const Case cases[] = {
        // delete: the listed messages; the current one moves past them.
        {"delete 2-4", 0, str_format("2:%x 3:%x 4:%x", del, del, del), "", 5, true},
        {"d", 0, str_format("3:%x", del), "", 4, true},
        {"delete 5", 0, str_format("5:%x", del), "", 3, true},
        {"delete 6-8", 0, str_format("6:%x 7:%x 8:%x", del, del, del), "", 3, true},
        // A word after the list: nothing is deleted.
        {"delete 2 x", -1, "", "", 3, false},
        // undelete takes DELETED away again.
        {"delete 1-3; undelete 2", 0, str_format("1:%x 2:%x 3:%x", del, U | UPDATE, del), "", 4,
         true},
        {"u 2 y", -1, "", "", 3, false},
        // preserve and unpreserve.
        {"preserve 2 4", 0, str_format("2:%x 4:%x", U | PRESERVED, U | PRESERVED), "", 3, true},
        {"pre 2; unpreserve 2", 0, "", "", 3, true},
        {"unpre 5", 0, "", "", 3, false},
        // mark and unmark, and priorities that keep the mark.
        {"mark 2", 0, str_format("2:%x", U | UPDATE), "2:1", 3, false},
        {"mark", 0, str_format("3:%x", U | UPDATE), "3:1", 3, false},
        {"mark 2; mark -A 2", 0, str_format("2:%x", U | UPDATE), "2:3", 3, true},
        {"mark -A 2; mark -C,b 2", 0, str_format("2:%x", U | UPDATE), "2:c", 3, true},
        {"mark 2; mark -A 2; unmark 2", 0, str_format("2:%x", U | UPDATE), "2:2", 3, true},
        {"mark -A 2-3; mark - 2", 0, str_format("2:%x 3:%x", U | UPDATE, U | UPDATE), "3:2", 3,
         true},
        {"mark -nosuch 2", -1, "", "", 3, false},
        {"mark -A 2 x", -1, "", "", 3, false},
    };
    for (const Case& c : cases) {
        // A new folder per row keeps one row's bits and current message out of the next.
        msg_folder& f = folder();
        EXPECT_EQ(cmd_line(c.line, nullptr), c.status) << c.line;
        EXPECT_EQ(changed_flags(f), c.flags) << c.line;
        EXPECT_EQ(priorities(f), c.pri) << c.line;
        EXPECT_EQ(f.mf_group.mg_current + 1, c.current) << c.line;
        EXPECT_EQ((f.mf_flags & MF_NEEDS_UPDATE) != 0, c.needs_update) << c.line;
    }
}

TEST_F(StatusCmds, RefusalsNameTheCommandAndTheWord) {
    folder();
    EXPECT_EQ(cmd_line("delete 2 x", nullptr), -1);
    EXPECT_EQ(cmd_line("u 2 y", nullptr), -1);
    EXPECT_EQ(cmd_line("mark -A 2 z", nullptr), -1);
    EXPECT_EQ(cmd_line("mark -nosuch 2", nullptr), -1);
    // One comparison covers all four refusals, so their order matters and an extra report would
    // fail it. The second text carries "u", the name as typed, and not "undelete".
    EXPECT_EQ(reported(gui),
              "delete: unrecognized argument: x\n" + catalogue_text(26688, "u", "y") + "\n" +
                  catalogue_text(26721, "z") + "\n" + catalogue_text(27349, "nosuch") + "\n");
}

TEST_F(StatusCmds, ArrivalMarksGoWithDeletePreserveAndMark) {
    for (const char* line : {"delete 2", "preserve 2", "mark 2", "mark -B 2"}) {
        msg_folder& f = folder();
        f.mf_msgs[1].m_flags |= ARRIVED;
        ASSERT_EQ(cmd_line(line, nullptr), 0) << line;
        EXPECT_FALSE(f.mf_msgs[1].m_flags & ARRIVED) << line;
    }
    // undelete leaves it.
    msg_folder& f = folder();
    // DELETED is set by hand, without the UPDATE bit that the delete command adds. The result has
    // no UPDATE either, so undelete does not add it; after a real delete the bit is simply left
    // over.
    f.mf_msgs[1].m_flags |= ARRIVED | DELETED;
    ASSERT_EQ(cmd_line("undelete 2", nullptr), 0);
    EXPECT_EQ(f.mf_msgs[1].m_flags, U | ARRIVED);
}

TEST_F(StatusCmds, PreservingAPreservedMessageChangesNothing) {
    msg_folder& f = folder();
    // ARRIVED stays here, although preserve takes it away from a message that was not yet
    // preserved: a message already in the wanted state is passed over whole.
    f.mf_msgs[1].m_flags |= PRESERVED | ARRIVED;
    ASSERT_EQ(cmd_line("preserve 2", nullptr), 0);
    EXPECT_EQ(f.mf_msgs[1].m_flags, U | PRESERVED | ARRIVED);
    EXPECT_FALSE(f.mf_flags & MF_NEEDS_UPDATE);
}

TEST_F(StatusCmds, AMessageBeingWorkedOnStopsDeleteThere) {
    msg_folder& f = folder();
    // Index 2 is message 3, the middle of the list. Message 2 is deleted before the stop, message
    // 4 is never reached, and the current message stays at index 2.
    f.mf_msgs[2].m_flags |= MSG_MUST_STAY;
    EXPECT_EQ(cmd_line("delete 2-4", nullptr), -1);
    EXPECT_EQ(changed_flags(f), str_format("2:%x 3:%x", U | DELETED | UPDATE, U | MSG_MUST_STAY));
    // What was deleted before the refusal must still be written back.
    EXPECT_TRUE(f.mf_flags & MF_NEEDS_UPDATE);
    EXPECT_EQ(f.mf_group.mg_current, 2);
    EXPECT_EQ(reported(gui), catalogue_text(26686, "delete") + "\n");
}

TEST_F(StatusCmds, InterposersOfDeleteAndUndeleteMaySpareAMessage) {
    msg_folder& f = folder();
    size_t i = 0;
    // The argument $1 is the message number, so the function thwarts the operation for message 3
    // and lets the others through.
    const strvec body{"if $1 == 3", "thwart", "endif"};
    int count = 0;
    ASSERT_EQ(load_functions(
                  "spare", "}", "test",
                  [&]() -> std::optional<std::string> {
                      // The reader hands out one body line per call, and nullopt marks the end of
                      // the input. It advances i by reference.
                      if (i >= body.size()) return std::nullopt;
                      return body[i++];
                  },
                  count),
              0);
    ASSERT_EQ(cmd_line("interpose -operation delete spare", nullptr), 0);
    ASSERT_EQ(cmd_line("interpose -operation undelete spare", nullptr), 0);
    // A thwarted message is not a failure: the command returns 0 and still goes on to message 4.
    EXPECT_EQ(cmd_line("delete 2-4", nullptr), 0);
    EXPECT_EQ(changed_flags(f),
              str_format("2:%x 4:%x", U | DELETED | UPDATE, U | DELETED | UPDATE));
    // Message 3 was spared by delete, so it is marked by hand to give undelete something to spare.
    // It keeps DELETED, without UPDATE, while 2 and 4 lose DELETED.
    f.mf_msgs[2].m_flags |= DELETED;
    EXPECT_EQ(cmd_line("undelete 2-4", nullptr), 0);
    EXPECT_EQ(changed_flags(f), str_format("2:%x 3:%x 4:%x", U | UPDATE, U | DELETED, U | UPDATE));
}

TEST_F(StatusCmds, PriorityNamesBitsAndListsThem) {
    folder();
    struct Case {
        const char* line;
        int status;
        std::string report;  // empty: none
    };
    // Bits 1 to 30 can be named; 0, 31 and a number with trailing letters get the same range
    // report. Blanks around the equals sign are allowed, and one line may give several names.
    const Case cases[] = {
        {"priority urgent=3", 0, ""},
        {"priority low = 4 Some_thing-2=30", 0, ""},
        {"priority x=31", -1, catalogue_text(27352, "priority", 31)},
        {"priority x=0", -1, catalogue_text(27352, "priority", 31)},
        {"priority x=3a", -1, catalogue_text(27352, "priority", 31)},
        {"priority x=", -1, catalogue_text(27351, "priority")},
        {"priority =3", -1, catalogue_text(27351, "priority")},
        {"priority lonely", -1, catalogue_text(27351, "priority")},
        {"priority x =", -1, catalogue_text(27351, "priority")},
        {"priority a.b=5", -1, catalogue_text(27353, "priority", '.', "a.b")},
    };
    // Names accepted in one row stay for the next, and the checks after the loop count on that.
    // Only the boxes are cleared, so a row sees just its own report.
    for (const Case& c : cases) {
        gui.rec().boxes.clear();
        EXPECT_EQ(cmd_line(c.line, nullptr), c.status) << c.line;
        const std::string got = gui.rec().boxes.empty() ? "" : gui.rec().boxes.front().text;
        EXPECT_EQ(got, c.report) << c.line;
    }
    const PriorityNames& names = priority_names();
    EXPECT_EQ(names.names[3], "Urgent");
    EXPECT_EQ(names.names[4], "Low");
    EXPECT_EQ(names.names[30], "Some_thing-2");
    // Bit 5 was asked for by the refused "a.b=5", so the refusal left no name behind.
    EXPECT_EQ(names.names[5], "");
    gui.rec().printed.clear();
    EXPECT_EQ(cmd_line("priority", nullptr), 0);
    EXPECT_EQ(gui.rec().printed, "Urgent=3\nLow=4\nSome_thing-2=30\n");
    EXPECT_EQ(user_priorities(), (1u << 3) | (1u << 4) | (1u << 30));
    EXPECT_EQ(priority_saveopts_text(),
              "priority 'Urgent=3'\npriority 'Low=4'\npriority 'Some_thing-2=30'\n");
}

TEST_F(StatusCmds, NamesGivenWhilePrivilegedAreNotTheUsers) {
    folder();
    // The name is accepted while the flag is set, but bit 7 then appears neither in the user's
    // mask nor in the text to save. The flag must be off again before "mine=8", or that name would
    // be left out as well.
    ov_engine().engine_flags |= EF_PRIVILEGED;
    EXPECT_EQ(cmd_line("priority sys=7", nullptr), 0);
    ov_engine().engine_flags &= ~EF_PRIVILEGED;
    EXPECT_EQ(cmd_line("priority mine=8", nullptr), 0);
    EXPECT_EQ(user_priorities(), 1u << 8);
    EXPECT_EQ(priority_saveopts_text(), "priority 'Mine=8'\n");
}

TEST_F(StatusCmds, MarkTakesPriorityNames) {
    msg_folder& f = folder();
    ASSERT_EQ(cmd_line("priority urgent=3", nullptr), 0);
    EXPECT_EQ(cmd_line("mark -urgent,+ 2", nullptr), 0);
    // The name matches without regard to case. Urgent gives 1 << 3 = 8 and "+" adds the mark bit,
    // 8 + 1 = 9.
    EXPECT_EQ(priorities(f), "2:9");
}

TEST_F(StatusCmds, ANameThatMovesTakesItsMessagesAlongInEveryOpenFolder) {
    msg_folder& other = folder(3, 1);
    other.mf_msgs[0].m_pri = (1u << 3) | 1u;
    // Calls fake_folder directly, because folder() would take MF_IN_USE from the first folder, and
    // this test needs both open.
    msg_folder& f = fake_folder(4, 1, "/tmp/second-folder");
    ASSERT_EQ(cmd_line("priority urgent=3 low=4", nullptr), 0);
    f.mf_msgs[1].m_pri = 1u << 3;
    // Bit 6 has no name, so it has to come through the renaming untouched.
    f.mf_msgs[2].m_pri = (1u << 4) | (1u << 6);
    // Urgent moves to bit 5, bit 3 is now Hot; Low stays where it was.
    ASSERT_EQ(cmd_line("priority hot=3 urgent=5 low=4", nullptr), 0);
    // Message 2 goes from 8 to 20 hex and does not become Hot, though bit 3 has a new name.
    // Message 3 keeps 10 + 40 = 50 hex.
    EXPECT_EQ(priorities(f), str_format("2:%x 3:%x", 1u << 5, (1u << 4) | (1u << 6)));
    // The other folder's message moves too, from 9 to 21 hex, with its mark bit kept.
    EXPECT_EQ(other.mf_msgs[0].m_pri, (1u << 5) | 1u);
}

}  // namespace
