#pragma once
// Starting a composition: filling its edit file from a draft, a file and
// the messages it includes, forwards or attaches, and putting it in front
// of the user (the terminal compose loop or the editor), or sending it at
// once when no one is there to write it.

#include <string>

#include "msgs/compose/composition.h"

struct msg_group;

// Starts the current composition (made and prepared by the mail command)
// with the messages of `group` to include or forward, and the file
// `insert_file` (when not empty) copied into the body.
//
// When the input is no terminal (or start-up files are read), no draft
// and no insert file are given and nothing is included, the whole input is
// the body and the message is delivered at once: the result is delivery's
// (0, or -1 after 24065, the composition ended with a dead letter).  An
// unedited composition (a resend, mail -U) is sent at once too.  Otherwise,
// in the terminal, the editor runs (autoedit) or the compose loop reads the
// text; a background composition is suspended.  0, the compose loop's
// result, or -1 when the composition was ended.
[[nodiscard]] int start_compose(msg_group* group, const std::string& insert_file = {});

// The terminal compose loop on the current composition: each line read
// goes to the escape reader; the end of the input, or ~., sends.  A send
// that fails goes back to reading.  0 when the message was sent or the
// composition suspended, -1 otherwise (refused in the windows, 24075).
[[nodiscard]] int compose_loop();

// The suspended compositions that a crash left behind: each edit file of
// ours in the private temporary directory (prefix "ed") whose owner is
// gone becomes a suspended composition again, listed by jobs and resumed
// by resume.  Returns the number recovered.
int recover_drafts();

// Fills the compose hooks and the action hooks of this part.
void install_compose_start_hooks();
