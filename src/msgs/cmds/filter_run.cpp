/*
 * Runs each filter's action word as a command over a group of messages. run_filters settles the
 * candidates and gives each filter its own copy of them; run_filter_action has pick narrow that
 * copy when the action has further words, then executes the first word alone. ActionScope brackets
 * both steps, so pick and the action may change the current folder and the saved engine bits
 * without the caller noticing.
 */
#include "msgs/cmds/filter_run.h"

#include <optional>
#include <vector>

#include "general/catalog.h"
#include "general/report.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_group.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/task.h"

namespace {

constexpr uint32_t action_bits = EF_OUTPUT_PIPED | EF_INPUT_PIPED | EF_NO_REFRESH;

// The state an action changes, given back on every path: the bits of
// engine_flags it sets and the current folder.
class ActionScope {
public:
    ActionScope()
        : folder_(folder_state().current_folder),
          bits_(ov_engine().engine_flags & (action_bits | EF_IN_LIST)) {
        ov_engine().engine_flags |= action_bits;
    }
    ~ActionScope() {
        EngineState& st = ov_engine();
        // Only these bits go back to their saved state. Others the action raised stay, so EF_STOP
        // set during one filter is still seen by the loop in run_filters.
        st.engine_flags = (st.engine_flags & ~(action_bits | EF_IN_LIST)) | bits_;
        folder_state().current_folder = folder_;
    }
    ActionScope(const ActionScope&) = delete;
    ActionScope& operator=(const ActionScope&) = delete;

private:
    msg_folder* folder_;
    uint32_t bits_;
};

// Narrows the group to what pick selects with the filter's arguments (the
// action word stands in the place of the command name).
bool pick_messages(const strvec& action, msg_group& group) {
    CommandEntry* pick = find_command("pick");
    if (!pick) {
        error_message(MSG_WARNING, CATMSG(26596), "pick");
        return false;
    }
    // A copy, because the handler takes the vector by non-const reference and the action word is
    // needed again afterwards.
    strvec argv = action;
    if (pick->handler(static_cast<int>(argv.size()), argv, &group) < 0) return false;
    return msg_group_count(group) > 0;
}

}  // namespace

int run_filter_action(const strvec& action, msg_group& group) {
    if (action.empty()) return -1;
    ActionScope scope;
    EngineState& st = ov_engine();
    // A one-word action skips pick and keeps the whole group.
    if (action.size() > 1 && !pick_messages(action, group)) return -1;
    // The piped-output bit covers pick only; the action itself runs with piped input.
    st.engine_flags &= ~EF_OUTPUT_PIPED;
    int count = 0;
    std::optional<CommandList> list = build_command(action.front(), nullptr, count);
    if (!list || count < 0) return -1;
    return exec_argv_list(std::move(*list), &group);
}

void run_filters(std::string_view text, msg_group* group, FilterListId id) {
    const msg_folder& folder = current_folder();
    const int count = folder.mf_group.msg_cnt;
    if (count <= 0 || filter_records(id).empty()) return;
    msg_group parsed;
    if (!group) {
        const strvec words = vec_split(text, " \t", true);
        if (get_msg_list(words, parsed) <= 0) return;
        group = &parsed;
    }
    // The actions may define or remove filters: the run walks a copy.
    const std::vector<FilterRecord> filters = filter_records(id);
    gui_wait_cursor(true);
    struct CursorOff {
        ~CursorOff() { gui_wait_cursor(false); }
    } cursor_off;
    TaskScope task(TASK_START | TASK_QUIET, nullptr, 0);
    for (const FilterRecord& f : filters) {
        if (ov_engine().engine_flags & EF_STOP) break;
        // Made anew each round, since pick narrows it in place: if one filter cuts {0, 1, 2} to
        // {1}, the next still starts from {0, 1, 2}.
        msg_group candidates;
        if (!msg_group_init(candidates, count)) break;
        msg_group_combine(candidates, MgOp::MG_SET, *group);
        (void)run_filter_action(f.action, candidates);
    }
}
