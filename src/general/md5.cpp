/*
 * Computes MD5 digests of bytes arriving in pieces, and feeds them text whose line ends have been
 * rewritten as CR LF. Input collects in the context until 64 bytes are there, and a block
 * transform then mixes them into four state words. Finishing pads the input through the same
 * update path, writes the state out and wipes the context, so a context must be started again
 * before it is reused. The text writer sits on top of this and carries one flag between calls, so
 * that a CR LF split over two pieces is still one line end.
 */
#include "general/md5.h"

#include "general/dpipe.h"

#include <algorithm>
#include <cstring>

namespace {

// Per-round shift amounts and the sine-derived constants of RFC 1321, step
// by step.
constexpr unsigned shifts[64] = {
    7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
    14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
    4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21,
};

constexpr std::uint32_t sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// The first byte is 0x80 and the rest are zero. At most 64 of them are used, the longest padding a
// digest can need.
constexpr unsigned char padding[64] = {0x80};

// n must be 1 to 31, since shifting a 32-bit word by 32 is undefined; the shift table stays within
// 4 to 23.
constexpr std::uint32_t rotl(std::uint32_t x, unsigned n) {
    return (x << n) | (x >> (32 - n));
}

// Words are little-endian whatever the machine.
void decode_words(std::uint32_t* out, const unsigned char* in, std::size_t words) {
    for (std::size_t i = 0; i < words; ++i, in += 4) {
        out[i] = static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
                 (static_cast<std::uint32_t>(in[2]) << 16) |
                 (static_cast<std::uint32_t>(in[3]) << 24);
    }
}

// The reverse of decode_words, used for both the bit count and the finished digest.
void encode_words(unsigned char* out, const std::uint32_t* in, std::size_t words) {
    for (std::size_t i = 0; i < words; ++i, out += 4) {
        out[0] = static_cast<unsigned char>(in[i]);
        out[1] = static_cast<unsigned char>(in[i] >> 8);
        out[2] = static_cast<unsigned char>(in[i] >> 16);
        out[3] = static_cast<unsigned char>(in[i] >> 24);
    }
}

// One step of a round: a = b + ((a + f(b, c, d) + x + t) <<< s), after which
// the words turn one place.
template <typename F>
inline void step(F f, std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                 std::uint32_t x, unsigned i) {
    a = b + rotl(a + f(b, c, d) + x + sines[i], shifts[i]);
}

// Mixes one 64-byte block into the state. The rounds work on copies of the four words, as the old
// state has to be added back at the end.
void transform(std::uint32_t state[4], const unsigned char block[64]) {
    std::uint32_t x[16];
    decode_words(x, block, 16);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    const auto f = [](std::uint32_t u, std::uint32_t v, std::uint32_t w) {
        return (u & v) | (~u & w);
    };
    const auto g = [](std::uint32_t u, std::uint32_t v, std::uint32_t w) {
        return (u & w) | (v & ~w);
    };
    const auto h = [](std::uint32_t u, std::uint32_t v, std::uint32_t w) { return u ^ v ^ w; };
    const auto k = [](std::uint32_t u, std::uint32_t v, std::uint32_t w) { return v ^ (u | ~w); };
    // Four steps at a time, so the words never have to be moved.
    for (unsigned i = 0; i < 16; i += 4) {
        // The arguments turn one place per step instead of the values, and after four steps every
        // word has its first role again.
        step(f, a, b, c, d, x[i], i);
        step(f, d, a, b, c, x[i + 1], i + 1);
        step(f, c, d, a, b, x[i + 2], i + 2);
        step(f, b, c, d, a, x[i + 3], i + 3);
    }
    for (unsigned i = 16; i < 32; i += 4) {
        // Each round takes the 16 words in another order. At i = 16 these four steps use words 1,
        // 6, 11 and 0.
        step(g, a, b, c, d, x[(5 * i + 1) % 16], i);
        step(g, d, a, b, c, x[(5 * i + 6) % 16], i + 1);
        step(g, c, d, a, b, x[(5 * i + 11) % 16], i + 2);
        step(g, b, c, d, a, x[(5 * i + 16) % 16], i + 3);
    }
    for (unsigned i = 32; i < 48; i += 4) {
        // At i = 32 the words used are 5, 8, 11 and 14.
        step(h, a, b, c, d, x[(3 * i + 5) % 16], i);
        step(h, d, a, b, c, x[(3 * i + 8) % 16], i + 1);
        step(h, c, d, a, b, x[(3 * i + 11) % 16], i + 2);
        step(h, b, c, d, a, x[(3 * i + 14) % 16], i + 3);
    }
    for (unsigned i = 48; i < 64; i += 4) {
        // At i = 48 the words used are 0, 7, 14 and 5.
        step(k, a, b, c, d, x[(7 * i) % 16], i);
        step(k, d, a, b, c, x[(7 * i + 7) % 16], i + 1);
        step(k, c, d, a, b, x[(7 * i + 14) % 16], i + 2);
        step(k, b, c, d, a, x[(7 * i + 21) % 16], i + 3);
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

void MD5Init(MD5_CTX& ctx) {
    // Zeroes the bit count as well, from which MD5Update derives its place in the buffer.
    ctx = MD5_CTX{};
    ctx.state[0] = 0x67452301;
    ctx.state[1] = 0xefcdab89;
    ctx.state[2] = 0x98badcfe;
    ctx.state[3] = 0x10325476;
}

void MD5Update(MD5_CTX& ctx, const void* bytes, std::size_t n) {
    const auto* in = static_cast<const unsigned char*>(bytes);
    // Bytes waiting in the buffer: the bit count divided by 8, modulo 64. It has to be read before
    // the count is raised.
    std::size_t index = (ctx.count[0] >> 3) & 0x3f;

    // Joined into 64 bits so that a carry out of the low word reaches the high one; the total
    // wraps modulo 2^64.
    const std::uint64_t bits = (static_cast<std::uint64_t>(ctx.count[1]) << 32 | ctx.count[0]) +
                               (static_cast<std::uint64_t>(n) << 3);
    ctx.count[0] = static_cast<std::uint32_t>(bits);
    ctx.count[1] = static_cast<std::uint32_t>(bits >> 32);

    const std::size_t room = 64 - index;
    std::size_t i = 0;
    if (n >= room) {
        std::memcpy(ctx.buffer + index, in, room);
        transform(ctx.state, ctx.buffer);
        // Whole blocks are transformed straight from the input. With 60 bytes waiting and n = 70,
        // 4 bytes fill the buffer, one block is taken directly, and the last 2 are kept.
        for (i = room; i + 63 < n; i += 64) transform(ctx.state, in + i);
        index = 0;
    }
    // The test also means that memcpy is not called for an empty input, whose pointer may be null.
    if (n > i) std::memcpy(ctx.buffer + index, in + i, n - i);
}

void MD5Final(unsigned char digest[16], MD5_CTX& ctx) {
    unsigned char bits[8];
    // The length is saved first, because the padding below goes through MD5Update and raises the
    // count.
    encode_words(bits, ctx.count, 2);
    const std::size_t index = (ctx.count[0] >> 3) & 0x3f;
    // Pads to 56 bytes modulo 64, so that the 8 length bytes complete a block. With 55 bytes
    // waiting 1 is added; with 60 there is no room for the length, so 60 are added and the padding
    // runs into another block.
    MD5Update(ctx, padding, index < 56 ? 56 - index : 120 - index);
    MD5Update(ctx, bits, 8);
    encode_words(digest, ctx.state, 4);
    // The context held the text's last bytes; nothing of it stays behind.
    volatile unsigned char* p = reinterpret_cast<volatile unsigned char*>(&ctx);
    for (std::size_t k = 0; k < sizeof ctx; ++k) p[k] = 0;
}

digest_writer& dpDigest_Init(digest_writer& w, unsigned char* digest) {
    // Without this reset, an LF opening a new text could be swallowed as the second half of the
    // previous text's CR LF.
    w.last_cr = false;
    w.digest = digest;
    MD5Init(w.context);
    return w;
}

void dpDigest_Write(digest_writer& w, std::string_view text) {
    // The normalised text is gathered into blocks: an update per line would
    // cost more than the digest itself on short lines.
    char buf[8192];
    std::size_t len = 0;
    auto add = [&](const char* bytes, std::size_t n) {
        if (n > sizeof buf - len) {
            // What was gathered goes out first, so the bytes are digested in their order even when
            // a long run then bypasses the buffer.
            MD5Update(w.context, buf, len);
            len = 0;
            if (n > sizeof buf) {
                MD5Update(w.context, bytes, n);
                return;
            }
        }
        std::memcpy(buf + len, bytes, n);
        len += n;
    };
    static constexpr char crlf[2] = {'\r', '\n'};
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        std::size_t run = i;
        while (run < n && text[run] != '\r' && text[run] != '\n') ++run;
        if (run > i) {
            add(text.data() + i, run - i);
            w.last_cr = false;
        }
        if (run == n) break;
        if (text[run] == '\r') {
            add(crlf, 2);
            // The CR LF is digested at once, without waiting to see whether an LF follows. For the
            // pieces "a\r" and "\nb" the first digests a and CR LF, and the second drops its LF
            // and digests b.
            w.last_cr = true;
        } else if (w.last_cr) {
            w.last_cr = false;  // the LF of a CR LF already digested
        } else {
            add(crlf, 2);
        }
        i = run + 1;
    }
    // buf ends with this call, so the remainder must reach the context now; only last_cr carries
    // over.
    MD5Update(w.context, buf, len);
}

void dpDigest_Final(digest_writer& w) {
    MD5Final(w.digest, w.context);
}

void dpDigest_Filter(dpipe& pipe, void* data) {
    // The pipe hands the data over untyped, so it must point to a digest_writer that was already
    // initialised.
    auto& writer = *static_cast<digest_writer*>(data);
    // What the pipe holds is copied out a piece at a time, so its segments
    // stay in place for the next writes.
    char chunk[4096];
    const std::size_t want = pipe.available ? std::min(pipe.available, sizeof chunk) : 128;
    const std::size_t n = dpipe_Read(pipe, chunk, want);
    // Only the n bytes actually read are digested, which may be fewer than were asked for.
    dpDigest_Write(writer, std::string_view(chunk, n));
}

std::string md5_hex(std::string_view bytes) {
    MD5_CTX ctx;
    MD5Init(ctx);
    MD5Update(ctx, bytes.data(), bytes.size());
    return md5_hex(ctx);
}

std::string md5_hex(MD5_CTX& ctx) {
    unsigned char d[16];
    MD5Final(d, ctx);
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    // The high four bits come first, so the byte 0xa7 becomes "a7".
    for (unsigned char b : d) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}
