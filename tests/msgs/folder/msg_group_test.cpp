// Message sets: capacity, members at byte boundaries, merging, stepping
// through shown messages and taking a command's message list.
#include "msgs/folder/msg_group.h"

#include <gtest/gtest.h>

#include <climits>
#include <span>
#include <string>

#include "msgs/folder_fixture.h"
#include "shell/engine_state.h"
#include "shell/var_assign.h"
#include "support/table_edit.h"

namespace {

// Exercises the bitmap that holds a set of messages, then what builds on it: counting against the
// current folder, stepping to the next shown message and turning command words into a set. Members
// are indexes from 0, one bit each, in mg_max / 8 bytes of mg_list; typed numbers and the output
// of members() start at 1, so index 3 reads as 4. Results also depend on the current folder, the
// set variables and the engine's mode and pipe flag, which the cases arrange before the call.
msg_group with(int capacity, std::initializer_list<int> indexes) {
    msg_group g;
    // EXPECT and not ASSERT, since a fatal assertion can be used just in functions that return
    // void.
    EXPECT_TRUE(msg_group_init(g, capacity));
    for (int i : indexes) EXPECT_TRUE(msg_group_add(g, i));
    return g;
}

class MsgGroup : public ::testing::Test {
protected:
    GuiFake gui;
};

// Capacity is rounded up to a multiple of 8, so 13 becomes 16 in two bytes. A negative capacity is
// taken as 0 and still succeeds.
TEST_F(MsgGroup, CapacityIsRaisedToWholeBytes) {
    msg_group g;
    EXPECT_TRUE(msg_group_init(g, 0));
    EXPECT_EQ(g.mg_max, 0);
    EXPECT_TRUE(g.mg_list.empty());
    EXPECT_TRUE(msg_group_init(g, 13));
    EXPECT_EQ(g.mg_max, 16);
    ASSERT_EQ(g.mg_list.size(), 2u);
    EXPECT_EQ(g.mg_list[0] | g.mg_list[1], 0);
    EXPECT_TRUE(msg_group_init(g, -4));
    EXPECT_EQ(g.mg_max, 0);
    EXPECT_EQ(g.mg_current, -1);  // the set operations leave it alone
}

// 17 needs three bytes, hence 24. The added bytes must be zero, or messages nobody chose would
// become members.
TEST_F(MsgGroup, GrowingKeepsMembersAndClearsWhatIsAdded) {
    msg_group g = with(8, {0, 3, 7});
    g.mg_list[0] = 0xff;
    ASSERT_TRUE(msg_group_resize(g, 17));
    EXPECT_EQ(g.mg_max, 24);
    EXPECT_EQ(g.mg_list, (std::vector<unsigned char>{0xff, 0, 0}));
    ASSERT_TRUE(msg_group_resize(g, 0));
    EXPECT_EQ(g.mg_max, 0);
    EXPECT_TRUE(g.mg_list.empty());
}

// INT_MAX cannot be rounded up to a multiple of 8 within an int, so growing must fail and not
// wrap. A failed resize or add keeps the old members; a failed init leaves an empty set that can
// still be walked. Each failure brings up one box.
TEST_F(MsgGroup, ASetTooLargeIsReportedAndTheOldOneStays) {
    msg_group g = with(16, {3, 9});
    EXPECT_FALSE(msg_group_resize(g, INT_MAX));
    EXPECT_EQ(members(g), "4 10");
    EXPECT_EQ(g.mg_max, 16);
    EXPECT_FALSE(msg_group_add(g, INT_MAX - 1));
    EXPECT_EQ(members(g), "4 10");
    EXPECT_FALSE(msg_group_init(g, INT_MAX));
    EXPECT_EQ(g.mg_max, 0);
    EXPECT_EQ(msg_group_next(-1, g), -1);
    ASSERT_EQ(gui.rec().boxes.size(), 3u);
    EXPECT_EQ(gui.rec().boxes[0].text.rfind(catalogue_text(24149, INT_MAX), 0), 0u);
    EXPECT_EQ(gui.rec().boxes[2].text.rfind(catalogue_text(24147, INT_MAX), 0), 0u);
}

// Index 8 is the ninth place, so adding it takes the empty set to 16. Removing beyond the end does
// not grow the set, and testing there says no.
TEST_F(MsgGroup, AMemberBeyondTheCapacityGrowsTheSet) {
    msg_group g;
    ASSERT_TRUE(msg_group_init(g, 0));
    EXPECT_TRUE(msg_group_add(g, 8));
    EXPECT_EQ(g.mg_max, 16);
    EXPECT_FALSE(msg_group_add(g, -1));
    msg_group_remove(g, 40);  // beyond: nothing
    EXPECT_EQ(g.mg_max, 16);
    EXPECT_TRUE(msg_group_test(g, 8));
    EXPECT_FALSE(msg_group_test(g, 7));
    EXPECT_FALSE(msg_group_test(g, 1000));
    EXPECT_FALSE(msg_group_test(g, -1));
    msg_group_remove(g, 8);
    EXPECT_FALSE(msg_group_test(g, 8));
}

// msg_group_next looks strictly after the index it is given and returns -1 at the end, so a walk
// starts from -1; a lower start such as -5 works the same.
TEST_F(MsgGroup, WalkingAndCountingAtByteBoundaries) {
    fake_folder(17, 1);
    msg_group g = with(32, {0, 7, 8, 15, 16, 23, 31});
    EXPECT_EQ(members(g), "1 8 9 16 17 24 32");
    EXPECT_EQ(msg_group_next(7, g), 8);
    EXPECT_EQ(msg_group_next(16, g), 23);
    EXPECT_EQ(msg_group_next(31, g), -1);
    EXPECT_EQ(msg_group_next(-5, g), 0);
    // Counting stops at the folder's number of messages.
    EXPECT_EQ(msg_group_count(g), 5);
    // With 17 messages index 16 still counted; with 16 the last valid index is 15, which leaves 0,
    // 7, 8 and 15.
    fake_folder(16, 1);
    EXPECT_EQ(msg_group_count(g), 4);
    fake_folder(200, 1);
    EXPECT_EQ(msg_group_count(g), 7);
    msg_group_clear(g);
    EXPECT_EQ(msg_group_next(-1, g), -1);
    EXPECT_EQ(g.mg_max, 32);
}

// The two sets may differ in length. MG_ADD and MG_SET grow the target, but MG_SUB has no need to:
// 0x0f less 0x05 is 0x0a, and the source's further 0xff is ignored. A shorter source counts as
// zeros past its end, so MG_SET clears the third byte while MG_XOR and MG_SUB keep the second.
TEST_F(MsgGroup, Combining) {
    struct Case {
        const char* what;
        int dst_cap;
        std::vector<unsigned char> dst;
        MgOp op;
        int src_cap;
        std::vector<unsigned char> src;
        std::vector<unsigned char> want;
    };
    const Case cases[] = {
        {"add grows", 8, {0x01}, MgOp::MG_ADD, 16, {0x02, 0x80}, {0x03, 0x80}},
        {"sub never grows", 8, {0x0f}, MgOp::MG_SUB, 16, {0x05, 0xff}, {0x0a}},
        {"set clears beyond",
         24,
         {0xff, 0xff, 0xff},
         MgOp::MG_SET,
         16,
         {0x01, 0x02},
         {0x01, 0x02, 0x00}},
        {"set grows", 8, {0xff}, MgOp::MG_SET, 16, {0x10, 0x20}, {0x10, 0x20}},
        {"xor", 16, {0xf0, 0x0f}, MgOp::MG_XOR, 8, {0xff}, {0x0f, 0x0f}},
        {"sub smaller source", 16, {0xff, 0xff}, MgOp::MG_SUB, 8, {0x81}, {0x7e, 0xff}},
    };
    for (const Case& c : cases) {
        msg_group dst, src;
        ASSERT_TRUE(msg_group_init(dst, c.dst_cap));
        ASSERT_TRUE(msg_group_init(src, c.src_cap));
        // The bytes bypass the set functions, so a row must supply exactly capacity / 8 of them to
        // keep mg_list and mg_max in step.
        dst.mg_list = c.dst;
        src.mg_list = c.src;
        msg_group_combine(dst, c.op, src);
        EXPECT_EQ(dst.mg_list, c.want) << c.what;
        EXPECT_EQ(dst.mg_max, static_cast<int>(c.want.size()) * 8) << c.what;
    }
}

// 0 means the word names no message, as numbers start at 1. Signs, trailing letters, 13 in a
// folder of 12 and a number too large to hold all end there, and so does a dot when no message is
// current.
TEST_F(MsgGroup, MessageNumbers) {
    fake_folder(12, 5);
    struct Case {
        const char* word;
        int number;
    };
    const Case cases[] = {
        {"1", 1},  {"12", 12}, {"007", 7}, {"0", 0}, {"13", 0}, {"99999999999999999999", 0},
        {"x", 0},  {"3x", 0},  {"", 0},    {"^", 1}, {"$", 12}, {".", 5},
        {"-1", 0}, {"+1", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_msg_number(c.word), c.number) << c.word;
    current_folder().mf_group.mg_current = -1;
    EXPECT_EQ(parse_msg_number("."), 0);
    fake_folder(0, 0);
    EXPECT_EQ(parse_msg_number("^"), 0);
    EXPECT_EQ(parse_msg_number("$"), 0);
    EXPECT_EQ(parse_msg_number("1"), 0);
}

// from and want are indexes, so message 3 is index 2 and message 5 is index 4. Saved messages are
// passed over in the mailbox unless keepsave is set, and elsewhere when deletesave is: a step from
// 3 then lands on 5 and not 4.
TEST_F(MsgGroup, SteppingThroughShownMessages) {
    struct Case {
        const char* what;
        std::vector<const char*> vars;
        bool spool;
        int from, step, want;
    };
    // Messages 1-6; 3 is deleted, 5 saved.
    const Case cases[] = {
        {"forward", {}, false, 0, 1, 1},
        {"over the deleted", {}, false, 1, 1, 3},
        {"back over the deleted", {}, false, 3, -1, 1},
        {"last stays without wrap", {}, false, 5, 1, 5},
        {"first stays without wrap", {}, false, 0, -1, 0},
        {"wrap to the first", {"wrap"}, false, 5, 1, 0},
        {"wrap back to the last", {"wrap"}, false, 0, -1, 5},
        {"hidden shows deleted", {"hidden"}, false, 1, 1, 2},
        {"saved shown outside the mailbox", {}, false, 3, 1, 4},
        {"saved gone with deletesave", {"deletesave"}, false, 3, 1, 5},
        {"saved gone in the mailbox", {}, true, 3, 1, 5},
        {"keepsave keeps it", {"keepsave"}, true, 3, 1, 4},
        {"step 0", {}, false, 2, 0, 2},
    };
    for (const Case& c : cases) {
        // Variables outlast a row, so those of the row before are unset first; one that was not
        // set is no failure.
        for (const char* v : {"wrap", "hidden", "deletesave", "keepsave"})
            (void)unset_var(OptionListId::set_options, v);
        for (const char* v : c.vars) ASSERT_EQ(set_var(v), 0);
        msg_folder* f;
        if (c.spool) {
            FolderState& fs = folder_state();
            f = slot_shown(0, FK_STANDARD);
            f->mf_msgs.resize(7);
            f->mf_group.msg_cnt = 6;
            fs.current_folder = f;
        } else {
            f = &fake_folder(6, 1);
        }
        f->mf_msgs[2].m_flags |= DELETED;
        f->mf_msgs[4].m_flags |= SAVED;
        EXPECT_EQ(next_msg(c.from, c.step), c.want) << c.what;
        f->mf_flags &= ~MF_IN_USE;
    }
}

// With nothing else to show, the search must stop and give back its starting index even though
// wrap would let it go round again.
TEST_F(MsgGroup, SteppingWhenEveryOtherMessageIsGone) {
    msg_folder& f = fake_folder(3, 1);
    for (int i = 0; i < 3; ++i) f.mf_msgs[static_cast<size_t>(i)].m_flags |= DELETED;
    ASSERT_EQ(set_var("wrap"), 0);
    EXPECT_EQ(next_msg(1, 1), 1);
    EXPECT_EQ(next_msg(-1, 1), -1);
    // Another folder is walked as the current one, and the current comes back.
    msg_folder& g = fake_folder(4, 1);
    EXPECT_EQ(next_msg_in_folder(f, 0, 1), 0);
    EXPECT_EQ(&current_folder(), &g);
    EXPECT_EQ(next_msg(3, 1), 0);
}

// The result is how many words the list took, so a caller knows where its other arguments begin.
// Several words can form one range: 1, - and 3 take three. A word such as 12abc ends the list
// without an error, and if it comes first the current message, 4, is the default.
TEST_F(MsgGroup, TakingACommandsMessageList) {
    struct Case {
        strvec words;
        int used;
        std::string members;
    };
    const Case cases[] = {
        {{"3", "foo"}, 1, "3"},
        {{"foo"}, 0, "4"},
        {{}, 0, "4"},
        {{"1-3", "5", "x"}, 2, "1 2 3 5"},
        {{"1", "-", "3"}, 3, "1 2 3"},
        {{"  2"}, 1, "2"},
        {{"*"}, 1, "1 2 3 4 5 6"},
        {{"12abc"}, 0, "4"},
        {{"2", "12abc"}, 1, "2"},
        // Text from a message is never list syntax: a data word starts no
        // list, and a list ends before one.
        {{data_word("1-3")}, 0, "4"},
        {{data_word("`echo`")}, 0, "4"},
        {{data_word("*")}, 0, "4"},
        {{"2", data_word("3")}, 1, "2"},
        {{"1", data_word("-"), "3"}, 1, "1"},
    };
    for (const Case& c : cases) {
        fake_folder(6, 4);
        msg_group g;
        ASSERT_TRUE(msg_group_init(g, 6));
        EXPECT_EQ(get_msg_list(c.words, g), c.used) << testing::PrintToString(c.words);
        EXPECT_EQ(members(g), c.members) << testing::PrintToString(c.words);
        current_folder().mf_flags &= ~MF_IN_USE;
    }
    EXPECT_EQ(reported(gui), "");
}

TEST_F(MsgGroup, ListErrorsAndTheDefaults) {
    fake_folder(6, 4);
    msg_group g;
    ASSERT_TRUE(msg_group_init(g, 6));
    // A number past the end is an error and not a word to stop at, so the current message is not
    // taken in its place.
    EXPECT_EQ(get_msg_list(strvec{"7"}, g), -1);
    EXPECT_EQ(reported(gui), catalogue_text(26806, "7") + "\n");
    EXPECT_EQ(members(g), "");

    // A piped input keeps what came along the pipe.
    ASSERT_TRUE(msg_group_add(g, 1));
    // With input piped, the current message 4 is not added to the message 2 already in the set.
    ov_engine().engine_flags |= EF_INPUT_PIPED;
    EXPECT_EQ(get_msg_list(strvec{}, g), 0);
    EXPECT_EQ(members(g), "2");
    ov_engine().engine_flags &= ~EF_INPUT_PIPED;

    // An empty folder refuses a list and takes no default.
    gui.rec().boxes.clear();
    fake_folder(0, 0);
    msg_group e;
    ASSERT_TRUE(msg_group_init(e, 0));
    EXPECT_EQ(get_msg_list(strvec{"3"}, e), -1);
    EXPECT_EQ(reported(gui), catalogue_text(26595) + "\n");
    EXPECT_EQ(get_msg_list(strvec{}, e), 0);
    EXPECT_EQ(members(e), "");
}

// With no words given, the default is the current message on the terminal and the selection under
// the windows, which arrives as list text and is parsed into members.
TEST_F(MsgGroup, TheWindowsSelectionIsTheDefaultThere) {
    fake_folder(6, 4);
    const TableEdit windows([](FrontEnd& t) {
        t.selected_msgs = [] { return std::optional<std::string>("2,5"); };
    });
    msg_group g;
    ASSERT_TRUE(msg_group_init(g, 6));
    EXPECT_EQ(get_msg_list(strvec{}, g), 0);
    EXPECT_EQ(members(g), "4");  // the terminal: the current message
    ov_engine().gui_mode = 2;
    // The set still holds message 4 from the first call; emptying it leaves just what the second
    // one adds.
    msg_group_clear(g);
    EXPECT_EQ(get_msg_list(strvec{}, g), 0);
    EXPECT_EQ(members(g), "2 5");
}

}  // namespace
