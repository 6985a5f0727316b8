/*
 * Feeds literal server answers to the parsers for STAT, LIST, UIDL and OWHO, with no connection
 * involved. The count taken from STAT is the bound for the two listings, so a wrong count must be
 * stopped there first. The line parsers are driven through pop_answer_lines, which hands them one
 * line after another until they refuse one or have what they need.
 */
#include "custom/pop_answers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The largest count taken is 1 << 24, which is 16777216. One more is past_bound, with the number
// kept in claimed. A number too large for 64 bits is malformed instead, as there is no value to
// report. Both numbers must be present, and words after them are ignored.
TEST(PopAnswers, StatCountsPastAnyMaildropAreRefusedBeforeTheyAreBelieved) {
    struct Case {
        const char* text;
        PopAnswer result;
        int count;
        int64_t claimed;
    } cases[] = {
        {"3 1200", PopAnswer::ok, 3, 0},
        {"0 0 more words", PopAnswer::ok, 0, 0},
        {"16777216 5", PopAnswer::ok, 1 << 24, 0},
        {"16777217 5", PopAnswer::past_bound, 0, 16777217},
        {"2147483647 99", PopAnswer::past_bound, 0, 2147483647},
        {"99999999999999999999 1", PopAnswer::malformed, 0, 0},  // past 63 bits
        {"3", PopAnswer::malformed, 0, 0},
        {"3 x", PopAnswer::malformed, 0, 0},
        {"-3 10", PopAnswer::malformed, 0, 0},
    };
    for (const Case& c : cases) {
        const PopStatAnswer a = pop_parse_stat(c.text);
        EXPECT_EQ(a.result, c.result) << c.text;
        // The count is compared only for an accepted answer, and claimed only for one past the
        // bound.
        if (c.result == PopAnswer::ok) {
            EXPECT_EQ(a.stat.count, c.count) << c.text;
        }
        if (c.result == PopAnswer::past_bound) {
            EXPECT_EQ(a.claimed, c.claimed) << c.text;
        }
    }
}

// A listing is refused at its first line past what STAT counted: more
// lines than messages, or a number no message has.
TEST(PopAnswers, ListingsHoldNoMoreThanStatCounted) {
    struct Case {
        const char* lines;
        int counted;
        bool whole;   // LIST took every line
        size_t list;  // LIST entries taken
        size_t uidl;  // UIDL entries taken
    } cases[] = {
        {"1 120\n2 200\n", 2, true, 2, 2},
        {"1 120\n2 200\n", 1, false, 1, 1},
        {"1 120\n1 120\n", 1, false, 1, 1},
        {"0 120\n", 5, false, 0, 0},
        {"1 a-uid\n", 5, false, 0, 1},  // a unique id, no size
        {"1 two words\n", 5, false, 0, 0},
        {"1 \x1b[2J\n", 5, false, 0, 0},
        {"", 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        // Both parsers get the same text and the same count. In the row of two equal lines with a
        // count of 1, the number is valid each time, yet the second entry is one too many.
        PopListLines list(c.counted);
        const bool list_whole =
            pop_answer_lines(c.lines, [&](std::string_view l) { return list.line(l); });
        PopUidlLines uidl(c.counted);
        (void)pop_answer_lines(c.lines, [&](std::string_view l) { return uidl.line(l); });
        EXPECT_EQ(list.entries.size(), c.list) << c.lines;
        EXPECT_EQ(uidl.uids.size(), c.uidl) << c.lines;
        EXPECT_EQ(list_whole, c.whole) << c.lines;
    }
    PopUidlLines uidl(1);
    // A unique id may have 70 characters, not 71. The refused line does not use up the single
    // place, so the next one is still taken.
    EXPECT_FALSE(uidl.line("1 " + std::string(71, 'u')));
    EXPECT_TRUE(uidl.line("1 " + std::string(70, 'u')));
}

TEST(PopAnswers, TheOwhoNameFollowsTheOkLineAndMayHoldNoControl) {
    // Some literals are split because a hex escape takes in every hex digit that follows: without
    // the break, the "e" of "eoD" would become part of \xae.
    struct Case {
        const char* lines;
        OwhoAnswer::Step step;
        const char* text;
        bool plain;
    } cases[] = {
        {"+OK Jane Doe\n", OwhoAnswer::Step::name, "Jane Doe", true},
        {"noise\n.\n+OK Jane\n", OwhoAnswer::Step::name, "Jane", true},
        {"-ERR unknown user\n", OwhoAnswer::Step::refused, "-ERR unknown user", true},
        {"+OK Jane\x1b]0;title\x07\n", OwhoAnswer::Step::name, "Jane\x1b]0;title\x07", false},
        {"+OK Jane \xe2\x80\xae"
         "eoD\n",
         OwhoAnswer::Step::name,
         "Jane \xe2\x80\xae"
         "eoD",
         false},
        {"+OK Jane \xc2\x9b"
         "1m\n",
         OwhoAnswer::Step::name,
         "Jane \xc2\x9b"
         "1m",
         false},
        {"no answer yet\n", OwhoAnswer::Step::more, "", true},
    };
    for (const Case& c : cases) {
        OwhoAnswer a;
        OwhoAnswer::Step step = OwhoAnswer::Step::more;
        (void)pop_answer_lines(c.lines, [&](std::string_view l) {
            // The flag marks a lone dot. In the "noise" row the dot comes before the answer and
            // must not end the search.
            step = a.line(l, l == ".");
            return step == OwhoAnswer::Step::more;
        });
        EXPECT_EQ(step, c.step) << c.lines;
        EXPECT_EQ(a.text(), c.text) << c.lines;
        if (step == OwhoAnswer::Step::name) {
            // The name is handed over as it came; whether it is plain is a separate question. An
            // escape character, the direction override U+202E and the control U+009B each make it
            // not plain.
            EXPECT_EQ(opop_plain_realname(a.text()), c.plain) << c.lines;
        }
    }
}

}  // namespace
