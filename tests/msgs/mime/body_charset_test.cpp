/*
 * Checks the conversion of body text from a part's charset into the display charset, which is a
 * global setting that each test chooses first. Text is fed in blocks, bytes that cannot be read
 * become a replacement character and are counted, and an unknown charset is reported by a flag.
 */
#include "msgs/mime/body_charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgs/mime/header_words.h"

namespace {

struct Converted {
    std::string text;
    int64_t replaced;
    bool unknown;
};

// One converter takes all the blocks, since it must remember a character cut at the end of a
// block. finish comes after the last block and before the count is read, because an incomplete
// character left at the end is replaced only then.
Converted convert(const char* charset, const std::vector<std::string>& blocks) {
    body_charset_converter c(charset);
    std::string out;
    for (const std::string& b : blocks) c.feed(b, out);
    c.finish(out);
    return {out, c.replaced(), c.unknown()};
}

TEST(BodyCharset, IntoUtf8) {
    set_header_display_charset("UTF-8");
    struct Case {
        const char* charset;
        std::vector<std::string> blocks;
        std::string text;
        int64_t replaced;
        bool unknown;
    };
    // In the row with four replacements, \xff counts once, the overlong pair \xc0\xaf twice, and
    // the unfinished \xe2\x82 at the end once. Under an unknown charset ASCII still passes, and
    // each other byte is replaced.
    const Case cases[] = {
        {"iso-8859-1", {"accentu\xe9\n"}, "accentu\xc3\xa9\n", 0, false},
        {"ISO-8859-1", {"plain ascii\n"}, "plain ascii\n", 0, false},
        {"windows-1252",
         {"\x93quoted\x94 \x80"},
         "\xe2\x80\x9cquoted\xe2\x80\x9d \xe2\x82\xac",
         0,
         false},
        {"utf-8", {"caf\xc3\xa9"}, "caf\xc3\xa9", 0, false},
        // A character cut across two blocks comes out whole.
        {"utf-8", {"caf\xc3", "\xa9 \xe2\x82", "\xac"}, "caf\xc3\xa9 \xe2\x82\xac", 0, false},
        {"utf-8",
         {"bad \xff byte, overlong \xc0\xaf, cut at the end \xe2\x82"},
         "bad \xef\xbf\xbd byte, overlong \xef\xbf\xbd\xef\xbf\xbd, cut at the end \xef\xbf\xbd",
         4,
         false},
        {"us-ascii", {"8-bit \xe9 in ascii"}, "8-bit \xef\xbf\xbd in ascii", 1, false},
        {"", {"no charset \xe9"}, "no charset \xef\xbf\xbd", 1, false},
        {"x-unheard-of", {"text \xe9\xe9 here"}, "text \xef\xbf\xbd\xef\xbf\xbd here", 2, true},
        {"utf-8//IGNORE", {"x\xe9"}, "x\xef\xbf\xbd", 1, true},
        {"iso-2022-jp", {"\x1b$B$3$s\x1b(B ok"}, "\xe3\x81\x93\xe3\x82\x93 ok", 0, false},
    };
    for (const Case& c : cases) {
        const Converted got = convert(c.charset, c.blocks);
        EXPECT_EQ(got.text, c.text) << c.charset;
        EXPECT_EQ(got.replaced, c.replaced) << c.charset;
        EXPECT_EQ(got.unknown, c.unknown) << c.charset;
    }
}

TEST(BodyCharset, IntoADisplayThatCannotHoldEverything) {
    set_header_display_charset("ISO-8859-1");
    EXPECT_EQ(convert("utf-8", {"caf\xc3\xa9"}).text, "caf\xe9");
    const Converted euro = convert("utf-8", {"\xe2\x82\xac 5, \xe4\xb8\xad"});
    // The euro sign has a spelling in letters, while the Chinese character has none and becomes a
    // question mark.
    EXPECT_EQ(euro.text, "EUR 5, ?");
    EXPECT_EQ(euro.replaced, 0) << "what the display lacks is no fault of the part";
    EXPECT_EQ(convert("us-ascii", {"\xff"}).text, "?") << "U+FFFD cannot be shown either";
}

}  // namespace
