// How text is rendered for the terminal, the widths the screen gives
// characters, and cuts by columns.
#include "general/display_render.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

const std::string fffd = "\xef\xbf\xbd";

struct RenderCase {
    const char* name;
    std::string text;
    std::string shown;
};
void PrintTo(const RenderCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const RenderCase render_cases[] = {
    {"printable_ascii_is_unchanged", " hello, world ~!", " hello, world ~!"},
    {"tab_and_line_end_are_unchanged", "a\tb\nc\n", "a\tb\nc\n"},
    {"nul_is_caret_at", "a\0b\0"s, "a^@b^@"},
    {"c0_controls_take_caret_notation", "\x01\x07\x08\x0b\x0c\x0e\x1a",
     "^A^G^H^K^L^N^Z"},
    {"escape_and_the_c0_punctuation", "\x1b\x1c\x1d\x1e\x1f", "^[^\\^]^^^_"},
    {"del_is_caret_question_mark", "a\x7f", "a^?"},
    {"a_window_title_sequence", "\x1b]0;TITLE\x07", "^[]0;TITLE^G"},
    {"a_clipboard_write", "\x1b]52;c;aGVsbG8=\x07", "^[]52;c;aGVsbG8=^G"},
    {"a_screen_clear", "\x1b[2J\x1b[H", "^[[2J^[[H"},
    {"a_lone_cr_ends_a_line", "one\rtwo\r", "one\ntwo\n"},
    {"cr_lf_is_one_line_end", "one\r\ntwo\r\n", "one\ntwo\n"},
    {"cr_cr_lf_is_two_line_ends", "a\r\r\nb", "a\n\nb"},
    {"lf_cr_is_two_line_ends", "a\n\rb", "a\n\nb"},
    {"a_c1_byte_alone", "\x9b" "2J\x90\x80", "\\x9b2J\\x90\\x80"},
    {"c1_controls_in_utf8", "\xc2\x80\xc2\x85\xc2\x9b\xc2\x9f", "\\x80\\x85\\x9b\\x9f"},
    {"the_first_character_past_c1_is_printable", "\xc2\xa0\xc2\xbf", "\xc2\xa0\xc2\xbf"},
    {"overlong_two_bytes", "\xc0\xaf\xc1\xbf", fffd + fffd + fffd + fffd},
    {"overlong_three_bytes", "\xe0\x9f\xbf", fffd + "\\x9f" + fffd},
    {"overlong_four_bytes", "\xf0\x8f\xbf\xbf", fffd + "\\x8f" + fffd + fffd},
    {"surrogates", "\xed\xa0\x80\xed\xbf\xbf", fffd + fffd + "\\x80" + fffd + fffd + fffd},
    {"above_the_last_code_point", "\xf4\x90\x80\x80", fffd + "\\x90\\x80\\x80"},
    {"bytes_that_start_nothing", "\xf5\xfe\xff", fffd + fffd + fffd},
    {"a_truncated_character_is_one_replacement", "\xe4\xb8x\xf0\x9f\x98", fffd + "x" + fffd},
    {"a_lead_byte_before_a_control", "\xc3\x1b", fffd + "^["},
    {"a_continuation_byte_alone", "a\xa9" "b", "a" + fffd + "b"},
    {"valid_multibyte_text_is_unchanged",
     "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\xed\x9f\xbf\xee\x80\x80\xf4\x8f\xbf\xbf" + fffd,
     "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\xed\x9f\xbf\xee\x80\x80\xf4\x8f\xbf\xbf" + fffd},
    {"a_control_inside_an_encoded_word_value", "Re: \xe2\x82\xac\x1b]0;x\x07!",
     "Re: \xe2\x82\xac^[]0;x^G!"},
};
// clang-format on

class Render : public ::testing::TestWithParam<RenderCase> {};

TEST_P(Render, ShowsEveryCharacterPrintably) {
    const RenderCase& c = GetParam();
    const std::string shown = display_render(c.text);
    EXPECT_EQ(shown, c.shown);
    // Rendered text is final: rendering it again changes nothing.
    EXPECT_EQ(display_render(shown), shown);
}

INSTANTIATE_TEST_SUITE_P(Table, Render, ::testing::ValuesIn(render_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A CR at the end of one write and the LF at the start of the next are one
// line end; each write is otherwise rendered on its own.
TEST(DisplayRenderer, CarriesACarriageReturnOverToTheNextWrite) {
    const std::vector<std::vector<std::string>> runs = {
        {"a\r", "\nb"},            // one line end
        {"c\r", "d"},              // the CR alone was one
        {"e\r", "", "\n"},         // an empty write between changes nothing
        {"f\r\n", "\n"},           // the pair was complete: the LF is a line end of its own
        {"\n", "\r", "\r", "\n"},  // two line ends after the first
    };
    const std::string shown[] = {"a\nb", "c\nd", "e\n", "f\n\n", "\n\n\n"};
    for (size_t i = 0; i < runs.size(); ++i) {
        DisplayRenderer r;
        std::string out;
        for (const std::string& w : runs[i]) out += r.render(w);
        EXPECT_EQ(out, shown[i]) << i;
    }
}

struct WidthCase {
    char32_t code;
    int width;
};

TEST(DisplayWidth, FollowsTheTerminalsCells) {
    const WidthCase cases[] = {
        {U'a', 1},   {U'~', 1},   {0xe9, 1},   {0xa0, 1},    {0xfffd, 1}, {0x4e2d, 2},
        {0x3000, 2}, {0xff21, 2}, {0xac00, 2}, {0x1f600, 2}, {0x0301, 0}, {0x200b, 0},
        {0x1b, 0},   {0x7f, 0},   {0x85, 0},   {0x9b, 0},
    };
    for (const WidthCase& c : cases)
        EXPECT_EQ(display_char_width(c.code), c.width) << std::hex << static_cast<int>(c.code);

    struct TextCase {
        std::string text;
        size_t columns;
    };
    const TextCase texts[] = {
        {"", 0},          {"abc", 3},  {"\xe4\xb8\xad\xe6\x96\x87", 4},
        {"e\xcc\x81", 1},  // a combining mark takes no column
        {"a\tb", 3},      {"a\nb", 2}, {"^[[2J", 5},
        {"\\x9b", 4},
    };
    for (const TextCase& t : texts) EXPECT_EQ(display_width(t.text), t.columns) << t.text;
}

TEST(DisplayCut, KeepsWholeCharactersWithinTheColumns) {
    struct Case {
        std::string text;
        size_t columns;
        std::string kept;
    };
    const std::string zhong = "\xe4\xb8\xad", wen = "\xe6\x96\x87";
    const Case cases[] = {
        {"abcdef", 3, "abc"},
        {"abc", 10, "abc"},
        {"abc", 0, ""},
        {zhong + wen + zhong, 3, zhong},
        {zhong + wen + zhong, 4, zhong + wen},
        {zhong, 1, ""},
        {"a" + zhong, 2, "a"},
        {"e\xcc\x81x", 1, "e\xcc\x81"},  // the mark stays with its letter
        {"\xc3\xa9\xc3\xa9", 1, "\xc3\xa9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(c.text, 0, display_cut(c.text, c.columns)), c.kept)
            << c.text << " in " << c.columns;

    // However it is cut, what is kept is whole characters that fit.
    const std::string mixed = display_render("a\xe4\xb8\xad\x1b\xc2\x9b\xf0\x9f\x98\x80z\xcc\x81");
    for (size_t columns = 0; columns <= display_width(mixed) + 1; ++columns) {
        const std::string kept(mixed, 0, display_cut(mixed, columns));
        EXPECT_EQ(display_render(kept), kept) << columns;
        EXPECT_LE(display_width(kept), columns);
        if (kept.size() == mixed.size()) continue;
        const size_t next = kept.size() + utf8_char_at(mixed, kept.size()).length;
        EXPECT_GT(display_width(mixed.substr(0, next)), columns) << columns;
    }
}

}  // namespace
