// The refresh pass with the POP fetch installed, driven with a clock of the
// test's own: the periodic check fetches what Dovecot received during the
// session when its interval has passed, the filters act on exactly the new
// messages they select, and receive_mail_hook runs only after a fetch that
// brought mail.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "support/outside_tool.h"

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

namespace {

TEST(MailRefresh, WatchesCallBackWhenTheirFileChanged) {
    ScratchDir dir;
    const std::string file = dir.write("watched", "one");
    int calls = 0;
    watch_list_add(watch_new(file, [&calls](FileWatch&) { ++calls; }));
    FileWatch* w = watch_find(file);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(watch_check(*w, true), 0);
    dir.write("watched", "one more");  // another size
    watch_check_all(true);
    EXPECT_EQ(calls, 1);
    watch_check_all(true);
    EXPECT_EQ(calls, 1);
    watch_touch(*w);
    EXPECT_EQ(calls, 2);
    // A directory whose size changes at the same time is unchanged.
    const std::string sub = dir.path() + "/sub";
    ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
    std::unique_ptr<FileWatch> d = watch_new(sub, nullptr);
    struct stat before {};
    ASSERT_EQ(::stat(sub.c_str(), &before), 0);
    dir.write("sub/entry", "x");
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, sub.c_str(), times, 0), 0);
    EXPECT_EQ(watch_check(*d, false), 0);
    ::unlink(file.c_str());
    EXPECT_EQ(watch_check(*w, true), -1);
    EXPECT_TRUE(watch_list_remove(file));
    EXPECT_FALSE(watch_list_remove(file));
}

}  // namespace

namespace {

// The decisions of the mail check, with a fetch that only counts and says
// how many messages it brought.
class MailCheckRules : public ::testing::Test {
protected:
    void SetUp() override {
        msgs_install();
        custom_install();
        register_engine_commands();
        for (void (*rows)() : startup_seams().register_commands) rows();
        refresh_hooks().pop_fetch = [this](int, const std::string&) {
            ++fetches;
            return PopFetchCount{brings > 0 ? brings : 0, brings < 0};
        };
        refresh_hooks().pop_login = [](const std::string&) { return true; };
        refresh_hooks().pop_server_named = [] { return true; };  // the fake above
        refresh_hooks().check_new_mail = [] { return 0; };
        mail_check_clock().now = [this] { return now; };
        ASSERT_EQ(cmd_line("set connected", nullptr), 0);
        ASSERT_EQ(cmd_line("function receive_mail_hook() { 'echo RECEIVED' }", nullptr), 0);
    }
    void pass(int64_t step) {
        now += step;
        refresh_all();
    }
    int received() { return count_of(gui.rec().printed, "RECEIVED"); }

    GuiFake gui;
    int64_t now = 50000;
    int fetches = 0;
    int brings = 0;
};

TEST_F(MailCheckRules, AnIntervalOfNoneFetchesOnlyWhenForced) {
    init_mail_check();
    pass(1000);
    pass(1000);
    EXPECT_EQ(fetches, 0);
    (void)startup_mail_check();
    EXPECT_EQ(fetches, 1);
    (void)run_mail_check(true);
    EXPECT_EQ(fetches, 2);
}

TEST_F(MailCheckRules, TheReceiveHookRunsOnlyAfterAFetchThatBroughtMail) {
    ASSERT_EQ(cmd_line("set pop_timeout=1", nullptr), 0);
    init_mail_check();
    pass(0);
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(received(), 0);
    brings = 2;
    pass(30);  // not due
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(received(), 0);
    pass(31);
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(received(), 1);
    // A failed fetch brings nothing.
    brings = -1;
    pass(61);
    EXPECT_EQ(fetches, 3);
    EXPECT_EQ(received(), 1);
}

TEST_F(MailCheckRules, AFetchHookTakesThePlaceOfThePopFetch) {
    ASSERT_EQ(cmd_line("set pop_timeout=1", nullptr), 0);
    ASSERT_EQ(cmd_line("function fetch_mail_hook() { 'echo HOOK' }", nullptr), 0);
    init_mail_check();  // runs it once
    EXPECT_EQ(count_of(gui.rec().printed, "HOOK"), 1);
    pass(600);
    EXPECT_EQ(count_of(gui.rec().printed, "HOOK"), 1);
    pass(301);  // 901 seconds after the last run
    EXPECT_EQ(count_of(gui.rec().printed, "HOOK"), 2);
    EXPECT_EQ(received(), 1);
    (void)run_mail_check(true);
    EXPECT_EQ(count_of(gui.rec().printed, "HOOK"), 3);
    EXPECT_EQ(fetches, 0);
}

TEST_F(MailCheckRules, NothingIsFetchedWhileNotConnectedOrWithoutPop) {
    ASSERT_EQ(cmd_line("set pop_timeout=1", nullptr), 0);
    ASSERT_EQ(cmd_line("unset connected", nullptr), 0);
    init_mail_check();
    pass(100);
    (void)run_mail_check(true);
    EXPECT_EQ(fetches, 0);
    ASSERT_EQ(cmd_line("set connected", nullptr), 0);
    mail_check_clock().pop_in_use = false;
    (void)run_mail_check(true);
    EXPECT_EQ(fetches, 0);
}

}  // namespace
