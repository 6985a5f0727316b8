// The variable commands as command lines run them.
#include "shell/var_cmds.h"

#include <gtest/gtest.h>

#include <optional>

#include "shell/arith.h"
#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/var_assign.h"
#include "shell/var_effects.h"
#include "shell/var_fixture.h"
#include "shell/var_hooks.h"
#include "support/table_edit.h"

namespace {

// Feeds whole command lines to cmd_line and compares the status, the exact printed text and the
// message boxes with what each step expects. The fixture registers the commands and loads these
// descriptions, then VarCommands::run works through a list of steps whose effects add up within a
// test. Code outside the commands, such as address handling or message lists, is stood in for by
// functions placed in var_hooks. Where printed output is not enough, the tests read the option
// lists directly.
const std::string descriptions =
    "version 4.0\n" + var_entry("plain", "tty, string", "none") +
    var_entry("locked", "tty, readonly, string", nullptr) +
    var_entry("keep", "tty, string, permanent", "orig") +
    var_entry("folder", "tty, string, permanent", "~/Mail", "Where the folders are.");

// One command line, what it must print (exactly) and report (one message
// box with this text, or none), and its status.
struct Step {
    const char* line;
    int status;
    // Left empty, both texts are still checked: the step must then print nothing and show no box.
    std::string printed = "";
    std::string report = "";
};

class VarCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because cmd_line can run only commands that are registered.
        register_variable_commands();
        ASSERT_EQ(load_descriptions_text(descriptions), 0);
        // Read-only variables can be in the list (the program sets them).
        ASSERT_EQ(option_assign(OptionListId::set_options, {"locked=1"}), 0);
    }
    // The lookup behind msgout_var is not part of the fixture, so it is taken out by hand or it
    // would outlast the test.
    void TearDown() override { msgout_set_var_lookup(nullptr); }

    // Only the recorded output is cleared between steps. Variables, aliases and header lists carry
    // over, so the order of the steps matters: "set warning" makes later refusals speak.
    void run(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            SCOPED_TRACE(s.line);
            gui_.rec().printed.clear();
            gui_.rec().boxes.clear();
            EXPECT_EQ(cmd_line(s.line, nullptr), s.status);
            EXPECT_EQ(gui_.rec().printed, s.printed);
            if (s.report.empty()) {
                EXPECT_TRUE(gui_.rec().boxes.empty()) << gui_.rec().boxes[0].text;
            } else {
                // Must be fatal because boxes[0] is read next. It returns from run only: the
                // remaining steps are dropped, but the test that called it goes on.
                ASSERT_EQ(gui_.rec().boxes.size(), 1u);
                EXPECT_EQ(gui_.rec().boxes[0].text, s.report);
            }
        }
    }

    static std::optional<std::string> value(OptionListId list, const char* name) {
        const Option* o = find_option(list, name);
        return o ? std::optional<std::string>(o->value) : std::nullopt;
    }

    GuiFake gui_;
};

TEST_F(VarCommands, SetListsAssignsAndRefuses) {
    // The listing is sorted by name and shows a name without a value alone on its line; "plain" is
    // missing because its default "none" leaves it unset. In "set d=4 locked=2 e=5" the refusal
    // comes after "d" is stored and before "e" is looked at, as the checks below confirm.
    run({
        {"set b=2 a \"c=x y\"", 0},
        {"set", 0,
         "a\nb     \t2\nc     \tx y\nfolder     \t~/Mail\nkeep     \torig\nlocked     \t1\n"},
        {"set d=4 locked=2 e=5", -1},
        {"set warning", 0},
        {"set locked=2", -1, "", catalogue_text(27357, "locked")},
        {"set =x", -1, "", catalogue_text(27127, "=x")},
        {"set plain -= x", -1, "", catalogue_text(27126, "plain")},
    });
    EXPECT_EQ(value(OptionListId::set_options, "d"), "4");
    EXPECT_EQ(value(OptionListId::set_options, "e"), std::nullopt);
    EXPECT_EQ(value(OptionListId::set_options, "locked"), "1");
    // The message output reads variables through the store.
    EXPECT_STREQ(msgout_var("b"), "2");
}

TEST_F(VarCommands, Unset) {
    // Removing a name that is not set is no error, and "unset *" gives 0 although "locked" stays.
    // Naming "locked" outright gives -1.
    run({
        {"set a b keep=new", 0},
        {"unset", -1, "", catalogue_text(27131, "unset")},
        {"unset locked", -1},
        {"unset keep a nosuch", 0},
        {"unset *", 0},
    });
    // "*" removed what may go; the read-only one stays, the permanent one is
    // back at its default.
    EXPECT_EQ(option_list_vecs(OptionListId::set_options).names,
              (strvec{"folder", "keep", "locked"}));
    EXPECT_EQ(value(OptionListId::set_options, "keep"), "orig");
}

TEST_F(VarCommands, HelpOfVariables) {
    std::string folder_help = catalogue_text(27281, "\n", "folder") + "Where the folders are.\n";
    // "?all" follows the order of the descriptions (plain, locked, keep, folder), unlike the
    // listing of "set", which is sorted by name.
    run({
        {"set ?folder", 0, folder_help},
        {"unset ?folder", 0, folder_help},
        {"set ?nosuch", 0, catalogue_text(27279, "nosuch", "orvex")},
        {"set ?all", 0,
         catalogue_text(27281, "\n", "plain") + "Help.\n" + catalogue_text(27281, "\n", "locked") +
             "Help.\n" + catalogue_text(27281, "\n", "keep") + "Help.\n" + folder_help},
    });
    // With the windows up, "?all" opens a dialog instead of printing. The command ends with -1
    // even though the dialog function returned 0.
    ov_engine().gui_mode = 2;
    // Static so that the lambda below can use it without a capture; cleared because a static keeps
    // its content if the test is repeated in one process.
    static strvec dialogs;
    dialogs.clear();
    const TableEdit windows([](FrontEnd& t) {
        t.open_dialog = [](const char* d) {
            dialogs.emplace_back(d);
            return 0;
        };
    });
    run({{"set ?all", -1}});
    EXPECT_EQ(dialogs, strvec{"variables"});
}

TEST_F(VarCommands, HeaderListsAndPipedInput) {
    run({
        {"retain From Subject", 0},
        {"retain", 0, "From\nSubject\n"},
        {"ignore Received", 0},
        {"unretain From", 0},
        {"retain", 0, "Subject\n"},
        {"unignore *", 0},
        {"ignore", 0},
        {"set a | retain x", -1, "", catalogue_text(27133, "retain")},
        // No message set holds anything yet: an empty list sets nothing.
        {"set a | set v", 0},
    });
    EXPECT_EQ(value(OptionListId::set_options, "v"), std::nullopt);
    // The piped message list becomes the value of the named variable. In "set v=ignored" only the
    // name counts: "v" receives "1-3" and the text after the = is dropped.
    var_hooks().msg_group_text = [](msg_group*) { return std::optional<std::string>("1-3"); };
    run({{"set a | set v=ignored", 0}});
    EXPECT_EQ(value(OptionListId::set_options, "v"), "1-3");
}

TEST_F(VarCommands, SetDashReplacesThePositionalParameters) {
    strvec got;
    var_hooks().replace_positional = [&](strvec w) { got = std::move(w); };
    run({{"set - x \"y z\"", 0}});
    // The hook receives the dash as the first word, and the quoted "y z" stays one word.
    EXPECT_EQ(got, (strvec{"-", "x", "y z"}));
}

TEST_F(VarCommands, AliasesCommandsAndHeaderLines) {
    // With -q the status alone answers: 1 if one of the names exists, even after an unknown one,
    // and 0 if none does. A header name needs its colon, and a single quoted word such as "X-Foo:
    // one word" is looked up rather than stored. Headers are listed in the order they were set.
    // "unalias pal nosuch" reports the unknown name but still removes "pal" and gives 0.
    run({
        {"alias pal joe@x bob@y", 0},
        {"alias pal", 0, "joe@x bob@y\n"},
        {"group pal2=ann@z", 0},
        {"alias", 0, "pal     \tjoe@x bob@y\npal2     \tann@z\n"},
        {"alias nosuch", 1, catalogue_text(27163, "nosuch")},
        {"alias -q nosuch pal", 1},
        {"alias -q nosuch other", 0},
        {"alias builtin x", -1, "", catalogue_text(27164, "builtin")},
        {"alias \" pal\" x", -1, "", catalogue_text(27162, "alias")},
        {"alias =x y", -1, "", catalogue_text(27127, "=x y")},
        {"cmd twice \"calc !* * 2\"", 0},
        {"cmd '\\x' y", -1, "", catalogue_text(27164, "\\x")},
        {"my_hdr X-Foo bar", -1, "", catalogue_text(27161, "X-Foo")},
        {"my_hdr X-Foo: \"bar  baz\"", 0},
        {"my_hdr \"X-Foo: one word\"", 1, catalogue_text(27163, "X-Foo: one word")},
        {"my_hdr X-Bar: one", 0},
        {"my_hdr", 0, "X-Foo:     \tbar  baz\nX-Bar:     \tone\n"},
        {"expand", -1, "", catalogue_text(27160)},
        {"expand pal", 0, "pal: "},
        {"unalias", -1, "", catalogue_text(26529, "unalias")},
        {"set warning", 0},
        {"unalias pal nosuch", 0, "", catalogue_text(27166, "unalias", "nosuch")},
        {"uncmd *", 0},
        {"un_hdr X-Foo:", 0},
    });
    EXPECT_EQ(value(OptionListId::alias_list, "pal"), std::nullopt);
    EXPECT_EQ(value(OptionListId::alias_list, "pal2"), "ann@z");
    EXPECT_EQ(option_list_size(OptionListId::cmd_list), 0u);
    EXPECT_EQ(option_list_vecs(OptionListId::my_hdr_list).names, strvec{"X-Bar:"});
}

TEST_F(VarCommands, AliasesThroughTheAddressCode) {
    // Turns "joe@x bob@y" into "joe@x, bob@y", so the stored alias shows whether it passed through
    // here.
    var_hooks().normalize_address_list = [](std::string_view l) {
        return vec_join(vec_split(l, " ", true), ", ");
    };
    // Wraps whatever it is given. The output "<pal>" thus proves that "expand" hands over the
    // alias name and not the stored addresses.
    var_hooks().expand_aliases = [](std::string_view l) {
        return std::optional<std::string>("<" + std::string(l) + ">");
    };
    run({
        {"alias pal joe@x bob@y", 0},
        {"cmd c a b", 0},
        {"expand pal", 0, "pal: <pal>\n"},
    });
    EXPECT_EQ(value(OptionListId::alias_list, "pal"), "joe@x, bob@y");
    EXPECT_EQ(value(OptionListId::cmd_list, "c"), "a b");  // only aliases are addresses
}

TEST_F(VarCommands, ReadonlyAndAlternates) {
    var_hooks().login_name = [] { return std::string("me"); };
    // "readonly" stops at the unknown name: "plain" before it is locked, "folder" after it can
    // still be set. The listing of the alternates puts the host first, so joe@far prints as
    // !far!joe, while the variable keeps the words as typed.
    run({
        {"readonly plain nosuch folder", -1, catalogue_text(27358, "readonly", "nosuch")},
        {"set plain=1", -1},
        {"set folder=x", 0},
        {"alternates", 0},
        {"alternates hub joe@far", 0},
        {"alternates", 0, "hub !far!joe \n"},
        {"alts", 0, "hub !far!joe \n"},
    });
    EXPECT_EQ(value(OptionListId::set_options, "alternates"), "hub joe@far");
    EXPECT_EQ(var_words().alternates_list.size(), 2u);
}

TEST_F(VarCommands, ArithAssignsThroughTheStore) {
    register_arith_commands();
    register_variable_commands();  // installs the store of arith
    // Here += adds numbers, 42 + 1 = 43, where "set" would append text to a plain string. Refusals
    // follow the same rule as "set": silent until "warning" is set.
    run({
        {"arith n = 6 * 7", 0},
        {"arith n += 1", 0},
        {"arith locked = 1", -1},
        {"set warning", 0},
        {"arith locked = 1", -1, "", catalogue_text(27357, "locked")},
    });
    EXPECT_EQ(value(OptionListId::set_options, "n"), "43");
    EXPECT_EQ(value(OptionListId::set_options, "locked"), "1");
    // The result went into the option list and not into the environment.
    EXPECT_EQ(getenv("n"), nullptr);
}

// The windows show the option lists; each changed list reaches them, and
// only while they are up.
TEST_F(VarCommands, ChangedListsReachTheWindows) {
    // Collects the first argument of each recorded call, which is the number of the changed list
    // as text. run does not clear these calls, so the result covers the whole test so far.
    const auto lists = [&] {
        std::vector<std::string> out;
        for (const GuiCall& c : gui_.rec().calls_named("option_list_changed")) out.push_back(c.args[0]);
        return out;
    };
    run({{"alias early x@y", 0}});
    EXPECT_TRUE(lists().empty());
    ov_engine().gui_mode = 2;
    // Five commands lead to four calls: "set plain=1" changes the variables without an
    // option_list_changed call. The earlier "alias early" adds none either, as the windows were
    // not up then.
    run({{"alias pal joe@x", 0}, {"retain From", 0}, {"my_hdr X-A: b", 0}, {"ignore Received", 0},
         {"set plain=1", 0}});
    const auto id = [](OptionListId l) { return std::to_string(static_cast<int>(l)); };
    EXPECT_EQ(lists(), (std::vector<std::string>{id(OptionListId::alias_list), id(OptionListId::retain_list),
                                                 id(OptionListId::my_hdr_list), id(OptionListId::ignore_list)}));
}

}  // namespace
