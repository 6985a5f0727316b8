#pragma once
// The O-POP back end of the synchronisation store: the user's maildrop on
// an O-POP server as a store folder.
//
// Every slot is one request on the connection, so the server computes the
// digests, superhashes and buckets and the line carries only their
// results.  Message numbers on the wire are the server's (from 1); a set of
// numbers travels as ascending single numbers and ranges of consecutive
// members, comma-separated ("1-3,5,7-8").  A failed request, an answer
// that is not "+OK", a malformed answer or a lost line raises
// "opopfolder_err_opop" with the failure's text.
#include <string>
#include <string_view>
#include <vector>

#include "syncstore/mfldr.h"
#include "syncstore/mmsg.h"
#include "syncstore/opop_answers.h"

struct PopConnection;

struct opopfolder_obj : mfldr_obj {
    PopConnection* conn = nullptr;  // borrowed; must outlive the object
};

struct opopmessage_obj : mmsg_obj {};

spClassObj* opopfolder_InitializeClass();
spClassObj* opopmessage_InitializeClass();

// A folder over the open O-POP session `conn`, with one message object per
// message the server counts ("RSET" answers "+OK Maildrop has <n> ...").
// Raises when the answer is not that, or counts more than the session's
// STAT did (PopConnection::counted).
[[nodiscard]] opopfolder_obj* opopfolder_New(PopConnection& conn);

// 1 when the server answered "+OK" to "D4IP", else 0.
[[nodiscard]] int opop_d4ip(PopConnection& conn);

struct msg_folder;

// Spool mode of opop_sync: the system mailbox `system` and the maildrop on
// the O-POP server (mailhost, the user's login) brought into step by the
// scenario named (or chosen).  Refused (-1, reported) unless connected is
// set, UUCP is not in use and POP is; a server that is no O-POP 1.0 server
// is refused after the login.  New mail that reached the system mailbox
// runs the new-mail filters, on its unread messages only.
int opop_sync_spools(msg_folder& system, const char* scenario_name);

// Makes opop_sync's spool mode run through the O-POP back end.
void opop_folder_install();
