// orvex-term started by a POP user whose local in-box is empty or missing:
// the mail waiting on Dovecot is fetched at the start, before an empty
// in-box could end it with "No mail".
#include <gtest/gtest.h>

#include <string>

#include "support/dovecot_server.h"
#include "support/outside_tool.h"

namespace {

TEST(PopStart, MailOnTheServerReachesAnEmptyInBoxAtStart) {
    if (!DovecotServer::available()) GTEST_SKIP() << "no dovecot";
    ScratchDir dd;
    DovecotServer pop(dd.path());
    ASSERT_TRUE(pop.ok());
    pop.deliver("w1",
                "From: Ann <ann@example.org>\nTo: tester@example.org\nSubject: waiting on the server\n"
                "Date: Mon, 01 Jan 2024 09:00:00 +0000\nMessage-ID: <w1@example.org>\n\nFetch me.\n");
    ScratchDir home;
    (void)home.write("rc", "set connected\nset pop_user=" + pop.user() + "\nset pop_ca_file=" + pop.ca_file() +
                               "\nset pager=NONE\n");
    const struct {
        const char* what;
        bool empty_file;  // the in-box exists but is empty (else it is missing)
    } cases[] = {{"missing in-box", false}, {"empty in-box", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string inbox = home.path() + "/inbox";
        (void)std::remove(inbox.c_str());
        if (c.empty_file) (void)home.write("inbox", "");
        if (pop.count() == 0)
            pop.deliver("w2", "From: Bob <bob@example.org>\nSubject: waiting on the server\n\nFetch me.\n");
        ASSERT_EQ(pop.count(), 1);
        const ToolRun run = run_tool(
            {"/usr/bin/env", "HOME=" + home.path(), "MAIL=" + inbox,
             "MAILHOST=127.0.0.1:" + std::to_string(pop.port()), "PASSWD=" + pop.password(),
             std::string(OV_BIN_DIR) + "/orvex-term", "-n", "-I", home.path() + "/rc"},
            "headers\nprint 1\nexit\n");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("No mail in"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("waiting on the server"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("Fetch me."), std::string::npos) << run.output;
        EXPECT_EQ(pop.count(), 0);
        EXPECT_NE(ScratchDir::read(inbox).find("Subject: waiting on the server"), std::string::npos);
    }
}

}  // namespace
