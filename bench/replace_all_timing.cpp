// Replace All of the compose window's search frame: every match of a
// pattern in a body replaced, at 0.25, 0.5 and 1 MB of body and 2,500,
// 5,000 and 10,000 matches.  The cost is to follow the body's length plus
// the number of matches (N below), never their product: the fitted line
// and its RMS say how well a straight line in N fits.  Ignore Case is on,
// as the frame starts.  "--write-data=FILE" writes the 1 MB body with
// 10,000 matches for bench/replace_all_compare.sh, which times sed on it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "wingui/windows/srchrepl.h"

namespace {

constexpr const char* kPattern = "needle";
constexpr const char* kReplacement = "Thread";

// Mail-like lines of `bytes` bytes with `matches` copies of the pattern,
// in mixed case, spread evenly.
std::string body(std::size_t bytes, std::size_t matches) {
    static const char* const words[] = {"the",   "message", "folder", "mail",    "reply", "sent",
                                        "please", "thanks",  "on",     "regards", "list",  "office"};
    static const char* const needles[] = {"needle", "Needle", "NEEDLE"};
    std::mt19937 mt(11);
    std::string s;
    s.reserve(bytes + 64);
    const std::size_t every = bytes / matches;
    std::size_t placed = 0;
    unsigned col = 0;
    while (s.size() < bytes) {
        if (placed < matches && s.size() >= placed * every) {
            s += needles[placed % 3];
            ++placed;
        } else {
            s += words[mt() % (sizeof words / sizeof *words)];
        }
        if (++col == 10) {
            s += '\n';
            col = 0;
        } else {
            s += ' ';
        }
    }
    return s;
}

void BM_ReplaceAll(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    const auto matches = static_cast<std::size_t>(state.range(1));
    const std::string text = body(bytes, matches);
    SearchPattern pattern;
    if (pattern.Compile(kPattern, true) != nullptr) {
        state.SkipWithError("the pattern does not compile");
        return;
    }
    int replaced = 0;
    for (auto _ : state) {
        ReplaceAllResult r = ReplaceAllMatches(pattern, text, kReplacement);
        replaced = r.replaced;
        benchmark::DoNotOptimize(r.text.data());
    }
    if (replaced != static_cast<int>(matches)) state.SkipWithError("wrong number of replacements");
    state.counters["matches"] = static_cast<double>(replaced);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.SetComplexityN(static_cast<std::int64_t>(text.size() + matches));
}

BENCHMARK(BM_ReplaceAll)
    ->ArgsProduct({{250'000, 500'000, 1'000'000}, {2'500, 5'000, 10'000}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--write-data=", 13) == 0) {
            const std::string text = body(1'000'000, 10'000);
            FILE* f = std::fopen(argv[i] + 13, "wb");
            const bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
            if (f && std::fclose(f) != 0) return 1;
            return ok ? 0 : 1;
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
