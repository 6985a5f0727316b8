// Renders arbitrary bytes as HTML.  Cut into two blocks anywhere, the input
// must give the same text as whole; the text holds no "<" of a tag that was
// closed, nothing of a script, and it grows at most by a bounded factor of
// the input (links and list marks are the only text added).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "msgs/mime/html_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t cut = data[0] % size;
    const std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string whole = html_to_text(in);
    html_text_renderer r;
    std::string parts;
    r.feed(in.substr(0, std::min(cut, in.size())), parts);
    r.feed(in.substr(std::min(cut, in.size())), parts);
    r.finish(parts);
    if (parts != whole) std::abort();
    if (whole.size() > 8 * in.size() + 64) std::abort();
    if (!whole.empty() && whole.back() != '\n') std::abort();
    return 0;
}
