// Runs arbitrary words (one a line) as the assignments of set and as an
// alias definition, on a fresh engine each time; then the same words once
// more as text from a message, which names nothing: no variable is set.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_engine.h"
#include "general/engine_record.h"
#include "general/strvec.h"
#include "shell/option_list.h"
#include "shell/var_assign.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ov_state_reset();
    std::string text(reinterpret_cast<const char*>(data), size);
    strvec words = vec_split(text, "\n", false);
    (void)set_checked(OptionListId::set_options, words);
    (void)option_assign(OptionListId::alias_list, {text});
    for (const Option* o : option_list_entries(OptionListId::set_options))
        if (!find_option(OptionListId::set_options, o->name)) __builtin_trap();

    ov_state_reset();
    for (Word& w : words) w.kind = WordKind::data;
    (void)set_checked(OptionListId::set_options, words);
    if (option_list_size(OptionListId::set_options) != 0) __builtin_trap();
    return 0;
}
