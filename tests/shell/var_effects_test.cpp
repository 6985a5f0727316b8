// What setting and unsetting particular variables does to the engine.
#include "shell/var_effects.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "shell/engine_state.h"
#include "shell/option_list.h"
#include "shell/var_assign.h"
#include "shell/var_fixture.h"
#include "shell/var_hooks.h"

namespace {

// Sets (or, with no value, sets bare) or unsets a variable as a test step.
struct Step {
    const char* name;
    const char* value;  // null: set without a value
    // Takes precedence over value: run() looks at it first, so the steps that unset pass a null
    // value only to fill the field.
    bool unset = false;
};

// An ASSERT in here returns from run() alone. The calling test is marked as failed but goes on
// with its next line. The result of unset_var is dropped, so tests that care about it call
// unset_var themselves.
void run(const Step& s) {
    if (s.unset) {
        (void)unset_var(OptionListId::set_options, s.name);
    } else if (s.value) {
        ASSERT_EQ(set_var(s.name, "=", s.value), 0);
    } else {
        // The bare form is not the same as an empty value, which is a non-null pointer and takes
        // the branch above.
        ASSERT_EQ(set_var(s.name), 0);
    }
}

// Keeps "unset" apart from "set to nothing": the first gives nullopt, the second an empty string.
std::optional<std::string> value(const char* name) {
    const Option* o = find_option(OptionListId::set_options, name);
    return o ? std::optional<std::string>(o->value) : std::nullopt;
}

// Each row checks two things: the bound word has the wanted value, and the other words listed in
// the loop did not move. State carries over from row to row, so a row's want must not depend on a
// fresh engine.
TEST(VarEffects, NumericBindingsAreClampedNeverWrapped) {
    struct Case {
        const char* name;
        Step step;
        // A pointer to member lets one loop read a different word for each row.
        int32_t VarWords::*word;
        int32_t want;
    };
    // The order of operations shows in pop_timeout: "0" gives 0 * 60 = 0, which is then raised to
    // 60, while "2" gives 120. "1000" gives 60000, which a signed 16-bit word could not hold, and
    // "99999999999" stops at INT32_MAX. Unsetting goes past the clamp, so 0 is right there
    // although the minimum is 60.
    const Case cases[] = {
        {"pop_timeout: the minimum applies after the multiplication",
         {"pop_timeout", "0"},
         &VarWords::pop_timeout,
         60},
        {"pop_timeout is given in minutes", {"pop_timeout", "2"}, &VarWords::pop_timeout, 120},
        {"pop_timeout of 1000 minutes does not wrap",
         {"pop_timeout", "1000"},
         &VarWords::pop_timeout,
         60000},
        {"pop_timeout past the range stops at its end",
         {"pop_timeout", "99999999999"},
         &VarWords::pop_timeout,
         INT32_MAX},
        {"pop_timeout set without a value", {"pop_timeout", nullptr}, &VarWords::pop_timeout, 900},
        {"pop_timeout unset is not clamped",
         {"pop_timeout", nullptr, true},
         &VarWords::pop_timeout,
         0},
        {"timeout of 0 is raised to 1", {"timeout", "0"}, &VarWords::timeout, 1},
        {"timeout past 16 bits", {"timeout", "40000"}, &VarWords::timeout, 40000},
        {"timeout unset", {"timeout", nullptr, true}, &VarWords::timeout, 30},
        {"intr_level below its minimum", {"intr_level", "1"}, &VarWords::intr_level, 2},
        {"intr_level with text after the number",
         {"intr_level", "12abc"},
         &VarWords::intr_level,
         12},
        {"intr_level unset", {"intr_level", nullptr, true}, &VarWords::intr_level, -1},
        {"intr_level set without a value", {"intr_level", nullptr}, &VarWords::intr_level, 10},
        {"index_size negative", {"index_size", "-5"}, &VarWords::index_size, 0},
        {"index_size not a number", {"index_size", "many"}, &VarWords::index_size, 0},
        {"autosave_count below its minimum", {"autosave_count", "3"}, &VarWords::autosave_count, 5},
        {"autosave_count past 16 bits",
         {"autosave_count", "70000"},
         &VarWords::autosave_count,
         70000},
        {"expire_cache far past 64 bits",
         {"expire_cache", "999999999999999999999999"},
         &VarWords::expire_cache,
         INT32_MAX},
        {"expire_cache far below",
         {"expire_cache", "-999999999999999999999999"},
         &VarWords::expire_cache,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be a copy taken before the step, since var_words() is read again afterwards for
        // the comparison.
        const VarWords before = var_words();
        run(c.step);
        EXPECT_EQ(var_words().*c.word, c.want);
        // The neighbouring words stay as they were.
        for (int32_t VarWords::*w :
             {&VarWords::pop_timeout, &VarWords::timeout, &VarWords::intr_level,
              &VarWords::index_size, &VarWords::expire_cache, &VarWords::autosave_count})
            if (w != c.word) {
                // The word under test is left out, as it is expected to change.
                EXPECT_EQ(var_words().*w, before.*w);
            }
    }
}

// Compares the number the engine works with and the text kept in the variable. They may differ:
// crt "1" is stored as "1" while crt_lines becomes 2. wrapcolumn is the exception, as its text is
// rewritten from the number, so " 72 columns" is stored as "72".
TEST(VarEffects, ScreenSizesColumnsAndHistory) {
    std::vector<int> history_sizes;
    var_hooks().history_size = [&](int n) { history_sizes.push_back(n); };
    struct Case {
        const char* name;
        // 0 in all rows but the one that tries crt with the windows up, which uses 2.
        int gui_mode;
        Step step;
        int VarWords::*word;
        int want;
        const char* stored;  // the variable's value afterwards; null: unset
    };
    // The order matters. The row that sets crt to 50 with gui_mode 2 wants 30, which is what the
    // row before it left in crt_lines.
    const Case cases[] = {
        {"crt at least 2", 0, {"crt", "1"}, &VarWords::crt_lines, 2, "1"},
        {"crt", 0, {"crt", "30"}, &VarWords::crt_lines, 30, "30"},
        {"crt while the windows are up changes only the variable",
         2,
         {"crt", "50"},
         &VarWords::crt_lines,
         30,
         "50"},
        {"crt unset", 0, {"crt", nullptr, true}, &VarWords::crt_lines, 18, nullptr},
        {"screen at least 1", 0, {"screen", "0"}, &VarWords::screen_lines, 1, "0"},
        {"screen unset", 0, {"screen", nullptr, true}, &VarWords::screen_lines, 18, nullptr},
        {"wrapcolumn set without a value is 78",
         0,
         {"wrapcolumn", nullptr},
         &VarWords::wrap_column,
         78,
         "78"},
        {"wrapcolumn is rewritten as its number",
         0,
         {"wrapcolumn", " 72 columns"},
         &VarWords::wrap_column,
         72,
         "72"},
        {"wrapcolumn at least 0", 0, {"wrapcolumn", "-4"}, &VarWords::wrap_column, 0, "0"},
        {"wrapcolumn unset", 0, {"wrapcolumn", nullptr, true}, &VarWords::wrap_column, 0, nullptr},
        {"history", 0, {"history", "50"}, &VarWords::history_size, 50, "50"},
        {"history set without a value", 0, {"history", nullptr}, &VarWords::history_size, 1, ""},
        {"history unset", 0, {"history", nullptr, true}, &VarWords::history_size, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each row, so the one row with mode 2 does not affect those after it.
        ov_engine().gui_mode = c.gui_mode;
        run(c.step);
        EXPECT_EQ(var_words().*c.word, c.want);
        if (c.stored)
            EXPECT_EQ(value(c.step.name), std::optional<std::string>(c.stored));
        else
            EXPECT_EQ(value(c.step.name), std::nullopt);
    }
    // One call for each of the three history rows: 50, then 1 for the bare set, then 1 for the
    // unset. The hook is called again even though the size was already 1, and the crt, screen and
    // wrapcolumn rows do not call it.
    EXPECT_EQ(history_sizes, (std::vector<int>{50, 1, 1}));
}

TEST(VarEffects, FolderTypeAndCompletionKeys) {
    GuiFake gui;
    // A refused value is not a failed set: run() still expects 0 from set_var. The refusal shows
    // as a message box, and the variable goes back to the type in force.
    run({"folder_type", "mbox"});
    EXPECT_TRUE(was_reported(gui, catalogue_text(27123, "mbox")));
    EXPECT_EQ(value("folder_type"), "standard");
    // The name is taken in any mix of case here. It also changes what the next refusal falls back
    // to: "mbox" now leaves "delimited" in place of "standard", so the fallback is the current
    // type and not a fixed one.
    run({"folder_type", "Delimited"});
    EXPECT_EQ(var_words().folder_type, 24);
    run({"folder_type", "mbox"});
    EXPECT_EQ(value("folder_type"), "delimited");
    // Unsetting gives the word for the standard type, not zero.
    run({"folder_type", nullptr, true});
    EXPECT_EQ(var_words().folder_type, 8);

    run({"complete", nullptr});
    // These are the five characters \E\CD, kept unexpanded in the variable. Only the two words
    // hold the keys they stand for: \E is escape, 27, and \CD is control-D, 4.
    EXPECT_EQ(value("complete"), "\\E\\CD");
    EXPECT_EQ(var_words().complete_key, 27);
    EXPECT_EQ(var_words().list_complete_key, 4);
    // The value reaches the engine as backslash, t and question mark. The first two become the tab
    // key and the last is the listing key.
    run({"filec", "\\t?"});  // stands for complete
    EXPECT_EQ(var_words().complete_key, '\t');
    EXPECT_EQ(var_words().list_complete_key, '?');
    run({"complete", nullptr, true});
    EXPECT_EQ(var_words().complete_key, 0);
    EXPECT_EQ(var_words().list_complete_key, 0);
}

// Covers variables whose effect is a flag bit, a copied text or a call to a hook. The hooks only
// record, so the checks can compare counts and arguments.
TEST(VarEffects, FlagBitsTextsAndHandOffs) {
    int cleared = 0;
    std::vector<std::string> charsets;
    VarHooks& h = var_hooks();
    h.clear_hidden_marks = [&] { ++cleared; };
    // Unsetting hands over a null pointer, which a std::string cannot be built from, so it is
    // recorded as a visible word.
    h.textpart_charset = [&](const char* c) { charsets.push_back(c ? c : "(null)"); };

    struct Flag {
        const char* name;
        uint32_t bit;
    };
    // Masking with the bit keeps the check apart from the other engine flags, which may have any
    // value.
    for (const Flag& f : {Flag{"warning", EF_WARNING}, Flag{"mil_time", EF_MIL_TIME},
                          Flag{"date_received", EF_DATE_RECEIVED}, Flag{"dot_lock", EF_DOT_LOCK}}) {
        SCOPED_TRACE(f.name);
        run({f.name, nullptr});
        EXPECT_EQ(ov_engine().engine_flags & f.bit, f.bit);
        run({f.name, nullptr, true});
        EXPECT_EQ(ov_engine().engine_flags & f.bit, 0u);
    }

    run({"prompt", "> "});
    EXPECT_EQ(var_words().prompt, "> ");
    // Unsetting brings back the built-in text rather than leaving the prompt empty. The same holds
    // for summary_fmt below.
    run({"prompt", nullptr, true});
    EXPECT_EQ(var_words().prompt, "Msg %m of %t: ");
    run({"summary_fmt", "%s"});
    EXPECT_EQ(var_words().summary_fmt, "%s");
    run({"summary_fmt", nullptr, true});
    EXPECT_EQ(var_words().summary_fmt, "%22n %M %-2N %T (%l) %.23s");

    run({"hidden", "deleted"});
    run({"show_deleted", nullptr});
    run({"hidden", nullptr, true});
    // The total over the three steps above: setting hidden, setting show_deleted and unsetting
    // hidden.
    EXPECT_EQ(cleared, 3);

    run({"textpart_charset", "iso-8859-1"});
    run({"textpart_charset", nullptr, true});
    EXPECT_EQ(charsets, (std::vector<std::string>{"iso-8859-1", "(null)"}));

    run({"function_help", "f.hlp"});
    run({"function_help", ""});
    run({"function_help", nullptr, true});
    // Neither the empty value nor the unset touches the file name, so the first one given stays.
    EXPECT_EQ(var_words().function_help_file, "f.hlp");

    // Commas and blanks both separate, a run of them counts as one, and the comma at the end adds
    // no empty name.
    run({"known_hosts", "a, b  c,"});
    EXPECT_EQ(var_words().known_hosts_list, (strvec{"a", "b", "c"}));
    run({"known_hosts", nullptr, true});
    EXPECT_TRUE(var_words().known_hosts_list.empty());
}

TEST(VarEffects, ExportsToTheEnvironment) {
    const char* had = getenv("NAME");
    // Copied into a string because the pointer from getenv may no longer be good once the
    // environment changes.
    const std::optional<std::string> saved = had ? std::optional<std::string>(had) : std::nullopt;
    run({"realname", "Jo Doe"});
    EXPECT_STREQ(getenv("NAME"), "Jo Doe");
    run({"name", "x"});  // a synonym row, but set under its own name
    EXPECT_STREQ(getenv("NAME"), "Jo Doe");
    run({"realname", nullptr, true});
    // Unsetting removes NAME altogether rather than leaving it empty.
    EXPECT_EQ(getenv("NAME"), nullptr);
    // Puts back the value the process started with, for the tests that run after this one. If
    // there was none, the unset above has already left things as they were.
    if (saved) setenv("NAME", saved->c_str(), 1);
}

TEST(VarEffects, ShowHdrsRefillsTheRetainedHeaders) {
    // Gives the list an entry that must be gone after the first set, which shows that the list is
    // refilled and not added to.
    ASSERT_EQ(option_assign(OptionListId::retain_list, {"old"}), 0);
    // Only blanks split the value here. The semicolon stays inside its word, giving from,
    // subject;echo and x.
    run({"show_hdrs", "from subject;echo x"});
    // The value's words are header names; nothing of it runs as a command.
    EXPECT_EQ(option_list_vecs(OptionListId::retain_list).names,
              (strvec{"from", "subject;echo", "x"}));
    run({"show_hdrs", "to"});
    EXPECT_EQ(option_list_vecs(OptionListId::retain_list).names, (strvec{"to"}));
    run({"show_hdrs", nullptr, true});
    EXPECT_EQ(option_list_size(OptionListId::retain_list), 0u);
}

TEST(VarEffects, AlternatesInStoredAndReadableForm) {
    // Fixes the login name, which decides both what is added to a bare host and when a path is
    // shortened to its host.
    var_hooks().login_name = [] { return std::string("me"); };
    struct Case {
        const char* name;
        const char* given;
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {
        {"a host where the login is the same", "hub", "em!buh", "hub"},
        {"an address", "joe@far.example", "eoj!elpmaxe.raf", "!far.example!joe"},
        {"an address in angle brackets", "Joe <joe@far>", "eoj!raf", "!far!joe"},
        {"a routed address", "joe%inner@outer", "eoj!renni!retuo", "!outer!inner!joe"},
        {"a path", "!a!b", "b!a", "!a!b"},
        {"a pattern stands as it is", "*joe*", "*joe*", "*joe*"},
        {"a path ending in the login, in other letters", "!hub!ME", "EM!buh", "hub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alternates_store({c.given});
        // A list of one entry also shows that each store replaces what the row before it left.
        EXPECT_EQ(var_words().alternates_list, strvec{c.stored});
        EXPECT_EQ(alternates_readable(), strvec{c.shown});
    }

    run({"alternates", "hub, joe@far"});
    // The variable keeps the addresses as given, with the comma turned into a blank. Only the list
    // behind it holds the reversed paths.
    EXPECT_EQ(value("alternates"), "hub joe@far");
    EXPECT_EQ(alternates_readable(), (strvec{"hub", "!far!joe"}));
    run({"alternates", nullptr, true});
    EXPECT_TRUE(var_words().alternates_list.empty());
}

// unset_var returns 0 when the variable stays and 1 when it is gone. The question comes up only
// after verify lists Disconnect.
TEST(VarEffects, UnsettingConnectedAsksWhenVerifySaysSo) {
    GuiFake gui;
    ov_engine().gui_mode = 1;
    run({"connected", nullptr});
    (void)unset_var(OptionListId::set_options, "connected");
    EXPECT_TRUE(gui.rec().questions.empty());  // verify does not ask for it

    run({"connected", nullptr});
    run({"verify", "mkdir, Disconnect"});
    // With this answer the unset is called off: the result is 0 and the variable still has the
    // empty value it was set with.
    gui.rec().confirm_answer = 4;
    EXPECT_EQ(unset_var(OptionListId::set_options, "connected"), 0);
    EXPECT_EQ(value("connected"), "");
    // An ASSERT because a missing or doubled question would make the second half of the test
    // meaningless.
    ASSERT_EQ(gui.rec().questions.size(), 1u);
    gui.rec().confirm_answer = 1;
    EXPECT_EQ(unset_var(OptionListId::set_options, "connected"), 1);
    EXPECT_EQ(value("connected"), std::nullopt);
}

// The unset still goes through and returns 1. Compose mode only adds a printed message, which is
// not a message box.
TEST(VarEffects, UnsettingEditHdrsInTheEditorSaysSo) {
    GuiFake gui;
    run({"edit_hdrs", nullptr});
    ov_engine().engine_flags |= EF_COMPOSE_MODE;
    EXPECT_EQ(unset_var(OptionListId::set_options, "edit_hdrs"), 1);
    EXPECT_EQ(gui.rec().printed, catalogue_text(27130, "edit_hdrs"));
}

TEST(VarEffects, HelpFilesFromTheValueTheEnvironmentOrTheLibrary) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/ov-help-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string lib = dir;
    const std::string lib_file = lib + "/command.hlp";
    const std::string env_file = lib + "/mine.hlp";
    // The unnamed stream is closed at the end of this statement, so the file is on disk before any
    // variable is set.
    std::ofstream(env_file) << "x";
    var_hooks().library_dir = lib;
    // A CMD_HELP from the surrounding environment would otherwise decide the first cases.
    unsetenv("CMD_HELP");

    run({"cmd_help", "given.hlp"});
    EXPECT_EQ(var_words().cmd_help_file, "given.hlp");
    // Empty: the library's file, even when it is not there.
    run({"cmd_help", ""});
    // The variable itself is rewritten to the file chosen, not just the word the engine reads.
    EXPECT_EQ(value("cmd_help"), lib_file);
    EXPECT_EQ(var_words().cmd_help_file, lib_file);
    // Empty with CMD_HELP naming a plain file: that file.
    setenv("CMD_HELP", env_file.c_str(), 1);
    run({"cmd_help", ""});
    EXPECT_EQ(value("cmd_help"), env_file);
    run({"cmd_help", nullptr, true});
    EXPECT_EQ(var_words().cmd_help_file, env_file);
    // CMD_HELP naming nothing: unset gives the bare name.
    setenv("CMD_HELP", (lib + "/missing.hlp").c_str(), 1);
    // Sets the variable again, because the earlier unset removed it and the next step should have
    // something to unset.
    run({"cmd_help", nullptr});
    run({"cmd_help", nullptr, true});
    EXPECT_EQ(var_words().cmd_help_file, "command.hlp");
    unsetenv("CMD_HELP");

    // Nothing created tool.hlp either, so this too is a library path given without the file being
    // there.
    run({"tool_help", ""});  // stands for gui_help
    EXPECT_EQ(value("gui_help"), lib + "/tool.hlp");
    // The file has to go first, as rmdir removes only an empty directory.
    unlink(env_file.c_str());
    rmdir(dir);
}

// Reading skips leading blanks, takes one sign and stops at the first character that is not a
// digit, so "12 34" is 12. Text with no number at its start is 0.
TEST(VarEffects, ValueNumber) {
    struct Case {
        const char* text;
        int64_t want;
    };
    // Too many digits stop at the end of the range. The lower end is -INT64_MAX, one above
    // INT64_MIN, so the two limits mirror each other.
    const Case cases[] = {
        {"", 0},
        {"abc", 0},
        {"  42", 42},
        {"-7x", -7},
        {"+3", 3},
        {"12 34", 12},
        {"9223372036854775807", INT64_MAX},
        {"99999999999999999999", INT64_MAX},
        {"-99999999999999999999", -INT64_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(value_number(c.text), c.want) << '"' << c.text << '"';
}

}  // namespace
