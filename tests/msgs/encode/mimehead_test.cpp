#include "msgs/encode/mimehead.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using kind = header_run::kind_t;

// The runs of a value written as one line: "T[...]" plain text, "W(cs)[...]"
// a word run, "E(x)" a word of unknown encoding.
std::string runs_text(std::string_view value) {
    std::string s;
    for (const header_run& r : split_header_words(value)) {
        switch (r.kind) {
            case kind::text:
                s += "T[" + r.bytes + "]";
                break;
            case kind::word:
                s += "W(" + r.charset + ")[" + r.bytes + "]";
                break;
            case kind::bad_encoding:
                s += std::string("E(") + r.encoding + ")";
                break;
        }
    }
    return s;
}

TEST(MimeHeadNames, AddressAndTextHeaders) {
    const struct {
        const char* name;
        bool address;
        bool text;
    } cases[] = {
        {"From", true, false},        {"rEPLY-tO", true, false},
        {"Resent-Bcc", true, false},  {"Sender", false, false},
        {"Subject", false, true},     {"content-description", false, true},
        {"Comments", false, true},    {"X-Face", false, true},
        {"x-anything", false, true},  {"X-Mailer", false, false},
        {"X-", false, true},          {"Xtra", false, false},
        {"Message-ID", false, false}, {"Fromage", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_address_header(c.name), c.address) << c.name;
        EXPECT_EQ(is_text_header(c.name), c.text) << c.name;
    }
    EXPECT_EQ(count_8bit("caf\xe9 \xc3\xa9t\xc3\xa9"), 5u);
}

TEST(MimeHeadDecode, WordShapes) {
    const struct {
        const char* word;
        decoded_word::kind_t kind;
        const char* charset;
        const char* bytes;
        std::size_t length;
    } cases[] = {
        {"=?iso-8859-1?q?caf=E9?=", decoded_word::kind_t::decoded, "iso-8859-1", "caf\xe9", 23},
        {"=?UTF-8?B?Y2Fmw6k=?= rest", decoded_word::kind_t::decoded, "UTF-8", "caf\xc3\xa9", 20},
        {"=??Q?a_b?=", decoded_word::kind_t::decoded, "", "a b", 10},
        {"=?x?Q?\?=", decoded_word::kind_t::decoded, "x", "", 8},
        {"=?x?q?a?b?=", decoded_word::kind_t::decoded, "x", "a?b", 11},
        {"=?x?Z?abc?=", decoded_word::kind_t::bad_encoding, "x", "", 11},
        {"=?x??abc?=", decoded_word::kind_t::not_a_word, "", "", 0},
        {"=?x?q?abc", decoded_word::kind_t::not_a_word, "", "", 0},
        {"=?x?q?ab\ncd?=", decoded_word::kind_t::not_a_word, "", "", 0},
        {"=?a b?q?x?=", decoded_word::kind_t::not_a_word, "", "", 0},
        {"=?x?qq?x?=", decoded_word::kind_t::not_a_word, "", "", 0},
        {"x=?x?q?x?=", decoded_word::kind_t::not_a_word, "", "", 0},
        {"=?x", decoded_word::kind_t::not_a_word, "", "", 0},
    };
    for (const auto& c : cases) {
        const decoded_word d = decode_word(c.word);
        EXPECT_EQ(d.kind, c.kind) << c.word;
        EXPECT_EQ(d.charset, c.charset) << c.word;
        EXPECT_EQ(d.bytes, c.bytes) << c.word;
        EXPECT_EQ(d.length, c.length) << c.word;
    }
    // Decoding errors are counted, and the bytes around them kept.
    const decoded_word bad = decode_word("=?x?q?a=ZZb=?=");
    EXPECT_EQ(bad.bytes, "a=ZZb=");
    EXPECT_EQ(bad.errors, 2);
    const decoded_word unpadded = decode_word("=?x?b?Y2Fm6Q?=");
    EXPECT_EQ(unpadded.bytes, "caf\xe9");
    EXPECT_GT(unpadded.errors, 0);
}

TEST(MimeHeadDecode, RunsOfAValue) {
    const struct {
        const char* value;
        const char* runs;
    } cases[] = {
        {"plain", "T[plain]"},
        {"", ""},
        // Adjacent words of one charset make one run, white space dropped;
        // words of different charsets touch without a blank.
        {"=?a?q?x?= =?A?q?y?=", "W(a)[xy]"},
        {"=?a?q?x?=\r\n\t =?a?q?y?=", "W(a)[xy]"},
        {"=?a?q?x?= =?b?q?y?=", "W(a)[x]W(b)[y]"},
        {"=?a?q?x?= and =?a?q?y?=", "W(a)[x]T[ and ]W(a)[y]"},
        {"Re: =?a?q?x?= tail", "T[Re: ]W(a)[x]T[ tail]"},
        // A word must stand apart; "(" and ")" count as apart.
        {"ab=?a?q?x?=", "T[ab=?a?q?x?=]"},
        {"=?a?q?x?=b", "T[=?a?q?x?=b]"},
        {"=?a?q?x?==?a?q?y?=", "T[=?a?q?x?==?a?q?y?=]"},
        {"(=?a?q?x?=)", "T[(]W(a)[x]T[)]"},
        {"ab=?a?q?x?= =?a?q?y?=", "T[ab=?a?q?x?= ]W(a)[y]"},
        // Unknown encodings are words of their own kind.
        {"=?a?x?abc?= =?a?q?y?=", "E(x)W(a)[y]"},
        // Folded plain text is unfolded; other line ends stay.
        {"one\r\n two\n\tthree", "T[one two\tthree]"},
        {"=?a?q?x?=\n more", "W(a)[x]T[ more]"},
        {"first\nsecond", "T[first\nsecond]"},
        // A word cannot span a line end.
        {"=?a?q?x\n y?=", "T[=?a?q?x y?=]"},
    };
    for (const auto& c : cases) EXPECT_EQ(runs_text(c.value), c.runs) << c.value;
}

// Hostile shapes that a naive scan would walk again and again: a scan that
// went back over the value per word would run for hours on these and trip
// the test's time limit.
TEST(MimeHeadDecode, HostileShapesScanInOnePass) {
    const std::vector<std::string> units = {" =?a?q?x", " =?a?q?x?=b", " =?", "=?a?q?", " (=?a?b?"};
    for (const std::string& unit : units) {
        std::string value;
        for (std::size_t i = 0; i < 200000; ++i) value += unit;
        const std::vector<header_run> runs = split_header_words(value);
        ASSERT_FALSE(runs.empty()) << unit;
        std::size_t bytes = 0;
        for (const header_run& r : runs) bytes += r.bytes.size();
        EXPECT_LE(bytes, value.size()) << unit;
    }
}

std::string encode_text(std::string_view text, std::string_view charset, std::size_t column = 9) {
    std::string out;
    encode_words(text, out, column, word_charset{charset, true});
    return out;
}

TEST(MimeHeadEncode, Words) {
    const struct {
        const char* text;
        const char* charset;
        std::size_t column;
        const char* encoded;
    } cases[] = {
        {"caf\xe9", "iso-8859-1", 9, "=?iso-8859-1?Q?caf=E9?="},
        {"a b_c?", "utf-8", 9, "=?utf-8?Q?a_b=5Fc=3F?="},
        {"", "utf-8", 9, ""},
        // No room left on the line: one blank of the output goes, and the
        // words begin on a continuation line.
        {"\xe9", "iso-8859-1", 70, "\n =?iso-8859-1?Q?=E9?="},
        // A line end closes the word; the next goes on a continuation line.
        {"a\nb", "utf-8", 9, "=?utf-8?Q?a?=\n =?utf-8?Q?b?="},
        {"a\r\n", "utf-8", 9, "=?utf-8?Q?a?="},
    };
    for (const auto& c : cases) {
        std::string out = c.column == 70 ? "x " : "";
        encode_words(c.text, out, c.column, word_charset{c.charset, true});
        if (c.column == 70) {
            ASSERT_EQ(out.substr(0, 1), "x");
            out.erase(0, 1);
        }
        EXPECT_EQ(out, c.encoded) << c.text;
    }
    std::string out;
    EXPECT_EQ(encode_words("caf\xe9", out, 9, word_charset{"iso-8859-1", true}), 9 + 23u);
}

// Long texts: no line passes 76 characters, each word holds whole UTF-8
// characters, and the words decode back to the text.
TEST(MimeHeadEncode, LongTextsFoldAndKeepCharacters) {
    const std::vector<std::string> pieces = {
        "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "a", " ", "_", "=", "?", "\t"};
    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        std::string text;
        const std::size_t n = rng() % 300;
        for (std::size_t i = 0; i < n; ++i) text += pieces[rng() % pieces.size()];
        const std::string encoded = encode_text(text, "utf-8", rng() % 70);
        std::size_t start = 0;
        while (start <= encoded.size()) {
            std::size_t end = encoded.find('\n', start);
            if (end == std::string::npos) end = encoded.size();
            EXPECT_LE(end - start, 76u) << encoded;
            start = end + 1;
        }
        std::string joined;
        for (const header_run& r : split_header_words(encoded)) {
            // The words may begin on a continuation line.
            if (r.kind == kind::text && r.bytes == " " && joined.empty()) continue;
            ASSERT_EQ(r.kind, kind::word) << encoded;
            joined += r.bytes;
        }
        EXPECT_EQ(joined, text);
        // Word by word, no character is cut.
        std::size_t p = 0;
        while ((p = encoded.find("=?", p)) != std::string::npos) {
            const decoded_word d = decode_word(std::string_view(encoded).substr(p));
            ASSERT_EQ(d.kind, decoded_word::kind_t::decoded);
            const std::string& b = d.bytes;
            for (std::size_t i = 0; i < b.size();) {
                const auto lead = static_cast<unsigned char>(b[i]);
                const std::size_t len = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
                ASSERT_LE(i + len, b.size()) << "a character cut in " << encoded;
                i += len;
            }
            p += d.length;
        }
    }
}

TEST(MimeHeadEncode, HeaderValues) {
    const word_charset latin{"iso-8859-1", true};
    const word_charset jis{"iso-2022-jp", false};
    const struct {
        const char* name;
        const char* value;
        word_charset charset;
        const char* encoded;
    } cases[] = {
        {"Subject", "caf\xe9", latin, "=?iso-8859-1?Q?caf=E9?="},
        {"Subject", "plain words", latin, "plain words"},
        {"Subject", "plain", jis, "=?iso-2022-jp?Q?plain?="},
        {"In-Reply-To", "plain", jis, "plain"},
        {"Organization", "caf\xe9", latin, "=?iso-8859-1?Q?caf=E9?="},
        // Address headers: only phrases and comments are encoded.
        {"From", "Andr\xe9 Dupont <andre@example.org>", latin,
         "=?iso-8859-1?Q?Andr=E9_Dupont?= <andre@example.org>"},
        {"To", "andre@example.org (Andr\xe9)", latin,
         "andre@example.org (=?iso-8859-1?Q?Andr=E9?=)"},
        {"To", "a@x, \"Doe, Jane\" <j@y>,, b@z (Bee)", latin,
         "a@x, \"Doe, Jane\" <j@y>, b@z (Bee)"},
        {"Cc", "A <a@x>", jis, "=?iso-2022-jp?Q?A?= <a@x>"},
        {"Cc", "", latin, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encode_header_value(c.name, c.value, c.charset), c.encoded) << c.value;
}

TEST(MimeHeadEncode, AddressListsFold) {
    std::string list;
    for (int i = 0; i < 12; ++i)
        list += "J\xfcrgen " + std::to_string(i) + " <j" + std::to_string(i) + "@example.org>, ";
    const std::string out = encode_address_header(list, 4, word_charset{"iso-8859-1", true});
    std::size_t start = 0, lines = 0;
    while (start <= out.size()) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        EXPECT_LE(end - start, 76u) << out;
        start = end + 1;
        ++lines;
    }
    EXPECT_GT(lines, 3u);
    EXPECT_EQ(out.back(), '>');
    for (int i = 0; i < 12; ++i)
        EXPECT_NE(out.find("<j" + std::to_string(i) + "@example.org>"), std::string::npos);
}

}  // namespace
