// Reads arbitrary bytes as what comes over a dial-up line: modem result
// lines, mail reply lines, login-script profile values, the echo of what
// was sent and a text waited for.  The echo filter drops exactly the
// longest beginning of what came that repeats what was sent; the waiter
// finds the text when, and only when, the bytes fed so far hold it, in
// whichever two pieces they come, and hands on exactly what followed its
// first appearance.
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
    const std::string_view sent = in.substr(0, half);
    std::size_t echoed = 0;
    while (echoed < sent.size() && echoed < all.size() && sent[echoed] == all[echoed]) ++echoed;
    if (got != all.substr(echoed)) __builtin_trap();
    if (half > 0) {
        const std::string text(in.substr(0, half > 16 ? 16 : half));
        const std::string_view tail = in.substr(half);
        const std::size_t cut = tail.empty() ? 0 : data[0] % (tail.size() + 1);
        const std::string_view pieces[] = {tail.substr(0, cut), tail.substr(cut)};
        TextWaiter w(text);
        std::size_t fed = 0;
        for (std::string_view piece : pieces) {
            std::string after;
            const bool found = w.feed(piece, &after);
            fed += piece.size();
            const std::size_t at = tail.substr(0, fed).find(text);
            if (found != (at != std::string_view::npos)) __builtin_trap();
            if (found) {
                // What followed the text in this piece.
                const std::size_t end = at + text.size();
                const std::size_t start = fed - piece.size();
                if (after != piece.substr(end > start ? end - start : 0)) __builtin_trap();
                break;
            }
        }
    }
    return 0;
}
