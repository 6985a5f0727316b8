// Decodes arbitrary header values and encodes arbitrary texts as header
// words.  The first byte chooses the display charset and the header; the
// rest is the value.  Decoding must bring no CR, LF or NUL into a value
// that had none; encoded words must decode to the text they were made from
// and keep their lines within 76 characters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "msgs/encode/mimehead.h"
#include "msgs/mime/header_words.h"

namespace {

constexpr const char* displays[] = {"UTF-8", "ISO-8859-1", "ANSI_X3.4-1968", "ISO-2022-JP"};
constexpr const char* headers[] = {"Subject", "From", "To", "X-Note"};

bool has_line_breaks(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos;
}

void check_round_trip(std::string_view text, std::string_view charset, std::size_t column) {
    std::string encoded;
    encode_words(text, encoded, column, word_charset{charset, false});
    std::string back;
    std::size_t line = 0;
    for (char c : encoded) {
        line = c == '\n' ? 0 : line + 1;
        if (line > 76) __builtin_trap();
    }
    for (const header_run& r : split_header_words(encoded)) {
        if (r.kind == header_run::kind_t::word) {
            back += r.bytes;
        } else if (!(r.kind == header_run::kind_t::text && r.bytes == " " && back.empty())) {
            __builtin_trap();
        }
    }
    if (back != text) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const unsigned choice = data[0];
    const std::string_view value(reinterpret_cast<const char*>(data) + 1, size - 1);
    set_header_display_charset(displays[choice % 4]);
    const std::string decoded = decode_header_value(headers[(choice / 4) % 4], value);
    if (!has_line_breaks(value) && has_line_breaks(decoded)) __builtin_trap();

    (void)encode_header_value(headers[(choice / 4) % 4], value,
                              word_charset{"utf-8", (choice & 16) != 0});
    if (!has_line_breaks(value)) {
        check_round_trip(value, "x", (choice / 32) % 70);
        check_round_trip(value, "utf-8", (choice / 32) % 70);
    }
    return 0;
}
