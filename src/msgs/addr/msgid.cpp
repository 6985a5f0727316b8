/*
 * Builds Message-IDs, multipart boundaries and local host names from the hostname list, the clock,
 * the process number and two counters. HostNameState holds the counters, the POP flag and the
 * cached system name, so all callers on one engine record share them. Message-IDs take their host
 * from qualified_host_name, which turns to the system's name when the list is empty; boundaries go
 * straight to the fallback name instead. Host text is cleaned for the place it goes to, by id_host
 * or boundary_domain.
 */
#include "msgs/addr/msgid.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>

#include "general/engine_record.h"
#include "general/strfmt.h"
#include "shell/option_list.h"
#include "shell/var_effects.h"

namespace {

// RFC 2046 allows a boundary of 70 characters at most.
constexpr std::size_t boundary_limit = 70;
constexpr std::size_t domain_limit = 69;

const strvec& host_names() {
    return var_words().host_names;
}

// 7 March 2025, 09:05:02 gives "1250307090502": the year is 125 and tm_mon counts from 0.
std::string time_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return str_format("%d%02d%02d%02d%02d%02d", tm.tm_year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                      tm.tm_min, tm.tm_sec);
}

// Plain ranges keep the answer independent of the locale, and bytes above 127 are refused.
bool is_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The atext of RFC 5322: what a dot-atom may hold besides its dots.
bool is_atext(char c) {
    return is_alnum(c) || std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

// `name` as the right side of a Message-ID: a dot-atom.
std::string id_host(std::string_view name) {
    std::string out;
    std::string label;
    // Runs one step past the end so that the last label is flushed like the others; the size test
    // comes first, so name[i] is not read there. "a..b c." becomes "a.b-c".
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '.') {
            if (!label.empty()) {
                if (!out.empty()) out += '.';
                out += label;
                label.clear();
            }
            continue;
        }
        label += is_atext(name[i]) ? name[i] : '-';
    }
    return out.empty() ? std::string(fallback_host_name) : out;
}

// {"box", "mail.example.org"} gives "example.org", and {"box"} alone gives "box".
std::string boundary_domain() {
    std::string_view domain = fallback_host_name;
    const strvec& names = host_names();
    if (!names.empty()) {
        domain = names.front();
        for (const std::string& n : names) {
            if (const std::size_t dot = n.find('.'); dot != std::string::npos) {
                domain = std::string_view(n).substr(dot + 1);
                break;
            }
        }
    }
    // The view points into the hostname list or the fallback constant, so the text is copied
    // before it is changed.
    std::string out(domain.substr(0, domain_limit));
    for (char& c : out)
        if (!is_alnum(c) && std::string_view("'()+_,-./:=?").find(c) == std::string_view::npos)
            c = '-';
    return out;
}

// "a.b.c.d" with four numbers 0 to 255, in their written form.
std::optional<std::string> dotted_quad(std::string_view text) {
    int parts[4];
    for (int k = 0; k < 4; ++k) {
        if (k > 0) {
            if (text.empty() || text.front() != '.') return std::nullopt;
            text.remove_prefix(1);
        }
        std::size_t digits = 0;
        int value = 0;
        // Reading up to four digits lets the test below reject "1234", and keeps the value far
        // from overflow.
        while (digits < text.size() && digits < 4 && text[digits] >= '0' && text[digits] <= '9')
            value = value * 10 + (text[digits++] - '0');
        if (digits == 0 || digits > 3 || value > 255) return std::nullopt;
        parts[k] = value;
        text.remove_prefix(digits);
    }
    if (!text.empty()) return std::nullopt;
    return str_format("%d.%d.%d.%d", parts[0], parts[1], parts[2], parts[3]);
}

}  // namespace

HostNameState& host_name_state() {
    return ov_state<HostNameState>();
}

std::string system_mail_name(const std::string& mailname_file) {
    if (FILE* f = std::fopen(mailname_file.c_str(), "r")) {
        char line[256];
        std::string name;
        // A blank first line, like a file that cannot be opened, leads on to the gethostname
        // lookup.
        if (std::fgets(line, sizeof line, f)) name = line;
        std::fclose(f);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
        const std::size_t start = name.find_first_not_of(" \t");
        if (start != std::string::npos) return name.substr(start);
    }
    // The zeroed buffer and the size less one keep a NUL at the end even if the name is cut.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || !*host) return {};
    std::string name = host;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    // When the lookup fails, the name from gethostname is returned as it is.
    if (::getaddrinfo(host, nullptr, &hints, &found) == 0 && found) {
        if (found->ai_canonname && *found->ai_canonname) name = found->ai_canonname;
        ::freeaddrinfo(found);
    }
    return name;
}

// The optional tells "not asked yet" from "asked, and empty", so an empty answer is not looked up
// again. The reference points into the engine state.
const std::string& system_host_name() {
    HostNameState& s = host_name_state();
    if (!s.system_name)
        s.system_name = s.system_lookup ? s.system_lookup() : system_mail_name("/etc/mailname");
    return *s.system_name;
}

std::string qualified_host_name() {
    const strvec& names = host_names();
    for (const std::string& n : names)
        if (n.find('.') != std::string::npos) return n;
    return names.empty() ? system_host_name() : std::string(names.front());
}

std::string make_message_id() {
    const std::uint64_t count = ++host_name_state().message_id_counter;
    const std::string host = qualified_host_name();
    return str_format("%s.%llu.OV%d@%s", time_stamp().c_str(),
                      static_cast<unsigned long long>(count), static_cast<int>(getpid()),
                      id_host(host).c_str());
}

std::string make_boundary() {
    const std::uint64_t count = host_name_state().boundary_counter++;
    std::string b =
        str_format("PART-BOUNDARY=.%llu%s.OV%d.", static_cast<unsigned long long>(count),
                   time_stamp().c_str(), static_cast<int>(getpid()));
    // With a one-digit counter and a four-digit process number the fixed part is 37 characters,
    // which leaves 33 for the domain.
    if (b.size() < boundary_limit) b += boundary_domain().substr(0, boundary_limit - b.size());
    return b;
}

std::string local_host_name(bool qualified, bool remote_only) {
    if (host_name_state().pop_in_use) {
        const char* server = get_var("MAILHOST");
        if (!server) server = get_var("SMTPHOST");
        if (server) {
            std::string_view v = server;
            v = v.substr(0, v.find(':'));
            const std::optional<std::string> quad = dotted_quad(v);
            return quad ? "[" + *quad + "]" : std::string();
        }
    }
    if (remote_only) return {};
    const strvec& names = host_names();
    if (names.empty()) return system_host_name();
    return qualified ? qualified_host_name() : std::string(names.front());
}
