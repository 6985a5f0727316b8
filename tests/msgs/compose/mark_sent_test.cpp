/*
 * Checks how sending a composition marks the messages it answers or forwards, and how references
 * to a folder are settled before that folder is rewritten. The fixture opens a folder of three
 * messages, and compositions then refer to some of them by file offset. After the marking,
 * settling or updating call, the tests look at message flags, folder flags and the references
 * left. Questions go to a reader that notes the prompt and returns a preset answer, so the answer
 * is chosen before the call that asks.
 */
#include "msgs/compose/mark_sent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "msgs/cmds/folder_open.h"
#include "msgs/compose/compose_fixture.h"
#include "msgs/folder/folder_write.h"
#include "msgs/folder_fixture.h"
#include "shell/msgout.h"

namespace {

// Questions asked at the terminal, and the answer each gets.
std::vector<std::string> asked;
// Kept at file level because the reader below is a plain function and can hold no state of its
// own; SetUp resets both for each test.
std::string answer = "n";

bool answering(const char* prompt, std::string& line) {
    asked.emplace_back(prompt);
    line = answer;
    return true;
}

class Marking : public ComposeTest {
protected:
    void SetUp() override {
        ComposeTest::SetUp();
        asked.clear();
        answer = "n";
        // The old reader is kept so that TearDown can put it back; otherwise later tests in the
        // same program would get these canned answers.
        before = msgout_set_line_reader(answering);
        ASSERT_NE(box.open(mbox_of({"Subject: one\n", "Subject: two\n", "Subject: three\n"})),
                  nullptr);
        folder = &current_folder();
    }
    void TearDown() override { msgout_set_line_reader(before); }

    // A composition referring to messages (1-based) with `kind`.
    Composition& referring(std::vector<int> numbers, RefKind kind, uint32_t flags = CF_REPLY) {
        // The reference takes the offset as it is now: number 2 reads mf_msgs[1].m_offset, and
        // later moves of the record within the vector do not alter it.
        Composition& c = start(flags);
        for (int n : numbers)
            c.references.push_back({folder, folder->mf_name,
                                    folder->mf_msgs[static_cast<size_t>(n - 1)].m_offset, kind});
        return c;
    }
    msg_rec& msg(int n) { return folder->mf_msgs[static_cast<size_t>(n - 1)]; }

    msg_folder* folder = nullptr;
    line_reader_fn before = nullptr;
};

struct MarkCase {
    const char* name;
    RefKind kind;
    uint32_t flags_before;
    uint32_t set;    // bits that must be set afterwards
    uint32_t clear;  // bits that must be clear afterwards
};

class MarkKinds : public Marking, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(MarkKinds, StatusBitsAndTheFoldersUpdate) {
    const MarkCase& c = GetParam();
    // Both flag words are put into a known state first, so the update flag found afterwards can
    // only come from the marking.
    msg(2).m_flags = c.flags_before;
    folder->mf_flags &= ~MF_NEEDS_UPDATE;
    Composition& comp = referring({2}, c.kind);
    mark_sent_messages(comp);
    // Comparing with the whole mask demands every bit: with REPLIED | UPDATE, a message that got
    // only REPLIED fails, which a test for non-zero would let pass.
    EXPECT_EQ(msg(2).m_flags & c.set, c.set);
    EXPECT_EQ(msg(2).m_flags & c.clear, 0u);
    EXPECT_TRUE(folder->mf_flags & MF_NEEDS_UPDATE);
    EXPECT_TRUE(comp.references.empty());
    EXPECT_EQ(members(comp.replied), "2");
    EXPECT_EQ(msg(1).m_flags & (REPLIED | FORWARDED | DELETED), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkKinds,
    ::testing::Values(MarkCase{"Replied", RefKind::replied, UNREAD, REPLIED | UPDATE, 0},
                      MarkCase{"Forwarded", RefKind::forwarded, 0, FORWARDED | UPDATE, 0},
                      MarkCase{"SentFromTheQueueIsDeletedAndNoLongerNew", RefKind::deleted,
                               UNREAD | ARRIVED, DELETED | OLD | UPDATE, UNREAD | ARRIVED}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Marking, ASecondMarkingChangesNothing) {
    mark_sent_messages(referring({1}, RefKind::replied));
    // REPLIED stays set while both update flags are cleared, so the second marking meets a message
    // that already has its status and must not ask for the folder to be written again.
    msg(1).m_flags &= ~UPDATE;
    folder->mf_flags &= ~MF_NEEDS_UPDATE;
    mark_sent_messages(referring({1}, RefKind::replied));
    EXPECT_EQ(msg(1).m_flags & UPDATE, 0u);
    EXPECT_FALSE(folder->mf_flags & MF_NEEDS_UPDATE);
}

// References go by the message's place in the file, so a sort that moves
// the records does not move the mark.
TEST_F(Marking, ARenumberedMessageIsStillFound) {
    Composition& c = referring({3}, RefKind::replied);
    std::swap(folder->mf_msgs[0], folder->mf_msgs[2]);
    mark_sent_messages(c);
    EXPECT_TRUE(msg(1).m_flags & REPLIED) << "the record of the third message, now first";
    EXPECT_FALSE(msg(3).m_flags & REPLIED);
}

TEST_F(Marking, AClosedOrReusedFolderIsNotMarked) {
    Composition& c = referring({1}, RefKind::replied);
    const std::string name = folder->mf_name;
    // Pointer and offset still match here; only the name differs, as when the same folder object
    // has come to hold another file. The real name is put back before the checks.
    folder->mf_name = "/elsewhere/another";
    mark_sent_messages(c);
    folder->mf_name = name;
    EXPECT_FALSE(msg(1).m_flags & REPLIED);
    EXPECT_TRUE(c.references.empty());
}

TEST_F(Marking, RefsInGroupAsksForTheSetsMessages) {
    Composition& c = referring({2, 3}, RefKind::replied);
    msg_group set;
    // The group counts from 0 and the composition's messages from 1: index 0 is message 1, which
    // is not referred to, and index 2 is message 3, which is.
    ASSERT_TRUE(msg_group_init(set, 3));
    (void)msg_group_add(set, 0);
    EXPECT_FALSE(refs_in_group(*folder, set, c));
    (void)msg_group_add(set, 2);
    EXPECT_TRUE(refs_in_group(*folder, set, c));
}

struct SettleCase {
    const char* name;
    const char* answer;
    uint32_t flags;  // the composition's
    bool with_set;
    // 1 lets the caller go on, after a yes or a no alike; -1 stops it and leaves the references in
    // place.
    int result;
    bool marked;
    bool references_left;
    const char* question_part;
};

class Settle : public Marking, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(Settle, TheUserDecides) {
    const SettleCase& c = GetParam();
    answer = c.answer;
    Composition& comp =
        referring({2}, c.flags & CF_REPLY ? RefKind::replied : RefKind::forwarded, c.flags);
    msg_group set;
    ASSERT_TRUE(msg_group_init(set, 3));
    (void)msg_group_add(set, 1);
    EXPECT_EQ(settle_composition_refs(*folder, c.with_set ? &set : nullptr, true), c.result);
    EXPECT_EQ((msg(2).m_flags & (REPLIED | FORWARDED)) != 0, c.marked);
    EXPECT_EQ(!comp.references.empty(), c.references_left);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(c.question_part), std::string::npos) << asked[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Settle,
    ::testing::Values(SettleCase{"YesMarksNow", "y", CF_REPLY, false, 1, true, false,
                                 "references messages\nin folder "},
                      SettleCase{"NoDropsTheReferences", "n", CF_REPLY, false, 1, false, false,
                                 "Set the replied-to status"},
                      SettleCase{"CancelStops", "c", CF_REPLY, false, -1, false, true, "in folder"},
                      SettleCase{"AForwardAsksOfTheForwardedStatus", "y", CF_FORWARD, false, 1,
                                 true, false, "Set the forwarded status"},
                      SettleCase{"WithASetTheMessagesAreBeingChanged", "y", CF_REPLY, true, 1, true,
                                 false, "being changed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Marking, WithoutCompositionsThereIsNothingToSettle) {
    // 0 means no composition is open; 1 also covers an open one that does not refer to the folder.
    EXPECT_EQ(settle_composition_refs(*folder, nullptr, true), 0);
    (void)start();
    EXPECT_EQ(settle_composition_refs(*folder, nullptr, true), 1);
    EXPECT_TRUE(asked.empty()) << "no composition refers to the folder";
}

// Writing a folder back changes the offsets the references go by: the
// reply is asked about first, and a no keeps it open without its mark.
TEST_F(Marking, AFolderUpdateWhileAReplyIsOpenAsksFirst) {
    ScratchDir dir;
    const std::string path =
        dir.write("box", mbox_of({"Subject: one\n", "Subject: two\n", "Subject: three\n"}));
    msg_folder* f = open_folder_path(path, false, nullptr);
    ASSERT_NE(f, nullptr);
    folder = f;
    // Deleting message 1 makes the later ones move up in the file, so the offset held for message
    // 3 would no longer fit after the write.
    Composition& c = referring({3}, RefKind::replied);
    msg(1).m_flags |= DELETED;
    f->mf_flags |= MF_NEEDS_UPDATE;
    answer = "n";
    MailValue<FolderUpdate> written = update_folder("Updating", false);
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(written.value(), FolderUpdate::written);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("Reply in progress"), std::string::npos);
    EXPECT_TRUE(c.references.empty());
    EXPECT_EQ(compose_state().comp_list.size(), 1u) << "the reply stays open";

    // The folder now holds two messages, so 1 is the one with subject two and 2 the one with
    // subject three.
    Composition& d = referring({1}, RefKind::replied);
    msg(2).m_flags |= DELETED;
    f->mf_flags |= MF_NEEDS_UPDATE;
    answer = "c";
    EXPECT_EQ(update_folder("Updating", false).result().code(), MailCode::cancelled);
    EXPECT_FALSE(d.references.empty());
    EXPECT_EQ(ScratchDir::read(path).find("Subject: one") == std::string::npos, true)
        << "the first write went through";
    EXPECT_NE(ScratchDir::read(path).find("Subject: two"), std::string::npos)
        << "the cancelled one did not";
}

}  // namespace
