// Status letters, the status text, the commands flags, hide and unhide on
// fabricated records, the hidden set of the windows and the display of a
// message.
#include "msgs/folder/msg_flags.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>

#include "msgs/copy_fixture.h"
#include "msgs/folder_fixture.h"
#include "msgs/folder/copy_opts.h"
#include "msgs/folder/line_set.h"
#include "msgs/folder/msg_list.h"
#include "msgs/cmds/msgs_install.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/functions.h"
#include "shell/interpose.h"
#include "shell/msgout.h"
#include "shell/var_assign.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Works on message status at three depths: converting letters to bits and bits to text, running
// command lines against records in memory, and displaying messages built from text. The Flags
// fixture registers the commands and keeps folder_ on the folder they act on; Display reuses it
// and swaps in its own folder. A change shows as UPDATE on the record and MF_NEEDS_UPDATE on the
// folder, and a read-only folder gets neither. Command lines and msg() count messages from 1,
// while display_msg and the hidden set count from 0.
constexpr uint32_t structural =
    ATTACHMENT | MIME | INDEXED | HAD_STATUS | FOLDER_INDEX | MSG_MUST_STAY;

// A letter yields two masks because some states exclude each other: N sets UNREAD and must take
// OLD away, and H and v do the same with HIDDEN and UNHIDDEN.
TEST(StatusLetters, SetAndClearBits) {
    struct Case {
        char letter;
        uint32_t set, clear;
    } cases[] = {
        {'!', ARRIVED, 0},      {'x', ARRIVED, 0},       {'A', ATTACHMENT, 0}, {'D', DELETED, 0},
        {'d', DELETED, 0},      {'H', HIDDEN, UNHIDDEN}, {'M', MIME, 0},       {'N', UNREAD, OLD},
        {'O', OLD, 0},          {'P', PRESERVED, 0},     {'R', OLD, UNREAD},   {'S', SAVED, 0},
        {'U', UNREAD | OLD, 0}, {'v', UNHIDDEN, HIDDEN}, {'f', FORWARDED, 0},  {'p', PRINTED, 0},
        {'r', REPLIED, 0},
    };
    for (const Case& c : cases) {
        uint32_t set = 0, clear = 0;
        EXPECT_TRUE(flag_letter_to_bits(c.letter, set, &clear)) << c.letter;
        EXPECT_EQ(set, c.set) << c.letter;
        EXPECT_EQ(clear, c.clear) << c.letter;
    }
    // From UNREAD | SAVED, R adds OLD and takes UNREAD out of the same mask; SAVED, set earlier,
    // survives.
    uint32_t set = UNREAD | SAVED;
    EXPECT_TRUE(flag_letter_to_bits('R', set, nullptr));
    EXPECT_EQ(set, OLD | SAVED) << "without a clear mask the clear bits leave the set mask";
    // The flags command does take m, but the mark is kept in m_pri and has no status bit, so this
    // conversion refuses it.
    for (char c : {'m', 'q', 'F', 'Z', '3', ' '}) {
        set = 0;
        EXPECT_FALSE(flag_letter_to_bits(c, set, nullptr)) << c;
        EXPECT_EQ(set, 0u);
    }
}

// UNREAD and OLD are read as a pair: both give UO, UNREAD alone N, OLD alone R. UPDATE, INDEXED
// and UNHIDDEN have no text, so the fifth row comes down to RAMH.
TEST(StatusText, LettersAndNames) {
    struct Case {
        uint32_t flags;
        const char* text;
        const char* names;
    } cases[] = {
        {UNREAD | OLD, "UO", "UNREAD OLD"},
        {OLD, "R", "READ"},
        {UNREAD, "N", "NEW"},
        {ARRIVED | SAVED | REPLIED | FORWARDED | PRINTED | DELETED | PRESERVED, "!SrfpDP",
         "ARRIVED SAVED REPLIED FORWARDED PRINTED DELETED PRESERVED"},
        {ATTACHMENT | MIME | HIDDEN | OLD | UPDATE | INDEXED | UNHIDDEN, "RAMH",
         "READ ATTACHMENT MIME HIDDEN"},
        {0, "", ""},
    };
    for (const Case& c : cases) {
        GuiFake gui;
        EXPECT_EQ(flags_to_text(c.flags, false), c.text);
        EXPECT_EQ(gui.rec().printed, "");
        EXPECT_EQ(flags_to_text(c.flags, true), c.text);
        EXPECT_EQ(gui.rec().printed, *c.names ? std::string(c.names) + " " : "");
    }
}

// The C library's calendar text of a time, without its line end.
std::string local_ctime(time_t t) {
    // std::ctime returns a static buffer that the next call may overwrite, so the text is copied
    // at once. It follows the local time zone, so expected dates are computed with it and not
    // written out.
    std::string text = std::ctime(&t);
    text.pop_back();
    return text;
}

class Flags : public ::testing::Test {
protected:
    void SetUp() override {
        register_msg_list_commands();
        register_interpose_commands();
        register_function_commands();
        msgs_install();
        register_msg_flags_commands();
        install_line_set_hooks();
        folder_ = &fake_folder(5, 1);
    }
    // The number must lie between 1 and the size of mf_msgs, as nothing checks it here.
    msg_rec& msg(int number) { return folder_->mf_msgs[static_cast<size_t>(number - 1)]; }

    msg_folder* folder_ = nullptr;
    GuiFake gui;
};

// With + or - the named bits change; with neither, the status is replaced but the bits in
// structural stay. So rS on structural | DELETED | HIDDEN drops the last two and gives structural
// | REPLIED | SAVED | UPDATE. The last three rows fail on an unknown letter, a number stuck to a
// letter and a message past the five, and must leave the record alone.
TEST_F(Flags, CommandsAgainstRecords) {
    struct Case {
        const char* line;
        uint32_t before;  // message 3
        uint32_t after;
        int status = 0;
    } cases[] = {
        {"flags +D 3", UNREAD, UNREAD | DELETED | UPDATE},
        {"flags -D 3", UNREAD | DELETED, UNREAD | UPDATE},
        {"flags D 3", UNREAD | SAVED | OLD, DELETED | UPDATE},
        // Assigning keeps what the message is and where it lies.
        {"flags D 3", UNREAD | ATTACHMENT | MIME | INDEXED | HAD_STATUS,
         DELETED | UPDATE | ATTACHMENT | MIME | INDEXED | HAD_STATUS},
        {"flags rS 3", structural | DELETED | HIDDEN, structural | REPLIED | SAVED | UPDATE},
        {"flags R 3", UNREAD, OLD | UPDATE},
        {"flags +R 3", UNREAD | ARRIVED, OLD | ARRIVED | UPDATE},
        {"flags +N 3", OLD, UNREAD | UPDATE},
        {"flags -rf 3", OLD | REPLIED | FORWARDED | SAVED, OLD | SAVED | UPDATE},
        {"flags + D r 3", OLD, OLD | DELETED | REPLIED | UPDATE},
        {"flags +\\D 3", OLD, OLD | DELETED | UPDATE},
        {"hide 3", OLD | UNHIDDEN, OLD | HIDDEN | UPDATE},
        {"unhide 3", OLD | HIDDEN | UNHIDDEN, OLD | UNHIDDEN | UPDATE},
        {"flags +v 3", OLD | HIDDEN, OLD | UNHIDDEN | UPDATE},
        {"flags +Dq 3", OLD, OLD, -1},
        {"flags D3", OLD, OLD, -1},
        {"flags +D 9", OLD, OLD, -1},
    };
    for (const Case& c : cases) {
        msg(3).m_flags = c.before;
        // The rows share one folder, so a mark left by the row before would make a failing line
        // seem to have changed it.
        folder_->mf_flags &= ~MF_NEEDS_UPDATE;
        EXPECT_EQ(cmd_line(c.line, nullptr), c.status) << c.line;
        EXPECT_EQ(msg(3).m_flags, c.after) << c.line << ": " << std::hex << msg(3).m_flags;
        EXPECT_EQ((folder_->mf_flags & MF_NEEDS_UPDATE) != 0, (c.after & UPDATE) != 0) << c.line;
    }
}

// The valid D before the q must not be applied either. With no list given the target would be
// message 1, the current one, so that record is watched.
TEST_F(Flags, BadWordsAreReportedAndChangeNothing) {
    msg(1).m_flags = OLD;
    EXPECT_EQ(cmd_line("flags +Dq", nullptr), -1);
    EXPECT_THAT(reported(gui), HasSubstr(catalogue_text(24220, 'q')));
    EXPECT_EQ(msg(1).m_flags, OLD);
}

TEST_F(Flags, DefaultMessageListsAndPipes) {
    EXPECT_EQ(cmd_line("flags +S", nullptr), 0);
    EXPECT_EQ(msg(1).m_flags & SAVED, SAVED) << "the current message";
    EXPECT_EQ(cmd_line("flags +p 2-4", nullptr), 0);
    for (int n : {2, 3, 4}) EXPECT_EQ(msg(n).m_flags & PRINTED, PRINTED) << n;
    EXPECT_EQ(msg(5).m_flags & PRINTED, 0u);
    EXPECT_EQ(cmd_line("4-5 | flags +f", nullptr), 0);
    EXPECT_EQ(msg(4).m_flags & FORWARDED, FORWARDED);
    EXPECT_EQ(msg(5).m_flags & FORWARDED, FORWARDED);
    EXPECT_EQ(msg(1).m_flags & FORWARDED, 0u) << "a piped set is not joined by the current message";
}

// The mark is bit 0 of m_pri. The fabricated records start as UNREAD, so UNREAD | UPDATE shows
// that m_flags gained just the note of a change.
TEST_F(Flags, TheMark) {
    EXPECT_EQ(cmd_line("flags +m 2 3", nullptr), 0);
    EXPECT_EQ(msg(2).m_pri, 1u);
    EXPECT_EQ(msg(3).m_pri, 1u);
    EXPECT_EQ(msg(2).m_flags, UNREAD | UPDATE) << "the mark alone changes the record";
    EXPECT_EQ(cmd_line("flags -m 2", nullptr), 0);
    EXPECT_EQ(msg(2).m_pri, 0u);
}

// The command still succeeds and the new status can be read back, but neither the record nor the
// folder is noted as changed.
TEST_F(Flags, ReadOnlyFoldersChangeInMemoryOnly) {
    folder_->mf_flags |= MF_READONLY;
    EXPECT_EQ(cmd_line("flags +D 2", nullptr), 0);
    EXPECT_EQ(msg(2).m_flags, UNREAD | DELETED);
    EXPECT_EQ(folder_->mf_flags & MF_NEEDS_UPDATE, 0u);
}

TEST_F(Flags, WithoutLettersEachMessageIsDescribed) {
    msg(2).m_flags = OLD | REPLIED;
    // Bits 0 and 2 are printed as + and B after the status names.
    msg(2).m_pri = 1u | 1u << 2;
    msg(2).m_size = 1234;
    msg(2).m_lines = 40;
    // The digits are seconds since 1970: 1767607200 is 5 January 2026, 10:00 UTC, and the receipt
    // is 60 seconds later.
    msg(2).m_date_sent = "1767607200Mon+0000";
    msg(2).m_date_recv = "1767607260Mon+0000";
    EXPECT_EQ(cmd_line("flags 2", nullptr), 0);
    const std::string expected =
        catalogue_text(24221, 2, 100LL, 40LL, 1234LL) + "REPLIED READ + B \n" +
        catalogue_text(24222, local_ctime(1767607200).c_str(), local_ctime(1767607260).c_str());
    EXPECT_EQ(gui.rec().printed, expected);
    EXPECT_EQ(msg(2).m_flags, OLD | REPLIED) << "nothing changed";
}

TEST_F(Flags, HiddenSetUnderTheWindows) {
    struct Msg {
        uint32_t flags;
        bool hidden;
    };
    ov_engine().gui_mode = 2;
    ASSERT_EQ(set_var("hidden", "=", "deleted, New"), 0);
    const Msg msgs[] = {
        {OLD | DELETED, true},  // a word of hidden
        {UNREAD, true},         // new: unread and not old
        {UNREAD | OLD, false},  // an old unread message is shown
        {OLD | HIDDEN, true},   // hidden by the command
        {OLD | DELETED | UNHIDDEN, false},
    };
    for (int i = 0; i < 5; ++i) msg(i + 1).m_flags = msgs[i].flags;
    int count = -1;
    // count is the size of the new set, while the result is how many members left it. Here three
    // enter and none leaves, giving 3 and 0; once messages 2 and 4 become plain OLD, the result is
    // 2 and the count 1.
    EXPECT_EQ(update_hidden(*folder_, count), 0);
    EXPECT_EQ(count, 3);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(msg_group_test(folder_->mf_hidden, i), msgs[i].hidden) << i + 1;

    msg(2).m_flags = OLD;
    msg(4).m_flags = OLD;
    EXPECT_EQ(update_hidden(*folder_, count), 2) << "two left the set";
    EXPECT_EQ(count, 1);

    // Message 1 is still a member here, yet the result is 0: giving up the set on the terminal
    // does not count as members leaving.
    ov_engine().gui_mode = 0;
    EXPECT_EQ(update_hidden(*folder_, count), 0);
    EXPECT_EQ(count, 0) << "the terminal keeps no hidden set";
}

// unhide takes HIDDEN off but does not set UNHIDDEN, so message 2 shows again while message 3
// still falls under the word saved. flags +v sets UNHIDDEN, which outranks that word.
TEST_F(Flags, HideIsUndoneOnlyForTheMarkAndSettingHiddenClearsMarks) {
    ov_engine().gui_mode = 2;
    ASSERT_EQ(set_var("hidden", "=", "saved"), 0);
    msg(2).m_flags = OLD;
    msg(3).m_flags = OLD | SAVED;
    EXPECT_EQ(cmd_line("hide 2 3", nullptr), 0);
    EXPECT_EQ(cmd_line("unhide 2 3", nullptr), 0);
    int count = 0;
    (void)update_hidden(*folder_, count);
    EXPECT_FALSE(msg_group_test(folder_->mf_hidden, 1));
    EXPECT_TRUE(msg_group_test(folder_->mf_hidden, 2)) << "hidden by its status still";
    EXPECT_EQ(cmd_line("flags +v 3", nullptr), 0);
    (void)update_hidden(*folder_, count);
    EXPECT_FALSE(msg_group_test(folder_->mf_hidden, 2));
    ASSERT_EQ(set_var("hidden", "=", "deleted"), 0);
    EXPECT_EQ(msg(3).m_flags & (HIDDEN | UNHIDDEN), 0u) << "a new setting clears every mark";
}

bool answer_no(const char*, std::string& line) {
    line = "no";
    return true;
}
bool answer_yes(const char*, std::string& line) {
    line = "yes";
    return true;
}

// The display of a message of a fabricated folder through a pager that
// writes to the console without pauses.
class Display : public Flags {
protected:
    // The base must run first, because it also sets folder_ and would otherwise point msg() back
    // at its own folder.
    void SetUp() override {
        Flags::SetUp();
        folder_ = &fabricate_folder(
            dir_, {{"From a@b Mon Jan  5 10:00:00 2026\nSubject: s\n\nbody\n", UNREAD | ARRIVED},
                   {"From a@b Mon Jan  5 10:00:00 2026\nSubject: t\n\nmore\n", OLD | DELETED}});
    }
    // Runs before the members are destroyed, so the folder is closed while dir_ still exists.
    void TearDown() override { close_fabricated(*folder_); }
    ScratchDir dir_;
};

TEST_F(Display, MarksTheMessageRead) {
    ASSERT_EQ(set_var("pager", "=", "NONE"), 0);
    EXPECT_EQ(display_msg(0, 0, 0), 0);
    const std::string out = gui.rec().printed;
    EXPECT_THAT(out, HasSubstr("Subject: s\n\nbody\n"));
    EXPECT_THAT(out, HasSubstr(catalogue_text(24153, 1, 4LL, "")));
    EXPECT_EQ(msg(1).m_flags, OLD | UPDATE);
    EXPECT_TRUE(folder_->mf_flags & MF_NEEDS_UPDATE);
}

// Refusing gives 2, distinct from the 0 of a message shown. It has to be tried first, since
// agreeing clears DELETED and with it the reason for the question.
TEST_F(Display, ADeletedMessageNeedsAYes) {
    ASSERT_EQ(set_var("pager", "=", "NONE"), 0);
    msgout_set_line_reader(answer_no);
    EXPECT_EQ(display_msg(1, 0, 0), 2);
    EXPECT_EQ(msg(2).m_flags, OLD | DELETED) << "refused: nothing changes";
    EXPECT_THAT(gui.rec().printed, Not(HasSubstr("more\n")));
    msgout_set_line_reader(answer_yes);
    EXPECT_EQ(display_msg(1, 0, 0), 0);
    EXPECT_THAT(gui.rec().printed, HasSubstr("more\n"));
    EXPECT_EQ(msg(2).m_flags, OLD | UPDATE) << "shown and undeleted";
}

// The result is 0 as for a message that was shown, so the record's untouched status is what tells
// the two apart.
TEST_F(Display, NoWindowLeftShowsNothing) {
    gui.rec().msg_frames_available = false;
    EXPECT_EQ(display_msg(0, 0, 0), 0);
    EXPECT_EQ(gui.rec().printed, "");
    EXPECT_EQ(msg(1).m_flags, UNREAD | ARRIVED) << "not shown, still unread";
}

// The function named no is tied to the display operation, and its thwart makes display_msg return
// a negative value before the message is marked read.
TEST_F(Display, AnInterposerCanRefuse) {
    const strvec body = {"thwart"};
    size_t i = 0;
    int count = 0;
    ASSERT_EQ(load_functions(
                  "no", "}", "test",
                  [&]() -> std::optional<std::string> {
                      if (i >= body.size()) return std::nullopt;
                      return body[i++];
                  },
                  count),
              0);
    ASSERT_EQ(cmd_line("interpose -op display no", nullptr), 0);
    OperationHookSeams& ops = operation_hook_seams();
    // ops refers to shared seams. The lambdas capture nothing and look up the current folder at
    // each call, so they hold no reference to locals of this test.
    ops.msg_count = [] { return current_folder().mf_group.msg_cnt; };
    ops.current = [] { return current_folder().mf_group.mg_current; };
    ops.set_current = [](int i) { current_folder().mf_group.mg_current = i; };
    EXPECT_LT(display_msg(0, 0, 0), 0);
    EXPECT_EQ(msg(1).m_flags, UNREAD | ARRIVED);
}

}  // namespace
