#pragma once
// What a command loop needs of the subsystems above the command language:
// the terminal's loop (term/loop_input.h) calls them before each prompt,
// the windows between their commands.

#include <functional>
#include <string>
#include <string_view>

// The hooks live in the engine record; a fresh record has none.
struct LoopHooks {
    // The refresh step: deferred folder work, the mail check and the file
    // watches.  Empty: there is nothing to refresh.
    std::function<void()> refresh_all;
    // The prompt format expanded for the current folder.  Empty: the
    // stand-in of loop_prompt.
    std::function<std::string(std::string_view format)> format_prompt;
};

// The hooks of the running engine.
LoopHooks& loop_hooks();
