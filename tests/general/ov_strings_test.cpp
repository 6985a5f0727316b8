#include "general/ov_strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

int sign(int r) {
    return (r > 0) - (r < 0);
}

TEST(Strings, ConvertEscapes) {
    struct Case {
        std::string in, want;
    };
    const Case cases[] = {
        {"^[x", "\033x"},
        {"\\101", "A"},
        {"\\400", "\\400"},  // above 255: stays as written
        {"\\0", "\\0"},      // 0 is no character
        {"\\000x", "\\000x"},
        {"\\1234", "S4"},  // at most three digits
        {"\\18", "\0018"},
        {"\\9", "\\9"},
        {"\\E\\b\\f\\n\\r\\t", "\033\b\f\n\r\t"},
        {"\\\\n", "\\n"},
        {"\\^A", "^A"},
        {"\\q", "\\q"},
        {"end\\", "end\\"},
        {"\\Ca\\CZ\\C[\\C_", "\001\032\033\037"},
        {"\\C?\\C~\\C/", "\177\036\037"},
        {"^a^?^~^/^\\", std::string("\001\177\036\037\034")},
        {"\\C1", "\\C1"},
        {"\\C", "\\C"},
        {"^1", "^1"},
        {"a^", "a^"},
        {"plain \xe9", "plain \xe9"},
    };
    for (const Case& c : cases) EXPECT_EQ(convert_escapes(c.in), c.want) << c.in;
}

TEST(Strings, ShowEscapes) {
    struct Case {
        std::string in;
        int mode;
        std::string want;
    };
    const Case cases[] = {
        {"\n\r\t\033", 1, "\\n\\r\\t\\E"},
        {"\n\r\t\033", 0, "\\n\\r\\t\\E"},
        {"\n\r\t\033", -1, "RETRETTABESC"},
        {"\001\036\037\034\177", 1, "\\CA\\C~\\C_\\C\\\\C?"},
        {"\001\036\177", 0, "^A^~^?"},
        {"\001", -1, "^A"},
        {"^\\", 1, "\\^\\\\"},
        {"^\\", 0, "^\\"},
        {std::string("a\0b", 3), 1, "a\\C@b"},
        {"caf\xe9", 1, "caf\xe9"},
    };
    for (const Case& c : cases) EXPECT_EQ(show_escapes(c.in, c.mode), c.want) << c.mode;
}

// What show_escapes writes, convert_escapes reads back.
TEST(Strings, ShownEscapesConvertBack) {
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(convert_escapes(show_escapes(all, 1)), all);
    for (char c : all) {
        std::string one(1, c);
        EXPECT_EQ(convert_escapes(show_escapes(one, 1)), one) << static_cast<int>(c);
    }
    // The caret form reads back when the text has no carets or backslashes.
    std::string controls = "a\001b\010\033\036\037\177\n";
    EXPECT_EQ(convert_escapes(show_escapes(controls, 0)), controls);
}

TEST(Strings, WrapLines) {
    struct Case {
        const char* text;
        int width;
        bool paragraph;
        const char* want;
    };
    const Case cases[] = {
        {"aaaa bbbb cccc", 0, false, "aaaa bbbb cccc"},
        {"a", 1, false, "a"},
        {"aaaa bbbb cccc", 9, false, "aaaa bbbb\ncccc"},
        {"aaaa bbbb", 4, false, "aaaa\nbbbb"},
        {"aaaa bbbb\n", 4, false, "aaaa\nbbbb\n"},
        {"aaaa   bbbb", 6, false, "aaaa\nbbbb"},
        {"abcdefghijkl mn", 5, false, "abcdefghijkl\nmn"},
        {"  abcdefgh ij", 5, false, "  abcdefgh\nij"},
        {"ab\ncd ef\n\ngh", 5, false, "ab\ncd ef\n\ngh"},
        {"aaaa \nbbbb", 4, false, "aaaa\nbbbb"},
        {"a   b\t\tc", 20, false, "a   b\t\tc"},
        {"\tab cd", 10, false, "\tab\ncd"},
        {"one\ntwo three\nfour\n", 20, true, "one two three four\n"},
        {"one two\nthree four five", 9, true, "one two\nthree\nfour five"},
        {"a   b\t\tc", 20, true, "a b\tc"},
        {"one\ntwo\n  three\nfour", 40, true, "one two\n  three four"},
        {"one\n\ntwo", 40, true, "one\n\ntwo"},
        {"one\n\n\ntwo\n", 40, true, "one\n\n\ntwo\n"},
        {"  indented   text", 40, true, "  indented text"},
        {"aaaa \n  bb", 4, true, "aaaa\n  bb"},
        {"trailing   \nspace", 40, true, "trailing space"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrap_lines(c.text, c.width, 8, c.paragraph), c.want)
            << '"' << c.text << "\" width " << c.width << " paragraph " << c.paragraph;
    }
}

TEST(Strings, KeywordCompare) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"Reply To", "replyto", 0},
        {"Reply-To", "reply-to", 0},
        {"X.Mailer:", "xmailer", 0},
        {"a\xe9"
         "b",
         "ab", 0},  // characters above 127 are skipped
        {"", "", 0},
        {"a-b", "a_b", -1},
        {"abc", "abd", -1},
        {"ab", "abc", -1},
        {"B", "a", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(keyword_cmp(c.a, c.b)), c.sign) << c.a << " / " << c.b;
        EXPECT_EQ(sign(keyword_cmp(c.b, c.a)), -c.sign) << c.b << " / " << c.a;
    }
}

TEST(Strings, SortComparisonsPutEmptyTextsLast) {
    std::vector<std::string> words = {"", "b", "a"};
    std::sort(words.begin(), words.end(),
              [](const std::string& x, const std::string& y) { return compare_strings(x, y) < 0; });
    EXPECT_EQ(words, (std::vector<std::string>{"a", "b", ""}));

    std::vector<std::string> numbers = {"10", "", "9", "-1", "2000000000", "-2000000000", "x"};
    std::sort(numbers.begin(), numbers.end(),
              [](const std::string& x, const std::string& y) { return compare_numeric(x, y) < 0; });
    EXPECT_EQ(numbers,
              (std::vector<std::string>{"-2000000000", "-1", "x", "9", "10", "2000000000", ""}));
    EXPECT_EQ(compare_strings("", ""), 0);
    EXPECT_EQ(compare_numeric(" 7", "7x"), 0);
}

TEST(Strings, CaseInsensitiveComparisons) {
    struct Case {
        const char* a;
        const char* b;
        int ascii, ctype;
    };
    const Case cases[] = {
        {"ABC", "abc", 0, 0},
        {"abc", "ABD", -1, -1},
        {"ab", "ABC", -1, -1},
        {"", "", 0, 0},
        {"", "a", -1, -1},
        // '_' lies between the capitals and the small letters.
        {"_", "a", -1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(ci_strcmp(c.a, c.b)), c.ascii) << c.a << " / " << c.b;
        EXPECT_EQ(sign(ci_strcmp_ctype(c.a, c.b)), c.ctype) << c.a << " / " << c.b;
    }
    EXPECT_EQ(ci_strncmp("abcX", "ABCy", 3), 0);
    EXPECT_NE(ci_strncmp("abcX", "ABCy", 4), 0);
    EXPECT_EQ(ci_strncmp_ctype("abcX", "ABCy", 3), 0);
    EXPECT_EQ(ci_strncmp("ab", "abc", 5) < 0, true);
    EXPECT_EQ(lower_strcpy("MiXed-1\xc9"), "mixed-1\xc9");
    EXPECT_EQ(lower_strcpy_ctype("MiXed-1"), "mixed-1");
}

TEST(Strings, WordLists) {
    struct Case {
        const char* a;
        const char* b;
        bool shared;
    };
    const Case cases[] = {
        {"a,b", "B,c", true}, {"a", "b", false}, {"abc", "ab,c", false},
        {",,", ",", false},   {"", "", false},   {"x,,y", ",Y,", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lists_intersect(c.a, c.b, ","), c.shared) << c.a << " / " << c.b;
    }
    EXPECT_TRUE(word_in_list("VERIFY", "quiet  verify", " "));
    EXPECT_FALSE(word_in_list("", "a  b", " "));
}

TEST(Strings, ScanNumbers) {
    struct IntCase {
        const char* text;
        int value;
        size_t end;
    };
    const IntCase ints[] = {
        {"123abc", 123, 3},  {"-42", -42, 3},
        {"x", 0, 0},         {"-x", 0, 1},
        {"70000", 70000, 5}, {"99999999999", INT_MAX, 11},
        {"", 0, 0},          {"-99999999999", INT_MIN, 12},
        {" 5", 0, 0},
    };
    for (const IntCase& c : ints) {
        ScannedInt r = scan_int(c.text);
        EXPECT_EQ(r.value, c.value) << c.text;
        EXPECT_EQ(r.end, c.end) << c.text;
    }
    struct LongCase {
        const char* text;
        long value;
    };
    const LongCase longs[] = {
        {"abc 123def", 123},
        {"-5", 5},
        {"", 0},
        {"none", 0},
        {"4294967296", 4294967296L},
        {"99999999999999999999999", LONG_MAX},
    };
    for (const LongCase& c : longs) EXPECT_EQ(scan_long(c.text), c.value) << c.text;
    EXPECT_EQ(int_to_str(-12), "-12");
}

TEST(Strings, SmallHelpers) {
    struct BaseCase {
        const char* path;
        const char* base;
    };
    const BaseCase bases[] = {
        {"/a/b", "b"}, {"b", "b"}, {"/b", "/b"}, {"a/", ""}, {"a\\b", "a\\b"}, {"", ""},
    };
    for (const BaseCase& c : bases) EXPECT_EQ(file_basename(c.path), c.base) << c.path;

    EXPECT_EQ(make_identifier("a b.c-d_\xc3\xa9"), "a_b_c-d___");
    EXPECT_EQ(reverse_string("abc"), "cba");
    std::string s = "ab \t\r\n";
    chop_trailing_space(s);
    EXPECT_EQ(s, "ab");
    s = "   ";
    chop_trailing_space(s);
    EXPECT_EQ(s, "");
    EXPECT_EQ(find_any_char("a,b;c", ";,"), 1u);
    EXPECT_EQ(find_last_any_char("a,b;c", ";,"), 3u);
    EXPECT_EQ(find_any_char("abc", ""), std::string_view::npos);
}

TEST(Strings, PutEscapedLine) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(put_escaped_line("a\\nb\\tc\\\\d\\qe\\", f));
    std::rewind(f);
    char buf[64] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    EXPECT_EQ(std::string(buf, n), "a\nb\tc\\dqe\\\n");
    std::fclose(f);

    FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(put_escaped_line("text", full));
    std::fclose(full);
}

TEST(Strings, InternedStringsArePooled) {
    const char* abc = intern_chars({'a', 'b', 'c'});
    EXPECT_STREQ(abc, "abc");
    EXPECT_EQ(intern_chars({'a', 'b', 'c', 0, 'x'}), abc);
    const char* ab = intern_chars({'a', 'b'});
    EXPECT_NE(ab, abc);
    EXPECT_STREQ(ab, "ab");
    for (int i = 0; i < 100; ++i) (void)intern_chars({'n', i + 1});
    EXPECT_EQ(intern_chars({'a', 'b', 'c'}), abc);
}

}  // namespace
