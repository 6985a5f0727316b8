// Text buffers: line ends as the fields keep them, lines counted, and the
// whole text in and out of a field at any size.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "item_fixture.h"
#include "wingui/items/textbuf.h"
#include "wingui/items/winedit.h"

namespace {

TEST(TextBuffer, AppendsWithLfLineEnds) {
    struct Case {
        std::vector<std::string> appends;
        const char* text;
        long lines;
    };
    const Case cases[] = {
        {{}, "", 1},
        {{"a\nb"}, "a\nb", 2},
        {{"x\r\ny\r\n"}, "x\ny\n", 2},
        {{"x\r", "\ny"}, "x\ny", 2},          // a CR LF split over two appends
        {{"x\r", "", "\ny"}, "x\ny", 2},      // an empty append between
        {{"x\r", "y"}, "x\ry", 1},            // a lone CR stays
        {{"a\r\r\nb"}, "a\r\nb", 2},
        {{"one\n", "two\n", "\n"}, "one\ntwo\n\n", 3},
    };
    for (const Case& c : cases) {
        OTextBuffer b;
        for (const std::string& a : c.appends) b.AppendText(a);
        EXPECT_EQ(b.Text(), c.text);
        EXPECT_EQ(b.CountLines(), c.lines) << c.text;
    }
    OEditBuffer raw;
    raw.AppendText("a\r");
    raw.AppendBytes("\r\n");
    EXPECT_EQ(raw.Text(), "a\r\r\n");
    raw.Free();
    EXPECT_EQ(raw.Length(), 0u);
}

class TextBufferItem : public ItemTest {};

TEST_F(TextBufferItem, TakesAndGivesTheWholeTextOfAField) {
    // Far past the 32K of the old edit controls.
    std::string big;
    for (int i = 0; i < 20000; ++i) big += "line " + std::to_string(i) + "\r\n";
    OEditBuffer b;
    b.AppendText(big);
    EXPECT_EQ(b.CountLines(), 20000);
    auto field = std::make_unique<OWinEdit>(root.get(), ES_MULTILINE, 0, 0);
    b.StoreToItem(*field);
    EXPECT_EQ(fake.text(field->wnd).size(), big.size() - 20000);
    EXPECT_EQ(fake.text(field->wnd), b.Text());
    OTextBuffer back;
    back.AppendText("old");
    back.LoadFromWindow(*field);
    EXPECT_EQ(back.Text(), b.Text());
}

}  // namespace
