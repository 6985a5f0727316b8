/*
 * Feeds small hand-written mail texts to mime_tree_parse and checks the leaves, names, limits and
 * decoded bytes that come out. Each text sits in a std::string and is served through a byte_reader
 * from reader_of. The helper leaves() flattens a parsed tree into "type=content" strings and
 * checks the offsets on the way, so one table can cover the structural cases. Decoding is tried
 * apart from parsing, on parts whose offset, length and encoding are filled in by hand.
 */
#include "msgs/mime/mime_tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "msgs/mime/attach_rec.h"
#include "support/gui_fake.h"

namespace {

// The reader holds a reference to the text, not a copy, so the string must outlive the reader. A
// read that crosses the end delivers just the bytes left: with 10 bytes of text, offset 8 and n 4,
// it returns 2.
byte_reader reader_of(const std::string& text) {
    return [&text](int64_t offset, char* buf, size_t n) -> int64_t {
        // This check has to come before the subtraction below, which is unsigned and would wrap to
        // a huge count for an offset past the end.
        if (offset >= static_cast<int64_t>(text.size())) return 0;
        const size_t got = std::min(n, text.size() - static_cast<size_t>(offset));
        std::memcpy(buf, text.data() + offset, got);
        return static_cast<int64_t>(got);
    };
}

// The leaves of a message: "type=content" each, in order.
std::vector<std::string> leaves(const std::string& text) {
    const mime_tree t = mime_tree_parse(reader_of(text), 0, static_cast<int64_t>(text.size()));
    std::vector<std::string> out;
    int number = 0;
    for (int i : t.leaves) {
        const mime_node& n = t.nodes[static_cast<size_t>(i)];
        // Leaf numbers start at 1 and run without gaps in the order of t.leaves. EXPECT is used
        // because the ASSERT macros do not compile in a function that returns a value.
        EXPECT_EQ(n.number, ++number);
        EXPECT_LE(n.header_start, n.body_start);
        EXPECT_LE(n.body_start, n.body_end);
        // The part carries the body's range a second time, as offset and length, and both copies
        // must agree; the text below is cut by the node's copy.
        EXPECT_EQ(n.part->offset, n.body_start);
        EXPECT_EQ(n.part->length, n.body_end - n.body_start);
        out.push_back(std::string(node_type(n)) + "=" +
                      text.substr(static_cast<size_t>(n.body_start),
                                  static_cast<size_t>(n.body_end - n.body_start)));
    }
    return out;
}

using Leaves = std::vector<std::string>;

TEST(MimeTree, Structures) {
    struct Case {
        const char* what;
        std::string text;
        Leaves leaves;
    };
    // The line end before a delimiter belongs to the delimiter: "GIF\n\n--b--" leaves "GIF\n", and
    // with CR LF both characters go. Without a delimiter after it, a body keeps its last line end,
    // as in "body\n". A delimiter line may end in blanks, but any other extra character makes it
    // content. A blank line after a delimiter is enough for an empty leaf, whereas two equal
    // delimiters in a row yield none.
    const Case cases[] = {
        {"one part", "Subject: x\n\nbody\n", {"text/plain=body\n"}},
        {"no blank line after the headers",
         "Subject: x\nnot a header\nmore\n",
         {"text/plain=not a header\nmore\n"}},
        {"mixed, with preamble and epilogue",
         "Content-Type: multipart/mixed; boundary=\"b\"\n\npreamble\n--b\n\none\n"
         "--b\nContent-Type: image/gif\n\nGIF\n\n--b--\nepilogue\n",
         {"text/plain=one", "image/gif=GIF\n"}},
        {"blanks after delimiters, CR LF line ends",
         "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b \t\r\nContent-Type: Text/HTML\r\n"
         "\r\n<p>\r\n--b--  \r\n",
         {"text/html=<p>"}},
        {"alternative inside mixed, closed by the outer delimiter",
         "Content-Type: multipart/mixed; boundary=out\n\n--out\n"
         "Content-Type: multipart/alternative; boundary=in\n\n--in\n\nplain\n"
         "--in\nContent-Type: text/html\n\nhtml\n--out\nContent-Type: application/pdf\n\n%PDF\n"
         "--out--\n",
         {"text/plain=plain", "text/html=html", "application/pdf=%PDF"}},
        {"a forwarded message",
         "Content-Type: multipart/mixed; boundary=b\n\n--b\n\nsee below\n--b\n"
         "Content-Type: message/rfc822\n\nSubject: inner\nContent-Type: multipart/mixed; "
         "boundary=c\n\n--c\n\ninner text\n--c--\n\n--b--\n",
         {"text/plain=see below", "text/plain=inner text"}},
        {"a forwarded plain message",
         "Content-Type: message/rfc822\n\nSubject: in\n\nhello\n",
         {"text/plain=hello\n"}},
        {"a digest's parts are messages",
         "Content-Type: multipart/digest; boundary=d\n\n--d\n\nSubject: one\n\nfirst\n--d\n"
         "Content-Type: text/plain\n\nnote\n--d--\n",
         {"text/plain=first", "text/plain=note"}},
        {"no boundary",
         "Content-Type: multipart/mixed\n\n--b\n\nx\n",
         {"multipart/mixed=--b\n\nx\n"}},
        {"a boundary never met",
         "Content-Type: multipart/mixed; boundary=zz\n\nonly text\n",
         {"multipart/mixed=only text\n"}},
        {"a type that is no type/subtype", "Content-Type: text\n\nx\n", {"text/plain=x\n"}},
        {"delivery status is one leaf",
         "Content-Type: multipart/report; boundary=r\n\n--r\n\nfailed\n--r\n"
         "Content-Type: message/delivery-status\n\nReporting-MTA: dns; x\n\nAction: failed\n"
         "--r--\n",
         {"text/plain=failed", "message/delivery-status=Reporting-MTA: dns; x\n\nAction: failed"}},
        {"headers cut off by a delimiter",
         "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: image/gif\n--b\n\nx\n"
         "--b--\n",
         {"image/gif=", "text/plain=x"}},
        {"a part cut off by an enclosing delimiter at once",
         "Content-Type: multipart/mixed; boundary=out\n\n--out\n"
         "Content-Type: multipart/alternative; boundary=in\n\n--in\n\nx\n--in\n--out--\n",
         {"text/plain=x", "text/plain="}},
        {"two delimiters make no empty part",
         "Content-Type: multipart/mixed; boundary=b\n\n--b\n--b\n\nx\n--b--\n",
         {"text/plain=x"}},
        {"an empty part",
         "Content-Type: multipart/mixed; boundary=b\n\n--b\n\n--b--\n",
         {"text/plain="}},
        {"a look-alike is content",
         "Content-Type: multipart/mixed; boundary=b\n\n--b\n\n--bb\n--b-\n--b--x\n--b--\n",
         {"text/plain=--bb\n--b-\n--b--x"}},
        {"the last part without closing delimiter",
         "Content-Type: multipart/mixed; boundary=b\n\n--b\n\nlast\n",
         {"text/plain=last\n"}},
        {"continuation lines and the first of two headers",
         "Content-Type: multipart/mixed;\n boundary=\"b\"\nContent-Type: text/plain\n\n--b\n"
         "Content-Type: image/png;\n\tname=x.png\n\nP\n--b--\n",
         {"image/png=P"}},
    };
    for (const Case& c : cases) EXPECT_EQ(leaves(c.text), c.leaves) << c.what;
}

TEST(MimeTree, NamesAndClassification) {
    GuiFake gui;
    const std::string text =
        "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
        "Content-Type: application/octet-stream; name=\"type.bin\"\n"
        "Content-Disposition: attachment;\n filename=\"disp.bin\"\n"
        "Content-Transfer-Encoding: BASE64\nContent-Description: the data\n\nQUJD\n--b--\n";
    const mime_tree t = mime_tree_parse(reader_of(text), 0, static_cast<int64_t>(text.size()));
    ASSERT_EQ(t.leaves.size(), 1u);
    // Safe to index because of the ASSERT above, which ends the test unless there is exactly one
    // leaf.
    const attach_rec& p = *t.nodes[static_cast<size_t>(t.leaves[0])].part;
    // Both headers offer a name, type.bin and disp.bin, and the disposition's wins, even though it
    // stands on a continuation line.
    EXPECT_EQ(p.content_name, "disp.bin");
    EXPECT_EQ(p.encoding, "base64");
    EXPECT_EQ(p.description, "the data");
    EXPECT_EQ(t.nodes[0].kind, mime_node::Kind::multipart);
    EXPECT_EQ(t.nodes[0].children.size(), 1u);
    // A parent is an index into nodes: the root is node 0, and its child at node 1 has depth 1.
    EXPECT_EQ(t.nodes[1].parent, 0);
    EXPECT_EQ(t.nodes[1].depth, 1);
}

TEST(MimeTree, DepthAndSizeStayBounded) {
    std::string deep;
    // Each round opens a multipart inside the one before, so with no limit the innermost text
    // would sit at depth 200.
    for (int i = 0; i < 200; ++i)
        deep += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\n\n--b" +
                std::to_string(i) + "\n";
    deep += "\ninnermost\n";
    const mime_tree d = mime_tree_parse(reader_of(deep), 0, static_cast<int64_t>(deep.size()));
    ASSERT_EQ(d.leaves.size(), 1u);
    // Nesting past the limit neither fails nor loses the content: there is still one leaf, placed
    // exactly at the limit.
    EXPECT_EQ(d.nodes[static_cast<size_t>(d.leaves[0])].depth, mime_tree_max_depth);

    std::string many = "Content-Type: multipart/mixed; boundary=b\n\n";
    for (int i = 0; i < 20000; ++i) many += "--b\n\nx\n";
    const mime_tree m = mime_tree_parse(reader_of(many), 0, static_cast<int64_t>(many.size()));
    // When the node limit is reached no more parts are split off, and the last node stretches to
    // the end of the text, so no bytes drop out of the tree.
    EXPECT_EQ(m.nodes.size(), mime_tree_max_nodes);
    const mime_node& last = m.nodes.back();
    EXPECT_EQ(last.body_end, static_cast<int64_t>(many.size())) << "the rest is its content";
}

TEST(MimeTree, LongLinesAndAShortSource) {
    // The single content line is 1 << 20 = 1048576 bytes long, to show that a line of that size is
    // neither cut nor split. The expected string has 11 more bytes, for "text/plain=".
    const std::string text = "Content-Type: multipart/mixed; boundary=b\n\n--b\n\n" +
                             std::string(1 << 20, 'x') + "\n--b--\n";
    const Leaves long_one = leaves(text);
    ASSERT_EQ(long_one.size(), 1u);
    EXPECT_EQ(long_one[0].size(), std::string("text/plain=").size() + (1 << 20));
    // A failure prints just the last 40 bytes, not the whole megabyte.
    EXPECT_TRUE(long_one[0].ends_with("xxxx")) << long_one[0].substr(long_one[0].size() - 40);

    // A source that ends before the end it was given.
    const std::string cut = "Content-Type: multipart/mixed; boundary=b\n\n--b\n\npart";
    // The caller claims 1000 bytes but the reader runs dry after 52, and the leaf has to end at
    // 52, the real size.
    const mime_tree t = mime_tree_parse(reader_of(cut), 0, 1000);
    ASSERT_EQ(t.leaves.size(), 1u);
    EXPECT_EQ(t.nodes[static_cast<size_t>(t.leaves[0])].body_end, static_cast<int64_t>(cut.size()));

    const byte_reader failing = [](int64_t, char*, size_t) -> int64_t { return -1; };
    const mime_tree f = mime_tree_parse(failing, 0, 100);
    // A reader that returns -1 sets read_error, yet the tree still has one leaf, so callers must
    // look at the flag to tell a failed read from a real message.
    EXPECT_TRUE(f.read_error);
    EXPECT_EQ(f.leaves.size(), 1u);
}

TEST(MimeTree, DecodingLeaves) {
    struct Case {
        const char* encoding;
        std::string content;
        std::string bytes;
        int64_t errors;
    };
    // In base64 a line break is no error, but a stray "*" is skipped and counted once: "aGVs*bG8="
    // still gives "hello". An equals sign at the end of a quoted-printable line joins it to the
    // next, and 7bit content passes through with its "=E9" untouched.
    const Case cases[] = {
        {"base64", "aGVs\nbG8=\n", "hello", 0},
        {"BASE64", "aGVs*bG8=\n", "hello", 1},
        {"quoted-printable", "accentu=E9 et =\nsoft\n", "accentu\xe9 et soft\n", 0},
        {"x-uuencode", "begin 644 a\n%:&5L;&\\`\n`\nend\n", "hello", 0},
        {"7bit", "as =E9 it stands\n", "as =E9 it stands\n", 0},
    };
    for (const Case& c : cases) {
        attach_rec part;
        // These three fields are all the decoder gets; the lower-case encoding field stays unset,
        // so the raw header value has to work in either case.
        part.transfer_encoding = c.encoding;
        part.offset = 0;
        part.length = static_cast<int64_t>(c.content.size());
        std::string got;
        const int64_t errors = decode_leaf(reader_of(c.content), part, [&](std::string_view b) {
            // The output may arrive in several pieces, hence the append.
            got.append(b);
            return true;
        });
        EXPECT_EQ(got, c.bytes) << c.encoding;
        EXPECT_EQ(errors, c.errors) << c.encoding;
        // The size must equal the number of bytes decode_leaf delivered, also when bad characters
        // were skipped.
        EXPECT_EQ(decoded_size(reader_of(c.content), part), static_cast<int64_t>(c.bytes.size()))
            << c.encoding;
    }
}

}  // namespace
