/*
 * Answers the engine's front-end calls with frames, boxes and display data, through a FrontEnd
 * table that starts as a copy of the plain one. Apart from the loading view, folder notices only
 * mark data or queue update bits, which an UpdateAll pass such as the one in gui_periodic_check
 * works through. Early text waits in GuiApiState until both the main frame and an output pane
 * exist. The recorded exit status is the shared stop signal: window_exit sets it and throws, and
 * the loading view, the periodic check and the event loop test it. Compose and sync hooks that are
 * not registered fall back to the plain table.
 */
#include "wingui/frames/guiapi.h"

#include <algorithm>
#include <cstdint>
#include <list>
#include <string>
#include <utility>

#include "general/catalog.h"
#include "general/dynstr.h"
#include "general/except.h"
#include "general/report.h"
#include "msgs/compose/composition.h"
#include "shell/ask.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/help.h"
#include "shell/help_file.h"
#include "shell/paths.h"
#include "shell/refresh.h"
#include "shell/var_effects.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "uisupp/ui_cmd.h"
#include "uisupp/uifldr.h"
#include "wingui/frames/choice.h"
#include "wingui/frames/fldrdata.h"
#include "wingui/frames/frame.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/framewnd.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/guibox.h"
#include "wingui/frames/guiexec.h"
#include "wingui/frames/guitimer.h"
#include "wingui/frames/helpset.h"
#include "wingui/frames/taskmeter.h"
#include "wingui/items/item_state.h"

namespace {

// How many message windows may be open at one time.
constexpr int message_frame_limit = 5;

GuiApiState& api() { return gui_state().api; }

const FrontEnd& plain() { return front_end_plain(); }

// The window a question or a box belongs to: the current frame's.
NativeWnd current_wnd() {
    const OFrame* f = OFrame::GetCurrent();
    return f ? f->GetWnd() : 0;
}

// The text goes to the output pane when there is one; until then it is
// kept for it.
void to_output(std::string_view text) {
    // Both conditions count: a pane registered before the main frame exists still gets nothing
    // directly, and its text waits in early_output for window_create_main_window or
    // guiapi_set_output_pane to flush.
    GuiApiState& a = api();
    if (gui_state().main_frame && a.output_pane)
        a.output_pane(text);
    else
        a.early_output += text;
}

void window_print_status(const char* text) {
    // Null or empty text leaves the last status standing, while a lone line end gets past this
    // test and blanks it.
    if (!text || !*text) return;
    std::string& status = api().status_text;
    // The cut is at the first line end, and only when the text also ends in one: "a\nb\n" shows
    // "a", but "a\nb" is passed on whole. The text is stored even when there is no current frame
    // to show it.
    status = text;
    // A complete line shows up to its line end.
    if (status.back() == '\n') status.erase(status.find('\n'));
    if (OFrame* f = OFrame::GetCurrent()) f->SetStatusText(status, 0);
}

void window_print(std::string_view text) {
    to_output(text);
    if (!gui_state().main_frame) return;
    // The view need not end in a null character, so it is copied before it goes on as a C string.
    const std::string line(text);
    window_print_status(line.c_str());
}

int window_box(int level, const char* text, void* owner) {
    // The owner is a window handle carried in a pointer-sized value, not an address to follow,
    // hence the cast through an integer. Zero means that none was given and starts the fallbacks
    // below.
    NativeWnd w = static_cast<NativeWnd>(reinterpret_cast<std::uintptr_t>(owner));
    if (!w) w = current_wnd();
    if (!w) w = api().login_window;
    return window_message_box(level, text ? text : "", w);
}

int window_question(int type, const char* text) {
    return window_confirm(type, text ? text : "", current_wnd());
}

void window_bell() { native().beep(); }

// Someone is there to answer: the windows.
bool window_interactive() { return true; }

void window_blocking_hook() {
    // The mode is pushed before the pump and popped after it, so pending events are delivered
    // while user input is held back. window_folder_loading relies on this to paint in the middle
    // of a load.
    native().push_input_mode(InputMode::no_input);
    (void)native().pump();
    native().pop_input_mode();
}

// The synchronisation's questions go to the window layer's dialogs.
int window_sync_select(const std::vector<SyncScenario>& list) {
    const auto& f = gui_state().dialogs.sync_select;
    return f ? f(list) : plain().sync_select(list);
}
int window_sync_confirm(const SyncScenario& scenario) {
    const auto& f = gui_state().dialogs.sync_confirm;
    return f ? f(scenario) : plain().sync_confirm(scenario);
}
bool window_sync_preview(std::vector<SyncPreviewRow>& rows) {
    const auto& f = gui_state().dialogs.sync_preview;
    return f ? f(rows) : plain().sync_preview(rows);
}
bool window_sync_edit(SyncScenario& scenario, void* parent) {
    const auto& f = gui_state().dialogs.sync_edit;
    return f ? f(scenario, parent) : plain().sync_edit(scenario, parent);
}

FrontEndKind window_kind() {
    const FrontEndKind k = plain().kind();
    // The main frame is tested as well as the kind, so code asking for FrontEndKind::windows can
    // count on a main frame being there.
    if (k == FrontEndKind::terminal || !gui_state().main_frame) return FrontEndKind::windows_starting;
    return k;
}

int window_open_dialog(const char* name) {
    // A null name is looked up as the empty string, and type 0 is the answer for a name that is
    // not known.
    const int type = frame_db().FindType(name ? name : "");
    if (type == 0) {
        error_message(MSG_WARNING, "unrecognized dialog name: %s", name ? name : "");
        return -1;
    }
    (void)frame_db().OpenDialog(type);
    return 0;
}

std::optional<std::string> window_selected_msgs() {
    OFrame* f = OFrame::GetCurrent();
    // No current frame answers nullopt, which a caller can tell apart from a frame whose selection
    // is empty.
    if (!f) return std::nullopt;
    return f->GetSelection();
}

bool window_msg_frame_available() {
    // With four message frames open a fifth is allowed; with five the error is shown and the
    // answer is false. Nothing is reserved here, so the answer holds only until another frame
    // opens.
    if (static_cast<int>(frame_db().Frames(FT_MESSAGE).size()) < message_frame_limit) return true;
    error_message(MSG_ERROR, "Only %d Message Frames can be active at one time.",
                  message_frame_limit);
    return false;
}

bool window_iconify_all() {
    GuiState& g = gui_state();
    // A copy: iconifying closes frames that are not top-level windows.
    const std::list<OFrame*> frames = g.frames;
    for (OFrame* f : frames) {
        // Iconifying an earlier frame may have deleted this one, so the check must come before its
        // flags are read.
        if (OFrame::IsDeleted(f)) continue;
        if ((f->flags & FF_SHOWN) && !(f->flags & FF_MDI_CHILD)) f->Iconify();
    }
    if (g.main_window && g.main_window->wnd) native().show(g.main_window->wnd, SHOW_MINIMIZED);
    return true;
}

void window_option_list_changed(OptionListId list) {
    // The ignore and retain lists share one bit, since either changes which headers are shown. A
    // list without a case returns before any update is queued.
    std::uint32_t bits = 0;
    switch (list) {
    case OptionListId::alias_list: bits = UB_ALIASES; break;
    case OptionListId::ignore_list:
    case OptionListId::retain_list: bits = UB_IGNORED; break;
    case OptionListId::my_hdr_list: bits = UB_MY_HDR; break;
    default: return;
    }
    frame_db().AddUpdate(bits, nullptr);
}

// --- folder notices: marks in the display data, bits for the next pass ---

void mark_range(msg_folder& f, int from, int to) {
    // The range is inclusive and clipped to the folder: with 10 messages, -3 to 2 marks 0, 1 and
    // 2, and 8 to 20 marks 8 and 9. An empty or reversed range gives an empty group.
    const int count = f.mf_group.msg_cnt;
    OMsgGroup group(count);
    for (int i = std::max(from, 0); i <= to && i < count; ++i) group.Add(i);
    folder_data().MarkMsgs(f, group.GetGroup());
}

void window_msg_range(msg_folder& f, int from, int to) { mark_range(f, from, to); }

void window_msgs_changed(msg_folder& f, const msg_group& changed) {
    folder_data().MarkMsgs(f, changed);
}

// Everything from the first new message to the end is marked. If first equals the message count,
// the range is empty.
void window_new_msgs(msg_folder& f, int first) { mark_range(f, first, f.mf_group.msg_cnt - 1); }

void window_folder_opened(msg_folder& f) {
    frame_db().AddUpdate(UB_FOLDER_LIST, nullptr);
    folder_data().MarkFolder(f);
    uifldr_add(api().folders, f);
}

// The mirror of window_folder_opened, with the summaries freed last, once the folder is marked and
// off the windows' list.
void window_folder_closed(msg_folder& f) {
    frame_db().AddUpdate(UB_FOLDER_LIST, nullptr);
    folder_data().MarkFolder(f);
    uifldr_remove(api().folders, f);
    folder_data().FreeSummaries(f);
}

void window_folder_loading(msg_folder& f, int loaded) {
    const GuiApiState& a = api();
    // A load that runs before the main frame exists, or once the exit has begun, goes on without
    // being shown.
    if (!gui_state().main_frame || !a.loading_view || a.exit_status) return;
    // Folders are compared by address, so loading any folder other than the engine's current one
    // does not disturb the list on screen.
    if (&f != folder_state().current_folder) return;
    a.loading_view(f, loaded);
    window_blocking_hook();
}

void window_folder_title_changed() { frame_db().AddUpdate(UB_TITLES, nullptr); }

// The frames showing the folder follow it; a notice about a folder in the
// background never makes the frames switch to it.
void window_update_folder(msg_folder& f, std::uint32_t flags) {
    OFolderDataTable& data = folder_data();
    // Titles and folder bits are queued for every notice and the flags add to them.
    // FOLDER_UPDATE_COUNT alone, for example, gives UB_TITLES, UB_FOLDER and UB_SELECTION, and
    // asks for a new sort only if the folder is marked MF_BUSY.
    std::uint32_t bits = UB_TITLES | UB_FOLDER;
    if (flags & FOLDER_UPDATE_MORE) bits |= UB_FOLDER_FLAG1;
    if (flags & FOLDER_UPDATE_COUNT) {
        data.UpdateTitleIfFlagged(f);
        (void)data.SyncCount(f);
        bits |= UB_SELECTION;
    }
    frame_db().AddUpdate(bits, nullptr);
    // Replaced or sorted contents: the order is made again.
    if ((f.mf_flags & MF_BUSY) || (flags & FOLDER_UPDATE_SORT)) {
        data.MarkForResort(f);
        frame_db().NotifyFolderChanged(&f);
    }
    data.MarkForUpdate(f);
}

void window_folder_resorted(msg_folder& f) { window_update_folder(f, FOLDER_UPDATE_SORT); }

// Only the timer is touched here; the work itself is left to the refresh pass in
// gui_periodic_check.
void window_work_deferred() { gui_periodic_restart(gui_periodic_check); }

void window_create_main_window(const CmdLineOptions&) {
    GuiState& g = gui_state();
    GuiApiState& a = api();
    (void)uifldr_build(a.folders);
    // A main frame that is already there is kept, so a second call does not build another. If none
    // can be made, the function returns with the kind unchanged and the early output still stored.
    if (!g.main_frame && a.main_frame_maker) g.main_frame = a.main_frame_maker();
    if (!g.main_frame) return;
    // The timers live on the main frame's window, so this has to wait until the frame has been
    // made.
    guitimer_set_window(g.main_frame->FrameWnd());
    front_end_set_kind(FrontEndKind::windows);
    // The exchange empties the buffer as it hands the text over, so the same text cannot be
    // flushed again by guiapi_set_output_pane. The temporary string lives until the call ends,
    // which keeps the pane's view valid.
    if (a.output_pane && !a.early_output.empty()) a.output_pane(std::exchange(a.early_output, {}));
}

// The command help is the engine's own (in a text window through the
// pager); the program help is the help set's HTML pages.
int window_show_help(const char* topic, uint32_t flags) {
    if (flags & HELP_NOTHING) return -1;
    // Either of the two flags sends the request to the help set; with neither, the topic goes to
    // the engine's own help.
    if (!(flags & (HELP_PROGRAM | HELP_INDEX))) return show_help_topic(topic, flags);
    const OFrame* owner = OFrame::GetCurrent();
    if (!owner) owner = gui_state().main_frame;
    return show_program_help(topic ? topic : "", flags, owner ? owner->GetWnd() : 0);
}

// Keeps one failing exit step from stopping the next: an engine exception is reported and dropped,
// and so is a request to exit, because the exit is already under way.
void run_guarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const except_error& e) {
        error_message(MSG_ERROR, CATMSG(26598), e.name().c_str(), e.value() ? e.value() : "");
    } catch (const ov_exit_request&) {
        // Ending already.
    }
}

void window_exit(int status) {
    GuiApiState& a = api();
    // The exit steps run once. A later call skips them and throws the first status again: after
    // window_exit(2), window_exit(0) still ends with 2.
    if (!a.exit_status) {
        // Recorded before the steps run, so that a nested exit, a folder load or a periodic check
        // started by one of them already sees that the program is ending.
        a.exit_status = status;
        gui_state().exiting = true;
        if (a.before_exit) run_guarded(a.before_exit);
        if (const RefreshHooks& h = refresh_hooks(); h.refresh_folders) run_guarded(h.refresh_folders);
        guitimer_stop_all();
    }
    // This function never returns normally; callers must not expect code after it to run.
    throw ov_exit_unwind{*a.exit_status};
}

// The recipients of a composition that has none: asked for as a free
// answer; the answer replaces the To field.
int window_prompt_recipients(Composition& comp) {
    dynstr answer;
    const char* prompt = (comp.comp_flags & CF_FORWARD) ? CATMSG(22068) : CATMSG(22069);
    // When the question is not answered, the composition keeps its To field as it was.
    if (choose_one_dyn(&answer, prompt, nullptr, strvec(), 0, 0) < 0) return -1;
    comp.fields[FIELD_TO] = answer.text;
    return 0;
}

int window_compose_open(Composition& comp) {
    const GuiApiState& a = api();
    return a.compose_open ? a.compose_open(comp) : plain().compose_open(comp);
}

int window_compose_escape(int escape, const char* argument, Composition& comp) {
    const GuiApiState& a = api();
    return a.compose_escape ? a.compose_escape(escape, argument, comp) : plain().compose_escape(escape, argument, comp);
}

void window_compose_refresh(Composition& comp) {
    const GuiApiState& a = api();
    if (a.compose_refresh) a.compose_refresh(comp);
    else plain().compose_refresh(comp);
}

// Filled once during static initialisation, so front_end_plain() has to work that early. Starting
// from its copy means that an entry not assigned below keeps the plain behaviour; a new window
// function takes effect only when it is assigned here.
const FrontEnd window_table = [] {
    FrontEnd t = front_end_plain();
    t.print = window_print;
    t.print_status = window_print_status;
    t.message_box = window_box;
    t.bell = window_bell;
    t.interactive = window_interactive;
    t.confirm = window_question;
    t.set_timer = window_set_timer;
    t.blocking_hook = window_blocking_hook;
    t.option_list_changed = window_option_list_changed;
    t.folder_opened = window_folder_opened;
    t.folder_closed = window_folder_closed;
    t.new_msgs = window_new_msgs;
    t.msg_range_changed = window_msg_range;
    t.msgs_changed = window_msgs_changed;
    t.folder_resorted = window_folder_resorted;
    t.folder_title_changed = window_folder_title_changed;
    t.update_folder = window_update_folder;
    t.folder_loading = window_folder_loading;
    t.work_deferred = window_work_deferred;
    t.kind = window_kind;
    t.open_dialog = window_open_dialog;
    t.selected_msgs = window_selected_msgs;
    t.window_cmd_line = frame_cmd_line;
    t.msg_frame_available = window_msg_frame_available;
    t.iconify_all = window_iconify_all;
    t.prompt_recipients = window_prompt_recipients;
    t.choose_one = choice_choose_one;
    t.prompt = choice_prompt;
    t.compose_open = window_compose_open;
    t.compose_escape = window_compose_escape;
    t.compose_refresh = window_compose_refresh;
    t.create_main_window = window_create_main_window;
    t.show_help = window_show_help;
    t.wait_cursor = window_wait_cursor;
    t.exec_program = window_exec_program;
    t.check_disk_space = window_check_disk_space;
    t.task_meter = window_task_meter;
    t.sync_select = window_sync_select;
    t.sync_confirm = window_sync_confirm;
    t.sync_preview = window_sync_preview;
    t.sync_edit = window_sync_edit;
    t.task_meter_poll = window_task_meter_poll;
    t.exit = window_exit;
    return t;
}();

}  // namespace

const FrontEnd& gui_front_end() { return window_table; }

const FrontEnd* gui_front_end_install() {
    // A dialog's loop takes input while the command that opened it keeps
    // the wait cursor's count up: the count is set aside for the loop, as
    // a modal frame's loop does.
    item_state().dialog_modal = [](bool entering) {
        // The saved counts form a stack, so nested dialogs restore in reverse order. With a busy
        // count of 2, entering pushes 2, sets 0 and shows the arrow; leaving puts 2 back and shows
        // the wait cursor again.
        GuiState& g = gui_state();
        if (entering) {
            g.dialog_busy.push_back(g.busy_count);
            g.busy_count = 0;
            if (g.dialog_busy.back() > 0) native().set_cursor(NativeCursor::arrow);
            return;
        }
        // A leave without a matching enter is ignored, since back() on an empty vector is
        // undefined.
        if (g.dialog_busy.empty()) return;
        g.busy_count = g.dialog_busy.back();
        g.dialog_busy.pop_back();
        if (g.busy_count > 0) native().set_cursor(NativeCursor::wait);
    };
    return front_end_install(&window_table);
}

void guiapi_set_main_frame_maker(std::function<OFrame*()> maker) {
    api().main_frame_maker = std::move(maker);
}

// The pane and the main frame may come in either order. Whichever is second triggers the flush,
// here or in window_create_main_window.
void guiapi_set_output_pane(std::function<void(std::string_view)> append) {
    GuiApiState& a = api();
    a.output_pane = std::move(append);
    if (a.output_pane && gui_state().main_frame && !a.early_output.empty())
        a.output_pane(std::exchange(a.early_output, {}));
}

void guiapi_set_loading_view(std::function<void(msg_folder&, int)> view) { api().loading_view = std::move(view); }

void guiapi_set_compose_hooks(std::function<int(Composition&)> open,
                              std::function<int(int, const char*, Composition&)> escape,
                              std::function<void(Composition&)> refresh) {
    GuiApiState& a = api();
    a.compose_open = std::move(open);
    a.compose_escape = std::move(escape);
    a.compose_refresh = std::move(refresh);
}

void guiapi_set_before_exit(std::function<void()> fn) { api().before_exit = std::move(fn); }

void gui_periodic_check() {
    GuiState& g = gui_state();
    if (!g.main_frame || api().exit_status) return;
    // Taken before the boundary is entered, so it describes the state the timer interrupted.
    // Inside a command only the frames are updated, as a full refresh could change folders that
    // the command is still using.
    const bool inside = (ov_engine().engine_flags & EF_IN_LIST) || g.command_depth > 0;
    (void)gui_command_boundary([&] {
        CurrentFrameGuard guard(*g.main_frame);
        GuiWaitCursor wait;
        if (!inside) refresh_all();
        frame_db().UpdateAll(0);
        return 0;
    });
    // The status is tested again because the pass itself may have ended the program, and arming a
    // timer then would undo guitimer_stop_all. A timeout of 0 or less is raised to 1 second.
    if (!api().exit_status && !gui_periodic_running())
        gui_periodic_set(static_cast<std::uint64_t>(std::max(var_words().timeout, 1)),
                         gui_periodic_check);
}

int gui_command_boundary(const std::function<int()>& command) { return ui_command_boundary(command); }

std::optional<int> gui_exit_status() { return api().exit_status; }

int gui_run_event_loop() {
    // An exit recorded during the start skips the loop altogether. The 0 below covers a loop that
    // ended without any status being recorded.
    if (!api().exit_status) native().run_loop([] { return !api().exit_status; });
    return api().exit_status.value_or(0);
}

int gui_frame_navigate(int kind) {
    OFrame* f = OFrame::GetCurrent();
    return f ? f->MoveMessage(kind) : -1;
}
