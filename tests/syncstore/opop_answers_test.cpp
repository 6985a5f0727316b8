/*
 * Text as a server would send it is given to the parsers together with a limit, either what the
 * folder holds or how many items were requested. For listings, pop_answer_lines splits the text
 * and hands each line to a collector, whose verdict the lambda returns. The collectors for buckets
 * and digests fill vectors that the test owns.
 */
#include "syncstore/opop_answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both constants hold 32 hexadecimal digits, one unbroken and in mixed case, the other in spaced
// groups of four, so both spellings are exercised.
constexpr const char* key = "0123456789abcdef0123456789ABCDEF";
constexpr const char* header = "fedc ba98 7654 3210 fedc ba98 7654 3210";

// A number that can be read but exceeds the count is past_bound, while one that cannot be held is
// malformed. So 2147483647 against 1 << 24 is past_bound and 99999999999 is malformed.
TEST(OpopAnswers, TheMaildropCountIsHeldToWhatStatCounted) {
    struct Case {
        const char* text;
        int counted;
        PopAnswer result;
    } cases[] = {
        {"Maildrop has 3 messages", 3, PopAnswer::ok},
        {"Maildrop has 0", 0, PopAnswer::ok},
        {"Maildrop has 4 messages", 3, PopAnswer::past_bound},
        {"Maildrop has 2147483647 messages", 1 << 24, PopAnswer::past_bound},
        {"Maildrop has 99999999999", 1 << 24, PopAnswer::malformed},  // past 32 bits
        {"Maildrop has -1", 3, PopAnswer::malformed},
        {"Mailbox has 3", 3, PopAnswer::malformed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(opop_parse_maildrop(c.text, c.counted).result, c.result) << c.text;
}

// Every listing is refused at its first line past what was asked for or
// what the folder holds, before the line is kept.
TEST(OpopAnswers, ListingsHoldNoMoreThanTheFolderOrTheRequest) {
    const std::string k = key;
    const std::string h = header;
    // All three collectors get the same text, and each row says what each of them makes of it.
    // Three entries for message 1 show that a repeat is accepted and that the line past the limit
    // is refused without setting malformed.
    struct Case {
        std::string lines;
        std::size_t bucket_entries;  // OHB2 in a folder of 2, not key-only
        bool bucket_malformed;
        std::size_t digests;  // OPSH asking for 2
        std::size_t stati;    // OST2 asking about 2
    } cases[] = {
        {"1:" + k + ":" + h + "\n2:" + h + ":" + k + "\n", 2, false, 0, 0},
        {"3:" + k + ":" + h + "\n", 0, true, 0, 0},  // no third message
        {"1:" + k + ":" + h + "\n1:" + k + ":" + h + "\n1:" + k + ":" + h + "\n", 2, false, 0, 0},
        {"1:" + k + ":\n", 0, true, 0, 0},
        {k + "\n" + h + "\n" + k + "\n", 0, true, 2, 0},
        {"1 5\n2 0\n3 1\n", 0, true, 0, 2},
    };
    for (const Case& c : cases) {
        std::vector<BucketEntry> buckets;
        OpopBucketLines b(2, false, buckets);
        (void)pop_answer_lines(c.lines, [&](std::string_view l) { return b.line(l); });
        EXPECT_EQ(buckets.size(), c.bucket_entries) << c.lines;
        EXPECT_EQ(b.malformed(), c.bucket_malformed) << c.lines;
        // Messages are numbered from 1 in the text and from 0 in BucketEntry, so a folder of 2
        // gives 0 and 1.
        for (const BucketEntry& e : buckets) EXPECT_LT(e.msg, 2) << c.lines;

        std::vector<msg_digest> digests;
        OpopDigestLines d(2, digests);
        (void)pop_answer_lines(c.lines, [&](std::string_view l) { return d.line(l); });
        EXPECT_EQ(digests.size(), c.digests) << c.lines;

        OpopStatusLines s(2);
        std::size_t stati = 0;
        (void)pop_answer_lines(c.lines, [&](std::string_view l) {
            // This collector hands back each status as an optional, so the test counts the
            // accepted lines itself.
            const bool ok = s.line(l).has_value();
            stati += ok;
            return ok;
        });
        EXPECT_EQ(stati, c.stati) << c.lines;
    }
}

TEST(OpopAnswers, BucketMembersLieInsideTheFolder) {
    // "0" stands for an empty set, which is a valid answer, unlike "1-x" below, which gives no
    // set.
    EXPECT_EQ(opop_parse_bucket_members("0", 5), std::vector<int>{});
    // The 9 lies outside a folder of 5 and is dropped without failing the rest; 2-3 becomes 1 and
    // 2 counted from 0.
    EXPECT_EQ(opop_parse_bucket_members("2-3,9", 5), (std::vector<int>{1, 2}));
    EXPECT_EQ(opop_parse_bucket_members("1-16777216", 3), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(opop_parse_bucket_members("1-x", 5));
}

}  // namespace
