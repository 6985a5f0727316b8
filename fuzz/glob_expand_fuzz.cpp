// Expands arbitrary patterns over a small tree made once in a private
// temporary directory, which is the working directory.  Patterns that would
// leave the tree ("/" at the start, "..") are passed over, so the fuzzer's
// time goes into the expansion and not into listing the whole system.
// A pattern without braces is one word, whose names come sorted and
// unique; a name that does not exist may only come from a word without
// wildcards or quotes, and a plain name is its own only name.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_scratch.h"
#include "fuzz_engine.h"
#include "shell/glob_expand.h"

namespace {

void make_tree() {
    if (chdir(fuzz_scratch::start("glob-fuzz").c_str()) != 0) std::abort();
    const char* const dirs[] = {"dir", "dir/sub", "d[1]", ".dot", "e"};
    const char* const files[] = {"a.txt", "B.TXT",     "c.c",         "a*b",    "x{y",   "=q",
                                 ".h",    "dir/x.txt", "dir/sub/z.c", "d[1]/q", ".dot/i"};
    for (const char* d : dirs)
        if (mkdir(d, 0700) != 0) std::abort();
    for (const char* f : files) {
        FILE* out = std::fopen(f, "w");
        if (!out) std::abort();
        std::fclose(out);
    }
}

bool wildcard_free(const std::string& p) {
    return p.find_first_of("*?[{=") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    make_tree();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string pattern(reinterpret_cast<const char*>(data), size);
    if (pattern.find('\0') != std::string::npos || pattern.find("..") != std::string::npos ||
        (!pattern.empty() && pattern[0] == '/'))
        return 0;
    std::optional<strvec> names = glob_expand(pattern);
    if (!names) return 0;
    for (const std::string& name : *names) {
        struct stat sb {};
        if (lstat(name.c_str(), &sb) != 0 && !wildcard_free(pattern) &&
            pattern.find('{') == std::string::npos && pattern.find('=') == std::string::npos)
            __builtin_trap();
    }
    if (pattern.find('{') == std::string::npos) {
        for (size_t i = 1; i < names->size(); ++i)
            if (!((*names)[i - 1] < (*names)[i])) __builtin_trap();
    }
    if (!pattern.empty() && wildcard_free(pattern)) {
        if (names->size() != 1 || (*names)[0] != pattern) __builtin_trap();
    }
    return 0;
}
