#include "term/screen_size.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "compat/term_size.h"
#include "general/engine_record.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/option_list.h"
#include "shell/saveopts.h"
#include "shell/var_assign.h"
#include "shell/var_effects.h"
#include "shell/vartab.h"

namespace {

// The columns the default summary format was made for.
constexpr int base_columns = 80;
constexpr int least_subject = 10;
constexpr int least_name = 8;
// The rows of a terminal that the summaries leave to the rest.
constexpr int rows_besides_summaries = 6;

// The default summary format with the author's field `name` wide and the
// subject cut at `subject`: the start's own format, the width of its first
// field (the author, "%22n") and its last precision replaced.
std::string summary_format_for(int name, int subject) {
    std::string f = VarWords{}.summary_fmt;
    const size_t dot = f.rfind("%.");
    const size_t letter = f.find_first_not_of("0123456789", dot + 2);
    f = f.substr(0, dot + 2) + std::to_string(subject) + f.substr(letter);
    const size_t end = f.find_first_not_of("0123456789", 1);
    return f.substr(0, 1) + std::to_string(name) + f.substr(end);
}

int start_subject_width() {
    const std::string start = VarWords{}.summary_fmt;
    return std::stoi(start.substr(start.rfind("%.") + 2));
}

int start_name_width() {
    return std::stoi(VarWords{}.summary_fmt.substr(1));
}

// The summaries keep the room the 80-column format leaves: the subject
// narrows with the terminal down to its least width, then the author's
// field does, so that a line still fits a narrow terminal.
std::string fitted_summary_format(int columns) {
    int subject = start_subject_width() + columns - base_columns;
    int name = start_name_width();
    if (subject < least_subject) {
        name = std::max(least_name, name - (least_subject - subject));
        subject = least_subject;
    }
    return summary_format_for(name, subject);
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
     [](const TermSize& size) { return fitted_summary_format(size.columns); }},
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
    if (!gui_on_terminal()) return;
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
