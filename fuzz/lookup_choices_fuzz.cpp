// Reads arbitrary lines as the answer of the directory service: the first
// line is the separator (empty: none), the others the answer lines.
// Whatever the lines, every line gets one shown text, and when lines are
// split there is one address for every line; with a separator, a line that
// holds it shows no more than what stands before it and stands for an
// address taken from what stands after it; and no line that names a
// program, a file or a folder is acceptable as a recipient.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_engine.h"
#include "msgs/addr/dirserv.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    for (size_t pos = 0; pos <= in.size() && lines.size() < 64;) {
        const size_t nl = std::min(in.find('\n', pos), in.size());
        lines.emplace_back(in.substr(pos, nl - pos));
        pos = nl + 1;
    }
    const std::string separator = lines.front();
    lines.erase(lines.begin());
    const LookupChoices c = split_lookup_choices(separator, lines);
    if (c.shown.size() != lines.size()) std::abort();
    if (!c.addresses.empty() && c.addresses.size() != lines.size()) std::abort();
    if (!separator.empty() && !c.addresses.empty())
        for (size_t i = 0; i < lines.size(); ++i) {
            const size_t at = lines[i].find(separator);
            if (at == std::string::npos) continue;
            if (c.shown[i].size() > at) std::abort();
            const std::string_view after = std::string_view(lines[i]).substr(at + separator.size());
            if (c.addresses[i].size() > after.size()) std::abort();
        }
    for (const std::string& line : lines) {
        if (!lookup_line_acceptable(line)) continue;
        std::string_view t = line;
        while (!t.empty() && (t[0] == ' ' || t[0] == '\t')) t.remove_prefix(1);
        if (t.starts_with('|') || t.starts_with('/') || t.starts_with('+') || t.starts_with("~/"))
            std::abort();
    }
    return 0;
}
