#pragma once
// The front end's notice of the messages a command changed (their status,
// flags or priorities): collected while the command runs and told once
// when it is done, so that a window redraws the rows that changed and no
// others, and a command over a thousand messages is one notice, not a
// thousand.

#include <cstdint>

#include "msgs/folder/folder_rec.h"
#include "msgs/folder/msg_group.h"

class MsgChanges {
public:
    // Collects for `folder`, which must outlive the collector.
    explicit MsgChanges(msg_folder& folder) : folder_(folder) {}
    MsgChanges(const MsgChanges&) = delete;
    MsgChanges& operator=(const MsgChanges&) = delete;

    // Counts message i as changed when its status or priorities now differ
    // from `flags` and `pri`, what they were before the command touched it
    // (the mark of a change still to be written back does not count: the
    // user sees nothing of it).
    void note(int i, uint32_t flags, uint32_t pri);
    // Counts message i as changed whatever its status says (its text was
    // replaced).
    void add(int i);

    // Tells the front end what changed, when anything did: one contiguous
    // run as a range (gui_refresh_msg_range), anything else as the set
    // (gui_msgs_changed).  The collection is empty afterwards.
    void notify();

private:
    msg_folder& folder_;
    msg_group changed_;
    int first_ = -1;  // the lowest and highest message noted
    int last_ = -1;
    int count_ = 0;
    bool whole_ = true;  // false when the set could not hold every one
};
