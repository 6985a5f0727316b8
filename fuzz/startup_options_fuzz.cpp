// Runs arbitrary command lines through both option passes, as orvex-term
// gets them.  Whatever the words, the passes end with a status of 0, 1 or
// 2 or go on with a user-interface level of 0 or 1 and a valid choice of
// start-up files.
//
// The input is cut into words at NUL bytes; the first byte chooses whether
// the window application runs the engine (bit 0) and whether a sender is
// installed (bit 1), so that the sending options are taken or refused as
// not built.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_engine.h"
#include "general/engine_record.h"
#include "shell/engine_main.h"
#include "shell/engine_state.h"
#include "shell/function_frame.h"
#include "shell/init.h"
#include "shell/startup_options.h"

namespace {

struct Ended {
    int status;
};

void end(int status) {
    throw Ended{status};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    static FrontEnd ending = fuzz_engine::quiet_screen;
    ending.exit = end;
    front_end_install(&ending);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Each input starts where the program starts.
    ov_engine() = EngineState{};
    init_state() = InitState{};
    init_state().spool_dir = "/var/mail";
    function_frames().stack.clear();
    startup_seams().send_from_command_line = nullptr;
    if (data[0] & 2) startup_seams().send_from_command_line = [](const CmdLineOptions&) { return 0; };

    strvec argv{"orvex-term"};
    std::string word;
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0) {
            argv.push_back(std::move(word));
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    if (!word.empty()) argv.push_back(std::move(word));

    try {
        (void)prescan_options(argv, data[0] & 1);
        const int gui = ov_engine().gui_mode;
        if (gui != 0 && gui != 1) __builtin_trap();
        CmdLineOptions o = parse_options(argv);
        if (o.init_mode < -1 || o.init_mode > 1) __builtin_trap();
        if (o.recipients.size() >= argv.size()) __builtin_trap();
    } catch (const Ended& e) {
        if (e.status < 0 || e.status > 2) __builtin_trap();
    }
    return 0;
}
