/*
 * Tests that header blocks are read, merged and written as the header list code promises. Reading
 * is checked twice per case, once from a string and once from a stream, with both held to the same
 * headers and the same body offset. Merging is checked on single names and between two lists.
 * Writing is checked first by exact text, then by running awkward values through line rules and
 * through Python's mail parser. Most cases sit in parameter tables, so a new case is usually one
 * more row.
 */
#include "msgs/compose/header_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "msgs/compose/compose_fixture.h"
#include "msgs/encode/mimehead.h"
#include "support/test_util.h"

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Flattens a list to name and value copies so that one comparison covers order, spelling and
// count. Node flags are not compared.
Headers pairs(const HeaderList& list) {
    Headers out;
    for (const HeaderNode& n : list) out.emplace_back(n.name, n.value);
    return out;
}

// One row of input and expected result. The name becomes part of the test's name, so it must be
// unique in its table and hold only letters, digits and underscores.
struct ReadCase {
    const char* name;
    std::string text;
    Headers headers;
    size_t body_at;  // where what follows the block begins
};

class ReadBlock : public ::testing::TestWithParam<ReadCase> {};

// The stream and the text reader agree, and the stream is left where the
// body begins.
TEST_P(ReadBlock, HeadersAndWhereTheBodyBegins) {
    const ReadCase& c = GetParam();
    HeaderList from_text;
    EXPECT_EQ(read_headers_text(from_text, c.text), c.body_at);
    EXPECT_EQ(pairs(from_text), c.headers);

    // The temporary file is opened in binary mode, so CR LF pairs reach the reader unchanged and
    // byte offsets match those in the string.
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(c.text.data(), 1, c.text.size(), f);
    std::rewind(f);
    HeaderList from_stream;
    EXPECT_EQ(read_headers(from_stream, f), static_cast<int64_t>(c.body_at));
    EXPECT_EQ(pairs(from_stream), c.headers);
    // Reading on from the current position proves the stream really stands at the offset returned,
    // with nothing of the body consumed. The int lets EOF be told from a 0xff byte.
    std::string rest;
    for (int ch; (ch = std::fgetc(f)) != EOF;) rest += static_cast<char>(ch);
    EXPECT_EQ(rest, c.text.substr(c.body_at));
    std::fclose(f);
}

const std::string long_value(20000, 'x');

// Offsets count raw bytes, including separator lines, CRs and the blank line that ends the block.
// In the first case 34 bytes of separator, 6 of "To: x" with its line end and 1 for the blank line
// give 41. Where a line that is no header ends the block, the offset is the start of that line, as
// in the 6 after "To: x". A line holding just a blank is a continuation and does not end the
// block, but it is trimmed off the value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadBlock,
    ::testing::Values(ReadCase{"SeparatorLinesBeforeTheFirstHeaderArePassedOver",
                               "From a@b Mon Jan  1 00:00:00 2024\nTo: x\n\nbody\n",
                               {{"To", " x"}},
                               41},
                      ReadCase{"ContinuationLinesKeepTheirLineEnds",
                               "Subject: a\n\tb\n  c\nTo: t\n\nbody\n",
                               {{"Subject", " a\n\tb\n  c"}, {"To", " t"}},
                               25},
                      ReadCase{"ALineWithoutAColonBeforeABlankStartsTheBody",
                               "To: x\nHello there: friend\nmore\n",
                               {{"To", " x"}},
                               6},
                      ReadCase{"CrLfLineEndsReadAsLineFeeds",
                               "To: x\r\nCc: y\r\n\r\nbody\r\n",
                               {{"To", " x"}, {"Cc", " y"}},
                               16},
                      ReadCase{"NoHeaderLeavesEverythingToTheBody", "just text\n", {}, 0},
                      ReadCase{"AColonFirstIsNoHeader", ":-) hi\nTo: x\n", {}, 0},
                      ReadCase{"AContinuationFirstIsNoHeader", " indented\nTo: x\n", {}, 0},
                      ReadCase{"ALineOfAnyLengthStaysWhole",
                               "Subject: " + long_value + "\n\nb",
                               {{"Subject", " " + long_value}},
                               9 + long_value.size() + 2},
                      ReadCase{"TrailingWhiteSpaceOfValuesGoes",
                               "To: a@b  \t\nSubject: x\n \n\nb",
                               {{"To", " a@b"}, {"Subject", " x"}},
                               25},
                      ReadCase{"TheEndOfTheFileEndsTheBlock", "To: x", {{"To", " x"}}, 5},
                      ReadCase{"AnEmptyValueIsAHeader",
                               "X-Empty:\nTo:x\n\n",
                               {{"X-Empty", ""}, {"To", "x"}},
                               15}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeaderList, MergeJoinsValuesIntoTheFirstNodeInItsPlace) {
    HeaderList list;
    // Names differ in case and one value is all blanks, so the join must ignore case, trim each
    // value and add no separator for the blank one.
    for (auto [n, v] : Headers{{"Subject", " a"}, {"To", "t"}, {"subject", "  "}, {"SUBJECT", "b"}})
        list.push_back(new_header(n, v));
    EXPECT_EQ(merged_value(list, "subject", "\n\t"), "a\n\tb");
    EXPECT_EQ(list.size(), 4u) << "merged_value leaves the list alone";
    HeaderNode* first = merge_headers(list, "subject", "\n\t");
    ASSERT_NE(first, nullptr);
    // The surviving node is the original first one, at the same address and position; the later
    // duplicates are gone from the list.
    EXPECT_EQ(first, &list.front());
    EXPECT_EQ(pairs(list), (Headers{{"Subject", "a\n\tb"}, {"To", "t"}}));
    EXPECT_EQ(merge_headers(list, "Cc", ", "), nullptr);
    EXPECT_EQ(merged_value(list, "Cc", ", "), std::nullopt);
}

// Expected outcome of merging one fixed pair of lists, where "To" and "to" clash and the source
// alone holds "X-Two" twice.
struct ListMergeCase {
    const char* name;
    int mode;
    bool merge_names;
    Headers result;
};

class MergeLists : public ::testing::TestWithParam<ListMergeCase> {};

TEST_P(MergeLists, ModesDecideWhoWins) {
    const ListMergeCase& c = GetParam();
    HeaderList dst{new_header("To", "a"), new_header("X-One", "1")};
    HeaderList src{new_header("to", "b"), new_header("X-Two", "2"), new_header("X-Two", "3")};
    // The source must end up empty in every mode, including when its "to" value is dropped because
    // the destination wins.
    merge_header_lists(
        dst, src, c.merge_names ? std::optional<std::string_view>("\n\t") : std::nullopt, c.mode);
    EXPECT_TRUE(src.empty());
    EXPECT_EQ(pairs(dst), c.result);
}

// With a separator, duplicates within the source are joined too, so "X-Two" becomes one header in
// both modes. Without one, the source nodes follow the destination's unchanged, and "To" and "to"
// stand side by side.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeLists,
    ::testing::Values(
        ListMergeCase{
            "DestinationWins", 1, true, {{"To", "a"}, {"X-One", "1"}, {"X-Two", "2\n\t3"}}},
        ListMergeCase{
            "BothStayJoined", 0, true, {{"To", "a\n\tb"}, {"X-One", "1"}, {"X-Two", "2\n\t3"}}},
        ListMergeCase{"WithoutSeparatorNothingIsJoined",
                      0,
                      false,
                      {{"To", "a"}, {"X-One", "1"}, {"to", "b"}, {"X-Two", "2"}, {"X-Two", "3"}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct WriteCase {
    const char* name;
    std::string header;
    std::string value;
    bool raw;
    std::string text;
};

// The fixture is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class WriteHeader : public ComposeTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteHeader, Text) {
    const WriteCase& c = GetParam();
    EXPECT_EQ(header_text(new_header(c.header, c.value), c.raw), c.text);
}

// Without raw, a run of line ends and blanks shrinks to one blank, while each control byte becomes
// its own, so 0x7f and NUL side by side leave two. That value needs an explicit length, or the NUL
// would cut it short. With raw, folds stay, and a line feed with no blank after it gains a tab so
// that the next line cannot pass for a new header.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteHeader,
    ::testing::Values(
        WriteCase{"OneBlankAfterTheColon", "X-A", " \t v", false, "X-A: v\n"},
        WriteCase{"AnEmptyValueIsNotWritten", "To", " ", false, ""},
        WriteCase{"AFoldIsUnfoldedAndMadeAgain", "Subject", "a\n\tb", false, "Subject: a b\n"},
        WriteCase{"ALineEndCannotStartAHeader", "Subject", "hi\r\nBcc: evil@x\n\nbody", false,
                  "Subject: hi Bcc: evil@x body\n"},
        WriteCase{"ControlBytesBecomeBlanks", "X-A", std::string("a\x01z\x7f\0q", 6), false,
                  "X-A: a z  q\n"},
        WriteCase{"ANameWithABlankIsNotWritten", "Bad Name", "v", false, ""},
        WriteCase{"ANameWithAColonIsNotWritten", "A:B", "v", false, ""},
        WriteCase{"An8BitNameIsNotWritten", "\xc3\xa9t\xc3\xa9", "v", false, ""},
        WriteCase{"AnEmptyNameIsNotWritten", "", "v", false, ""},
        WriteCase{"EightBitTextGoesInWords", "Subject",
                  "Gr\xc3\xbc\xc3\x9f"
                  "e",
                  false, "Subject: =?utf-8?Q?Gr=C3=BC=C3=9Fe?=\n"},
        WriteCase{"EightBitInAnIdentifierGoesInWords", "In-Reply-To", "<\xff@x>", false,
                  "In-Reply-To: =?unknown-8bit?Q?=3C=FF=40x=3E?=\n"},
        WriteCase{"RawKeepsAnEmptyValue", "To", "", true, "To: \n"},
        WriteCase{"RawKeepsFolds", "Subject", " a\n\tb", true, "Subject: a\n\tb\n"},
        WriteCase{"RawIndentsALineEndWithoutABlank", "Subject", "a\nb\n", true,
                  "Subject: a\n\tb\n\t\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeaderList, DynamicNodesAreNeverWritten) {
    // The name and value would be written if the flag were not set, so the flag alone must cause
    // the empty result.
    HeaderNode n = new_header("X-Ask", "[a|b]");
    n.flags = HDR_DYNAMIC;
    EXPECT_EQ(header_text(n, false), "");
    EXPECT_EQ(header_text(n, true), "");
}

TEST(HeaderList, RawBlocksReadBackAsTheSameHeaders) {
    HeaderList list{new_header("Subject", "a\n\tb"), new_header("To", ""),
                    new_header("X-Odd", "one\ntwo"), new_header("Cc", "c@x")};
    HeaderList back;
    const std::string block = header_block(list, true) + "\nbody\n";
    // The reader's return value indexes the block directly. Values come back with the blank
    // written after the colon, and the bare line feed in "X-Odd" comes back as a fold.
    EXPECT_EQ(block.substr(read_headers_text(back, block)), "body\n");
    EXPECT_EQ(
        pairs(back),
        (Headers{{"Subject", " a\n\tb"}, {"To", ""}, {"X-Odd", " one\n\ttwo"}, {"Cc", " c@x"}}));
}

// What a header block must be whatever the values: each header line
// begins with its name and a colon, each continuation with white space
// and holds more than that, no line holds CR or a control byte, a line
// passes 78 columns only where it has no blank to break at, and none
// passes 998 bytes but an unbreakable address or identifier.
void expect_whole_lines(const std::string& text, const std::string& name) {
    // A fatal assertion leaves only this function, so the caller goes on to its next value. Text
    // must not be empty, because the first line is indexed below.
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text.back(), '\n');
    const std::vector<std::string> lines = lines_of(text);
    ASSERT_TRUE(lines[0].starts_with(name + ": ")) << ::testing::PrintToString(text.substr(0, 300));
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        SCOPED_TRACE(l.substr(0, 100));
        if (i > 0) {
            // An empty line fails here as well, since index 0 of an empty string reads as NUL.
            // Such a line would end the header block early.
            ASSERT_TRUE(l[0] == ' ' || l[0] == '\t');
            EXPECT_NE(l.find_first_not_of(" \t"), std::string::npos);
        }
        for (char ch : l) {
            // Plain char may be signed, and bytes from 0x80 up would then be negative and fail the
            // range check.
            const unsigned char c = static_cast<unsigned char>(ch);
            EXPECT_TRUE(c >= 0x20 || c == '\t') << int(c);
            EXPECT_NE(c, 0x7f);
        }
        // Where the line could break: after the first word of its value.
        const size_t text_at = l.find_first_not_of(" \t", i ? 0 : name.size() + 2);
        const size_t blank = l.find_first_of(" \t", text_at);
        // A first blank at column 78 or before means the first word would have fitted on a line of
        // its own. For "Subject" the value starts at column 9, so a word of 69 characters puts the
        // blank at exactly 78 and fails.
        if (l.size() > 78) {
            EXPECT_TRUE(blank == std::string::npos || blank > 78) << "could have broken";
        }
        if (l.size() > 998) {
            // Only a word no header of its kind may break: an address or
            // an identifier.
            EXPECT_FALSE(is_text_header(name));
            EXPECT_EQ(blank, std::string::npos);
        }
    }
}

TEST_F(ComposeTest, HostileValuesMakeWholeHeaderLines) {
    std::vector<std::string> values = {
        std::string(3000, 'a'),
        "short " + std::string(3000, 'b') + " tail",
        std::string(200, ' ') + "x",
        "x" + std::string(200, ' ') + "y",
        "\n\n\n\r\r",
        "a\r\n\r\nb\n \n\tc",
        "=?utf-8?q?a=0D=0AX-Evil:_1?=",
        "\xff\xfe\xc3(" + std::string(500, '\xe9'),
    };
    // The sizes run from 0 to 1443 in steps of 37, so line limits are met at many different
    // offsets.
    for (int i = 0; i < 40; ++i) values.push_back(random_bytes(static_cast<size_t>(i * 37), i));
    std::string words;
    // Every seventh word is followed by a tab, so folding must cope with both kinds of blank.
    for (int i = 0; i < 300; ++i) words += "word" + std::to_string(i) + (i % 7 ? " " : "\t");
    values.push_back(words);
    for (const char* name : {"Subject", "To", "References", "X-Long"}) {
        for (const std::string& v : values) {
            const std::string text = header_text(new_header(name, v), false);
            // A value with nothing left to write yields no header at all, which is correct and has
            // no lines to check.
            if (text.empty()) continue;
            expect_whole_lines(text, name);
        }
    }
}

TEST_F(ComposeTest, PythonReadsHostileBlocksWithoutDefects) {
    HeaderList list;
    list.push_back(new_header("Subject", "hi\r\nBcc: evil@x\r\n\r\nbody"));
    // A second "Subject" stays a separate header, at index 1 in what Python returns. Its 3000
    // letters must survive being split across lines with no blank added.
    list.push_back(new_header("Subject", std::string(3000, 's')));
    // The literal is split before the "e" because a hex escape would otherwise take that letter as
    // another digit.
    list.push_back(new_header("X-Words",
                              "Gr\xc3\xbc\xc3\x9f"
                              "e " +
                                  std::string(120, 'w')));
    list.push_back(new_header("In-Reply-To", "<a@x>\n<b@y>\r\nX-Injected: 1"));
    std::string refs;
    for (int i = 0; i < 200; ++i) refs += "<id" + std::to_string(i) + "@example.org> ";
    list.push_back(new_header("References", refs));
    list.push_back(new_header("X-Controls", std::string("a\x01\x02\x1b[31mred", 11)));
    const PyMessage m = read_with_python(header_block(list) + "\nbody\n");
    // Without Python there is no parsed message, so this must come before anything is read from
    // the result.
    SKIP_WITHOUT_PYTHON(m);
    EXPECT_TRUE(m.defects.empty()) << ::testing::PrintToString(m.defects);
    EXPECT_EQ(m.count("Bcc"), 0);
    EXPECT_EQ(m.count("X-Injected"), 0);
    EXPECT_EQ(m.header("Subject"), "hi Bcc: evil@x body");
    EXPECT_EQ(m.header("X-Words"),
              "Gr\xc3\xbc\xc3\x9f"
              "e " +
                  std::string(120, 'w'));
    EXPECT_EQ(m.count("Subject"), 2);
    EXPECT_EQ(m.body, "body\n");
    // The long unbreakable subject comes back whole.
    EXPECT_EQ(m.headers[1].second, std::string(3000, 's'));
}

TEST(HeaderList, AStreamThatRefusesAWriteFails) {
    FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "no /dev/full";
    // Unbuffered output makes the device refuse the write inside write_headers. With a buffer, the
    // error could stay hidden until the stream is closed.
    std::setvbuf(full, nullptr, _IONBF, 0);
    HeaderList list{new_header("To", "a@x")};
    EXPECT_EQ(write_headers(list, full, false), -1);
    std::fclose(full);
}

}  // namespace
