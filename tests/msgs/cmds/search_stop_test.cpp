// A long body search under the task meter: it shows its progress, and a
// stop ends it with no selection, the folder as it was, and a word that it
// stopped (not the silence of a search that found nothing).
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

#include "msgs/cmds/folder_open.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/cmds/pick.h"
#include "msgs/folder_fixture.h"
#include "msgs/folder/msg_group.h"
#include "msgs/folder/msg_list.h"
#include "msgs/mbox_fixture.h"
#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "shell/task_meter.h"
#include "shell/var_effects.h"
#include "support/meter_calls.h"

namespace {

constexpr int message_count = 100000;

std::string big_mailbox() {
    std::string text;
    text.reserve(size_t{message_count} * 90);
    for (int i = 0; i < message_count; ++i) {
        text += "From a@example.org Mon Jan  1 00:00:00 2024\nSubject: number ";
        text += std::to_string(i);
        text += "\n\nplain body\n";
        if (i == message_count - 1) text += "needle\n";
        text += "\n";
    }
    return text;
}

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SearchStop, ABodySearchShowsProgressAndStops) {
    register_pick_commands();
    msgs_install();
    MboxTest box;
    msg_folder* f = box.open(big_mailbox());
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(current_folder().mf_group.msg_cnt, message_count);
    const std::string before = file_bytes(box.path());
    std::vector<uint32_t> flags;
    for (const msg_rec& m : current_folder().mf_msgs) flags.push_back(m.m_flags);
    const int current = current_folder().mf_group.mg_current;

    var_words().intr_level = 0;
    int updates = 0;
    std::string last_text;
    MeterCalls h;
    h.show = [&](const TaskMeterRecord& r) {
        if (r.text) last_text = r.text;
    };
    h.poll = [&] { return ++updates == 3000 ? 1 : 0; };  // Stop, well before the end

    msg_group g;
    ASSERT_TRUE(msg_group_init(g, message_count));
    EXPECT_EQ(cmd_line("pick -B needle", &g), -1);
    EXPECT_EQ(msg_group_count(g), 0);
    EXPECT_EQ(updates, 3000);
    EXPECT_NE(last_text.find('%'), std::string::npos) << last_text;
    const std::string said = reported(box.gui());
    EXPECT_NE(said.find("the search stopped at message "), std::string::npos) << said;
    EXPECT_EQ(task_meter_depth(), 0U);

    // Nothing about the folder changed.
    EXPECT_EQ(current_folder().mf_group.mg_current, current);
    for (size_t i = 0; i < flags.size(); ++i) ASSERT_EQ(current_folder().mf_msgs[i].m_flags, flags[i]) << i;
    EXPECT_EQ(file_bytes(box.path()), before);

    // The interrupt key (SIGINT) in the middle of the search stops it the
    // same way.
    int shows = 0;
    h.poll = [] { return 0; };
    h.show = [&](const TaskMeterRecord&) {
        if (++shows == 2000) std::raise(SIGINT);
    };
    ASSERT_TRUE(msg_group_init(g, message_count));
    EXPECT_EQ(cmd_line("pick -B needle", &g), -1);
    EXPECT_EQ(msg_group_count(g), 0);
    EXPECT_GE(shows, 2000);
    EXPECT_LT(shows, 2010);
    const std::string both = reported(box.gui());
    const size_t first = both.find("the search stopped at message ");
    ASSERT_NE(first, std::string::npos) << both;
    EXPECT_NE(both.find("the search stopped at message ", first + 1), std::string::npos) << both;
    EXPECT_EQ(file_bytes(box.path()), before);
    h.show = nullptr;

    // Without a stop the same search finds the one message.
    h.poll = [] { return 0; };
    ASSERT_TRUE(msg_group_init(g, message_count));
    EXPECT_EQ(cmd_line("pick -B needle", &g), 0);
    EXPECT_EQ(msg_group_count(g), 1);
    EXPECT_TRUE(msg_group_test(g, message_count - 1));
}

}  // namespace
