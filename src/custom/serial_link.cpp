#include "custom/serial_link.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "custom/pop_client.h"
#include "general/callback.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "platform/profile/profile.h"
#include "platform/serial/serial_line.h"
#include "shell/cmdline.h"
#include "shell/front_end.h"

namespace {

struct SerialLinkState {
    SerialLine line;
    SerialSettings settings;
    bool carrier = false;
    bool busy = false;
    SerialDialogs dialogs;
    // What the traffic shows as asterisks: the hidden statements' texts
    // and the Prompt answers of the login under way or last run.
    std::vector<std::string> secrets;
    bool in_login = false;
    bool cancelled = false;  // hung up while the login ran
};

SerialLinkState& link() {
    return ov_state<SerialLinkState>();
}

// The profiles the settings are read from: the user's own, then orvex.ini.
std::vector<std::string> profiles() {
    std::vector<std::string> out;
    if (std::optional<std::string> user = profile_user_path()) out.push_back(*user);
    out.push_back(profile_path("orvex.ini"));
    return out;
}

std::string setting(std::string_view section, std::string_view key) {
    for (const std::string& p : profiles())
        if (std::optional<std::string> v = profile_read(p, section, key); v && !v->empty())
            return *v;
    return {};
}

int number(std::string_view section, std::string_view key, int dflt) {
    const std::string v = setting(section, key);
    if (v.empty()) return dflt;
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    return end == v.c_str() || n < 0 || n > 100000 ? dflt : static_cast<int>(n);
}

int index_of(std::string_view value, std::initializer_list<const char*> names, int dflt) {
    int i = 0;
    for (const char* n : names) {
        if (value.size() == std::strlen(n) && strncasecmp(value.data(), n, value.size()) == 0)
            return i;
        ++i;
    }
    // The index itself is accepted too.
    if (!value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos)
        return std::atoi(std::string(value).c_str());
    return dflt;
}

void unset_connected() {
    (void)cmd_line("unset connected", nullptr);
}

std::string masked(std::string_view bytes) {
    std::string text(bytes);
    for (const std::string& secret : link().secrets)
        for (std::size_t at = text.find(secret); at != std::string::npos;
             at = text.find(secret, at + 8))
            text.replace(at, secret.size(), "********");
    return text;
}

void tell_traffic(bool sent, std::string_view bytes) {
    if (const auto& f = link().dialogs.traffic; f && !bytes.empty()) f(sent, masked(bytes));
}

void keep_secret(LoginLog& log, const std::string& text) {
    if (text.empty()) return;
    log.secret(text);
    link().secrets.push_back(text);
}

// The user's way out of a dial or login under way: unsetting connected
// (the "Connecting ..." box runs it) hangs up, and the wait that was
// running ends with the line gone.
int connected_changed(void* data, callback_event* event) {
    (void)data;
    SerialLinkState& s = link();
    if (event->event == 2 && s.in_login && s.line.is_open()) serial_hangup();
    return 0;
}

// The time of one login: the callback on connected, the flags, and the
// "Connecting ..." box when one is up, whatever way the login ends.
class LoginScope {
public:
    LoginScope() {
        SerialLinkState& s = link();
        s.in_login = true;
        s.cancelled = false;
        record_ = add_callback("connected", CB_VARIABLE, connected_changed, nullptr);
    }
    ~LoginScope() {
        remove_callback(record_);
        link().in_login = false;
        box(false);
    }
    LoginScope(const LoginScope&) = delete;
    LoginScope& operator=(const LoginScope&) = delete;
    void box(bool up) {
        if (up == box_) return;
        box_ = up;
        if (const auto& f = link().dialogs.connecting) f(up);
    }

private:
    callback_record* record_ = nullptr;
    bool box_ = false;
};

void lost_carrier() {
    SerialLinkState& s = link();
    if (!s.carrier) return;
    serial_hangup();
    error_message(MSG_ERROR, "No Carrier!");
    unset_connected();
}

// A pause of the line (the redial delay, a Pause statement of up to a day,
// the modem's guard times) sleeps in slices of at most 100 ms with the
// front end's blocking hook between them.
void sleep_ms(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left, 100)));
        gui_blocking_hook();
    }
}

// Reads (and logs) what the line says for `ms`.
void serve(int ms, LoginLog* log) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        end - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) return;
        std::string got = link().line.read_some(static_cast<int>(left));
        if (got.empty() && link().line.lost()) return;
        if (log) log->received(got);
    }
}

bool send_text(std::string_view text, bool cr, LoginLog* log) {
    std::string out(text);
    if (cr) out += '\r';
    if (log) log->sent(out);
    return link().line.write_all(out, link().settings.io_timeout_s * link().settings.second_ms);
}

// The seconds of a Pause statement: its number (none: 1), at most a day.
int pause_seconds(const std::string& text) {
    if (text.empty()) return 1;
    const long n = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp(n, 0L, 86400L));
}

int fail_login(const char* message) {
    // A login the user cancelled says nothing more.
    if (!link().cancelled) {
        serial_hangup();
        error_message(MSG_ERROR, "%s", message);
    }
    unset_connected();
    return -1;
}

// Host and port of a service's Environment key ("host" or "host:port"),
// from the profiles, else the process environment.
std::optional<HostPort> service_address(const char* key, int default_port) {
    std::string value = setting("Environment", key);
    if (value.empty())
        if (const char* env = std::getenv(key)) value = env;
    if (value.empty()) return std::nullopt;
    HostPort hp = split_host_port(value);
    if (hp.host.empty()) return std::nullopt;
    if (hp.port == 0) hp.port = default_port;
    return hp;
}

bool plain_host(std::string_view host) {
    if (host.empty() || host.size() > 255) return false;
    for (char ch : host)
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' || ch == ':'))
            return false;
    return true;
}

std::unique_ptr<NetConn> hop(const char* key, int default_port, int timeout_ms) {
    SerialLinkState& s = link();
    // The first session dials; a line that just went stays down.
    const bool was_up = s.carrier;
    if (!serial_check_carrier() && (was_up || serial_dial_login() != 0)) return nullptr;
    std::optional<HostPort> where = service_address(key, default_port);
    // The host goes into a command line on the shell account: only a name
    // or an address.
    if (!where || !plain_host(where->host) || !s.line.is_open()) return nullptr;
    // The telnet client's banner ends with "Escape character is ...";
    // its line end is the last thing before the service speaks.
    const int wait = s.settings.script_timeout_s * s.settings.second_ms;
    const std::string command = "telnet " + where->host + " " + std::to_string(where->port) + "\r";
    const bool ok = serial_get_prompt() == 1 && (s.line.flush_input(), true) &&
                    s.line.write_all(command, s.settings.io_timeout_s * s.settings.second_ms) &&
                    serial_wait_for(s.line, "Escape", wait) && serial_wait_for(s.line, "\n", wait);
    if (!ok) {
        // A line that went on the way is told as such.
        (void)serial_check_carrier();
        return nullptr;
    }
    const int fd = ::dup(s.line.fd());
    if (fd < 0) return nullptr;
    auto echo = std::make_shared<EchoFilter>();
    StreamHooks hooks;
    hooks.sent = [echo](std::string_view bytes) { echo->sent(bytes); };
    hooks.received = [echo](std::string& bytes) { echo->filter(bytes); };
    hooks.lost = [] { lost_carrier(); };
    hooks.pending = s.line.take_unread();
    return NetConn::adopt_stream(fd, timeout_ms, std::move(hooks));
}

}  // namespace

std::optional<ScriptStatement> parse_script_line(std::string_view v) {
    // The words are known by their places alone: a text to send or expect
    // may hold "Send", "HideOn" or "CROn" itself.
    ScriptStatement st;
    auto next_word = [&v] {
        while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
        const std::string_view w = v.substr(0, v.find(' '));
        v.remove_prefix(w.size());
        return w;
    };
    std::string_view w = next_word();
    if (w == "HideOn" || w == "HideOff") {
        st.hide = w == "HideOn";
        w = next_word();
    }
    struct Word {
        const char* name;
        int action;
    };
    static constexpr Word words[] = {{"Send", ScriptStatement::send},
                                     {"Expect", ScriptStatement::expect},
                                     {"Prompt", ScriptStatement::prompt},
                                     {"Pause", ScriptStatement::pause}};
    for (const Word& x : words)
        if (w == x.name) st.action = x.action;
    if (st.action == ScriptStatement::none) return std::nullopt;
    if (!v.empty()) v.remove_prefix(1);  // the blank after the action
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    // The text runs to the blank before the closing CROn or CROff.
    for (const std::string_view end : {std::string_view("CROn"), std::string_view("CROff")}) {
        if (!v.ends_with(end) || (v.size() > end.size() && v[v.size() - end.size() - 1] != ' '))
            continue;
        st.cr = end == "CROn";
        st.text = std::string(v.substr(0, v.size() > end.size() ? v.size() - end.size() - 1 : 0));
        break;
    }
    return st;
}

SerialSettings serial_settings_load() {
    SerialSettings s;
    const char* modem = "Modem Settings";
    s.device = setting(modem, "Device");
    if (s.device.empty())
        s.device = "/dev/ttyS" + std::to_string(index_of(setting(modem, "Port"),
                                                         {"COM1", "COM2", "COM3", "COM4"}, 0));
    s.port_settings = serial_settings_text(
        index_of(setting(modem, "Baud"),
                 {"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400",
                  "56000", "128000"},
                 4),
        index_of(setting(modem, "Parity"), {"None", "Even", "Odd", "Mark", "Space"}, 0),
        index_of(setting(modem, "DataBits"), {"8", "7", "6", "5", "4"}, 0),
        index_of(setting(modem, "StopBits"), {"1", "1.5", "2"}, 0));
    s.handshaking =
        index_of(setting(modem, "Handshaking"), {"None", "XOn/XOff", "CTS/RTS", "Both"}, 0);
    s.terminal = index_of(setting(modem, "TerminalEmulation"),
                          {"Disabled", "TTY", "ANSI", "VT52", "VT100"}, 1) != 0;
    s.phone = setting(modem, "PhoneNumber");
    s.dial_retries = number(modem, "DialRetries", 0);
    s.redial_delay_s = number(modem, "RedialDelaySeconds", 0);
    s.dial_timeout_s = number(modem, "TimeoutSeconds", 60);
    s.io_timeout_s = number(modem, "IOTimeoutSeconds", 60);
    const char* script = "Script Settings";
    s.log_exchange = index_of(setting(script, "LogScriptExchange"), {"Off", "On"}, 0) == 1;
    s.script_timeout_s = number(script, "TimeoutSeconds", 30);
    s.host_prompt = setting(script, "HostPrompt");
    s.home = setting("Environment", "HOME");
    if (s.home.empty())
        if (const char* h = std::getenv("HOME")) s.home = h;
    // Line1, Line2 ...; a gap is passed over, ten missing in a row end it.
    for (int n = 1, missing = 0; missing < 10; ++n) {
        const std::string v = setting("Login Script", "Line" + std::to_string(n));
        if (v.empty()) {
            ++missing;
            continue;
        }
        missing = 0;
        if (std::optional<ScriptStatement> st = parse_script_line(v)) s.script.push_back(*st);
    }
    return s;
}

SerialDialogs& serial_dialogs() {
    return link().dialogs;
}

bool serial_link_enabled() {
    const char* mode = std::getenv("CONNECTMODE");
    return mode && strcasecmp(mode, "serial") == 0;
}

bool serial_link_busy() {
    return link().busy;
}

bool serial_carrier() {
    return link().carrier;
}

int serial_dial_login() {
    return serial_login(serial_settings_load());
}

int serial_login(SerialSettings settings) {
    SerialLinkState& s = link();
    s.settings = std::move(settings);
    const SerialSettings& cfg = s.settings;
    LoginLog log;
    LoginLog* logp = nullptr;
    if (cfg.log_exchange && !cfg.home.empty() && log.open(cfg.home + "/login.log")) logp = &log;
    s.secrets.clear();
    for (const ScriptStatement& st : cfg.script)
        if (st.hide) keep_secret(log, st.text);
    LoginScope scope;
    if (!s.line.open(cfg.device, cfg.port_settings, cfg.handshaking)) {
        error_message(MSG_ERROR, "Open Comm Port Failed!");
        unset_connected();
        return -1;
    }
    s.line.set_tap(tell_traffic);
    serial_terminal_show();
    const int script_ms = cfg.script_timeout_s * cfg.second_ms;
    if (!cfg.phone.empty()) {
        scope.box(true);
        if (modem_command(s.line, "ATZ", script_ms, nullptr, logp) != ModemResult::ok)
            return fail_login("Modem Not Connected!");
        bool up = false;
        for (int attempt = 0; attempt <= cfg.dial_retries && !up && !s.cancelled; ++attempt) {
            if (attempt > 0) sleep_ms(cfg.redial_delay_s * cfg.second_ms);
            up = !s.cancelled &&
                 modem_command(s.line, "ATDT" + cfg.phone, cfg.dial_timeout_s * cfg.second_ms,
                               nullptr, logp) == ModemResult::connect;
        }
        if (!up) return fail_login("Comm Dial Attempt Failed!");
        scope.box(false);
    }
    for (const ScriptStatement& st : cfg.script) {
        if (s.cancelled) return fail_login("Login Attempt Failed!");
        switch (st.action) {
            case ScriptStatement::send:
                s.line.flush_input();
                if (!send_text(st.text, st.cr, logp)) return fail_login("Login Attempt Failed!");
                break;
            case ScriptStatement::expect:
                if (!serial_wait_for(s.line, st.text + (st.cr ? "\r" : ""), script_ms, logp)) {
                    const bool go_on =
                        !s.line.lost() && (!s.dialogs.expect_timeout ||
                                           s.dialogs.expect_timeout(cfg.script_timeout_s, st.text));
                    if (!go_on) return fail_login("Login Attempt Failed!");
                }
                break;
            case ScriptStatement::prompt:
                if (s.dialogs.prompt) {
                    if (std::optional<std::string> answer = s.dialogs.prompt(st)) {
                        // What the user typed is as secret as a hidden
                        // statement, hidden or not.
                        keep_secret(log, *answer);
                        if (!send_text(*answer, st.cr, logp))
                            return fail_login("Login Attempt Failed!");
                    }
                }
                break;
            case ScriptStatement::pause:
                sleep_ms(pause_seconds(st.text) * cfg.second_ms);
                break;
            default:
                break;
        }
    }
    if (cfg.script.empty())
        error_message(MSG_WARNING,
                      "A Login Script has not been found!\nPlease login manually "
                      "through your terminal window.");
    if (s.cancelled) return fail_login("Login Attempt Failed!");
    s.carrier = true;
    if (serial_get_prompt() != 1) return fail_login("Login Attempt Failed!");
    return 0;
}

int serial_get_prompt() {
    SerialLinkState& s = link();
    if (!s.carrier) return 0;
    const int ms = s.settings.script_timeout_s * s.settings.second_ms;
    s.line.flush_input();
    if (!send_text("", true, nullptr)) return 0;
    if (s.settings.host_prompt.empty()) {
        serve(ms, nullptr);
        return 1;
    }
    if (serial_wait_for(s.line, s.settings.host_prompt, ms)) return 1;
    if (s.line.lost() || !s.dialogs.send_quit || !s.dialogs.send_quit(s.settings.host_prompt))
        return 0;
    if (!send_text("quit", true, nullptr)) return 0;
    s.line.flush_input();
    if (serial_wait_for(s.line, s.settings.host_prompt, ms)) return 1;
    error_message(MSG_ERROR, "Still unable to obtain shell prompt: \"%s\".",
                  s.settings.host_prompt.c_str());
    return 0;
}

std::unique_ptr<NetConn> serial_open_pop(int timeout_ms) {
    return hop("MAILHOST", 110, timeout_ms);
}

std::unique_ptr<NetConn> serial_open_opop(int timeout_ms) {
    return hop("OYNCHOST", 15232, timeout_ms);
}

std::unique_ptr<NetConn> serial_open_smtp(int timeout_ms) {
    return hop("SMTPHOST", 25, timeout_ms);
}

std::unique_ptr<NetConn> serial_open_lookup(int timeout_ms) {
    return hop("ADDRESS_BOOK", 389, timeout_ms);
}

bool serial_check_carrier() {
    SerialLinkState& s = link();
    if (s.carrier && !s.line.carrier()) lost_carrier();
    return s.carrier;
}

void serial_hangup() {
    SerialLinkState& s = link();
    if (s.line.is_open()) {
        if (!s.settings.phone.empty() && !s.line.lost()) {
            // The modem's escape wants a second of silence either side.
            const int second = s.settings.second_ms;
            sleep_ms(second);
            (void)s.line.write_all("+++", second);
            sleep_ms(second);
            // A modem that does not take the hang-up may keep the line (and
            // its charges) up: the user is told.
            if (modem_command(s.line, "ATH0", 2 * second) != ModemResult::ok)
                error_message(MSG_ERROR, "Unable to disconnect modem!");
            s.line.drop_dtr();
        }
        s.line.close();
    }
    s.carrier = false;
    if (s.in_login) s.cancelled = true;
    if (const auto& f = s.dialogs.connecting) f(false);
    serial_terminal_hide();
}

void serial_terminal_show() {
    SerialLinkState& s = link();
    if (s.settings.terminal && s.dialogs.terminal) s.dialogs.terminal(true);
}

void serial_terminal_hide() {
    SerialLinkState& s = link();
    if (s.settings.terminal && s.dialogs.terminal) s.dialogs.terminal(false);
}

std::string serial_speed_text() {
    return serial_speed_of(link().settings.port_settings);
}
