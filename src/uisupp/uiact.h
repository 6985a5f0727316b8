#pragma once
// Filter actions: the table of the actions a filter (or any action choice
// of the windows) can take, and their records turned into a command line
// and back.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ActionKind {
    const char* label;    // null for kind 0 (no argument)
    const char* missing;  // the message for a missing argument
    const char* prompt;
    const char* prefix;   // the default prefix of the argument, or null
};

struct FilterAction {
    const char* name;
    const char* arg_label;  // null: no argument
    const char* templ;      // "%" stands for the argument; null for O-Script
    int kind;
};

inline constexpr int action_oscript = 10;
inline constexpr int action_count = 11;

[[nodiscard]] const FilterAction& filter_action(int action);
[[nodiscard]] const ActionKind& action_kind(int kind);

struct ActionRecord {
    int action = action_oscript;
    std::optional<std::string> argument;
    bool operator==(const ActionRecord&) const = default;
};

[[nodiscard]] int uiact_arg_type(int action);
[[nodiscard]] const char* uiact_name(const ActionRecord& r);

// The position of `action` in `list`, or -1.
[[nodiscard]] int uiact_index(const std::vector<int>& list, int action);

// True when the record can make its command (it has an argument, or needs
// none); otherwise asks for the argument, false when the user cancelled.
bool uiact_need_argument(ActionRecord& r);

// The command line of the record, or nothing when it cannot make one.  The
// argument is quoted as one word.
[[nodiscard]] std::optional<std::string> uiact_build_command(const ActionRecord& r);

// The record a command line stands for: the first action whose template it
// fills with one word (quotes removed); any other line is an O-Script
// action with the line as its argument.
[[nodiscard]] ActionRecord uiact_parse_command(std::string_view command);

// True when the action's command ran with status 0.
bool uiact_run(ActionRecord& r);
