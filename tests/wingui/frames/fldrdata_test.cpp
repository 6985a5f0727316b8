// The folder display data: the windows' message sets, the marks of what
// must be drawn again, the summary cache, and the row maps of hidden
// messages.
#include "wingui/frames/fldrdata.h"

#include <gtest/gtest.h>

#include "wingui/frames/frame_fixture.h"

namespace {

class FolderData : public FrameTest {};

std::string members(const OMsgGroup& g) {
    std::string out;
    for (int i = g.First(); i >= 0; i = g.Next(i)) out += (out.empty() ? "" : " ") + std::to_string(i);
    return out;
}

TEST_F(FolderData, SetsGrowToWhatTheyAreGiven) {
    OMsgGroup small(3), big(40);
    small.Add(1);
    big.Add(2);
    big.Add(33);
    small.Union(big);
    EXPECT_EQ(members(small), "1 2 33");
    EXPECT_EQ(small.Count(), 2);   // counting stops at the folder's five messages
    EXPECT_GE(small.GetGroup().mg_max, 40);
    EXPECT_TRUE(small.Contains(33));
    small.Toggle(big);
    EXPECT_EQ(members(small), "1");
    small.Assign(big);
    EXPECT_EQ(members(small), "2 33");
    EXPECT_FALSE(small.Contains(1));
    small.Add(100);
    EXPECT_TRUE(small.Contains(100));
    EXPECT_FALSE(small.Contains(-1));
    small.SetFromText("2-4");
    EXPECT_EQ(small.GetText(), "2-4");
    small.Clear();
    EXPECT_TRUE(small.IsEmpty());
    small.SetAll();
    EXPECT_EQ(small.Count(), 5);
}

TEST_F(FolderData, MarkingAFolderFlagsItEvenWithoutMessages) {
    OFolderDataTable t;
    msg_folder& empty = folder_state().empty_folder;
    t.MarkFolder(empty);
    EXPECT_EQ(t.Get(empty).redraw, FD_REPAINT | FD_TITLE);
    EXPECT_TRUE(t.changed);
    t.MarkFolder(*folder);
    EXPECT_EQ(t.Get(*folder).changed.Count(), 5);
    t.MarkForResort(*folder);
    EXPECT_TRUE(t.NeedsResort(*folder));
    t.ClearAll();
    EXPECT_FALSE(t.changed);
    EXPECT_EQ(t.Get(*folder).redraw, 0u);
    EXPECT_TRUE(t.Get(*folder).changed.IsEmpty());
}

// A summary line is formatted once, again only after its message was
// marked changed.
TEST_F(FolderData, SummariesAreFormattedOncePerChange) {
    OFolderDataTable t;
    t.ClearAll();
    const std::string first = t.GetSummary(*folder, 2);
    EXPECT_NE(first.find("charlie"), std::string::npos) << first;
    // The cache answers without formatting: a changed subject stays unseen.
    ASSERT_EQ(cmd_line("set summary_fmt='%s!'", nullptr), 0);
    EXPECT_EQ(t.GetSummary(*folder, 2), first);
    OMsgGroup g(5);
    g.Add(2);
    t.MarkMsgs(*folder, g.GetGroup());
    EXPECT_NE(t.GetSummary(*folder, 2).find("charlie!"), std::string::npos);
    EXPECT_EQ(t.GetSummary(*folder, 9), "");
    // Only the line asked for is kept, whatever the folder's size.
    EXPECT_EQ(t.Get(*folder).summaries.size(), 1u);
    t.FreeSummaries(*folder);
    EXPECT_TRUE(t.Get(*folder).summaries.empty());
}

// Hiding messages 2 and 3 (0-based) of five: rows show 0, 1 and 4, and the
// hidden messages point at the row of the next visible one.
TEST_F(FolderData, HiddenMessagesLeaveTheRows) {
    OFolderDataTable t;
    ASSERT_EQ(cmd_line("hide 3-4", nullptr), 0) << seen().printed;
    t.RebuildIndex(*folder);
    std::vector<int> rows, msgs;
    for (int r = 0; r < 3; ++r) rows.push_back(t.RowToMsg(*folder, r));
    for (int i = 0; i < 5; ++i) msgs.push_back(t.MsgToRow(*folder, i));
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 4}));
    EXPECT_EQ(msgs, (std::vector<int>{0, 1, 2, 2, 2}));
    EXPECT_EQ(t.RowToMsg(*folder, 3), -1);
    EXPECT_TRUE(t.Get(*folder).changed.Contains(2));
    EXPECT_TRUE(t.Get(*folder).changed.Contains(3));
    EXPECT_FALSE(t.Get(*folder).changed.Contains(0));
}

// With nothing hidden (never, or no more) each row shows the message of its
// number, and no per-message map is kept for it.
TEST_F(FolderData, RowsWithNothingHidden) {
    OFolderDataTable t;
    const auto identity = [&] {
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(t.RowToMsg(*folder, i), i);
            EXPECT_EQ(t.MsgToRow(*folder, i), i);
        }
        EXPECT_EQ(t.RowToMsg(*folder, 5), -1);
        EXPECT_EQ(t.MsgToRow(*folder, -1), -1);
        EXPECT_TRUE(t.Get(*folder).msg_to_row.empty());
        EXPECT_TRUE(t.Get(*folder).row_to_msg.empty());
    };
    t.RebuildIndex(*folder);
    identity();
    ASSERT_EQ(cmd_line("hide 3-4", nullptr), 0) << seen().printed;
    t.RebuildIndex(*folder);
    EXPECT_EQ(t.RowToMsg(*folder, 2), 4);
    t.ClearAll();
    ASSERT_EQ(cmd_line("unhide 3-4", nullptr), 0) << seen().printed;
    t.RebuildIndex(*folder);
    identity();
    // The messages shown again are drawn again.
    EXPECT_TRUE(t.Get(*folder).changed.Contains(2));
    EXPECT_TRUE(t.Get(*folder).changed.Contains(3));
}

}  // namespace
