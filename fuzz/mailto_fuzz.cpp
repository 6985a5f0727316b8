// mailto: URLs, as the desktop hands a link of a web page or a document to
// the window program, alone and among the program's arguments.
//
// Input: one text, read as a mailto: URL, and as the argument after
// "--compose" (with "mailto:" put before it when it lacks it).
//
// Checked: the fields but the body hold no control byte, the body no CR
// LF; read among the arguments the URL makes a letter whose addresses hold
// the URL's, and nothing of it is left over as another argument.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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
    const std::string in(reinterpret_cast<const char*>(data), size);
    const std::string url = in.size() >= 7 && (in[0] == 'm' || in[0] == 'M') ? in : "mailto:" + in;
    std::string error;
    const std::optional<MailtoUrl> m = parse_mailto(url, error);
    if (m) {
        check(clean(m->to) && clean(m->cc) && clean(m->subject));
        check(m->body.find("\r\n") == std::string::npos);
    }
    const std::optional<BridgeCall> call = parse_bridge_arguments({"--compose", url}, "/home/u", error);
    if (!call) {
        check(!error.empty());
        return 0;
    }
    check(call->wanted && call->request.code == MAPICMD_SENDMAIL);
    if (m) {
        check(call->rest.empty());
        check(call->request.to == m->to && call->request.subject == m->subject && call->request.body == m->body);
    } else {
        // Not a mailto: URL at all: the word was the address.
        check(call->request.to == url || call->rest == std::vector<std::string>{url});
    }
    return 0;
}
