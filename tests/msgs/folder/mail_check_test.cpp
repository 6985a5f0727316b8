/*
 * Exercises the check for new mail on real mailbox files in a scratch directory. A test writes a
 * file, opens it as a folder, changes it as another program would, and then calls check_new_mail
 * or load_new_mail, looking at the result, the folder's records and the text shown to the user.
 * Mail appended at the old end is loaded on top of what is there, while other changes make the
 * folder be read afresh with message status carried over by message id. The system mailbox is also
 * watched while another folder is current.
 */
#include "msgs/folder/mail_check.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "msgs/folder_fixture.h"
#include "msgs/cmds/folder_open.h"
#include "msgs/folder/folder_state.h"
#include "shell/init.h"
#include "shell/paths.h"
#include "shell/var_assign.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

using namespace std::chrono_literals;

// The blank line at the end lets messages be joined directly, since a separator line follows an
// empty line. The number appears in every part, and for one-digit numbers all messages have the
// same length.
std::string message(int i) {
    return "From sender" + std::to_string(i) + "@example.com Mon Jan  1 09:00:00 2024\n" +
           "From: person" + std::to_string(i) + "@example.com\nSubject: message " + std::to_string(i) +
           "\nMessage-Id: <" + std::to_string(i) + "@test>\n\nBody " + std::to_string(i) + ".\n\n";
}

// Both ends are included, so mbox_of(2, 4) holds three messages; a first above last gives an empty
// text.
std::string mbox_of(int first, int last) {
    std::string out;
    for (int i = first; i <= last; ++i) out += message(i);
    return out;
}

void append(const std::string& path, const std::string& text) {
    // Without O_CREAT the file has to exist already, so a wrong path fails here instead of making
    // a new file.
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
}

// Rewrites the file in place (same inode), after a pause so that the time
// of the change differs.
void overwrite(const std::string& path, const std::string& text) {
    std::this_thread::sleep_for(5ms);
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
}

std::vector<std::string> ids(const msg_folder& f) {
    std::vector<std::string> out;
    for (int i = 0; i < f.mf_group.msg_cnt; ++i) out.push_back(f.mf_msgs[static_cast<size_t>(i)].m_msgid);
    return out;
}

class MailCheck : public testing::Test {
protected:
    msg_folder& open(const std::string& path) {
        msg_folder* f = open_folder_path(path, false, nullptr);
        EXPECT_NE(f, nullptr);
        // A reference has to be returned even when the open failed. The failure is already
        // recorded, and the current folder stands in so that the test can run on.
        return f ? *f : current_folder();
    }
    GuiFake gui;
    ScratchDir dir;
};

TEST_F(MailCheck, AppendedMailIsLoadedAndReported) {
    const std::string box = dir.write("box", mbox_of(1, 3));
    msg_folder& f = open(box);
    EXPECT_EQ(clean_value(check_new_mail()), 0);
    append(box, message(4) + message(5));
    // 1 means that mail came into the current folder; 0 means nothing new, and -1 is used for the
    // system mailbox further below.
    EXPECT_EQ(clean_value(check_new_mail()), 1);
    ASSERT_EQ(f.mf_group.msg_cnt, 5);
    // Messages are indexed from 0 here, so the two new ones are 3 and 4, while newest_msg counts
    // from 1 and is 5.
    for (int i = 0; i < 5; ++i) EXPECT_EQ((f.mf_msgs[static_cast<size_t>(i)].m_flags & ARRIVED) != 0, i >= 3);
    EXPECT_EQ(f.newest_msg, 5);
    EXPECT_TRUE(f.mf_flags & MF_NEW_MAIL);
    const std::string report =
        catalogue_text(24362, abbrev_path(box).c_str()) + catalogue_text(24363, 4, 5);
    // The report gives the range of new messages, 4 to 5, after the shortened path of the folder.
    EXPECT_NE(reported(gui).find(report), std::string::npos) << reported(gui);
    // Once accounted for, nothing more.
    EXPECT_EQ(clean_value(check_new_mail()), 0);
    EXPECT_EQ(f.mf_group.msg_cnt, 5);
}

TEST_F(MailCheck, QuietNewmailLoadsWithoutAWord) {
    ASSERT_EQ(set_var("quiet", "=", "startup, newmail"), 0);
    const std::string box = dir.write("box", mbox_of(1, 2));
    msg_folder& f = open(box);
    append(box, message(3));
    // Drops what opening the folder printed, so that the comparison below sees the check alone.
    gui.rec().printed.clear();
    EXPECT_EQ(clean_value(check_new_mail()), 1);
    EXPECT_EQ(f.mf_group.msg_cnt, 3);
    EXPECT_EQ(f.newest_msg, 3);
    EXPECT_EQ(reported(gui), "");
}

// Whatever changed the file other than by appending messages, it is read
// again from its start and the messages keep the status given them.
TEST_F(MailCheck, AFileThatNoLongerHoldsWhatWasLoadedIsReadAgain) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> change;
        std::vector<std::string> ids;
    };
    const std::vector<Case> cases = {
        {"shrunk by a removal", [](const std::string& p) { overwrite(p, mbox_of(2, 4)); },
         {"<2@test>", "<3@test>", "<4@test>"}},
        {"same size, other text",
         [](const std::string& p) {
             std::string t = mbox_of(1, 4);
             // Six characters replace six, so the size stays the same and cannot reveal the
             // change.
             t.replace(t.find("Body 1"), 6, "BODY 1");
             overwrite(p, t);
         },
         {"<1@test>", "<2@test>", "<3@test>", "<4@test>"}},
        {"same size, other text, times put back",
         [](const std::string& p) {
             struct stat st {};
             ASSERT_EQ(stat(p.c_str(), &st), 0);
             std::string t = mbox_of(1, 4);
             t.replace(t.find("Body 2"), 6, "BODY 2");
             overwrite(p, t);
             const struct timespec times[2] = {st.st_atim, st.st_mtim};
             // Puts the access and modification times back as well, so size and modification time
             // both match the loaded state. The inode's change time cannot be set this way and
             // still moves.
             ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
         },
         {"<1@test>", "<2@test>", "<3@test>", "<4@test>"}},
        {"grown, but not at the old end",
         [](const std::string& p) { overwrite(p, message(9) + mbox_of(1, 4) + "\n"); },
         {"<9@test>", "<1@test>", "<2@test>", "<3@test>", "<4@test>"}},
        {"replaced by a rename",
         [](const std::string& p) {
             // The new file has another inode, and its first four messages equal the loaded ones.
             // A descriptor kept from before would still refer to the old file and never see
             // message 5.
             const std::string other = p + ".new";
             const int fd = ::open(other.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
             const std::string t = mbox_of(1, 5);
             ASSERT_EQ(write(fd, t.data(), t.size()), static_cast<ssize_t>(t.size()));
             close(fd);
             ASSERT_EQ(rename(other.c_str(), p.c_str()), 0);
         },
         {"<1@test>", "<2@test>", "<3@test>", "<4@test>", "<5@test>"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new name for every case, so that no case meets a folder opened by an earlier one.
        const std::string box = dir.write("box" + std::to_string(++n), mbox_of(1, 4));
        msg_folder& f = open(box);
        f.mf_msgs[2].m_flags |= DELETED | UPDATE;  // <3@test>
        f.mf_msgs[3].m_flags &= ~UNREAD;           // <4@test>
        // Index 3 is <4@test>, a message that survives in every case, though not at the same
        // index.
        f.mf_group.mg_current = 3;
        f.mf_flags |= MF_NEEDS_UPDATE;
        c.change(box);
        gui.rec().printed.clear();
        EXPECT_TRUE(clean_value(load_new_mail(false)));
        EXPECT_NE(reported(gui).find(catalogue_text(24360, abbrev_path(box).c_str())), std::string::npos);
        EXPECT_EQ(ids(f), c.ids);
        for (int i = 0; i < f.mf_group.msg_cnt; ++i) {
            const msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
            // Status has to follow the message id and not the position: with <9@test> put in
            // front, <3@test> moves from index 2 to 3 and must still be the deleted one.
            EXPECT_EQ((m.m_flags & DELETED) != 0, m.m_msgid == "<3@test>") << m.m_msgid;
            EXPECT_EQ((m.m_flags & UNREAD) == 0, m.m_msgid == "<4@test>") << m.m_msgid;
        }
        // The current message is found again by id too: its index becomes 2 after the removal and
        // 4 when a message was put in front.
        EXPECT_EQ(f.mf_msgs[static_cast<size_t>(f.mf_group.mg_current)].m_msgid, "<4@test>");
        // The deletion mark has not been written to the file yet, so the pending update has to
        // outlive the reload.
        EXPECT_TRUE(f.mf_flags & MF_NEEDS_UPDATE);
        EXPECT_FALSE(f.mf_flags & MF_LOAD_ERRORS);
        // The reloaded folder continues like any other.
        append(box, message(7));
        EXPECT_TRUE(clean_value(load_new_mail(false)));
        EXPECT_EQ(ids(f).back(), "<7@test>");
    }
}

// In a delimited folder a delimiter line after a message left open closes
// it: that is no new message, and the folder is read again.
TEST_F(MailCheck, DelimiterAfterAnOpenMessageClosesIt) {
    const std::string sep = "\1\1\1\1\n";
    // The second message has no delimiter after it, which leaves it open at the end of the file.
    const std::string box = dir.write("box", sep + "Subject: one\n\nfirst\n" + sep + sep + "Subject: two\n\nsecond\n");
    msg_folder& f = open(box);
    ASSERT_EQ(f.mf_type, FK_DELIMITED);
    ASSERT_EQ(f.mf_group.msg_cnt, 2);
    // The first delimiter closes message two and the second begins message three. Taking the first
    // for a start would misplace the boundaries, so the file is read again.
    append(box, sep + sep + "Subject: three\n\nthird\n" + sep);
    // The messages carry no dates: the load says so in the check's result,
    // not on the screen.
    MailValue<bool> first = load_new_mail(false);
    ASSERT_TRUE(first.ok());
    EXPECT_TRUE(first.value());
    EXPECT_NE(first.result().text().find(catalogue_text(24001, 3)), std::string::npos);
    EXPECT_EQ(reported(gui).find(catalogue_text(24001, 3)), std::string::npos);
    ASSERT_EQ(f.mf_group.msg_cnt, 3);
    EXPECT_NE(reported(gui).find(catalogue_text(24360, abbrev_path(box).c_str())), std::string::npos);
    // Closed now, so a delimiter after the last message begins new mail.
    append(box, sep + "Subject: four\n\nfourth\n" + sep);
    gui.rec().printed.clear();
    MailValue<bool> second = load_new_mail(false);
    ASSERT_TRUE(second.ok());
    EXPECT_TRUE(second.value());
    EXPECT_EQ(second.result().text(), catalogue_text(24001, 4));
    EXPECT_EQ(f.mf_group.msg_cnt, 4);
    // Message three ended with its delimiter, so this append starts at a clean boundary and the
    // report of a re-read must not appear.
    EXPECT_EQ(reported(gui).find(catalogue_text(24360, abbrev_path(box).c_str())), std::string::npos);
}

// Mail for the system mailbox while another folder is current: that is
// noted for the mailbox, and the check says so.
TEST_F(MailCheck, SpoolMailWhileAnotherFolderIsCurrent) {
    const std::string spool = dir.write("spool", mbox_of(1, 2));
    // Names the file as the system mailbox before it is opened. Opening the other folder
    // afterwards makes that one current, while the state of the mailbox stays in spool_folder.
    init_state().mailbox_path = spool;
    msg_folder* s = open_folder_path(spool, false, nullptr);
    ASSERT_NE(s, nullptr);
    const std::string box = dir.write("box", mbox_of(5, 6));
    (void)open(box);
    EXPECT_EQ(clean_value(check_new_mail()), 0);
    append(spool, message(3));
    EXPECT_EQ(clean_value(check_new_mail()), -1);
    EXPECT_TRUE(folder_state().spool_folder.mf_flags & MF_NEW_MAIL);
    EXPECT_NE(reported(gui).find(catalogue_text(24367)), std::string::npos);
    // The mail has been noted by the check before, so it is not announced a second time.
    EXPECT_EQ(clean_value(check_new_mail()), 0);
}

TEST_F(MailCheck, SpoolDisplayName) {
    init_state().login_name = "ann";
    EXPECT_EQ(spool_display_name(), catalogue_text(24211));
    ASSERT_EQ(set_var("mailbox_name", "=", "%n's 100%% box"), 0);
    // "%n" becomes the login name and "%%" a single percent sign, so "%n's 100%% box" reads "ann's
    // 100% box". With the variable unset, the catalogue text above is used.
    EXPECT_EQ(spool_display_name(), "ann's 100% box");
}

}  // namespace
