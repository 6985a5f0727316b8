// Regular-expression search over 100 MB of mail-like text: a literal, a
// character set and an alternation.  Each pass counts the lines holding a
// match, the way "grep -c" does, so bench/regex_compare.sh can set grep's
// rate on the same bytes beside ours; "--write-data=FILE" writes those bytes
// out for it.  The search runs over the text in memory, one call per
// matching line.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "general/regex.h"

namespace {

constexpr std::size_t data_size = 100'000'000;

// Built on the first call and kept for the life of the program, so the three benchmarks search one
// copy; the fixed seed gives the same bytes on each run of the same build, which lets a file
// written by one run stand for the text of another.
const std::string& mail_text() {
    static const std::string data = [] {
        static const char* const words[] = {
            "the",      "message", "folder",  "mail",   "reply",  "sent",     "please",
            "thanks",   "meeting", "on",      "of",     "and",    "to",       "about",
            "attached", "report",  "regards", "Monday", "office", "question", "list"};
        static const char* const rare[] = {"invoice", "receipt", "refund"};
        std::mt19937 mt(7);
        auto gen = [&mt] { return static_cast<unsigned>(mt()); };
        std::string s;
        // The loop can overshoot by one line at most: 13 words of up to 8 letters with their
        // separators, after a 13-byte subject prefix, is 130 bytes, so 200 spare avoids a
        // reallocation.
        s.reserve(data_size + 200);
        char line[128];
        while (s.size() < data_size) {
            const unsigned kind = gen() % 20;
            if (kind == 0) {
                std::snprintf(line, sizeof line, "Date: Mon, %u Mar 2024 %02u:%02u:%02u +0100\n",
                              1 + gen() % 28, gen() % 24, gen() % 60, gen() % 60);
                s += line;
                continue;
            }
            // Unlike the date case, this falls through: the words below finish the subject line.
            if (kind == 1) {
                s += "Subject: Re: ";
            }
            const unsigned n = 6 + gen() % 8;
            for (unsigned i = 0; i < n; ++i) {
                if (gen() % 150 == 0)
                    s += rare[gen() % 3];
                else
                    s += words[gen() % (sizeof words / sizeof *words)];
                s += i + 1 < n ? ' ' : '\n';
            }
        }
        // Cuts the overshoot and ends the last line, making the size exactly data_size.
        s.resize(data_size - 1);
        s += '\n';
        return s;
    }();
    return data;
}

// The lines of `text` holding a match of `re`.
long count_lines(compiled_regex& re, std::string_view text) {
    long lines = 0;
    std::ptrdiff_t pos = 0;
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(text.size());
    while (pos < n) {
        // The result is used as an offset from the start of the text, not from pos; a negative one
        // ends the count.
        const std::ptrdiff_t at = regex_search(re, text, pos, n - pos, nullptr);
        if (at < 0) break;
        ++lines;
        const void* nl = std::memchr(text.data() + at, '\n', static_cast<std::size_t>(n - at));
        if (!nl) break;
        // Resuming after the newline counts a line once however many matches it holds: a match at
        // 30 with the newline at 45 continues at 46.
        pos = static_cast<const char*>(nl) - text.data() + 1;
    }
    return lines;
}

void search(benchmark::State& state, const char* pattern) {
    const std::string& text = mail_text();
    compiled_regex re;
    char map[256];
    // The map is on this stack frame, so re must not be searched with after this function returns.
    re.fastmap = map;
    // A null return means the pattern compiled; compiling and building the text both stay outside
    // the timed loop.
    if (const char* error = regex_compile(pattern, re)) {
        state.SkipWithError(error);
        return;
    }
    long lines = 0;
    for (auto _ : state) {
        lines = count_lines(re, text);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["lines"] = static_cast<double>(lines);
}

void BM_RegexLiteral(benchmark::State& state) {
    search(state, "invoice");
}
void BM_RegexSet(benchmark::State& state) {
    // Digits occur only in the date lines, about one line in 20, so this finds their times.
    search(state, "[0-9][0-9]:[0-9][0-9]");
}
void BM_RegexAlternation(benchmark::State& state) {
    // The bar needs its backslash to mean alternation here, and the raw string keeps it.
    search(state, R"(invoice\|receipt\|refund)");
}

BENCHMARK(BM_RegexLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegexSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegexAlternation)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    constexpr std::string_view write_flag = "--write-data=";
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.substr(0, write_flag.size()) != write_flag) continue;
        const std::string path(arg.substr(write_flag.size()));
        FILE* f = std::fopen(path.c_str(), "wb");
        const std::string& text = mail_text();
        // The close is checked too, since buffered bytes may fail to reach the disk only then.
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f)) {
            std::perror(path.c_str());
            return 1;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
