#pragma once
// Runs the terminal command loop on a text as its standard input, for tests.

#include <iostream>
#include <sstream>
#include <string>

#include "shell/cmdline.h"
#include "support/gui_fake.h"

// The exit status the loop ended with: its own result, or the status of the
// exit that the end of input asked for (a GuiFake must be alive).
inline int loop_on(const std::string& text) {
    std::istringstream input(text);
    std::streambuf* old = std::cin.rdbuf(input.rdbuf());
    int status;
    try {
        status = command_loop();
    } catch (const FakeExit& e) {
        status = e.status;
    }
    std::cin.rdbuf(old);
    std::cin.clear();
    return status;
}
