// Reads arbitrary text as a help file: every keyword must find a topic that
// names it, and no text line may begin a topic.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/help_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const HelpText help = parse_help_text(text);
    for (const auto& [keyword, index] : help.by_keyword) {
        if (index >= help.topics.size()) __builtin_trap();
        bool named = false;
        for (const std::string& k : help.topics[index].keywords) named = named || k == keyword;
        if (!named || keyword.empty()) __builtin_trap();
    }
    for (const HelpTopic& t : help.topics)
        for (const std::string& line : t.lines)
            if (line.find('\n') != std::string::npos) __builtin_trap();
    return 0;
}
