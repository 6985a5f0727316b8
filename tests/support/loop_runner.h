#pragma once
// Runs the terminal command loop on a text as its standard input, for tests.

#include <string>

#include "term/command_loop.h"
#include "support/gui_fake.h"
#include "support/stdin_feed.h"

// The exit status the loop ended with: its own result, or the status of the
// exit that the end of input asked for (a GuiFake must be alive).
inline int loop_on(const std::string& text) {
    StdinFeed input(text);
    int status;
    try {
        status = command_loop();
    } catch (const FakeExit& e) {
        status = e.status;
    }
    return status;
}
