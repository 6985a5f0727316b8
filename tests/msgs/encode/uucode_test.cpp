/*
 * Encodes byte strings to uuencoded text and reads them back, checking the line layout, the names
 * on the "begin" line, how damage is counted, and agreement with the sharutils programs. Two
 * helpers drive the streaming calls: each passes its data first and then an empty view, which
 * finishes the stream, with one state object carried through both calls. The result of the
 * finishing call is what the decode cases judge: 0 for undamaged text, a positive count for
 * damage, and -1 when no usable "begin" line was found.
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

// An empty view is the finishing call, so empty input has to skip the first call, or the stream
// would be finished twice. For "" the finishing call alone writes the "begin" line, the
// zero-length line and "end".
std::string encode(std::string_view in, std::string name = "data.bin", unsigned mode = 0644) {
    uu_encode_state st;
    st.name = std::move(name);
    st.mode = mode;
    std::string out;
    if (!in.empty()) uu_encode_block(in, out, "\n", st);
    uu_encode_block({}, out, "\n", st);
    return out;
}

struct Decoded {
    std::string bytes;
    std::int64_t result;  // of the finishing call
    uu_decode_state state;
};

Decoded decode(std::string_view in) {
    Decoded d;
    // This result can be dropped because the finishing call reports on the whole stream, and a
    // missing "end" is known only there.
    if (!in.empty()) (void)uudecode_line(in, d.bytes, d.state);
    d.result = uudecode_line({}, d.bytes, d.state);
    return d;
}

TEST(UuEncode, LineLayout) {
    EXPECT_EQ(encode(""), "begin 644 data.bin\n`\nend\n");
    // The length character is 32 + 3, which is "#". The bytes 0x43 0x61 0x74 split into the
    // six-bit values 16, 54, 5 and 52, and adding 32 to each gives "0V%T".
    EXPECT_EQ(encode("Cat"), "begin 644 data.bin\n#0V%T\n`\nend\n");

    // 45 bytes fill a line: the length character 32 + 45, which is "M", and 15 groups of four
    // characters, 61 in all.
    const auto full = lines_of(encode(std::string(45, 'x')));
    ASSERT_EQ(full.size(), 4u);
    EXPECT_EQ(full[1].size(), 61u);
    EXPECT_EQ(full[1][0], 'M');
    EXPECT_EQ(full[2], "`");
    EXPECT_EQ(full[3], "end");

    // One byte past a full line: its group is padded with zero bytes, which
    // are written as "`".
    const auto over = lines_of(encode(std::string(45, 'x') + "x"));
    ASSERT_EQ(over.size(), 5u);
    EXPECT_EQ(over[1][0], 'M');
    // 32 + 1 gives "!". The byte "x" is 0x78, whose upper six bits are 30, written as ">"; its two
    // lower bits and the padding are zero.
    EXPECT_EQ(over[2], "!>```");
}

TEST(UuEncode, BeginLineHasTheBaseNameAndNineModeBits) {
    EXPECT_EQ(lines_of(encode("x", "/home/u/Mail/report.pdf"))[0], "begin 644 report.pdf");
    // The file type bits of 0100755 are dropped, so only 755 is written.
    EXPECT_EQ(lines_of(encode("x", "run.sh", 0100755))[0], "begin 755 run.sh");
}

// Whatever name the encoder is given, its "begin" line is one our decoder
// reads, and the decoder gets back the name that was written.
TEST(UuEncode, EveryNameFormRoundTrips) {
    // A name with nothing left after its directories and outer blanks are removed, or one that is
    // only dots, becomes uu_fallback_name. Control characters turn into "_": in "a\nM0V%T\rb" the
    // newline would otherwise end the "begin" line early and leave "M0V%T" standing as a data
    // line.
    const struct {
        const char* what;
        std::string name;
        std::string read_back;
    } cases[] = {
        {"plain", "part.bin", "part.bin"},
        {"path", "a/b", "b"},
        {"directory", "dir/", "dir"},
        {"directories", "/x/dir//", "dir"},
        {"empty", "", uu_fallback_name},
        {"root", "/", uu_fallback_name},
        {"dot", "a/.", uu_fallback_name},
        {"dot dot", "..", uu_fallback_name},
        {"blanks", "my report 2.pdf", "my report 2.pdf"},
        {"blanks only", "   ", uu_fallback_name},
        {"blanks at the ends", "  x y  ", "x y"},
        {"line end inside", "a\nM0V%T\rb", "a_M0V%T_b"},
        {"tab", "a\tb", "a_b"},
        {"8-bit", "r\xc3\xa9sum\xc3\xa9", "r\xc3\xa9sum\xc3\xa9"},
    };
    const std::string data = random_bytes(100, 1);
    for (const auto& c : cases) {
        const std::string text = encode(data, c.name);
        EXPECT_EQ(lines_of(text)[0], "begin 644 " + c.read_back) << c.what;
        const Decoded d = decode(text);
        EXPECT_EQ(d.result, 0) << c.what;
        EXPECT_EQ(d.state.name, c.read_back) << c.what;
        EXPECT_TRUE(d.bytes == data) << c.what;
    }
}

TEST(UuDecode, RoundTripSkipsTextBeforeBegin) {
    // The sizes stand at the edges: no data, groups of one and two bytes that need padding, one
    // byte below, at and above a full line, and a run of many lines.
    for (const std::size_t n : {0u, 1u, 2u, 44u, 45u, 46u, 1000u}) {
        const std::string data = random_bytes(n, static_cast<unsigned>(n));
        // The second line starts with "begin" but has no octal mode after it, so the decoder must
        // go on looking for the real one.
        const Decoded d = decode("Some mail text\nbegin in a sentence\n" + encode(data, "f.dat"));
        EXPECT_EQ(d.result, 0) << n;
        EXPECT_TRUE(d.bytes == data) << n;
        EXPECT_EQ(d.state.name, "f.dat");
        EXPECT_EQ(d.state.mode, 0644u);
    }
}

TEST(UuDecode, DamageIsCountedAndWhatCanBeReadIsKept) {
    const std::string body = "#0V%T\n";  // "Cat"
    // A character out of range counts as one damage and still yields its lower six bits. In
    // "#0v%T" the "v" is 118, and (118 - 32) & 63 is 22, which turns "Cat" into "Aat". Bytes that
    // the length announces but the characters don't supply count one each: "#0" lacks all 3. A
    // stream that stops without "end" adds one more, so "#0V%" at the very end gives 1 + 1 = 2.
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
        {"CR-only line ends", "text\rbegin 600 a\r#0V%T\r`\rend\r", "Cat", 0},
        {"end without the empty line", "begin 600 a\n" + body + "end\n", "Cat", 0},
        {"end at the finish without the empty line", "begin 600 a\n" + body + "end", "Cat", 0},
        {"line longer than its length", "begin 600 a\n#0V%TT\n`\nend\n", "Cat", 1},
        {"data character out of range", "begin 600 a\n#0v%T\n`\nend\n", "Aat", 1},
        {"tab in the data", "begin 600 a\n#0V%\t\n`\nend\n", "Cai", 1},
        {"length character out of range", "begin 600 a\nc0V%T\n`\nend\n", "Cat", 1},
        // The characters carry more than the length announces: the bytes
        // past it are no zero padding.
        {"length one too small", "begin 600 a\n\"0V%T\n`\nend\n", "Ca", 1},
        {"length two too small", "begin 600 a\n!0V%T\n`\nend\n", "C", 2},
        {"length too small for a group cut short", "begin 600 a\n!0V%\n`\nend\n", "C", 1},
        {"zero padding past the length", "begin 600 a\n\"0V$`\n`\nend\n", "Ca", 0},
        {"more after the empty line's character", "begin 600 a\n" + body + "` x\nend\n", "Cat",
         1},
        {"no begin", body + "`\nend\n", "", -1},
        {"begin without name", "begin 644\n" + body + "`\nend\n", "", -1},
    };
    for (const auto& c : cases) {
        const Decoded d = decode(c.in);
        EXPECT_EQ(d.bytes, c.out) << c.what;
        EXPECT_EQ(d.result, c.result) << c.what;
    }
}

// One character put into a data line, or one turned into a byte outside the
// range, never decodes silently.
TEST(UuDecode, EveryInsertedOrOutOfRangeCharacterIsCounted) {
    std::mt19937 gen(12);
    // 2000 bytes make 44 full lines and one of 20 bytes, so there are 48 lines in all, of which 1
    // to 45 carry data.
    const std::string clean = encode(random_bytes(2000, 13));
    const auto lines = lines_of(clean);
    // Data lines are lines 1 to size - 3; "`" and "end" follow them.
    for (int round = 0; round < 200; ++round) {
        const std::size_t line = 1 + gen() % (lines.size() - 3);
        std::size_t at = 0;
        // The loop adds up the lines before the chosen one, plus one for each newline that
        // lines_of leaves out. The step after it picks a character inside the line, and that may
        // be the length character.
        for (std::size_t k = 0; k < line; ++k) at += lines[k].size() + 1;
        at += gen() % lines[line].size();
        std::string damaged = clean;
        if (round % 2 == 0) {
            // The inserted character lies between 32 and 96 and is valid in itself, so the damage
            // has to show in how the line's length and its characters fit together.
            damaged.insert(at, 1, static_cast<char>(32 + gen() % 65));
        } else {
            // A character array filled from a list gets no terminating NUL, so sizeof is exactly
            // the number of entries.
            static const char outside[] = {'\0', '\t', '\x1b', 'a', 'z', '~', '\x7f', '\xe9'};
            damaged[at] = outside[gen() % sizeof outside];
        }
        const Decoded d = decode(damaged);
        ASSERT_GT(d.result, 0) << (round % 2 == 0 ? "inserted" : "replaced") << " at " << at;
    }
}

TEST(UuDecode, LongNamesAreCut) {
    const Decoded d = decode("begin 644 " + std::string(150, 'n') + "\n`\nend\n");
    // Cutting the name to 99 characters is not counted as damage.
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.state.name, std::string(99, 'n'));

    // Only the start of a long line is looked at, whether or not a block
    // ends inside it: here the name lies beyond what is kept.
    const std::string far = "begin " + std::string(300, ' ') + "644 x\n#0V%T\n`\nend\n";
    for (const std::size_t cut : {std::size_t{0}, std::size_t{10}, std::size_t{200}}) {
        uu_decode_state st;
        std::string out;
        // Both cuts above 0 fall inside the run of blanks. A cut of 0 passes everything in one
        // call and skips this one, because an empty view would finish the stream.
        if (cut > 0) (void)uudecode_line(std::string_view(far).substr(0, cut), out, st);
        (void)uudecode_line(std::string_view(far).substr(cut), out, st);
        EXPECT_EQ(uudecode_line({}, out, st), -1) << cut;
        EXPECT_EQ(out, "") << cut;
    }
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
        // With -o the tool writes to the target and not to the name on the "begin" line.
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
        // The tool takes the data from standard input; its one argument is only the name for the
        // "begin" line.
        const ToolRun run = run_tool({tool, "name.bin"}, data);
        ASSERT_EQ(run.status, 0);
        const Decoded d = decode(run.output);
        EXPECT_EQ(d.result, 0) << n;
        EXPECT_TRUE(d.bytes == data) << n;
        EXPECT_EQ(d.state.name, "name.bin");
    }
}

}  // namespace
