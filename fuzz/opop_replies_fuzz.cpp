// Reads arbitrary text as the number ranges an O-POP server answers, and as
// the scenario sections of a profile file: ranges that parse give a sorted
// set whose ranges text reads back to the same set; scenarios load whatever
// the file holds, with codes inside their tables.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "fuzz_scratch.h"
#include "general/report.h"
#include "syncstore/opop_folder.h"
#include "syncstore/sync_scenario.h"

namespace {
int quiet(int, const std::string&) { return 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = (report_install(quiet), true);
    (void)once;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<int> set;
    if (set_from_ranges(text, set, 1, -(1 << 16), 1 << 16)) {
        for (size_t i = 1; i < set.size(); ++i)
            if (set[i - 1] >= set[i]) __builtin_trap();
        std::string again;
        ranges_from_set(set, again, 1);
        std::vector<int> back;
        if (!set_from_ranges(again, back, 1)) __builtin_trap();
        std::vector<int> kept;
        for (int n : set)
            if (n + 1 >= 0) kept.push_back(n);
        if (back != kept) __builtin_trap();
    }
    static const std::string path = fuzz_scratch::start("opop-replies-fuzz") + "/scenarios";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        ScenarioList list;
        LoadScenarios(path, list, false);
        for (const SyncScenario& s : list) {
            if (s.CommonHandling < 0 || s.CommonHandling > 2 || s.PreviewHandling < 0 ||
                s.PreviewHandling > 2)
                __builtin_trap();
        }
        ::unlink(path.c_str());
    }
    return 0;
}
