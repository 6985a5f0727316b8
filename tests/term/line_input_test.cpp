// The line editor, driven through a scripted terminal.
#include "term/line_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "term/key_script.h"
#include "shell/engine_state.h"
#include "shell/keybind.h"
#include "shell/macros.h"
#include "support/gui_fake.h"

namespace {

// Types scripted keys into the line editor and checks the returned value, the line read and, where
// it matters, the exact echo. Editing keys, bindings and wrapping are driven by tables, one test
// per row; the other tests cover single situations such as signals, startup and piped input.
// Engine flags, variables and bindings are shared state that a test sets before it calls the
// reader. A result of 0 or more is the length of the line in bytes, while -1 means that no line
// was read.
struct EditCase {
    const char* name;
    // A C string, so a row can't type a NUL. Running out of keys acts as the end of input.
    const char* keys;
    long result;                   // what the read returns
    std::string line;              // the line read
    // Null skips the comparison of the echo. Otherwise it must match byte for byte, with "\b \b"
    // for each cell erased at the end of the line.
    const char* screen = nullptr;  // what was shown, when it matters
};
// Makes gtest name the row in a failure message instead of dumping the bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const EditCase edit_cases[] = {
    {"carriage_return_ends_the_line", "abc\rdef", 3, "abc"},
    {"line_end_ends_the_line", "abc\ndef", 3, "abc"},
    {"empty_line", "\r", 0, ""},
    {"end_of_input_after_text_gives_the_text", "ab", 2, "ab"},
    {"end_of_input_on_an_empty_line", "", -1, ""},
    {"eof_key_on_an_empty_line_ends_input", "\x04zz\r", -1, ""},
    {"eof_key_after_text_is_stored", "ab\x04\r", 3, "ab\x04", "ab^D\n"},
    {"erase_key", "abc\x7f\r", 2, "ab", "abc\b \b\n"},
    {"backspace_erases_too", "abc\b\b\r", 1, "a"},
    {"erase_on_an_empty_line_does_nothing", "\x7f\x7f" "a\r", 1, "a", "a\n"},
    {"erasing_a_control_character_takes_two_cells", "a\\\x01\x7f\r", 1, "a",
     "a\\\b \b^A\b \b\b \b\n"},
    {"erasing_takes_a_whole_utf8_character", "a\xc3\xa9\x7f\r", 1, "a", "a\xc3\xa9\b \b\n"},
    {"kill_erases_the_line", "abc\x15x\r", 1, "x", "abc\b \b\b \b\b \bx\n"},
    {"word_erase_then_more", "abc\x17x\r", 1, "x"},
    {"word_erase_stops_at_a_blank", "ab cd\x17\r", 3, "ab "},
    {"word_erase_takes_trailing_blanks_with_the_word", "ab cd  \x17\r", 3, "ab "},
    {"word_erase_stops_between_letters_and_others", "foo/bar\x17\r", 4, "foo/"},
    {"word_erase_of_punctuation_stops_at_letters", "foo/\x17\r", 3, "foo"},
    {"word_erase_keeps_non_ascii_letters_in_the_word", "a na\xc3\xafve\x17\r", 2, "a "},
    {"reprint_shows_the_line_again", "ab\x12\r", 2, "ab", "ab\nab\n"},
    {"tab_at_column_3_stores_five_blanks", "abc\t|\r", 9, "abc     |"},
    {"tab_at_column_0_stores_eight_blanks", "\t\r", 8, "        "},
    {"backslash_before_kill_stores_kill", "ab\\\x15\r", 3, "ab\x15", "ab\\\b \b^U\n"},
    {"backslash_before_erase_stores_erase", "a\\\x7f\r", 2, "a\x7f"},
    {"backslash_before_tab_stores_the_tab", "\\\t\r", 1, "\t"},
    {"backslash_before_a_letter_stays", "\\n\r", 2, "\\n"},
    {"double_backslash_stays", "\\\\\x15\r", 2, "\\\x15"},
    {"literal_next_before_kill", "a\x16\x15\r", 2, "a\x15", "a^\b \b^U\n"},
    {"literal_next_before_a_letter", "\x16q\r", 1, "q"},
    {"backslash_at_the_end_continues_the_line", "ab\\\rcd\r", 4, "abcd", "ab\\\ncd\n"},
    {"continued_line_ends_at_end_of_input", "ab\\\r", 2, "ab"},
    {"eof_key_on_a_continued_line_is_stored", "ab\\\r\x04\r", 3, "ab\x04"},
    // What is typed or pasted is echoed as the display sink renders it: no
    // key reaches the terminal as a control, and erasing takes the cells
    // the character was shown in.
    {"escape_is_echoed_in_caret_notation", "a\x1b[2J\r", 5, "a\x1b[2J", "a^[[2J\n"},
    {"a_c1_control_in_utf8_is_echoed_visibly", "a\xc2\x9b" "2J\r", 5, "a\xc2\x9b" "2J",
     "a\\x9b2J\n"},
    {"a_c1_byte_alone_is_echoed_visibly", "\x9b" "2J\r", 3, "\x9b" "2J", "\\x9b2J\n"},
    {"erasing_a_c1_control_takes_its_four_cells", "\xc2\x9b\x7f\r", 0, "",
     "\\x9b\b \b\b \b\b \b\b \b\n"},
    {"a_byte_that_starts_no_character_shows_a_replacement", "\xff" "x\r", 2, "\xff" "x",
     "\xef\xbf\xbdx\n"},
    {"a_broken_character_shows_one_replacement", "\xe4\xb8x\r", 3, "\xe4\xb8x",
     "\xef\xbf\xbdx\n"},
    {"erasing_a_wide_character_takes_two_cells", "a\xe4\xb8\xad\x7f\r", 1, "a",
     "a\xe4\xb8\xad\b \b\b \b\n"},
    {"erasing_bytes_of_an_unfinished_character_shows_nothing", "a\xe4\xb8\x7f\r", 1, "a",
     "a\n"},
    // The motions redraw what is right of the cursor and blank the cells
    // a deletion frees; a wide character moves as its two cells.
    {"delete_takes_the_character_under_the_cursor", "abc\x1b[D\x1b[D\x1b[3~\r", 2, "ac",
     "abc\b\bc \b\bc\n"},
    {"kill_to_end_blanks_the_rest", "abc\x1b[D\x1b[D\x0b\r", 1, "a", "abc\b\b  \b\b\n"},
    {"line_start_moves_over_wide_characters", "\xe4\xb8\xad" "b\x01x\r", 5,
     "x\xe4\xb8\xad" "b", "\xe4\xb8\xad" "b\b\b\bx\xe4\xb8\xad" "b\b\b\b\xe4\xb8\xad" "b\n"},
    {"word_back_passes_blanks_then_the_word", "ab cd  \x1b[1;5D\x1b[1;5D|\r", 8, "|ab cd  "},
    {"word_next_stops_after_the_word", "ab cd\x01\x1b[1;5C|\r", 6, "ab| cd"},
    {"reprint_shows_the_line_as_it_was_echoed", "\x16\x1b\xc2\x85\x12\r", 3,
     "\x1b\xc2\x85", "^\b \b^[\\x85\n^[\\x85\n"},
};
// clang-format on

class LineEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEdit, KeysMakeTheLine) {
    const EditCase& c = GetParam();
    KeyScript term(c.keys);
    // Declared after term, so it is destroyed first and the editor lets go of the terminal while
    // that still exists.
    ScriptedInput in(term);
    // The leftover text shows that a read replaces the line, even when it returns -1 and the line
    // must come back empty.
    std::string line = "old text";
    EXPECT_EQ(read_line("", line), c.result);
    EXPECT_EQ(line, c.line);
    if (c.screen) {
        EXPECT_EQ(term.screen, c.screen);
    }
}

// The row name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, LineEdit, ::testing::ValuesIn(edit_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineInput, PromptIsShownAndEveryLineIsRead) {
    KeyScript term("one\rtwo\r\x04");
    ScriptedInput in(term);
    std::string line;
    std::vector<std::string> lines;
    while (read_line("p> ", line) >= 0) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
    // The third prompt belongs to the read that Ctrl-D ends on an empty line, so two lines go with
    // three prompts.
    EXPECT_EQ(term.screen, "p> one\np> two\np> ");
}

// A prompt can carry a message's text (a subject, a file name): it is shown
// rendered, the hidden reader's too, and the line shown again after a
// completion listing puts it back the same way.
TEST(LineInput, PromptIsShownRendered) {
    KeyScript term("x\ry\r");
    ScriptedInput in(term);
    std::string line;
    EXPECT_EQ(read_line("\x1b]0;title\x07\r> ", line), 1);
    EXPECT_EQ(read_line_hidden("\x9b" "2J: ", line), 1);
    EXPECT_EQ(line, "y");
    // The carriage return inside the first prompt comes out as a line end, so the text after it
    // can't overwrite what stands before it. Of the hidden reply only the line end is shown, not
    // the "y".
    EXPECT_EQ(term.screen, "^[]0;title^G\n> x\n\\x9b2J: \n");
}

TEST(LineInput, EditingKeysFollowTheTerminal) {
    KeyScript term("ab\x08x\x03y\x02\r");  // ^H erases; ^C kills; ^B ends input
    ScriptedInput in(term);
    // The first three values are the keys for end of input, kill and erase; -1 leaves a key unset.
    // The script goes "ab", "a", "ax", "", "y", and ^B then comes after text, so it is stored
    // rather than ending the input.
    edit_keys() = EditKeys{2, 3, 8, -1, -1, -1};
    std::string line;
    EXPECT_EQ(read_line("", line), 2);
    EXPECT_EQ(line, "y\x02");
    // Delete still erases, and keys that are not set are stored.
    term = KeyScript("ab\x7f\x17\x15\r");
    EXPECT_EQ(read_line("", line), 3);
    EXPECT_EQ(line, "a\x17\x15");
}

// During startup the read gives an empty line with result 0, not the -1 of ended input. It clears
// the old text but neither shows the prompt nor asks for a key.
TEST(LineInput, NothingIsReadWhileStartupFilesAreRead) {
    KeyScript term("abc\r");
    ScriptedInput in(term);
    ov_engine().engine_flags |= EF_STARTUP;
    std::string line = "x";
    EXPECT_EQ(read_line("p> ", line), 0);
    EXPECT_EQ(line, "");
    EXPECT_EQ(term.reads, 0);
    EXPECT_EQ(term.screen, "");
}

TEST(LineInput, NoTerminalInputInTheWindowInterface) {
    KeyScript term("abc\r");
    ScriptedInput in(term);
    // In this mode the read fails before it asks the terminal for a key, so the script stays
    // untouched.
    ov_engine().gui_mode = 2;
    std::string line;
    EXPECT_EQ(read_line("", line), -1);
    EXPECT_EQ(term.reads, 0);
}

TEST(LineInput, TheReadClearsTheWaitingBit) {
    KeyScript term("a\r");
    ScriptedInput in(term);
    // Set by hand, so that the last check can tell a cleared bit from one that was never set.
    ov_engine().engine_flags |= EF_WAITING_INPUT;
    dynstr line;
    EXPECT_EQ(read_line_dyn(&line, ""), 1);
    EXPECT_EQ(line.text, "a");
    EXPECT_FALSE(ov_engine().engine_flags & EF_WAITING_INPUT);
}

// A terminal whose reads are cut short by a signal after `after` keys.
struct InterruptedScript final : LineTerminal {
    std::string keys;
    // The number of keys given before the interruption: with 2, "a" and "b" arrive and the third
    // request is cut short.
    size_t after;
    // Chooses whether the signal also asks the read to stop, or merely interrupts it.
    bool stop;
    size_t position = 0;
    // Makes the interruption happen once. It uses up no key, so position still equals after on the
    // next call, and without this flag the reader would be interrupted there forever.
    bool interrupted = false;
    std::string screen;
    InterruptedScript(std::string k, size_t a, bool s) : keys(std::move(k)), after(a), stop(s) {}
    int get_key() override {
        if (position == after && !interrupted) {
            interrupted = true;
            if (stop) {
                // What ran at the signal queued text as well.
                ov_engine().engine_flags |= EF_STOP;
                // Gives the stopped read some pending input to throw away.
                EXPECT_EQ(push_macro("queued"), 0);
            }
            return KEY_INTERRUPTED;
        }
        if (position >= keys.size()) return KEY_END;
        return static_cast<unsigned char>(keys[position++]);
    }
    void show(std::string_view t) override { screen += t; }
};

TEST(LineInput, StopBitCutsTheReadShortAndDropsPendingInput) {
    InterruptedScript term("abc\r", 2, true);
    // ScriptedInput accepts only a KeyScript, so this terminal is attached by hand and has to be
    // detached before it goes out of scope.
    line_input_set_terminal(&term);
    std::string line;
    EXPECT_EQ(read_line("p> ", line), -1);
    // The stop bit outlives the read, so the caller can still see why it got -1, while the queued
    // macro is gone.
    EXPECT_TRUE(ov_engine().engine_flags & EF_STOP);
    EXPECT_FALSE(macro_pending());
    line_input_set_terminal(nullptr);
}

TEST(LineInput, ASignalWithoutStopShowsTheLineAgain) {
    InterruptedScript term("abc\r", 2, false);
    line_input_set_terminal(&term);
    std::string line;
    EXPECT_EQ(read_line("p> ", line), 3);
    EXPECT_EQ(line, "abc");
    // After the signal the editor returns to the start of the row and shows the prompt and "ab"
    // again. The typed text survives, and "c" simply follows it.
    EXPECT_EQ(term.screen, "p> ab\rp> abc\n");
    line_input_set_terminal(nullptr);
}

TEST(LineInput, StaleStopBitDoesNotEndTheRead) {
    KeyScript term("abc\r");
    ScriptedInput in(term);
    // Set before the read begins, unlike the stop that arrives in the middle of one. Only the
    // latter may end a read, so the whole line still comes back.
    ov_engine().engine_flags |= EF_STOP;
    std::string line;
    EXPECT_EQ(read_line("", line), 3);
}

TEST(LineInput, TerminalModesLeftAloneStoreKeysAsTheyCome) {
    KeyScript term("ab\x15\x7f\r");
    ScriptedInput in(term);
    // With this flag kill and erase lose their effect and count as text, giving 4 bytes. The
    // return still ends the line, and the echo still uses caret notation.
    ov_engine().engine_flags |= EF_TERM_MODES;
    std::string line;
    EXPECT_EQ(read_line("", line), 4);
    EXPECT_EQ(line, "ab\x15\x7f");
    EXPECT_EQ(term.screen, "ab^U^?\n");
}

// Key bindings.

struct BindCase {
    const char* name;
    // Order matters only between bindings with equal keys, where the first one wins; otherwise the
    // longest match is taken.
    std::vector<KeyBinding> map;
    // Needs no return at the end when the binding's own text has a line end, as in "headers\n",
    // since that finishes the line.
    const char* keys;
    std::string line;
};
void PrintTo(const BindCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const BindCase bind_cases[] = {
    {"binding_runs_its_text", {{0, "\x18h", "headers\n"}}, "\x18h", "headers"},
    {"binding_text_follows_what_was_typed", {{0, "\x18h", "ers"}}, "head\x18h\r", "headers"},
    {"binding_text_is_stored_as_it_comes", {{0, "\x07", "a\x15" "b"}}, "\x07\r", "a\x15" "b"},
    {"keys_that_match_nothing_are_typed", {{0, "\x18h", "headers\n"}}, "\x18x\r", "\x18x"},
    {"keys_put_back_are_edited", {{0, "\x18h", "headers\n"}}, "ab\x18\x15z\r", "z"},
    {"longer_binding_wins", {{0, "\x18", "A"}, {0, "\x18\x18", "B"}}, "\x18\x18\r", "B"},
    {"shorter_binding_when_the_longer_breaks_off",
     {{0, "\x18", "A"}, {0, "\x18\x18", "B"}},
     "\x18z\r",
     "Az"},
    {"first_of_equal_bindings", {{0, "\x05", "one"}, {0, "\x05", "two"}}, "\x05\r", "one"},
    {"backslash_quotes_a_binding_key", {{0, "\x18h", "headers\n"}}, "\\\x18h\r", "\x18h"},
    {"backslash_quotes_a_printable_binding_key", {{0, "q", "quit\n"}}, "\\q\r", "q"},
    {"binding_cut_short_by_end_of_input", {{0, "\x18h", "headers\n"}}, "ab\x18", "ab\x18"},
};
// clang-format on

class Binding : public ::testing::TestWithParam<BindCase> {};

TEST_P(Binding, TypedKeysRunBindings) {
    const BindCase& c = GetParam();
    KeyScript term(c.keys);
    ScriptedInput in(term);
    // The rows run outside compose mode, so the command map is the one consulted. For "\x18z" with
    // bindings on "\x18" and "\x18\x18", the editor must see the "z" before it can settle on the
    // shorter one, and that key is then typed after the "A".
    key_bindings().command_map = c.map;
    std::string line;
    // Rows differ in length, so this only rules out -1; the text itself is compared next.
    EXPECT_GE(read_line("", line), 0);
    EXPECT_EQ(line, c.line);
}

INSTANTIATE_TEST_SUITE_P(Keys, Binding, ::testing::ValuesIn(bind_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineInput, KeysTypedAheadOutliveALineABindingEnds) {
    KeyScript term("\x18z\r");
    ScriptedInput in(term);
    // The first key could begin the longer binding, so "z" is read before "A\n" runs. That text
    // ends the line at once, and "z" must be kept for the next read instead of being lost.
    key_bindings().command_map = {{0, "\x18", "A\n"}, {0, "\x18\x18", "B"}};
    std::string line;
    EXPECT_EQ(read_line("", line), 1);
    EXPECT_EQ(line, "A");
    EXPECT_EQ(read_line("", line), 1);
    EXPECT_EQ(line, "z");
}

TEST(LineInput, ComposingUsesTheComposeBindings) {
    KeyScript term("\x05\r\x05\r");
    ScriptedInput in(term);
    key_bindings().command_map = {{0, "\x05", "command"}};
    key_bindings().compose_map = {{0, "\x05", "compose"}};
    std::string line;
    EXPECT_EQ(read_line("", line), 7);
    EXPECT_EQ(line, "command");
    // The same key now finds the other map, with both still installed. Each text has 7 letters, so
    // only comparing the line tells them apart.
    ov_engine().engine_flags |= EF_COMPOSE_MODE;
    EXPECT_EQ(read_line("", line), 7);
    EXPECT_EQ(line, "compose");
}

TEST(LineInput, AFiredBindingReadsItsTextInKeyNameMode) {
    KeyScript term("\x05");
    ScriptedInput in(term);
    // The line end splits the text over two reads: "ab" is returned first, and "cd" waits as
    // pending input.
    key_bindings().command_map = {{0, "\x05", "ab\ncd"}};
    std::string line;
    EXPECT_EQ(read_line("", line), 2);
    // Taken between the two reads, while "cd" is still waiting. Both bits have to be set now and
    // gone once the text is used up.
    const uint32_t flags = ov_engine().engine_flags;
    EXPECT_TRUE(flags & EF_PENDING_INPUT);
    EXPECT_TRUE(flags & EF_KEYNAMES_B);
    // The script holds no more keys, so the end of input finishes this line after "cd".
    EXPECT_EQ(read_line("", line), 2);
    EXPECT_EQ(line, "cd");
    EXPECT_FALSE(ov_engine().engine_flags & (EF_PENDING_INPUT | EF_KEYNAMES_B));
}

// Wrapping while composing.

struct WrapCase {
    const char* name;
    // An empty value isn't the same as an unset one: it wraps at 78. Eight words of 9 letters with
    // 7 blanks take 79 cells, so the eighth moves to the next line.
    const char* wrapcolumn;  // null: unset
    bool composing;
    const char* keys;
    // Every line up to the end of input. The blanks at a break belong to neither line.
    std::vector<std::string> lines;
};
void PrintTo(const WrapCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const WrapCase wrap_cases[] = {
    {"word_past_the_column_moves_to_the_next_line", "20", true,
     "aaaa bbbb cccc dddddddd\r", {"aaaa bbbb cccc", "dddddddd"}},
    {"blank_past_the_column_ends_the_line", "20", true,
     "aaaa bbbb cccc ddddd eeee\r", {"aaaa bbbb cccc ddddd", "eeee"}},
    {"runs_of_blanks_are_dropped", "10", true, "aaaa    bbbbbbb\r", {"aaaa", "bbbbbbb"}},
    {"a_word_longer_than_the_column_stays", "5", true, "abcdefgh\r", {"abcdefgh"}},
    {"control_characters_take_two_cells", "10", true, "ab\x16\x01 cdefgh\r",
     {"ab\x01", "cdefgh"}},
    {"no_wrapping_outside_composing", "10", false, "aaaa bbbb cccc\r", {"aaaa bbbb cccc"}},
    {"no_wrapping_without_a_column", nullptr, true, "aaaa bbbb cccc\r", {"aaaa bbbb cccc"}},
    {"empty_value_wraps_at_78", "", true,
     "aaaaaaaaa aaaaaaaaa aaaaaaaaa aaaaaaaaa aaaaaaaaa aaaaaaaaa aaaaaaaaa aaaaaaaaa\r",
     {"aaaaaaaaa aaaaaaaaa aaaaaaaaa aaaaaaaaa aaaaaaaaa aaaaaaaaa aaaaaaaaa", "aaaaaaaaa"}},
    {"continuation_is_not_joined_while_composing", nullptr, true, "ab\\\rcd\r", {"ab\\", "cd"}},
};
// clang-format on

class Wrap : public ::testing::TestWithParam<WrapCase> {};

// With a column of 20, "aaaa bbbb cccc dddddddd" would take 23 cells, so the line breaks after
// "cccc" and the last word starts the next read. Cells count, not bytes: "ab", ^A and " cdefgh"
// are 10 bytes but 11 cells, which is past a column of 10.
TEST_P(Wrap, ComposedLinesWrapAtTheColumn) {
    const WrapCase& c = GetParam();
    KeyScript term(c.keys);
    ScriptedInput in(term);
    if (c.wrapcolumn) in.set("wrapcolumn", c.wrapcolumn);
    if (c.composing) ov_engine().engine_flags |= EF_COMPOSE_MODE;
    std::vector<std::string> lines;
    std::string line;
    while (read_line("", line) >= 0) lines.push_back(line);
    EXPECT_EQ(lines, c.lines);
}

INSTANTIATE_TEST_SUITE_P(Keys, Wrap, ::testing::ValuesIn(wrap_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Standard input is a pipe holding `data` while alive.
class PipedStdin {
public:
    // Everything is written before anyone reads, so the data has to fit in the pipe's buffer or
    // the write would block.
    explicit PipedStdin(const std::string& data) {
        saved_ = dup(STDIN_FILENO);
        int p[2];
        EXPECT_EQ(pipe(p), 0);
        EXPECT_EQ(write(p[1], data.data(), data.size()), static_cast<ssize_t>(data.size()));
        // With the write end closed, the reader meets the end of input after the last byte instead
        // of waiting for more.
        close(p[1]);
        dup2(p[0], STDIN_FILENO);
        close(p[0]);
        // stdio remembers an end of file met earlier, which could hide the new data.
        std::clearerr(stdin);
    }
    ~PipedStdin() {
        // Puts the original input back, which also closes the last descriptor of the pipe's read
        // end.
        dup2(saved_, STDIN_FILENO);
        close(saved_);
        std::clearerr(stdin);
    }
    // A copy would restore and close the same saved descriptor a second time.
    PipedStdin(const PipedStdin&) = delete;
    PipedStdin& operator=(const PipedStdin&) = delete;

private:
    int saved_;
};

TEST(LineInput, WithoutATerminalLinesAreReadAsTheyCome) {
    GuiFake gui;
    using namespace std::string_literals;
    // The s suffix keeps the NUL inside the data; a plain C string would end there.
    PipedStdin in("one\r\nt\x15w\\\no\x04\n\ncr\ralone\nnul\0byte\nlast"s);
    ov_engine().engine_flags |= EF_NOT_TTY;
    // Queued macro text is taken before standard input, so it ends up in front of "one".
    ASSERT_EQ(push_macro("queued "), 0);
    std::vector<std::string> lines;
    std::string line;
    while (read_line("p> ", line) >= 0) lines.push_back(line);
    // Only a carriage return right before the line end is dropped; the one in "cr\ralone" stays.
    // Kill, end-of-input and backslash characters are plain data here, the empty line counts, and
    // "last" is returned without a closing line end.
    EXPECT_EQ(lines, (std::vector<std::string>{"queued one", "t\x15w\\", "o\x04", "", "cr\ralone",
                                               "nul\0byte"s, "last"}));
    EXPECT_EQ(gui.rec().printed, "");  // no prompt, no echo
}

TEST(LineInput, RepliesToQuestionsAreReadByTheEditor) {
    GuiFake gui;
    KeyScript term("n\r");
    ScriptedInput in(term);
    // The previous reader is kept and put back below, so that later questions don't go through
    // this one.
    line_reader_fn old = msgout_set_line_reader(read_reply);
    // The scripted "n" reaches the question through read_reply, and the answer comes back as 2.
    EXPECT_EQ(ask_confirm(3, "%s", "Go on?"), 2);
    msgout_set_line_reader(old);
    EXPECT_NE(term.screen.find("Go on?"), std::string::npos);
}

}  // namespace
