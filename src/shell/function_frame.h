#pragma once
// The call frames of user functions: the positional parameters that "$1",
// "$#", "$*", argc, argv and input read.  A frame is pushed for each call of
// a user function (and by source with arguments, and by a set that replaces
// the positional parameters) and popped when it ends; the newest frame is
// the current one.

#include <optional>
#include <string>
#include <vector>

#include "general/strvec.h"

enum : unsigned {
    FF_TOOK_LIST = 0x1,  // the call has taken its message list
    FF_OWN_ARGV = 0x2,   // shift has replaced the argument vector
};

struct FunctionFrame {
    std::string name;                       // argument 0 of the call
    strvec argv;                            // the arguments; argv[0] is the name
    std::string args_text;                  // arguments 1.. joined by single blanks
    std::optional<std::string> input_text;  // the piped message list as text
    unsigned flags = 0;
};

// The frames of the calls in progress, oldest first, in the engine record.
struct FunctionFrames {
    std::vector<FunctionFrame> stack;
    int depth = 0;  // user-function calls in progress
};

FunctionFrames& function_frames();

// The current frame, or null outside every call.
FunctionFrame* current_frame();

// Pushes a frame for a call with `argv` (argv[0] the name) and pops it when
// the scope ends, on every path.
class FrameScope {
public:
    explicit FrameScope(strvec argv, std::optional<std::string> input_text = std::nullopt);
    ~FrameScope();
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;
};
