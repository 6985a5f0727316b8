#include "msgs/encode/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/outside_tool.h"
#include "support/test_util.h"

namespace {

std::string encode(std::string_view in, std::string_view line_end = "\n") {
    base64_encode_state st;
    std::string out;
    base64_encode_block(in, out, line_end, st);
    base64_encode_block({}, out, line_end, st);
    return out;
}

struct Decoded {
    std::string bytes;
    std::int64_t errors;
};

Decoded decode(std::string_view in) {
    base64_decode_state st;
    Decoded d;
    d.errors = in.empty() ? 0 : base64_decode_block(in, d.bytes, st);
    d.errors += base64_decode_block({}, d.bytes, st);
    EXPECT_EQ(d.errors, st.total_errors);
    return d;
}

TEST(Base64Encode, GroupsAndPadding) {
    const struct {
        std::string_view in, out;
    } cases[] = {
        {"", ""},        {"a", "YQ=="},        {"ab", "YWI="},
        {"abc", "YWJj"}, {"abcd", "YWJjZA=="}, {std::string_view("\0\xff\xfe", 3), "AP/+"},
    };
    for (const auto& c : cases) EXPECT_EQ(encode(c.in), c.out) << c.in;
}

// 51 bytes fill a line of 68; the group that follows them starts a new line,
// also when it is the padded group written by the finishing call.
TEST(Base64Encode, LineEndComesBeforeTheGroupAfterAFullLine) {
    const std::string in(52, 'x');
    const std::string out = encode(in, "\r\n");
    ASSERT_EQ(out.size(), 68u + 2 + 4);
    EXPECT_EQ(out.substr(68, 2), "\r\n");
    EXPECT_EQ(out.substr(70), "eA==");
    EXPECT_EQ(encode(std::string(51, 'x')).find('\n'), std::string::npos);
}

TEST(Base64Decode, SkipsBlanksCountsBadCharactersAndJudgesPadding) {
    const struct {
        std::string_view in, out;
        std::int64_t errors;
    } cases[] = {
        {"YW Jj\n", "abc", 0},  {"YW\r\nJj", "abc", 0},
        {"YW*Jj\n", "abc", 1},   // a stray character is skipped
        {"YW\xc3Jj", "abc", 1},  // so is an 8-bit byte
        // Padding ends a group; what follows starts a new one, an error.
        {"QQ==QUJD", "AABC", 1},
        {"YQ==\nYWI=", "aab", 1},
        {"YWJj=YWJj", "abcabc", 2},  // and the "=" after a complete group
        {"YW=Jj", "a&", 4},          // one "=" short, then a group of two short
        {"YQ", "a", 2},          // two pads missing
        {"YQ=", "a", 1},        {"YQ==", "a", 0},
        {"YWI=", "ab", 0},      {"YWI==", "ab", 1},  // one pad too many
        {"YWJj=", "abc", 1},                         // padding after a complete group
        {"Y", "", 1},                                // a lone character
        {"Y==", "", 3},
    };
    for (const auto& c : cases) {
        const Decoded d = decode(c.in);
        EXPECT_EQ(d.bytes, c.out) << c.in;
        EXPECT_EQ(d.errors, c.errors) << c.in;
    }
}

// One bad character in a long stream costs one error and nothing else.
TEST(Base64Decode, StrayCharacterInALongStreamLosesNoByte) {
    const std::string data = random_bytes(100000, 7);
    std::string text = encode(data);
    text.insert(text.size() / 2, 1, '*');
    const Decoded d = decode(text);
    EXPECT_EQ(d.errors, 1);
    EXPECT_EQ(d.bytes, data);
}

TEST(Base64Outside, CoreutilsDecodesOurMegabyte) {
    const std::string tool = find_tool("base64");
    if (tool.empty()) GTEST_SKIP() << "base64 (coreutils) is not installed";
    const std::string data = random_bytes(1 << 20, 11);
    const std::string text = encode(data);

    const auto lines = lines_of(text);
    ASSERT_FALSE(lines.empty());
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        ASSERT_EQ(lines[i].size(), 68u) << "line " << i;
    }
    EXPECT_LE(lines.back().size(), 68u);
    EXPECT_NE(text.back(), '\n');

    const ToolRun run = run_tool({tool, "-d"}, text);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.output == data) << "base64 -d gave " << run.output.size() << " bytes";
}

TEST(Base64Outside, WeDecodeCoreutilsOutput) {
    const std::string tool = find_tool("base64");
    if (tool.empty()) GTEST_SKIP() << "base64 (coreutils) is not installed";
    for (const std::size_t n : {0u, 1u, 2u, 3u, 57u, 100000u}) {
        const std::string data = random_bytes(n, static_cast<unsigned>(n));
        const ToolRun run = run_tool({tool, "-w", "76"}, data);
        ASSERT_EQ(run.status, 0);
        const Decoded d = decode(run.output);
        EXPECT_EQ(d.errors, 0) << n;
        EXPECT_TRUE(d.bytes == data) << n;
    }
}

}  // namespace
