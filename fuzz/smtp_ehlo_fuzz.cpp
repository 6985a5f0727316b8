// A submission to a server whose EHLO reply lists arbitrary extension
// lines (the input's lines), the rest of the session scripted: the server
// takes the envelope and the message.  Whatever the extensions, every line
// the client sends is one of its own commands, with nothing of the
// server's text in it; and when no extension asks for TLS the message is
// delivered, "MAIL FROM" carrying "SIZE=" with the size of the message as
// it went exactly when the server offers SIZE.
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_engine.h"
#include "msgs/send/smtp_client.h"
#include "platform/sockets/net_conn.h"

namespace {

bool keyword(std::string_view line, std::string_view name) {
    const std::string_view kw = line.substr(0, line.find(' '));
    if (kw.size() != name.size()) return false;
    for (size_t i = 0; i < kw.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(kw[i])) != name[i]) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> ext;
    for (size_t pos = 0; pos < in.size() && ext.size() < 50;) {
        const size_t nl = std::min(in.find('\n', pos), in.size());
        std::string line(in.substr(pos, nl - pos));
        pos = nl + 1;
        if (line.find('\r') != std::string::npos || line.size() > 500) return 0;
        ext.push_back(std::move(line));
    }
    bool tls = false, size_offered = false;
    std::string script = "220 fuzz ESMTP\r\n250-fuzz greets you\r\n";
    for (const std::string& e : ext) {
        script += "250-" + e + "\r\n";
        tls = tls || keyword(e, "STARTTLS");
        size_offered = size_offered || keyword(e, "SIZE");
    }
    script += "250 HELP\r\n250 sender ok\r\n250 recipient ok\r\n354 go on\r\n250 queued\r\n221 bye\r\n";

    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) std::abort();
    (void)shutdown(pair[1], SHUT_WR);  // the client reads the script, then the end
    std::string sent;
    SmtpSettings s;
    s.host = "fuzz.invalid";
    s.helo_name = "client.invalid";
    s.timeout_ms = 1000;
    s.transport = [&](int timeout_ms) {
        StreamHooks hooks;
        hooks.pending = script;
        hooks.sent = [&sent](std::string_view bytes) { sent.append(bytes); };
        return NetConn::adopt_stream(pair[0], timeout_ms, std::move(hooks));
    };
    const std::string message = "Subject: x\n\nbody\n";
    const MailResult r = smtp_submit(s, {"a@example.org", {"b@example.org"}}, message);
    close(pair[1]);

    std::vector<std::string> lines;
    for (size_t pos = 0; pos < sent.size();) {
        const size_t end = sent.find("\r\n", pos);
        if (end == std::string::npos) std::abort();  // a line without its CR LF
        lines.push_back(sent.substr(pos, end - pos));
        pos = end + 2;
    }
    const std::string wire = "Subject: x\r\n\r\nbody\r\n";
    bool in_data = false;
    for (const std::string& l : lines) {
        if (in_data) {
            if (l == ".") in_data = false;
            continue;
        }
        const bool own = l == "EHLO client.invalid" || l == "HELO client.invalid" ||
                         l == "STARTTLS" || l == "QUIT" || l == "RSET" ||
                         l == "RCPT TO:<b@example.org>" || l == "MAIL FROM:<a@example.org>" ||
                         l == "MAIL FROM:<a@example.org> SIZE=" + std::to_string(wire.size()) ||
                         l == "DATA";
        if (!own) std::abort();
        if (l == "DATA") in_data = true;
    }
    if (!tls) {
        if (!r.ok()) std::abort();
        const std::string mail = size_offered
                                     ? "MAIL FROM:<a@example.org> SIZE=" + std::to_string(wire.size())
                                     : "MAIL FROM:<a@example.org>";
        bool found = false;
        for (const std::string& l : lines) found = found || l == mail;
        if (!found) std::abort();
    }
    return 0;
}
