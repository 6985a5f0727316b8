// The sending options of orvex-term given without an address: -s alone is
// a usage error (no mail is read in its place), a draft sent with -send
// takes its recipients from its headers, and mail -U sends an empty input
// only when a user at the terminal confirms it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/outside_tool.h"

namespace {

TEST(SendOptions, WithoutAnAddressNothingIsLostOrSentEmpty) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* input;
        int status;
        const char* output;  // in what the program wrote
        const char* queued;  // in the queue folder; null: nothing queued
    } cases[] = {
        {"-s alone", {"-s", "subject only"}, "a body\n", 2, "no recipient given", nullptr},
        {"draft sent", {"-draft", "draft.txt", "-send"}, "", 0, "", "X-Ov-Envelope-To: bob@example.org\n"},
        {"empty -U", {"-e", "mail -U bob@example.org"}, "", 1, "", nullptr},
        {"-U with text", {"-e", "mail -U bob@example.org"}, "some text\n", 0, "", "\n\nsome text\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir home;
        (void)home.write("rc", "set mail_queue=~/queue hostname=example.test\n");
        (void)home.write("draft.txt", "To: bob@example.org\nSubject: drafted\n\nThe draft's text.\n");
        std::vector<std::string> argv{"/usr/bin/env", "HOME=" + home.path(), "MAIL=" + home.path() + "/inbox",
                                      "PWD=" + home.path(), "/bin/sh", "-c", "cd \"$HOME\" && exec \"$@\"", "sh",
                                      std::string(OV_BIN_DIR) + "/orvex-term", "-n", "-I", home.path() + "/rc"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ToolRun run = run_tool(argv, c.input);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.output), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("No mail"), std::string::npos) << run.output;
        const std::string queue = ScratchDir::read(home.path() + "/queue");
        if (c.queued) {
            EXPECT_NE(queue.find(c.queued), std::string::npos) << queue;
        } else {
            EXPECT_EQ(queue, "");
        }
    }
}

}  // namespace
