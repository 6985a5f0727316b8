#include "msgs/folder/folder_state.h"

#include "general/engine_record.h"
#include "shell/var_effects.h"

FolderState::FolderState() {
    // Both records outside the table hold the spare end record from the
    // start, as every folder record does.
    spool_folder.mf_msgs.emplace_back();
    empty_folder.mf_msgs.emplace_back();
    open_folders.push_back(&spool_folder);
    current_folder = &empty_folder;
}

FolderState& folder_state() {
    return ov_state<FolderState>();
}

uint32_t new_folder_kind() {
    return var_words().folder_type == 24 ? FK_DELIMITED : FK_STANDARD;
}
