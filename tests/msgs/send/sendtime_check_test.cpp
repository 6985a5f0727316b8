// The directory check when a composition is sent: an address the lookup
// service rejects stops the send, and the composition stays for correction.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "msgs/compose/compose_escape.h"
#include "msgs/compose/compose_fields.h"
#include "msgs/compose/compose_fixture.h"
#include "msgs/compose/edit_file.h"
#include "msgs/send/deliver.h"
#include "shell/engine_state.h"
#include "shell/option_list.h"
#include "shell/var_assign.h"
#include "support/lookup_service.h"
#include "support/outside_tool.h"

namespace {

class SendtimeCheck : public ComposeTest {
protected:
    void TearDown() override {
        while (comp_current()) free_composition();
        service_.reset();
    }
    // Starts the scripted lookup service; its port, 0 when it did not come up.
    int start_service(const std::string& answers) {
        service_ = std::make_unique<LookupService>(answers);
        return service_->port();
    }
    [[nodiscard]] std::string requests() const {
        std::string out;
        for (const std::string& r : service_->requests()) out += r + "\n";
        return out;
    }
    std::unique_ptr<LookupService> service_;
};

TEST_F(SendtimeCheck, ARejectedAddressStopsTheSend) {
    if (find_tool("python3").empty()) GTEST_SKIP() << "python3 is not installed";
    const int port = start_service("gone\t3\tno such person\n");
    ASSERT_NE(port, 0);
    ASSERT_EQ(set_var("address_book", "=", "127.0.0.1:" + std::to_string(port)), 0);
    ASSERT_EQ(set_var("connected"), 0);
    // No server takes mail: a send that went on would fail differently.
    ASSERT_EQ(set_var("SMTPHOST", "=", "127.0.0.1:1"), 0);
    // The check belongs to a send the user makes at the terminal.
    ov_engine().engine_flags &= ~EF_NOT_TTY;
    Composition& c = start();
    c.comp_flags |= CF_SENDTIME_CHECK;
    store_field(c, FIELD_TO, "gone");
    store_field(c, FIELD_SUBJECT, "hello");
    ASSERT_EQ(new_edit_file(c), 0);
    EXPECT_EQ(send_composition(), -1);
    ASSERT_EQ(comp_current(), &c);  // kept for correction
    EXPECT_EQ(field_text(c, FIELD_TO), "gone");
    bool rejected = false;
    for (const auto& b : box.gui().rec().boxes) rejected = rejected || b.text.find("rejected") != std::string::npos;
    EXPECT_TRUE(rejected);
    // Nothing was tried with the mail server.
    EXPECT_EQ(box.gui().rec().printed.find("SMTP"), std::string::npos);
}

// The ~C escape asks the directory about every recipient at once, while
// the message is written; ~C! only turns the check off.
TEST_F(SendtimeCheck, TheCheckEscapeAsksTheDirectoryNow) {
    if (find_tool("python3").empty()) GTEST_SKIP() << "python3 is not installed";
    const int port = start_service("gone\t3\tno such person\n");
    ASSERT_NE(port, 0);
    ASSERT_EQ(set_var("address_book", "=", "127.0.0.1:" + std::to_string(port)), 0);
    Composition& c = start();
    store_field(c, FIELD_TO, "gone");
    ASSERT_EQ(new_edit_file(c), 0);
    c.comp_flags |= CF_DIRECTORY_CHECK;
    EXPECT_EQ(compose_escape("~C!", true, EscapeSource::user), ESCAPE_DONE);
    EXPECT_FALSE(c.comp_flags & CF_DIRECTORY_CHECK);
    EXPECT_EQ(requests(), "");
    EXPECT_EQ(compose_escape("~C", true, EscapeSource::user), ESCAPE_DONE);
    EXPECT_NE(requests().find("gone"), std::string::npos);
    EXPECT_EQ(field_text(c, FIELD_TO), "gone");
    bool rejected = false;
    for (const auto& b : box.gui().rec().boxes) rejected = rejected || b.text.find("rejected") != std::string::npos;
    EXPECT_TRUE(rejected);
}

}  // namespace
