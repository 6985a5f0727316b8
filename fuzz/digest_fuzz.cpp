// Splits arbitrary digests.  The input is a separator, a NUL byte, then the
// message (without a NUL the default separator is used).  Whatever the
// bytes, the split ends, counts at least the digest itself, and in a
// standard mailbox no line it writes begins "From " unless it is a
// separator line the splitter made: the output reads back as the messages
// it counted.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "msgs/cmds/undigest.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view sep = "--------";
    if (size_t nul = input.find('\0'); nul != std::string_view::npos) {
        sep = input.substr(0, nul);
        input.remove_prefix(nul + 1);
    }
    for (uint32_t kind : {8u, 24u}) {
        DigestInfo d{input, sep, kind, "a@b", "Mon, 01 Jan 2024 09:00:00 +0000", "s", {}};
        std::string out;
        const int count = split_digest_text(d, out);
        if (count < 1) __builtin_trap();
        if (kind != 8) continue;
        // Separator lines written: the first line (the digest's own, when
        // it had one) and one per further message.
        int froms = 0;
        bool line_start = true;
        for (size_t i = 0; i < out.size(); ++i) {
            if (line_start && out.compare(i, 5, "From ") == 0) ++froms;
            line_start = out[i] == '\n';
        }
        const int expected = count - (input.starts_with("From ") ? 0 : 1);
        if (froms != expected) __builtin_trap();
    }
    return 0;
}
