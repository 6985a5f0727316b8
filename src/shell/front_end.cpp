/*
 * Routes each user-facing call of the engine through a table of function pointers and supplies the
 * plain table that stands in until another is installed. A gui_ call fetches the current table
 * from the engine record, calls the matching entry and hands its answer back, so an installation
 * takes effect from the next call on. The plain entries write through the display sink, answer
 * questions with a refusal or nothing, and mostly ignore notices. Printing and message boxes share
 * one flag in the engine record, which keeps a message from being glued to an unfinished output
 * line.
 */
#include "shell/front_end.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "general/engine_record.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "shell/display_sink.h"
#include "shell/engine_state.h"
#include "shell/help_file.h"
#include "shell/outside_cmd.h"

namespace {

// The plain table's part of the engine record: whether the printed text left
// its last line open ("Updating box" waits for the count that ends it).
struct PlainLine {
    bool open = false;
};

// Records after each write whether the output stands in mid-line: "Updating box" sets the flag, a
// later " 3\n" clears it. An empty text writes nothing and has no last character to look at, so
// the flag keeps its value.
void plain_print(std::string_view text) {
    display_text(DisplayStream::out, text);
    if (!text.empty()) ov_state<PlainLine>().open = text.back() != '\n';
}

// Leaves the open-line flag alone, since controls are not counted as printed text.
void plain_send_controls(std::string_view controls) {
    display_controls(DisplayStream::out, controls);
}

void plain_print_status(const char*) {}

// Errors and warnings go to standard error, ordinary messages to standard
// output, each as one line: a line the printed text left open is ended
// first, so that neither runs into the other.
int plain_message_box(int level, const char* text, void*) {
    // The ending newline goes to standard output even when the message itself goes to standard
    // error, because that is where the open line was left. It bypasses plain_print, so the flag
    // has to be cleared by hand through the reference.
    if (bool& open = ov_state<PlainLine>().open; open) {
        display_text(DisplayStream::out, "\n");
        open = false;
    }
    // Exactly one newline is added, and only where it is lacking: "Saved" and "Saved\n" both come
    // out as one line, and an empty text as a blank line. `text` must not be null, as a
    // std::string is built from it.
    std::string line(text);
    if (line.empty() || line.back() != '\n') line += '\n';
    // The levels are ordered with the graver ones lower, so the comparison takes in MSG_WARNING
    // and everything below it.
    display_text(level <= MSG_WARNING ? DisplayStream::err : DisplayStream::out, line);
    return 1;
}

void plain_progress_line(std::string_view) {}

// Sent to standard error, so that the bell byte does not end up in redirected standard output.
void plain_bell() { display_controls(DisplayStream::err, "\a"); }

// No one is there to answer: every question takes its "no answer".
bool plain_interactive() { return false; }
// 4 is neither yes (1) nor no (2), so a caller that tests for 1 does not go ahead unasked.
int plain_confirm(int, const char*) { return 4; }
bool plain_attended() { return false; }
bool plain_owns_terminal() { return false; }
// Returns as on Cancel and leaves `answer` as the caller passed it.
int plain_choose_one(std::string&, std::string_view, const char*, const strvec&, uint32_t) {
    return -1;
}
std::optional<std::string> plain_prompt(std::string_view, std::string_view, uint32_t) {
    return std::nullopt;
}
bool plain_read_input(std::string&) { return false; }
// Agrees with plain_read_key and plain_prompt, which have nothing to give: a loop that reads until
// the input ends can stop at once.
bool plain_input_ended() { return true; }
int plain_read_key(const std::function<void()>&) { return -1; }

// Fixed page size, 24 rows by 80 columns, as no screen is measured here.
int plain_pager_rows() { return 24; }
int plain_pager_columns() { return 80; }

void plain_task_meter(const TaskMeterRecord&) {}
int plain_task_meter_poll() { return 0; }

// Drops the function without keeping it, so nothing armed through this table runs later.
void plain_set_timer(unsigned, void (*)()) {}
void plain_blocking_hook() {}

// One empty function serves the opened, closed and resorted entries, which have the same
// signature.
void plain_folder(msg_folder&) {}
void plain_new_msgs(msg_folder&, int) {}
void plain_folder_loading(msg_folder&, int) {}
void plain_msg_range(msg_folder&, int, int) {}
void plain_msgs_changed(msg_folder&, const msg_group&) {}
void plain_nothing() {}
void plain_var_changed(const char*) {}
void plain_update_folder(msg_folder&, uint32_t) {}
void plain_option_list_changed(OptionListId) {}
// True lets the message be shown; false would tell the engine that the front end had already
// explained a refusal.
bool plain_msg_frame_available() { return true; }
bool plain_iconify_all() { return false; }
// The engine checks the room of each file itself.
bool plain_check_disk_space(const std::vector<DiskNeed>&) { return true; }

// The kind follows the engine's gui_mode, which the options (-g) and the
// making of the main window set.
FrontEndKind plain_kind() { return static_cast<FrontEndKind>(ov_engine().gui_mode); }
int plain_open_dialog(const char*) { return -1; }
std::optional<std::string> plain_selected_msgs() { return std::nullopt; }
// Nothing, as opposed to a status, tells the engine to run the line as it stands.
std::optional<int> plain_window_cmd_line(std::string_view, uint32_t) { return std::nullopt; }
int plain_compose_open(Composition&) { return -1; }
// 2 leaves the escape to the engine, with no window to reload afterwards (that would be 1).
int plain_compose_escape(int, const char*, Composition&) { return 2; }
void plain_compose_refresh(Composition&) {}
// 0 lets the composition go on without the recipients having been asked for; -1 would count as a
// refusal.
int plain_prompt_recipients(Composition&) { return 0; }

// The sync questions are answered with Cancel, stop or not OK, so no scenario is chosen, started
// or edited unattended.
int plain_sync_select(const std::vector<SyncScenario>&) { return -1; }
int plain_sync_confirm(const SyncScenario&) { return -1; }
bool plain_sync_preview(std::vector<SyncPreviewRow>&) { return false; }
bool plain_sync_edit(SyncScenario&, void*) { return false; }

void plain_create_main_window(const CmdLineOptions&) {}
// The topics of the command help are printed.
int plain_show_help(const char* topic, uint32_t flags) { return show_help_topic(topic, flags); }
void plain_wait_cursor(bool) {}

void plain_exit(int status) {
    // Pushes out buffered output before std::exit starts running exit handlers and static
    // destructors.
    std::fflush(stdout);
    std::exit(status);
}

// Designated initializers must follow the order in which FrontEnd declares its members. An entry
// left out would be a null pointer, and its gui_ call would crash, so a member added to FrontEnd
// needs a line here too. Tables copied from this one inherit that line.
const FrontEnd plain_table = {
    .print = plain_print,
    .send_controls = plain_send_controls,
    .print_status = plain_print_status,
    .message_box = plain_message_box,
    .progress_line = plain_progress_line,
    .bell = plain_bell,
    .interactive = plain_interactive,
    .attended = plain_attended,
    .owns_terminal = plain_owns_terminal,
    .confirm = plain_confirm,
    .choose_one = plain_choose_one,
    .prompt = plain_prompt,
    .read_input = plain_read_input,
    .input_ended = plain_input_ended,
    .read_key = plain_read_key,
    .pager_rows = plain_pager_rows,
    .pager_columns = plain_pager_columns,
    .task_meter = plain_task_meter,
    .task_meter_poll = plain_task_meter_poll,
    .set_timer = plain_set_timer,
    .blocking_hook = plain_blocking_hook,
    .folder_opened = plain_folder,
    .folder_closed = plain_folder,
    .new_msgs = plain_new_msgs,
    .msg_range_changed = plain_msg_range,
    .msgs_changed = plain_msgs_changed,
    .folder_resorted = plain_folder,
    .folder_title_changed = plain_nothing,
    .update_folder = plain_update_folder,
    .folder_loading = plain_folder_loading,
    .var_changed = plain_var_changed,
    .option_list_changed = plain_option_list_changed,
    .work_deferred = plain_nothing,
    .kind = plain_kind,
    .open_dialog = plain_open_dialog,
    .selected_msgs = plain_selected_msgs,
    .msg_frame_available = plain_msg_frame_available,
    .iconify_all = plain_iconify_all,
    .window_cmd_line = plain_window_cmd_line,
    .compose_open = plain_compose_open,
    .compose_escape = plain_compose_escape,
    .compose_refresh = plain_compose_refresh,
    .prompt_recipients = plain_prompt_recipients,
    .sync_select = plain_sync_select,
    .sync_confirm = plain_sync_confirm,
    .sync_preview = plain_sync_preview,
    .sync_edit = plain_sync_edit,
    .create_main_window = plain_create_main_window,
    .show_help = plain_show_help,
    .wait_cursor = plain_wait_cursor,
    .exec_program = run_program_words,
    .check_disk_space = plain_check_disk_space,
    .exit = plain_exit,
};

// The front end's part of the engine record: the table in use.
struct FrontEndState {
    // Starting at the plain table makes the gui_ calls usable before any installation.
    const FrontEnd* table = &plain_table;
};

const FrontEnd& current() { return *ov_state<FrontEndState>().table; }

}  // namespace

const FrontEnd& front_end() { return current(); }

// The pointer returned can be passed back later to restore the earlier table. Null is replaced by
// the plain table before it is stored, which is why current() dereferences without a check.
const FrontEnd* front_end_install(const FrontEnd* table) {
    FrontEndState& st = ov_state<FrontEndState>();
    const FrontEnd* old = st.table;
    st.table = table ? table : &plain_table;
    return old;
}

const FrontEnd& front_end_plain() { return plain_table; }

// The text is formatted here, so a table's print entry receives finished bytes and never sees a
// format. Text that may hold a percent sign belongs in an argument or in gui_print_text.
void gui_print(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = str_vformat(format, ap);
    va_end(ap);
    current().print(text);
}

void gui_print_text(std::string_view text) { current().print(text); }
void gui_send_controls(std::string_view controls) { current().send_controls(controls); }
void gui_print_status(const char* text) { current().print_status(text); }
int gui_message_box(int level, const char* text, void* owner) {
    return current().message_box(level, text, owner);
}
void gui_progress_line(std::string_view text) { current().progress_line(text); }
void gui_bell() { current().bell(); }
bool gui_interactive() { return current().interactive(); }
bool gui_attended() { return current().attended(); }
bool gui_owns_terminal() { return current().owns_terminal(); }
int gui_confirm(int type, const char* text) { return current().confirm(type, text); }
int gui_choose_one(std::string& answer, std::string_view prompt, const char* deflt,
                   const strvec& choices, uint32_t flags) {
    return current().choose_one(answer, prompt, deflt, choices, flags);
}
std::optional<std::string> gui_prompt(std::string_view prompt, std::string_view deflt,
                                      uint32_t flags) {
    return current().prompt(prompt, deflt, flags);
}
long gui_read_line(std::string_view prompt, std::string& line, uint32_t flags) {
    std::optional<std::string> got = current().prompt(prompt, {}, flags);
    line = got ? std::move(*got) : std::string();
    return got ? static_cast<long>(line.size()) : -1;
}
bool gui_read_input(std::string& out) { return current().read_input(out); }
bool gui_input_ended() { return current().input_ended(); }
int gui_read_key(const std::function<void()>& prompt) { return current().read_key(prompt); }
int gui_pager_rows() { return current().pager_rows(); }
int gui_pager_columns() { return current().pager_columns(); }
void gui_task_meter(const TaskMeterRecord& record) { current().task_meter(record); }
int gui_task_meter_poll() { return current().task_meter_poll(); }
void gui_set_timer(unsigned ms, void (*fn)()) { current().set_timer(ms, fn); }
void gui_blocking_hook() { current().blocking_hook(); }
void gui_folder_opened(msg_folder& folder) { current().folder_opened(folder); }
void gui_folder_closed(msg_folder& folder) { current().folder_closed(folder); }
void gui_new_msgs(msg_folder& folder, int first) { current().new_msgs(folder, first); }
void gui_folder_loading(msg_folder& folder, int loaded) { current().folder_loading(folder, loaded); }
// Reaches the entry msg_range_changed; both ends are included, so from 2 to 4 covers three
// messages.
void gui_refresh_msg_range(msg_folder& folder, int from, int to) {
    current().msg_range_changed(folder, from, to);
}
void gui_msgs_changed(msg_folder& folder, const msg_group& changed) {
    current().msgs_changed(folder, changed);
}
void gui_folder_resorted(msg_folder& folder) { current().folder_resorted(folder); }
void gui_folder_title_changed() { current().folder_title_changed(); }
void gui_update_folder(msg_folder& folder, uint32_t flags) {
    current().update_folder(folder, flags);
}
void gui_var_changed(const char* name) { current().var_changed(name); }
void gui_option_list_changed(OptionListId list) { current().option_list_changed(list); }
void gui_work_deferred() { current().work_deferred(); }
FrontEndKind gui_kind() { return current().kind(); }
// Changes the engine's gui_mode and not the table: plain_kind reads the value back, while a table
// with a kind entry of its own may answer otherwise.
void front_end_set_kind(FrontEndKind kind) { ov_engine().gui_mode = static_cast<int>(kind); }
int gui_open_dialog(const char* name) { return current().open_dialog(name); }
std::optional<std::string> gui_selected_msgs() { return current().selected_msgs(); }
bool gui_msg_frame_available() { return current().msg_frame_available(); }
bool gui_iconify_all() { return current().iconify_all(); }
std::optional<int> gui_window_cmd_line(std::string_view line, uint32_t flags) {
    return current().window_cmd_line(line, flags);
}
int gui_compose_open(Composition& comp) { return current().compose_open(comp); }
int gui_compose_escape(int escape, const char* argument, Composition& comp) {
    return current().compose_escape(escape, argument, comp);
}
void gui_compose_refresh(Composition& comp) { current().compose_refresh(comp); }
int gui_prompt_recipients(Composition& comp) { return current().prompt_recipients(comp); }
int gui_sync_select(const std::vector<SyncScenario>& list) { return current().sync_select(list); }
int gui_sync_confirm(const SyncScenario& scenario) { return current().sync_confirm(scenario); }
bool gui_sync_preview(std::vector<SyncPreviewRow>& rows) { return current().sync_preview(rows); }
bool gui_sync_edit(SyncScenario& scenario, void* parent) {
    return current().sync_edit(scenario, parent);
}
void gui_create_main_window(const CmdLineOptions& options) {
    current().create_main_window(options);
}
int gui_show_help(const char* topic, uint32_t flags) { return current().show_help(topic, flags); }
void gui_wait_cursor(bool on) { current().wait_cursor(on); }
int gui_exec_program(const strvec& words) { return current().exec_program(words); }
bool gui_check_disk_space(const std::vector<DiskNeed>& needs) {
    return current().check_disk_space(needs);
}

void gui_exit(int status) {
    current().exit(status);
    // Also keeps the [[noreturn]] promise of the declaration, since returning from such a function
    // is undefined behaviour. With the plain table this line is not reached, because plain_exit
    // ends the program itself.
    std::exit(status);  // a table's exit that returns still ends the program
}
