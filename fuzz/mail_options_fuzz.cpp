// Reads arbitrary words as the options of the mail command.  The input is
// the words separated by NUL bytes; a word whose first byte is 0x01 is
// text taken from a message (the byte dropped).  Whatever the bytes: the
// reading ends; the recipients begin at or before the end; a word that
// begins them is no option word (unless the reading stopped at a refusal
// or the help); a message word is never read as options; and the long
// forms only ever shorten a word.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "general/strvec.h"
#include "msgs/cmds/mail_options.h"

namespace {

int digits_list(std::span<const Word> words) {
    int n = 0;
    while (static_cast<size_t>(n) < words.size() && !is_data(words[static_cast<size_t>(n)]) &&
           !words[static_cast<size_t>(n)].empty() && words[static_cast<size_t>(n)][0] >= '0' &&
           words[static_cast<size_t>(n)][0] <= '9')
        ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    strvec words;
    for (size_t pos = 0; pos <= input.size();) {
        size_t nul = input.find('\0', pos);
        if (nul == std::string_view::npos) nul = input.size();
        std::string_view w = input.substr(pos, nul - pos);
        if (!w.empty() && w[0] == '\x01')
            words.push_back(data_word(std::string(w.substr(1))));
        else
            words.emplace_back(std::string(w));
        pos = nul + 1;
    }
    for (const Word& w : words) {
        const std::string mapped = map_long_option(w);
        if (mapped.size() > w.size()) __builtin_trap();
        if (!w.starts_with("-") && mapped != w) __builtin_trap();
    }
    for (bool reply : {false, true}) {
        const MailOptions o = parse_mail_options(words, reply, digits_list, false);
        if (o.operands > words.size()) __builtin_trap();
        if (!o.refused && !o.help && o.operands < words.size()) {
            const Word& first = words[o.operands];
            if (!is_data(first) && first.size() > 1 && first[0] == '-') __builtin_trap();
        }
        if (!words.empty() && is_data(words[0]) && o.operands != 0) __builtin_trap();
    }
    return 0;
}
