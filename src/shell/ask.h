#pragma once
// Questions to the user: the choice prompt that many parts of the engine use
// to let the user pick or type one answer, and the ask command, through
// which scripts put a yes/no question or a prompt whose answer goes into a
// variable.

#include <cstdint>
#include <string>
#include <string_view>

#include "general/dynstr.h"
#include "general/strvec.h"

struct msg_group;

// Flags of choose_one_dyn.  Bits other than these are the window
// interface's (its file chooser) and change nothing on a terminal.
enum : uint32_t {
    CHOOSE_MUST_PICK = 0x1,  // a typed answer must be one of the choices
    CHOOSE_FILE = 0x2,       // a file chooser (windows)
    CHOOSE_FILE_LIST = 0x4,  // a file chooser offering the choices (windows)
    CHOOSE_MESSAGE = 0x80,   // a message chooser (windows)
    CHOOSE_HIDDEN = 0x10,    // the answer is not shown as it is typed; implies CHOOSE_EMPTY_DEFAULT
    CHOOSE_CONFIRM = 0x100,  // the selection is confirmed afterwards
    CHOOSE_EMPTY_DEFAULT = 0x200,  // an empty answer takes the default
    CHOOSE_SEVERAL = 0x4000,       // several selections (windows)
};

// Asks for one answer after `prompt` (shown followed by a blank) and leaves
// it in `answer`.  `choices` (the first `count` of them) are shown as a
// numbered list ("%2d) %s") when there is more than one, or one that differs
// from `deflt`; while the list is shown, an answer of digits (then nothing
// or white space) picks the choice of that number, 0 asks for a free answer
// (unless CHOOSE_MUST_PICK), and a number beyond the list is refused and
// asked again; without a list digits are an answer like any other.  A
// default (`deflt` not null) stands pre-typed on the input line at a
// terminal; with CHOOSE_EMPTY_DEFAULT, and wherever no one types at a
// terminal, it is taken for an empty answer instead.  With CHOOSE_MUST_PICK
// an answer that is no choice is refused and asked again.  Returns 0 when
// an answer was taken; 1 when CHOOSE_CONFIRM was given and the user did not
// confirm; -1 when cancelled or at the end of input.  The question goes to
// the front end (gui_choose_one); the above is how the terminal asks it.
int choose_one_dyn(dynstr* answer, std::string_view prompt, const char* deflt,
                   const strvec& choices, size_t count, uint32_t flags);

// choose_one_dyn into a text of at most 512 characters: on 0 or 1 `answer`
// receives the answer cut to that length.
int choose_one(std::string& answer, std::string_view prompt, const char* deflt,
               const strvec& choices, size_t count, uint32_t flags);

// A yes/no question (ask_confirm, msgout.h, of `type`) asked only where
// someone can answer it: in the windows, or on the console while standard
// input is a terminal.  Elsewhere (a script, a pipe) nothing is read, so
// that the question takes no line of the commands that follow, and the
// result is `unanswered` (1 yes, 2 no, 4 cancel).
int confirm_if_answerable(int unanswered, int type, std::string_view question);

// The ask command: "ask [options] [variable] prompt [choices ...]".
// Options: -d default, -i name (the variable), -f name (a file answer; a
// following word beginning "-o" is passed over), -l name (a message answer:
// refused when the folder holds no messages; must be a choice), -m (must be
// a choice), -M (several, windows), -n (hidden input; not with choices or a
// file or message answer), -o (accepted), -r root (the root directory of a
// file chooser).  Any other word beginning with "-" ends the words, which
// leaves no prompt.  The prompt's key notation is converted.  With a
// variable the answer is stored in it (a computed variable is refused), and
// the result is choose_one_dyn's; without one the prompt is a yes/no
// question whose default follows the default's first letter ('y' yes, 'n'
// no, 'c' cancel): 0 yes, 1 no, -1 otherwise.  Errors of use return -1.
int ov_ask(int argc, strvec& argv, msg_group* group);

// Enters ask into the command table.
void register_ask_commands();
