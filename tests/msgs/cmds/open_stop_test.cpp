// An open of a large folder stopped part way: the folder holds the
// messages read before the stop, whole and in order, and reads as any
// folder does; its file is written back only when the user says so, and
// then with the messages the open never read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgs/cmds/folder_cmd.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/cmds/save_cmds.h"
#include "msgs/cmds/status_cmds.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder_fixture.h"
#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

constexpr int message_count = 100000;

std::string big_mailbox() {
    std::string text;
    text.reserve(size_t{message_count} * 90);
    for (int i = 0; i < message_count; ++i) {
        text += "From a@example.org Mon Jan  1 00:00:00 2024\nSubject: number ";
        text += std::to_string(i);
        text += "\nMessage-ID: <" + std::to_string(i) + "@big>\n\nplain body\n\n";
    }
    return text;
}

// The front end's table with the user's Stop pressed as the load first
// tells how far it got: the load then ends at its next look at the meter.
class StopAtFirstNotice {
public:
    StopAtFirstNotice() : table_(front_end()) {
        table_.folder_loading = [](msg_folder&, int) { ov_engine().engine_flags |= EF_STOP; };
        before_ = front_end_install(&table_);
    }
    ~StopAtFirstNotice() { (void)front_end_install(before_); }
    StopAtFirstNotice(const StopAtFirstNotice&) = delete;
    StopAtFirstNotice& operator=(const StopAtFirstNotice&) = delete;

private:
    FrontEnd table_;
    const FrontEnd* before_ = nullptr;
};

// Answers the question asked on the terminal with `answer`.
class LineAnswer {
public:
    explicit LineAnswer(const char* answer) {
        given = answer;
        before_ = msgout_set_line_reader([](const char*, std::string& line) {
            line = given;
            ++asked;
            return true;
        });
    }
    ~LineAnswer() { (void)msgout_set_line_reader(before_); }
    LineAnswer(const LineAnswer&) = delete;
    LineAnswer& operator=(const LineAnswer&) = delete;
    static inline const char* given = "";
    static inline int asked = 0;

private:
    line_reader_fn before_ = nullptr;
};

// The Message-IDs of a mailbox text, in order.
std::vector<std::string> ids_of(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = text.find("Message-ID: <"); at != std::string::npos; at = text.find("Message-ID: <", at + 1))
        out.push_back(text.substr(at + 13, text.find('>', at) - at - 13));
    return out;
}

TEST(OpenStop, AStoppedOpenKeepsWhatItReadAndLosesNoMail) {
    register_folder_cmd_commands();
    register_save_commands();
    register_status_commands();
    msgs_install();
    ov_engine().engine_flags |= EF_INTERACTIVE;
    const std::string text = big_mailbox();
    const std::vector<std::string> all = ids_of(text);
    ASSERT_EQ(all.size(), size_t{message_count});
    // Leaving it after a change asks whether to write it back: No leaves
    // the file as it was; Yes writes the change, and the messages the open
    // never read go along unchanged.
    const struct {
        const char* answer;
        bool written;
    } cases[] = {{"no", false}, {"yes", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        GuiFake gui;
        ScratchDir dir;
        const std::string box = dir.write("big", text);
        const std::string other = dir.write("other", "From b@example.org Mon Jan  1 00:00:00 2024\n\nx\n");
        {
            const StopAtFirstNotice stop;
            (void)cmd_line("folder " + box, nullptr);
        }
        ov_engine().engine_flags &= ~EF_STOP;
        msg_folder& f = current_folder();
        ASSERT_EQ(f.mf_name, box);
        const int count = f.mf_group.msg_cnt;
        ASSERT_GT(count, 0);
        ASSERT_LT(count, message_count);

        // Its last message is the last one read, whole.
        const std::string copied = dir.path() + "/copied";
        EXPECT_EQ(cmd_line("copy $ " + copied, nullptr), 0) << reported(gui);
        const std::string last = ScratchDir::read(copied);
        EXPECT_EQ(ids_of(last), std::vector<std::string>{std::to_string(count - 1) + "@big"});
        EXPECT_NE(last.find("\nplain body\n"), std::string::npos) << last;
        EXPECT_EQ(current_folder().mf_group.msg_cnt, count);

        EXPECT_EQ(cmd_line("delete 1", nullptr), 0) << reported(gui);
        LineAnswer::asked = 0;
        {
            const LineAnswer answer(c.answer);
            EXPECT_EQ(cmd_line("folder " + other, nullptr), 0) << reported(gui);
        }
        EXPECT_EQ(LineAnswer::asked, 1);
        EXPECT_EQ(current_folder().mf_name, other);
        const std::string now = ScratchDir::read(box);
        if (c.written) {
            EXPECT_EQ(ids_of(now), std::vector<std::string>(all.begin() + 1, all.end()));
        } else {
            EXPECT_EQ(now, text);
        }
        (void)cmd_line("close", nullptr);
    }
}

}  // namespace
