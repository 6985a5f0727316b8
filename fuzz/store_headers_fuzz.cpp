// Reads arbitrary bytes as a message through the synchronisation store's
// header reader, then unfolds and tokenizes every value and scans the block
// for its content type.  Checked: the headers read and what stays in the
// pipe give back the input byte for byte (nothing lost or invented), no
// name is empty or holds a blank, every token moves forward, an unfolded
// value holds no line end, and the digests of mail from outside never come
// from its own X-Key-Digest header.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "general/dpipe.h"
#include "general/dputil.h"
#include "general/except.h"
#include "syncstore/mime_multipart.h"
#include "syncstore/mime_read.h"
#include "syncstore/mmsg.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto pipe = dputil_StrToDpipe(input);
    MimeFieldList headers;
    const std::size_t n = mime_ReadHeaders(*pipe, headers, "");
    if (n != headers.size()) __builtin_trap();
    std::string back;
    for (const auto& h : headers) {
        if (h.name.empty() || h.name.find_first_of(" \t") != std::string::npos) __builtin_trap();
        back += h.name + ":" + h.value;
    }
    std::string rest;
    for (int c; (c = dpipe_Getchar(*pipe)) >= 0;) rest.push_back(static_cast<char>(c));
    if (back + rest != input) __builtin_trap();

    for (auto h : headers) {
        mime_Unfold(h.value, true);
        if (h.value.find_first_of("\r\n") != std::string::npos) __builtin_trap();
        for (bool tspecials : {false, true}) {
            try {
                std::size_t pos = 0;
                while (auto t = mime_NextToken(h.value, pos, tspecials)) {
                    if (t->rest <= pos || t->rest > h.value.size()) __builtin_trap();
                    pos = t->rest;
                }
            } catch (const except_error&) {
            }
        }
    }
    try {
        MimeScan s = mime_ScanHeaders(headers);
        if (!s.boundary.empty()) {
            MimeBoundaryStack stack;
            mime_PushBoundary(stack, s.boundary, nullptr);
            auto body = dputil_StrToDpipe(rest);
            std::size_t popped = mime_CopyToBoundary(*body, nullptr, &stack, "");
            if (popped > 1) __builtin_trap();
        }
    } catch (const except_error&) {
    }
    for (bool trust : {false, true}) {
        auto again = dputil_StrToDpipe(input);
        message_digest_pair d = message_digests(*again, trust);
        if (!trust && d.key_from_header) __builtin_trap();
    }
    for (bool trust : {false, true}) {
        auto again = dputil_StrToDpipe(input);
        message_digest_pair d = message_digests(*again, trust);
        if (!trust && d.key_from_header) __builtin_trap();
    }
    return 0;
}
