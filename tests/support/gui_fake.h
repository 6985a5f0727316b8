#pragma once
// The recording front end for tests: a FrontEnd table that writes down every
// call the engine makes of it and answers the engine's questions from a
// script the test wrote beforehand.
//
//     GuiFake gui;
//     gui.rec().interactive = true;
//     gui.rec().script.confirm.push_back(2);      // the next confirm says No
//     ... run the command ...
//     EXPECT_EQ(gui.rec().calls_named("new_msgs").size(), 1u);
//
// A question the script has no answer for fails the running test with a
// message naming the question, and is answered as no one there would
// (Cancel, no answer), so a test never waits for input that cannot come.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/front_end.h"

// One call the engine made: the table entry's name and its arguments as
// text (a folder by its name, a set of messages as "0 2 3", a flag word in
// hex, a null text as "(null)").
struct GuiCall {
    std::string name;
    std::vector<std::string> args;

    // "name(arg, arg)", for messages and comparisons.
    [[nodiscard]] std::string text() const;
};

// The answers the front end gives, a queue per kind of question, taken from
// the front in the order the engine asks.
struct GuiScript {
    std::deque<int> confirm;  // 1 yes/OK, 2 no, 4 cancel
    struct Choice {
        int result = 0;      // what choose_one answers (0, 1, -1)
        std::string answer;  // the answer's text when result is 0
    };
    std::deque<Choice> choose_one;
    // Lines typed at a prompt (nothing: Cancel), for shown and hidden
    // prompts apart, so a test sees which kind a question was.
    std::deque<std::optional<std::string>> prompt;
    std::deque<std::optional<std::string>> hidden_prompt;
    std::deque<int> sync_select;    // the index chosen, -1 Cancel
    std::deque<int> sync_confirm;   // 0 Preview, 1 Synchronize, -1 stop
    std::deque<bool> sync_preview;  // true OK

    // Whether every answer was used.
    [[nodiscard]] bool used_up() const;
};

struct GuiRecord {
    // Every call in order (the specific records below repeat some of them
    // in the form the older tests read).
    std::vector<GuiCall> calls;
    // The calls of one entry, in order.
    [[nodiscard]] std::vector<GuiCall> calls_named(std::string_view name) const;

    std::string printed;                  // everything gui_print received, and
                                          // the controls sent among it
    struct Box {
        int level;
        std::string text;
    };
    std::vector<Box> boxes;               // message boxes, in order
    std::vector<std::string> questions;   // gui_confirm texts
    std::vector<int> exits;               // statuses gui_exit was asked for
    std::vector<std::string> help_topics; // topics gui_show_help was asked for
    int bells = 0;
    int blocking_hooks = 0;               // calls of the blocking hook

    // --- what the front end answers --------------------------------------
    GuiScript script;
    // The standing answer of confirm once its script is used up; nothing
    // makes a confirm the script does not answer a failure.
    std::optional<int> confirm_answer = 1;
    // Whether anyone is there to answer (gui_interactive, gui_attended).
    bool interactive = false;
    // The program's input (gui_read_input hands it over once); nothing:
    // there is none.
    std::optional<std::string> input;
    // The kind of front end; nothing follows the engine's gui_mode, as the
    // plain table does.
    std::optional<FrontEndKind> kind;
    // The window's selection (gui_selected_msgs).
    std::optional<std::string> selected;
    int pager_rows = 24;
    int pager_columns = 80;
    // What task_meter_poll answers (0 nothing, 1 Stop, 2 Cancel).
    int meter_poll = 0;
    // What msg_frame_available and check_disk_space answer.
    bool msg_frames_available = true;
    bool disk_space = true;
    // Run at each call of the blocking hook, after it was counted: a test
    // ends the wait it watches from here (releases a lock, writes a byte).
    std::function<void()> on_blocking_hook;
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
