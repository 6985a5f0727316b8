#pragma once
// Marking the messages a composition answered, forwarded or sent from the
// queue, once it has been sent, and settling the references of open
// compositions before a folder they point into is rewritten.
//
// A reference finds its message by the message's offset in the folder
// file, so it survives a sort but not a rewrite of the file: the folder
// code asks settle_composition_refs first (folder_state().settle_references),
// and the user decides whether the messages are marked now or the
// references dropped.  A reference whose folder has been closed since, or
// whose slot now holds another folder, marks nothing.

#include "msgs/compose/composition.h"

struct msg_folder;
struct msg_group;

// Marks every message `comp` refers to and empties its references:
// answered messages REPLIED, forwarded ones FORWARDED, messages sent from
// the queue DELETED, OLD and no longer UNREAD or ARRIVED; each change also
// sets UPDATE and marks the folder for writing back.  A message already so
// marked is not changed again.  Afterwards `replied` holds the messages
// that were found.
void mark_sent_messages(Composition& comp);

// For every composition whose references lie in `folder` (and, with a
// set, refer to one of its messages), asks the user (when `ask`; else the
// answer is no) whether to set the replied-to or forwarded status now:
// yes marks them (mark_sent_messages), no drops the composition's
// references, cancel stops.  1 done, 0 when there are no compositions, -1
// when the user cancelled (the compositions not yet asked are left as they
// are).
[[nodiscard]] int settle_composition_refs(msg_folder& folder, const msg_group* set, bool ask);

// Whether one of `comp`'s references is a message of `folder` whose index
// is in `set`.
[[nodiscard]] bool refs_in_group(const msg_folder& folder, const msg_group& set,
                                 const Composition& comp);

// Lets the folder code settle the compositions' references before it
// rewrites a folder.
void install_mark_sent_hooks();
