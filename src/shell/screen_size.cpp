#include "shell/screen_size.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "compat/term_size.h"
#include "general/engine_record.h"
#include "shell/engine_state.h"
#include "shell/option_list.h"
#include "shell/saveopts.h"
#include "shell/var_assign.h"
#include "shell/var_effects.h"
#include "shell/vartab.h"

namespace {

// The columns the default summary format was made for.
constexpr int base_columns = 80;
constexpr int least_subject = 10;
// The rows of a terminal that the summaries leave to the rest.
constexpr int rows_besides_summaries = 6;

// The default summary format with the subject cut at `width`: the start's
// own format, its last precision replaced.
std::string summary_format_for(int width) {
    const std::string start = VarWords{}.summary_fmt;
    const size_t dot = start.rfind("%.");
    const size_t letter = start.find_first_not_of("0123456789", dot + 2);
    return start.substr(0, dot + 2) + std::to_string(width) + start.substr(letter);
}

int start_subject_width() {
    const std::string start = VarWords{}.summary_fmt;
    return std::stoi(start.substr(start.rfind("%.") + 2));
}

struct Follower {
    const char* name;
    std::string (*start)();
    std::string (*fitted)(const TermSize& size);
};

constexpr Follower followers[] = {
    {var_name("crt"), [] { return std::to_string(VarWords{}.crt_lines); },
     [](const TermSize& size) { return std::to_string(size.rows); }},
    {var_name("screen"), [] { return std::to_string(VarWords{}.screen_lines); },
     [](const TermSize& size) {
         return std::to_string(std::max(1, size.rows - rows_besides_summaries));
     }},
    {var_name("summary_fmt"), [] { return VarWords{}.summary_fmt; },
     [](const TermSize& size) {
         return summary_format_for(
             std::max(least_subject, start_subject_width() + size.columns - base_columns));
     }},
};

constexpr size_t follower_count = std::size(followers);

// The value each follower was given last; none yet: its start value.
struct ScreenState {
    std::array<std::optional<std::string>, follower_count> given;
};

ScreenState& screen_state() {
    return ov_state<ScreenState>();
}

}  // namespace

void screen_follow_terminal() {
    if (ov_engine().gui_mode != 0) return;
    const std::optional<TermSize> size = terminal_size(STDOUT_FILENO);
    if (!size) return;
    ScreenState& st = screen_state();
    for (size_t i = 0; i < follower_count; ++i) {
        const Follower& f = followers[i];
        const std::string before = st.given[i].value_or(f.start());
        const Option* now = find_option(OptionListId::set_options, f.name);
        if (!now || now->value != before) continue;
        const std::string after = f.fitted(*size);
        if (after == before || set_var(f.name, "=", after) != 0) continue;
        saveopts_follow(f.name, before, after);
        st.given[i] = after;
    }
}
