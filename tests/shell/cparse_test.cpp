// The option parser of built-in commands.
#include "shell/cparse.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "general/catalog.h"
#include "general/strfmt.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "support/gui_fake.h"

namespace {

// A command with one option of every kind.
constexpr CparseSpec specs[] = {
    {'a', 0, 0x1},                              // plain
    {'A', 0, 0x1},                              // plain, the same bit as a
    {'b', 0, 0x2},                              // plain
    {'r', CPARSE_RECORD, 0x4},                  // recorded
    {'m', CPARSE_RECORD | CPARSE_REPEAT, 0x8},  // recorded, repeatable
    {'t', CPARSE_TEXT, 0},                      // text value
    {'o', CPARSE_TEXT | CPARSE_OPTIONAL, 0},    // text value that may be missing
    {'e', CPARSE_TEXT | CPARSE_REPEAT, 0},      // repeatable text value
    {'n', CPARSE_NUMBER, 0},                    // numeric value
    {'p', CPARSE_NUMBER | CPARSE_OPTIONAL, 0},  // numeric value that may be missing
    {},
};

// "-textual" comes after "-text", which begins it, so it never applies.
constexpr LongOption long_names[] = {
    {"-alpha", "-a"},    {"-text", "-t"},   {"-textual", "-o"},
    {"-optional", "-o"}, {"-number", "-n"}, {},
};

// The letter states in table order: the letter, then "+" given or "-"
// negated.
std::string letters_of(const CparseState& st) {
    // States are kept for each letter and not for each mask bit: "-a -A!" shows as "a+A-" although
    // both rows share the bit 0x1.
    std::string out;
    for (const CparseSpec& s : st.specs) {
        if (st.letters[s.letter] == CPARSE_GIVEN) out += std::string(1, char(s.letter)) + "+";
        if (st.letters[s.letter] == CPARSE_NEGATED) out += std::string(1, char(s.letter)) + "-";
    }
    return out;
}

// The entries in order: "t=text", "n#5", "o~" (no value), "r+"/"r-" (a
// recorded plain option), "@word" (a plain argument).
std::string entries_of(const CparseState& st) {
    std::string out;
    for (const CparseEntry& e : st.entries) {
        if (!out.empty()) out += ' ';
        // A plain argument is known by the address of its row, so this comes before the letter and
        // flags of the row are used.
        if (e.row == &cparse_argument_row) {
            out += "@" + std::get<std::string>(e.value);
            continue;
        }
        out += char(e.row->letter);
        // The missing value is tested first, because a numeric option may hold one ("-p" at the
        // end gives "p~") and std::get<int32_t> would throw on it. An int32_t serves both numbers
        // and the state of recorded plain options, so only the row's CPARSE_NUMBER flag tells
        // "n#5" from "r+".
        if (std::holds_alternative<std::monostate>(e.value))
            out += "~";
        else if (const auto* s = std::get_if<std::string>(&e.value))
            out += "=" + *s;
        else if (e.row->flags & CPARSE_NUMBER)
            out += "#" + std::to_string(std::get<int32_t>(e.value));
        else
            out += std::get<int32_t>(e.value) == CPARSE_GIVEN ? "+" : "-";
    }
    return out;
}

strvec command(const strvec& words) {
    // The name fills index 0, as in a real command line, so the expected indexes count it.
    strvec argv = {"cmd"};
    argv.insert(argv.end(), words.begin(), words.end());
    return argv;
}

// One command line and the whole state expected after it. A failed parse keeps what came before
// the error: "-a -n x -b" leaves a+ and the bit 0x1, but nothing of n or b.
struct ParseCase {
    const char* name;
    strvec words;                    // after the command name
    int error;                       // catalogue number, 0 for success
    const char* named;               // the word the error names
    // After success this is the first word not consumed, or the number of words if none is left.
    // After an error it is the index of the option that failed: 2 for "-a -t", where -t lacks its
    // value.
    size_t rest;                     // state.argv afterwards
    uint32_t set_mask;
    // A bit stands in one mask at a time, and the later option decides: "-a -A!" moves 0x1 from
    // set_mask to here, and "-A! -a" moves it back.
    uint32_t clear_mask;
    const char* letters;
    // In the order of the line, while letters follow the table: "-m -r! -m!" gives the entries "m+
    // r- m-" but the letters "r-m-".
    const char* entries;
    // With CPARSE_ARGUMENTS a plain word becomes an entry and parsing goes on; without it the
    // first such word ends the options.
    uint32_t flags = 0;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the bytes of
// the struct.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

// The parameterised cases run under the prefix "Table/", so the plain TESTs that use the same
// suite name with another fixture form a suite of their own.
class CparseOptions : public ::testing::TestWithParam<ParseCase> {};

// Only the second character of a word is the option letter, and a "!" counts only as the third:
// "-ab!" is a given, not negated. A value is always the next word, so "-tfoo bar" gives t the
// value "bar" and drops "foo".
TEST_P(CparseOptions, Words) {
    const ParseCase& c = GetParam();
    GuiFake gui;
    CparseState st;
    // A named copy, so that the last check can show that rewriting long words did not reach the
    // caller's vector.
    strvec argv = command(c.words);
    int result = cparse_options(st, argv, specs, long_names, c.flags);
    EXPECT_EQ(result, c.error ? 0 : 1);
    // The expected report is built from the catalogue, so a change of its wording does not break
    // the cases. A successful parse must print nothing.
    EXPECT_EQ(gui.rec().printed,
              c.error ? str_format(win_catlookup(c.error, __FILE__, __LINE__), "cmd", c.named)
                      : std::string());
    EXPECT_EQ(st.argv, c.rest);
    EXPECT_EQ(st.set_mask, c.set_mask);
    EXPECT_EQ(st.clear_mask, c.clear_mask);
    EXPECT_EQ(letters_of(st), c.letters);
    // Values are compared after the masks and letters because most value options have no mask bit:
    // "-t x" leaves both masks at 0 and shows only as "t+" and "t=x".
    EXPECT_EQ(entries_of(st), c.entries);
    EXPECT_EQ(argv, command(c.words)) << "the words are left as they were";
}

// clang-format off
const ParseCase parse_cases[] = {
    // plain letters
    {"plain_given", {"-a"}, 0, "", 2, 0x1, 0, "a+", ""},
    {"plain_negated_reaches_clear_mask", {"-a!"}, 0, "", 2, 0, 0x1, "a-", ""},
    {"given_and_negated", {"-a", "-b!"}, 0, "", 3, 0x1, 0x2, "a+b-", ""},
    {"later_of_shared_bits_decides", {"-a", "-A!"}, 0, "", 3, 0, 0x1, "a+A-", ""},
    {"negated_then_shared_bit_given", {"-A!", "-a"}, 0, "", 3, 0x1, 0, "a+A-", ""},
    {"one_letter_per_word", {"-abr"}, 0, "", 2, 0x1, 0, "a+", ""},
    {"bang_counts_only_third", {"-ab!"}, 0, "", 2, 0x1, 0, "a+", ""},
    {"recorded_in_order", {"-m", "-r!", "-m!"}, 0, "", 4, 0, 0xc, "r-m-", "m+ r- m-"},
    // values
    {"text_value", {"-t", "two words"}, 0, "", 3, 0, 0, "t+", "t=two words"},
    {"empty_text_value", {"-t", ""}, 0, "", 3, 0, 0, "t+", "t="},
    {"value_may_begin_with_dash", {"-t", "-a"}, 0, "", 3, 0, 0, "t+", "t=-a"},
    {"value_word_is_not_rewritten", {"-t", "-alpha"}, 0, "", 3, 0, 0, "t+", "t=-alpha"},
    {"attached_text_is_not_the_value", {"-tfoo", "bar", "baz"}, 0, "", 3, 0, 0, "t+", "t=bar"},
    {"optional_value_missing_at_end", {"-o"}, 0, "", 2, 0, 0, "o-", "o~"},
    {"optional_value_declined", {"-o!", "word"}, 0, "", 2, 0, 0, "o-", "o~"},
    {"optional_value_given", {"-o", "word"}, 0, "", 3, 0, 0, "o+", "o=word"},
    {"required_value_missing_at_end", {"-a", "-t"}, 27362, "-t", 2, 0x1, 0, "a+", ""},
    {"required_value_declined", {"-t!", "word"}, 27362, "-t!", 1, 0, 0, "", ""},
    {"attached_text_is_no_value_at_end", {"-tfoo"}, 27362, "-tfoo", 1, 0, 0, "", ""},
    // numbers
    {"number", {"-n", "42"}, 0, "", 3, 0, 0, "n+", "n#42"},
    {"zero_is_a_value", {"-n", "0"}, 0, "", 3, 0, 0, "n+", "n#0"},
    {"leading_zeros", {"-n", "007"}, 0, "", 3, 0, 0, "n+", "n#7"},
    {"largest_number", {"-n", "2147483647"}, 0, "", 3, 0, 0, "n+", "n#2147483647"},
    {"number_one_too_large", {"-n", "2147483648"}, 27363, "2147483648", 1, 0, 0, "", ""},
    {"number_beyond_64_bits", {"-n", "99999999999999999999999"}, 27363, "99999999999999999999999", 1, 0, 0, "", ""},
    {"negative_number", {"-n", "-5"}, 27363, "-5", 1, 0, 0, "", ""},
    {"number_with_sign", {"-n", "+5"}, 27363, "+5", 1, 0, 0, "", ""},
    {"number_with_trailing_text", {"-n", "12abc"}, 27363, "12abc", 1, 0, 0, "", ""},
    {"number_with_blank", {"-n", " 12"}, 27363, " 12", 1, 0, 0, "", ""},
    {"number_empty", {"-n", ""}, 27363, "", 1, 0, 0, "", ""},
    {"number_error_keeps_earlier", {"-a", "-n", "x", "-b"}, 27363, "x", 2, 0x1, 0, "a+", ""},
    {"optional_number_missing", {"-p"}, 0, "", 2, 0, 0, "p-", "p~"},
    {"required_number_missing", {"-n"}, 27362, "-n", 1, 0, 0, "", ""},
    // repeated options
    {"plain_repeated", {"-a", "-a"}, 27361, "-a", 2, 0x1, 0, "a+", ""},
    {"negated_then_given", {"-a!", "-a"}, 27361, "-a", 2, 0, 0x1, "a-", ""},
    {"value_repeated", {"-t", "x", "-t", "y"}, 27361, "-t", 3, 0, 0, "t+", "t=x"},
    {"value_declined_then_given", {"-o!", "-o", "y"}, 27361, "-o", 2, 0, 0, "o-", "o~"},
    {"repeatable_value", {"-e", "x", "-e", "y"}, 0, "", 5, 0, 0, "e+", "e=x e=y"},
    {"repeatable_plain_later_decides", {"-m", "-m!"}, 0, "", 3, 0, 0x8, "m-", "m+ m-"},
    // unknown options
    {"unknown_letter", {"-z"}, 27360, "-z", 1, 0, 0, "", ""},
    {"unknown_after_known", {"-a", "-z", "-b"}, 27360, "-z", 2, 0x1, 0, "a+", ""},
    {"lone_dash", {"-"}, 27360, "-", 1, 0, 0, "", ""},
    {"double_dash_is_an_option_word", {"--", "-a"}, 27360, "--", 1, 0, 0, "", ""},
    {"letter_case_matters", {"-T", "x"}, 27360, "-T", 1, 0, 0, "", ""},
    {"nul_letter", {std::string("-\0", 2)}, 27360, "-", 1, 0, 0, "", ""},
    // the end of the options
    {"no_words", {}, 0, "", 1, 0, 0, "", ""},
    {"first_word_not_an_option", {"word", "-a"}, 0, "", 1, 0, 0, "", ""},
    {"options_end_at_a_word", {"-a", "word", "-b"}, 0, "", 2, 0x1, 0, "a+", ""},
    {"empty_word_ends_options", {"-a", "", "-b"}, 0, "", 2, 0x1, 0, "a+", ""},
    {"value_then_word", {"-t", "v", "w"}, 0, "", 3, 0, 0, "t+", "t=v"},
    {"arguments_kept", {"x", "-r", "y", "-a"}, 0, "", 5, 0x5, 0, "a+r+", "@x r+ @y", CPARSE_ARGUMENTS},
    {"argument_error_keeps_earlier", {"x", "-z", "y"}, 27360, "-z", 2, 0, 0, "", "@x", CPARSE_ARGUMENTS},
    {"data_word_ends_options", {"-a", data_word("-b"), "-r"}, 0, "", 2, 0x1, 0, "a+", ""},
    {"data_word_is_an_argument", {data_word("-b"), "-a"}, 0, "", 3, 0x1, 0, "a+", "@-b", CPARSE_ARGUMENTS},
    {"data_word_may_be_a_value", {"-t", data_word("-a")}, 0, "", 3, 0, 0, "t+", "t=-a"},
    // long words
    {"long_word", {"-text", "v"}, 0, "", 3, 0, 0, "t+", "t=v"},
    {"long_word_negated", {"-alpha!"}, 0, "", 2, 0, 0x1, "a-", ""},
    {"long_word_by_prefix", {"-alphabet"}, 0, "", 2, 0x1, 0, "a+", ""},
    {"long_words_in_table_order", {"-textual", "v"}, 0, "", 3, 0, 0, "t+", "t=v"},
    {"long_word_and_letter_same_option", {"-alpha", "-a"}, 27361, "-a", 2, 0x1, 0, "a+", ""},
    {"long_word_reported_as_typed", {"-a", "-alphabet"}, 27361, "-alphabet", 2, 0x1, 0, "a+", ""},
    {"long_word_missing_value", {"-number"}, 27362, "-number", 1, 0, 0, "", ""},
    {"long_word_optional_declined", {"-optional!", "w"}, 0, "", 2, 0, 0, "o-", "o~"},
    {"unknown_long_word", {"-zebra"}, 27360, "-zebra", 1, 0, 0, "", ""},
    {"long_word_must_begin_the_word", {"--alpha"}, 27360, "--alpha", 1, 0, 0, "", ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, CparseOptions, ::testing::ValuesIn(parse_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CparseOptions, RowsAfterTheEndRowAreNotRead) {
    // The empty row ends the table, so b is unknown although a row for it follows.
    constexpr CparseSpec ended[] = {{'a', 0, 0x1}, {}, {'b', 0, 0x2}};
    GuiFake gui;
    CparseState st;
    EXPECT_EQ(cparse_options(st, {"cmd", "-a"}, ended, {}), 1);
    EXPECT_EQ(cparse_options(st, {"cmd", "-b"}, ended, {}), 0);
    // The first parse printed nothing, so the record holds just the report of the second.
    EXPECT_EQ(gui.rec().printed, str_format(CATMSG(27360), "cmd", "-b"));
}

TEST(CparseOptions, PairsAfterTheEmptyPairAreNotRead) {
    // The pair after the end maps to the letter the word has anyway, so a plain "-bravo" gives b
    // whether or not the pair is read. Only the form with "!" tells the two apart.
    constexpr LongOption ended[] = {{"-alpha", "-a"}, {}, {"-bravo", "-b"}};
    GuiFake gui;
    CparseState st;
    EXPECT_EQ(cparse_options(st, {"cmd", "-alpha", "-bravo"}, specs, ended), 1);
    EXPECT_EQ(letters_of(st), "a+b+") << "-bravo is -b by its second character only";
    // Had the pair been read, the word would have become "-b!" and given "b-". As it stands the
    // third character is "r", so b counts as given.
    EXPECT_EQ(cparse_options(st, {"cmd", "-bravo!"}, specs, ended), 1);
    EXPECT_EQ(letters_of(st), "b+") << "not rewritten, so the \"!\" is not third";
}

// A new parse starts from a clear state: nothing of the last one is left.
TEST(CparseOptions, EachParseStartsClear) {
    CparseState st;
    // Fills every part that the next parse has to clear: set_mask 0x5, clear_mask 0x2, four letter
    // states and two entries.
    ASSERT_EQ(cparse_options(st, {"cmd", "-a", "-b!", "-r", "-t", "x"}, specs, {}), 1);
    // Moves the walk past the first entry, so that the second parse must also put it back to the
    // beginning.
    ASSERT_NE(cparse_next(st), nullptr);
    ASSERT_EQ(cparse_options(st, {"cmd", "-m", "w"}, specs, {}), 1);
    EXPECT_EQ(st.set_mask, 0x8u);
    EXPECT_EQ(st.clear_mask, 0u);
    EXPECT_EQ(letters_of(st), "m+");
    EXPECT_EQ(entries_of(st), "m+");
    EXPECT_EQ(st.argv, 2u);
    // The one entry is found again, which shows that the walk was reset along with the entries.
    const CparseEntry* e = cparse_next(st);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->row->letter, 'm');
    EXPECT_EQ(cparse_next(st), nullptr);
}

// Entries belong to their state: parsing into another state, and the end of
// the vector that was parsed, leave them readable.
TEST(CparseOptions, EntriesOutliveOtherParsesAndTheWords) {
    CparseState first, second;
    {
        // A text this long does not fit inside a string object, so an entry that merely referred
        // to the words would point at freed memory once the block ends.
        strvec argv = {"cmd", "-t", std::string(1000, 'x'), "-e", "one"};
        ASSERT_EQ(cparse_options(first, argv, specs, {}), 1);
    }
    // The words here are a temporary that is gone after this statement, yet the entries of both
    // states are read below.
    ASSERT_EQ(cparse_options(second, {"cmd", "-t", "other", "-n", "3"}, specs, {}), 1);
    EXPECT_EQ(entries_of(first), "t=" + std::string(1000, 'x') + " e=one");
    EXPECT_EQ(entries_of(second), "t=other n#3");
    const CparseValue* v = cparse_value(first, 't');
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(std::get<std::string>(*v), std::string(1000, 'x'));
}

// Long command lines cost a step per word; every value is kept whole.
TEST(CparseOptions, ManyRepeatedValues) {
    // The option must be a repeatable one: a second "-t" would be refused with 27361.
    strvec argv = {"cmd"};
    for (int i = 0; i < 20000; ++i) {
        argv.push_back("-e");
        argv.push_back(std::to_string(i));
    }
    CparseState st;
    ASSERT_EQ(cparse_options(st, argv, specs, {}), 1);
    // The whole count is asserted before the walk, and the checks in the loop are assertions too,
    // so a fault stops at the first entry instead of being reported thousands of times.
    ASSERT_EQ(st.entries.size(), 20000u);
    for (int i = 0; i < 20000; ++i) {
        const CparseEntry* e = cparse_next(st);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(std::get<std::string>(e->value), std::to_string(i));
    }
    EXPECT_EQ(cparse_next(st), nullptr);
}

class CparseQueries : public ::testing::Test {
protected:
    // A failed assertion returns from this helper alone, which is why it returns void; the test
    // that called it goes on.
    void parse(const strvec& words) {
        ASSERT_EQ(cparse_options(st, command(words), specs, long_names), 1);
    }
    CparseState st;
};

TEST_F(CparseQueries, ValueOfEachKind) {
    // The order matters. "-o" is declined with "!", or it would take "-a" as its value, since a
    // value may begin with a dash. "-p" has to stay last, because a word after it would be read as
    // its number.
    parse({"-t", "text", "-n", "0", "-o!", "-a", "-r", "-e", "x", "-e", "y", "-p"});
    // The pointer is dereferenced unchecked, so an assertion that it is not null goes before each
    // use.
    auto text = [&](int letter) { return std::get<std::string>(*cparse_value(st, letter)); };
    ASSERT_NE(cparse_value(st, 't'), nullptr);
    EXPECT_EQ(text('t'), "text");
    ASSERT_NE(cparse_value(st, 'n'), nullptr);
    // Zero is a value like any other: the pointer is set and the number behind it is 0. Only a
    // null pointer means that there is no value.
    EXPECT_EQ(std::get<int32_t>(*cparse_value(st, 'n')), 0);
    ASSERT_NE(cparse_value(st, 'e'), nullptr);
    EXPECT_EQ(text('e'), "y") << "a repeated letter gives its last value";
    EXPECT_EQ(cparse_value(st, 'o'), nullptr) << "declined";
    EXPECT_EQ(cparse_value(st, 'p'), nullptr) << "missing at the end";
    EXPECT_EQ(cparse_value(st, 'a'), nullptr) << "plain";
    EXPECT_EQ(cparse_value(st, 'r'), nullptr) << "recorded plain";
    EXPECT_EQ(cparse_value(st, 'b'), nullptr) << "absent";
    EXPECT_EQ(cparse_value(st, 0), nullptr);
    EXPECT_EQ(cparse_value(st, 'z'), nullptr);
}

TEST_F(CparseQueries, GivenTakesTheFirstOfTheLettersGiven) {
    // Both b and o end up negated, by the two ways there are: a plain option with "!", and an
    // optional value that was declined.
    parse({"-b!", "-o!", "-r", "-t", "v"});
    EXPECT_EQ(cparse_given(st, "tr"), 't') << "the order of the letters asked, not of the line";
    EXPECT_EQ(cparse_given(st, "rt"), 'r');
    EXPECT_EQ(cparse_given(st, "bo"), 0) << "negated, and a value option without a value";
    // The unknown z and the negated b are passed over, not taken as the end of the search.
    EXPECT_EQ(cparse_given(st, "zbt"), 't');
    EXPECT_EQ(cparse_given(st, ""), 0);
    // The length is given because the text begins with a NUL, which is skipped like an unknown
    // letter and does not end the list.
    EXPECT_EQ(cparse_given(st, std::string_view("\0t", 2)), 't');
}

TEST_F(CparseQueries, DisallowedTakesTheFirstRowOutsideTheAllowed) {
    // The line has t, b, a, while the table has a, b, t; the answers below follow the table.
    parse({"-t", "v", "-b!", "-a"});
    EXPECT_EQ(cparse_disallowed(st, ""), 'a') << "in table order, not the line's";
    EXPECT_EQ(cparse_disallowed(st, "a"), 'b') << "a negated option counts";
    EXPECT_EQ(cparse_disallowed(st, "ab"), 't');
    EXPECT_EQ(cparse_disallowed(st, "tba"), 0);
    // Letters that no row has do no harm in the allowed list.
    EXPECT_EQ(cparse_disallowed(st, "xyztba"), 0);
}

TEST_F(CparseQueries, NextWalksTheEntriesOnce) {
    // Makes the entries m+, t=v, n#5, m- and o~. The "!" keeps "word" from becoming the value of
    // o, so the options end there.
    parse({"-m", "-t", "v", "-n", "5", "-m!", "-o!", "word"});
    std::string seen;
    while (const CparseEntry* e = cparse_next(st)) seen += char(e->row->letter);
    EXPECT_EQ(seen, "mtnmo");
    EXPECT_EQ(cparse_next(st), nullptr);
    // Nine words with the command name, and "word" is the last of them. Walking the entries did
    // not move this index.
    EXPECT_EQ(st.argv, 8u);
}

TEST_F(CparseQueries, FindSpec) {
    // Even without options a parse is needed first: it gives the state the table that
    // cparse_find_spec searches.
    parse({});
    ASSERT_NE(cparse_find_spec(st, 'p'), nullptr);
    EXPECT_EQ(cparse_find_spec(st, 'p')->flags, CPARSE_NUMBER | CPARSE_OPTIONAL);
    EXPECT_EQ(cparse_find_spec(st, 'z'), nullptr);
    EXPECT_EQ(cparse_find_spec(st, 0), nullptr) << "the end row is no option";
}

// Commands add and mark options of their own beside what the line gave.
TEST_F(CparseQueries, AddAndMark) {
    parse({"-a"});
    // A shares the bit 0x1 with a, so marking it negated takes the bit out of set_mask, while the
    // letter a keeps its own state. Marking adds no entry.
    cparse_mark(st, *cparse_find_spec(st, 'A'), CPARSE_NEGATED);
    EXPECT_EQ(st.set_mask, 0u);
    EXPECT_EQ(st.clear_mask, 0x1u);
    // Adding does both: it records an entry and marks the letter, which here also sets the bit
    // 0x4.
    cparse_add(st, *cparse_find_spec(st, 'r'), CPARSE_GIVEN);
    // An entry without a value marks its letter as negated, as a missing optional value on the
    // line does.
    cparse_add(st, *cparse_find_spec(st, 'o'), std::monostate{});
    cparse_add(st, *cparse_find_spec(st, 'n'), 9);
    // A plain argument adds an entry but no letter state.
    cparse_add(st, cparse_argument_row, std::string("w"));
    EXPECT_EQ(letters_of(st), "a+A-r+o-n+");
    EXPECT_EQ(entries_of(st), "r+ o~ n#9 @w");
    // Only the bit of r is left: the bit of a went when A was marked, and the later additions did
    // not bring it back.
    EXPECT_EQ(st.set_mask, 0x4u);
    ASSERT_NE(cparse_value(st, 'n'), nullptr);
    EXPECT_EQ(std::get<int32_t>(*cparse_value(st, 'n')), 9);
}

struct MapCase {
    const char* name;
    std::string word;
    std::string mapped;
};

// Pairs as a command-line table has them: longer words first where one
// begins another.
constexpr LongOption program_names[] = {
    {"-blindcarbon", "-b"},
    {"-blind", "-b"},
    {"-carbon", "-c"},
    {"-cc", "-c"},
    {"-command", "-e"},
    {"-evaluate", "-e"},
    {"-eval", "-e"},
    {"-noinitialize", "-n"},
    {"-noinit", "-n"},
    {"-version", "-\x15"},
    {},
};

void PrintTo(const MapCase& c, std::ostream* os) {
    *os << c.name;
}

class MapLongOptions : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapLongOptions, Word) {
    // A copy, because map_long_options rewrites the word in place and the parameter is const.
    std::string word = GetParam().word;
    map_long_options(word, program_names);
    EXPECT_EQ(word, GetParam().mapped);
}

// The matched beginning is replaced and the rest kept, so "-evaluated" becomes "-ed". The first
// pair that matches is the only one applied: "-ccommand" begins with "-cc" and becomes "-command",
// which is not then turned into "-e". The case with a NUL gives lengths, or the strings would end
// at it.
INSTANTIATE_TEST_SUITE_P(
    Table, MapLongOptions,
    ::testing::Values(
        MapCase{"exact", "-blind", "-b"}, MapCase{"longer_first", "-blindcarbon", "-b"},
        MapCase{"rest_kept", "-blindfold", "-bfold"}, MapCase{"bang_kept", "-noinit!", "-n!"},
        MapCase{"longer_word_of_a_pair", "-noinitialize!", "-n!"},
        MapCase{"eval_after_evaluate", "-eval", "-e"}, MapCase{"evaluate", "-evaluate", "-e"},
        MapCase{"rest_after_evaluate", "-evaluated", "-ed"},
        MapCase{"one_rewrite_only", "-ccommand", "-command"},
        MapCase{"letter_code", "-version", std::string("-\x15")},
        MapCase{"short_word_alone", "-e", "-e"}, MapCase{"no_pair_begins_it", "-bl", "-bl"},
        MapCase{"case_matters", "-Blind", "-Blind"}, MapCase{"needs_the_dash", "blind", "blind"},
        MapCase{"lone_dash", "-", "-"}, MapCase{"empty", "", ""},
        MapCase{"nul_inside", std::string("-eval\0x", 7), std::string("-e\0x", 4)}),
    [](const auto& info) { return std::string(info.param.name); });

// The debug trace of a rewrite, read back from the debug file.
TEST(MapLongOptions, TracedAtANonZeroDebugLevel) {
    // An array and not a pointer to a literal, because mkstemp writes the final name over the X
    // characters.
    char path[] = "/tmp/cparse_traceXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Only the name is needed from here on; the trace opens the file by itself.
    close(fd);
    // Static, so that the lambda reaches it without a capture and the pointer it returns stays
    // valid after the call.
    static std::string dbfile;
    dbfile = path;
    msgout_set_var_lookup([](const char* name) -> const char* {
        return std::string_view(name) == "DBFILE" ? dbfile.c_str() : nullptr;
    });
    std::string word = "-evaluate";
    map_long_options(word, program_names);  // level 0: no trace
    ov_engine().debug_level = 1;
    word = "-noinit!";
    map_long_options(word, program_names);
    word = "-x";
    map_long_options(word, program_names);  // no rewrite, nothing to trace
    // The name is emptied before the call that closes the file, and the lookup is removed only
    // after that call.
    dbfile.clear();
    (void)debug_print(nullptr);  // closes the file
    msgout_set_var_lookup(nullptr);
    // Read only after the debug file was closed, so that the trace is complete by then.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(path);
    // The exact text shows that neither the rewrite at level 0 nor the unchanged "-x" left a line.
    EXPECT_EQ(text.str(), "-noinit! --> -n!\n");
}

}  // namespace
