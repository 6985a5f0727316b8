// The summary column layout: parsing column layouts, the summary format laid
// out for a width, writing the list back, and scaling, splitting and
// removing columns.
#include "msgs/folder/summary_layout.h"

#include <gtest/gtest.h>

#include "shell/option_list.h"

namespace {

// Holds the column fields that parsing sets, so that whole lists can be compared by value. The
// characters field of a column is left out: it depends on the screen width and is checked apart.
struct Col {
    int16_t kind;
    std::string text;
    int32_t width;
    uint32_t flags;
    bool operator==(const Col&) const = default;
};

std::vector<Col> cols(const ExtsummList& list) {
    std::vector<Col> out;
    for (const ExtsummColumn& c : list.columns) out.push_back({c.kind, c.text, c.width, c.flags});
    return out;
}

// For an invalid layout, columns is empty and total is 0, because a failed parse must leave
// nothing behind. For a valid one, total is the sum of the column widths.
struct ParseCase {
    const char* name;
    std::string layout;
    bool valid;
    std::vector<Col> columns;
    int32_t total;
};

// GoogleTest finds this by argument-dependent lookup and names the case in its messages; it has to
// stay in the namespace of ParseCase.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class ExtsummParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ExtsummParse, ReadsTheColumnsOrNothing) {
    const ParseCase& c = GetParam();
    ExtsummList list;
    // A list holding columns already: they are replaced either way.
    ASSERT_EQ(extsumm_parse(list, "w3,s"), 1);
    // The list still holds the w3 column here, so a parse that failed without clearing it, or
    // succeeded by appending, would show in the two checks below.
    EXPECT_EQ(extsumm_parse(list, c.layout), c.valid ? 1 : 0);
    EXPECT_EQ(cols(list), c.columns);
    EXPECT_EQ(list.total, c.total);
}

// A text runs up to "%." or to the end of the layout, and attributes may follow it. In
// PairsDoNotEndAText, "%%" and a backslash with its next character are read as pairs, so the first
// two dots end nothing; the last "%." does, and the r after it still sets the alignment. Widths
// are summed in 32 bits: 2147483647 alone would fit, but one more column of width 1 makes the
// layout invalid.
INSTANTIATE_TEST_SUITE_P(
    Table, ExtsummParse,
    ::testing::Values(
        ParseCase{"TwoMessageColumns",
                  "w10,m%n%.;w20,r,m%s%.",
                  true,
                  {{EXTSUMM_MESSAGE, "%n", 10, 0}, {EXTSUMM_MESSAGE, "%s", 20, EXTSUMM_RIGHT}},
                  30},
        ParseCase{"EveryKindAndAlignment",
                  "c,w 7\t,fhdr%.;s,w2,r;l,w1,r,m%d",
                  true,
                  {{EXTSUMM_F, "hdr", 7, EXTSUMM_CENTRE},
                   {EXTSUMM_S, "", 2, EXTSUMM_RIGHT},
                   {EXTSUMM_MESSAGE, "%d", 1, EXTSUMM_RIGHT}},
                  10},
        ParseCase{"PairsDoNotEndAText",
                  "w1,m%%.x\\%.y%.,r",
                  true,
                  {{EXTSUMM_MESSAGE, "%%.x\\%.y", 1, EXTSUMM_RIGHT}},
                  1},
        ParseCase{"ATextRunsToTheEnd", "w4,m%n;x", true, {{EXTSUMM_MESSAGE, "%n;x", 4, 0}}, 4},
        ParseCase{"ALoneSeparatorAtTheEnd", "w4,s;", true, {{EXTSUMM_S, "", 4, 0}}, 4},
        ParseCase{"WidthZero", "w0,m%n%.", false, {}, 0}, ParseCase{"NoKind", "w5", false, {}, 0},
        ParseCase{"UnknownLetter", "x,w5", false, {}, 0},
        ParseCase{"CommaAndNothingMore", "w5,s,", false, {}, 0},
        ParseCase{"WidthWithoutDigits", "w ,s", false, {}, 0},
        ParseCase{"NoSeparatorAfterAColumn", "w5,s w6,s", false, {}, 0},
        ParseCase{"AnEmptyColumn", "w5,s;;w6,s", false, {}, 0},
        ParseCase{"EmptyLayout", "", false, {}, 0},
        ParseCase{"ATotalBeyond32Bits", "w2147483647,s;w1,s", false, {}, 0},
        ParseCase{"AWidthBeyond32Bits", "w99999999999,s", false, {}, 0},
        // Written back, a lone sign at the end would swallow the "%.".
        ParseCase{"ALoneBackslashEndsTheLayout", "w2,m%n%.;w2,m%s\\", false, {}, 0},
        ParseCase{"ALonePercentEndsTheLayout", "w2,m%n%.;w2,m%s%", false, {}, 0},
        ParseCase{"APairEndsTheLayout", "w2,m%s\\\\", true, {{EXTSUMM_MESSAGE, "%s\\\\", 2, 0}}, 2}));

TEST(Extsumm, TheExampleLaidOutFor69CharactersSetsSummaryFmt) {
    ExtsummList list;
    ASSERT_EQ(extsumm_parse(list, "w10,m%n%.;w20,r,m%s%."), 1);
    // Nine of the 69 characters go to the number and status before each summary. The other 60 are
    // shared by width: 60 * 10 / 30 = 20 and 60 * 20 / 30 = 40. The first field is written as 19
    // because the blank after it belongs to its share; the minus comes from the r of the second
    // column.
    ASSERT_EQ(extsumm_summary_fmt(list, 69), 0);
    ASSERT_NE(get_var("summary_fmt"), nullptr);
    EXPECT_STREQ(get_var("summary_fmt"), "%19{%n%} %-40{%s%}");
    EXPECT_EQ(list.columns[0].characters, 20);
    EXPECT_EQ(list.columns[1].characters, 40);
}

TEST(Extsumm, FormatTextOfOtherLayouts) {
    struct Case {
        std::string layout;
        long width;
        std::string format;
    };
    // Shares are rounded down after taking off the nine characters. Width 39 leaves 30, ten for
    // each of three columns, so %n gets 9 and a blank. Width 9 leaves nothing, and the fields get
    // 0 rather than a negative width. Width 19 leaves 10, three for each column, and the odd
    // character goes unused.
    const Case cases[] = {
        // Kinds f and s take their share but give no text; the last column
        // of the list has no blank after it, whatever its kind.
        {"w1,fx%.;w1,m%n%.;w1,s", 39, "%9{%n%} "},
        {"w1,m%n%.;w2,m%s%.", 9, "%0{%n%} %0{%s%}"},
        {"w3,c,m%a%.", 110, "%101{%a%}"},
        {"w1,m%a%.;w1,m%b%.;w1,m%c%.", 19, "%2{%a%} %2{%b%} %3{%c%}"},
    };
    for (const Case& c : cases) {
        ExtsummList list;
        ASSERT_EQ(extsumm_parse(list, c.layout), 1) << c.layout;
        EXPECT_EQ(extsumm_format_text(list, c.width), c.format) << c.layout;
    }
}

TEST(Extsumm, WritesTheListBack) {
    // Writing back uses one fixed order: width, r if set, then the kind with its text. Centring is
    // not written, kind s has no text, and a text is closed with "%." even when it ran to the end
    // of the layout it was read from.
    const std::pair<std::string, std::string> cases[] = {
        {"c,w10,m%n%.", "w10,m%n%."},
        {"w10,m%n%.;w20,r,m%s%.", "w10,m%n%.;w20,r,m%s%."},
        {"s,w2;w3,fhdr", "w2,s;w3,fhdr%."},
        {"w1,m%%.x%.", "w1,m%%.x%."},
    };
    for (const auto& [layout, written] : cases) {
        ExtsummList list;
        ASSERT_EQ(extsumm_parse(list, layout), 1) << layout;
        EXPECT_EQ(extsumm_layout_text(list), written);
        // What is written back reads back as the same list.
        ExtsummList again;
        ASSERT_EQ(extsumm_parse(again, written), 1) << written;
        EXPECT_EQ(extsumm_layout_text(again), written);
    }
    ExtsummList list;
    ASSERT_EQ(extsumm_parse(list, "c,w10,m%n%."), 1);
    // Stores the text in the variable ext_summary_fmt; 0 means success here, whereas extsumm_parse
    // returns 1.
    ASSERT_EQ(extsumm_write_spec(list), 0);
    EXPECT_STREQ(get_var("ext_summary_fmt"), "w10,m%n%.");
}

TEST(Extsumm, ScalesSplitsAndRemoves) {
    ExtsummList list;
    ASSERT_EQ(extsumm_parse(list, "w5,m%a%.;w10,m%b%.;w15,s"), 1);
    // From a total of 30 to 7, the widths become 5 * 7 / 30 = 1, 10 * 7 / 30 = 2 and 15 * 7 / 30 =
    // 3, each rounded down. The total is the 7 asked for, although the widths add up to 6.
    extsumm_scale(list, 7);
    EXPECT_EQ(list.total, 7);
    EXPECT_EQ(cols(list), (std::vector<Col>{{EXTSUMM_MESSAGE, "%a", 1, 0},
                                            {EXTSUMM_MESSAGE, "%b", 2, 0},
                                            {EXTSUMM_S, "", 3, 0}}));

    ASSERT_EQ(extsumm_parse(list, "w5,r,m%a%.;w1,s"), 1);
    EXPECT_EQ(extsumm_split(list, 1), 0);  // too narrow
    // An index past the last column is refused with 0, like a column too narrow to halve.
    EXPECT_EQ(extsumm_split(list, 9), 0);
    // Width 5 gives two columns of 2 that share the kind, text and alignment of the old one, so
    // the total drops from 6 to 5.
    EXPECT_EQ(extsumm_split(list, 0), 1);
    EXPECT_EQ(cols(list), (std::vector<Col>{{EXTSUMM_MESSAGE, "%a", 2, EXTSUMM_RIGHT},
                                            {EXTSUMM_MESSAGE, "%a", 2, EXTSUMM_RIGHT},
                                            {EXTSUMM_S, "", 1, 0}}));
    EXPECT_EQ(list.total, 5);  // the odd unit is lost

    // Removing a column hands its width to a neighbour, so the total stays 5: here 2 + 1 makes 3,
    // and below 2 + 3 makes 5.
    EXPECT_EQ(extsumm_remove(list, 2), 1);  // the last gives to the one before
    EXPECT_EQ(cols(list), (std::vector<Col>{{EXTSUMM_MESSAGE, "%a", 2, EXTSUMM_RIGHT},
                                            {EXTSUMM_MESSAGE, "%a", 3, EXTSUMM_RIGHT}}));
    EXPECT_EQ(extsumm_remove(list, 0), 1);  // others give to the next
    EXPECT_EQ(cols(list), (std::vector<Col>{{EXTSUMM_MESSAGE, "%a", 5, EXTSUMM_RIGHT}}));
    EXPECT_EQ(extsumm_remove(list, 0), 0);  // the last column stays
    EXPECT_EQ(list.total, 5);
}

}  // namespace
