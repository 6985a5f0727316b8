// Reads arbitrary bytes as a queue folder.  Whatever the bytes, the
// messages found lie inside the text, in order, without overlapping, and
// each message's text is no longer than its place.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "msgs/send/mail_queue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::size_t last = 0;
    for (const QueuedMessage& m : split_queue(in)) {
        if (m.begin < last || m.end < m.begin || m.end > in.size()) std::abort();
        if (m.text.size() > m.end - m.begin) std::abort();
        last = m.end;
    }
    return 0;
}
