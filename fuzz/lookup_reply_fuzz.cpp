// Parses arbitrary replies of the address lookup service, and reads
// arbitrary texts back from the command lines of filter actions.
// Checked: a reply's lines hold no line end; what an answer line taken as
// a recipient adds to a list never names a program or a file; an action's argument
// built into its command parses back to the same record.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "msgs/addr/addrs.h"
#include "msgs/addr/dirserv.h"
#include "msgs/addr/lookup_client.h"
#include "uisupp/uiact.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const LookupAnswer a = parse_lookup_answer(input);
    if (a.status < -1) __builtin_trap();
    for (const std::string& line : a.lines) {
        if (line.find('\n') != std::string::npos) __builtin_trap();
        if (!lookup_line_acceptable(line)) continue;
        // What is appended as the recipient, read again as a list, names
        // neither a program nor a file.
        const std::optional<AddressEntry> e = next_address(line, 0, false);
        if (!e) __builtin_trap();
        const std::string appended = std::string(e->raw(line)) + ", ";
        for (const AddressEntry& r : address_entries(appended, false)) {
            const size_t start = r.address.find_first_not_of(" \t");
            if (start != std::string::npos && std::string_view("|/+~:").find(r.address[start]) != std::string_view::npos)
                __builtin_trap();
        }
    }
    (void)parse_lookup_server(input.substr(0, 300));
    if (input.find_first_of("\r\n") == std::string_view::npos && !input.empty()) {
        for (int action : {0, 2, 8}) {
            const ActionRecord r{action, std::string(input)};
            const auto command = uiact_build_command(r);
            if (!command || uiact_parse_command(*command) != r) __builtin_trap();
        }
    }
    return 0;
}
