/*
 * Opens a folder by path into a slot of the open-folder table, and prints the message records of
 * the current folder. open_folder_path first looks for a folder already open, then tests the path,
 * takes a slot, makes it current and loads into it. Once the slot is taken, a failure must go
 * through drop_slot, which empties the slot and makes the earlier folder current again. The shared
 * folder state holds the current and the previous folder.
 */
#include "msgs/cmds/folder_open.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "compat/tempfile.h"
#include "general/report.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_load.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_group.h"
#include "msgs/mime/mail_result.h"
#include "shell/cmdtab.h"
#include "shell/engine_main.h"
#include "shell/front_end.h"
#include "shell/init.h"
#include "shell/msgout.h"

namespace {

// The comparison is exact, so another spelling of the same path does not match. With no mailbox
// path set, nothing matches.
bool is_mailbox(const std::string& path) {
    const std::optional<std::string>& mailbox = init_state().mailbox_path;
    return mailbox && *mailbox == path;
}

// Gives a slot back after a failed open.
void drop_slot(msg_folder& f, msg_folder* was_current) {
    // The copy must be removed before mf_tmpname is cleared, since that name is the only way to
    // find it here.
    if (!f.mf_tmpname.empty()) (void)remove_tmp_file(f.mf_tmpname);
    close_folder_files(f);
    f.mf_tmpname.clear();
    f.mf_name.clear();
    f.mf_flags &= ~(MF_IN_USE | MF_BUSY);
    f.mf_msgs.clear();
    // One entry stays although the count is 0: the table keeps a record past the last message.
    f.mf_msgs.resize(1);
    f.mf_group.msg_cnt = 0;
    folder_state().current_folder = was_current;
}

}  // namespace

msg_folder* open_folder_path(const std::string& path, bool readonly, msg_group* group) {
    FolderState& fs = folder_state();
    MailValue<msg_folder*> found = lookup_folder(path.c_str(), -1, 0);
    if (mail_report(found.result()) != 0) return nullptr;
    // For a folder already open, `readonly` has no effect and `group` is left untouched.
    if (msg_folder* open = found.value()) {
        fs.current_folder = open;
        return open;
    }
    struct stat st {};
    const uint32_t kind = test_folder(path, &st);
    if (kind == FK_MISSING) {
        // No system mailbox yet is no mail: the start stays in the empty
        // folder without a word.
        if (errno == ENOENT && is_mailbox(path)) return nullptr;
        // The path can be judged missing with errno still 0; ENOENT then gives the system error
        // message a reason.
        if (errno == 0) errno = ENOENT;
        error_message(MSG_SYS_ERROR, CATMSG(24309), path.c_str());
        return nullptr;
    }
    if (kind == FK_NOT_FOLDER) {
        error_message(MSG_WARNING, CATMSG(23883), path.c_str());
        return nullptr;
    }
    if (access(path.c_str(), R_OK) != 0) {
        error_message(MSG_SYS_ERROR, CATMSG(24309), path.c_str());
        return nullptr;
    }
    if (access(path.c_str(), W_OK) != 0) readonly = true;

    MailValue<msg_folder*> slot = new_folder_slot(is_mailbox(path) ? 0 : 1, kind);
    if (mail_report(slot.result()) != 0) return nullptr;
    msg_folder* f = slot.value();
    msg_folder* was_current = fs.current_folder;
    if (!was_current->mf_name.empty() && was_current->mf_name != path)
        fs.prev_folder_name = was_current->mf_name;
    fs.current_folder = f;
    // MF_BUSY stays set until the load is finished; on failure drop_slot clears it.
    f->mf_flags |= MF_BUSY;
    f->mf_name = path;
    if (readonly) f->mf_flags |= MF_READONLY;
    if (!readonly || is_dir_kind(kind)) {
        std::optional<std::string> copy = tmp_file_name("fld");
        if (!copy) {
            error_message(MSG_SYS_ERROR, CATMSG(23641));
            drop_slot(*f, was_current);
            return nullptr;
        }
        // Stored before the load, so that drop_slot can remove the copy if the load fails.
        f->mf_tmpname = *copy;
    }
    // An empty file or directory skips the loader and opens with no messages, which makes
    // mg_current -1 below.
    if (kind != FK_EMPTY && kind != FK_EMPTY_DIRECTORY) {
        MailResult loaded = load_folder(*f, path, LOAD_FOLDER, 0, nullptr);
        const MailCode code = loaded.code();
        (void)mail_report(loaded);
        if (code != MailCode::ok && code != MailCode::partial) {
            drop_slot(*f, was_current);
            return nullptr;
        }
        // A partly read folder stays open with what was loaded, but the flag makes ov_merge refuse
        // to add to it.
        if (code == MailCode::partial) f->mf_flags |= MF_LOAD_ERRORS;
    }
    f->newest_msg = f->mf_group.msg_cnt;
    f->mf_group.mg_current = f->mf_group.msg_cnt > 0 ? 0 : -1;
    f->mf_flags &= ~MF_BUSY;
    gui_folder_opened(*f);
    if (group) {
        msg_group_clear(*group);
        for (int i = 0; i < f->mf_group.msg_cnt; ++i) (void)msg_group_add(*group, i);
    }
    return f;
}

int ov_folder_records(int, strvec&, msg_group*) {
    const msg_folder& f = current_folder();
    if (!(f.mf_flags & MF_IN_USE)) {
        error_message(MSG_WARNING, CATMSG(24039));
        return -1;
    }
    for (int i = 0; i < f.mf_group.msg_cnt; ++i) {
        const msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
        // Numbers are printed from 1 although records are indexed from 0. IN_PRIVATE is masked out
        // of the status bits.
        print("%d %lld %lld %lld %#x\n", i + 1, static_cast<long long>(m.m_offset),
              static_cast<long long>(m.m_lines), static_cast<long long>(m.m_size),
              m.m_flags & ~uint32_t{IN_PRIVATE});
    }
    return 0;
}

namespace {

constexpr CommandEntry folder_open_rows[] = {
    {"folder_records", ov_folder_records, CMD_HIDDEN},
};

}  // namespace

void register_folder_open_commands() { register_commands(folder_open_rows); }

void install_folder_open_seams() {
    // Any kind other than missing or empty counts as true, even a file that is not a folder.
    startup_seams().folder_has_changed = [](const std::string& folder) {
        const uint32_t kind = test_folder(folder);
        return kind != FK_MISSING && kind != FK_EMPTY && kind != FK_EMPTY_DIRECTORY;
    };
}
