#pragma once
// The local back end of the synchronisation store: the system's own open
// folders as store folders, their message records as store messages.
//
// A v7folder wraps a native folder (msgs/folder/folder_rec.h) and holds one
// v7message per message record.  The slots read and change the native
// records, so their changes become permanent when the folder is updated like
// any other.  The native folder must stay open and loaded while the object
// lives: messages point at it and find their record by its number (a
// record's address moves when the folder grows).
//
// A message's Stream reads its bytes by position from the file the folder
// reads its messages from, after the separator line, and rewrites the
// header block on the way: a message whose key digest is known carries
// exactly one "X-Key-Digest" header for it, with the header count that
// includes the header itself; a stale one (a count that no longer matches)
// is never passed on.
#include <cstdint>
#include <ctime>

#include "syncstore/mfldr.h"
#include "syncstore/mmsg.h"

struct msg_folder;
struct msg_rec;

struct v7folder_obj : mfldr_obj {
    msg_folder* native = nullptr;  // borrowed; must outlive the object
};

struct v7message_obj : mmsg_obj {
    msg_folder* native = nullptr;  // borrowed: the folder holding the record
    int recno = -1;                // the record's number in native->mf_msgs
};

// The wrapped record of a message (which must have one).
[[nodiscard]] msg_rec& v7message_Record(const v7message_obj* m);

// The classes, made once (each makes sure of the other and of the classes
// below them) and answered.
spClassObj* v7folder_InitializeClass();
spClassObj* v7message_InitializeClass();

// A folder object over `native` with a message object for each of its
// messages (msgnum = the message's number, 0 first).  Disposed of with
// spoor_DestroyLater, which also disposes of the messages.
[[nodiscard]] v7folder_obj* v7folder_New(msg_folder& native);

// A message object over record `recno` of `native`; msgnum and folder are
// left to the caller.
[[nodiscard]] v7message_obj* v7message_New(msg_folder& native, int recno);

// The age in whole days of a message at `now`, from its Date slot; a
// message dated in the future is 0 days old.
[[nodiscard]] std::int64_t msg_age_days(mmsg_obj* msg, std::time_t now);
