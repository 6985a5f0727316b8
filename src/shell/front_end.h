#pragma once
// The front end: the one table through which the engine reaches the user.
//
// The engine never writes to a terminal, reads standard input or asks what
// kind of screen it runs on; it calls the functions below, which forward to
// the installed table.  The terminal program installs the terminal's table
// (src/term), the window application its own, tests a recording one
// (tests/support/gui_fake.h).  Until one is installed the plain table is in
// use: it writes output and messages to standard output and standard error
// through the display sink, answers every question as a person who is not
// there would (Cancel, no answer), and ignores the notices.
//
// Every entry has a default (the plain table's), so a table is written by
// naming only the entries it changes:
//     FrontEnd t = front_end_plain();  t.print = my_print;
//
// What the engine guarantees, for every call: it runs on the one thread,
// between commands or inside one (never from a signal handler); the text
// handed over is the engine's own or data marked as such, and is lent for
// the call only.  What each call may do and answer is said at its entry.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "general/strvec.h"
#include "shell/option_list.h"

struct msg_folder;
struct msg_group;
struct Composition;
struct CmdLineOptions;
struct TaskMeterRecord;
struct SyncScenario;
struct SyncPreviewRow;

// A file to be written and the bytes it will hold (check_disk_space).
struct DiskNeed {
    std::string path;
    uint64_t bytes = 0;
};

// Flags of FrontEnd::update_folder.
enum : uint32_t {
    FOLDER_UPDATE_MORE = 0x1,   // the contents changed as a whole (the larger update)
    FOLDER_UPDATE_COUNT = 0x2,  // the number of messages changed: counted again
    FOLDER_UPDATE_MAIL = 0x4,   // occasion: new mail was read
    FOLDER_UPDATE_SORT = 0x8,   // occasion: the folder was sorted
};

// Kinds of front end, as the engine's rules tell them apart: the terminal,
// the windows while they start (the main window not made yet), the windows.
enum class FrontEndKind : int { terminal = 0, windows_starting = 1, windows = 2 };

// Flags of FrontEnd::prompt.
enum : uint32_t {
    PROMPT_HIDDEN = 0x1,   // a password: not echoed, never kept in a history
    PROMPT_DEFAULT = 0x2,  // the default stands pre-typed on the input line
};

struct FrontEnd {
    // --- output -------------------------------------------------------
    // Shows ordinary output (already formatted), every byte of it: a NUL is
    // text like any other.  The text may end with its line left open.
    void (*print)(std::string_view text);
    // Sends the engine's own terminal controls (the erasing of the more
    // prompt).  Only a terminal has use for them.
    void (*send_controls)(std::string_view controls);
    // Status text, shown a line at a time (a status bar).
    void (*print_status)(const char* text);
    // Shows `text` in a box whose caption and icon follow the MsgLevel.
    // Answers what the box answered (1 OK).
    int (*message_box)(int level, const char* text, void* owner);
    // The progress line of a terminal (the count of a mail fetch): the
    // next call writes over it, the next output erases it.  Windows show
    // the task meter instead and may ignore it.
    void (*progress_line)(std::string_view text);
    // Rings the bell.
    void (*bell)();

    // --- questions ----------------------------------------------------
    // Whether anyone is there to answer a question now (a terminal the user
    // types at, or the windows).  The engine asks before it asks, where its
    // rules say what happens when no one can answer.
    bool (*interactive)();
    // Whether a user reads the output as it comes and types the answers to
    // it (a terminal on both sides, a test's stand-in for one, or the
    // windows): a default may then stand pre-typed and output pause at
    // each page.
    bool (*attended)();
    // Whether the output goes straight to the program's own terminal, so
    // that a pager program may take over the screen.
    bool (*owns_terminal)();
    // Asks a question of type 0 to 8 (Yes/No/Cancel, OK/Cancel, ...);
    // answers 1 yes or OK, 2 no, 4 otherwise (no one to answer included).
    int (*confirm)(int type, const char* text);
    // Picks one of `choices` (shown as a list when there is more than one),
    // or takes a free answer where `flags` allows it (choose_one_dyn's
    // flags, shell/ask.h): 0 with the answer in `answer`, 1 when a
    // confirmation was asked and refused, -1 on Cancel or when no one can
    // answer.  `deflt` may be null.
    int (*choose_one)(std::string& answer, std::string_view prompt, const char* deflt,
                      const strvec& choices, uint32_t flags);
    // Asks for one line of text after `prompt` (PROMPT_* flags; `deflt` may
    // be empty): the line without its line end, or nothing on Cancel, at the
    // end of input or when no one can answer.  A hidden answer is never
    // echoed, logged or kept.
    std::optional<std::string> (*prompt)(std::string_view prompt, std::string_view deflt,
                                         uint32_t flags);
    // The text the program was given on its input, for a command that takes
    // a message body from it (mail with its input redirected): appends
    // everything up to the end of input to `out`; false when there is no
    // such input (a terminal, the windows) and nothing was read.
    bool (*read_input)(std::string& out);
    // Whether the program's input has come to its end (no more commands
    // or answers will come from it).
    bool (*input_ended)();
    // Reads one key (0 to 255) for the pager's pause, calling `prompt` (may
    // be empty) once the key can be read and before it is: -1 at the end of
    // input or when no one can answer, -2 when a signal was acted on before
    // a key came (macros.h KEY_END, KEY_INTERRUPTED).
    int (*read_key)(const std::function<void()>& prompt);

    // --- pager ----------------------------------------------------------
    // The rows a page of the pager holds (the screen's or the window's
    // height), and its width in columns.
    int (*pager_rows)();
    int (*pager_columns)();

    // --- task meter -------------------------------------------------------
    // Shows the meter's state: an empty message takes it down.
    void (*task_meter)(const TaskMeterRecord& record);
    // Whether the user asked to stop: 0 nothing, 1 Stop, 2 Cancel.  The
    // windows let only the meter's own buttons through while it runs.
    int (*task_meter_poll)();

    // --- time -------------------------------------------------------------
    // Arms `fn` to run once `ms` milliseconds from now, between commands
    // (0 disarms it).  A function armed again has its time moved.
    void (*set_timer)(unsigned ms, void (*fn)());
    // Called by every wait of the engine (sockets, the serial line, locks,
    // programs) at least every 100 ms while it waits: keeps the screen
    // alive, user input excluded.  Must not run a command.
    void (*blocking_hook)();

    // --- folder notices ---------------------------------------------------
    // Called after the change: the folder is in its new state.  Message
    // numbers count from 0; `to` is the last one changed.
    void (*folder_opened)(msg_folder& folder);
    void (*folder_closed)(msg_folder& folder);
    void (*new_msgs)(msg_folder& folder, int first);
    void (*msg_range_changed)(msg_folder& folder, int from, int to);
    void (*msgs_changed)(msg_folder& folder, const msg_group& changed);
    void (*folder_resorted)(msg_folder& folder);
    void (*folder_title_changed)();
    // The folder changed in a way its windows show: its count, its order or
    // its state (FOLDER_UPDATE_* flags; other bits name the occasion and
    // ask for nothing more).
    void (*update_folder)(msg_folder& folder, uint32_t flags);
    // A full load of the folder is under way: its first `loaded` messages
    // are read and their records final (the one being read is not among
    // them).  Called once a screenful is read, then as often as the task
    // meter is told of progress.  The front end may show those messages
    // (read their headers, paint) but must run no command and take no
    // user input; the load goes on when it returns.
    void (*folder_loading)(msg_folder& folder, int loaded);
    // A variable was set or unset (null: all of them).
    void (*var_changed)(const char* name);
    // One of the option lists changed (aliases, the ignored or retained
    // headers, the user's own headers, ...).
    void (*option_list_changed)(OptionListId list);
    // Deferred work was queued for the next refresh pass: a front end that
    // runs the pass from a timer runs it soon.
    void (*work_deferred)();

    // --- the windows' own ----------------------------------------------
    // What kind of front end this is (see FrontEndKind).
    FrontEndKind (*kind)();
    // Opens a named dialog: 0, or -1 when there is none of that name.
    int (*open_dialog)(const char* name);
    // The text of the current window's selection ("1-3,5"), or nothing.
    std::optional<std::string> (*selected_msgs)();
    // Whether another message window may open now; when not, the front end
    // has said why, and the message is not shown.
    bool (*msg_frame_available)();
    // Iconifies every window; false when there are none (a terminal).
    bool (*iconify_all)();
    // Runs a command line of the windows' support in the context of the
    // current window (its folder, its selection; flag 0x1: the windows are
    // not brought up to date afterwards): the line's status, or nothing
    // when there is no window to run it in and the line is to run as it
    // stands.
    std::optional<int> (*window_cmd_line)(std::string_view line, uint32_t flags);
    // Shows a new composition in a compose window: its edit file is
    // complete and closed, the composition suspended.  0 when a window
    // shows it, -1 when it was refused (the front end has said why).
    int (*compose_open)(Composition& comp);
    // The compositions' window side: the escape (the answer tells the
    // engine how to go on: 0 done, -1 failed, 1 the engine carries it out
    // and the window reloads, 2 the engine carries it out), the reload,
    // and asking for the recipients (-1 refused).
    int (*compose_escape)(int escape, const char* argument, Composition& comp);
    void (*compose_refresh)(Composition& comp);
    int (*prompt_recipients)(Composition& comp);

    // --- the sync store's questions -----------------------------------
    // The scenario chosen among `list`: its index, or -1 on Cancel.
    int (*sync_select)(const std::vector<SyncScenario>& list);
    // Asked when the scenario says Inquire: 0 Preview, 1 Synchronize, -1
    // stop.
    int (*sync_confirm)(const SyncScenario& scenario);
    // The preview of `rows`; true on OK.
    bool (*sync_preview)(std::vector<SyncPreviewRow>& rows);
    // The scenario editor on `scenario`; true on OK.
    bool (*sync_edit)(SyncScenario& scenario, void* parent);

    // --- program start and end, help -------------------------------------
    // Makes the main window (the windows); the terminal has nothing to make.
    void (*create_main_window)(const CmdLineOptions& options);
    // Shows a help topic; 0, or -1 when there is no help to show.
    int (*show_help)(const char* topic, uint32_t flags);
    // The counted wait cursor.
    void (*wait_cursor)(bool on);
    // Runs a program named as a command (exec_program, shell/outside_cmd.h,
    // for the words it is given): 0, or -1 when it could not be started
    // (reported) or, where the front end waits for it, when it failed.
    int (*exec_program)(const strvec& words);
    // Whether each file of `needs` can be written with the bytes it needs
    // (the file's directory on its file system).
    bool (*check_disk_space)(const std::vector<DiskNeed>& needs);
    // Ends the program with `status`.  Called between commands only (a
    // command asks for the end with ov_exit_request; the command loop or
    // the window's command call answers it here).
    void (*exit)(int status);
};

// The table in use; the plain table until another is installed.
const FrontEnd& front_end();
// Installs `table` (null: the plain table) and returns the one before.  The
// table must outlive its use.
const FrontEnd* front_end_install(const FrontEnd* table);
// The plain table (see the top of this file).
const FrontEnd& front_end_plain();

// The forwarding calls, one per entry; the engine calls these.
void gui_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Shows `text` as it stands, NUL bytes included.
void gui_print_text(std::string_view text);
void gui_send_controls(std::string_view controls);
void gui_print_status(const char* text);
int gui_message_box(int level, const char* text, void* owner);
void gui_progress_line(std::string_view text);
void gui_bell();
bool gui_interactive();
bool gui_attended();
bool gui_owns_terminal();
int gui_confirm(int type, const char* text);
int gui_choose_one(std::string& answer, std::string_view prompt, const char* deflt,
                   const strvec& choices, uint32_t flags);
std::optional<std::string> gui_prompt(std::string_view prompt, std::string_view deflt,
                                      uint32_t flags);
// gui_prompt in the shape of a line read: the length of the line put in
// `line`, or -1 (and `line` empty) where gui_prompt answers nothing.
long gui_read_line(std::string_view prompt, std::string& line, uint32_t flags = 0);
bool gui_read_input(std::string& out);
bool gui_input_ended();
int gui_read_key(const std::function<void()>& prompt = {});
int gui_pager_rows();
int gui_pager_columns();
void gui_task_meter(const TaskMeterRecord& record);
int gui_task_meter_poll();
void gui_set_timer(unsigned ms, void (*fn)());
void gui_blocking_hook();
void gui_folder_opened(msg_folder& folder);
void gui_folder_closed(msg_folder& folder);
void gui_new_msgs(msg_folder& folder, int first);
void gui_folder_loading(msg_folder& folder, int loaded);
void gui_refresh_msg_range(msg_folder& folder, int from, int to);
void gui_msgs_changed(msg_folder& folder, const msg_group& changed);
void gui_folder_resorted(msg_folder& folder);
void gui_folder_title_changed();
void gui_update_folder(msg_folder& folder, uint32_t flags);
void gui_var_changed(const char* name);
void gui_option_list_changed(OptionListId list);
void gui_work_deferred();
FrontEndKind gui_kind();
// Sets the kind the plain table and the terminal's answer: the options (-g)
// and the making of the main window call it.
void front_end_set_kind(FrontEndKind kind);
// Shorthands of gui_kind for the engine's rules.
inline bool gui_on_terminal() { return gui_kind() == FrontEndKind::terminal; }
inline bool gui_windows_up() { return gui_kind() == FrontEndKind::windows; }
int gui_open_dialog(const char* name);
std::optional<std::string> gui_selected_msgs();
bool gui_msg_frame_available();
bool gui_iconify_all();
std::optional<int> gui_window_cmd_line(std::string_view line, uint32_t flags);
int gui_compose_open(Composition& comp);
int gui_compose_escape(int escape, const char* argument, Composition& comp);
void gui_compose_refresh(Composition& comp);
int gui_prompt_recipients(Composition& comp);
int gui_sync_select(const std::vector<SyncScenario>& list);
int gui_sync_confirm(const SyncScenario& scenario);
bool gui_sync_preview(std::vector<SyncPreviewRow>& rows);
bool gui_sync_edit(SyncScenario& scenario, void* parent);
void gui_create_main_window(const CmdLineOptions& options);
int gui_show_help(const char* topic, uint32_t flags);
void gui_wait_cursor(bool on);
// The wait cursor on for as long as the object lives.
class GuiWaitCursor {
public:
    GuiWaitCursor() { gui_wait_cursor(true); }
    ~GuiWaitCursor() { gui_wait_cursor(false); }
    GuiWaitCursor(const GuiWaitCursor&) = delete;
    GuiWaitCursor& operator=(const GuiWaitCursor&) = delete;
};
int gui_exec_program(const strvec& words);
bool gui_check_disk_space(const std::vector<DiskNeed>& needs);
[[noreturn]] void gui_exit(int status);
// The hooks the engine calls that have nothing to do on this platform.
inline void gui_cleanup() {}
