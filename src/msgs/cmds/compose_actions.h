#pragma once
// Compose actions: compcmd, which names an action ("send", "subject",
// "attach", ...) on a composition and turns it into an escape line; jobs
// and resume, which list and continue compositions in the terminal; the
// state words of the computed variables compose_state, message_state and
// main_state; and the "send" interposers run before delivery.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "general/strvec.h"
#include "msgs/compose/composition.h"

struct msg_group;

// Flags of a compose action.
enum : uint32_t {
    CA_NO_NAME = 0x1,         // reached only by its escape
    CA_MESSAGE_LIST = 0x4,    // the arguments are a message list
    CA_JOIN_ESCAPED = 0x8,    // several words are joined with backslash quoting
    CA_JOIN_QUOTED = 0x10,    // the words are quoted for the command reader, joined by blanks
    CA_JOIN_BLANKS = 0x20,    // the words are joined by blanks
    CA_NO_ARGUMENTS = 0x40,   // nothing is passed
    CA_FIRST_WORD = 0x80,     // only the first word is passed
    CA_OPTIONAL_ARG = 0x100,  // the argument may be left out
};

struct CompAction {
    char escape;  // the escape letter; ' ' text, '\n' a text line, 0 get-header
    const char* name;
    uint32_t flags;
};

// The row of an action name (compared ignoring case), or null.
[[nodiscard]] const CompAction* find_compose_action(std::string_view name);

// compcmd [% name] action[:off] [arguments]: carries out the action on the
// named composition (else the current one) as an escape line; "send"
// sends it.  Text taken from a message stays text: as a text line it is
// stored as it stands, as the argument of an escape it may fill a header
// but never names a file, a program or a command.  0, or -1.
int ov_compcmd(int argc, strvec& argv, msg_group* group);

// jobs lists the compositions; resume [name] (also fg and %) continues one
// in the terminal compose loop.
int ov_jobs(int argc, strvec& argv, msg_group* group);

// Runs the "send" interposers of the engine and of the composition with
// the argument vector "send" and the edit file's name: -1 when one
// thwarted the send, 1 when some ran, 0 when there are none.
[[nodiscard]] int run_send_interposers(Composition& comp);

// The values of the computed variables: compose_state (the state words of
// the current composition, its priority and attachments), message_state
// (is_next, is_prev, attachments, plain_text of the current message) and
// main_state (has_folder, folder_writable, folder_has_messages,
// folder_is_queue, folder_needs_update).  Words are separated by ",".
[[nodiscard]] std::string compose_state_value();
[[nodiscard]] std::string message_state_value();
[[nodiscard]] std::string folder_state_value();

// An assignment to compose_state: mode 1 (+=) sets, -1 (-=) clears the
// state words named in `text`, 0 changes nothing; "pri_..." sets or
// removes the priority.  0, or -1 for a busy composition (reported).
int set_compose_state(std::string_view text, int mode);

// What compcmd and resume need of sending and the compose loop, filled by
// those parts as they start.  An empty hook says sending is not available.
struct ComposeActionHooks {
    std::function<int(Composition& comp)> send_composition;  // 0 sent (the composition is gone)
    std::function<int()> compose_loop;                      // the terminal compose loop
};
[[nodiscard]] ComposeActionHooks& compose_action_hooks();

// Enters compcmd, jobs and resume into the command table and the state
// variables into the variable hooks.
void register_compose_action_commands();
void install_compose_action_hooks();
