/*
 * Keeps the stack of call frames in the engine record: a FrameScope builds its frame from the
 * words of a call and pushes it, and the destructor pops the newest one, so scopes must end in
 * reverse order.
 */
#include "shell/function_frame.h"

#include "general/engine_record.h"

FunctionFrames& function_frames() { return ov_state<FunctionFrames>(); }

FunctionFrame* current_frame() {
    auto& stack = function_frames().stack;
    // The pointer is into the vector, so it holds good only until the next push or pop.
    return stack.empty() ? nullptr : &stack.back();
}

FrameScope::FrameScope(strvec argv, std::optional<std::string> input_text) {
    FunctionFrame f;
    f.name = argv.empty() ? std::string() : argv[0];
    for (size_t i = 1; i < argv.size(); ++i) {
        if (i > 1) f.args_text += ' ';
        f.args_text += argv[i];
    }
    f.argv = std::move(argv);
    f.input_text = std::move(input_text);
    function_frames().stack.push_back(std::move(f));
}

FrameScope::~FrameScope() {
    auto& stack = function_frames().stack;
    if (!stack.empty()) stack.pop_back();
}
