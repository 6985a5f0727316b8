#pragma once
// Dynamic headers: my_hdr values that ask the user or run a command for the
// header's value each time a composition is started.
//
// A dynamic value begins with "[" or ":" (or is empty) and holds, each
// optional: choices in square brackets separated by "|" ("[low|high]"), a
// prompt in parentheses, and after a colon a command of the command
// language.  "[low|high](Urgency?)" asks with that prompt and takes the
// choice; ":my_func" runs "my_func Name" and takes what it leaves in the
// variable header_value; "[a|b]:my_func" runs "my_func Name a" after the
// choice.  An empty value asks for any text.  All of it is the user's own
// setting; nothing here comes from a message.

#include <optional>
#include <string>
#include <string_view>

#include "general/strvec.h"
#include "msgs/compose/header_list.h"

struct HeaderChoices {
    strvec choices;       // empty: none
    std::string prompt;   // empty: none
    std::string command;  // empty: none
};

// The parts of the dynamic value of header `name`.  Nothing when the
// choices have no closing "]" (reported, 24336, naming the header).
[[nodiscard]] std::optional<HeaderChoices> parse_header_choices(std::string_view name,
                                                                std::string_view value);

// Evaluates a dynamic node: the user picks one of the choices (the first is
// the default; a cancelled choice leaves the value empty) or types a value,
// then the command runs and its header_value becomes the value; the node is
// no longer dynamic afterwards.  In the windows nothing is asked: the node
// stays dynamic and is therefore never sent.  False when the node is to be
// dropped (a malformed value).
[[nodiscard]] bool evaluate_dynamic_header(HeaderNode& node);

// Runs "command name" (and, after a choice, the choice quoted as one word)
// as a command line, with header_value unset before: the value it left in
// header_value, empty when the command failed or left none.
[[nodiscard]] std::string run_header_command(std::string_view command, std::string_view name,
                                             const std::optional<std::string>& choice);
