/*
 * Splits a dynamic header value into choices, prompt and command, then turns them into the
 * header's text. evaluate_dynamic_header drives the rest: it parses the value, asks when there is
 * something to ask, and hands the answer to run_header_command. The command gives its result back
 * through the variable header_value, so only one such command can use it at a time.
 */
#include "msgs/compose/dynamic_headers.h"

#include "general/catalog.h"
#include "general/ov_strings.h"
#include "general/quote.h"
#include "general/report.h"
#include "shell/ask.h"
#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/option_list.h"
#include "shell/var_assign.h"

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// The "(" that opens the parenthesis closed by the ")" at `close`.
size_t opening_paren(std::string_view s, size_t close) {
    int depth = 0;
    // Starts on the closing parenthesis itself, which brings depth to 1. In "(a(b))" with close 5,
    // depth goes 1, 2, 1, 0 and index 0 is returned. Testing before the decrement lets index 0 be
    // visited without wrapping.
    for (size_t i = close + 1; i-- > 0;) {
        if (s[i] == ')') ++depth;
        if (s[i] == '(' && --depth == 0) return i;
    }
    return std::string_view::npos;
}

}  // namespace

std::optional<HeaderChoices> parse_header_choices(std::string_view name, std::string_view value) {
    HeaderChoices out;
    std::string_view v = trim(value);
    size_t prompt_at = std::string_view::npos;
    if (!v.empty() && v.back() == ')') {
        prompt_at = opening_paren(v, v.size() - 1);
        if (prompt_at != std::string_view::npos)
            out.prompt = std::string(v.substr(prompt_at + 1, v.size() - prompt_at - 2));
    }
    std::string_view rest = v;
    if (!v.empty() && v.front() == '[') {
        const size_t close = v.find(']');
        if (close == std::string_view::npos) {
            error_message(MSG_WARNING, CATMSG(24336), std::string(name).c_str());
            return std::nullopt;
        }
        // A parenthesis inside the brackets is part of a choice.
        if (prompt_at != std::string_view::npos && prompt_at < close) {
            // In "[a(b]c)" the last ")" pairs with the "(" at 2, before the "]" at 4, so there is
            // no prompt and the choice is "a(b".
            prompt_at = std::string_view::npos;
            out.prompt.clear();
        }
        out.choices = vec_split(v.substr(1, close - 1), "|", true);
        rest = v.substr(close + 1);
        // "[a|b]:f (Q)" has its "]" at 4 and its "(" at 8, which leaves ":f " here: command f,
        // prompt Q.
        if (prompt_at != std::string_view::npos) rest = v.substr(close + 1, prompt_at - close - 1);
    } else if (prompt_at != std::string_view::npos) {
        rest = v.substr(0, prompt_at);
    }
    rest = trim(rest);
    if (!rest.empty() && rest.front() == ':') out.command = std::string(trim(rest.substr(1)));
    return out;
}

std::string run_header_command(std::string_view command, std::string_view name,
                               const std::optional<std::string>& choice) {
    (void)unset_var(OptionListId::set_options, "header_value");
    std::string line(command);
    line.append(" ").append(name);
    if (choice) {
        // No choice adds no argument at all, while a choice that quote_word returns nothing for is
        // passed as ''.
        std::optional<std::string> quoted = quote_word(*choice, '\'');
        line.append(" '").append(quoted.value_or("")).append("'");
    }
    if (cmd_line(line, nullptr) < 0) return {};
    const char* v = get_var("header_value");
    return v ? std::string(v) : std::string();
}

bool evaluate_dynamic_header(HeaderNode& node) {
    node.flags |= HDR_DYNAMIC;
    if (!gui_on_terminal()) return true;
    std::optional<HeaderChoices> parts = parse_header_choices(node.name, node.value);
    if (!parts) return false;
    std::optional<std::string> choice;
    // A command without choices runs unasked; a value with neither choices nor command asks for
    // free text.
    if (!parts->choices.empty() || parts->command.empty()) {
        const std::string prompt = parts->prompt.empty() ? node.name + ":" : parts->prompt;
        const char* deflt = parts->choices.empty() ? nullptr : parts->choices.front().c_str();
        std::string answer;
        if (choose_one(answer, prompt, deflt, parts->choices, parts->choices.size(), 0) >= 0)
            choice = answer;
    }
    node.value = choice.value_or(std::string());
    // The command's result replaces the choice. After a cancelled choice the command still runs,
    // with the header name as its only argument.
    if (!parts->command.empty()) node.value = run_header_command(parts->command, node.name, choice);
    node.flags &= ~HDR_DYNAMIC;
    return true;
}
