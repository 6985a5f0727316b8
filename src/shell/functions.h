#pragma once
// User functions: named lists of command lines that run like commands.
//
// A function is defined with "function name() {" and the lines up to one
// that begins with "}" (or with the words after "{" on the same line, one
// line a word), removed with unfunction, and called by its name: exec_argv
// looks a command word up here before the command table, so a function
// shadows the built-in command of the same name.  A call runs the body as a
// script with a call frame (shell/function_frame.h) whose words are the
// positional parameters.
//
// A function does not call itself (the name of any call in progress)
// unless the variable recursive is set, and at most function_max_depth
// calls are in progress at once; a call beyond is refused with an error,
// never run.
//
// Every definition and removal calls the CB_FUNCTION callbacks (event 1
// defined, 2 removed), keyed once by the function's name and once by the
// empty name, with the function's name as the data.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "general/strvec.h"

struct msg_group;

inline constexpr int function_max_depth = 100;

struct UserFunction {
    std::string name;
    strvec body;  // the lines, their common indentation removed
    strvec help;  // a line naming the function, then the lines of its help block
};

// The functions in order of definition (a redefinition goes to the end).
// Records are shared, so a call in progress keeps the body it runs even
// when the function is removed or defined again meanwhile.
struct FunctionList {
    std::vector<std::shared_ptr<const UserFunction>> list;
};

// The defined functions, in order of definition: what saveopts writes.
[[nodiscard]] const std::vector<std::shared_ptr<const UserFunction>>& function_list();

// The function named exactly `name`, or null.
[[nodiscard]] std::shared_ptr<const UserFunction> find_function(std::string_view name);

// Whether `name` may name a function: not empty and without a blank, tab,
// "|", ";", digit, "*", "^" or "$".
[[nodiscard]] bool valid_function_name(std::string_view name);

// A source of lines for load_functions: the next line, or nothing at the end.
using LineSource = std::function<std::optional<std::string>()>;

// Reads a body from `next` up to a line that begins with `terminator` (or
// to the end) and defines the function `name`, replacing any of that name.
// `source` names the input in the report of a definition found inside the
// body; `line_count` is increased once per line read.  Returns 0, or -1
// after reporting (a bad name, a definition inside the body); a failed
// definition leaves an earlier one of the name in place.
int load_functions(std::string_view name, std::string_view terminator, std::string_view source,
                   const LineSource& next, int& line_count);

// Removes the function of `name`: true when there was one.
bool remove_function(std::string_view name);

// Calls `function` with `argv` (argv[0] the name it was called by).  A
// second word "-?" shows its help instead.  Returns the status of the body,
// or -1 when the call is refused (too deep, or calling itself while
// recursive is unset) or there is nothing to call.
int call_function(const std::shared_ptr<const UserFunction>& function, int argc, strvec& argv,
                  msg_group* group);

// The lines that define the function again when read as a script
// ("function name() {", the body lines indented by four blanks, "}"): the
// form saveopts and the editing of a function write.
[[nodiscard]] strvec function_source(const UserFunction& function);

// Enters function, functions, unfunction and shift into the command table.
void register_function_commands();
