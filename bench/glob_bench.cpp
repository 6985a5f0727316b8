// glob_match against long strings: the time per character must stay flat
// from 1,000 to 1,000,000 characters, for one star and for many (a
// backtracking matcher goes exponential on the many-star case).  glibc's
// fnmatch runs beside it on the same strings and patterns as the outside
// figure.  Each benchmark reports "per_char" and fits the complexity.
#include <benchmark/benchmark.h>
#include <fnmatch.h>

#include <cstdint>
#include <string>

#include "general/glob.h"

namespace {

struct Case {
    const char* pattern;
    char last;  // the string is a run of "a" ending in this character
};

constexpr Case one_star{"*b", 'b'};
constexpr Case many_stars{"*a*a*a*a*a*a*b", 'a'};  // no match: every star is tried
constexpr Case alternatives{"*{a,b}*{a,b}*{a,b}*c", 'c'};

std::string subject(int64_t n, char last) {
    std::string s(static_cast<size_t>(n) - 1, 'a');
    s += last;
    return s;
}

void per_char(benchmark::State& state, int64_t n) {
    state.SetBytesProcessed(state.iterations() * n);
    state.SetComplexityN(n);
    state.counters["per_char"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_GlobMatch(benchmark::State& state, Case c) {
    const std::string s = subject(state.range(0), c.last);
    for (auto _ : state) benchmark::DoNotOptimize(glob_match(s.c_str(), c.pattern));
    per_char(state, state.range(0));
}

void BM_Fnmatch(benchmark::State& state, Case c) {
    const std::string s = subject(state.range(0), c.last);
    for (auto _ : state) benchmark::DoNotOptimize(fnmatch(c.pattern, s.c_str(), 0));
    per_char(state, state.range(0));
}

void sizes(benchmark::internal::Benchmark* b) {
    b->RangeMultiplier(10)->Range(1'000, 1'000'000)->Complexity(benchmark::oN);
}

BENCHMARK_CAPTURE(BM_GlobMatch, one_star, one_star)->Apply(sizes);
BENCHMARK_CAPTURE(BM_Fnmatch, one_star, one_star)->Apply(sizes);
BENCHMARK_CAPTURE(BM_GlobMatch, many_stars, many_stars)->Apply(sizes);
BENCHMARK_CAPTURE(BM_Fnmatch, many_stars, many_stars)->Apply(sizes);
BENCHMARK_CAPTURE(BM_GlobMatch, alternatives, alternatives)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
