// Makes Message-IDs, boundaries and local host names from arbitrary host
// names and mail-server values.  The input is the hostname value, a NUL,
// and the MAILHOST value.  Whatever the bytes, a Message-ID is a dot-atom
// on both sides of its "@", a boundary is 1 to 70 characters RFC 2046 allows,
// and the local host name is empty, one of the host names, or a bracketed
// dotted quad.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "msgs/addr/msgid.h"
#include "shell/var_assign.h"
#include "shell/var_effects.h"

namespace {

bool is_atext(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

bool dot_atom(std::string_view s) {
    if (s.empty() || s.front() == '.' || s.back() == '.' || s.find("..") != s.npos) return false;
    for (char c : s)
        if (c != '.' && !is_atext(c)) return false;
    return true;
}

bool bchars(std::string_view s) {
    for (char c : s) {
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum && std::string_view("'()+_,-./:=?").find(c) == std::string_view::npos)
            return false;
    }
    return !s.empty() && s.size() <= 70;
}

bool bracketed_quad(std::string_view s) {
    if (s.size() < 9 || s.front() != '[' || s.back() != ']') return false;
    int dots = 0;
    for (char c : s.substr(1, s.size() - 2)) {
        if (c == '.') {
            ++dots;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return dots == 3;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string_view hosts = input.substr(0, nul);
    const std::string_view server = nul == input.npos ? "" : input.substr(nul + 1);
    (void)set_var("hostname", "=", hosts);
    (void)set_var("MAILHOST", "=", server);

    const std::string id = make_message_id();
    const std::size_t at = id.find('@');
    if (at == id.npos || !dot_atom(id.substr(0, at)) || !dot_atom(id.substr(at + 1)))
        __builtin_trap();
    if (!bchars(make_boundary())) __builtin_trap();

    for (bool pop : {false, true}) {
        host_name_state().pop_in_use = pop;
        const std::string local = local_host_name(true, false);
        if (local.empty() || bracketed_quad(local)) continue;
        // With no host name set, the name is the system's for mail.
        bool listed = var_words().host_names.empty() && local == system_host_name();
        for (const std::string& h : var_words().host_names) listed = listed || h == local;
        if (!listed) __builtin_trap();
    }
    return 0;
}
