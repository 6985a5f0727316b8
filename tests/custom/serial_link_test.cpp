// The dial-up link's settings as the profile holds them.  The line itself
// is tested end to end by serial_link_test.py over a pseudo-terminal.
#include "custom/serial_link.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/outside_tool.h"

namespace {

// Each value goes through parse_script_line, and the result is compared field by field. The first
// word sets hide, the last sets cr, the second picks the action, and whatever lies between is the
// text, spaces included: "HideOn Send pass word CROn" gives hide, send, "pass word" and cr.
TEST(LoginScript, ProfileLinesGiveStatements) {
    struct Case {
        const char* value;
        // When false, the fields after it are placeholders that the loop doesn't compare.
        bool parsed;
        int action;
        const char* text;
        // cr comes first here although HideOn or HideOff comes first in the line, so the two flags
        // at the end of a row stand in the reverse order of the words.
        bool cr, hide;
    } cases[] = {
        {"HideOff Send dialer CROn", true, ScriptStatement::send, "dialer", true, false},
        {"HideOn Send pass word CROn", true, ScriptStatement::send, "pass word", true, true},
        {"HideOff Expect login: CROff", true, ScriptStatement::expect, "login:", false, false},
        {"HideOff Pause 2 CROff", true, ScriptStatement::pause, "2", false, false},
        {"HideOff Prompt Code? CROn", true, ScriptStatement::prompt, "Code?", true, false},
        {"HideOff Expect CROff", true, ScriptStatement::expect, "", false, false},
        // The words are known by their places, not found anywhere.
        {"HideOff Expect Sending... CROff", true, ScriptStatement::expect, "Sending...", false, false},
        {"HideOff Send HideOn CROn CROff", true, ScriptStatement::send, "HideOn CROn", false, false},
        {"HideOff Prompt Pause? CROn", true, ScriptStatement::prompt, "Pause?", true, false},
        {"HideOff NoAction x CROff", false, 0, "", false, false},
        {"", false, 0, "", false, false},
    };
    for (const Case& c : cases) {
        std::optional<ScriptStatement> st = parse_script_line(c.value);
        ASSERT_EQ(st.has_value(), c.parsed) << c.value;
        // A refused value leaves the optional empty, and reading through it would be undefined.
        if (!st) continue;
        EXPECT_EQ(st->action, c.action) << c.value;
        EXPECT_EQ(st->text, c.text) << c.value;
        EXPECT_EQ(st->cr, c.cr) << c.value;
        EXPECT_EQ(st->hide, c.hide) << c.value;
    }
}

TEST(SerialSettingsLoad, ReadsTheModemScriptAndLoginSections) {
    ScratchDir dir;
    (void)dir.write("orvex.ini",
                    "[Modem Settings]\nPort=COM2\nBaud=38400\nParity=Even\nDataBits=7\n"
                    "StopBits=2\nPhoneNumber=555\nDialRetries=2\n\n"
                    "[Script Settings]\nLogScriptExchange=On\nHostPrompt=$\n\n"
                    "[Login Script]\nLine1=HideOff Send a CROn\nLine3=HideOn Send b CROn\n");
    ::setenv("ORVEX_WINDIR", dir.path().c_str(), 1);
    // The load has to happen while ORVEX_WINDIR names the scratch directory; the variable is
    // cleared straight after so that later tests in this process don't inherit it.
    SerialSettings s = serial_settings_load();
    ::unsetenv("ORVEX_WINDIR");
    // COM ports count from one and ttyS devices from zero, so COM2 becomes ttyS1.
    EXPECT_EQ(s.device, "/dev/ttyS1");
    // Four keys are joined into one string, with Even shortened to "e".
    EXPECT_EQ(s.port_settings, "38400,e,7,2");
    EXPECT_EQ(s.phone, "555");
    EXPECT_EQ(s.dial_retries, 2);
    EXPECT_TRUE(s.log_exchange);
    EXPECT_EQ(s.host_prompt, "$");
    // A gap in the numbers is passed over.
    ASSERT_EQ(s.script.size(), 2u);
    // Line1 and Line3 are stored next to each other, so index 1 holds Line3.
    EXPECT_EQ(s.script[1].text, "b");
    EXPECT_TRUE(s.script[1].hide);
}

// The terminal window shows unless TerminalEmulation says "Disabled" (in
// any case); an absent or unknown value leaves it on.
TEST(SerialSettingsLoad, TerminalEmulationDisabledKeepsTheTerminalHidden) {
    const struct {
        const char* line;
        bool terminal;
    } cases[] = {{"TerminalEmulation=Disabled\n", false}, {"TerminalEmulation=disabled\n", false},
                 {"TerminalEmulation=VT100\n", true}, {"TerminalEmulation=TTY\n", true},
                 {"TerminalEmulation=Teletype\n", true}, {"", true}};
    // Every case writes a fresh profile; the row with an empty line leaves the section without the
    // key, which covers the absent value.
    for (const auto& c : cases) {
        ScratchDir dir;
        (void)dir.write("orvex.ini", std::string("[Modem Settings]\n") + c.line);
        ::setenv("ORVEX_WINDIR", dir.path().c_str(), 1);
        const SerialSettings s = serial_settings_load();
        ::unsetenv("ORVEX_WINDIR");
        EXPECT_EQ(s.terminal, c.terminal) << c.line;
    }
}

}  // namespace
