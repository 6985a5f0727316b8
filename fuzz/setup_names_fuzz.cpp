// The setup dialog's outside names: the modem list file (one modem a
// line, its name before the first TAB) and user names as the login dialog
// or a profile gives them, made a directory's and a profile file's base.
//
// Input: the text of a modem list; each of its lines is also tried as a
// user name.
//
// Checked: one name a line, each the line's text before its first TAB
// without the CR of a CR LF; a base is never more than 8 bytes, holds
// only letters, digits, "_", "-" and ".", begins with neither "." nor
// "-", and is given exactly when the name holds no "/", "..", "=" or
// control character, and is not empty or only dots.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wingui/windows/setupdlg.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool plain(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> names = ModemListNames(in);
    std::vector<std::string_view> lines;
    for (std::string_view rest = in; !rest.empty();) {
        const size_t nl = rest.find('\n');
        lines.push_back(rest.substr(0, nl));
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    }
    check(names.size() == lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        check(names[i] == line.substr(0, line.find('\t')));

        const std::optional<std::string> base = SafeBaseName(lines[i]);
        bool refused = lines[i].empty() || lines[i].find('/') != std::string_view::npos ||
                       lines[i].find("..") != std::string_view::npos ||
                       lines[i].find_first_not_of('.') == std::string_view::npos;
        for (unsigned char c : lines[i]) refused = refused || c == '=' || c < 0x20 || c == 0x7f;
        check(base.has_value() == !refused);
        if (!base) continue;
        check(!base->empty() && base->size() <= 8 && base->size() == std::min<size_t>(lines[i].size(), 8));
        check((*base)[0] != '.' && (*base)[0] != '-');
        for (char c : *base) check(plain(c));
        check(ValidPathName(*base));
    }
    return 0;
}
