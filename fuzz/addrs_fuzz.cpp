// Scans arbitrary address lists and runs every rewrite over them.  The
// input is an alias value, a NUL byte, then the list (without a NUL the
// whole input is the list and no alias is defined).  Whatever the bytes,
// entries lie in order inside the list, each rewrite ends, and a rejoined
// list scans to the same bare addresses.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_engine.h"
#include "msgs/addr/addrs.h"
#include "msgs/addr/aliases.h"
#include "msgs/addr/reply_addrs.h"
#include "shell/option_list.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)option_remove(OptionListId::alias_list, "a");
    if (size_t nul = input.find('\0'); nul != std::string_view::npos) {
        option_list_add(OptionListId::alias_list, "a", input.substr(0, nul));
        input.remove_prefix(nul + 1);
    }
    size_t last_end = 0;
    for (const AddressEntry& e : address_entries(input, false)) {
        if (e.begin < last_end || e.begin >= e.end || e.end > input.size()) __builtin_trap();
        last_end = e.end;
        (void)bang_address(e.address);
    }
    if (bare_addresses(normalize_address_list(input), false) != bare_addresses(input, false))
        __builtin_trap();
    (void)strip_names(input);
    (void)fold_addresses(input, 40, true);
    (void)format_recipients(input, RCPT_LINES | RCPT_BANG);
    (void)match_address_list(input, "@example.org !hub * *ann");
    (void)envelope_address(input);
    (void)expand_aliases(input);
    (void)take_me_off(input);
    (void)rm_redundant_addrs(input, input);
    (void)route_addresses(input, input, "hub!relay");
    return 0;
}
