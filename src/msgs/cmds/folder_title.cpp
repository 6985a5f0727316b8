/*
 * Turns a slot of the open-folder table into the line that shows it, and a folder record into a
 * display name. format_folder_title settles which record and slot are meant, recounts the record's
 * messages and then has the status text formatted. It therefore writes to the record: the three
 * counters and the MF_NEW_MAIL flag can change on the way.
 */
#include "msgs/cmds/folder_title.h"

#include "general/catalog.h"
#include "msgs/folder/folder_prompt.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/mail_check.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/paths.h"

std::string folder_label(const msg_folder& fld) {
    if (&fld == &folder_state().spool_folder) return spool_display_name();
    if (fld.mf_flags & MF_NEVER_UPDATE) return static_format(CATMSG(24407), fld.mf_slot);
    if (fld.mf_name.empty()) return {};
    return abbrev_path(fld.mf_name);
}

std::string format_folder_title(int index, msg_folder* fld) {
    FolderState& fs = folder_state();
    auto absent = [&](int i) {
        return static_format("[%d]  %s", i, i == 0 ? CATMSG(23910) : CATMSG(23911));
    };
    if (index >= 0 && !fld) {
        if (index >= open_folder_slots() || !fs.open_folders[static_cast<size_t>(index)])
            return absent(index);
        fld = fs.open_folders[static_cast<size_t>(index)];
    }
    if (!fld) return "Internal error";
    int slot = -1;
    // A matching index is kept as it is; otherwise the table is searched by record address, so a
    // call with index -1 and a record still finds its slot.
    if (index >= 0 && index < open_folder_slots() &&
        fs.open_folders[static_cast<size_t>(index)] == fld)
        slot = index;
    for (int i = 0; slot < 0 && i < open_folder_slots(); ++i)
        if (fs.open_folders[static_cast<size_t>(i)] == fld) slot = i;
    fld->mf_new = fld->mf_unread = fld->mf_deleted = 0;
    if (slot < 0) {
        if (fld == &fs.spool_folder || fld == &fs.empty_folder) return CATMSG(23912);
        return "Internal error";
    }
    if (!(fld->mf_flags & MF_IN_USE)) return absent(slot);
    bool arrived = false;
    for (int i = 0; i < fld->mf_group.msg_cnt; ++i) {
        const uint32_t m = fld->mf_msgs[static_cast<size_t>(i)].m_flags;
        if (m & UNREAD) ++fld->mf_unread;
        // A deleted message is left out of mf_new but still counts in mf_unread: UNREAD with
        // DELETED gives unread 1, deleted 1, new 0.
        if (m & DELETED)
            ++fld->mf_deleted;
        else if (!(m & OLD))
            ++fld->mf_new;
        if (m & ARRIVED) arrived = true;
    }
    // MF_NEW_MAIL is dropped once no message carries ARRIVED; it is not set here.
    if (!arrived) fld->mf_flags &= ~MF_NEW_MAIL;
    const char* format = get_var("folder_title");
    std::string fmt = format ? format : fld->mf_group.msg_cnt == 1 ? CATMSG(23919) : CATMSG(23920);
    const std::string text = format_folder_prompt(*fld, fmt);
    const char mark = fld == fs.current_folder                                              ? '+'
                      : !fs.prev_folder_name.empty() && fld->mf_name == fs.prev_folder_name ? '-'
                                                                                            : ' ';
    return static_format("[%d]%c %s", slot, mark, text.c_str());
}
