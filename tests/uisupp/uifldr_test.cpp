// The folder list: names, sorting, folders of the same base name told
// apart by their directories, and long names cut in the list.
#include "uisupp/uifldr.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "msgs/cmds/folder_open.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "shell/var_cmds.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

const char* const one = "From a@example.org Mon Jan  1 00:00:00 2024\nSubject: x\n\nbody\n";

std::string texts(const FolderList& l) {
    std::string out;
    for (const FolderListEntry& e : l.entries) out += "[" + e.list_text + "]";
    return out;
}

TEST(FolderList, SameBaseNamesShowTheirDirectories) {
    GuiFake gui;
    register_variable_commands();
    msgs_install();
    ScratchDir d;
    ASSERT_EQ(::mkdir((d.path() + "/work").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((d.path() + "/mail").c_str(), 0700), 0);
    const std::string long_name(50, 'x');
    msg_folder* a = open_folder_path(d.write("mail/inbox", one), true, nullptr);
    ASSERT_NE(a, nullptr);
    msg_folder* b = open_folder_path(d.write("work/inbox", one), true, nullptr);
    ASSERT_NE(b, nullptr);
    msg_folder* c = open_folder_path(d.write("work/" + long_name, one), true, nullptr);
    ASSERT_NE(c, nullptr);
    FolderList l;
    const uint16_t v = uifldr_build(l);
    EXPECT_EQ(v, 124);
    ASSERT_EQ(l.entries.size(), 3U);
    EXPECT_EQ(l.entries[0].display_name, "inbox (" + d.path() + "/mail)");
    EXPECT_EQ(l.entries[1].display_name, "inbox (" + d.path() + "/work)");
    EXPECT_TRUE(l.entries[0].flags & FLDR_QUALIFIED);
    EXPECT_EQ(l.entries[2].display_name, long_name);
    EXPECT_EQ(l.entries[2].list_text, std::string(40, 'x'));
    EXPECT_EQ(uifldr_position_of(l, *c), 2);
    // Once one of them is gone the other is plain again.
    uifldr_remove(l, *a);
    EXPECT_EQ(uifldr_refresh(l), 125);
    EXPECT_EQ(texts(l), "[inbox][" + std::string(40, 'x') + "]");
    EXPECT_FALSE(l.entries[0].flags & FLDR_QUALIFIED);
    EXPECT_EQ(uifldr_refresh(l), 125);  // nothing changed: the same version
}

// Dropping an entry frees the messages only of a current slot that was
// closed; an open current folder keeps every message, so that a later
// write-back has them all.
TEST(FolderList, RemovingAnEntryFreesOnlyAClosedCurrentFolder) {
    GuiFake gui;
    register_variable_commands();
    msgs_install();
    ScratchDir d;
    const std::string two = std::string(one) + "\n" + one;
    msg_folder* a = open_folder_path(d.write("a", one), true, nullptr);
    ASSERT_NE(a, nullptr);
    msg_folder* b = open_folder_path(d.write("b", two), true, nullptr);
    ASSERT_NE(b, nullptr);
    folder_state().current_folder = b;
    ASSERT_EQ(b->mf_group.msg_cnt, 2);
    FolderList l;
    (void)uifldr_build(l);

    uifldr_remove(l, *a);
    EXPECT_EQ(b->mf_group.msg_cnt, 2);
    EXPECT_EQ(b->mf_msgs.size(), 3U);
    EXPECT_EQ(l.entries.size(), 1U);

    // The slot closed with its records still there: they are given up.
    b->mf_flags &= ~MF_IN_USE;
    uifldr_remove(l, *b);
    EXPECT_EQ(b->mf_group.msg_cnt, 0);
    EXPECT_EQ(b->mf_group.mg_current, -1);
    EXPECT_EQ(b->mf_msgs.size(), 1U);
    EXPECT_TRUE(l.entries.empty());
    EXPECT_EQ(uifldr_position_of(l, *b), -1);
}

}  // namespace
