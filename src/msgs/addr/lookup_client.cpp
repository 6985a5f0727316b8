/*
 * Carries out one exchange with an address server over a NetConn and turns the reply into a
 * LookupAnswer. The server text and the request are checked before a connection is opened; the
 * bytes read are then handed to parse_lookup_answer in one piece. Each early failure returns a
 * default LookupAnswer, so callers see status -1 and no lines. The connection maker is kept in the
 * engine state and can be swapped.
 */
#include "msgs/addr/lookup_client.h"

#include <charconv>
#include <memory>
#include <utility>

#include "general/engine_record.h"
#include "general/strfmt.h"
#include "platform/sockets/net_conn.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"

namespace {

// Counts the limit, the space and the query, but not the line end added when sending.
constexpr size_t request_max = 255;
constexpr size_t answer_max = 1 << 20;
constexpr int timeout_ms = 30000;

// The text goes in as an argument of "%s", so a percent sign in a server's answer is not read as a
// format.
void trace(const std::string& text) {
    if (ov_engine().debug_level != 0) (void)debug_print("%s", text.c_str());
}

struct LookupConnectState {
    LookupConnect connect;
};

}  // namespace

// Hands back the previous function, so a caller can restore it with a second call.
LookupConnect lookup_set_connect(LookupConnect connect) {
    return std::exchange(ov_state<LookupConnectState>().connect, std::move(connect));
}

// "host" keeps the default port and "host:99" gives 99; "host:70000" gives port 0, which
// address_server_lookup refuses.
LookupServer parse_lookup_server(std::string_view server) {
    LookupServer s;
    const size_t colon = server.find(':');
    s.host = std::string(server.substr(0, colon));
    if (colon != std::string_view::npos) {
        const std::string_view p = server.substr(colon + 1);
        unsigned n = 0;
        const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), n);
        if (ec == std::errc() && end != p.data()) s.port = n >= 1 && n <= 65535 ? static_cast<int>(n) : 0;
    }
    return s;
}

// "2\r\nann@x\nbob@x" gives status 2 and two lines: a last line without a line end still counts.
// Blank lines after the status stay as empty entries.
LookupAnswer parse_lookup_answer(std::string_view bytes) {
    LookupAnswer a;
    bool first = true;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        const bool complete = end != std::string_view::npos;
        if (!complete) end = bytes.size();
        std::string_view line = bytes.substr(pos, end - pos);
        pos = complete ? end + 1 : end;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            first = false;
            unsigned n = 0;
            const auto [p, ec] = std::from_chars(line.data(), line.data() + line.size(), n);
            // Only the leading digits count, so "3 rejected" is 3, while a leading space gives -1.
            // The upper bound keeps the cast to int in range.
            a.status = ec == std::errc() && p != line.data() && n <= 1000000 ? static_cast<int>(n) : -1;
            if (a.status < 0) return a;
            continue;
        }
        a.lines.emplace_back(line);
    }
    return a;
}

LookupAnswer address_server_lookup(std::string_view server, int limit, std::string_view query) {
    if (server.empty() || server.size() > 255) return {};
    const LookupServer s = parse_lookup_server(server);
    if (s.host.empty() || s.port == 0) return {};
    // The request is one line of text: a line end or a NUL (which would cut
    // the query short) in the query is refused.
    if (query.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return {};
    // The view need not end in a NUL, so "%s" gets a copy, which lives until the call is done.
    const std::string request = str_format("%d %s", limit, std::string(query).c_str());
    if (request.size() > request_max) return {};
    trace(str_format("Performing address check.\n host=%s, port=%d\n", s.host.c_str(), s.port));
    const LookupConnect& connect = ov_state<LookupConnectState>().connect;
    std::unique_ptr<NetConn> conn =
        connect ? connect(s.host, s.port, timeout_ms) : NetConn::open(s.host, s.port, timeout_ms);
    if (!conn || !conn->is_open()) {
        trace("  address server connection failed!\n");
        return {};
    }
    trace("  Sending lookup string = " + request + "\n");
    if (!conn->write_all(request + "\r\n")) {
        trace("  error sending lookup string!\n    " + conn->error().detail + "\n");
        return {};
    }
    std::string bytes;
    // Each read asks for no more than what is left below the cap. An empty chunk ends the loop
    // whatever its cause, and what has arrived by then is parsed.
    while (bytes.size() < answer_max) {
        const std::string chunk = conn->read_some(std::min<size_t>(16384, answer_max - bytes.size()));
        if (chunk.empty()) break;
        bytes += chunk;
    }
    trace("  lookup returned:\n\n");
    LookupAnswer a = parse_lookup_answer(bytes);
    if (a.status >= 0) trace(str_format("  exit status: %d\n", a.status));
    for (const std::string& l : a.lines) trace("   addr: " + l + "\n\n");
    trace("lookup completed.\n");
    return a;
}
