// Feeds arbitrary bytes to the content scan, cut into blocks where the
// first byte says: the judgement must be the same as for the whole input at
// once, and the charset named for 7-bit input is us-ascii.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "msgs/mime/content_scan.h"

namespace {

bool same(const ContentScan& a, const ContentScan& b) {
    return a.size == b.size && a.eight_bit == b.eight_bit && a.low_control == b.low_control &&
           a.nul == b.nul && a.binary_control == b.binary_control && a.lone_cr == b.lone_cr &&
           a.longest_line == b.longest_line && a.utf8 == b.utf8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t step = static_cast<size_t>(data[0] % 16) + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    ContentScan whole;
    scan_block(whole, bytes);
    scan_finish(whole);
    ContentScan cut;
    for (size_t at = 0; at < bytes.size(); at += step) scan_block(cut, bytes.substr(at, step));
    scan_finish(cut);
    if (!same(whole, cut)) std::abort();
    if (!whole.eight_bit && text_charset(whole) != "us-ascii") std::abort();
    if (whole.longest_line > whole.size) std::abort();
    return 0;
}
