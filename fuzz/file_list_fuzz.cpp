// Reads arbitrary words (the input split at line ends) as the file list of
// foreach.  Patterns with wildcards are left out so that no directory is
// searched: the list's reading is under test, not the globbing.  A list
// must begin with "(" and end in a word holding ")"; without wildcards
// every name comes from the words between the parentheses.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "general/strvec.h"
#include "msgs/cmds/loops.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (text.find_first_of("*?[") != std::string_view::npos) return 0;
    const strvec words = vec_split(text, "\n", false);
    FileList list = get_file_list(words);
    if (list.words > words.size()) __builtin_trap();
    if (list.words == 0) {
        if (!list.names.empty()) __builtin_trap();
        return 0;
    }
    if (words[0].empty() || words[0][0] != '(') __builtin_trap();
    if (words[list.words - 1].find(')') == std::string::npos) __builtin_trap();
    for (size_t k = list.words; k < words.size(); ++k)
        if (words[k].find(')') != std::string::npos) __builtin_trap();
    return 0;
}
