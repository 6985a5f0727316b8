#include "msgs/cmds/msgs_install.h"

#include "msgs/addr/aliases.h"
#include "msgs/addr/dirserv.h"
#include "msgs/cmds/attach_cmd.h"
#include "msgs/cmds/compose_actions.h"
#include "msgs/cmds/compose_start.h"
#include "msgs/cmds/detach.h"
#include "msgs/compose/body_layout.h"
#include "msgs/compose/copies.h"
#include "msgs/compose/composition.h"
#include "msgs/compose/mark_sent.h"
#include "msgs/cmds/display_cmds.h"
#include "msgs/cmds/edit_pipe.h"
#include "msgs/cmds/folder_change.h"
#include "msgs/cmds/folder_cmd.h"
#include "msgs/folder/folder_index.h"
#include "msgs/cmds/folder_cmds.h"
#include "msgs/folder/folder_prompt.h"
#include "msgs/cmds/folder_rename.h"
#include "msgs/cmds/lpr.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_rewrite.h"
#include "msgs/folder/folder_state.h"
#include "msgs/mime/attach_types.h"
#include "msgs/mime/header_words.h"
#include "msgs/cmds/headers_cmd.h"
#include "msgs/folder/line_set.h"
#include "msgs/cmds/loops.h"
#include "msgs/cmds/mail_cmd.h"
#include "msgs/folder/msg_flags.h"
#include "msgs/mime/mime_types.h"
#include "msgs/folder/msg_group.h"
#include "msgs/folder/msg_list.h"
#include "msgs/cmds/pick.h"
#include "msgs/cmds/remove_cmd.h"
#include "msgs/cmds/sort.h"
#include "msgs/cmds/status_cmds.h"
#include "msgs/folder/summary.h"
#include "shell/cmdline.h"
#include "shell/engine_main.h"
#include "shell/front_end.h"
#include "shell/quit.h"
#include "shell/var_hooks.h"

namespace {

void register_msgs_commands() {
    register_msg_list_commands();
    register_folder_cmd_commands();
    register_headers_commands();
    register_display_commands();
    register_detach_commands();
    register_attach_commands();
    register_status_commands();
    register_msg_flags_commands();
    register_loop_commands();
    register_sort_commands();
    register_pick_commands();
    register_folder_cmds();
    register_folder_rename_commands();
    register_edit_pipe_commands();
    register_remove_commands();
    register_compose_action_commands();
    register_mail_commands();
    register_lpr_commands();
}

// The computed variables the folders keep; the others stay with the hook
// installed before, or read as they do without one.
std::optional<std::string> folder_var(
    const std::function<std::optional<std::string>(std::string_view)>& before, std::string_view name) {
    if (name == "openfolders") return openfolders_value();
    if (name == "thisfolder") {
        const msg_folder& f = current_folder();
        if (!(f.mf_flags & MF_IN_USE) || f.mf_name.empty()) return std::nullopt;
        return f.mf_name;
    }
    if (name == "compositions") return comp_list_value();
    if (before) return before(name);
    if (name == "selected") return std::string();
    return std::nullopt;
}

// A new setting of hidden or show_deleted applies to every message alike.
void clear_hidden_marks() {
    for (msg_folder* f : folder_state().open_folders) {
        if (!f) continue;
        for (msg_rec& m : f->mf_msgs) m.m_flags &= ~(HIDDEN | UNHIDDEN);
    }
}

}  // namespace

void msgs_install() {
    // The directory check of addresses as they are entered: a check that
    // was stopped keeps the list as typed (the error was shown), so that
    // nothing the user typed is lost.
    compose_hooks().directory_check = [](std::string_view list) -> std::optional<std::string> {
        DirservResult r = dirserv_check(list, false, false);
        if (!r.ok) return std::string(list);
        return std::move(r.list);
    };
    StartupSeams& seams = startup_seams();
    seams.register_commands.push_back(register_msgs_commands);
    seams.mime_init = mime_init;
    // Compositions a crash left behind come back before the sweep would
    // take their files.
    seams.sweep_leftovers = [] {
        (void)recover_drafts();
        sweep_private_leftovers();
    };
    seams.named_folder_current = [] { return !current_folder().mf_name.empty(); };
    seams.update_folder = [] { gui_update_folder(current_folder(), FOLDER_UPDATE_COUNT); };

    VarHooks& hooks = var_hooks();
    hooks.textpart_charset = textpart_charset_changed;
    hooks.msg_group_text = [](msg_group* group) -> std::optional<std::string> {
        if (!group) return std::string();
        return msg_group_to_str(*group);
    };
    hooks.computed_var = [before = hooks.computed_var](std::string_view name) { return folder_var(before, name); };
    install_compose_action_hooks();
    install_compose_start_hooks();
    if (!seams.send_from_command_line) seams.send_from_command_line = send_from_command_line;
    hooks.clear_hidden_marks = clear_hidden_marks;
    hooks.message_format = [](std::string_view format) -> std::optional<std::string> {
        const msg_group& own = current_folder().mf_group;
        if (own.msg_cnt <= 0 || own.mg_current < 0 || own.mg_current >= own.msg_cnt)
            return std::nullopt;
        return format_hdr_fmt(own.mg_current, format, false);
    };
    install_line_set_hooks();
    mime_hooks().decode_header_value = [](std::string_view value) {
        std::string out;
        decode_header_text(value, false, out);
        return out;
    };
    mime_hooks().decode_param_value = decode_param_text;
    install_attach_types_hooks();
    install_alias_hooks();
    install_mark_sent_hooks();
    install_copy_hooks();
    install_body_layout_hooks();
    quit_hooks().end_compositions = end_all_compositions;
    install_folder_cmd_seams();
    // The summaries of a folder just made current are for a user at the
    // terminal; a script's output stays what its own commands print.
    folder_cmd_seams().show_headers = [](int current) {
        if (!engine_main_state().interactive_session) return;
        print_folder_status(false);
        (void)cmd_line("headers " + std::to_string(current), nullptr);
    };
    FolderRenameSeams& rename_seams = folder_rename_seams();
    // The rename command tells of an index left behind in its own words.
    rename_seams.rename_index = [](const std::string& from, const std::string& to) {
        return rename_index(from, to).ok() ? 0 : -1;
    };
    rename_seams.close_folder = [](msg_folder& folder) {
        return mail_report(shut_folder(folder, 0, nullptr));
    };
    install_folder_prompt_hooks();
    install_display_seams();
    install_detach_seams();
    FolderState& fs = folder_state();
    if (!fs.display_msg) fs.display_msg = [](int number) { return display_msg(number - 1, 0, 0); };
}
