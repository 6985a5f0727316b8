// Throughput of the block coders and of MD5 on 100 MB, fed in 64 KB blocks
// the way the stream filters feed them.  Rates are of the raw data (the
// decoders' output, the encoders' input), so encode and decode compare with
// each other and with bench/codecs_compare.sh, which times coreutils on the
// same amount of data.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "general/md5.h"
#include "msgs/encode/base64.h"
#include "msgs/encode/quoted_printable.h"
#include "msgs/encode/uucode.h"

namespace {

constexpr std::size_t data_size = 100u << 20;
constexpr std::size_t block_size = 64u << 10;

const std::string& random_data() {
    static const std::string data = [] {
        std::mt19937_64 gen(1);
        std::string s(data_size, '\0');
        for (std::size_t i = 0; i + 8 <= s.size(); i += 8) {
            const std::uint64_t v = gen();
            for (int k = 0; k < 8; ++k) s[i + k] = static_cast<char>(v >> (8 * k));
        }
        return s;
    }();
    return data;
}

// Mail text for quoted-printable: lines of words, now and then an 8-bit
// letter, a "=" or a trailing blank.
const std::string& text_data() {
    static const std::string data = [] {
        static const char* const words[] = {"the", "message", "folder",    "r\xe9sum\xe9", "a=b",
                                            "and", "quoted",  "printable", "mail",         "of"};
        std::mt19937 gen(2);
        std::string s;
        s.reserve(data_size + 100);
        std::size_t column = 0;
        while (s.size() < data_size) {
            const char* w = words[gen() % 10];
            s += w;
            column += std::char_traits<char>::length(w) + 1;
            if (column > 70) {
                s += (gen() % 8 == 0) ? " \n" : "\n";
                column = 0;
            } else {
                s += ' ';
            }
        }
        s.resize(data_size);
        return s;
    }();
    return data;
}

template <typename Coder>
std::string run_blocks(std::string_view in, Coder&& coder) {
    std::string all, out;
    all.reserve(in.size() * 2);
    for (std::size_t i = 0; i < in.size(); i += block_size) {
        out.clear();
        coder(in.substr(i, block_size), out);
        all += out;
    }
    out.clear();
    coder(std::string_view(), out);
    all += out;
    return all;
}

const std::string& base64_text() {
    static const std::string t = [] {
        base64_encode_state st;
        return run_blocks(random_data(), [&](std::string_view b, std::string& o) {
            base64_encode_block(b, o, "\n", st);
        });
    }();
    return t;
}

const std::string& qp_text() {
    static const std::string t = [] {
        qp_encode_state st;
        return run_blocks(text_data(), [&](std::string_view b, std::string& o) {
            qp_encode_block(b, o, "\n", st);
        });
    }();
    return t;
}

const std::string& uu_text() {
    static const std::string t = [] {
        uu_encode_state st;
        st.name = "bench.bin";
        return run_blocks(random_data(), [&](std::string_view b, std::string& o) {
            uu_encode_block(b, o, "\n", st);
        });
    }();
    return t;
}

// Runs a coder over `in` block by block into one reused output block, as a
// filter does, and counts `raw` bytes per pass.
template <typename Coder>
void pass(benchmark::State& state, std::string_view in, std::size_t raw, Coder make) {
    std::string out;
    out.reserve(block_size * 3);
    for (auto _ : state) {
        auto coder = make();
        for (std::size_t i = 0; i < in.size(); i += block_size) {
            out.clear();
            coder(in.substr(i, block_size), out);
            benchmark::DoNotOptimize(out.data());
        }
        out.clear();
        coder(std::string_view(), out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw));
}

void BM_Base64Encode(benchmark::State& state) {
    pass(state, random_data(), data_size, [] {
        return [st = base64_encode_state{}](std::string_view b, std::string& o) mutable {
            base64_encode_block(b, o, "\n", st);
        };
    });
}

void BM_Base64Decode(benchmark::State& state) {
    pass(state, base64_text(), data_size, [] {
        return [st = base64_decode_state{}](std::string_view b, std::string& o) mutable {
            benchmark::DoNotOptimize(base64_decode_block(b, o, st));
        };
    });
}

void BM_QpEncode(benchmark::State& state) {
    pass(state, text_data(), data_size, [] {
        return [st = qp_encode_state{}](std::string_view b, std::string& o) mutable {
            qp_encode_block(b, o, "\n", st);
        };
    });
}

void BM_QpDecode(benchmark::State& state) {
    pass(state, qp_text(), data_size, [] {
        return [st = qp_decode_state{}](std::string_view b, std::string& o) mutable {
            benchmark::DoNotOptimize(qp_decode_block(b, o, st));
        };
    });
}

void BM_UuEncode(benchmark::State& state) {
    pass(state, random_data(), data_size, [] {
        uu_encode_state st;
        st.name = "bench.bin";
        return
            [st](std::string_view b, std::string& o) mutable { uu_encode_block(b, o, "\n", st); };
    });
}

void BM_UuDecode(benchmark::State& state) {
    pass(state, uu_text(), data_size, [] {
        return [st = uu_decode_state{}](std::string_view b, std::string& o) mutable {
            benchmark::DoNotOptimize(uudecode_line(b, o, st));
        };
    });
}

void BM_Md5(benchmark::State& state) {
    const std::string& data = random_data();
    unsigned char digest[16];
    for (auto _ : state) {
        MD5_CTX ctx;
        MD5Init(ctx);
        for (std::size_t i = 0; i < data.size(); i += block_size) {
            MD5Update(ctx, data.data() + i, std::min(block_size, data.size() - i));
        }
        MD5Final(digest, ctx);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data_size));
}

// The digest writer on mail text, line ends normalised on the way.
void BM_Md5DigestWriter(benchmark::State& state) {
    const std::string& data = text_data();
    unsigned char digest[16];
    for (auto _ : state) {
        digest_writer w;
        dpDigest_Init(w, digest);
        for (std::size_t i = 0; i < data.size(); i += block_size) {
            dpDigest_Write(w, std::string_view(data).substr(i, block_size));
        }
        dpDigest_Final(w);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data_size));
}

}  // namespace

BENCHMARK(BM_Base64Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QpEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QpDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UuEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UuDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Md5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Md5DigestWriter)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
