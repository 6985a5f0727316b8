/*
 * Fabricated folders are listed through command lines here, and the printed text is compared with
 * the message numbers expected. The fixture cuts every summary down to its numbered prefix, and
 * listed() folds the printed lines into ranges and appends any failing status. Screen position and
 * current message live in the folder between commands, so within a test an expected range often
 * depends on the lines run before it. Where ranges are not enough, tests read the recorder
 * directly, call the command function with a message set, or look into the folder's messages.
 */
#include "msgs/cmds/headers_cmd.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "term/key_script.h"
#include "msgs/folder_fixture.h"
#include "msgs/mbox_fixture.h"
#include "msgs/folder/msg_group.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/help_file.h"
#include "shell/var_assign.h"

namespace {

class HeadersCmd : public ::testing::Test {
protected:
    void SetUp() override {
        register_headers_commands();
        ASSERT_EQ(set_var("summary_fmt", "=", ""), 0);  // the prefix alone
    }

    // Runs `line` and gives the message numbers it listed, "first-last" for
    // a run of consecutive ones, and the status.
    std::string listed(const std::string& line, msg_group* group = nullptr) {
        // The recorder accumulates, so old output is dropped first. What this command prints stays
        // there afterwards, and a test may still search it once listed() has returned.
        gui_.rec().printed.clear();
        const int status = cmd_line(line, group);
        std::istringstream in(gui_.rec().printed);
        std::string out;
        int first = -1, last = -1;
        // Closes the run first..last. A negative first means that no run is open, so output
        // without lines gives an empty string and no stray comma.
        auto flush = [&] {
            if (first < 0) return;
            if (!out.empty()) out += ',';
            out += first == last ? std::to_string(first)
                                 : std::to_string(first) + "-" + std::to_string(last);
        };
        for (std::string l; std::getline(in, l);) {
            // std::stoi skips the padding, stops after the number and throws if there is none, so
            // whatever summary_fmt a test sets, each line must still begin with the number.
            const int n = std::stoi(l);
            if (first >= 0 && n == last + 1) {
                last = n;
                continue;
            }
            flush();
            first = last = n;
        }
        // The loop writes a run only when the next one begins, so the last run is still open here.
        flush();
        return status == 0 ? out : out + " status " + std::to_string(status);
    }

    GuiFake gui_;
};

TEST_F(HeadersCmd, ScreenfulsForwardAndBack) {
    fake_folder(40, 1);
    struct Step {
        const char* line;
        const char* want;
    };
    // A screen holds 18 messages, so the last full one of 40 starts at 40 - 18 + 1 = 23. The
    // second "z" would start at 37 and is held at 23; going back, 23 - 18 gives 5, and the next
    // step stops at 1. The steps build on each other and cannot be reordered.
    const Step steps[] = {
        {"headers", "1-18"},     {"z", "19-36"},         {"z", "23-40"},
        {"z-", "5-22"},          {"z-", "1-18"},         {"headers +", "19-36"},
        {"headers -", "1-18"},   {"headers $", "23-40"}, {"headers 10", "10-27"},
        {"headers 30", "23-40"}, {"h ^", "1-18"},        {"z+", "19-36"},
    };
    for (const Step& s : steps) EXPECT_EQ(listed(s.line), s.want) << s.line;
}

// The listing goes through the pager: "q" at its pause ends the listing.
TEST_F(HeadersCmd, QuittingThePagerEndsTheListing) {
    fake_folder(30, 1);
    ASSERT_EQ(set_var("pager", "=", "internal"), 0);
    ASSERT_EQ(set_var("crt", "=", "4"), 0);
    KeyScript keys("q");
    ScriptedInput input(keys);
    gui_.rec().printed.clear();
    EXPECT_EQ(cmd_line("headers", nullptr), 0);
    const std::string& out = gui_.rec().printed;
    // The padding and the "N" tie the match to a message's own row, so a digit elsewhere in the
    // output cannot satisfy it. Quitting still counts as success: the status above is 0.
    EXPECT_NE(out.find("   3  N"), std::string::npos) << out;
    EXPECT_EQ(out.find("   4  N"), std::string::npos) << out;
}

TEST_F(HeadersCmd, EveryCommandHasAHelpTopic) {
    const std::optional<HelpText> help =
        load_help_file(std::string(OV_TEST_DATA_DIR) + "/../../lib/command.hlp");
    ASSERT_TRUE(help);
    const strvec names = collect_command_names();
    // A lower bound, so that the loop below cannot pass merely because few or no names were
    // collected.
    EXPECT_GE(names.size(), 16u);
    for (const std::string& name : names)
        EXPECT_NE(find_help_topic(*help, name), nullptr) << "no help topic for " << name;
    for (const char* synonym : {"h", "H"})
        EXPECT_NE(find_help_topic(*help, synonym), nullptr) << synonym;
}

TEST_F(HeadersCmd, SmallFoldersAndScreenSizes) {
    fake_folder(5, 3);
    EXPECT_EQ(listed("z"), "1-5");
    EXPECT_EQ(listed("headers"), "1-5");
    ASSERT_EQ(set_var("screen", "=", "2"), 0);
    EXPECT_EQ(listed("headers 1"), "1-2");
    EXPECT_EQ(listed("z"), "3-4");
    // The last screen is kept full: with two lines and five messages it starts at 5 - 2 + 1 = 4,
    // not at 5, where "z" would have gone on.
    EXPECT_EQ(listed("headers $"), "4-5");
}

TEST_F(HeadersCmd, TheCurrentMessagesScreenful) {
    msg_folder& f = fake_folder(40, 1);
    EXPECT_EQ(listed("headers"), "1-18");
    // mg_current counts from 0 while the listing counts from 1, so 9 is message 10, which is
    // inside 1-18 and leaves the screen where it is. Later, 29 is message 30, whose screen is
    // pulled back to 23, and 19 is message 20, which lies before 23 and starts a new screen.
    f.mf_group.mg_current = 9;
    EXPECT_EQ(listed("headers"), "1-18") << "the current message is on the screen";
    f.mf_group.mg_current = 29;
    EXPECT_EQ(listed("headers"), "23-40") << "the screen ends with the last message";
    f.mf_group.mg_current = 19;
    EXPECT_EQ(listed("H"), "20-37") << "before the screen: from the current message";
    f.mf_group.mg_current = 2;
    EXPECT_EQ(listed("H"), "3-20");
}

TEST_F(HeadersCmd, DeletedMessagesAndShowDeleted) {
    msg_folder& f = fake_folder(25, 1);
    for (int i : {10, 11, 12}) f.mf_msgs[static_cast<size_t>(i)].m_flags |= DELETED;
    // Indexes 10 to 12 are messages 11-13. Skipped messages do not use up the screen: ten before
    // the gap and eight after it make 18. "H" lists them regardless, as "h" does once show_deleted
    // is set.
    EXPECT_EQ(listed("h"), "1-10,14-21");
    EXPECT_EQ(listed("H 1"), "1-18");
    EXPECT_EQ(listed("h $"), "5-10,14-25") << "counted back to a full screen";
    ASSERT_EQ(set_var("show_deleted"), 0);
    EXPECT_EQ(listed("h 1"), "1-18");
}

TEST_F(HeadersCmd, ListedMessagesGoToTheSet) {
    fake_folder(30, 1);
    msg_group g;
    ASSERT_TRUE(msg_group_init(g, 30));
    EXPECT_EQ(listed("headers 5", &g), "5-22");
    EXPECT_EQ(members(g), "5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22");
}

TEST_F(HeadersCmd, BadNumbersAreRefused) {
    fake_folder(5, 1);
    // With five messages, 0 and 9 fall on either side of the valid range. Nothing is listed, so
    // only the status part of the string remains.
    EXPECT_EQ(listed("headers 0"), " status -1");
    EXPECT_EQ(listed("headers 9"), " status -1");
    EXPECT_NE(reported(gui_).find(catalogue_text(26806, "9")), std::string::npos) << reported(gui_);
}

TEST_F(HeadersCmd, EmptyFolderListsNothing) {
    fake_folder(0, 0);
    EXPECT_EQ(listed("headers"), "");
    EXPECT_EQ(listed(":a"), "");
}

TEST_F(HeadersCmd, Selections) {
    msg_folder& f = fake_folder(8, 1);
    // Each message stands for one state. Message 7 counts as new through ARRIVED although it is
    // OLD, message 4 is unread but not new, and message 8 has no flags, only a priority, so ":m"
    // finds it and ":a" leaves it out.
    const uint32_t flags[] = {UNREAD,        DELETED,     OLD,           UNREAD | OLD,
                              REPLIED | OLD, SAVED | OLD, ARRIVED | OLD, 0};
    for (int i = 0; i < 8; ++i) f.mf_msgs[static_cast<size_t>(i)].m_flags = flags[i];
    f.mf_msgs[7].m_pri = 1;
    struct Case {
        const char* line;
        const char* want;
    };
    // Several letters select the union: ":dn" is 2 together with 1 and 7. One unknown letter
    // refuses the whole selection, so ":dx" lists nothing even though "d" is valid.
    const Case cases[] = {
        {":d", "2"},
        {":n", "1,7"},
        {"headers :dn", "1-2,7"},
        {":o", "3-7"},
        {":u", "1,4"},
        {":r", "5"},
        {":s", "6"},
        {":m", "8"},
        {":a", "1-7"},
        {"headers -H:rs", "5-6"},
        {"headers :x", " status -1"},
        {"headers :dx", " status -1"},
    };
    for (const Case& c : cases) EXPECT_EQ(listed(c.line), c.want) << c.line;
    EXPECT_NE(reported(gui_).find(catalogue_text(24045, 'x')), std::string::npos) << reported(gui_);
}

TEST_F(HeadersCmd, SelectionsOfAPipedSet) {
    msg_folder& f = fake_folder(6, 1);
    for (int i : {1, 3, 5}) f.mf_msgs[static_cast<size_t>(i)].m_flags |= DELETED;
    msg_group g;
    ASSERT_TRUE(msg_group_init(g, 6));
    // The set holds messages 1-4 and the deleted ones are 2, 4 and 6, so ":d" must narrow the set
    // to 2 and 4 and not bring in 6 from the folder.
    for (int i : {0, 1, 2, 3}) ASSERT_TRUE(msg_group_add(g, i));
    // The command function is called directly, so the flag that says a set was piped in is raised
    // by hand, and lowered again before the checks.
    ov_engine().engine_flags |= EF_INPUT_PIPED;
    strvec argv{":d"};
    EXPECT_EQ(ov_headers(1, argv, &g), 0);
    ov_engine().engine_flags &= ~EF_INPUT_PIPED;
    EXPECT_EQ(members(g), "2 4");
    // A piped set given to headers lists its members.
    gui_.rec().printed.clear();
    // g still holds the 2 and 4 left by the first call, and these are the two rows expected below.
    ov_engine().engine_flags |= EF_INPUT_PIPED;
    strvec h{"headers"};
    EXPECT_EQ(ov_headers(1, h, &g), 0);
    ov_engine().engine_flags &= ~EF_INPUT_PIPED;
    EXPECT_EQ(gui_.rec().printed, "   2  *  \n   4  *  \n");
}

// The last screenful of a large folder reads the headers of that screenful
// only: no walk over the folder's messages touches the others.
TEST_F(HeadersCmd, LastScreenReadsOnlyItsMessages) {
    std::string text;
    text.reserve(100000 * 80);
    for (int i = 1; i <= 100000; ++i)
        text += mbox_sep() + "From: u" + std::to_string(i) + "@x\nSubject: s\n\nb\n";
    ScratchDir dir;
    msg_folder* f = open_folder_path(dir.write("big", text), true, nullptr);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->mf_group.msg_cnt, 100000);
    // %a needs the sender's address, so the listed messages must have their headers read; 100000 -
    // 18 + 1 = 99983 is the first of them.
    ASSERT_EQ(set_var("summary_fmt", "=", "%a"), 0);
    EXPECT_EQ(listed("headers $"), "99983-100000");
    int cached = 0;
    // A filled m_hcache shows that a message's header was read. Exactly 18 means that opening the
    // folder and finding the last screen read none beyond those listed.
    for (int i = 0; i < f->mf_group.msg_cnt; ++i)
        cached += f->mf_msgs[static_cast<size_t>(i)].m_hcache ? 1 : 0;
    EXPECT_EQ(cached, 18);
    EXPECT_NE(gui_.rec().printed.find("u100000@x"), std::string::npos);
}

}  // namespace
