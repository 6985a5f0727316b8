#include "general/dynstr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "general/except.h"

namespace {

// The invariants every dynstr keeps, and its text.
std::string text(const dynstr& d) {
    if (d.alloc == 0) {
        EXPECT_EQ(d.used, 0u);
        EXPECT_EQ(d.str[0], '\0');
        return "";
    }
    EXPECT_GE(d.used, 1u);
    EXPECT_LE(d.used, d.alloc);
    EXPECT_EQ(d.str[d.used - 1], '\0');
    EXPECT_EQ(dynstr_Length(&d), d.used - 1);
    return std::string(d.str, d.used - 1);
}

TEST(Dynstr, AFreshStringOwnsNothingUntilWrittenTo) {
    dynstr d;
    EXPECT_EQ(dynstr_Length(&d), 0u);
    EXPECT_EQ(d.alloc, 0u);
    dynstr_Set(&d, "");  // empty on empty: still nothing owned
    EXPECT_EQ(d.alloc, 0u);
    EXPECT_EQ(dynstr_Append(&d, ""), 0u);
    EXPECT_EQ(dynstr_Append(&d, nullptr), 0u);
    EXPECT_EQ(dynstr_AppendN(&d, "abc", 0), 0u);
    EXPECT_EQ(d.alloc, 0u);

    char* s = dynstr_Str(&d);
    EXPECT_EQ(d.alloc, 64u);
    EXPECT_EQ(d.used, 1u);
    std::memset(s, 'z', 63);  // the whole buffer is writable
    s[63] = '\0';
    dynstr_Destroy(&d);
    EXPECT_EQ(d.alloc, 0u);
}

TEST(Dynstr, GrowthLeavesSixtyFourBytesOfSlack) {
    dynstr d;
    EXPECT_EQ(dynstr_AppendChar(&d, 'x'), 'x');
    EXPECT_EQ(text(d), "x");
    EXPECT_EQ(d.used, 2u);
    EXPECT_EQ(d.alloc, 65u);

    dynstr e;
    dynstr_Set(&e, "hello");
    EXPECT_EQ(e.alloc, 70u);
    dynstr f;
    EXPECT_EQ(dynstr_Append(&f, "abc"), 3u);
    EXPECT_EQ(f.alloc, 67u);
}

TEST(Dynstr, BuildingTenMegabytesACharacterAtATimeReallocatesRarely) {
    dynstr d;
    size_t grows = 0, last = 0;
    for (size_t i = 0; i < 10'000'000; ++i) {
        dynstr_AppendChar(&d, 'a' + static_cast<int>(i % 26));
        if (d.alloc != last) ++grows, last = d.alloc;
    }
    EXPECT_EQ(dynstr_Length(&d), 10'000'000u);
    EXPECT_EQ(d.str[9'999'999], 'a' + static_cast<char>(9'999'999 % 26));
    EXPECT_LT(grows, 40u);
}

TEST(Dynstr, SetNullFreesAndTheNextAppendAllocatesAgain) {
    dynstr d;
    dynstr_Set(&d, "some text");
    dynstr_Set(&d, nullptr);
    EXPECT_EQ(d.alloc, 0u);
    EXPECT_EQ(text(d), "");
    dynstr_Append(&d, "more");
    EXPECT_GT(d.alloc, 0u);
    EXPECT_EQ(text(d), "more");
    dynstr_Set(&d, "");
    EXPECT_EQ(text(d), "");
    EXPECT_GT(d.alloc, 0u);
}

TEST(Dynstr, ReplaceOverwritesShrinksOrGrowsTheRange) {
    struct Case {
        const char* start;
        size_t pos, len;
        const char* with;
        std::ptrdiff_t n;
        const char* expect;
    } cases[] = {
        {"abcd", 1, 2, "XYZ", 3, "aXYZd"},
        {"abcd", 1, 2, "Q", 1, "aQd"},
        {"abcd", 1, 2, "YZ", 2, "aYZd"},
        {"abcd", 1, 2, "XYZ", 10, "aXYZd"},  // n past the end of s
        {"abcd", 1, 2, "XYZ", 0, "ad"},      // nothing taken: a deletion
        {"abcd", 0, 0, "_", 1, "_abcd"},
        {"abcd", 4, 0, "!!", 2, "abcd!!"},
        {"abcd", 0, 4, "", 5, ""},
        {"", 0, 0, "new", 3, "new"},
    };
    for (const Case& c : cases) {
        dynstr d;
        dynstr_Set(&d, c.start);
        EXPECT_EQ(dynstr_Replace(&d, c.pos, c.len, c.with, c.n), std::strlen(c.expect));
        EXPECT_EQ(text(d), c.expect) << c.start << " " << c.pos << "," << c.len << " " << c.with;
    }
    dynstr d;
    dynstr_Set(&d, "abcd");
    dynstr_ReplaceChar(&d, 2, 0, '-');
    EXPECT_EQ(text(d), "ab-cd");
    dynstr_ReplaceStr(&d, 0, 2, "long prefix ");
    EXPECT_EQ(text(d), "long prefix -cd");
}

TEST(Dynstr, AppendNStopsAtTheEndOfTheSource) {
    dynstr d;
    dynstr_Set(&d, "x");
    EXPECT_EQ(dynstr_AppendN(&d, "abc", 10), 4u);
    EXPECT_EQ(dynstr_AppendN(&d, "def", 2), 6u);
    EXPECT_EQ(dynstr_AppendN(&d, "ghi", -3), 6u);
    EXPECT_EQ(text(d), "xabcde");
}

TEST(Dynstr, ChopAndKeepShortenFromTheEnd) {
    dynstr d;
    dynstr_Set(&d, "abcdef");
    EXPECT_EQ(dynstr_ChopChar(&d), 'f');
    EXPECT_EQ(dynstr_Chop(&d, 2), 3u);
    EXPECT_EQ(text(d), "abc");
    EXPECT_EQ(dynstr_Chop(&d, 0), 3u);
    EXPECT_EQ(dynstr_KeepN(&d, 1), 1u);
    EXPECT_EQ(text(d), "a");
    dynstr fresh;
    EXPECT_EQ(dynstr_KeepN(&fresh, 0), 0u);
    EXPECT_EQ(dynstr_Chop(&fresh, 0), 0u);
    EXPECT_EQ(fresh.alloc, 0u);
}

TEST(Dynstr, TextTakenFromTheStringItselfSurvivesGrowth) {
    dynstr d;
    dynstr_Set(&d, "ab");
    std::string expect = "ab";
    for (int i = 0; i < 12; ++i) {
        dynstr_Append(&d, d.str);  // doubles the text, and grows past the slack
        expect += expect;
    }
    EXPECT_EQ(text(d), expect);
    dynstr e;
    dynstr_Set(&e, "0123456789");
    dynstr_AppendN(&e, e.str + 2, 3);
    dynstr_Replace(&e, 1, 2, e.str + 5, 6);  // grows: "56789" shifts under the source
    dynstr_Replace(&e, 0, 6, e.str + 3, 2);  // shrinks
    dynstr_Set(&e, e.str + 1);
    EXPECT_EQ(text(e), "823456789234");
}

TEST(Dynstr, AnOwnerCanTakeTheBufferOver) {
    dynstr d;
    dynstr_Set(&d, "handed over");
    char* taken = d.str;
    dynstr_Init(&d);  // forgets the buffer: the new owner frees it
    EXPECT_EQ(d.alloc, 0u);
    EXPECT_STREQ(taken, "handed over");
    std::free(taken);

    dynstr e;
    dynstr_InitFrom(&e, strdup("from the heap"));
    EXPECT_EQ(text(e), "from the heap");
    EXPECT_EQ(e.alloc, 14u);
    dynstr_AppendChar(&e, '!');
    EXPECT_EQ(text(e), "from the heap!");

    dynstr moved(std::move(e));
    EXPECT_EQ(e.alloc, 0u);
    EXPECT_EQ(text(moved), "from the heap!");
    dynstr other;
    dynstr_Set(&other, "old");
    other = std::move(moved);
    EXPECT_EQ(text(other), "from the heap!");
}

TEST(Dynstr, ShiftStrMovesOverlappingText) {
    char buf[16] = "abcdef";
    shift_str(buf + 2, buf);
    EXPECT_STREQ(buf, "ababcdef");
    shift_str(buf, buf + 3);
    EXPECT_STREQ(buf, "bcdef");
}

TEST(Dynstr, AllocationFailureRaisesWithTheDynstrValue) {
    dynstr d;
    try {
        dynstr_Grow(&d, SIZE_MAX / 64);
        FAIL();
    } catch (const except_error& e) {
        EXPECT_EQ(e.error_number(), ENOMEM);
        EXPECT_STREQ(e.value(), "dynstr");
    }
    EXPECT_EQ(d.alloc, 0u);
}

TEST(Dynstr, RandomOperationsMatchAStdString) {
    std::mt19937 rng(9001);
    dynstr d;
    std::string model;
    std::string piece;
    for (int step = 0; step < 200000; ++step) {
        unsigned op = rng() % 100;
        piece.assign(rng() % 12, static_cast<char>('a' + rng() % 26));
        size_t pos = model.empty() ? 0 : rng() % (model.size() + 1);
        size_t len = rng() % (model.size() - pos + 1);
        if (len > 20) len = rng() % 20;
        if (op < 30) {
            dynstr_Append(&d, piece.c_str());
            model += piece;
        } else if (op < 50) {
            dynstr_AppendChar(&d, piece.empty() ? '.' : piece[0]);
            model += piece.empty() ? '.' : piece[0];
        } else if (op < 60) {
            std::ptrdiff_t n = static_cast<std::ptrdiff_t>(rng() % 16) - 2;
            dynstr_AppendN(&d, piece.c_str(), n);
            if (n > 0) model.append(piece, 0, static_cast<size_t>(n));
        } else if (op < 80) {
            std::ptrdiff_t n = static_cast<std::ptrdiff_t>(rng() % 16);
            dynstr_Replace(&d, pos, len, piece.c_str(), n);
            model.replace(pos, len, piece.substr(0, static_cast<size_t>(n)));
        } else if (op < 88 && !model.empty()) {
            EXPECT_EQ(dynstr_ChopChar(&d), static_cast<unsigned char>(model.back()));
            model.pop_back();
        } else if (op < 94) {
            size_t n = rng() % (std::min<size_t>(model.size(), 30) + 1);
            dynstr_Chop(&d, n);
            model.resize(model.size() - n);
        } else if (op < 97) {
            dynstr_KeepN(&d, pos);
            model.resize(pos);
        } else if (op < 99 || model.size() > 150000) {
            // Now and then start over, short or from a long text.
            dynstr_Set(&d, piece.c_str());
            model = piece;
        } else {
            dynstr_Set(&d, nullptr);
            model.clear();
        }
        if (step % 1000 == 0) {
            ASSERT_EQ(text(d), model) << "step " << step;
        }
        ASSERT_EQ(dynstr_Length(&d), model.size());
    }
    ASSERT_EQ(text(d), model);
}

TEST(Dynstr, RandomOperationsGoPastOneHundredThousandBytes) {
    std::mt19937 rng(17);
    dynstr d;
    std::string model;
    while (model.size() < 300000) {
        std::string piece(rng() % 40, static_cast<char>('A' + rng() % 26));
        size_t pos = rng() % (model.size() + 1);
        size_t len = std::min<size_t>(rng() % 8, model.size() - pos);
        if (rng() % 2) {
            dynstr_Append(&d, piece.c_str());
            model += piece;
        } else {
            dynstr_ReplaceStr(&d, pos, len, piece.c_str());
            model.replace(pos, len, piece);
        }
    }
    ASSERT_EQ(text(d), model);
}

}  // namespace
