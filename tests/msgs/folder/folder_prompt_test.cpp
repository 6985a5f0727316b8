/*
 * Expands prompt and title formats against folders built for the purpose and compares the text.
 * Flags are written straight into the message records before formatting, so the expected counts
 * must come from those records at call time. Both tests first set the interactive flag in the
 * shared engine state, because the folder name is shown only under it.
 */
#include "msgs/folder/folder_prompt.h"

#include <gtest/gtest.h>

#include <string>

#include "msgs/folder_fixture.h"
#include "msgs/folder/folder_state.h"
#include "shell/engine_state.h"
#include "shell/var_assign.h"
#include "support/gui_fake.h"

namespace {

TEST(FolderPrompt, Formats) {
    GuiFake gui;
    ov_engine().engine_flags |= EF_INTERACTIVE;
    ASSERT_EQ(set_var("greeting", "=", "hi there"), 0);
    struct Case {
        const char* format;
        const char* path;
        const char* expect;
    };
    const std::string ro = catalogue_text(23917);
    // In %%%Q% the first pair gives one percent sign, the unknown Q loses its own, and the lone
    // last one stays. A tab fills to the next multiple of eight columns, so ab gets six spaces and
    // abcdefgh eight; a newline restarts the column.
    const Case cases[] = {
        {"Msg %m of %t: ", "/mail/box", "Msg 5 of 12: "},
        {"%n new %u unread %d deleted", "/mail/box", "2 new 3 unread 1 deleted"},
        {"%F|%f", "/mail/sub/box", "/mail/sub/box|box"},
        {"%f", "/mail/sub/", "/mail/sub/"},
        {"%%%Q%", "/mail/box", "%Q%"},
        {"ab\tc", "/mail/box", "ab      c"},
        {"abcdefgh\tc", "/mail/box", "abcdefgh        c"},
        {"x\ny\tz", "/mail/box", "x\ny       z"},
        {"\\%m", "/mail/box", "%m"},
        {"[%$greeting]", "/mail/box", "[hi there]"},
        {"[%${greeting}.]", "/mail/box", "[hi there.]"},
        {"event !", "/mail/box", "event 1"},
    };
    msg_folder& f = fake_folder(12, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        f.mf_name = c.path;
        for (int i : {0, 1, 2}) f.mf_msgs[static_cast<size_t>(i)].m_flags = OLD | (i == 2 ? uint32_t{DELETED} : 0u);
        // Messages 4 to 12 are unread; 3 of them stay unread, the rest read.
        for (int i = 6; i < 12; ++i) f.mf_msgs[static_cast<size_t>(i)].m_flags = OLD;
        // new: not OLD and not deleted (messages 4 and 5 read but new).
        f.mf_msgs[3].m_flags = 0;
        f.mf_msgs[4].m_flags = 0;
        // OLD keeps these three out of the new count, so the totals are 2 new, 3 unread and 1
        // deleted.
        f.mf_msgs[5].m_flags = UNREAD | OLD;
        f.mf_msgs[6].m_flags = UNREAD | OLD;
        f.mf_msgs[7].m_flags = UNREAD | OLD;
        EXPECT_EQ(format_folder_prompt(f, c.format), c.expect);
    }
    msg_folder& readonly = fake_folder(0, 0, "/mail/ro");
    readonly.mf_flags |= MF_READONLY;
    EXPECT_EQ(format_folder_prompt(readonly, "%m %f"), "0 ro" + ro);
    // Outside an interactive shell the name is not shown.
    ov_engine().engine_flags &= ~EF_INTERACTIVE;
    EXPECT_EQ(format_folder_prompt(readonly, "%F"), catalogue_text(24212) + ro);
    // A date item takes its whole run of letters.
    EXPECT_EQ(format_folder_prompt(readonly, "%Y-%m").size(), std::string("2026-0").size());
}

TEST(FolderPrompt, TitleLine) {
    GuiFake gui;
    ov_engine().engine_flags |= EF_INTERACTIVE;
    msg_folder& first = fake_folder(1, 1, "/mail/one");
    msg_folder& second = fake_folder(3, 1, "/mail/three");
    second.mf_msgs[0].m_flags = DELETED;
    second.mf_flags |= MF_NEW_MAIL;
    const std::string current = format_folder_title(second);
    // Plus marks the current folder, here the one made last; minus marks the one before it.
    EXPECT_EQ(current.substr(0, 4), "[" + std::to_string(second.mf_slot) + "]+");
    // The flag was set behind the folder's back, so it is the title call that brought these counts
    // up to date.
    EXPECT_EQ(second.mf_deleted, 1);
    EXPECT_EQ(second.mf_unread, 2);
    EXPECT_FALSE(second.mf_flags & MF_NEW_MAIL);
    EXPECT_EQ(format_folder_title(first).substr(0, 4), "[" + std::to_string(first.mf_slot) + "]-");
    ASSERT_EQ(set_var("folder_title", "=", "%f has %t"), 0);
    EXPECT_EQ(format_folder_title(second).substr(5), "three has 3");
}

}  // namespace
