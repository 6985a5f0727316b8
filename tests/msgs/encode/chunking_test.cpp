// Every block coder keeps its whole state between blocks: a stream cut into
// blocks of any sizes gives the same output and the same error count as the
// stream in one block.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "msgs/encode/base64.h"
#include "msgs/encode/quoted_printable.h"
#include "msgs/encode/uucode.h"
#include "support/test_util.h"

namespace {

struct Result {
    std::string out;
    std::int64_t errors = 0;
    bool operator==(const Result&) const = default;
};

using Blocks = std::vector<std::string_view>;

// Mail-like text that exercises every rule of the quoted-printable encoder:
// words and blanks, long lines, CR LF, "From " and dots at line starts, "=",
// 8-bit bytes and trailing blanks.
std::string random_text(std::size_t n, unsigned seed) {
    static const std::vector<std::string> pieces = {
        "word", "a",      "longerword", " ", " ",         " ", "\t", "\n",
        "\r\n", "From ",  ".",          "=", "\xe9t\xe9", "_", "?",  std::string(30, 'z'),
        " \n",  "\t\r\n", "\r",   " \r",
    };
    std::mt19937 gen(seed);
    std::string s;
    while (s.size() < n) s += pieces[gen() % pieces.size()];
    return s;
}

Result base64_encode(const Blocks& blocks) {
    base64_encode_state st;
    Result r;
    for (auto b : blocks) base64_encode_block(b, r.out, "\r\n", st);
    base64_encode_block({}, r.out, "\r\n", st);
    return r;
}

Result base64_decode(const Blocks& blocks) {
    base64_decode_state st;
    Result r;
    for (auto b : blocks) (void)base64_decode_block(b, r.out, st);
    (void)base64_decode_block({}, r.out, st);
    r.errors = st.total_errors;
    return r;
}

Result qp_encode(const Blocks& blocks, bool q_mode) {
    qp_encode_state st;
    st.q_mode = q_mode;
    st.charset = "utf-8";
    st.column = q_mode ? 12 : 0;
    Result r;
    for (auto b : blocks) qp_encode_block(b, r.out, "\n", st);
    qp_encode_block({}, r.out, "\n", st);
    r.errors = static_cast<std::int64_t>(st.column);  // the final column must agree too
    return r;
}

Result qp_encode_crlf(const Blocks& blocks) {
    qp_encode_state st;
    Result r;
    for (auto b : blocks) qp_encode_block(b, r.out, "\r\n", st);
    qp_encode_block({}, r.out, "\r\n", st);
    r.errors = static_cast<std::int64_t>(st.column);
    return r;
}

// Lines of every length around the limit, each ending in a bare CR and a
// CR LF: whether the escaped CR fits depends on the line end two bytes on,
// which a cut can hide.
std::string crs_at_the_limit() {
    std::string s;
    for (int round = 0; round < 20; ++round)
        for (std::size_t n = 60; n < 80; ++n) s += std::string(n, 'x') + "\r\r\n";
    return s;
}

Result qp_decode(const Blocks& blocks, qp_mode mode) {
    qp_decode_state st;
    st.mode = mode;
    Result r;
    for (auto b : blocks) r.errors += qp_decode_block(b, r.out, st);
    r.errors += qp_decode_block({}, r.out, st);
    return r;
}

Result uu_encode(const Blocks& blocks) {
    uu_encode_state st;
    st.name = "x.bin";
    Result r;
    for (auto b : blocks) uu_encode_block(b, r.out, "\n", st);
    uu_encode_block({}, r.out, "\n", st);
    return r;
}

Result uu_decode(const Blocks& blocks) {
    uu_decode_state st;
    Result r;
    for (auto b : blocks) (void)uudecode_line(b, r.out, st);
    r.errors = uudecode_line({}, r.out, st);
    return r;
}

std::string damaged_base64() {
    Result r = base64_encode({random_bytes(5000, 1)});
    r.out.insert(100, 1, '*');
    r.out.insert(2000, 1, '=');
    r.out.insert(4000, 1, '\xc3');
    return r.out + "=";
}

std::string damaged_qp() {
    std::string s = qp_encode({random_text(5000, 2)}, false).out;
    s.insert(300, "=Z");
    s.insert(1500, "=\r\n");
    s.insert(2000, "=  \r\n");
    s.insert(2500, "=\rx=3\n=\t");
    return s + "=4";
}

std::string damaged_uu() {
    std::string s = uu_encode({random_bytes(5000, 3)}).out;
    std::string crlf = "text before\r\nbegin with no mode\r\n";
    for (char c : s) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    crlf.erase(crlf.find('\n', 200) - 3, 1);  // a line one character short
    return crlf;
}

struct CoderCase {
    const char* name;
    std::string input;
    std::function<Result(const Blocks&)> run;
};

std::vector<CoderCase> coder_cases() {
    return {
        {"base64 encode", random_bytes(20000, 4), base64_encode},
        {"base64 decode", damaged_base64(), base64_decode},
        {"qp encode", random_text(20000, 5), [](const Blocks& b) { return qp_encode(b, false); }},
        {"qp encode Q", random_text(20000, 6), [](const Blocks& b) { return qp_encode(b, true); }},
        {"qp encode of CRs at the limit", crs_at_the_limit(),
         [](const Blocks& b) { return qp_encode(b, false); }},
        {"qp encode with CR LF line ends", random_text(20000, 11), qp_encode_crlf},
        {"qp encode of CRs at the limit with CR LF line ends", crs_at_the_limit(),
         qp_encode_crlf},
        {"qp decode", damaged_qp(), [](const Blocks& b) { return qp_decode(b, qp_mode::plain); }},
        {"qp decode Q", damaged_qp(),
         [](const Blocks& b) { return qp_decode(b, qp_mode::q_words); }},
        {"uu encode", random_bytes(20000, 7), uu_encode},
        {"uu decode", damaged_uu(), uu_decode},
        // Noise: any bytes at all are taken, and counted.
        {"base64 decode of noise", random_bytes(20000, 8), base64_decode},
        {"qp decode of noise", random_bytes(20000, 9),
         [](const Blocks& b) { return qp_decode(b, qp_mode::strict); }},
        {"uu decode of noise", "begin 644 n\n" + random_bytes(20000, 10), uu_decode},
    };
}

Blocks cut(std::string_view s, std::size_t max_block, std::mt19937& gen) {
    Blocks blocks;
    while (!s.empty()) {
        const std::size_t n = std::min<std::size_t>(s.size(), 1 + gen() % max_block);
        blocks.push_back(s.substr(0, n));
        s.remove_prefix(n);
    }
    return blocks;
}

TEST(Chunking, AnyCuttingGivesTheSameResult) {
    std::mt19937 gen(42);
    for (const auto& c : coder_cases()) {
        const Result whole = c.run({c.input});
        ASSERT_FALSE(whole.out.empty()) << c.name;
        for (const std::size_t max_block : {1u, 3u, 7u, 64u, 300u, 5000u}) {
            for (int round = 0; round < 4; ++round) {
                const Result cutting = c.run(cut(c.input, max_block, gen));
                ASSERT_EQ(cutting.errors, whole.errors) << c.name << ", blocks up to " << max_block;
                ASSERT_TRUE(cutting.out == whole.out) << c.name << ", blocks up to " << max_block;
            }
        }
    }
}

// The damage put into the decoders' inputs above must really be counted, or
// the comparison of error counts would prove nothing.
TEST(Chunking, DamagedInputsCountErrors) {
    for (const auto& c : coder_cases()) {
        if (std::string_view(c.name).find("decode") == std::string_view::npos) continue;
        EXPECT_GT(c.run({c.input}).errors, 0) << c.name;
    }
}

}  // namespace
