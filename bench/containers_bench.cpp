// Growth of the containers: building one element at a time must cost the
// same per element at 1x, 10x and 100x the size.  Each benchmark reports
// "per_item" (time per element) and fits the complexity over its sizes;
// a flat per_item and an O(N) fit mean the growth is geometric.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>

#include "general/dlist.h"
#include "general/dynstr.h"
#include "general/glist.h"
#include "general/hashtab.h"
#include "general/intset.h"

namespace {

void per_item(benchmark::State& state, int64_t n) {
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
    state.counters["per_item"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_DynstrAppendChar(benchmark::State& state) {
    const int64_t n = state.range(0);
    for (auto _ : state) {
        dynstr d;
        for (int64_t i = 0; i < n; ++i) dynstr_AppendChar(&d, 'a' + static_cast<int>(i % 26));
        benchmark::DoNotOptimize(d.str);
    }
    per_item(state, n);
}
BENCHMARK(BM_DynstrAppendChar)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_DynstrAppendWords(benchmark::State& state) {
    const int64_t n = state.range(0);
    for (auto _ : state) {
        dynstr d;
        for (int64_t i = 0; i < n; i += 10) dynstr_Append(&d, "word word ");
        benchmark::DoNotOptimize(d.str);
    }
    per_item(state, n);
}
BENCHMARK(BM_DynstrAppendWords)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

struct Rec {
    uint32_t a, b, c;
};

void BM_GlistAdd(benchmark::State& state) {
    const int64_t n = state.range(0);
    for (auto _ : state) {
        glist g;
        glist_Init(&g, sizeof(Rec), 16);
        for (int64_t i = 0; i < n; ++i) {
            Rec r{static_cast<uint32_t>(i), 0, 0};
            glist_Add(&g, &r);
        }
        benchmark::DoNotOptimize(glist_Array(&g));
    }
    per_item(state, n);
}
BENCHMARK(BM_GlistAdd)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_DlistAppend(benchmark::State& state) {
    const int64_t n = state.range(0);
    for (auto _ : state) {
        dlist d;
        dlist_Init(&d, sizeof(Rec), 16);
        for (int64_t i = 0; i < n; ++i) {
            Rec r{static_cast<uint32_t>(i), 0, 0};
            dlist_Append(&d, &r);
        }
        benchmark::DoNotOptimize(d.tail);
    }
    per_item(state, n);
}
BENCHMARK(BM_DlistAppend)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

size_t hash_a(const void* e) {
    return static_cast<const Rec*>(e)->a;
}

void BM_HashtabAdd(benchmark::State& state) {
    const int64_t n = state.range(0);
    for (auto _ : state) {
        hashtab h;
        hashtab_Init(&h, hash_a, nullptr, sizeof(Rec), 127);
        for (int64_t i = 0; i < n; ++i) {
            Rec r{static_cast<uint32_t>(i), 0, 0};
            hashtab_Add(&h, &r);
        }
        benchmark::DoNotOptimize(h.count);
    }
    per_item(state, n);
}
BENCHMARK(BM_HashtabAdd)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Ascending members widen the one part upwards, descending ones downwards.
void BM_IntsetAdd(benchmark::State& state) {
    const int64_t n = state.range(0);
    const bool down = state.range(1) != 0;
    for (auto _ : state) {
        intset s;
        for (int64_t i = 0; i < n; ++i) intset_Add(&s, static_cast<int>(down ? n - i : i));
        benchmark::DoNotOptimize(s.count);
    }
    per_item(state, n);
}
BENCHMARK(BM_IntsetAdd)
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_IntsetAdd)
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    // Keep freed memory in the process: otherwise every run of the larger
    // sizes pays the kernel for handing out fresh zeroed pages again, and
    // the time per element measures that instead of the containers.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
