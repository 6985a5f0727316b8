#pragma once
// The recipients of a composition passed through the directory lookup
// (msgs/addr/dirserv.h) before it is sent.

struct Composition;

// Checks the To, Cc and Bcc fields in turn, each checked list replacing its
// field.  Aliases are expanded first when alwaysexpand is set and no_expand
// is not.  -1 when a check was stopped (a cancelled choice, an address the
// service rejected): the fields not yet checked stay as they were, and the
// composition is not to be sent.  0 otherwise.
int check_recipients(Composition& comp, bool stop_on_cancel);

// Shows the sender and the non-empty Subject, To, Cc and Bcc fields and
// asks whether to send (1 yes, 2 no, 4 cancel) with a question of `type`
// (-1: Yes/No for an unedited message, else Yes/No/Cancel).  The text of
// each field is shown through the display sink.
int confirm_addresses(const Composition& comp, int type = -1);
