// The UUCP hand-off: the spool file's layout, the mail program run as an
// argument vector with its exit status checked, and what is refused.
#include "msgs/compose/uucp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <string>
#include <vector>

#include "compat/env_guard.h"
#include "compat/process.h"
#include "msgs/compose/compose_fixture.h"
#include "shell/var_assign.h"
#include "support/outside_tool.h"
#include "support/test_util.h"

namespace {

// Runs deliveries against a scratch directory. A test sets uucp_rmail to a recorder script or
// swaps the process runner, builds a transport with prepared(), then delivers it and inspects what
// the program received.
class Uucp : public ComposeTest {
protected:
    void SetUp() override {
        ComposeTest::SetUp();
        ASSERT_EQ(set_var("tmpdir", "=", dir.path()), 0);
    }

    // A mail program that records its arguments, one a line, and a copy of
    // the spool file it was given, then exits with `status`.
    std::string recorder(int status) {
        // The records are named after the script, so a test finds them by adding ".args" or
        // ".spool" to the returned path. The eval line picks the last argument: with three
        // arguments it runs last=${3}. A second call rewrites the same script under the same path.
        std::string script = dir.write("rmail.sh",
                                             "#!/bin/sh\n"
                                             "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n"
                                             "eval last=\\${$#}\n"
                                             "cp \"$last\" \"$0.spool\"\n"
                                             "exit " + std::to_string(status) + "\n");
        chmod(script.c_str(), 0700);
        return script;
    }

    // A transport whose envelope and headers are written and whose body
    // file is `body`.
    std::unique_ptr<UucpTransport> prepared(std::vector<std::string> rcpts, const std::string& body) {
        // Refused recipients give null, which is handed on for the caller to assert.
        std::unique_ptr<UucpTransport> t = uucp_new(std::move(rcpts));
        if (!t) return t;
        unique_file f = uucp_write_envelope(*t);
        EXPECT_TRUE(f);
        std::fputs("Subject: hi\n\n", f.get());
        // release() gives up ownership so that the stream is closed once, here, with its result
        // checked; closing also flushes the headers before delivery needs them.
        EXPECT_EQ(std::fclose(f.release()), 0);
        t->message_file = dir.write("body.txt", body);
        return t;
    }

    ScratchDir dir;
    // Shows up as the "remote from uuhost" ending of the envelope's From line.
    EnvGuard host{{"OVHOST", "uuhost"}};
};

TEST_F(Uucp, SpoolFileHasTheEnvelopeLayoutAndTheProgramItsWords) {
    const std::string script = recorder(0);
    ASSERT_EQ(set_var("uucp_rmail", "=", script), 0);
    std::unique_ptr<UucpTransport> t = prepared({"a@x", "b!c", "d@y"}, "line one\nFrom here\n");
    ASSERT_TRUE(t);
    EXPECT_TRUE(uucp_deliver(*t));

    const std::vector<std::string> lines = lines_of(ScratchDir::read(script + ".spool"));
    // Three recipients, the "." that ends them, the From line, one header, the blank line and two
    // body lines.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "a@x");
    EXPECT_EQ(lines[1], "b!c");
    EXPECT_EQ(lines[2], "d@y");
    EXPECT_EQ(lines[3], ".");
    // The day number may be padded with several blanks, and anything may stand between the numeric
    // zone and "remote from".
    EXPECT_TRUE(std::regex_match(lines[4], std::regex("From tester \\w{3}, +\\d+ \\w{3} \\d{4} "
                                                      "\\d\\d:\\d\\d:\\d\\d [-+]\\d{4}.* remote from uuhost")))
        << lines[4];
    EXPECT_EQ(lines[5], "Subject: hi");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "line one");
    // A body line beginning "From " goes into the spool file unescaped.
    EXPECT_EQ(lines[8], "From here");
    EXPECT_EQ(ScratchDir::read(script + ".args"), "-A\n-F\n" + t->spool_file + "\n");
}

TEST_F(Uucp, AFailingProgramOrAMissingBodyIsAFailedDelivery) {
    // The script still records its arguments and copies the spool file; only its nonzero status
    // makes the delivery fail.
    const std::string script = recorder(3);
    ASSERT_EQ(set_var("uucp_rmail", "=", script), 0);
    std::unique_ptr<UucpTransport> t = prepared({"a@x"}, "body\n");
    ASSERT_TRUE(t);
    EXPECT_FALSE(uucp_deliver(*t));
    EXPECT_EQ(uucp_send(*t), -1);

    // Without the body file nothing is started.
    ASSERT_EQ(set_var("uucp_rmail", "=", recorder(0)), 0);
    // The failed deliveries above left a record at this same path. Without the removal, the
    // emptiness check below could not show that nothing ran.
    std::remove((script + ".args").c_str());
    t->message_file = dir.path() + "/gone";
    EXPECT_FALSE(uucp_deliver(*t));
    EXPECT_TRUE(ScratchDir::read(script + ".args").empty());

    ASSERT_EQ(set_var("uucp_rmail", "=", dir.path() + "/no-such-program"), 0);
    // The body is back, so the program that cannot be started is the only reason left for failure.
    t->message_file = dir.write("body.txt", "body\n");
    EXPECT_FALSE(uucp_deliver(*t));
}

std::vector<std::string> seen;
// Stands in for the process runner: it starts nothing, keeps the latest argument vector and
// reports success, so uucp_deliver returns true.
run_result record_run(const std::vector<std::string>& argv, const run_options&) {
    seen = argv;
    return {.started = true, .status = 0};
}

TEST_F(Uucp, UnsetProgramIsRmailAndASettingIsSplitIntoWords) {
    const program_runner before = process_set_runner(record_run);
    std::unique_ptr<UucpTransport> t = prepared({"a@x"}, "body\n");
    ASSERT_TRUE(t);
    EXPECT_TRUE(uucp_deliver(*t));
    EXPECT_EQ(seen, (std::vector<std::string>{"rmail", "-A", "-F", t->spool_file}));
    // The setting's words come first and the fixed arguments follow. The same transport is
    // delivered a second time.
    ASSERT_EQ(set_var("uucp_rmail", "=", "/usr/sbin/rmail -v"), 0);
    EXPECT_TRUE(uucp_deliver(*t));
    EXPECT_EQ(seen, (std::vector<std::string>{"/usr/sbin/rmail", "-v", "-A", "-F", t->spool_file}));
    (void)process_set_runner(before);
}

TEST_F(Uucp, RecipientThatWouldMakeALineOfItsOwnIsRefused) {
    // The envelope holds one recipient a line, so line breaks, an empty name and a NUL are
    // refused. The explicit length 3 keeps the NUL inside the string.
    for (const std::string& bad : {std::string("a@x\nevil"), std::string(), std::string("a\r"),
                                  std::string("a\0b", 3)})
        EXPECT_EQ(uucp_new({"ok@x", bad}), nullptr);
}

TEST_F(Uucp, UseUucpFollowsTheEnvironment) {
    struct Case {
        const char* value;
        bool on;
    };
    // Unset means off, as do "No", "FALSE" and "off", whatever their case here.
    const Case cases[] = {{nullptr, false}, {"1", true}, {"yes", true}, {"No", false},
                          {"FALSE", false}, {"off", false}};
    for (const Case& c : cases) {
        // A null value becomes nullopt, since a std::string cannot be built from a null pointer.
        EnvGuard g{{"USE_UUCP", c.value ? std::optional<std::string>(c.value) : std::nullopt}};
        EXPECT_EQ(using_uucp(), c.on) << (c.value ? c.value : "(unset)");
    }
}

}  // namespace
