/*
 * Stands in for the user interface while a test drives the engine: a table of plain functions
 * notes the engine's calls in the current GuiRecord and returns the replies the test set there. A
 * GuiFake installs both the table and its own record and later puts the former ones back, so the
 * functions find the record through the engine state and hold nothing themselves. Questions take
 * their answers from the script's queues, and one left without an answer fails the test but still
 * gets a refusal, so the command can finish. Settings such as interactive or pager_rows give the
 * same reply until the test changes them.
 */
#include "support/gui_fake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "general/engine_record.h"
#include "msgs/folder/folder_rec.h"
#include "shell/task_meter.h"
#include "syncstore/sync_scenario.h"

namespace {

// The record the table's functions write to: the fake's part of the engine
// record, so that a fresh engine has none.
struct FakeGuiState {
    GuiRecord* active = nullptr;
};

// Needs a live GuiFake in the current engine: without one the pointer is null and must not be
// followed.
GuiRecord& active() { return *ov_state<FakeGuiState>().active; }

// A std::string must not be built from a null pointer, so null gets a text of its own. An empty
// text stays empty, and a test can tell the two apart.
std::string text_arg(const char* text) { return text ? std::string(text) : "(null)"; }
std::string hex_arg(uint32_t flags) {
    // The longest result, 0xffffffff, takes ten characters and the closing zero, so it fits.
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%x", flags);
    return buf;
}

// The reference points into the calls vector and holds only until the next call is recorded, since
// growth may move the elements. The functions that need the call afterwards, for a failure
// message, keep a copy.
GuiCall& record(std::string name, std::vector<std::string> args = {}) {
    return active().calls.emplace_back(GuiCall{std::move(name), std::move(args)});
}

// The members of `changed` among the folder's messages, as "0 2 3" (read
// from the bits themselves: this library stands below the folder code).
std::string members(const msg_folder& folder, const msg_group& changed) {
    std::string out;
    // The smaller count is the bound, so the loop neither reads bits from mg_max on nor names a
    // message the folder does not have.
    const int n = std::min(changed.mg_max, folder.mf_group.msg_cnt);
    for (int i = 0; i < n; ++i) {
        // Message i is bit i % 8 of byte i / 8, lowest bit first: message 10 is bit 2 of byte 1. A
        // first byte of 0x0d has bits 0, 2 and 3 set and gives "0 2 3".
        if (!(changed.mg_list[static_cast<size_t>(i) / 8] & (1u << (i & 7)))) continue;
        if (!out.empty()) out += ' ';
        out += std::to_string(i);
    }
    return out;
}

// Takes the next answer of `queue`, or fails the test when there is none.
template <typename T>
std::optional<T> next_answer(std::deque<T>& queue, const GuiCall& call) {
    if (queue.empty()) {
        // ADD_FAILURE marks the test as failed but lets it run on, so each caller turns the empty
        // result into a reply of its own.
        ADD_FAILURE() << "the engine asked " << call.text()
                      << " and the front end's script holds no answer for it";
        return std::nullopt;
    }
    T answer = std::move(queue.front());
    queue.pop_front();
    return answer;
}

void fake_print(std::string_view text) {
    record("print", {std::string(text)});
    active().printed += text;
}
// The engine's own controls land among the text, where the terminal shows
// their effect.
void fake_controls(std::string_view controls) {
    record("send_controls", {std::string(controls)});
    active().printed += controls;
}
void fake_print_status(const char* text) { record("print_status", {text_arg(text)}); }
int fake_box(int level, const char* text, void*) {
    record("message_box", {std::to_string(level), text_arg(text)});
    active().boxes.push_back({level, text});
    return 1;
}
void fake_progress_line(std::string_view text) { record("progress_line", {std::string(text)}); }
void fake_bell() {
    record("bell");
    ++active().bells;
}

bool fake_interactive() {
    record("interactive");
    return active().interactive;
}
int fake_confirm(int type, const char* text) {
    const GuiCall call = record("confirm", {std::to_string(type), text_arg(text)});
    GuiRecord& r = active();
    r.questions.emplace_back(text_arg(text));
    // The script comes first: with 2 queued and confirm_answer at 1, the first question gets 2 and
    // later ones get 1. Only when confirm_answer is reset does an empty queue reach next_answer,
    // which fails the test and leads to 4.
    if (r.script.confirm.empty() && r.confirm_answer) return *r.confirm_answer;
    return next_answer(r.script.confirm, call).value_or(4);
}
bool fake_attended() {
    record("attended");
    return active().interactive;
}
bool fake_owns_terminal() {
    record("owns_terminal");
    return false;
}
int fake_choose_one(std::string& answer, std::string_view prompt, const char* deflt,
                    const strvec& choices, uint32_t flags) {
    // The fixed arguments go first, so in the recorded call the choices begin at args[3], however
    // many there are.
    std::vector<std::string> args = {std::string(prompt), text_arg(deflt), hex_arg(flags)};
    args.insert(args.end(), choices.begin(), choices.end());
    const GuiCall call = record("choose_one", std::move(args));
    const std::optional<GuiScript::Choice> choice = next_answer(active().script.choose_one, call);
    if (!choice) return -1;
    // The caller's string changes only with result 0. For other results, and for a missing script
    // entry, it keeps what it held.
    if (choice->result == 0) answer = choice->answer;
    return choice->result;
}
std::optional<std::string> fake_prompt(std::string_view prompt, std::string_view deflt,
                                       uint32_t flags) {
    const bool hidden = (flags & PROMPT_HIDDEN) != 0;
    const GuiCall call =
        record(hidden ? "hidden_prompt" : "prompt", {std::string(prompt), std::string(deflt),
                                                     hex_arg(flags)});
    GuiScript& s = active().script;
    // Two optionals are nested here: the outer one is empty when the script has run out, the inner
    // one when the script says Cancel. Both reach the engine as no answer, but only the first
    // fails the test.
    return next_answer(hidden ? s.hidden_prompt : s.prompt, call).value_or(std::nullopt);
}
bool fake_read_input(std::string& out) {
    record("read_input");
    std::optional<std::string>& input = active().input;
    // Having no input differs from having an empty one: an empty string still returns true once.
    // The text is appended to what `out` already holds, and the reset makes the next call return
    // false.
    if (!input) return false;
    out += *input;
    input.reset();
    return true;
}
bool fake_input_ended() {
    record("input_ended");
    return true;
}
int fake_read_key(const std::function<void()>& prompt) {
    record("read_key");
    // The callback runs although no key will come, so whatever it prints is recorded as well.
    if (prompt) prompt();
    return -1;
}

int fake_pager_rows() {
    record("pager_rows");
    return active().pager_rows;
}
int fake_pager_columns() {
    record("pager_columns");
    return active().pager_columns;
}

void fake_task_meter(const TaskMeterRecord& meter) {
    record("task_meter", {meter.message, text_arg(meter.text), std::to_string(meter.value)});
}
int fake_task_meter_poll() {
    record("task_meter_poll");
    // This is a standing answer, not a queue: a test that sets 1 gets Stop at every poll until it
    // sets another value.
    return active().meter_poll;
}

// The callback is dropped and never runs, so no test depends on a timer firing. Only the interval
// is recorded.
void fake_set_timer(unsigned ms, void (*)()) { record("set_timer", {std::to_string(ms)}); }
void fake_blocking_hook() {
    record("blocking_hook");
    GuiRecord& r = active();
    ++r.blocking_hooks;
    if (r.on_blocking_hook) r.on_blocking_hook();
}

void fake_folder_opened(msg_folder& folder) { record("folder_opened", {folder.mf_name}); }
void fake_folder_closed(msg_folder& folder) { record("folder_closed", {folder.mf_name}); }
void fake_new_msgs(msg_folder& folder, int first) {
    record("new_msgs", {folder.mf_name, std::to_string(first)});
}
void fake_msg_range(msg_folder& folder, int from, int to) {
    record("msg_range_changed", {folder.mf_name, std::to_string(from), std::to_string(to)});
}
void fake_msgs_changed(msg_folder& folder, const msg_group& changed) {
    record("msgs_changed", {folder.mf_name, members(folder, changed)});
}
void fake_folder_resorted(msg_folder& folder) { record("folder_resorted", {folder.mf_name}); }
void fake_title_changed() { record("folder_title_changed"); }
void fake_var_changed(const char* name) { record("var_changed", {text_arg(name)}); }
void fake_update_folder(msg_folder& folder, uint32_t flags) {
    record("update_folder", {folder.mf_name, hex_arg(flags)});
}
void fake_option_list_changed(OptionListId list) {
    record("option_list_changed", {std::to_string(static_cast<int>(list))});
}
void fake_work_deferred() { record("work_deferred"); }
bool fake_msg_frame_available() {
    record("msg_frame_available");
    return active().msg_frames_available;
}
// No windows to iconify: the engine says so as on a terminal.
bool fake_iconify_all() {
    record("iconify_all");
    return false;
}
// Programs really run, as the plain table runs them.
int fake_exec_program(const strvec& words) {
    record("exec_program", std::vector<std::string>(words.begin(), words.end()));
    // The program's real exit status comes back from the plain table, so a test that reaches this
    // starts a real process.
    return front_end_plain().exec_program(words);
}
bool fake_check_disk_space(const std::vector<DiskNeed>& needs) {
    std::vector<std::string> args;
    // Each need becomes one argument, path and bytes joined by a colon: "/tmp" with 4096 reads
    // "/tmp:4096".
    for (const DiskNeed& n : needs) args.push_back(n.path + ":" + std::to_string(n.bytes));
    record("check_disk_space", std::move(args));
    return active().disk_space;
}

FrontEndKind fake_kind() {
    record("kind");
    // A kind set by the test wins. Otherwise the plain table is asked at each call, so a change in
    // its answer shows at once.
    if (const std::optional<FrontEndKind> k = active().kind) return *k;
    return front_end_plain().kind();
}
int fake_open_dialog(const char* name) {
    record("open_dialog", {text_arg(name)});
    return -1;
}
std::optional<std::string> fake_selected_msgs() {
    record("selected_msgs");
    return active().selected;
}
int fake_compose_open(Composition&) {
    record("compose_open");
    return -1;
}
int fake_compose_escape(int escape, const char* argument, Composition&) {
    record("compose_escape", {std::to_string(escape), text_arg(argument)});
    return 2;
}
void fake_compose_refresh(Composition&) { record("compose_refresh"); }
int fake_prompt_recipients(Composition&) {
    record("prompt_recipients");
    return 0;
}

int fake_sync_select(const std::vector<SyncScenario>& list) {
    std::vector<std::string> names;
    // The names are recorded in list order, so the index the script answers with matches the
    // argument's position in the recorded call.
    for (const SyncScenario& s : list) names.push_back(s.Name);
    const GuiCall call = record("sync_select", std::move(names));
    return next_answer(active().script.sync_select, call).value_or(-1);
}
int fake_sync_confirm(const SyncScenario& scenario) {
    const GuiCall call = record("sync_confirm", {scenario.Name});
    return next_answer(active().script.sync_confirm, call).value_or(-1);
}
bool fake_sync_preview(std::vector<SyncPreviewRow>& rows) {
    // Only the number of rows is recorded, and the rows go back to the caller as they came.
    const GuiCall call = record("sync_preview", {std::to_string(rows.size())});
    return next_answer(active().script.sync_preview, call).value_or(false);
}
bool fake_sync_edit(SyncScenario& scenario, void*) {
    record("sync_edit", {scenario.Name});
    return false;
}

void fake_create_main_window(const CmdLineOptions&) { record("create_main_window"); }
int fake_help(const char* topic, uint32_t flags) {
    record("show_help", {text_arg(topic), hex_arg(flags)});
    active().help_topics.emplace_back(text_arg(topic));
    return -1;
}
// No window runs the windows' command lines: they run as they stand.
std::optional<int> fake_window_cmd_line(std::string_view, uint32_t) { return std::nullopt; }
void fake_wait(bool on) { record("wait_cursor", {on ? "on" : "off"}); }
void fake_exit(int status) {
    record("exit", {std::to_string(status)});
    active().exits.push_back(status);
    // The status is noted before the throw, so it stays in `exits` whoever catches the exception.
    // The throw also keeps control from returning to the engine code that asked for the exit.
    throw FakeExit{status};
}

// Designated initializers must follow the order in which FrontEnd declares its members, so a new
// entry has to go in at its matching place. The table holds no test's data, which lets nested
// fakes share it.
const FrontEnd fake_table = {
    .print = fake_print,
    .send_controls = fake_controls,
    .print_status = fake_print_status,
    .message_box = fake_box,
    .progress_line = fake_progress_line,
    .bell = fake_bell,
    .interactive = fake_interactive,
    .attended = fake_attended,
    .owns_terminal = fake_owns_terminal,
    .confirm = fake_confirm,
    .choose_one = fake_choose_one,
    .prompt = fake_prompt,
    .read_input = fake_read_input,
    .input_ended = fake_input_ended,
    .read_key = fake_read_key,
    .pager_rows = fake_pager_rows,
    .pager_columns = fake_pager_columns,
    .task_meter = fake_task_meter,
    .task_meter_poll = fake_task_meter_poll,
    .set_timer = fake_set_timer,
    .blocking_hook = fake_blocking_hook,
    .folder_opened = fake_folder_opened,
    .folder_closed = fake_folder_closed,
    .new_msgs = fake_new_msgs,
    .msg_range_changed = fake_msg_range,
    .msgs_changed = fake_msgs_changed,
    .folder_resorted = fake_folder_resorted,
    .folder_title_changed = fake_title_changed,
    .update_folder = fake_update_folder,
    // Not recorded: how often a load tells of its progress depends on time.
    .folder_loading = [](msg_folder&, int) {},
    .var_changed = fake_var_changed,
    .option_list_changed = fake_option_list_changed,
    .work_deferred = fake_work_deferred,
    .kind = fake_kind,
    .open_dialog = fake_open_dialog,
    .selected_msgs = fake_selected_msgs,
    .msg_frame_available = fake_msg_frame_available,
    .iconify_all = fake_iconify_all,
    .window_cmd_line = fake_window_cmd_line,
    .compose_open = fake_compose_open,
    .compose_escape = fake_compose_escape,
    .compose_refresh = fake_compose_refresh,
    .prompt_recipients = fake_prompt_recipients,
    .sync_select = fake_sync_select,
    .sync_confirm = fake_sync_confirm,
    .sync_preview = fake_sync_preview,
    .sync_edit = fake_sync_edit,
    .create_main_window = fake_create_main_window,
    .show_help = fake_help,
    .wait_cursor = fake_wait,
    .exec_program = fake_exec_program,
    .check_disk_space = fake_check_disk_space,
    .exit = fake_exit,
};

}  // namespace

// Every argument is quoted, which keeps an empty one visible and shows where each ends:
// msgs_changed("inbox", "0 2 3"). A call without arguments reads bell().
std::string GuiCall::text() const {
    std::string out = name + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        out += '"' + args[i] + '"';
    }
    return out + ")";
}

// Covers the queues alone: an unread `input` or an unused confirm_answer does not count. A script
// that was never filled is used up from the start.
bool GuiScript::used_up() const {
    return confirm.empty() && choose_one.empty() && prompt.empty() && hidden_prompt.empty() &&
           sync_select.empty() && sync_confirm.empty() && sync_preview.empty();
}

// Returns copies, so the result stays valid while the engine goes on recording.
std::vector<GuiCall> GuiRecord::calls_named(std::string_view name) const {
    std::vector<GuiCall> out;
    for (const GuiCall& c : calls)
        if (c.name == name) out.push_back(c);
    return out;
}

// The record is set before the table goes in, so a call through the table never finds a null
// pointer. Both former values are kept, which lets one fake live inside another as long as they
// end in reverse order.
GuiFake::GuiFake() {
    previous_record_ = std::exchange(ov_state<FakeGuiState>().active, &record_);
    previous_ = front_end_install(&fake_table);
}

// The steps run backwards: the table goes first, while record_ is still the active record. The
// pointer must be put back too, since record_ dies with this object.
GuiFake::~GuiFake() {
    front_end_install(previous_);
    ov_state<FakeGuiState>().active = previous_record_;
}

GuiRecord& GuiFake::rec() { return record_; }
