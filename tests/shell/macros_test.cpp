// Pending input, keyboard macros and the key-sequence comparison.
#include "shell/macros.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "term/key_script.h"
#include "shell/engine_state.h"
#include "shell/keybind.h"
#include "term/line_input.h"
#include "support/gui_fake.h"

namespace {

constexpr uint32_t keyname_bits = EF_KEYNAMES_A | EF_KEYNAMES_B;

// Reads `n` characters with macro_getc; what the terminal gave shows as "|"
// followed by its keys, the end of input as "$".
std::string read_chars(KeySource& source, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        const bool pending = macro_pending();
        const int c = macro_getc(source);
        if (c < 0) {
            out += '$';
            break;
        }
        if (!pending) out += '|';
        out += static_cast<char>(c);
    }
    return out;
}

TEST(Macros, PendingInputIsReadBeforeTheTerminal) {
    KeyScript term("typed\r");
    ScriptedInput in(term);
    ASSERT_EQ(push_macro("queued\n"), 0);
    std::string line;
    EXPECT_EQ(read_line("", line), 6);
    EXPECT_EQ(line, "queued");
    EXPECT_EQ(term.reads, 0);
    EXPECT_EQ(read_line("", line), 5);
    EXPECT_EQ(line, "typed");
}

TEST(Macros, AMacroPushedWhileAnotherIsReadIsReadFirst) {
    KeyScript term("t");
    ASSERT_EQ(push_macro("ab"), 0);
    EXPECT_EQ(read_chars(term, 1), "a");
    ASSERT_EQ(push_macro("XY"), 0);
    EXPECT_EQ(read_chars(term, 5), "XYb|t$");
}

TEST(Macros, AppendedTextComesAfterEverythingQueuedBeforeIt) {
    KeyScript term;
    ASSERT_EQ(push_macro("2"), 0);
    ASSERT_EQ(append_macro("3"), 0);
    ASSERT_EQ(push_macro("1"), 0);
    ASSERT_EQ(append_macro("4"), 0);
    EXPECT_EQ(read_chars(term, 5), "1234$");
}

TEST(Macros, TheBitsFollowTheEntryOnTop) {
    KeyScript term;
    uint32_t& flags = ov_engine().engine_flags;
    ASSERT_EQ(push_macro("ab"), 0);
    ASSERT_EQ(append_macro("cd"), 0);
    EXPECT_EQ(flags & (keyname_bits | EF_PENDING_INPUT), EF_PENDING_INPUT);
    EXPECT_EQ(read_chars(term, 1), "a");
    EXPECT_EQ(flags & keyname_bits, 0u);
    // The last character of "ab" pops it: the appended text is on top.
    EXPECT_EQ(read_chars(term, 1), "b");
    EXPECT_EQ(flags & keyname_bits, keyname_bits);
    // A text pushed now keeps the key-name mode it was queued in.
    ASSERT_EQ(push_macro("x"), 0);
    EXPECT_EQ(flags & keyname_bits, keyname_bits);
    EXPECT_EQ(read_chars(term, 3), "xcd");
    EXPECT_EQ(flags & (keyname_bits | EF_PENDING_INPUT), 0u);
    EXPECT_FALSE(macro_pending());
}

TEST(Macros, PopAndClear) {
    KeyScript term("t");
    uint32_t& flags = ov_engine().engine_flags;
    ASSERT_EQ(append_macro("bottom"), 0);
    ASSERT_EQ(push_macro("top"), 0);
    pop_macro();
    EXPECT_EQ(flags & keyname_bits, keyname_bits);
    EXPECT_EQ(read_chars(term, 1), "b");
    ASSERT_EQ(push_macro("more"), 0);
    clear_macros();
    EXPECT_FALSE(macro_pending());
    EXPECT_EQ(flags & (keyname_bits | EF_PENDING_INPUT), 0u);
    EXPECT_EQ(read_chars(term, 2), "|t$");
    pop_macro();  // nothing to pop
    EXPECT_FALSE(macro_pending());
}

TEST(Macros, EmptyTextQueuesNothing) {
    ASSERT_EQ(push_macro(""), 0);
    ASSERT_EQ(append_macro(""), 0);
    EXPECT_FALSE(macro_pending());
    EXPECT_FALSE(ov_engine().engine_flags & EF_PENDING_INPUT);
}

struct KeyNameCase {
    const char* name;
    const char* text;
    bool appended;  // queued with append_macro (key-name mode), else pushed
    std::string key;
    bool closed;
    std::string next;  // what macro_getc reads next ("|" marks the terminal)
};
void PrintTo(const KeyNameCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const KeyNameCase key_name_cases[] = {
    {"name_up_to_the_bracket", "up]x", true, "up", true, "x"},
    {"empty_name", "]x", true, "", true, "x"},
    {"text_runs_out", "up", true, "up", false, "|t"},
    {"thirty_one_characters_at_most", "0123456789012345678901234567890123]", true,
     "0123456789012345678901234567890", false, "1"},
    {"a_thirty_second_character_is_not_read", "0123456789012345678901234567890]x", true,
     "0123456789012345678901234567890", false, "]"},
    {"not_in_key_name_mode", "up]x", false, "", false, "u"},
};
// clang-format on

class KeyNames : public ::testing::TestWithParam<KeyNameCase> {};

TEST_P(KeyNames, ReadKeyName) {
    const KeyNameCase& c = GetParam();
    KeyScript term("t");
    ASSERT_EQ(c.appended ? append_macro(c.text) : push_macro(c.text), 0);
    const KeyName k = read_key_name(term);
    EXPECT_EQ(k.name, c.key);
    EXPECT_EQ(k.closed, c.closed);
    EXPECT_EQ(read_chars(term, c.next.size() - (c.next[0] == '|')), c.next);
}

INSTANTIATE_TEST_SUITE_P(Macros, KeyNames, ::testing::ValuesIn(key_name_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Macros, CheckKeyBrackets) {
    struct Case {
        const char* keys;
        bool ok;
    };
    const Case cases[] = {
        {"", true},      {"abc", true},     {"[up]", true},   {"[up", false},
        {"\\[up", true}, {"a]", true},      {"[a][b", false}, {"[a\\]", false},
        {"[a[b]", true}, {"\\\\[a", false}, {"x[y]z", true},
    };
    for (const Case& c : cases) EXPECT_EQ(check_key_brackets(c.keys), c.ok) << c.keys;
}

TEST(Macros, MacroInputWords) {
    EXPECT_EQ(macro_input_word("getstr", false), 1);
    EXPECT_EQ(macro_input_word("getline", false), 1);
    EXPECT_EQ(macro_input_word("getchar", false), 0);
    EXPECT_EQ(macro_input_word("GETLINE", true), 0);
}

// A macro "getline def" read up to the blank after its word: the line typed
// comes next, then the rest of the macro.
struct GetlineCase {
    const char* name;
    const char* word;
    const char* typed;
    std::string read;  // what is read after the word, up to the end
};
void PrintTo(const GetlineCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const GetlineCase getline_cases[] = {
    {"getline_adds_a_line_end", "getline", "typed\r", "typed\ndef"},
    {"getstr_adds_none", "getstr", "typed\r", "typeddef"},
    {"empty_line_queues_nothing", "getline", "\r", "def"},
    {"typed_line_is_edited", "getline", "tx\x7fyped\r", "typed\ndef"},
};
// clang-format on

class Getline : public ::testing::TestWithParam<GetlineCase> {};

TEST_P(Getline, MacroStopsForATypedLine) {
    const GetlineCase& c = GetParam();
    KeyScript term(c.typed);
    ScriptedInput in(term);
    // No binding applies while the line is typed.
    key_bindings().command_map = {{0, "t", "bound"}};
    ASSERT_EQ(push_macro(std::string(c.word) + " def"), 0);
    std::string word;
    for (int ch; (ch = macro_getc(term)) != ' ';) word += static_cast<char>(ch);
    EXPECT_EQ(macro_input_word(word, true), 1);
    EXPECT_FALSE(macro_stack_set_aside());
    EXPECT_EQ(read_chars(term, c.read.size() + 1), c.read + "$");
}

INSTANTIATE_TEST_SUITE_P(Macros, Getline, ::testing::ValuesIn(getline_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Macros, ASecondGetlineWhileOneWaitsIsRefused) {
    KeyScript term("typed\r");
    ScriptedInput in(term);
    int inner = 0;
    term.before_key = [&](size_t n) {
        if (n == 0) inner = read_macro_line(true);
    };
    ASSERT_EQ(push_macro("rest"), 0);
    EXPECT_EQ(read_macro_line(false), 1);
    EXPECT_EQ(inner, -1);
    EXPECT_EQ(read_chars(term, 10), "typedrest$");
}

TEST(Macros, TextQueuedWhileTheLineIsTypedComesBeforeTheRest) {
    KeyScript term("typed\r");
    ScriptedInput in(term);
    bool queued = false;
    term.before_key = [&](size_t n) {
        if (n == 5 && !queued) {
            queued = true;
            ASSERT_EQ(push_macro("X\nY"), 0);
        }
    };
    ASSERT_EQ(push_macro("rest"), 0);
    // The typed line ends before the text queued meanwhile is read; that
    // text stays above the rest of the macro.
    EXPECT_EQ(read_macro_line(false), 1);
    EXPECT_EQ(read_chars(term, 13), "typedX\nYrest$");
}

TEST(Macros, NoLineDropsTheRestOfTheMacro) {
    KeyScript term("");
    ScriptedInput in(term);
    ASSERT_EQ(push_macro("rest"), 0);
    EXPECT_EQ(read_macro_line(true), -1);
    EXPECT_FALSE(macro_pending());
    EXPECT_FALSE(macro_stack_set_aside());
    // A later getline is not refused.
    term = KeyScript("ok\r");
    EXPECT_EQ(read_macro_line(true), 1);
    EXPECT_EQ(read_chars(term, 4), "ok\n$");
}

TEST(Macros, ClearMacrosDropsTheStackSetAside) {
    KeyScript term("typed\r");
    ScriptedInput in(term);
    term.before_key = [&](size_t n) {
        if (n == 0) clear_macros();
    };
    ASSERT_EQ(push_macro("rest"), 0);
    EXPECT_EQ(read_macro_line(false), 1);
    EXPECT_EQ(read_chars(term, 10), "typed$");
}

const KeyBindingList some_bindings = {
    {KEY_MACRO, "\x1b[A", "previous\n"},
    {0, "\x18h", "headers"},
    {KEY_MACRO, "\x01", "tab\there"},
    {KEY_MACRO, "\x01", "second"},
};

TEST(Macros, ListMacros) {
    GuiFake gui;
    EXPECT_EQ(list_macros("map", some_bindings), 0);
    EXPECT_EQ(gui.rec().printed,
              "key macros of map:\n"
              "\\E[A" +
                  std::string(18, ' ') +
                  "previous\\n\n"
                  "^A" +
                  std::string(20, ' ') +
                  "tab\\there\n"
                  "^A" +
                  std::string(20, ' ') + "second\n");
    gui.rec().printed.clear();
    EXPECT_EQ(list_macros("map!", {{0, "\x18h", "headers"}}), -1);
    EXPECT_EQ(gui.rec().printed, "no key macros are defined for map!\n");
}

TEST(Macros, LookupMacro) {
    const std::string* t = lookup_macro(some_bindings, "\x01");
    ASSERT_TRUE(t);
    EXPECT_EQ(*t, "tab\there");
    EXPECT_EQ(lookup_macro(some_bindings, "\x18h"), nullptr);  // a command, not a macro
    EXPECT_EQ(lookup_macro(some_bindings, "\x1b["), nullptr);
}

TEST(KeySequences, Compare) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view a, b;
        KeyseqOrder order;
    };
    const Case cases[] = {
        {"a", "a", KEYSEQ_EQUAL},
        {"", "", KEYSEQ_EQUAL},
        {"\x1b[", "\x1b[A", KEYSEQ_A_PREFIX},
        {"\x1b[A", "\x1b[", KEYSEQ_B_PREFIX},
        {"", "x", KEYSEQ_A_PREFIX},
        {"ab", "ac", KEYSEQ_DIFFERENT},
        {"abc", "ax", KEYSEQ_DIFFERENT},
        {"a\0b"sv, "a\0c"sv, KEYSEQ_DIFFERENT},
        {"a\0"sv, "a"sv, KEYSEQ_B_PREFIX},
        {"\xff", "\x7f", KEYSEQ_DIFFERENT},
    };
    for (const Case& c : cases) EXPECT_EQ(keyseq_cmp(c.a, c.b), c.order) << c.a << " / " << c.b;
}

TEST(KeySequences, MatchKeys) {
    const KeyBindingList list = {
        {0, "\x1b[A", "up"}, {0, "\x1b", "esc"}, {0, "\x1b[B", "down"}, {0, "\x1b", "esc2"}};
    KeyMatch m = match_keys(list, "\x1b");
    ASSERT_TRUE(m.exact);
    EXPECT_EQ(m.exact->text, "esc");
    EXPECT_TRUE(m.longer);
    m = match_keys(list, "\x1b[");
    EXPECT_FALSE(m.exact);
    EXPECT_TRUE(m.longer);
    m = match_keys(list, "\x1b[B");
    ASSERT_TRUE(m.exact);
    EXPECT_EQ(m.exact->text, "down");
    EXPECT_FALSE(m.longer);
    m = match_keys(list, "\x1b[C");
    EXPECT_FALSE(m.exact || m.longer);
    EXPECT_TRUE(key_bindings().command_map.empty());
    EXPECT_TRUE(key_bindings().compose_map.empty());
}

}  // namespace
