#pragma once
// The message status commands: delete and dt, undelete, preserve and
// unpreserve, mark and unmark, and priority, which names priority bits.
//
// Each works on the messages of the current folder that its message list
// names (the current message when none is given) and leaves that list in
// the command's set.  A change of a message's status marks the folder for
// update (MF_NEEDS_UPDATE), so that it is written back when the folder is
// updated.  Refusals are reported and return -1 before anything changed,
// except where a command says otherwise.

#include <cstdint>
#include <string>

#include "general/strvec.h"

struct msg_group;

// delete, d, dt, dp: gives the listed messages DELETED and UPDATE and takes
// ARRIVED away; the interposers of the operation "delete" run for each
// message first and may spare it.  A message being worked on
// (MSG_MUST_STAY) stops the command with -1 there; the messages before it
// stay deleted.  When the current message was among those deleted it moves
// on to the next shown message.  In the terminal, dt and dp (and delete
// while autoprint is set) then show that message, unless the output is
// piped; when there is none left to show the current message stays where
// it was and a note says so.  A word after the message list is refused.
int ov_delete(int argc, strvec& argv, msg_group* group);

// undelete, u: takes DELETED from the listed messages whose "undelete"
// interposers do not object.  A word after the list is refused.
int ov_undelete(int argc, strvec& argv, msg_group* group);

// preserve, pre, unpreserve, unpre: gives the listed messages PRESERVED
// (and takes ARRIVED away), or takes it away; a message that already is as
// asked is left alone and does not mark the folder.  -1 with no report in
// an empty folder.
int ov_preserve(int argc, strvec& argv, msg_group* group);

// mark and unmark: sets or clears the mark ("+", priority bit 0) of the
// listed messages, which also lose ARRIVED.  "mark -PRIORITIES list" sets
// the priorities named after the "-" instead (letters, names of the
// priority command, "+"; "-" alone none), keeping only the mark of the
// priorities the message had.  Unknown priorities and a word after the list
// are refused.
int ov_mark(int argc, strvec& argv, msg_group* group);

// priority: without words lists "name=bit" for every named priority.
// Otherwise each assignment "name=N" (or the three words name, "=", N)
// names priority bit N (1 to 30); the name (letters, digits, "_" and "-")
// is stored with its first letter made a capital.  A name that stood for
// other bits before and now stands for new ones has its bits moved in every
// message of every open folder.  A wrong form, number or character is
// refused with -1; assignments before it stay made.
int ov_priority(int argc, strvec& argv, msg_group* group);

// The priority bits named while the engine was not privileged (that is, by
// the user rather than system.rc): saveopts writes only their names.
[[nodiscard]] uint32_t user_priorities();

// The saveopts lines of the user's priority names, "priority 'name=N'" for
// each bit of user_priorities() that has a name, in bit order.
[[nodiscard]] std::string priority_saveopts_text();

// Enters the commands into the command table.
void register_status_commands();
