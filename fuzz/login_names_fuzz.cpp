// User names and unattended-start arguments as the login takes them from
// outside: typed into the login dialog, or read from a profile named after
// "@".
//
// Input: lines, each one name.
//
// A name is refused exactly when it holds "/", ".." or a control
// character, and the message that says so holds no control character; a
// name the setup dialog takes is never refused.  The safe base name of any
// name is never empty, never begins with ".", and holds only letters,
// digits, "-", "_" and "."; a name that is already such a base name stays
// as it is.  "@" and a non-empty name are an unattended start of exactly
// that path.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "wingui/frames/login.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool control(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

bool base_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

void check_name(std::string_view name) {
    const bool steers = name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos ||
                        std::any_of(name.begin(), name.end(), control);
    const std::optional<std::string> why = UserNameRefusal(name);
    check(why.has_value() == steers);
    if (why) check(std::none_of(why->begin(), why->end(), control));
    if (SetupUserNameValid(name)) check(!why);

    const std::string base = UserBaseName(name);
    check(!base.empty() && base[0] != '.');
    check(std::all_of(base.begin(), base.end(), base_char));
    if (!name.empty()) check(base.size() == name.size());
    if (!name.empty() && name[0] != '.' && std::all_of(name.begin(), name.end(), base_char)) check(base == name);

    if (!name.empty()) check(AutoLoginPath(strvec{"@" + std::string(name)}) == std::string(name));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        check_name(text.substr(start, end - start));
        start = end + 1;
    }
    return 0;
}
