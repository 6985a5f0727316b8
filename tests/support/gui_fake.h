#pragma once
// A GUI table that records what the engine showed, for tests.

#include <string>
#include <vector>

#include "shell/front_end.h"

struct GuiRecord {
    std::string printed;                  // everything gui_print received, and
                                          // the controls sent among it
    struct Box {
        int level;
        std::string text;
    };
    std::vector<Box> boxes;               // message boxes, in order
    std::vector<std::string> questions;   // gui_confirm texts
    int confirm_answer = 1;               // what gui_confirm answers
    std::vector<int> exits;               // statuses gui_exit was asked for
    std::vector<std::string> help_topics; // topics gui_show_help was asked for
    int bells = 0;
};

// While alive, the recording table is installed and GuiRecord collects.  An
// exit request throws FakeExit so the test goes on.
class GuiFake {
public:
    GuiFake();
    ~GuiFake();
    GuiFake(const GuiFake&) = delete;
    GuiFake& operator=(const GuiFake&) = delete;

    GuiRecord& rec();

private:
    GuiRecord record_;
    GuiRecord* previous_record_;
    const FrontEnd* previous_;
};

struct FakeExit {
    int status;
};
