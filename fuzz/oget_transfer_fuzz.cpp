// Reads arbitrary bytes as an OGET answer, the way the client does: the
// POP reader's lines through the transfer parser.  Every file it opens has
// a plain name, every line belongs to an open or refused file, and nothing
// follows the final ".".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "custom/opop_client.h"
#include "custom/pop_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PopReader reader;
    reader.feed(std::string_view(reinterpret_cast<const char*>(data), size));
    ConfigTransfer t;
    bool in_file = false;
    std::string_view line;
    bool end = false;
    while (reader.next_data_line(line, end) == PopReadStatus::done) {
        if (t.finished()) {
            if (t.next(line, end) != ConfigTransfer::Step::error) __builtin_trap();
            break;
        }
        switch (t.next(line, end)) {
            case ConfigTransfer::Step::open:
                if (in_file || !plain_config_name(t.name())) __builtin_trap();
                if (t.name().find('/') != std::string::npos) __builtin_trap();
                in_file = true;
                break;
            case ConfigTransfer::Step::line:
                if (!in_file || end) __builtin_trap();
                break;
            case ConfigTransfer::Step::close:
                if (!in_file || !end) __builtin_trap();
                in_file = false;
                break;
            case ConfigTransfer::Step::done:
                if (in_file || !end || !t.finished()) __builtin_trap();
                break;
            case ConfigTransfer::Step::refused:
                if (plain_config_name(t.name())) __builtin_trap();
                break;
            case ConfigTransfer::Step::skipped:
                if (in_file) __builtin_trap();
                break;
            case ConfigTransfer::Step::error:
                return 0;
        }
    }
    return 0;
}
