// User functions: reading a body, calling, the frames and their limits.
#include "shell/functions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "general/callback.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/function_frame.h"
#include "shell/var_assign.h"
#include "support/gui_fake.h"

namespace {

// The words of every "rec" call in the order they ran. It is global because a command handler gets
// no pointer of the test's own; SetUp empties it.
std::vector<strvec> calls;

// Stores the words after expansion, its own name first, so a test sees exactly what a body line
// turned into. It reports success, so a failing status comes from elsewhere.
int rec(int, strvec& argv, msg_group*) {
    calls.push_back(argv);
    return 0;
}

constexpr CommandEntry rows[] = {{"rec", rec, 0}};

// Reads a body from `lines` (the terminator "}") and defines `name`.
int load(const std::string& name, const strvec& lines, size_t* read = nullptr) {
    size_t i = 0;
    int count = 0;
    // The reader hands out one line per call and nothing once they run out, which is how the end
    // of the input looks to load_functions. Since i moves only when a line is handed out, it ends
    // as the number of lines taken, the terminator included.
    int status = load_functions(name, "}", "test", [&]() -> std::optional<std::string> {
        if (i >= lines.size()) return std::nullopt;
        return lines[i++];
    }, count);
    if (read) *read = i;
    return status;
}

class Functions : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        register_commands(rows);
        register_function_commands();
    }
    GuiFake gui;
};

// One body as typed and what must be stored of it. An empty help_after_first means that the help
// holds just the line naming the function.
struct BodyCase {
    const char* name;
    strvec lines;
    strvec body;
    strvec help_after_first;  // the help lines after the one naming the function
    size_t read;              // lines taken from the input
};

class FunctionBody : public Functions, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(FunctionBody, IsStoredAsWritten) {
    const BodyCase& c = GetParam();
    size_t read = 0;
    ASSERT_EQ(load("f", c.lines, &read), 0);
    auto f = find_function("f");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->body, c.body);
    // The comparison below starts at the second help line, so there must be a first one before
    // begin() + 1 is formed.
    ASSERT_FALSE(f->help.empty());
    EXPECT_EQ(strvec(f->help.begin() + 1, f->help.end()), c.help_after_first);
    // Reading must stop at the terminator: "OneLine" offers three lines but takes two, leaving
    // "calc 2" for whoever reads next.
    EXPECT_EQ(read, c.read);
}

// Indentation is counted in columns with a tab reaching to 8: the lines of "CommonIndentationGoes"
// start at columns 8, 12 and 8, so 8 columns go and the middle line keeps four blanks. A "#%"
// block is help only at the top of the body, and it stays in the body as well. A missing
// terminator is no error.
INSTANTIATE_TEST_SUITE_P(
    Cases, FunctionBody,
    ::testing::Values(
        BodyCase{"OneLine", {"calc 1", "}", "calc 2"}, {"calc 1"}, {}, 2},
        BodyCase{"CommonIndentationGoes", {"\tcalc 1", "\t    calc 2", "        calc 3", "}"},
                 {"calc 1", "    calc 2", "calc 3"}, {}, 4},
        BodyCase{"TrailingBlanksGo", {"  calc 1  \t", "}"}, {"calc 1"}, {}, 2},
        BodyCase{"HelpBlock", {"#%", "# doubles a number", "#%", "calc $1 * 2", "}"},
                 {"#%", "# doubles a number", "#%", "calc $1 * 2"}, {" doubles a number"}, 5},
        BodyCase{"HelpAfterAnOrdinaryLineIsNone", {"calc 1", "#%", "# no help", "#%", "}"},
                 {"calc 1", "#%", "# no help", "#%"}, {}, 5},
        BodyCase{"EndOfInputEndsTheBody", {"calc 1", "calc 2"}, {"calc 1", "calc 2"}, {}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A name or a body that load_functions must refuse. Rows about the name carry a harmless body, and
// rows about the body use the valid name "f", so each has one reason to fail.
struct RefusedCase {
    const char* name;
    std::string function;
    strvec lines;
};

class FunctionRefused : public Functions, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(FunctionRefused, LeavesTheEarlierDefinition) {
    const RefusedCase& c = GetParam();
    // A definition of the same name stands before, where the name allows one.
    const bool named = valid_function_name(c.function);
    if (named) {
        ASSERT_EQ(load(c.function, {"calc 1"}), 0);
    }
    // "DefinitionInside" fails at its second line, after "calc 2" was already read, so a body
    // taken in halfway may not replace the old one.
    EXPECT_EQ(load(c.function, c.lines), -1);
    if (named) {
        auto f = find_function(c.function);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->body, strvec{"calc 1"});
    } else {
        EXPECT_FALSE(find_function(c.function));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FunctionRefused,
                         ::testing::Values(RefusedCase{"Empty", "", {"calc 1"}},
                                           RefusedCase{"Digit", "f1", {"calc 1"}},
                                           RefusedCase{"Blank", "a b", {"calc 1"}},
                                           RefusedCase{"Dollar", "a$", {"calc 1"}},
                                           RefusedCase{"Semicolon", "a;b", {"calc 1"}},
                                           RefusedCase{"DefinitionInside", "f", {"calc 2", "function g() {", "}"}},
                                           RefusedCase{"DefineInside", "f", {"define g() {"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Functions, PositionalParametersComeFromTheCall) {
    ASSERT_EQ(load("f", {"rec $0 $# $2 $*"}), 0);
    EXPECT_EQ(cmd_line("f a b c", nullptr), 0);
    ASSERT_EQ(calls.size(), 1u);
    // $0 is the function's name, $# the count 3 and $2 the word "b", while $* becomes three
    // separate words and not one with blanks in it.
    EXPECT_EQ(calls[0], (strvec{"rec", "f", "3", "b", "a", "b", "c"}));
    // The frame must be gone once the call returns, or later lines at the prompt would still see
    // its parameters.
    EXPECT_EQ(current_frame(), nullptr);
}

TEST_F(Functions, FunctionShadowsTheBuiltInCommand) {
    // "builtin" makes the body reach the command of the same name; a plain "rec" would find the
    // function again and be refused as a call of itself.
    ASSERT_EQ(load("rec", {"builtin rec inner $1"}), 0);
    EXPECT_EQ(cmd_line("rec x", nullptr), 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (strvec{"rec", "inner", "x"}));
    // Once removed, the command is the built-in again.
    ASSERT_TRUE(remove_function("rec"));
    calls.clear();
    EXPECT_EQ(cmd_line("rec y", nullptr), 0);
    EXPECT_EQ(calls, (std::vector<strvec>{{"rec", "y"}}));
}

// The first call records one "rec", then its own call of "f" is refused and the failure becomes
// the status of the whole line. The depth has to return to 0 on this path too.
TEST_F(Functions, SelfCallIsRefusedUnlessRecursive) {
    ASSERT_EQ(load("f", {"rec", "f"}), 0);
    EXPECT_EQ(cmd_line("f", nullptr), -1);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(function_frames().depth, 0);
}

TEST_F(Functions, DepthLimitRefusesTheHundredAndFirstCall) {
    ASSERT_EQ(set_var("recursive"), 0);
    ASSERT_EQ(load("f", {"rec", "f"}), 0);
    (void)cmd_line("f", nullptr);
    // Each call records before it calls itself, so the number of records is the number of calls
    // let in. The refused one never reaches its "rec".
    EXPECT_EQ(calls.size(), static_cast<size_t>(function_max_depth));
    EXPECT_EQ(function_frames().depth, 0);
    // The refusal happens in the deepest frame, and every frame above it has to be taken off on
    // the way back; a leftover would count against the next call.
    EXPECT_TRUE(function_frames().stack.empty());
    // Nothing is left behind: the next call runs again.
    calls.clear();
    ASSERT_EQ(load("g", {"rec"}), 0);
    EXPECT_EQ(cmd_line("g", nullptr), 0);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Functions, BodyRemovingItsFunctionRunsOn) {
    // The definition leaves the list while its body is running. The second line must still run, so
    // the call may not depend on the list for the rest of the body.
    ASSERT_EQ(load("f", {"unfunction f", "rec after"}), 0);
    EXPECT_EQ(cmd_line("f", nullptr), 0);
    EXPECT_EQ(calls, (std::vector<strvec>{{"rec", "after"}}));
    EXPECT_FALSE(find_function("f"));
}

TEST_F(Functions, RedefinitionGoesToTheEnd) {
    ASSERT_EQ(load("a", {"rec 1"}), 0);
    ASSERT_EQ(load("b", {"rec 2"}), 0);
    ASSERT_EQ(load("a", {"rec 3"}), 0);
    const auto& list = function_list();
    ASSERT_EQ(list.size(), 2u);
    // A new definition of "a" takes the old one out and joins at the end, so the order a, b
    // becomes b, a and the size remains 2.
    EXPECT_EQ(list[0]->name, "b");
    EXPECT_EQ(list[1]->name, "a");
    EXPECT_EQ(list[1]->body, strvec{"rec 3"});
}

// Turns an event into text such as "1:f", the number of the event and the function's name, and
// adds it to the vector the callback was registered with.
int record_event(void* data, callback_event* ev) {
    static_cast<std::vector<std::string>*>(data)->push_back(std::to_string(ev->event) + ":" +
                                                          static_cast<const char*>(ev->data));
    return 0;
}

TEST_F(Functions, DefinitionAndRemovalCallTheCallbacks) {
    std::vector<std::string> by_name, any;
    add_callback("f", CB_FUNCTION, record_event, &by_name);
    add_callback("", CB_FUNCTION, record_event, &any);
    ASSERT_EQ(load("f", {"rec"}), 0);
    ASSERT_EQ(load("g", {"rec"}), 0);
    EXPECT_EQ(cmd_line("unfunction f g nosuch", nullptr), 0);
    // Event 1 is a definition and 2 a removal. The callback registered for "f" hears nothing of
    // "g", while the one with the empty name hears both. "nosuch" causes no event and does not
    // make the command fail.
    EXPECT_EQ(by_name, (std::vector<std::string>{"1:f", "2:f"}));
    EXPECT_EQ(any, (std::vector<std::string>{"1:f", "1:g", "2:f", "2:g"}));
}

TEST_F(Functions, TheWindowsCommandLineRemovesButDefinesNone) {
    ASSERT_EQ(load("f", {"rec"}), 0);
    ASSERT_EQ(load("-g", {"rec"}), 0);
    // The kind is switched after the two definitions, so that they exist for the removal below.
    gui.rec().kind = FrontEndKind::windows;
    // No terminal to read a body from: a definition is refused, removal
    // reads none and goes through.
    EXPECT_EQ(cmd_line("function h() {", nullptr), -1);
    EXPECT_FALSE(find_function("h"));
    // "-g" is a function here and not an option: it follows the first name and is removed along
    // with "f".
    EXPECT_EQ(cmd_line("function -d f '-g'", nullptr), 0);
    EXPECT_TRUE(function_list().empty());
}

struct ShiftCase {
    const char* name;
    std::string shift;
    std::string expected;  // "$# $*" after the shift
};

class Shift : public Functions, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(Shift, DropsParameters) {
    ASSERT_EQ(load("f", {GetParam().shift, "rec $# $*"}), 0);
    EXPECT_EQ(cmd_line("f a b c", nullptr), 0);
    ASSERT_EQ(calls.size(), 1u);
    strvec expected{"rec"};
    std::string w;
    // Splits the expected text at blanks. The blank added at the end pushes the last word out: "2
    // b c " gives 2, b and c behind "rec".
    for (char ch : GetParam().expected + " ") {
        if (ch == ' ') {
            if (!w.empty()) expected.push_back(w);
            w.clear();
        } else {
            w += ch;
        }
    }
    EXPECT_EQ(calls[0], expected);
}

// All rows start from the parameters a, b and c. A count of 0 drops all of them, and one larger
// than three does the same without stopping the body.
INSTANTIATE_TEST_SUITE_P(Cases, Shift,
                         ::testing::Values(ShiftCase{"One", "shift", "2 b c"},
                                           ShiftCase{"Two", "shift 2", "1 c"},
                                           ShiftCase{"ZeroDropsAll", "shift 0", "0"},
                                           ShiftCase{"AsManyAsThereAre", "shift 3", "0"},
                                           ShiftCase{"MoreThanThereAre", "shift 9", "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Functions, ShiftWithoutParametersFails) {
    strvec argv{"shift"};
    EXPECT_EQ(cmd_line("shift", nullptr), -1);
    ASSERT_EQ(load("f", {"shift", "rec $#"}), 0);
    // With no parameters to drop, the body goes on after "shift": "rec" still runs with $# as 0,
    // and its success is the status of the call.
    EXPECT_EQ(cmd_line("f", nullptr), 0);
    EXPECT_EQ(calls, (std::vector<strvec>{{"rec", "0"}}));
}

}  // namespace
