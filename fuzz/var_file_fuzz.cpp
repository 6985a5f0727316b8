// Reads arbitrary text as the library file "variable": the entries, their
// defaults resolved and their help links cleaned.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/var_desc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    VarFileParse r = parse_var_file(text, "4.0.0", "4.0");
    for (const VarFileEntry& e : r.entries) {
        if (e.default_line) (void)expand_var_default(*e.default_line, e.info.flags);
        for (const std::string& line : e.info.help.lines) {
            MarkedHelp m = mark_help_links(line);
            if (m.links.size() > help_link_max || m.text.size() > line.size()) __builtin_trap();
            for (const HelpLink& l : m.links)
                if (l.start > l.end || l.end > m.text.size()) __builtin_trap();
        }
    }
    return 0;
}
