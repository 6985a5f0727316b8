// Splits arbitrary text the way command lines and script lines are split.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/argv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (bool expand : {false, true}) {
        if (auto r = mk_argv(text, expand)) {
            if (r->count >= 0 && static_cast<size_t>(r->count) != r->words.size()) __builtin_trap();
        }
    }
    return 0;
}
