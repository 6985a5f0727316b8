// The front end's notices of a folder: what a window needs to keep its list
// of messages right without reading the folder again, told once per
// command: the folder opened or closed, the messages new mail added (from
// the right first number), exactly the messages a command changed, and a
// re-sort.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "msgs/cmds/folder_cmd.h"
#include "msgs/cmds/folder_cmds.h"
#include "msgs/cmds/display_cmds.h"
#include "msgs/cmds/edit_pipe.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/cmds/save_cmds.h"
#include "msgs/cmds/sort.h"
#include "msgs/cmds/status_cmds.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/mail_check.h"
#include "msgs/folder/msg_flags.h"
#include "msgs/folder/msg_list.h"
#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "shell/init.h"
#include "shell/paths.h"
#include "shell/var_assign.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

std::string message(const std::string& id, const std::string& subject) {
    return "From sender@example.com Mon Jan  1 09:00:00 2024\nFrom: sender@example.com\n"
           "Subject: " +
           subject + "\nMessage-Id: <" + id + "@test>\n\nBody of " + id + ".\n\n";
}

// Five messages whose subjects sort in another order than they stand.
std::string five() {
    return message("a1", "echo") + message("a2", "delta") + message("a3", "charlie") +
           message("a4", "bravo") + message("a5", "alpha");
}

class FolderNotices : public testing::Test {
protected:
    void SetUp() override {
        msgs_install();
        register_msg_list_commands();
        register_folder_cmd_commands();
        register_folder_cmds();
        register_status_commands();
        register_msg_flags_commands();
        register_sort_commands();
        register_save_commands();
        register_edit_pipe_commands();
        register_display_commands();
        ov_engine().engine_flags |= EF_INTERACTIVE;
        mail_dir = dir.path() + "/Mail";
        ASSERT_EQ(mkdir(mail_dir.c_str(), 0700), 0);
        ASSERT_EQ(set_var("folder", "=", mail_dir), 0);
        init_state().mailbox_path = dir.path() + "/inbox";
        box = dir.write("box", five());
        ASSERT_EQ(cmd_line("folder -N " + box, nullptr), 0) << said();
        gui.rec().calls.clear();
    }

    // The folder notices since the last look, each as its call's text.
    std::vector<std::string> notices() {
        std::vector<std::string> out;
        for (const GuiCall& c : gui.rec().calls)
            if (c.name == "folder_opened" || c.name == "folder_closed" || c.name == "new_msgs" ||
                c.name == "msg_range_changed" || c.name == "msgs_changed" ||
                c.name == "folder_resorted" || c.name == "update_folder")
                out.push_back(c.text());
        gui.rec().calls.clear();
        return out;
    }
    std::string said() {
        std::string all;
        for (const auto& b : gui.rec().boxes) all += b.text + "\n";
        return all;
    }
    std::string call(const std::string& name, const std::vector<std::string>& args) {
        return GuiCall{name, args}.text();
    }

    GuiFake gui;
    ScratchDir dir;
    std::string mail_dir;
    std::string box;
};

// Each is told once: a close, an open, an update that writes the folder
// back and reads it again (its messages renumbered: to the front end as
// good as opened afresh), and a change to another folder.
TEST_F(FolderNotices, OpenAndCloseAreToldOnce) {
    ASSERT_EQ(cmd_line("close", nullptr), 0) << said();
    EXPECT_EQ(notices(), std::vector<std::string>{call("folder_closed", {box})});
    ASSERT_EQ(cmd_line("folder -N " + box, nullptr), 0) << said();
    EXPECT_EQ(notices(), std::vector<std::string>{call("folder_opened", {box})});
    ASSERT_EQ(cmd_line("delete 1", nullptr), 0) << said();
    (void)notices();
    ASSERT_EQ(cmd_line("update", nullptr), 0) << said();
    EXPECT_EQ(current_folder().mf_group.msg_cnt, 4);
    EXPECT_EQ(notices(), std::vector<std::string>{call("folder_opened", {box})});
    const std::string other = dir.write("other", message("o1", "other"));
    ASSERT_EQ(cmd_line("folder -N " + other, nullptr), 0) << said();
    EXPECT_EQ(notices(), std::vector<std::string>{call("folder_opened", {other})});
}

// Numbers count from 0 in the notices: "delete 2 4" changes 1 and 3.  A
// run is told as a range, scattered messages as the set, a command that
// changes nothing (the message was deleted already) not at all.
TEST_F(FolderNotices, ACommandTellsExactlyTheMessagesItChanged) {
    struct Case {
        const char* line;
        std::vector<std::vector<std::string>> told;  // name, then the arguments after the folder
    };
    const Case cases[] = {
        {"pipe 1 3 'cat >/dev/null'", {{"msgs_changed", "0 2"}}},  // read now
        {"delete 2 4", {{"msgs_changed", "1 3"}}},
        {"delete 4", {}},
        {"undelete 2-4", {{"msgs_changed", "1 3"}}},
        {"type 2", {{"msg_range_changed", "1", "1"}}},  // read now
        {"type 2", {}},
        {"delete 3-4", {{"msg_range_changed", "2", "3"}}},
        {"flags +R 5", {{"msg_range_changed", "4", "4"}}},
        {"flags +R 5", {}},
        {"mark 1 5", {{"msgs_changed", "0 4"}}},
        {"preserve 1", {{"msg_range_changed", "0", "0"}}},
        {"hide 2", {{"msg_range_changed", "1", "1"}}},
        {"save 2 3 +saved", {{"msg_range_changed", "1", "2"}}},
        {"save 2 +saved", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(cmd_line(c.line, nullptr), 0) << said();
        std::vector<std::string> want;
        for (const std::vector<std::string>& t : c.told) {
            std::vector<std::string> args = {box};
            args.insert(args.end(), t.begin() + 1, t.end());
            want.push_back(call(t[0], args));
        }
        EXPECT_EQ(notices(), want);
    }
}

// Mail appended by another program is told as the messages from the first
// new one on: the folder held 5 (0 to 4), so the new ones begin at 5; then
// the folder is told counted again, for new mail.
TEST_F(FolderNotices, NewMailIsToldFromItsFirstNumber) {
    const std::string more = message("n1", "new one") + message("n2", "new two");
    {
        std::FILE* out = std::fopen(box.c_str(), "a");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(std::fwrite(more.data(), 1, more.size(), out), more.size());
        ASSERT_EQ(std::fclose(out), 0);
    }
    (void)check_new_mail();
    EXPECT_EQ(current_folder().mf_group.msg_cnt, 7);
    EXPECT_EQ(notices(), (std::vector<std::string>{call("new_msgs", {box, "5"}),
                                                   call("update_folder", {box, "0x6"})}));
    // Nothing more arrived: nothing is told.
    (void)check_new_mail();
    EXPECT_EQ(notices(), std::vector<std::string>{});
}

TEST_F(FolderNotices, MergedMessagesAreNewMessages) {
    const std::string other = dir.write("other", message("m1", "merged"));
    ASSERT_EQ(cmd_line("merge -N " + other, nullptr), 0) << said();
    EXPECT_EQ(notices(), (std::vector<std::string>{call("new_msgs", {box, "5"}),
                                                   call("update_folder", {box, "0x2"})}));
}

TEST_F(FolderNotices, ASortIsToldOnce) {
    ASSERT_EQ(cmd_line("sort s", nullptr), 0) << said();
    EXPECT_EQ(notices(), std::vector<std::string>{call("folder_resorted", {box})});
}

// The system mailbox is sorted as it opens (the variable sort): the front
// end is told of the folder opened, sorted, and of nothing before it.
TEST_F(FolderNotices, TheSortOfAnOpeningFolderIsPartOfTheOpen) {
    const std::string inbox = dir.write("inbox", five());
    init_state().mailbox_path = inbox;
    set_mailbox_path(inbox);
    ASSERT_EQ(set_var("sort", "=", "s"), 0);
    ASSERT_EQ(cmd_line("folder -N %", nullptr), 0) << said();
    // Sorted by subject: "alpha", the last in the file, comes first.
    EXPECT_NE(current_folder().mf_msgs[0].m_offset, 0);
    const std::vector<std::string> told = notices();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), call("folder_opened", {inbox}));
    for (const std::string& t : told) EXPECT_EQ(t.find("folder_resorted"), std::string::npos) << t;
}

}  // namespace
