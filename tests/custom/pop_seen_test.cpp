/*
 * A fetch stopped at a bad moment is played out with files alone. A note of what is about to be
 * appended is saved, only part of it is written to the in-box, and seen_settle then has to bring
 * in-box and record into agreement. Whole messages stay and their ids enter the record, while a
 * partial one is cut off. The record's file name and its reading back are checked as well.
 */
#include "custom/pop_seen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "support/outside_tool.h"

namespace {

class PopSeen : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the record's path is asked for, because that path lies under this directory.
        setenv("ORVEX_WINDIR", (dir.path() + "/win").c_str(), 1);
        inbox = dir.path() + "/inbox";
        record.path = seen_record_path("mail.example", 995, "user name/..");
    }
    void TearDown() override { unsetenv("ORVEX_WINDIR"); }

    // Notes an append of `messages` to the in-box as it is now.
    void note(const std::vector<std::pair<std::string, std::string>>& messages) {
        struct stat st {};
        ASSERT_EQ(::stat(inbox.c_str(), &st), 0);
        PendingAppend p;
        // The append begins at the present end of the in-box, so this must be taken before any of
        // the messages is written. Device and inode tell later whether the path still leads to the
        // same file.
        p.start = st.st_size;
        p.dev = st.st_dev;
        p.ino = st.st_ino;
        for (const auto& [uid, bytes] : messages) p.messages.push_back(pending_message(uid, bytes));
        ASSERT_TRUE(pending_save(record, p).ok());
    }

    ScratchDir dir;
    std::string inbox;
    SeenRecord record;
};

TEST_F(PopSeen, TheRecordIsPerServerAndUserAndReadsBackWhatWasSaved) {
    // The blank and the slash of the user name are encoded, so it stays a single file name and
    // cannot lead into another directory.
    EXPECT_EQ(record.path, dir.path() + "/win/pop/user%20name%2F..@mail.example_995.uidl");
    record.uids = {"a1", "b2", "~z"};
    ASSERT_TRUE(seen_save(record).ok());
    MailValue<SeenRecord> back = seen_load(record.path);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->uids, record.uids);
    // A line that is no id is passed over, with a warning.
    dir.write("win/pop/" + record.path.substr(record.path.rfind('/') + 1), "a1\nbad id\nc3\n");
    MailValue<SeenRecord> damaged = seen_load(record.path);
    ASSERT_TRUE(damaged.ok());
    EXPECT_EQ(damaged->uids, (std::unordered_set<std::string>{"a1", "c3"}));
    EXPECT_FALSE(damaged.result().reports().empty());
}

TEST_F(PopSeen, ACutAppendIsSettledAtTheNextFetch) {
    const std::string before = "From a Tue Dec 29 09:00:00 2026\nold\n";
    const std::string m1 = "\nFrom b Tue Dec 29 09:00:01 2026\none\n";
    // The padding makes this message 638 bytes long, so a cut after 300 falls inside its body,
    // past a complete separator line.
    const std::string m2 = "\nFrom c Tue Dec 29 09:00:02 2026\ntwo " + std::string(600, 'x') + "\n";
    struct Case {
        const char* name;
        std::string written;  // what reached the in-box after the note
        std::string after;    // the in-box after settling
        std::unordered_set<std::string> uids;
    } cases[] = {
        {"killed before writing", "", before, {}},
        {"killed inside the first message", m1.substr(0, 10), before, {}},
        {"killed inside the second", m1 + m2.substr(0, 300), before + m1, {"u1"}},
        {"killed after writing, before the record", m1 + m2, before + m1 + m2, {"u1", "u2"}},
        {"another program appended after a whole message", m1 + "From z\nnot ours\n",
         before + m1 + "From z\nnot ours\n", {"u1"}},
    };
    for (const Case& c : cases) {
        dir.write("inbox", before);
        // The cases share one record, and ids left from the case before would hide a missing one.
        record.uids.clear();
        note({{"u1", m1}, {"u2", m2}});
        {
            FILE* f = std::fopen(inbox.c_str(), "ab");
            std::fwrite(c.written.data(), 1, c.written.size(), f);
            std::fclose(f);
        }
        ASSERT_TRUE(seen_settle(record, inbox).ok()) << c.name;
        // In the last case the bytes after the first message differ from the second from the
        // start, so they belong to another program and must not be cut off.
        EXPECT_EQ(ScratchDir::read(inbox), c.after) << c.name;
        EXPECT_EQ(record.uids, c.uids) << c.name;
        // The record on disk says the same, and the note is gone.
        MailValue<SeenRecord> back = seen_load(record.path);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(back->uids, c.uids) << c.name;
        struct stat st {};
        EXPECT_NE(::stat((record.path + ".pending").c_str(), &st), 0) << c.name;
    }
}

TEST_F(PopSeen, ANoteForAnotherFileLeavesTheInBoxAlone) {
    dir.write("inbox", "From a Tue Dec 29 09:00:00 2026\nold\n");
    note({{"u1", "\nFrom b x\n"}});
    // The in-box was replaced by another file since.
    dir.write("other", "From a Tue Dec 29 09:00:00 2026\nold\n\nFrom b x");
    // The new file holds the noted message but for its last newline, so by its bytes alone it
    // would look like a cut append. Both files exist until the rename, so their inodes are sure to
    // differ.
    ASSERT_EQ(::rename((dir.path() + "/other").c_str(), inbox.c_str()), 0);
    ASSERT_TRUE(seen_settle(record, inbox).ok());
    EXPECT_EQ(ScratchDir::read(inbox), "From a Tue Dec 29 09:00:00 2026\nold\n\nFrom b x");
    EXPECT_TRUE(record.uids.empty());
}

}  // namespace
