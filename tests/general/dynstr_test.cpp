#include "general/dynstr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "general/dpipe.h"
#include "general/except.h"
#include "support/test_util.h"

namespace {

// The text, after checking that it is terminated where its length says.
std::string text(dynstr& d) {
    EXPECT_EQ(dynstr_Str(&d)[dynstr_Length(&d)], '\0');
    return d.text;
}

// What a string that owns no memory holds: its own inside room.
size_t unowned_capacity() {
    return std::string().capacity();
}

TEST(Dynstr, AFreshStringOwnsNothingUntilWrittenTo) {
    dynstr d;
    EXPECT_EQ(dynstr_Length(&d), 0u);
    dynstr_Set(&d, "");  // empty on empty: still nothing owned
    EXPECT_EQ(dynstr_Append(&d, ""), 0u);
    EXPECT_EQ(dynstr_Append(&d, nullptr), 0u);
    EXPECT_EQ(dynstr_AppendN(&d, "abc", 0), 0u);
    EXPECT_STREQ(dynstr_Str(&d), "");
    EXPECT_EQ(d.text.capacity(), unowned_capacity());

    dynstr_Set(&d, std::string(1000, 'x').c_str());
    EXPECT_GT(d.text.capacity(), unowned_capacity());
    dynstr_Destroy(&d);
    EXPECT_EQ(text(d), "");
    EXPECT_EQ(d.text.capacity(), unowned_capacity());
}

// However a text grows, it reallocates a logarithmic number of times and
// keeps every byte it held: each row grows a dynstr and a std::string by the
// same steps.
TEST(Dynstr, GrowthIsAmortisedAndLosesNothing) {
    struct Case {
        const char* name;
        void (*step)(dynstr* d, size_t i);
        void (*model_step)(std::string& m, size_t i);
        size_t size;  // grown until the text is this long
    } cases[] = {
        {"AppendChar", [](dynstr* d, size_t i) { dynstr_AppendChar(d, 'a' + int(i % 26)); },
         [](std::string& m, size_t i) { m += char('a' + i % 26); }, 10'000'000},
        {"Append of words", [](dynstr* d, size_t) { dynstr_Append(d, "word word "); },
         [](std::string& m, size_t) { m += "word word "; }, 1'000'000},
        {"AppendN", [](dynstr* d, size_t i) { dynstr_AppendN(d, "0123456789", ptrdiff_t(i % 12)); },
         [](std::string& m, size_t i) { m.append("0123456789", std::min<size_t>(i % 12, 10)); },
         1'000'000},
        {"Replace that lengthens in the middle",
         [](dynstr* d, size_t) {
             size_t at = d->text.size() / 2;
             dynstr_Replace(d, at, d->text.size() > at ? 1 : 0, "<->", 3);
         },
         [](std::string& m, size_t) {
             size_t at = m.size() / 2;
             m.replace(at, m.size() > at ? 1 : 0, "<->");
         },
         20'000},
        {"ReplaceChar at the front",
         [](dynstr* d, size_t i) { dynstr_ReplaceChar(d, 0, 0, 'A' + int(i % 26)); },
         [](std::string& m, size_t i) { m.insert(m.begin(), char('A' + i % 26)); }, 20'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dynstr d;
        std::string model;
        size_t reallocations = 0, capacity = d.text.capacity();
        for (size_t i = 0; model.size() < c.size; ++i) {
            c.step(&d, i);
            c.model_step(model, i);
            if (d.text.capacity() != capacity) ++reallocations, capacity = d.text.capacity();
        }
        EXPECT_LT(reallocations, 40u);
        EXPECT_TRUE(text(d) == model);  // not printed: megabytes
    }
}

TEST(Dynstr, SetNullFreesAndTheNextAppendAllocatesAgain) {
    dynstr d;
    dynstr_Set(&d, "some text");
    dynstr_Set(&d, nullptr);
    EXPECT_EQ(text(d), "");
    EXPECT_EQ(d.text.capacity(), unowned_capacity());
    dynstr_Append(&d, "more");
    EXPECT_EQ(text(d), "more");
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
    EXPECT_EQ(fresh.text.capacity(), unowned_capacity());
}

TEST(Dynstr, TextTakenFromTheStringItselfSurvivesGrowth) {
    dynstr d;
    dynstr_Set(&d, "ab");
    std::string expect = "ab";
    for (int i = 0; i < 12; ++i) {
        dynstr_Append(&d, d.text.c_str());  // doubles the text, and grows past the slack
        expect += expect;
    }
    EXPECT_EQ(text(d), expect);
    dynstr e;
    dynstr_Set(&e, "0123456789");
    dynstr_AppendN(&e, e.text.c_str() + 2, 3);
    dynstr_Replace(&e, 1, 2, e.text.c_str() + 5, 6);  // grows: "56789" shifts under the source
    dynstr_Replace(&e, 0, 6, e.text.c_str() + 3, 2);  // shrinks
    dynstr_Set(&e, e.text.c_str() + 1);
    EXPECT_EQ(text(e), "823456789234");
}

TEST(Dynstr, ATextChangesHandsWithItsBuffer) {
    const std::string long_text(1000, 'h');  // too long to live inside the string itself

    // To a pipe and back, the bytes never copied.
    dynstr d;
    dynstr_Set(&d, long_text.c_str());
    const char* buffer = d.text.data();
    dpipe p;
    dpipe_Put(p, dynstr_Take(&d));
    EXPECT_EQ(text(d), "");
    EXPECT_EQ(d.text.capacity(), unowned_capacity());
    ASSERT_EQ(p.segments.size(), 1u);
    EXPECT_EQ(p.segments.front().buf.data(), buffer);

    dynstr back;
    dynstr_InitFrom(&back, dpipe_Get(p));
    EXPECT_EQ(back.text.data(), buffer);
    EXPECT_EQ(text(back), long_text);
    dynstr_AppendChar(&back, '!');
    EXPECT_EQ(text(back), long_text + "!");

    // Adopting a text frees what the dynstr held; a move takes it all.
    dynstr other;
    dynstr_Set(&other, "old");
    dynstr_InitFrom(&other, std::string("from elsewhere"));
    EXPECT_EQ(text(other), "from elsewhere");
    const char* grown = back.text.data();
    dynstr moved(std::move(back));
    EXPECT_EQ(moved.text.data(), grown);
    other = std::move(moved);
    EXPECT_EQ(text(other), long_text + "!");
}

TEST(Dynstr, ShiftStrMovesOverlappingText) {
    char buf[16] = "abcdef";
    shift_str(buf + 2, buf);
    EXPECT_STREQ(buf, "ababcdef");
    shift_str(buf, buf + 3);
    EXPECT_STREQ(buf, "bcdef");
}

TEST(Dynstr, AllocationFailureRaisesWithTheDynstrValue) {
    struct Case {
        const char* name;
        std::function<void(dynstr*)> grow;
        bool allocates;  // asks the allocator, which fails
    } cases[] = {
        {"Grow beyond what a string can hold", [](dynstr* d) { dynstr_Grow(d, SIZE_MAX); }, false},
        {"Grow beyond the memory", [](dynstr* d) { dynstr_Grow(d, SIZE_MAX / 64); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer's allocator ends the program when operator new fails.
        if (c.allocates) continue;
#endif
        dynstr d;
        auto [name, value] = raised([&] { c.grow(&d); });
        EXPECT_EQ(name, std::strerror(ENOMEM));
        EXPECT_EQ(value, "dynstr");
    }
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
