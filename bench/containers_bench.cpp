// Growth of the containers: building one element at a time must cost the
// same per element at 1x, 10x and 100x the size.  Each benchmark reports
// "per_item" (time per element) and fits the complexity over its sizes;
// a flat per_item and an O(N) fit mean the growth is geometric.  The hash
// table is also timed building and then searching itself, beside the
// standard library's table doing the same in the same run; with keys
// scattered over the whole range, both pay the memory's latency once the
// table outgrows the caches.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <unordered_map>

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
        benchmark::DoNotOptimize(d.text.data());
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
        benchmark::DoNotOptimize(d.text.data());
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

// Keys in order, or scattered over the 32-bit range (so that neighbouring
// lookups land in distant buckets, as a real table's do).
uint32_t key_of(int64_t i, bool scattered) {
    auto k = static_cast<uint32_t>(i);
    return scattered ? k * 2654435761u : k;
}

// Every table starts with 127 buckets: what it costs per element at a
// million is the price of its growth.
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

// Builds a table and then looks every element up: the lookups are what a
// table with too few buckets makes slow.
void BM_HashtabAddFind(benchmark::State& state) {
    const int64_t n = state.range(0);
    const bool scattered = state.range(1) != 0;
    for (auto _ : state) {
        hashtab h;
        hashtab_Init(&h, hash_a, nullptr, sizeof(Rec), 127);
        for (int64_t i = 0; i < n; ++i) {
            Rec r{key_of(i, scattered), 0, 0};
            hashtab_Add(&h, &r);
        }
        for (int64_t i = 0; i < n; ++i) {
            Rec r{key_of(i, scattered), 0, 0};
            benchmark::DoNotOptimize(hashtab_Find(&h, &r));
        }
    }
    per_item(state, n);
}
BENCHMARK(BM_HashtabAddFind)
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The same work on the standard library's table, for scale.
void BM_StdUnorderedMultimapAddFind(benchmark::State& state) {
    const int64_t n = state.range(0);
    const bool scattered = state.range(1) != 0;
    for (auto _ : state) {
        std::unordered_multimap<uint32_t, Rec> m(127);
        for (int64_t i = 0; i < n; ++i) {
            uint32_t k = key_of(i, scattered);
            m.emplace(k, Rec{k, 0, 0});
        }
        for (int64_t i = 0; i < n; ++i) benchmark::DoNotOptimize(m.find(key_of(i, scattered)));
    }
    per_item(state, n);
}
BENCHMARK(BM_StdUnorderedMultimapAddFind)
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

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
