// Assigning variables: the assignment words, the three modes, the access
// check, removal and the permanent defaults.
#include "shell/var_assign.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "general/callback.h"
#include "shell/engine_state.h"
#include "shell/option_list.h"
#include "shell/var_fixture.h"
#include "shell/var_hooks.h"

namespace {

// Runs lists of assignment words through set_checked, set_var and the unset calls, then reads the
// set_options list back to see what was stored. The fixture loads these descriptions before each
// of its tests, so the attributes given here decide which assignments pass, and refusals show in
// the status and in the message boxes that GuiFake records. The rows of the table test share one
// option list and therefore start by unsetting the names they use. Computed variables, callbacks
// and the environment have tests of their own, the last without the fixture.
const std::string descriptions =
    "version 4.0\n" + var_entry("plain", "tty, string", "none") +
    var_entry("words", "tty, multivalue", "none", "Help.", {"a", "b"}) +
    var_entry("pick", "tty, singlevalue", "none", "Help.", {"a", "b"}) +
    var_entry("locked", "tty, readonly, string", nullptr) +
    var_entry("boss", "tty, admin, string", "none") +
    var_entry("keep", "tty, string, permanent", "orig");

class Assign : public ::testing::Test {
protected:
    // Loading also applies the defaults, so "keep" already holds "orig" when a test body starts. A
    // load that fails here keeps the body from running at all.
    void SetUp() override { ASSERT_EQ(load_descriptions_text(descriptions), 0); }

    // Keeps two states apart that the tests rely on: a name that is not in the list gives nullopt,
    // while a name set without a value gives an empty string.
    static std::optional<std::string> value(const char* name) {
        const Option* o = find_option(OptionListId::set_options, name);
        if (!o) return std::nullopt;
        return o->value;
    }

    GuiFake gui_;
};

TEST_F(Assign, WordsModesAndChecks) {
    struct Expect {
        const char* name;
        const char* value;  // null: not set
    };
    // With msg at 0 the row demands that no box was shown at all, not just that one message is
    // absent.
    struct Report {
        int msg = 0;
        const char* arg = nullptr;
    };
    struct Case {
        const char* name;
        // Each inner list is one call. {"words", "+=", "y"} and then {"words", "+=", "Y"} are two
        // calls on the same list, and a failure of the first shows only through the values
        // expected at the end.
        std::vector<strvec> steps;  // each through set_checked, as set does
        int result;                 // of the last step
        std::vector<Expect> expect;
        Report report{};
        uint32_t flags = 0;
    };
    // The status tells the modes apart: in these rows a last step with += gives 1, even where the
    // list stays as it was, while an assignment or a removal that is accepted gives 0. In {"a=",
    // "x y", "b"} the open "a=" takes "x y", which leaves "b" as a bare word with an empty value.
    // The access refusals stay silent unless "warning" is set, but malformed words and a wrong -=
    // are reported without it.
    const Case cases[] = {
        {"name= as the last word stores an empty value", {{"a="}}, 0, {{"a", ""}}},
        {"name= takes the next word as its value",
         {{"a=", "x y", "b"}},
         0,
         {{"a", "x y"}, {"b", ""}}},
        {"bare words each set a name", {{"a", "b", "c"}}, 0, {{"a", ""}, {"b", ""}, {"c", ""}}},
        {"a separate = takes the third word", {{"a", "=", "v", "b"}}, 0, {{"a", "v"}, {"b", ""}}},
        {"an = with nothing after it at the end", {{"a", "="}}, 0, {{"a", ""}}},
        {"a word beginning with = is refused", {{"=x", "b"}}, -1, {{"b", nullptr}}, {27127, "=x"}},
        {"adding a word to an unset list stores it", {{"words", "+=", "y"}}, 1, {{"words", "y"}}},
        {"adding a word in other letters leaves the list",
         {{"words", "+=", "y"}, {"words", "+=", "Y"}},
         1,
         {{"words", "y"}}},
        {"removing the last word unsets the list",
         {{"words", "+=", "y"}, {"words", "-=", "Y"}},
         0,
         {{"words", nullptr}}},
        {"the stored list has no blanks",
         {{"words=a, b,c"}, {"words", "+=", "d"}},
         1,
         {{"words", "a,b,c,d"}}},
        {"removing an absent word changes nothing",
         {{"words=a,b"}, {"words", "-=", "c"}},
         0,
         {{"words", "a,b"}}},
        {"removing from an empty list fails",
         {{"words"}, {"words", "-=", "c"}},
         -1,
         {{"words", ""}}},
        {"adding text to a plain string appends it",
         {{"plain=x"}, {"plain", "+=", "abc"}},
         1,
         {{"plain", "xabc"}}},
        {"removing from a plain string is refused",
         {{"plain=x"}, {"plain", "-=", "x"}},
         -1,
         {{"plain", "x"}},
         {27126, "plain"}},
        {"removing from an undescribed name is refused",
         {{"other=x"}, {"other", "-=", "x"}},
         -1,
         {{"other", "x"}},
         {27126, "other"}},
        {"an addition to a single choice replaces it",
         {{"pick=a"}, {"pick", "+=", "b"}},
         1,
         {{"pick", "b"}}},
        {"a readonly name after another keeps the earlier one",
         {{"a=1", "locked=2", "b=3"}},
         -1,
         {{"a", "1"}, {"locked", nullptr}, {"b", nullptr}}},
        {"a readonly name first stops the whole line",
         {
             {"locked=2", "a=1"},
         },
         -1,
         {{"locked", nullptr}, {"a", nullptr}}},
        {"a refusal is reported while warning is set",
         {{"warning"}, {"locked", "=", "2"}},
         -1,
         {{"locked", nullptr}},
         {27357, "locked"}},
        {"an admin variable is refused outside the privileged start",
         {{"boss=1"}},
         -1,
         {{"boss", nullptr}}},
        {"an admin variable may be set while privileged",
         {{"boss=1"}},
         0,
         {{"boss", "1"}},
         {},
         EF_PRIVILEGED},
        {"names of the help and window families stand for their variable",
         {{"title=T", "motif_help=h", "crt_win=5", "hdr_format=%s", "screen_win=3", "msg_win=9"}},
         0,
         {{"folder_title", "T"},
          {"title", nullptr},
          {"gui_help", "h"},
          {"motif_help", nullptr},
          {"message_lines", "5"},
          {"summary_fmt", "%s"},
          {"summary_lines", "3"},
          {"compose_lines", "9"}}},
        {"other synonym rows keep their own name",
         {{"asksub", "visual=ed"}},
         0,
         {{"asksub", ""}, {"ask", nullptr}, {"visual", "ed"}, {"editor", nullptr}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value left by an earlier row would change the next one: "warning" left set would turn
        // the silent refusal of "boss" into a box. The names here are the ones values are stored
        // under, so "gui_help" is listed and "motif_help" is not. The status is dropped because
        // most of the names are not set.
        for (const char* n : {"a", "b", "c", "words", "plain", "pick", "other", "warning", "boss",
                              "title", "folder_title", "gui_help", "message_lines", "summary_fmt",
                              "summary_lines", "compose_lines", "asksub", "visual"})
            (void)unset_var(OptionListId::set_options, n);
        gui_.rec().boxes.clear();
        // Assigned whole rather than or-ed in, so EF_PRIVILEGED from one row does not reach the
        // next.
        ov_engine().engine_flags = c.flags;
        int result = 0;
        for (const strvec& step : c.steps) result = set_checked(OptionListId::set_options, step);
        EXPECT_EQ(result, c.result);
        for (const Expect& e : c.expect) {
            SCOPED_TRACE(e.name);
            if (e.value)
                EXPECT_EQ(value(e.name), std::optional<std::string>(e.value));
            else
                EXPECT_EQ(value(e.name), std::nullopt);
        }
        // The streamed text is evaluated only when the expectation fails, so boxes[0] is read only
        // if there is a box.
        if (c.report.msg)
            EXPECT_TRUE(was_reported(gui_, catalogue_text(c.report.msg, c.report.arg)));
        else
            EXPECT_TRUE(gui_.rec().boxes.empty()) << gui_.rec().boxes[0].text;
    }
}

TEST_F(Assign, UnsetRestoresPermanentDefaultsAndRefusesReadonly) {
    EXPECT_EQ(value("keep"), "orig");  // the default was applied at load
    ASSERT_EQ(set_var("keep", "=", "changed"), 0);
    // The status is 1 although the name stays in the list: a permanent variable goes back to its
    // default instead of disappearing.
    EXPECT_EQ(unset_var_checked(OptionListId::set_options, "keep"), 1);
    EXPECT_EQ(value("keep"), "orig");

    // option_assign gets past the readonly attribute, which set_checked would enforce. The value
    // has to be there first, or the -1 below could not be told from a name that is not set.
    ASSERT_EQ(option_assign(OptionListId::set_options, {"locked=1"}), 0);  // unchecked
    EXPECT_EQ(unset_var_checked(OptionListId::set_options, "locked"), -1);
    EXPECT_EQ(value("locked"), "1");

    ASSERT_EQ(set_var("plain", "=", "x"), 0);
    EXPECT_EQ(unset_var_checked(OptionListId::set_options, "plain"), 1);
    // The second call finds nothing to remove and gives 0, which is not a failure. An empty name
    // is treated the same way.
    EXPECT_EQ(unset_var_checked(OptionListId::set_options, "plain"), 0);
    EXPECT_EQ(unset_var(OptionListId::set_options, ""), 0);
}

TEST_F(Assign, ComputedVariablesAreRefusedAndComposeStateIsHandedOn) {
    std::vector<std::pair<std::string, int>> handed;
    VarHooks& h = var_hooks();
    // An answer from this hook is what marks a name as computed. "is_gui" gets one and is refused;
    // nullopt for "a" and "b" leaves them ordinary variables.
    h.magic_var = [](std::string_view n) -> std::optional<std::string> {
        if (n == "is_gui") return "0";
        return std::nullopt;
    };
    h.compose_state = [&](std::string_view v, int mode) { handed.emplace_back(v, mode); };

    // Words are handled from left to right and the first refusal ends the call: "a" keeps its 1
    // and "b=2" is not reached.
    EXPECT_EQ(set_checked(OptionListId::set_options, strvec{"a=1", "is_gui=1", "b=2"}), -1);
    EXPECT_TRUE(was_reported(gui_, catalogue_text(27128, "is_gui")));
    EXPECT_EQ(value("a"), "1");
    EXPECT_EQ(value("is_gui"), std::nullopt);
    EXPECT_EQ(value("b"), std::nullopt);

    // The value goes to the hook instead of the list, with += arriving as mode 1, so the variable
    // still counts as unset afterwards.
    EXPECT_EQ(set_var("compose_state", "+=", "edited"), 0);
    EXPECT_EQ(value("compose_state"), std::nullopt);
    EXPECT_EQ(handed, (std::vector<std::pair<std::string, int>>{{"edited", 1}}));
}

TEST_F(Assign, CallbacksSeeTheStoredValueAndTheUnset) {
    struct Seen {
        std::vector<std::pair<int, std::string>> events;
    } seen;
    // The lambda captures nothing and reaches the record through the data pointer.
    callback_record* r = add_callback(
        "wrapcolumn", CB_VARIABLE,
        [](void* data, callback_event* ev) {
            auto* s = static_cast<Seen*>(data);
            // The unset event carries no data, and a std::string must not be built from a null
            // pointer.
            s->events.emplace_back(ev->event,
                                   ev->data ? static_cast<const char*>(ev->data) : "(null)");
            return 0;
        },
        &seen);
    ASSERT_EQ(set_var("wrapcolumn"), 0);              // set with no value: 78, rewritten
    ASSERT_EQ(set_var("wrapcolumn", "=", "70x"), 0);  // the number in the value
    ASSERT_EQ(unset_var(OptionListId::set_options, "wrapcolumn"), 1);
    ASSERT_EQ(unset_var(OptionListId::set_options, "wrapcolumn"), 0);  // not set: no event
    // The callback holds a pointer to the local "seen", so it is removed before that goes out of
    // scope.
    remove_callback(r);
    // Four calls leave three events. Event 1 carries the value after it was rewritten, "78" for no
    // value and "70" for "70x"; event 2 is the unset.
    EXPECT_EQ(seen.events,
              (std::vector<std::pair<int, std::string>>{{1, "78"}, {1, "70"}, {2, "(null)"}}));
}

TEST(AssignEnv, SetAndUnsetEnvironment) {
    ASSERT_EQ(set_env("OV_TEST_ENV", "v"), 0);
    EXPECT_STREQ(getenv("OV_TEST_ENV"), "v");
    ASSERT_EQ(unset_env("OV_TEST_ENV"), 0);
    EXPECT_EQ(getenv("OV_TEST_ENV"), nullptr);
    // An empty name is an error when setting, in the environment as in the list, whereas unset_var
    // answers 0 for it.
    EXPECT_EQ(set_env("", "v"), -1);
    EXPECT_EQ(set_var("", "=", "v"), -1);
}

}  // namespace
