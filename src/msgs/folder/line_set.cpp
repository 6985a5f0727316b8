/*
 * Supplies the message-set hooks through which command code builds and uses sets of messages. A
 * set is a msg_group sized to the current folder; run_msg_list fills one from a typed message
 * list, then leaves it for a pipe or displays each message in turn. The functions work on the
 * folder that is current when they are called.
 */
#include "msgs/folder/line_set.h"

#include <cctype>
#include <string_view>

#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_group.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/msgset_hooks.h"

namespace {

std::shared_ptr<msg_group> make_line_set() {
    auto group = std::make_shared<msg_group>();
    if (!msg_group_init(*group, current_folder().mf_group.msg_cnt)) return nullptr;
    return group;
}

// Does nothing without windows or when the placeholder empty folder is current. The folder's own
// group is not merged into itself.
void merge_into_folder(msg_group& group) {
    FolderState& fs = folder_state();
    if (!gui_windows_up() || fs.current_folder == &fs.empty_folder) return;
    msg_group& own = fs.current_folder->mf_group;
    if (&group != &own) msg_group_combine(own, MgOp::MG_ADD, group);
}

bool add_current(msg_group& group) {
    const msg_group& own = current_folder().mf_group;
    if (own.msg_cnt <= 0 || own.mg_current < 0) return false;
    return msg_group_add(group, own.mg_current);
}

// "3-5" or "$" may begin a list, "sort" may not. The cast matters: isdigit is undefined for a
// negative char.
bool may_begin_list(const std::string& word) {
    if (word.empty()) return false;
    const char c = word[0];
    return std::isdigit(static_cast<unsigned char>(c)) ||
           std::string_view("^.*$-{}`").find(c) != std::string_view::npos;
}

std::optional<int> run_msg_list(strvec& argv, msg_group* group) {
    if (!group || argv.empty() || !may_begin_list(argv[0])) return std::nullopt;
    FolderState& fs = folder_state();
    msg_group& own = fs.current_folder->mf_group;
    const int cur = own.mg_current;
    // Must be noted before get_msg_list, which may add the current message itself; afterwards the
    // two cases look alike.
    const bool had_current = msg_group_test(*group, cur);
    const int used = get_msg_list(argv, *group);
    if (used < 0) return -1;
    if (used == 0) {
        // The default the list put in is taken out again; a message that
        // came along the pipe stays.
        if (!had_current) msg_group_remove(*group, cur);
        return std::nullopt;
    }
    EngineState& st = ov_engine();
    // The filled group is the result for the next command of the pipe, so nothing is displayed.
    if (st.engine_flags & EF_OUTPUT_PIPED) return 0;
    if (!fs.display_msg) return std::nullopt;
    // The count is read again each round because display_msg runs in between. Indexes are 0-based,
    // but display_msg takes numbers from 1.
    for (int i = msg_group_next(-1, *group); i >= 0 && i < own.msg_cnt;
         i = msg_group_next(i, *group)) {
        if (st.engine_flags & EF_STOP) return -1;
        own.mg_current = i;
        if (fs.display_msg(i + 1) < 0) return -1;
    }
    // Catches a stop that came during the last message, after the check in the loop.
    return (st.engine_flags & EF_STOP) ? -1 : 0;
}

}  // namespace

void install_line_set_hooks() {
    MsgSetHooks& h = msgset_hooks();
    h.make_line_set = make_line_set;
    h.clear_set = msg_group_clear;
    h.merge_into_folder = merge_into_folder;
    h.add_current = add_current;
    // Asks for the current folder at each call, so the count follows a change of folder.
    h.message_count = [] { return current_folder().mf_group.msg_cnt; };
    h.run_msg_list = run_msg_list;
}
