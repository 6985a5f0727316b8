// Reads arbitrary bytes as a message held in memory and as the same message
// in a pipe.  Checked: the header block read from memory is the one the
// pipe reader reads (the same headers, the same bytes left after it); read
// from the first bytes only it is that block or nothing; and the digests of
// the message in memory, its body handed out in pieces of every size the
// first input byte picks, are those of the message read from the pipe.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_engine.h"
#include "general/dputil.h"
#include "general/except.h"
#include "syncstore/mime_read.h"
#include "syncstore/mmsg.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    auto pipe = dputil_StrToDpipe(text);
    MimeFieldList fields;
    (void)mime_ReadHeaders(*pipe, fields, "");
    std::string left;
    for (int c; (c = dpipe_Getchar(*pipe)) >= 0;) left.push_back(static_cast<char>(c));

    std::vector<MimeSpan> spans;
    const std::optional<std::size_t> end = mime_HeaderSpans(text, true, spans);
    if (!end || text.substr(*end) != left || spans.size() != fields.size()) __builtin_trap();
    for (std::size_t i = 0; i < spans.size(); ++i)
        if (spans[i].name != fields[i].name || spans[i].value != fields[i].value) __builtin_trap();

    std::vector<MimeSpan> part;
    const std::optional<std::size_t> early = mime_HeaderSpans(text.substr(0, text.size() / 2), false, part);
    if (early && (*early != *end || part.size() != spans.size())) __builtin_trap();

    for (bool trust : {false, true}) {
        auto whole = dputil_StrToDpipe(text);
        const message_digest_pair want = message_digests(*whole, trust);
        std::string_view body = text.substr(*end);
        const std::function<std::string_view()> next = [&] {
            const std::string_view p = body.substr(0, piece);
            body.remove_prefix(p.size());
            return p;
        };
        const message_digest_pair got = message_digests(spans, next, trust);
        if (got.key != want.key || got.header != want.header || got.key_from_header != want.key_from_header)
            __builtin_trap();
    }
    return 0;
}
