#include "general/md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "general/dpipe.h"
#include "support/outside_tool.h"

namespace {

std::string hex(const unsigned char* d) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 16; ++i) {
        s += digits[d[i] >> 4];
        s += digits[d[i] & 0xf];
    }
    return s;
}

std::string md5(std::string_view text) {
    MD5_CTX ctx;
    MD5Init(ctx);
    MD5Update(ctx, text.data(), text.size());
    unsigned char d[16];
    MD5Final(d, ctx);
    return hex(d);
}

std::string digest_pieces(const std::vector<std::string_view>& pieces) {
    unsigned char d[16];
    digest_writer w;
    dpDigest_Init(w, d);
    for (auto p : pieces) dpDigest_Write(w, p);
    dpDigest_Final(w);
    return hex(d);
}

TEST(Md5, Rfc1321TestSuite) {
    const struct {
        std::string_view text, digest;
    } suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890"
         "1234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : suite) EXPECT_EQ(md5(c.text), c.digest) << c.text;
}

// Pieces of every size, empty ones included, around the 64-byte block and the
// 56-byte padding boundary.
TEST(Md5, PiecesDigestLikeTheWhole) {
    std::mt19937 gen(3);
    std::string text(5000, '\0');
    for (auto& c : text) c = static_cast<char>(gen());
    for (const std::size_t len : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 5000u}) {
        const std::string_view whole(text.data(), len);
        MD5_CTX ctx;
        MD5Init(ctx);
        for (std::size_t i = 0; i < len;) {
            const std::size_t n = std::min<std::size_t>(len - i, gen() % 100);
            MD5Update(ctx, whole.data() + i, n);
            i += n;
        }
        unsigned char d[16];
        MD5Final(d, ctx);
        EXPECT_EQ(hex(d), md5(whole)) << len;
    }
}

TEST(Md5, FinalClearsTheContext) {
    MD5_CTX ctx;
    MD5Init(ctx);
    MD5Update(ctx, "secret", 6);
    unsigned char d[16];
    MD5Final(d, ctx);
    const MD5_CTX zero{};
    EXPECT_EQ(std::memcmp(&ctx, &zero, sizeof ctx), 0);
}

// The bit count carries from its low word into its high word (at 512 MB).
TEST(Md5, BitCountCarries) {
    MD5_CTX ctx;
    MD5Init(ctx);
    ctx.count[0] = 0xfffffff8u;
    MD5Update(ctx, "ab", 2);
    EXPECT_EQ(ctx.count[0], 8u);
    EXPECT_EQ(ctx.count[1], 1u);
}

TEST(DigestWriter, EveryLineEndCountsAsCrLf) {
    const struct {
        std::vector<std::string_view> pieces;
        std::string_view crlf_text;
    } cases[] = {
        {{"a\nb"}, "a\r\nb"},
        {{"a\r\nb"}, "a\r\nb"},
        {{"a\rb"}, "a\r\nb"},
        {{"a\r", "\nb"}, "a\r\nb"},  // a CR LF cut between two pieces
        {{"a\r", "", "\nb"}, "a\r\nb"},
        {{"\n"}, "\r\n"},
        {{"a\n\n\r\r\n"}, "a\r\n\r\n\r\n\r\n"},
        {{"a\r", "b"}, "a\r\nb"},
    };
    for (const auto& c : cases) EXPECT_EQ(digest_pieces(c.pieces), md5(c.crlf_text)) << c.crlf_text;
}

TEST(DigestWriter, MixedLineEndsMatchMd5sumOfTheCrLfForm) {
    const std::string tool = find_tool("md5sum");
    if (tool.empty()) GTEST_SKIP() << "md5sum (coreutils) is not installed";
    static const char* const ends[] = {"\n", "\r", "\r\n"};
    std::mt19937 gen(9);
    std::string text, crlf;
    // No line is empty, so a line ended by a lone CR is never followed by an
    // LF that would join it into one CR LF.
    while (text.size() < 200000) {
        const std::string line(1 + gen() % 90, static_cast<char>('a' + gen() % 26));
        const char* end = ends[gen() % 3];
        text += line + end;
        crlf += line + "\r\n";
    }
    std::vector<std::string_view> pieces;
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t n = std::min<std::size_t>(rest.size(), 1 + gen() % 200);
        pieces.push_back(rest.substr(0, n));
        rest.remove_prefix(n);
    }
    const ToolRun run = run_tool({tool}, crlf);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(digest_pieces(pieces), run.output.substr(0, 32));
}

}  // namespace

namespace {

// The digest writer as a pipe's reader: pieces written and flushed one by one,
// a CR at the end of one flush meeting the LF at the start of the next.
TEST(DigestFilter, DigestsWhatFlowsThroughAPipe) {
    unsigned char d[16];
    digest_writer w;
    dpDigest_Init(w, d);
    dpipe pipe;
    dpipe_Init(pipe, dpDigest_Filter, &w, nullptr, nullptr, false);
    std::string big(1000, 'x');
    for (std::string_view piece : {std::string_view("\nline one\r"), std::string_view("\nline two\r"),
                                   std::string_view(big), std::string_view("b\n")}) {
        dpipe_Write(pipe, piece.data(), piece.size());
        dpipe_Flush(pipe);
    }
    dpDigest_Final(w);
    EXPECT_EQ(hex(d), md5("\r\nline one\r\nline two\r\n" + big + "b\r\n"));
}

// Written in pieces of every size into a pipe that flushes itself, the text
// reaches the digest whole: pieces larger than one read of the filter, and
// CR LF pairs split between two reads, digest as the writer digests them.
TEST(DigestFilter, AutoflushedPiecesOfAnySizeDigestLikeTheWriter) {
    static const char* const parts[] = {"\r", "\n", "\r\n", "text ", "x", "\r\r"};
    std::mt19937 gen(4);
    std::string text;
    while (text.size() < 100000) text += parts[gen() % std::size(parts)];

    unsigned char d[16];
    digest_writer w;
    dpDigest_Init(w, d);
    dpipe pipe;
    dpipe_Init(pipe, dpDigest_Filter, &w, nullptr, nullptr, true);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = std::min<std::size_t>(text.size() - at, 1 + gen() % 9000);
        dpipe_Write(pipe, text.data() + at, n);
        at += n;
    }
    dpipe_Flush(pipe);
    dpDigest_Final(w);
    EXPECT_EQ(hex(d), digest_pieces({text}));
}

}  // namespace
