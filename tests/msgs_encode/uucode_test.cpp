/*
 * Tests the uuencode writer and reader, first against fixed text, then against each other, and
 * last against the sharutils programs when these are installed. The helpers encode and decode pass
 * the data in one call and then make a second call with empty input, which finishes the stream.
 * Name, mode and progress live in a state object that must be the same for both calls.
 */
#include "msgs/encode/uucode.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/outside_tool.h"
#include "support/test_util.h"

namespace {

std::string encode(std::string_view in, std::string name = "data.bin", unsigned mode = 0644) {
    uu_encode_state st;
    st.name = std::move(name);
    st.mode = mode;
    std::string out;
    // Empty input is the signal to finish, so empty data must skip this call or the stream would
    // be finished twice.
    if (!in.empty()) uu_encode_block(in, out, "\n", st);
    uu_encode_block({}, out, "\n", st);
    return out;
}

struct Decoded {
    std::string bytes;
    // 0 for a clean stream, -1 when no begin line was found, otherwise a count of the damage.
    std::int64_t result;  // of the finishing call
    uu_decode_state state;
};

Decoded decode(std::string_view in) {
    Decoded d;
    // This result is dropped because the finishing call reports the damage of the whole stream.
    if (!in.empty()) (void)uudecode_line(in, d.bytes, d.state);
    d.result = uudecode_line({}, d.bytes, d.state);
    return d;
}

TEST(UuEncode, LineLayout) {
    EXPECT_EQ(encode(""), "begin 644 data.bin\n`\nend\n");
    // A length or a 6-bit value is written as the character 32 above it: 3 gives "#", and the bits
    // of "Cat" are 16, 54, 5, 52, which give "0V%T". Zero is written as "`" and not as a space.
    EXPECT_EQ(encode("Cat"), "begin 644 data.bin\n#0V%T\n`\nend\n");

    const auto full = lines_of(encode(std::string(45, 'x')));
    ASSERT_EQ(full.size(), 4u);
    // 45 bytes make 15 groups of 4 characters, 60 in all, and the length character "M" (45 + 32 =
    // 77) comes before them.
    EXPECT_EQ(full[1].size(), 61u);
    EXPECT_EQ(full[1][0], 'M');
    EXPECT_EQ(full[2], "`");
    EXPECT_EQ(full[3], "end");

    // One byte past a full line: its group is padded with zero bytes, which
    // are written as "`".
    const auto over = lines_of(encode(std::string(45, 'x') + "x"));
    ASSERT_EQ(over.size(), 5u);
    EXPECT_EQ(over[1][0], 'M');
    // "!" is length 1. The byte 0x78 splits into 30, written ">", and three zero values.
    EXPECT_EQ(over[2], "!>```");
}

TEST(UuEncode, BeginLineHasTheBaseNameAndNineModeBits) {
    EXPECT_EQ(lines_of(encode("x", "/home/u/Mail/report.pdf"))[0], "begin 644 report.pdf");
    // 0100755 carries file type bits, and only the low nine bits, 755, are written.
    EXPECT_EQ(lines_of(encode("x", "run.sh", 0100755))[0], "begin 755 run.sh");
}

TEST(UuDecode, RoundTripSkipsTextBeforeBegin) {
    // The sizes lie around a group and around a full line of 45. "begin in a sentence" must not
    // start the data, since no octal mode follows the word.
    for (const std::size_t n : {0u, 1u, 2u, 44u, 45u, 46u, 1000u}) {
        const std::string data = random_bytes(n, static_cast<unsigned>(n));
        const Decoded d = decode("Some mail text\nbegin in a sentence\n" + encode(data, "f.dat"));
        EXPECT_EQ(d.result, 0) << n;
        // EXPECT_TRUE keeps the binary data out of the failure message, where EXPECT_EQ would
        // print it.
        EXPECT_TRUE(d.bytes == data) << n;
        EXPECT_EQ(d.state.name, "f.dat");
        EXPECT_EQ(d.state.mode, 0644u);
    }
}

TEST(UuDecode, DamageIsCountedAndWhatCanBeReadIsKept) {
    const std::string body = "#0V%T\n";  // "Cat"
    const struct {
        const char* what;
        std::string in;
        std::string out;
        std::int64_t result;
    } cases[] = {
        {"clean", "begin 600 a\n" + body + "`\nend\n", "Cat", 0},
        {"CR LF line ends", "begin 600 a\r\n#0V%T\r\n`\r\nend\r\n", "Cat", 0},
        {"space as zero length", "begin 600 a\n" + body + " \nend\n", "Cat", 0},
        {"end without line end", "begin 600 a\n" + body + "`\nend", "Cat", 0},
        {"no end line", "begin 600 a\n" + body + "`\n", "Cat", 1},
        {"no empty line", "begin 600 a\n" + body, "Cat", 1},
        {"junk for end", "begin 600 a\n" + body + "`\nEND\n", "Cat", 5},
        {"line cut short", "begin 600 a\n#0V%\n`\nend\n", "Ca", 1},
        {"lone character", "begin 600 a\n#0\n`\nend\n", "", 3},
        {"stream cut in a group", "begin 600 a\n#0V%", "Ca", 2},
        {"nothing after end", "begin 600 a\n" + body + "`\nend\n#0V%T\n", "Cat", 0},
        {"no begin", body + "`\nend\n", "", -1},
        {"begin without name", "begin 644\n" + body + "`\nend\n", "", -1},
    };
    for (const auto& c : cases) {
        const Decoded d = decode(c.in);
        EXPECT_EQ(d.bytes, c.out) << c.what;
        EXPECT_EQ(d.result, c.result) << c.what;
    }
}

TEST(UuDecode, LongNamesAreCut) {
    const Decoded d = decode("begin 644 " + std::string(150, 'n') + "\n`\nend\n");
    EXPECT_EQ(d.result, 0);
    // The name is cut to 99 characters, and that does not count as damage.
    EXPECT_EQ(d.state.name, std::string(99, 'n'));
}

TEST(UuOutside, SharutilsDecodesOurs) {
    const std::string tool = find_tool("uudecode");
    if (tool.empty()) GTEST_SKIP() << "uudecode (sharutils) is not installed";
    ScratchDir dir;
    for (const std::size_t n : {0u, 45u, 46u, 100000u}) {
        const std::string data = random_bytes(n, static_cast<unsigned>(n) + 3);
        const std::string text = encode(data, "/some/dir/part.bin");
        EXPECT_EQ(lines_of(text)[0], "begin 644 part.bin");
        const std::string target = dir.path() + "/out" + std::to_string(n);
        // -o overrides the name in the begin line, so each size gets its own file in the scratch
        // directory.
        const ToolRun run = run_tool({tool, "-o", target}, text);
        EXPECT_EQ(run.status, 0) << n;
        EXPECT_TRUE(ScratchDir::read(target) == data) << n;
    }
}

TEST(UuOutside, WeDecodeSharutils) {
    const std::string tool = find_tool("uuencode");
    if (tool.empty()) GTEST_SKIP() << "uuencode (sharutils) is not installed";
    for (const std::size_t n : {0u, 1u, 45u, 46u, 100000u}) {
        const std::string data = random_bytes(n, static_cast<unsigned>(n) + 5);
        const ToolRun run = run_tool({tool, "name.bin"}, data);
        ASSERT_EQ(run.status, 0);
        const Decoded d = decode(run.output);
        EXPECT_EQ(d.result, 0) << n;
        EXPECT_TRUE(d.bytes == data) << n;
        EXPECT_EQ(d.state.name, "name.bin");
    }
}

}  // namespace
