#pragma once
// What the running of command lines needs of the message sets, which the
// folders keep: each is a hook in the engine record that the folders
// install when they start.  A hook left empty means there are no folders,
// and command lines run as each field says.

#include <functional>
#include <memory>
#include <optional>

#include "general/engine_record.h"
#include "general/strvec.h"

struct msg_group;

struct MsgSetHooks {
    // A new empty set for one command line, with room for the current
    // folder's messages; null when it cannot be made (reported).  Empty: a
    // line given no set runs without one.
    std::function<std::shared_ptr<msg_group>()> make_line_set;
    // Empties a set.  Empty: sets are left as they are.
    std::function<void(msg_group& group)> clear_set;
    // After a command that succeeded: the set is merged into the current
    // folder's own set (under the windows only).  Empty: nothing to merge.
    std::function<void(msg_group& group)> merge_into_folder;
    // Adds the current folder's current message to the set; false when the
    // folder has none.  Empty: no folder has messages.
    std::function<bool(msg_group& group)> add_current;
    // The number of messages of the current folder.  Empty: 0.
    std::function<int()> message_count;
    // A command word that is no command and may begin a message list: the
    // status of the words taken as a message list (handed on along a pipe,
    // or shown), or nothing when they are not one, and the word is then an
    // unknown command.  Empty: no word is a message list.
    std::function<std::optional<int>(strvec& argv, msg_group* group)> run_msg_list;
};

// The hooks of the running engine.
inline MsgSetHooks& msgset_hooks() {
    return ov_state<MsgSetHooks>();
}
