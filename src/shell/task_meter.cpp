/*
 * Keeps a stack of the open operations that report progress and draws the newest one through the
 * front end's meter. task_progress calls uitaskm_update on starts that are not quiet, on updates
 * and on ends, and an update also polls the front end for a stop. The task_meter command takes the
 * same path through task_progress, so a script's operation nests with the engine's own.
 */
#include "shell/task_meter.h"

#include <memory>
#include <vector>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/help.h"
#include "shell/task.h"
#include "shell/var_effects.h"

namespace {

struct MeterEntry {
    TaskMeterRecord record;
    // The start's value, compared with intr_level to decide whether the entry is drawn.
    int importance = -2;
    // Depth of the operation stack at the start. Quiet operations push no entry, so this can
    // exceed the entry's index.
    int nesting = 0;
};

struct MeterState {
    std::vector<MeterEntry> stack = std::vector<MeterEntry>(1);  // [0]: the bottom, never popped
    bool shown = false;
};

MeterState& meter() {
    return ov_state<MeterState>();
}

void show(const TaskMeterRecord& r) { gui_task_meter(r); }

int poll() { return gui_task_meter_poll(); }

}  // namespace

size_t task_meter_depth() {
    return meter().stack.size() - 1;
}

int uitaskm_update(uint32_t flags, int nesting, const char* message, int value) {
    MeterState& m = meter();
    const int level = var_words().intr_level;
    if (flags & TASK_START) {
        MeterEntry e;
        e.record.flags = METER_ACTIVE | METER_CHANGED;
        if ((flags & TASK_METER_WINDOW) || (m.stack.back().record.flags & METER_WINDOW))
            e.record.flags |= METER_WINDOW;
        e.record.message = message ? message : "";
        e.importance = value;
        e.nesting = nesting;
        m.stack.push_back(std::move(e));
        // The entry stays pushed though undrawn, so the matching end still finds it.
        if (level == -1 || level > value) return 0;
        m.shown = true;
        show(m.stack.back().record);
        return 0;
    }
    if (flags & TASK_END) {
        while (m.stack.size() > 1 && m.stack.back().nesting > nesting) m.stack.pop_back();
        // `nesting` is the depth left after the end: closing from 2 to 1 pops the entry of nesting
        // 2 and redraws the one beneath.
        if (m.shown) {
            show(m.stack.back().record);
            if (m.stack.size() == 1) m.shown = false;
        }
        return 0;
    }
    MeterEntry& top = m.stack.back();
    if (!m.shown || m.stack.size() == 1 || top.importance < level) return 0;
    TaskMeterRecord& r = top.record;
    // Only the text and window bits outlive an update; the others are set afresh from this call's
    // flags.
    r.flags = (r.flags & (METER_TEXT | METER_WINDOW)) | METER_ACTIVE | METER_CHANGED | METER_UPDATE;
    if (flags & TASK_SHOW_A) r.flags |= METER_SHOW_A;
    r.value = value;
    if (!(flags & TASK_SHOW_B)) r.flags |= METER_PERCENT;
    if ((flags & TASK_TEXT) && message) {
        r.flags |= METER_TEXT;
        r.text = message;
    }
    show(r);
    // The text belongs to the caller and may not outlive this call.
    r.text = nullptr;
    switch (poll()) {
        case 1:
            // task_progress ignores the result here and reads this bit instead.
            ov_engine().engine_flags |= EF_STOP;
            return 1;
        case 2:
            r.flags &= ~METER_ACTIVE;
            show(r);
            // With intr_level at 0 or above, later updates of these entries return early, while
            // operations started afterwards can be drawn.
            for (size_t i = 1; i < m.stack.size(); ++i) m.stack[i].importance = -1;
            return 0;
        default:
            return 0;
    }
}

int ov_task_meter(int argc, strvec& argv, msg_group*) {
    uint32_t flags = 0;
    int forms = 0;  // -on, -off, -c given
    bool any = false;
    bool window = false;
    int i = 1;
    for (; i < argc && !is_data(argv[i]) && !argv[i].empty() && argv[i][0] == '-'; ++i) {
        const std::string& a = argv[i];
        any = true;
        if (a == "-?") return print_help(0, argv[0], command_help_file());
        if (a == "-c") {
            flags |= TASK_UPDATE;
            ++forms;
        } else if (a == "-n") {
            flags |= TASK_SHOW_B;
        } else if (a == "-on") {
            flags |= TASK_START;
            ++forms;
        } else if (a == "-off") {
            flags |= TASK_END;
            ++forms;
        } else if (a.size() > 1 && a[1] == 'o') {
            error_message(MSG_WARNING, "%s: -on or -off", argv[0].c_str());
            return -1;
        } else if (a == "-w") {
            window = true;
        }
    }
    if (!any || forms > 1 || (forms == 0 && !window)) {
        error_message(MSG_WARNING, CATMSG(16023), argv[0].c_str());
        return -1;
    }
    // -w alone or with -off becomes a start; with -c it stays an update.
    if (window) {
        if (forms == 0) flags |= TASK_START;
        flags &= ~TASK_END;
        if (!(flags & (TASK_START | TASK_UPDATE))) flags |= TASK_START;
        flags |= TASK_METER_WINDOW;
    }
    std::string message = vec_join(strvec(argv.begin() + i, argv.begin() + argc), " ");
    if (!message.empty()) flags |= TASK_TEXT;
    int32_t& level = var_words().intr_level;
    const int32_t before = level;
    // Importance 2 passes level 1, so the meter is drawn even when the user's level is -1.
    level = 1;
    const char* msg = message.empty() ? nullptr : message.c_str();
    int result = task_progress(flags, msg, 2);
    // A start does not poll the front end, so an update follows to show the text and pick up a
    // stop.
    if (flags & TASK_START)
        result = task_progress((flags & ~(TASK_START | TASK_END)) | TASK_UPDATE, msg, 2);
    level = before;
    return result;
}

namespace {

constexpr CommandEntry meter_rows[] = {{"task_meter", ov_task_meter, 0}};

}  // namespace

void register_task_meter_commands() {
    register_commands(meter_rows);
}
