/*
 * Checks the quoting functions in two ways: against exact expected strings, and by passing their
 * output through read_back, a small model of how the command reader takes a line apart, and
 * comparing the words with the original text. The round trip leaves the style of quoting open,
 * while the tables pin it down. The character q is the context the text will stand in, with '\0'
 * for a place outside quotes. read_back gives nothing when something would be expanded or a quote
 * has no partner, so its result is tested for a value before the words are compared.
 */
#include "general/quote.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

namespace {

// Reads `line` back the way a script line reaches the command reader and is
// split in expanding mode: continuation lines are joined first; then
// quotes are removed and what stands between them is taken as written, a
// backslash keeps itself and the next character (dropped before ";" and
// "|"), and words end at blanks, tabs, ";" and "|".  The only expansion
// modelled is the reference "$(\n)" to a line end outside single quotes; any
// other "$" or "`" outside single quotes, or "~" opening a word unquoted,
// would be expanded by the reader, so it fails the read-back.  Nothing on an
// unmatched quote.
std::optional<strvec> read_back(std::string line) {
    // The search restarts from the front after each removal, so a backslash and a line end that
    // meet only because of a removal are joined too. Quotes have not been looked at yet, so
    // continuations inside them go as well.
    for (size_t at; (at = line.find("\\\n")) != std::string::npos;) line.erase(at, 2);
    strvec words;
    size_t i = 0, n = line.size();
    while (i < n) {
        while (i < n && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i == n) break;
        std::string w;
        bool word_start = true;
        while (i < n) {
            char c = line[i];
            if (c == ' ' || c == '\t' || c == ';' || c == '|') {
                ++i;
                break;
            }
            // A backslash that ends the line fails the length test and falls to the last branch,
            // which keeps it as it is. Since a\$b reads back with its backslash still in the word,
            // a backslash cannot stand in for quotes here.
            if (c == '\\' && i + 1 < n) {
                if (line[i + 1] != ';' && line[i + 1] != '|') w += c;
                w += line[i + 1];
                i += 2;
            } else if (c == '\'' || c == '"') {
                // The next character of the same kind closes the quote, even after a backslash.
                // The other kind of quote is plain text in between.
                size_t close = line.find(c, i + 1);
                if (close == std::string::npos) return std::nullopt;
                std::string inside = line.substr(i + 1, close - i - 1);
                if (c == '"') {
                    // References are replaced before the check that follows, so their own "$" is
                    // not taken for an expansion.
                    for (size_t at; (at = inside.find("$(\\n)")) != std::string::npos;)
                        inside.replace(at, 5, "\n");
                    if (inside.find_first_of("$`") != std::string::npos) return std::nullopt;
                }
                w += inside;
                i = close + 1;
            } else if (line.compare(i, 5, "$(\\n)") == 0) {
                w += '\n';
                i += 5;
            } else if (c == '$' || c == '`' || (c == '~' && word_start)) {
                return std::nullopt;
            } else {
                w += c;
                ++i;
            }
            word_start = false;
        }
        // Neighbouring separators and empty quote pairs leave w empty: "a;;b" gives two words, and
        // '' alone gives none.
        if (!w.empty()) words.push_back(w);
    }
    return words;
}

// An empty text has no place in this list, because read_back drops empty words, nor has a carriage
// return, which comes back as a line end.
const char* const hard_texts[] = {
    "plain",
    "a b",
    "it's",
    "say \"hi\"",
    "both ' and \"",
    "$HOME",
    "~user",
    "a~b",
    "a;b|c",
    "#comment",
    "tab\there",
    "back\\slash",
    "end\\",
    "`date`",
    "\"'`$",
    "'",
    "\"",
    "''\"\"",
    "a$b c$",
    " lead and trail ",
    "!bang",
    "x!y",
    "two\nlines",
    "\n",
    "a\n\nb",
    "it's $5; \"ok\" | `no` ~ #",
};

TEST(Quote, QuotedWordReadsBackAsOneWord) {
    for (char q : {'\0', '"', '\''}) {
        for (const char* text : hard_texts) {
            std::optional<std::string> quoted = quote_word(text, q);
            ASSERT_TRUE(quoted.has_value());
            // quote_word returns what goes between the quotes of the context, not the quotes
            // themselves, so they are put round it here.
            std::string line = q ? q + *quoted + q : *quoted;
            std::optional<strvec> words = read_back(line);
            ASSERT_TRUE(words.has_value()) << "context " << (q ? q : '0') << ": [" << line << "]";
            EXPECT_EQ(*words, strvec{text}) << "context " << (q ? q : '0') << ": [" << line << "]";
        }
    }
}

// A carriage return is written as a line end; with the line end after it,
// the pair is one line end.
TEST(Quote, CarriageReturnsReadBackAsLineEnds) {
    struct Case {
        const char* text;
        const char* back;
    };
    // In the last row the first carriage return stands alone and the second pairs with the line
    // end, which makes two line ends from three characters.
    const Case cases[] = {{"a\r\nb", "a\nb"}, {"a\rb", "a\nb"}, {"a\r\r\nb", "a\n\nb"}};
    for (char q : {'\0', '"', '\''}) {
        for (const Case& c : cases) {
            std::string line = *quote_word(c.text, q);
            if (q) line = q + line + q;
            std::optional<strvec> words = read_back(line);
            ASSERT_TRUE(words.has_value()) << line;
            EXPECT_EQ(*words, strvec{c.back}) << line;
        }
    }
}

TEST(Quote, QuoteWordExactResults) {
    struct Case {
        const char* text;
        char q;
        const char* want;
    };
    // Inside quotes the result may close the context and reopen it: a$b in double quotes becomes
    // "a"'$b'"", three pieces that join into one word. A line end becomes the reference $(\n)
    // followed by a continuation, which is placed outside the quotes; read_back removes the
    // continuation and turns the reference into the one line end.
    const Case cases[] = {
        {"it's", '\0', "it\"'s\""},
        {"a b", '\0', "a' b'"},
        {"a$b", '"', "a\"'$b'\""},
        {"it's", '\'', "it'\"'s\"'"},
        {"a b", '"', "a b"},
        {"", '\0', ""},
        {"", '"', ""},
        {"a\nb", '\0', "a\"$(\\n)\"\\\nb"},
        {"a\nb", '"', "a$(\\n)\"\\\n\"b"},
        {"a\nb", '\'', "a'\"$(\\n)\"\\\n'b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quote_word(c.text, c.q), std::optional<std::string>(c.want)) << c.text;
    }
    // An unknown quote character is refused even when the text is empty and there would be nothing
    // to quote.
    EXPECT_EQ(quote_word("text", 'x'), std::nullopt);
    EXPECT_EQ(quote_word("", '`'), std::nullopt);
}

TEST(Quote, QuoteValueLeavesUnquotedBlanksToSplitAt) {
    struct Case {
        const char* text;
        char q;
        bool for_expansion;
        const char* want;
    };
    // The flag decides about "$" and "~", which stay bare without it, whereas ";" and the quote
    // characters are quoted in rows where it is off. With the flag on and no context, a line end
    // turns into a continuation and a blank, so it separates words and is not kept as text.
    const Case cases[] = {
        {"a b", '\0', false, "a b"},
        {"a;b", '\0', false, "a';b'"},
        {"$x ~y", '\0', false, "$x ~y"},
        {"$x ~y", '\0', true, "'$x' '~y'"},
        {"say \"hi\"", '\0', false, "say '\"hi\"'"},
        {"a\nb", '\0', true, "a\\\n b"},
        {"a b", '"', false, "a b"},
        {"`x`", '"', false, "\"'`x`'\""},
        {"", '\0', true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quote_value(c.text, c.q, c.for_expansion), c.want) << c.text;

    // The blank splits the value, but the quoted ";" does not, so two words come back and not
    // three.
    std::optional<strvec> split = read_back(quote_value("one two;three", '\0', true));
    ASSERT_TRUE(split.has_value());
    EXPECT_EQ(*split, (strvec{"one", "two;three"}));
}

TEST(Quote, QuotedArgumentsReadBackInTheirQuotes) {
    const strvec argv = {"a b", "it's", "$HOME", "x;y", "`cmd`", "say \"hi\""};
    for (char q : {'"', '\''}) {
        // Unlike quote_word, quote_argv puts the context's quotes round each argument itself, so
        // its results go to read_back as they are.
        strvec quoted = quote_argv(argv, q, true);
        ASSERT_EQ(quoted.size(), argv.size());
        for (size_t i = 0; i < argv.size(); ++i) {
            EXPECT_EQ(quoted[i].front(), q);
            EXPECT_EQ(quoted[i].back(), q);
            std::optional<strvec> words = read_back(quoted[i]);
            ASSERT_TRUE(words.has_value()) << quoted[i];
            EXPECT_EQ(*words, strvec{argv[i]}) << quoted[i];
        }
    }
    EXPECT_EQ(quote_argv({"a b", "c"}, '\0', false), (strvec{"a b", "c"}));
    EXPECT_TRUE(quote_argv({}, '"', false).empty());
}

TEST(Quote, QuoteSpecialsEscapesEveryShellCharacter) {
    EXPECT_EQ(quote_specials("a b$c"), "a\\ b\\$c");
    // The backslash is in the list too, so it has to be doubled like the others are prefixed; the
    // expected text puts one backslash before each character.
    const std::string specials = " \t\"`'$\\;:@&|^()[]?*<>#";
    std::string want;
    for (char c : specials) want += std::string("\\") + c;
    EXPECT_EQ(quote_specials(specials), want);
    EXPECT_EQ(quote_specials("plain-text_1.txt"), "plain-text_1.txt");
}

TEST(Quote, StripQuotes) {
    struct Case {
        const char* text;
        const char* want;
    };
    // A quote without a partner is dropped and the rest is still processed: in "a'b' the lone
    // double quote goes, and then the single pair is removed as usual. Inside a matched pair the
    // other kind of quote stays.
    const Case cases[] = {
        {"'say \"hi\"'", "say \"hi\""},
        {"a\"b c\"d", "ab cd"},
        {"\"it's\"", "it's"},
        {"it's", "its"},
        {"\"a'b'", "ab"},
        {"''\"\"", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(strip_quotes(c.text), c.want) << c.text;
}

}  // namespace
