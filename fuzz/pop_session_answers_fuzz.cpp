// The answers of a POP3 server to STAT, LIST and UIDL, each an arbitrary
// text: the input is the STAT text, the LIST lines and the UIDL lines,
// divided by the two bytes FF FE (lines by LF).  Each command runs on a
// session of its own that reads the server's bytes from a script.  What
// the client makes of an answer agrees with an independent reading of the
// grammar: STAT "count size" (more may follow), LIST lines "number size"
// (more words may follow), UIDL lines "number uid" with a uid of 1 to 70
// printable characters; numbers from 1 (a count from 0) up to pop_count_max,
// and any line out of form makes the whole answer fail.
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "custom/pop_answers.h"
#include "custom/pop_client.h"
#include "fuzz_engine.h"
#include "platform/sockets/net_conn.h"

namespace {

// A session whose server says `script`, then nothing more; the server's
// end stays open (what the client writes goes there) until the session
// goes.
struct Session {
    std::unique_ptr<PopConnection> c = std::make_unique<PopConnection>();
    int peer = -1;
    explicit Session(const std::string& script) {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) std::abort();
        (void)shutdown(pair[1], SHUT_WR);
        peer = pair[1];
        StreamHooks hooks;
        hooks.pending = script;
        c->conn = NetConn::adopt_stream(pair[0], 1000, std::move(hooks));
        c->host = "fuzz.invalid";
        c->server_kind = pop_kind_pop3;
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        c.reset();
        close(peer);
    }
};

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> out;
    for (size_t pos = 0; pos < text.size();) {
        const size_t nl = std::min(text.find('\n', pos), text.size());
        out.emplace_back(text.substr(pos, nl - pos));
        pos = nl + 1;
    }
    return out;
}

std::string listing(const std::vector<std::string>& lines) {
    std::string out = "+OK\r\n";
    for (const std::string& l : lines) out += (l.starts_with('.') ? "." : "") + l + "\r\n";
    return out + ".\r\n";
}

// A run of decimal digits at the start of `s`, taken off: nothing when
// there is none or it has more digits than can be judged here.
std::optional<int64_t> number(std::string_view& s) {
    size_t i = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == 0 || i > 18) return std::nullopt;
    const int64_t v = std::stoll(std::string(s.substr(0, i)));
    s.remove_prefix(i);
    return v;
}

// Whether the text holds a run of more than 18 digits: left unjudged.
bool long_number(std::string_view s) {
    size_t run = 0;
    for (char c : s) {
        run = c >= '0' && c <= '9' ? run + 1 : 0;
        if (run > 18) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    if (in.find('\r') != std::string_view::npos || long_number(in)) return 0;
    std::vector<std::string_view> parts;
    for (size_t pos = 0; pos <= in.size() && parts.size() < 3;) {
        const size_t cut = std::min(in.find("\xff\xfe", pos), in.size());
        parts.push_back(in.substr(pos, cut - pos));
        pos = cut + 2;
    }
    parts.resize(3);

    // STAT: one line.
    if (parts[0].find('\n') == std::string_view::npos) {
        Session ses("+OK " + std::string(parts[0]) + "\r\n");
        MailValue<PopStat> stat = pop_stat(*ses.c);
        const std::optional<PopStat> got =
            stat.ok() ? std::optional<PopStat>(stat.value()) : std::nullopt;
        std::optional<PopStat> want;
        std::string_view s = parts[0];
        while (!s.empty() && s[0] == ' ') s.remove_prefix(1);  // the blank after "+OK"
        const std::optional<int64_t> count = number(s);
        if (count && *count <= pop_count_max && s.starts_with(' ')) {
            s.remove_prefix(1);
            if (const std::optional<int64_t> bytes = number(s))
                want = PopStat{static_cast<int>(*count), *bytes};
        }
        // A text with more blanks in front is the server's to mean.
        if (!parts[0].starts_with(' ') &&
            (got.has_value() != want.has_value() ||
             (got && (got->count != want->count || got->size != want->size))))
            std::abort();
    }

    // LIST of every message.
    {
        const std::vector<std::string> lines = lines_of(parts[1]);
        Session ses(listing(lines));
        MailValue<std::vector<PopListEntry>> listed = pop_list(*ses.c);
        const auto got = listed.ok() ? std::optional(std::move(listed.value())) : std::nullopt;
        std::optional<std::vector<PopListEntry>> want = std::vector<PopListEntry>{};
        for (std::string_view l : lines) {
            const std::optional<int64_t> n = number(l);
            if (!n || *n < 1 || *n > pop_count_max || !l.starts_with(' ')) {
                want.reset();
                break;
            }
            l.remove_prefix(1);
            const std::optional<int64_t> bytes = number(l);
            if (!bytes || (!l.empty() && l[0] != ' ')) {
                want.reset();
                break;
            }
            want->push_back(PopListEntry{static_cast<int>(*n), *bytes});
        }
        if (got.has_value() != want.has_value()) std::abort();
        if (got) {
            if (got->size() != want->size()) std::abort();
            for (size_t i = 0; i < got->size(); ++i)
                if ((*got)[i].number != (*want)[i].number || (*got)[i].size != (*want)[i].size)
                    std::abort();
        }
    }

    // UIDL.
    {
        const std::vector<std::string> lines = lines_of(parts[2]);
        Session ses(listing(lines));
        MailValue<std::vector<PopUid>> listed = pop_uidl(*ses.c);
        // The server said +OK: no answer to it reads as a refusal.
        if (listed.code() == MailCode::refused) std::abort();
        const auto got = listed.ok() ? std::optional(std::move(listed.value())) : std::nullopt;
        std::optional<std::vector<PopUid>> want = std::vector<PopUid>{};
        for (std::string_view l : lines) {
            const std::optional<int64_t> n = number(l);
            bool good = n && *n >= 1 && *n <= pop_count_max && l.starts_with(' ');
            if (good) l.remove_prefix(1);
            good = good && !l.empty() && l.size() <= 70;
            for (char ch : l) good = good && ch > ' ' && ch < 0x7f;
            if (!good) {
                want.reset();
                break;
            }
            want->push_back(PopUid{static_cast<int>(*n), std::string(l)});
        }
        if (got.has_value() != want.has_value()) std::abort();
        if (got) {
            if (got->size() != want->size()) std::abort();
            for (size_t i = 0; i < got->size(); ++i)
                if ((*got)[i].number != (*want)[i].number || (*got)[i].uid != (*want)[i].uid)
                    std::abort();
        }
    }
    return 0;
}
