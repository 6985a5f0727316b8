// The readable text of HTML: held against what a reader of mail expects to
// see, and the entities against Python's html module.
#include "msgs/mime/html_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/outside_tool.h"

namespace {

// Each row is converted in one call and compared whole, line ends included, so a stray space or
// blank line fails it. Non-empty text ends in one newline, and a page with no text gives the empty
// string. Numeric references from 128 to 159 are read as windows-1252: 150 is byte 0x96 there, the
// en dash U+2013, expected as its three UTF-8 bytes.
TEST(HtmlText, ReadableText) {
    struct Case {
        const char* what;
        std::string html;
        std::string text;
    };
    const Case cases[] = {
        {"tags dropped, paragraphs apart", "<html><body><p>Dear Ann,</p><p>Your invoice.</p>",
         "Dear Ann,\n\nYour invoice.\n"},
        {"white space collapses", "<p>one\n   two\t\tthree</p>", "one two three\n"},
        {"br ends a line", "a<br>b<br/>c", "a\nb\nc\n"},
        {"divs are lines", "<div>first</div><div>second</div>", "first\nsecond\n"},
        {"entities", "caf&eacute; &amp; cr&egrave;me &lt;b&gt; &#233;&#xE9; &quot;q&quot;",
         "caf\xc3\xa9 & cr\xc3\xa8me <b> \xc3\xa9\xc3\xa9 \"q\"\n"},
        {"windows-1252 references", "&#150; &#8364;", "\xe2\x80\x93 \xe2\x82\xac\n"},
        {"unknown entity and bare ampersand stay", "AT&T &bogus; a & b", "AT&T &bogus; a & b\n"},
        {"a stray less-than is text", "1 < 2 and 3 > 2", "1 < 2 and 3 > 2\n"},
        {"bullets", "<ul><li>one</li><li>two</li></ul>", "* one\n* two\n"},
        {"numbered", "<ol><li>one<li>two</ol>", "1. one\n2. two\n"},
        {"nested list indented", "<ul><li>a<ul><li>b</li></ul></li></ul>", "* a\n  * b\n"},
        {"links keep their address",
         "Pay <a href=\"https://pay.example.com/?a=1&amp;b=2\">here</a>.",
         "Pay here <https://pay.example.com/?a=1&b=2>.\n"},
        {"a link that is its address once", "<a href=\"https://x.example\">https://x.example</a>",
         "https://x.example\n"},
        {"mailto with the address as text",
         "<a href=\"mailto:ann@example.com\">ann@example.com</a>", "ann@example.com\n"},
        {"script, style, head hidden",
         "<head><title>T</title><style>p{color:red}</style></head><body>"
         "<script>if (a<b) x='</p>';</script>shown</body>",
         "shown\n"},
        {"comments hidden", "a<!-- <p>hidden</p> -->b", "ab\n"},
        {"pre keeps lines", "<pre>  x = 1\n  y = 2</pre>after", "  x = 1\n  y = 2\n\nafter\n"},
        {"quoted reply", "<p>Yes.</p><blockquote><p>Will you?</p></blockquote>",
         "Yes.\n\n> Will you?\n"},
        {"table cells apart", "<table><tr><td>Total</td><td>12.00</td></tr></table>",
         "Total 12.00\n"},
        {"image alternative text", "<img src=\"cid:x\" alt=\"Logo\"> Shop", "[Logo] Shop\n"},
        {"attribute values may hold >", "<a title=\"a>b\" href=\"h\">t</a>", "t <h>\n"},
        {"no text, no line", "<html><body></body></html>", ""},
        {"a tag cut off at the end is dropped", "text<p", "text\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(html_to_text(c.html), c.text) << c.what;
}

// A renderer carries unfinished tags, entities and comments from one feed to the next, so where
// the input is split must not change the text. The sample has an entity, a link, a comment and a
// list, so that cuts fall inside each of them.
TEST(HtmlText, BlocksMayEndAnywhere) {
    const std::string html =
        "<p>caf&eacute; <a href=\"https://e.example/\">menu</a></p><!-- x --><ul><li>x</li></ul>";
    const std::string whole = html_to_text(html);
    // Both ends are included: cut 0 makes the first block empty, and a cut at html.size() makes
    // the second one empty.
    for (size_t cut = 0; cut <= html.size(); ++cut) {
        html_text_renderer r;
        std::string out;
        r.feed(html.substr(0, cut), out);
        r.feed(html.substr(cut), out);
        // The result is complete only after finish, so the comparison has to wait for it.
        r.finish(out);
        EXPECT_EQ(out, whole) << "cut at " << cut;
    }
}

// A tag that never ends costs one pass and holds no more than its bound.
TEST(HtmlText, OverlongAndUnendedInput) {
    // Three times the bound, so the tag is too long whether it is closed, as in the first check,
    // or left open, as in the second.
    const std::string open(html_max_tag * 3, 'a');
    EXPECT_EQ(html_to_text("<a " + open + ">x"), "x\n");
    EXPECT_EQ(html_to_text("before<" + open), "before\n");
    // Each "<" before another is text; the last begins a tag that never ends.
    const std::string many = html_to_text(std::string(100000, '<'));
    // Compared with EXPECT_TRUE so that a failure prints the size, which should be 100000 with the
    // line end, and not the whole text.
    EXPECT_TRUE(many == std::string(99999, '<') + "\n") << many.size();
}

// Every entity of the table reads as Python's html.unescape reads it.
TEST(HtmlText, EntitiesAgreeWithPython) {
    const std::string python = find_tool("python3");
    if (python.empty()) GTEST_SKIP() << "python3 is not installed";
    const ToolRun names = run_tool(
        {python, "-c",
         "import html.entities as e\n"
         "for n in sorted(e.name2codepoint): print(n)\n"},
        "");
    ASSERT_EQ(names.status, 0);
    std::string input;
    std::istringstream lines(names.output);
    std::vector<std::string> all;
    for (std::string n; std::getline(lines, n);) all.push_back(n);
    // A short or empty listing would leave the loop below with little to compare, so it is refused
    // here.
    ASSERT_GT(all.size(), 200u);
    // Every item ends in "|", so a split leaves an empty piece at the end, which the script drops
    // with [:-1].
    for (const std::string& n : all) input += "&" + n + ";|";
    // Code points of different kinds: ASCII, the no-break space, Latin-1, three in the
    // windows-1252 range, one of three UTF-8 bytes and one of four.
    for (int code : {65, 160, 233, 0x80, 0x96, 0x9f, 0x2603, 0x1f600}) {
        input += "&#" + std::to_string(code) + ";|";
    }
    // The script turns a no-break space into a plain one, since the rendered text has a plain
    // space there.
    const ToolRun theirs =
        run_tool({python, "-c",
                  "import html,sys\n"
                  "for item in sys.stdin.read().split('|')[:-1]:\n"
                  "    sys.stdout.buffer.write(html.unescape(item).replace('\\xa0',' ')"
                  ".encode('utf-8','surrogatepass') + b'|')\n"},
                 input);
    ASSERT_EQ(theirs.status, 0);
    std::vector<std::string> py;
    std::string item;
    for (char c : theirs.output) {
        if (c == '|') {
            py.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    std::vector<std::string> ours;
    std::string rest = input;
    size_t known = 0;
    for (size_t at = 0; at < rest.size();) {
        const size_t bar = rest.find('|', at);
        // The marks keep a space at either edge from being lost. For "&nbsp;" the text is "x x"
        // and a newline, four characters, and substr(1, 1) leaves the space.
        std::string one = html_to_text("x" + rest.substr(at, bar - at) + "x");
        one = one.substr(1, one.size() - 3);  // the x marks and the line end
        ours.push_back(one);
        at = bar + 1;
    }
    // The loop indexes both lists by the same position, so a difference in length must stop the
    // test.
    ASSERT_EQ(ours.size(), py.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        // Past the names come the numeric references, labelled by their position in the list and
        // not by their code.
        const std::string entity = i < all.size() ? all[i] : "#" + std::to_string(i);
        // Names outside the table stay as written; those in it agree.
        if (ours[i].starts_with("&")) continue;
        ++known;
        if (py[i] == "\xef\xbf\xbd" || py[i].empty()) continue;  // controls Python drops
        EXPECT_EQ(ours[i], py[i]) << entity;
    }
    // Without this floor, a converter that left every entity as written would pass, since each one
    // would be skipped.
    EXPECT_GE(known, 150u);
}

}  // namespace
