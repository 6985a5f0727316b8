#include "uisupp/uiact.h"

#include <array>

#include "shell/ask.h"
#include "uisupp/ui_cmd.h"

namespace {

constexpr std::array<FilterAction, action_count> actions = {{
    {"Save by Author", "Directory:", "save -a %", 3},
    {"Save by Subject", "Directory:", "save -s %", 3},
    {"Save to File", "Save to file:", "save %", 1},
    {"Copy to File", "Copy to file:", "copy %", 1},
    {"Delete", nullptr, "delete", 0},
    {"Undelete", nullptr, "undelete", 0},
    {"Mark", nullptr, "mark", 0},
    {"Unmark", nullptr, "unmark", 0},
    {"Forward", "Address:", "mail -resend %", 2},
    {"Reply", "Template file:", "ovfilter_reply %", 1},
    {"O-Script", "Command:", nullptr, 4},
}};

constexpr std::array<ActionKind, 6> kinds = {{
    {nullptr, nullptr, nullptr, nullptr},
    {"Filename:", "You must provide a filename.", "Enter filename:", nullptr},
    {"Address:", "You must provide an address.", "Enter address:", nullptr},
    {"Directory name:", "You must provide a directory name.", "Enter directory name:", "+"},
    {"O-Script command:", "You must provide a o-script command.", "Enter O-Script command:", nullptr},
    {"Command argument:", "You must provide a command argument.", "Enter command argument:", nullptr},
}};

// Whether `arg` is one word: no "|", "$", ";", blank or tab outside quotes
// (as ui_unword reads it).
bool one_word(std::string_view arg) {
    char quote = 0;
    for (size_t i = 0; i < arg.size(); ++i) {
        const char c = arg[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\\') {
            ++i;  // outside quotes a backslash makes the next character plain
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (std::string_view("|$; \t").find(c) != std::string_view::npos) {
            return false;
        }
    }
    return !arg.empty();
}

}  // namespace

const FilterAction& filter_action(int action) {
    return actions[static_cast<size_t>(action >= 0 && action < action_count ? action : action_oscript)];
}

const ActionKind& action_kind(int kind) {
    return kinds[static_cast<size_t>(kind >= 0 && kind < 6 ? kind : 0)];
}

int uiact_arg_type(int action) {
    return filter_action(action).kind;
}

const char* uiact_name(const ActionRecord& r) {
    return filter_action(r.action).name;
}

int uiact_index(const std::vector<int>& list, int action) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == action) return static_cast<int>(i);
    return -1;
}

bool uiact_need_argument(ActionRecord& r) {
    const int kind = uiact_arg_type(r.action);
    if (kind == 0 || (r.argument && !r.argument->empty())) return true;
    std::string answer;
    const char* prefix = action_kind(kind).prefix;
    if (choose_one(answer, action_kind(kind).prompt, prefix, {}, 0, 0) < 0 || answer.empty()) return false;
    r.argument = answer;
    return true;
}

std::optional<std::string> uiact_build_command(const ActionRecord& r) {
    const FilterAction& a = filter_action(r.action);
    if (a.kind == 4 || !a.templ) {
        if (!r.argument || r.argument->empty()) return std::nullopt;
        return *r.argument;
    }
    const std::string_view t = a.templ;
    const size_t pct = t.find('%');
    if (pct == std::string_view::npos) return std::string(t);
    if (!r.argument || r.argument->empty()) return std::nullopt;
    return std::string(t.substr(0, pct)) + ui_word(*r.argument) + std::string(t.substr(pct + 1));
}

ActionRecord uiact_parse_command(std::string_view command) {
    for (int i = 0; i < action_oscript; ++i) {
        const FilterAction& a = actions[static_cast<size_t>(i)];
        const std::string_view t = a.templ;
        if (a.kind == 0) {
            if (command == t) return {i, std::nullopt};
            continue;
        }
        const size_t pct = t.find('%');
        const std::string_view before = t.substr(0, pct);
        const std::string_view after = t.substr(pct + 1);
        if (command.size() < before.size() + after.size() || !command.starts_with(before) ||
            !command.ends_with(after))
            continue;
        const std::string_view arg = command.substr(before.size(), command.size() - before.size() - after.size());
        if (!one_word(arg)) continue;
        return {i, ui_unword(arg)};
    }
    return {action_oscript, std::string(command)};
}

bool uiact_run(ActionRecord& r) {
    if (!uiact_need_argument(r)) return false;
    const std::optional<std::string> command = uiact_build_command(r);
    return command && gui_cmd_line(*command) == 0;
}
