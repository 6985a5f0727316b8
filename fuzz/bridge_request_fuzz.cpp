// The lines other programs send to the running window program, the answer
// lines a client reads back, and mailto: URLs.
//
// Input: one text, read as the argument of a MAPI line, of a FRAME line,
// as an answer line and as a mailto: URL.
//
// Checked: a request read is written as one line without control bytes
// that reads back as the same request; no value but the body holds a
// control byte; a frame's number is never 0; an answer's exit status lies
// from 0 to 125; a mailto: URL's fields but the body hold no control
// byte, and its body no CR LF.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "wingui/windows/mapireq.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool clean(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (const std::optional<MapiRequest> r = parse_mapi_request(in, error)) {
        check(clean(r->to) && clean(r->cc) && clean(r->subject) && clean(r->line));
        for (const BridgeFile& f : r->files) check(clean(f.path) && clean(f.name));
        const std::string line = format_mapi_request(*r);
        check(clean(line) && line.starts_with("MAPI "));
        const std::optional<MapiRequest> back = parse_mapi_request(std::string_view(line).substr(5), error);
        check(back.has_value());
        check(back->code == r->code || (mapi_command_name(r->code) == std::nullopt && back->code == MAPICMD_OUTOFRANGE));
        check(back->to == r->to && back->cc == r->cc && back->subject == r->subject && back->body == r->body);
        check(back->documents == r->documents && back->line == r->line && back->files.size() == r->files.size());
        for (size_t i = 0; i < r->files.size(); ++i)
            check(back->files[i].path == r->files[i].path && back->files[i].name == r->files[i].name);
    } else {
        check(!error.empty());
    }
    if (const std::optional<FrameRequest> f = parse_frame_request(in, error)) check(f->id != 0);
    if (const std::optional<BridgeAnswer> a = parse_bridge_answer(in)) {
        const int status = bridge_exit_status(*a);
        check(status >= 0 && status <= 125);
    }
    if (const std::optional<MailtoUrl> m = parse_mailto(in, error)) {
        check(clean(m->to) && clean(m->cc) && clean(m->subject));
        check(m->body.find("\r\n") == std::string::npos);
    }
    const std::string base = document_base_name(in);
    check(!base.empty() && base != "." && base != ".." && base.find('/') == std::string::npos && clean(base));
    return 0;
}
