// Reads arbitrary bytes as what comes over a dial-up line: modem result
// lines, mail reply lines, login-script profile values, the echo of what
// was sent and a text waited for.  The echo filter hands on a suffix of
// what came; a waited-for text that was found is followed by exactly what
// came after it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "custom/serial_link.h"
#include "platform/serial/modem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    for (std::string_view rest = in; !rest.empty();) {
        std::size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        std::string speed;
        if (modem_result(line, &speed) != ModemResult::connect && !speed.empty()) __builtin_trap();
        (void)is_reply_line(line);
        if (std::optional<ScriptStatement> st = parse_script_line(line))
            if (st->text.size() > line.size()) __builtin_trap();
    }
    const std::size_t half = size / 2;
    EchoFilter echo;
    echo.sent(in.substr(0, half));
    std::string got(in.substr(half));
    const std::string all = got;
    echo.filter(got);
    if (got.size() > all.size() || all.compare(all.size() - got.size(), got.size(), got) != 0)
        __builtin_trap();
    if (half > 0) {
        TextWaiter w(std::string(in.substr(0, half > 16 ? 16 : half)));
        std::string after;
        std::string_view tail = in.substr(half);
        if (w.feed(tail, &after)) {
            if (after.size() > tail.size() ||
                tail.compare(tail.size() - after.size(), after.size(), after) != 0)
                __builtin_trap();
        }
    }
    return 0;
}
