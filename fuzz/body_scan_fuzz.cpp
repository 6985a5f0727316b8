// Feeds arbitrary messages to the scan of bodies with parts: the first byte
// picks the folder kind, whether the message carries "MIME-Version:" and the
// size of the first view; the rest is a header block, an empty line and a
// body.  The body is handed over in a small view that grows on request, and
// the result must be the same as for the whole body at once.  A consumed
// body stays within the bytes given, and so does every part it recorded.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_engine.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/folder/body_scan.h"
#include "msgs/folder/folder_rec.h"

namespace {

struct Outcome {
    BodyScanResult result;
    std::vector<std::pair<int64_t, int64_t>> parts;  // offset, length of each record
};

Outcome scan(std::string_view headers, std::string_view body, uint32_t kind, bool mime,
             size_t first_view) {
    msg_folder folder;
    folder.mf_type = kind;
    folder.mf_msgs.resize(2);
    msg_rec& m = folder.mf_msgs[0];
    if (mime) m.m_flags |= MIME;
    std::unique_ptr<attach_rec> rec;
    std::string joined;
    auto flush = [&] {
        if (!joined.empty()) (void)parse_attach_header(joined, rec);
        joined.clear();
    };
    for (size_t at = 0; at < headers.size();) {
        size_t nl = headers.find('\n', at);
        std::string_view line = headers.substr(at, nl == std::string_view::npos ? nl : nl - at);
        at = nl == std::string_view::npos ? headers.size() : nl + 1;
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !joined.empty()) {
            joined += ' ';
            joined.append(line.substr(1));
        } else {
            flush();
            joined.assign(line);
        }
    }
    flush();
    Outcome out;
    if (!rec) return out;
    attach_rec* list = nullptr;
    attach_append(list, rec.release());
    m.m_attach.reset(list);

    const int64_t base = 1000;
    BodySource source;
    size_t given = std::min(first_view, body.size());
    source.more = [&](size_t want) {
        given = std::min(body.size(), std::max(want, given + 1));
        return BodyView{body.substr(0, given), given == body.size()};
    };
    source.file_rest = static_cast<int64_t>(body.size());
    source.read_at = [&](int64_t offset, size_t n) {
        if (offset < 0 || static_cast<size_t>(offset) >= body.size()) return std::string();
        return std::string(body.substr(static_cast<size_t>(offset), n));
    };
    out.result = scan_body(folder, 0, body.substr(0, given), base, given == body.size(), source);
    if (out.result.result == BodyScan::CONSUMED) {
        if (out.result.consumed > body.size()) __builtin_trap();
        attach_rec* head = m.m_attach.get();
        attach_rec* p = head;
        do {
            if (p->offset < base || p->length < 0 ||
                p->offset + p->length > base + static_cast<int64_t>(body.size()))
                __builtin_trap();
            out.parts.emplace_back(p->offset, p->length);
            p = attach_next(p);
        } while (p && p != head);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        fuzz_engine::start();
        started = true;
    }
    if (size == 0) return 0;
    const uint8_t pick = data[0];
    std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t split = in.find("\n\n");
    if (split == std::string_view::npos) return 0;
    std::string_view headers = in.substr(0, split + 1);
    std::string_view body = in.substr(split + 2);
    const uint32_t kinds[] = {FK_STANDARD, FK_DELIMITED, FK_HEADERS_FIRST, FK_STANDARD};
    uint32_t kind = kinds[pick & 3];
    bool mime = (pick & 4) != 0;
    size_t first_view = 1 + (pick >> 3) * 7;

    Outcome whole = scan(headers, body, kind, mime, body.size());
    Outcome grown = scan(headers, body, kind, mime, first_view);
    if (whole.result.result != grown.result.result ||
        whole.result.consumed != grown.result.consumed ||
        whole.result.lines != grown.result.lines ||
        whole.result.add_newline != grown.result.add_newline || whole.parts != grown.parts)
        __builtin_trap();
    return 0;
}
