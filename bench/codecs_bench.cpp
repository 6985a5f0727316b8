// Throughput of the block coders, of their stream filters and of MD5, fed the
// way the engine feeds them: in the 512-byte blocks a file is read in
// (dputil_FILEtoDpipe) and the 2 KB segments a pipe carries.  Rates are of
// the raw data (the decoders' output, the encoders' input), so encode and
// decode compare with each other and with bench/codecs_compare.sh, which
// times outside tools on the same text.
//
//   codecs_bench --write-text=FILE [--mib=N]
// writes N MiB (default 100) of the mail text used here and exits, so the
// comparison script can feed the outside tools the same data.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "general/dpipe.h"
#include "general/dpipeline.h"
#include "general/md5.h"
#include "msgs/mime/dpfilter.h"
#include "msgs/encode/base64.h"
#include "msgs/encode/quoted_printable.h"
#include "msgs/encode/uucode.h"

namespace {

constexpr std::size_t data_size = 16u << 20;
constexpr std::size_t file_block = 512;
constexpr std::size_t pipe_segment = 2048;

std::string make_random(std::size_t n) {
    std::mt19937_64 gen(1);
    std::string s(n, '\0');
    for (std::size_t i = 0; i + 8 <= s.size(); i += 8) {
        const std::uint64_t v = gen();
        for (int k = 0; k < 8; ++k) s[i + k] = static_cast<char>(v >> (8 * k));
    }
    return s;
}

// Mail text for quoted-printable: lines of words, now and then an 8-bit
// letter, a "=" or a trailing blank.
std::string make_text(std::size_t n) {
    static const char* const words[] = {"the", "message", "folder",    "r\xe9sum\xe9", "a=b",
                                        "and", "quoted",  "printable", "mail",         "of"};
    std::mt19937 gen(2);
    std::string s;
    s.reserve(n + 100);
    std::size_t column = 0;
    while (s.size() < n) {
        const char* w = words[gen() % 10];
        s += w;
        column += std::strlen(w) + 1;
        if (column > 70) {
            s += (gen() % 8 == 0) ? " \n" : "\n";
            column = 0;
        } else {
            s += ' ';
        }
    }
    s.resize(n);
    return s;
}

const std::string& random_data() {
    static const std::string data = make_random(data_size);
    return data;
}

const std::string& text_data() {
    static const std::string data = make_text(data_size);
    return data;
}

// Codes `in` in blocks of `block` bytes into one string, and finishes.
template <typename Coder>
std::string run_blocks(std::string_view in, std::size_t block, Coder&& coder) {
    std::string all;
    for (std::size_t i = 0; i < in.size(); i += block) coder(in.substr(i, block), all);
    coder(std::string_view(), all);
    return all;
}

const std::string& base64_text() {
    static const std::string t = [] {
        base64_encode_state st;
        return run_blocks(random_data(), pipe_segment, [&](std::string_view b, std::string& o) {
            base64_encode_block(b, o, "\n", st);
        });
    }();
    return t;
}

const std::string& qp_text() {
    static const std::string t = [] {
        qp_encode_state st;
        return run_blocks(text_data(), pipe_segment, [&](std::string_view b, std::string& o) {
            qp_encode_block(b, o, "\n", st);
        });
    }();
    return t;
}

const std::string& uu_text() {
    static const std::string t = [] {
        uu_encode_state st;
        st.name = "bench.bin";
        return run_blocks(random_data(), pipe_segment, [&](std::string_view b, std::string& o) {
            uu_encode_block(b, o, "\n", st);
        });
    }();
    return t;
}

// Runs a coder over `in` in blocks of state.range(0) bytes and counts `raw`
// bytes per pass.  With `fresh`, each block's output goes into a new string,
// as a filter makes a new block for the pipe; else into one reused string.
template <typename Coder>
void pass(benchmark::State& state, std::string_view in, std::size_t raw, bool fresh, Coder make) {
    const auto block = static_cast<std::size_t>(state.range(0));
    std::string reused;
    for (auto _ : state) {
        auto coder = make();
        for (std::size_t i = 0; i < in.size(); i += block) {
            if (fresh) {
                std::string out;
                coder(in.substr(i, block), out);
                benchmark::DoNotOptimize(out.data());
            } else {
                reused.clear();
                coder(in.substr(i, block), reused);
                benchmark::DoNotOptimize(reused.data());
            }
        }
        reused.clear();
        coder(std::string_view(), reused);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw));
}

auto base64_encoder() {
    return [st = base64_encode_state{}](std::string_view b, std::string& o) mutable {
        base64_encode_block(b, o, "\n", st);
    };
}

void BM_Base64Encode(benchmark::State& state) {
    pass(state, random_data(), data_size, false, base64_encoder);
}

// Each block into a string of its own: the output is sized once from the
// input, so the allocation costs no more than one malloc.
void BM_Base64EncodeNewString(benchmark::State& state) {
    pass(state, random_data(), data_size, true, base64_encoder);
}

void BM_Base64Decode(benchmark::State& state) {
    pass(state, base64_text(), data_size, false, [] {
        return [st = base64_decode_state{}](std::string_view b, std::string& o) mutable {
            benchmark::DoNotOptimize(base64_decode_block(b, o, st));
        };
    });
}

void BM_QpEncode(benchmark::State& state) {
    pass(state, text_data(), data_size, false, [] {
        return [st = qp_encode_state{}](std::string_view b, std::string& o) mutable {
            qp_encode_block(b, o, "\n", st);
        };
    });
}

void BM_QpDecode(benchmark::State& state) {
    pass(state, qp_text(), data_size, false, [] {
        return [st = qp_decode_state{}](std::string_view b, std::string& o) mutable {
            benchmark::DoNotOptimize(qp_decode_block(b, o, st));
        };
    });
}

void BM_UuEncode(benchmark::State& state) {
    pass(state, random_data(), data_size, false, [] {
        uu_encode_state st;
        st.name = "bench.bin";
        return
            [st](std::string_view b, std::string& o) mutable { uu_encode_block(b, o, "\n", st); };
    });
}

void BM_UuDecode(benchmark::State& state) {
    pass(state, uu_text(), data_size, false, [] {
        return [st = uu_decode_state{}](std::string_view b, std::string& o) mutable {
            benchmark::DoNotOptimize(uudecode_line(b, o, st));
        };
    });
}

// The filter path: a pushed pipeline with one coder stage, written in
// state.range(0)-byte pieces, whose reader takes every block and drops it.
void count_reader(dpipe& pipe, void* total) {
    *static_cast<std::size_t*>(total) += dpipe_Get(pipe).size();
}

void filter_pass(benchmark::State& state, const char* command, std::string_view in,
                 std::size_t raw) {
    const filter_entry& e = *filtfunc_Find(command);
    const auto piece = static_cast<std::size_t>(state.range(0));
    std::size_t total = 0;
    for (auto _ : state) {
        dpipeline pl;
        dpipeline_Init(pl, count_reader, &total, nullptr, nullptr);
        dpipeline_Append(pl, e.filter, e.new_state(nullptr, "bench.bin"), e.free_state);
        dpipe& head = dpipeline_WriteEnd(pl);
        for (std::size_t i = 0; i < in.size(); i += piece) {
            const std::string_view p = in.substr(i, piece);
            dpipe_Write(head, p.data(), p.size());
        }
        dpipe_Close(head);
        (void)dpipe_Drain(dpipeline_ReadEnd(pl));
    }
    benchmark::DoNotOptimize(total);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw));
}

void BM_FilterEncode64(benchmark::State& state) {
    filter_pass(state, "mimencode -b", random_data(), data_size);
}
void BM_FilterDecode64(benchmark::State& state) {
    filter_pass(state, "mimencode -b -u", base64_text(), data_size);
}
void BM_FilterEncodeQP(benchmark::State& state) {
    filter_pass(state, "mimencode -q", text_data(), data_size);
}
void BM_FilterDecodeQP(benchmark::State& state) {
    filter_pass(state, "mimencode -q -u", qp_text(), data_size);
}
void BM_FilterEncodeUU(benchmark::State& state) {
    filter_pass(state, "uuenpipe", random_data(), data_size);
}
void BM_FilterDecodeUU(benchmark::State& state) {
    filter_pass(state, "uudepipe", uu_text(), data_size);
}

void BM_Md5(benchmark::State& state) {
    const std::string& data = random_data();
    const auto block = static_cast<std::size_t>(state.range(0));
    unsigned char digest[16];
    for (auto _ : state) {
        MD5_CTX ctx;
        MD5Init(ctx);
        for (std::size_t i = 0; i < data.size(); i += block) {
            MD5Update(ctx, data.data() + i, std::min(block, data.size() - i));
        }
        MD5Final(digest, ctx);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data_size));
}

// The digest writer on mail text, line ends normalised on the way: called
// directly, and as the reader of a pipe the text is written into.
void BM_Md5DigestWrite(benchmark::State& state) {
    const std::string_view data = text_data();
    const auto block = static_cast<std::size_t>(state.range(0));
    unsigned char digest[16];
    for (auto _ : state) {
        digest_writer w;
        dpDigest_Init(w, digest);
        for (std::size_t i = 0; i < data.size(); i += block) {
            dpDigest_Write(w, data.substr(i, block));
        }
        dpDigest_Final(w);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data_size));
}

void BM_Md5DigestFilter(benchmark::State& state) {
    const std::string_view data = text_data();
    const auto block = static_cast<std::size_t>(state.range(0));
    unsigned char digest[16];
    for (auto _ : state) {
        digest_writer w;
        dpDigest_Init(w, digest);
        dpipe pipe;
        dpipe_Init(pipe, dpDigest_Filter, &w, nullptr, nullptr, true);
        for (std::size_t i = 0; i < data.size(); i += block) {
            const std::string_view p = data.substr(i, block);
            dpipe_Write(pipe, p.data(), p.size());
        }
        dpipe_Flush(pipe);
        dpDigest_Final(w);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data_size));
}

void blocks(benchmark::internal::Benchmark* b) {
    b->Arg(file_block)->Arg(pipe_segment)->Unit(benchmark::kMillisecond)->MinTime(1.0);
}

}  // namespace

BENCHMARK(BM_Base64Encode)->Apply(blocks);
BENCHMARK(BM_Base64EncodeNewString)->Apply(blocks);
BENCHMARK(BM_Base64Decode)->Apply(blocks);
BENCHMARK(BM_QpEncode)->Apply(blocks);
BENCHMARK(BM_QpDecode)->Apply(blocks);
BENCHMARK(BM_UuEncode)->Apply(blocks);
BENCHMARK(BM_UuDecode)->Apply(blocks);
BENCHMARK(BM_FilterEncode64)->Apply(blocks);
BENCHMARK(BM_FilterDecode64)->Apply(blocks);
BENCHMARK(BM_FilterEncodeQP)->Apply(blocks);
BENCHMARK(BM_FilterDecodeQP)->Apply(blocks);
BENCHMARK(BM_FilterEncodeUU)->Apply(blocks);
BENCHMARK(BM_FilterDecodeUU)->Apply(blocks);
BENCHMARK(BM_Md5)->Apply(blocks);
BENCHMARK(BM_Md5DigestWrite)->Apply(blocks);
BENCHMARK(BM_Md5DigestFilter)->Apply(blocks);

int main(int argc, char** argv) {
    // --write-text=FILE [--mib=N]: the comparison script's data.
    const char* text_file = nullptr;
    std::size_t mib = 100;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--write-text=", 13) == 0) text_file = argv[i] + 13;
        if (std::strncmp(argv[i], "--mib=", 6) == 0) mib = std::strtoul(argv[i] + 6, nullptr, 10);
    }
    if (text_file) {
        const std::string text = make_text(mib << 20);
        std::FILE* f = std::fopen(text_file, "wb");
        const bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (!f || std::fclose(f) != 0 || !ok) {
            std::perror(text_file);
            return 1;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
