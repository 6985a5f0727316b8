// The static pattern of the command loop and the search commands, kept in
// the engine record.

#include <array>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/regex.h"

namespace {

struct regex_static_state {
    compiled_regex pattern;
    std::array<char, 256> fastmap{};
    bool compiled = false;
};

}  // namespace

const char* regex_comp_static(std::optional<std::string_view> pattern) {
    regex_static_state& s = ov_state<regex_static_state>();
    // A null pattern compiles nothing and keeps the pattern already held; it is an error only when
    // none is held.
    if (!pattern) return s.compiled ? nullptr : CATMSG(14520);
    s.pattern.fastmap = s.fastmap.data();
    s.pattern.translate = nullptr;
    const char* error = regex_compile(*pattern, s.pattern);
    // A failed compile clears the flag, so a pattern that compiled earlier is no longer searched
    // for either.
    s.compiled = error == nullptr;
    return error;
}

regex_found regex_exec_static(std::string_view text) {
    regex_static_state& s = ov_state<regex_static_state>();
    if (!s.compiled) return regex_found::no;
    const std::ptrdiff_t r =
        regex_search(s.pattern, text, 0, static_cast<std::ptrdiff_t>(text.size()), nullptr);
    // A match at offset 0 is still a match, hence r >= 0; a negative value other than -2 means no.
    return r >= 0 ? regex_found::yes : r == -2 ? regex_found::overflow : regex_found::no;
}
