// The dial and login exchange over a pseudo-terminal whose far side is a
// modem that answers arbitrary bytes, under a login script read from
// arbitrary profile lines.
//
// Input: a byte of settings (1: a phone number, so the modem is dialled; 2:
// a shell prompt to wait for; 4: an Expect that times out goes on; 8: the
// user sends "quit" when the prompt does not come; 16 and 32: the redials),
// the script's lines (one per line end) up to the first 0xff, the answer to
// every hidden Prompt up to the next 0xff (the others are answered "open"),
// then the modem's replies divided by 0xfe: the modem sends the next one
// each time it has read something.  A second of the settings lasts a
// millisecond here.
//
// Checked: what the modem reads is what the script says, in its order and
// never more: "ATZ", the dialling, each Send's text and each Prompt's
// answer (with their carriage returns), the line end that asks for the
// shell prompt and "quit", where each may be cut short by a failure and
// then followed by the hang-up; the exchange ends within its time-outs;
// the text of a hidden statement (and the answer to a hidden Prompt) never
// stands in the login log.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "custom/serial_link.h"
#include "fuzz_engine.h"
#include "fuzz_scratch.h"

namespace {

// The modem: reads what the link writes and answers with the next reply.
struct Modem {
    int master = -1;
    std::vector<std::string> replies;
    std::string heard;
    std::atomic<bool> stop{false};
    std::thread thread;

    void run() {
        size_t next = 0;
        char buf[4096];
        while (!stop.load()) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 1) <= 0) continue;
            const ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) {
                // The line side is closed for now.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            heard.append(buf, static_cast<size_t>(n));
            if (next < replies.size()) {
                const std::string& r = replies[next++];
                (void)!write(master, r.data(), r.size());
            }
        }
    }
};

// Takes `piece` off the front of `rest`; false when `rest` does not begin
// with it.  A `rest` that is a beginning of `piece` was cut short: it is
// taken whole, `cut` is set.
bool take(std::string_view& rest, std::string_view piece, bool& cut) {
    if (rest.starts_with(piece)) {
        rest.remove_prefix(piece.size());
        return true;
    }
    if (piece.starts_with(rest)) {
        rest = {};
        cut = true;
        return true;
    }
    return false;
}

// Whether `heard` is the sends in order, each possibly cut short, then
// nothing or (when the modem was dialled) a beginning of the hang-up.
bool as_scripted(std::string_view heard, const std::vector<std::string>& sends,
                 const std::string& dial, int dials, bool modem) {
    const std::string hangup = "+++ATH0\r";
    auto ends_here = [&](std::string_view rest) {
        return rest.empty() || (modem && std::string_view(hangup).starts_with(rest));
    };
    std::string_view rest = heard;
    bool cut = false;
    if (modem) {
        if (ends_here(rest)) return true;
        if (!take(rest, "ATZ\r", cut)) return false;
        if (cut) return true;
        for (int i = 0; i < dials && rest.starts_with(dial); ++i) rest.remove_prefix(dial.size());
        if (!rest.empty() && std::string_view(dial).starts_with(rest)) return true;
    }
    for (const std::string& s : sends) {
        if (ends_here(rest)) return true;
        if (!take(rest, s, cut)) return false;
        if (cut) return true;
    }
    return ends_here(rest);
}

// What a Prompt that is not hidden is answered: no checkable secret.
const std::string open_answer = "open";

bool checkable_secret(std::string_view s) {
    // Letters that no part of the log's own framing (the marks, the
    // escapes of control bytes, the asterisks) is made of.
    if (s.size() < 2) return false;
    for (const char c : s)
        if (!((c >= 'g' && c <= 'w') || (c >= 'G' && c <= 'W'))) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_scratch::start("ov-login");
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 2048) return 0;
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const unsigned flags = static_cast<unsigned char>(in[0]);
    in.remove_prefix(1);
    const size_t cut1 = in.find('\xff');
    const std::string_view lines = in.substr(0, cut1);
    std::string_view rest = cut1 == std::string_view::npos ? "" : in.substr(cut1 + 1);
    const size_t cut2 = rest.find('\xff');
    const std::string answer(rest.substr(0, cut2));
    rest = cut2 == std::string_view::npos ? "" : rest.substr(cut2 + 1);

    SerialSettings cfg;
    cfg.second_ms = 1;
    cfg.port_settings = "38400,n,8,1";
    cfg.phone = flags & 1 ? "5551234" : "";
    cfg.host_prompt = flags & 2 ? "$ " : "";
    cfg.dial_retries = static_cast<int>((flags >> 4) & 3);
    cfg.redial_delay_s = 1;
    cfg.dial_timeout_s = 5;
    cfg.io_timeout_s = 5;
    cfg.script_timeout_s = 5;
    cfg.log_exchange = true;
    cfg.home = fuzz_scratch::dir();
    for (size_t pos = 0; pos < lines.size() && cfg.script.size() < 32;) {
        const size_t nl = std::min(lines.find('\n', pos), lines.size());
        if (std::optional<ScriptStatement> st = parse_script_line(lines.substr(pos, nl - pos)))
            cfg.script.push_back(*st);
        pos = nl + 1;
    }
    std::vector<std::string> sends;
    std::vector<std::string> secrets;
    long budget_ms = 0;
    for (const ScriptStatement& st : cfg.script) {
        // A text that reads as the dialling would make the order ambiguous.
        if (st.text.find("AT") != std::string::npos) return 0;
        if (st.hide) secrets.push_back(st.text);
        switch (st.action) {
            case ScriptStatement::send:
                sends.push_back(st.text + (st.cr ? "\r" : ""));
                budget_ms += cfg.io_timeout_s;
                break;
            case ScriptStatement::prompt:
                sends.push_back((st.hide ? answer : open_answer) + (st.cr ? "\r" : ""));
                budget_ms += cfg.io_timeout_s;
                break;
            case ScriptStatement::expect:
                budget_ms += cfg.script_timeout_s;
                break;
            case ScriptStatement::pause: {
                const long n = st.text.empty() ? 1 : std::strtol(st.text.c_str(), nullptr, 10);
                if (n > 50) return 0;  // a long pause is the script's own
                budget_ms += n > 0 ? n : 0;
                break;
            }
            default:
                break;
        }
    }
    if (answer.find("AT") != std::string::npos) return 0;
    // The answer to a hidden Prompt is secret from when it is given: what
    // came before with the same text (a statement's text, what the modem
    // said) could not have been known as one.
    bool answer_secret = rest.find(answer) == std::string_view::npos;
    for (const ScriptStatement& st : cfg.script)
        answer_secret = answer_secret && st.text.find(answer) == std::string::npos;
    if (answer_secret)
        for (const ScriptStatement& st : cfg.script)
            if (st.action == ScriptStatement::prompt && st.hide) secrets.push_back(answer);
    sends.push_back("\r");
    sends.push_back("quit\r");
    budget_ms += 4 * cfg.script_timeout_s + 2 * cfg.io_timeout_s +
                 (cfg.dial_retries + 2) * (cfg.dial_timeout_s + cfg.redial_delay_s) + 8;

    Modem modem;
    for (size_t pos = 0; pos <= rest.size() && modem.replies.size() < 64;) {
        const size_t cut = std::min(rest.find('\xfe', pos), rest.size());
        modem.replies.emplace_back(rest.substr(pos, cut - pos));
        pos = cut + 1;
    }
    modem.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (modem.master < 0 || grantpt(modem.master) != 0 || unlockpt(modem.master) != 0) std::abort();
    cfg.device = ptsname(modem.master);

    SerialDialogs& d = serial_dialogs();
    d.prompt = [&](const ScriptStatement& st) {
        return std::optional<std::string>(st.hide ? answer : open_answer);
    };
    d.expect_timeout = [&](int, const std::string&) { return (flags & 4) != 0; };
    d.send_quit = [&](const std::string&) { return (flags & 8) != 0; };

    modem.thread = std::thread([&] { modem.run(); });
    const auto began = std::chrono::steady_clock::now();
    (void)serial_login(cfg);
    serial_hangup();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - began)
                          .count();
    // Let the modem read what the hang-up wrote.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    modem.stop = true;
    modem.thread.join();
    close(modem.master);

    if (!as_scripted(modem.heard, sends, "ATDT" + cfg.phone + "\r", cfg.dial_retries + 1,
                     !cfg.phone.empty()))
        __builtin_trap();
    // Within the time-outs; the rest is the machine's own slowness.
    if (took > budget_ms + 3000) __builtin_trap();

    std::ifstream log(fuzz_scratch::path("login.log"), std::ios::binary);
    std::stringstream text;
    text << log.rdbuf();
    for (const std::string& s : secrets)
        if (checkable_secret(s) && text.str().find(s) != std::string::npos) __builtin_trap();
    fuzz_scratch::clear();
    return 0;
}
