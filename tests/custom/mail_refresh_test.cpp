// The refresh pass with the POP fetch installed, driven with a clock of the
// test's own: the periodic check fetches what Dovecot received during the
// session when its interval has passed, the filters act on exactly the new
// messages they select, and receive_mail_hook runs only after a fetch that
// brought mail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "custom/custom_install.h"
#include "custom/fetch_fixture.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/folder/folder_state.h"
#include "shell/cmdline.h"
#include "shell/engine_main.h"
#include "shell/engine_state.h"
#include "shell/refresh.h"
#include "support/gui_fake.h"

namespace {

std::string message(const std::string& subject, int n) {
    return "From: Poster <poster@example.org>\nSubject: " + subject + "\nMessage-ID: <" +
           std::to_string(n) + "@refresh.example>\n\nbody " + std::to_string(n) + "\n";
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(MailRefresh, ThePeriodicCheckFetchesFiltersAndRunsTheReceiveHook) {
    if (!DovecotServer::available()) GTEST_SKIP() << "no dovecot";
    GuiFake gui;
    msgs_install();
    custom_install();
    register_engine_commands();
    for (void (*rows)() : startup_seams().register_commands) rows();
    FetchSetup f;
    ASSERT_TRUE(f.ok());
    setenv("PASSWD", f.server.password().c_str(), 1);
    int64_t now = 100000;
    mail_check_clock().now = [&now] { return now; };
    // An in-box with one message, open as the current folder.
    f.deliver({message("first", 0)}, 0);
    ASSERT_EQ(f.fetch(false), 1);
    const std::string mail_dir = f.dir.path() + "/Mail";
    ASSERT_EQ(::mkdir(mail_dir.c_str(), 0700), 0);
    ov_engine().engine_flags |= EF_INTERACTIVE;
    for (const std::string& line :
         {"set folder=" + mail_dir, std::string("set connected"),
          "set pop_user=" + f.server.user(), std::string("set pop_timeout=1"),
          "folder " + f.inbox, std::string("filter big \"save +big\" -s urgent"),
          std::string("function receive_mail_hook() { 'echo RECEIVED' }")})
        ASSERT_EQ(cmd_line(line, nullptr), 0) << line << "\n" << gui.rec().printed;
    init_mail_check();
    const std::string big = mail_dir + "/big";

    f.deliver({message("urgent: the disk is full", 1), message("hello", 2),
               message("Re: urgent", 3)},
              1);
    gui.rec().printed.clear();
    refresh_all();
    EXPECT_EQ(f.server.count(), 0);
    EXPECT_EQ(current_folder().mf_group.msg_cnt, 4);
    EXPECT_EQ(count_of(gui.rec().printed, "RECEIVED"), 1) << gui.rec().printed;
    EXPECT_EQ(count_of(ScratchDir::read(big), "\nSubject: "), 2);
    EXPECT_EQ(count_of(ScratchDir::read(big), "urgent"), 2);

    // Within the interval nothing is fetched and the hook does not run.
    f.deliver({message("urgent again", 4)}, 4);
    now += 30;
    gui.rec().printed.clear();
    refresh_all();
    EXPECT_EQ(f.server.count(), 1);
    EXPECT_EQ(count_of(gui.rec().printed, "RECEIVED"), 0);

    // Once it has passed the new message comes, and only it is filtered.
    now += 31;
    refresh_all();
    EXPECT_EQ(f.server.count(), 0);
    EXPECT_EQ(current_folder().mf_group.msg_cnt, 5);
    EXPECT_EQ(count_of(gui.rec().printed, "RECEIVED"), 1);
    EXPECT_EQ(count_of(ScratchDir::read(big), "\nSubject: "), 3);

    // A fetch that brings nothing runs no hook.
    now += 61;
    gui.rec().printed.clear();
    refresh_all();
    EXPECT_EQ(count_of(gui.rec().printed, "RECEIVED"), 0);
    EXPECT_NE(gui.rec().printed.find("No new mail since the last check."), std::string::npos);
    unsetenv("PASSWD");
}

TEST(MailRefresh, DeferredActionsRunInTheNextPassOnce) {
    GuiFake gui;
    msgs_install();
    custom_install();
    register_engine_commands();
    for (void (*rows)() : startup_seams().register_commands) rows();
    static int calls = 0;
    calls = 0;
    ASSERT_EQ(defer_command_text("echo DEFERRED"), 0);
    // An action queued by an action waits for the pass after.
    ASSERT_EQ(defer_call([](void*) {
                  ++calls;
                  (void)defer_call([](void*) { calls += 10; }, nullptr);
              },
                         nullptr),
              0);
    run_deferred();
    EXPECT_EQ(count_of(gui.rec().printed, "DEFERRED"), 1);
    EXPECT_EQ(calls, 1);
    run_deferred();
    EXPECT_EQ(calls, 11);
    run_deferred();
    EXPECT_EQ(calls, 11);
    EXPECT_EQ(count_of(gui.rec().printed, "DEFERRED"), 1);
    // A call taken back before the pass does not run.
    ASSERT_EQ(defer_call([](void*) { calls += 100; }, &calls), 0);
    ASSERT_EQ(defer_call([](void*) { calls += 1000; }, nullptr), 0);
    cancel_deferred_call(nullptr, nullptr);  // nothing matches
    EXPECT_EQ(deferred_pending(), 2);
    run_deferred();
    EXPECT_EQ(calls, 1111);
}

}  // namespace
