// Reads arbitrary text as a help file.  Every keyword finds the first topic
// that names it, and the topics read back unchanged from the file a writer
// of help files makes of them: "@topic" and the keywords, then the text
// with "@@" before a line that begins "@" (so no text line begins a topic).
// Read from a file (load_help_file), the text gives the same topics.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_scratch.h"
#include "shell/help_file.h"

namespace {

std::string write_help(const HelpText& help) {
    std::string out;
    for (const HelpTopic& t : help.topics) {
        out += "@topic ";
        for (size_t i = 0; i < t.keywords.size(); ++i) {
            if (i > 0) out += ',';
            out += t.keywords[i];
        }
        out += !t.keywords.empty() && t.keywords.back().ends_with('\r') ? "\r\n" : "\n";
        for (const std::string& line : t.lines) {
            if (line.starts_with('@')) out += '@';
            out += line;
            // A CR before the line end is dropped by the reader.
            out += line.ends_with('\r') ? "\r\n" : "\n";
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const HelpText help = parse_help_text(text);
    for (const auto& [keyword, index] : help.by_keyword) {
        if (index >= help.topics.size() || keyword.empty()) __builtin_trap();
        for (size_t i = 0; i <= index; ++i) {
            bool named = false;
            for (const std::string& k : help.topics[i].keywords) named = named || k == keyword;
            if (named != (i == index)) __builtin_trap();
        }
    }
    for (size_t i = 0; i < help.topics.size(); ++i)
        for (const std::string& k : help.topics[i].keywords)
            if (!k.empty() && help.by_keyword.find(k) == help.by_keyword.end()) __builtin_trap();
    static const std::string file = fuzz_scratch::start("help-file-fuzz") + "/command.hlp";
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        const std::optional<HelpText> loaded = load_help_file(file);
        if (!loaded || loaded->topics.size() != help.topics.size()) __builtin_trap();
        for (size_t i = 0; i < help.topics.size(); ++i)
            if (loaded->topics[i].keywords != help.topics[i].keywords ||
                loaded->topics[i].lines != help.topics[i].lines)
                __builtin_trap();
    }
    const HelpText again = parse_help_text(write_help(help));
    if (again.topics.size() != help.topics.size()) __builtin_trap();
    for (size_t i = 0; i < help.topics.size(); ++i)
        if (again.topics[i].keywords != help.topics[i].keywords ||
            again.topics[i].lines != help.topics[i].lines)
            __builtin_trap();
    return 0;
}
