// The spell checker on the system's Hunspell dictionary: the words it
// questions, and a check of a field answered from the fake window system's
// spell answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/spell/ospell.h"
#include "support/native/native_fake.h"

namespace {

// Offsets count bytes, not characters: the two-byte letter in the fifth text puts its second word
// at 7 instead of 6. A run holding a digit is dropped whole, so abc123 does not yield abc.
TEST(SpellWords, LettersWithInnerApostrophesAndHyphensAndNoNumbers) {
    struct Case {
        const char* text;
        std::vector<std::pair<int, std::string>> words;
    };
    const Case cases[] = {
        {"", {}},
        {"Hello, world!", {{0, "Hello"}, {7, "world"}}},
        {"don't well-known 'quoted' -x", {{0, "don't"}, {6, "well-known"}, {18, "quoted"}, {27, "x"}}},
        {"abc123 42 x2 end", {{13, "end"}}},
        {"na\xc3\xafve caf\xc3\xa9", {{0, "na\xc3\xafve"}, {7, "caf\xc3\xa9"}}},
        {"$(rm -rf /)\n`id`", {{2, "rm"}, {6, "rf"}, {13, "id"}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, std::string>> got;
        for (const SpellWord& w : spell_words(c.text)) got.emplace_back(w.start, w.word);
        EXPECT_EQ(got, c.words) << c.text;
    }
}

// Gives each test an open checker and a multiline field inside a top-level window. DICTIONARY is
// removed before ospell_init runs, so the user's setting cannot change which words are questioned,
// and is put back afterwards.
class Spell : public ::testing::Test {
protected:
    Spell() {
        if (const char* d = std::getenv("DICTIONARY")) saved_ = d;
        ::unsetenv("DICTIONARY");
        NativeCreate top;
        top.kind = NativeKind::top_level;
        top_ = fake_.create(top);
        NativeCreate field;
        field.kind = NativeKind::multiline;
        field.parent = top_;
        field_ = fake_.create(field);
    }
    // Also runs when SetUp skipped the test. The checker closes while fake_ still exists, as
    // members are destroyed after this body.
    ~Spell() override {
        ospell_exit();
        if (saved_) ::setenv("DICTIONARY", saved_->c_str(), 1);
        else ::unsetenv("DICTIONARY");
    }
    // Skipping and ASSERT both return from the function, which a constructor does not allow; done
    // here, they also keep the test body from running.
    void SetUp() override {
        if (!std::filesystem::exists("/usr/share/hunspell/en_US.dic")) GTEST_SKIP() << "no en_US dictionary";
        ASSERT_EQ(ospell_init("", "", ""), 1);
    }
    NativeFake fake_;
    NativeWnd top_ = 0, field_ = 0;
    std::optional<std::string> saved_;
};

using A = NativeSpellAnswer;

// All rows share one checker, so their order matters: ignore_all on xyzzy lasts beyond its row,
// and the plain ignore row must come before it. Words count as checked even when no question is
// asked: the ignore_all row asks once but checks 4. Stop at qwrtp leaves checked at 2, for good
// and qwrtp.
TEST_F(Spell, AsksAboutUnknownWordsAndReplacesInTheField) {
    struct Case {
        const char* text;
        std::vector<A> answers;
        const char* after;
        std::vector<std::string> asked;
        unsigned long checked, replaced;
    };
    const Case cases[] = {
        {"The quick brown fox", {}, "The quick brown fox", {}, 4, 0},
        // Replacements longer and shorter than the word: the later words
        // are found at their new places.
        {"Ths wrd is a tst", {{A::replace, "This"}, {A::replace, "word"}, {A::replace, "t"}}, "This word is a t",
         {"Ths", "wrd", "tst"}, 5, 2 + 1},
        {"xyzzy and xyzzy again", {{A::ignore, ""}, {A::ignore, ""}}, "xyzzy and xyzzy again", {"xyzzy", "xyzzy"}, 4, 0},
        {"xyzzy and xyzzy again", {{A::ignore_all, ""}}, "xyzzy and xyzzy again", {"xyzzy"}, 4, 0},
        // Stop ends the check at the word asked about.
        {"good qwrtp bad zxcvb", {{A::stop, ""}}, "good qwrtp bad zxcvb", {"qwrtp"}, 2, 0},
        // The same word given back is no replacement.
        {"Ths", {{A::replace, "Ths"}}, "Ths", {"Ths"}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fake_.set_text(field_, c.text);
        fake_.spell_answers.assign(c.answers.begin(), c.answers.end());
        // The fake gathers questions across checks, so the previous row's must go before this
        // row's are compared.
        fake_.spell_queries.clear();
        SpellCounts counts;
        ospell_check_window(field_, counts);
        EXPECT_EQ(fake_.text(field_), c.after);
        std::vector<std::string> asked;
        for (const NativeSpellQuery& q : fake_.spell_queries) asked.push_back(q.word);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(counts.checked, c.checked);
        EXPECT_EQ(counts.replaced, c.replaced);
        // An answer left over would mean that the checker asked fewer questions than the row
        // scripted.
        EXPECT_TRUE(fake_.spell_answers.empty());
    }
}

TEST_F(Spell, AQuestionCarriesTheLineAndTheDictionarysSuggestions) {
    fake_.set_text(field_, "first line\nsecond lne here\nthird");
    fake_.spell_answers = {{A::replace, "line"}};
    SpellCounts counts;
    ospell_check_window(field_, counts);
    ASSERT_EQ(fake_.spell_queries.size(), 1u);
    const NativeSpellQuery& q = fake_.spell_queries[0];
    EXPECT_EQ(q.word, "lne");
    // The context is the whole line around the word, without its line breaks or the neighbouring
    // lines.
    EXPECT_EQ(q.context, "second lne here");
    EXPECT_NE(std::find(q.suggestions.begin(), q.suggestions.end(), "line"), q.suggestions.end());
    EXPECT_EQ(fake_.text(field_), "first line\nsecond line here\nthird");
    // The replacement is an edit of the user's: it can be undone.
    EXPECT_TRUE(fake_.is_modified(field_));
}

TEST_F(Spell, IgnoredWordsLastUntilTheCheckerCloses) {
    fake_.set_text(field_, "blorft");
    fake_.spell_answers = {{A::ignore_all, ""}};
    SpellCounts first;
    ospell_check_window(field_, first);
    SpellCounts second;
    ospell_check_window(field_, second);
    // Still 1 after two checks: the first asked about blorft, and the second found it on the
    // ignore list.
    EXPECT_EQ(fake_.spell_queries.size(), 1u);
    ospell_exit();
    ASSERT_EQ(ospell_init("", "", ""), 1);
    SpellCounts third;
    ospell_check_window(field_, third);
    // Closing and reopening emptied the list, so the third check asks again and the total rises to
    // 2.
    EXPECT_EQ(fake_.spell_queries.size(), 2u);
}

// Stands outside the fixture because it needs DICTIONARY set and no installed dictionary, so it
// runs even where the Spell tests are skipped.
TEST(SpellInit, ANamedDictionaryThatIsMissingSaysWhy) {
    const char* before = std::getenv("DICTIONARY");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("DICTIONARY", "xx_NOWHERE", 1);
    std::string why;
    EXPECT_EQ(ospell_init("", "/nonexistent/lib", "", &why), 0);
    EXPECT_NE(why.find("xx_NOWHERE"), std::string::npos) << why;
    // The message names the place searched, which is the given directory with /dict added.
    EXPECT_NE(why.find("/nonexistent/lib/dict"), std::string::npos) << why;
    // Without an open checker a check does nothing.
    NativeFake fake;
    NativeCreate field;
    field.kind = NativeKind::multiline;
    // An open English checker would question this word, as the table above shows, so zero counts
    // and no queries come from the failed init.
    field.text = "Ths";
    const NativeWnd w = fake.create(field);
    SpellCounts counts;
    ospell_check_window(w, counts);
    EXPECT_EQ(counts.checked, 0u);
    EXPECT_TRUE(fake.spell_queries.empty());
    if (saved) ::setenv("DICTIONARY", saved->c_str(), 1);
    else ::unsetenv("DICTIONARY");
}

}  // namespace
