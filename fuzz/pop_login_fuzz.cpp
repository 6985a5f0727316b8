// Opens a POP3 session with a server whose greeting and CAPA answer are
// arbitrary (the input's first line and the lines after it), the rest of
// the dialogue scripted as yes to everything.  The session has no TLS and
// the server is not on the loopback interface.  Whatever the server says,
// the password never goes out: no PASS line, no byte run of the password
// in anything sent; an APOP login carries the user and a digest of 32
// lower-case hex digits; and every line sent is a whole command of the
// client's own.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "custom/pop_client.h"
#include "fuzz_engine.h"
#include "platform/sockets/net_conn.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    if (in.find('\r') != std::string_view::npos) return 0;
    const size_t nl = std::min(in.find('\n'), in.size());
    std::string script = "+OK " + std::string(in.substr(0, nl)) + "\r\n+OK capabilities\r\n";
    for (size_t pos = nl + 1; pos < in.size();) {
        const size_t end = std::min(in.find('\n', pos), in.size());
        const std::string_view line = in.substr(pos, end - pos);
        script += (line.starts_with('.') ? "." : "") + std::string(line) + "\r\n";
        pos = end + 1;
    }
    script += ".\r\n";
    for (int i = 0; i < 8; ++i) script += "+OK 0 0\r\n";

    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) std::abort();
    (void)shutdown(pair[1], SHUT_WR);
    std::string sent;
    PopSettings s;
    s.host = "pop.fuzz.invalid";
    s.user = "fuzzuser";
    s.password = "Pw-7seCret";
    s.timeout_ms = 1000;
    s.transport = [&](int timeout_ms) {
        StreamHooks hooks;
        hooks.pending = script;
        hooks.sent = [&sent](std::string_view bytes) { sent.append(bytes); };
        return NetConn::adopt_stream(pair[0], timeout_ms, std::move(hooks));
    };
    MailValue<std::unique_ptr<PopConnection>> c = pop_open(s);
    if (c.ok()) pop_abort(std::move(c.value()));
    // No failure's text shows the password either.
    if (c.result().text().find(s.password) != std::string::npos) std::abort();
    close(pair[1]);

    if (sent.find(s.password) != std::string::npos) std::abort();
    for (size_t pos = 0; pos < sent.size();) {
        const size_t end = sent.find("\r\n", pos);
        if (end == std::string::npos) std::abort();  // a line without its CR LF
        const std::string_view l = std::string_view(sent).substr(pos, end - pos);
        pos = end + 2;
        if (l.starts_with("PASS")) std::abort();
        if (l.starts_with("APOP ")) {
            const std::string_view rest = l.substr(5);
            if (!rest.starts_with("fuzzuser ") || rest.size() != 9 + 32) std::abort();
            for (char ch : rest.substr(9))
                if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) std::abort();
            continue;
        }
        const bool own = l == "CAPA" || l == "STLS" || l == "STAT" || l == "QUIT" || l == "RSET" ||
                         l == "USER fuzzuser" || l == "NOOP";
        if (!own) std::abort();
    }
    return 0;
}
