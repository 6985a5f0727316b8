// Variable expansion of long command lines: a line ten times longer must
// cost ten times as much, not a hundred, so each reference is expanded in
// place without copying the rest of the line again.  The line mixes plain
// words, references with and without braces and modifiers, double-quoted
// references and single-quoted text.  The split the expanded line goes
// through afterwards runs beside it on the same line, as the figure the
// expansion is measured against; the whole road of a command line (the
// expansion and the split of build_command) is timed too.  Each benchmark
// reports "per_word" and fits the complexity over its sizes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "general/engine_record.h"
#include "shell/argv.h"
#include "shell/cmdline.h"
#include "shell/expand.h"
#include "shell/option_list.h"

namespace {

constexpr const char* pieces[] = {"plain",        "$x",   "${y}", "\"$x and ${y}\"",
                                  "'$not $this'", "$p:t", "$?x",  "$l:(b)"};

std::string line_of(int64_t words) {
    std::string line = "rec";
    for (int64_t i = 0; i < words; ++i) {
        line += ' ';
        line += pieces[i % std::size(pieces)];
    }
    return line;
}

void set_up() {
    ov_state_reset();
    option_list_add(OptionListId::set_options, "x", "one");
    option_list_add(OptionListId::set_options, "y", "two words");
    option_list_add(OptionListId::set_options, "p", "/usr/lib/file");
    option_list_add(OptionListId::set_options, "l", "a, b, c");
}

void per_word(benchmark::State& state, int64_t n) {
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
    state.counters["per_word"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_ExpandVars(benchmark::State& state) {
    set_up();
    const std::string line = line_of(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(expand_vars_str(line));
    per_word(state, state.range(0));
}

void BM_SplitOnly(benchmark::State& state) {
    set_up();
    const std::string line = line_of(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(mk_argv(line, true));
    per_word(state, state.range(0));
}

void BM_BuildCommand(benchmark::State& state) {
    set_up();
    const std::string line = line_of(state.range(0));
    for (auto _ : state) {
        int count = 0;
        benchmark::DoNotOptimize(build_command(line, nullptr, count));
    }
    per_word(state, state.range(0));
}

void sizes(benchmark::internal::Benchmark* b) {
    b->RangeMultiplier(10)->Range(1'000, 1'000'000)->Complexity(benchmark::oN);
}

BENCHMARK(BM_ExpandVars)->Apply(sizes);
BENCHMARK(BM_SplitOnly)->Apply(sizes);
BENCHMARK(BM_BuildCommand)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
