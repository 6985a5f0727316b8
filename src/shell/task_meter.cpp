#include "shell/task_meter.h"

#include <unistd.h>

#include <memory>
#include <vector>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "shell/cmdtab.h"
#include "shell/display_render.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/help.h"
#include "shell/line_input.h"
#include "shell/task.h"
#include "shell/var_effects.h"

namespace {

struct MeterEntry {
    TaskMeterRecord record;
    int importance = -2;
    int nesting = 0;
};

struct MeterState {
    std::vector<MeterEntry> stack = std::vector<MeterEntry>(1);  // [0]: the bottom, never popped
    bool shown = false;
    bool line_up = false;  // the terminal's progress line is on the screen
    TaskMeterHooks hooks;
};

MeterState& meter() {
    return ov_state<MeterState>();
}

void erase_line();

// While the progress line stands on the terminal, this table is in use: the
// first output of any kind erases the line, so that it never runs into
// what the program says, and gives the terminal table back.
void erase_then_print(std::string_view text) {
    erase_line();
    front_end().print(text);
}
void erase_then_controls(std::string_view controls) {
    erase_line();
    front_end().send_controls(controls);
}
void erase_then_status(const char* text) {
    erase_line();
    front_end().print_status(text);
}
int erase_then_box(int level, const char* text, void* owner) {
    erase_line();
    return front_end().message_box(level, text, owner);
}
int erase_then_confirm(int type, const char* text) {
    erase_line();
    return front_end().confirm(type, text);
}
int erase_then_help(const char* topic, uint32_t flags) {
    erase_line();
    return front_end().show_help(topic, flags);
}
void erase_then_bell() {
    erase_line();
    front_end().bell();
}
void erase_then_wait(bool on) {
    front_end_plain().wait_cursor(on);
}
void erase_then_exit(int status) {
    erase_line();
    front_end().exit(status);
}

const FrontEnd line_up_table = [] {
    FrontEnd t = front_end_plain();
    t.print = erase_then_print;
    t.send_controls = erase_then_controls;
    t.print_status = erase_then_status;
    t.message_box = erase_then_box;
    t.confirm = erase_then_confirm;
    t.show_help = erase_then_help;
    t.bell = erase_then_bell;
    t.wait_cursor = erase_then_wait;
    t.exit = erase_then_exit;
    return t;
}();

void write_err(const std::string& out) {
    // A progress line is the engine's own control of the terminal.
    (void)!write(STDERR_FILENO, out.data(), out.size());
}

void erase_line() {
    MeterState& m = meter();
    if (&front_end() == &line_up_table) (void)front_end_install(&front_end_plain());
    if (!m.line_up) return;
    m.line_up = false;
    write_err("\r\033[K");
}

// The terminal's meter: one line on standard error while it is a terminal
// that the user reads, and the terminal table is the one in use.
void show_line(std::string_view text) {
    if (!line_input_interactive() || !isatty(STDERR_FILENO)) return;
    if (&front_end() != &front_end_plain() && &front_end() != &line_up_table) return;
    write_err("\r" + display_render(text) + "\033[K");
    meter().line_up = true;
    (void)front_end_install(&line_up_table);
}

void show_on_terminal(const TaskMeterRecord& r) {
    if (r.message.empty() || !(r.flags & METER_ACTIVE)) {
        erase_line();
        return;
    }
    std::string text = r.text ? r.text : r.message;
    if (!r.text && (r.flags & METER_PERCENT) && r.value >= 0 && r.value <= 100)
        text += str_format(" %d%%", r.value);
    show_line(text);
}

void show(const TaskMeterRecord& r) {
    MeterState& m = meter();
    if (m.hooks.show) m.hooks.show(r);
    else show_on_terminal(r);
}

int poll() {
    MeterState& m = meter();
    return m.hooks.poll ? m.hooks.poll() : 0;
}

}  // namespace

void task_meter_clear_line() {
    erase_line();
}

void task_meter_line(std::string_view text) {
    if (!meter().hooks.show) show_line(text);
}

TaskMeterHooks& task_meter_hooks() {
    return meter().hooks;
}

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
        if (level == -1 || level > value) return 0;
        m.shown = true;
        show(m.stack.back().record);
        return 0;
    }
    if (flags & TASK_END) {
        while (m.stack.size() > 1 && m.stack.back().nesting > nesting) m.stack.pop_back();
        if (m.shown) {
            show(m.stack.back().record);
            if (m.stack.size() == 1) m.shown = false;
        }
        return 0;
    }
    MeterEntry& top = m.stack.back();
    if (!m.shown || m.stack.size() == 1 || top.importance < level) return 0;
    TaskMeterRecord& r = top.record;
    r.flags = (r.flags & (METER_TEXT | METER_WINDOW)) | METER_ACTIVE | METER_CHANGED | METER_UPDATE;
    if (flags & TASK_SHOW_A) r.flags |= METER_SHOW_A;
    r.value = value;
    if (!(flags & TASK_SHOW_B)) r.flags |= METER_PERCENT;
    if ((flags & TASK_TEXT) && message) {
        r.flags |= METER_TEXT;
        r.text = message;
    }
    show(r);
    r.text = nullptr;
    switch (poll()) {
        case 1:
            ov_engine().engine_flags |= EF_STOP;
            return 1;
        case 2:
            r.flags &= ~METER_ACTIVE;
            show(r);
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
    level = 1;
    const char* msg = message.empty() ? nullptr : message.c_str();
    int result = task_progress(flags, msg, 2);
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
