// The directory lookup of one address against a service that answers
// arbitrary bytes, with a user who types arbitrary keys at its questions.
//
// Input: a byte of settings (1: lookup_sep is "|"; 2: address_cache is
// "all"), the address typed up to the first 0xff, the service's answer up
// to the next 0xff (every connection gets the same answer), then the keys.
// Each connection is one end of a socket pair; the service's end has the
// answer queued and keeps what the client wrote.
//
// Checked: each connection carries exactly one request line, "-1 " and the
// query (the address without its leading blanks for the first), and a
// query that a NUL would cut short is not sent at all; a rejected
// address (status 3) stops the check; for the answers that ask nothing (no
// status line, status 1, 5 with no lines, an unknown status, 0 with no
// lines) the address stays as typed, as an independent reading of the
// status gives it; when neither the address nor the keys name a program or
// a file, no recipient made of the answer does; and what is added is in
// proportion to what came in.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_engine.h"
#include "fuzz_keys.h"
#include "general/engine_record.h"
#include "msgs/addr/addr_cache.h"
#include "msgs/addr/addrs.h"
#include "msgs/addr/dirserv.h"
#include "msgs/addr/lookup_client.h"
#include "platform/sockets/net_conn.h"
#include "shell/engine_state.h"
#include "term/line_input.h"
#include "term/term_front_end.h"
#include "shell/option_list.h"
#include "shell/var_assign.h"

namespace {

using fuzz_keys::Keys;

std::string answer;
uint32_t start_flags = 0;
std::vector<int> peers;  // the service's ends, one per connection

std::unique_ptr<NetConn> connect_service(const std::string&, int, int timeout_ms) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) std::abort();
    (void)shutdown(pair[1], SHUT_WR);
    peers.push_back(pair[1]);
    StreamHooks hooks;
    hooks.pending = answer;
    return NetConn::adopt_stream(pair[0], timeout_ms, std::move(hooks));
}

std::string received_by(int fd) {
    std::string out;
    char buf[4096];
    for (;;) {
        const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

// The status as the service's first line gives it; -1 for none.
int status_of(std::string_view a) {
    size_t i = 0;
    long n = 0;
    while (i < a.size() && a[i] >= '0' && a[i] <= '9' && n <= 1000000) n = n * 10 + (a[i++] - '0');
    if (i == 0 || n > 1000000) return -1;
    return static_cast<int>(n);
}

size_t lines_after_status(std::string_view a) {
    const size_t nl = a.find('\n');
    if (nl == std::string_view::npos || nl + 1 == a.size()) return 0;
    return 1;  // at least one
}

bool names_file(std::string_view text) {
    return text.find_first_of("|/+~:") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    if (set_var("address_book", "=", "dir.invalid") != 0) std::abort();
    start_flags = ov_engine().engine_flags;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const unsigned settings = static_cast<unsigned char>(in[0]);
    in.remove_prefix(1);
    const size_t cut1 = in.find('\xff');
    const std::string_view entry = in.substr(0, cut1);
    std::string_view rest = cut1 == std::string_view::npos ? "" : in.substr(cut1 + 1);
    const size_t cut2 = rest.find('\xff');
    answer = std::string(rest.substr(0, cut2));
    const std::string_view typed = cut2 == std::string_view::npos ? "" : rest.substr(cut2 + 1);
    if (entry.find_first_of("\r\n") != std::string_view::npos || entry.size() > 200) return 0;

    // The variables and the cache of one input do not reach the next.
    for (const char* name : {"lookup_sep", "address_cache"})
        (void)unset_var(OptionListId::set_options, name);
    addr_cache_clear();
    ov_engine().engine_flags = start_flags;
    if (settings & 1 && set_var("lookup_sep", "=", "|") != 0) __builtin_trap();
    if (settings & 2 && set_var("address_cache", "=", "all") != 0) __builtin_trap();
    (void)lookup_set_connect(connect_service);
    Keys term;
    term.keys = typed;
    (void)line_input_set_terminal(&term);
    (void)term_front_end_install();

    std::string out;
    const bool ok = dirserv_lookup(out, entry);

    (void)line_input_set_terminal(nullptr);
    (void)lookup_set_connect({});
    std::vector<std::string> requests;
    for (const int fd : peers) {
        requests.push_back(received_by(fd));
        close(fd);
    }
    peers.clear();

    const size_t skip = entry.find_first_not_of(" \t");
    const std::string_view query = skip == std::string_view::npos ? "" : entry.substr(skip);
    for (size_t i = 0; i < requests.size(); ++i) {
        const std::string& r = requests[i];
        if (r.size() < 5 || !r.starts_with("-1 ") || !r.ends_with("\r\n")) __builtin_trap();
        if (r.find_first_of("\r\n") != r.size() - 2) __builtin_trap();
        if (r.find('\0') != std::string::npos) __builtin_trap();
        if (i == 0 && std::string_view(r).substr(3, r.size() - 5) != query) __builtin_trap();
    }
    // Every retry is one more question answered by a line of keys.
    if (requests.size() > term.position + 1) __builtin_trap();

    const int status = status_of(answer);
    if (!query.empty() && query.size() + 3 <= 255 && query.find('\0') == std::string_view::npos) {
        if (requests.empty()) __builtin_trap();
        if (status == 3 && ok) __builtin_trap();
        const bool nothing_asked = status < 0 || status == 1 || status > 5 ||
                                   ((status == 0 || status == 5) && !lines_after_status(answer));
        if (nothing_asked) {
            std::string want;
            (void)append_address(want, entry);
            if (!ok || out != want) __builtin_trap();
        }
    }
    if (!names_file(entry) && !names_file(typed)) {
        for (const AddressEntry& e : address_entries(out, false)) {
            const size_t start = e.address.find_first_not_of(" \t");
            if (start != std::string::npos &&
                std::string_view("|/+~:").find(e.address[start]) != std::string_view::npos)
                __builtin_trap();
        }
    }
    if (out.size() > 4 * (entry.size() + answer.size() + typed.size()) + 16) __builtin_trap();
    return 0;
}
