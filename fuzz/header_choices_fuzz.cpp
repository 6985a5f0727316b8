// Reads arbitrary text as the dynamic value of a my_hdr header (choices in
// brackets, a prompt in parentheses, a command after a colon).  Whatever
// the text, no choice holds the "|" or "]" that divide and end them, and
// the value written again from its parts ("[a|b]:command(prompt)", the
// prompt last as the reader takes it) reads back as the same parts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "msgs/compose/dynamic_headers.h"

namespace {

std::string written(const HeaderChoices& c) {
    std::string out;
    if (!c.choices.empty()) {
        out += '[';
        for (size_t i = 0; i < c.choices.size(); ++i) {
            if (i > 0) out += '|';
            out += c.choices[i];
        }
        out += ']';
    }
    if (!c.command.empty()) out += ":" + c.command;
    // The prompt stands last; a command that ends with ")" gets an empty
    // one after it, so that its own parentheses stay its own.
    if (!c.prompt.empty() || c.command.ends_with(')')) out += "(" + c.prompt + ")";
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    const std::optional<HeaderChoices> parts = parse_header_choices("X-Choice", value);
    if (!parts) return 0;
    for (const std::string& c : parts->choices)
        if (c.find_first_of("|]") != std::string::npos) std::abort();
    const std::optional<HeaderChoices> again = parse_header_choices("X-Choice", written(*parts));
    if (!again || again->choices != parts->choices || again->prompt != parts->prompt ||
        again->command != parts->command)
        std::abort();
    return 0;
}
