#pragma once
// The engine's front end in the windows: the FrontEnd table (shell/
// front_end.h) that drives frames and windows where a terminal would print,
// ask, beep or redraw, the periodic mail check, and the way out of the
// program while windows are alive.
//
// What each entry does:
//  - print: appended to the main frame's output pane and shown in the
//    status bar (print_status).  Before the main frame exists the text is
//    kept and handed to the output pane when it comes, so nothing the
//    start-up files said is lost.
//  - message_box: a box captioned and iconed by the message level
//    (guibox.h), owned by the window given, else the current frame's, else
//    the login window; confirm: the question box of its type, owned by the
//    current frame's window; bell: the window system's beep.
//  - the folder notices mark the folders' display data and collect update
//    bits; the redisplay happens at the next update pass.  folder_loading
//    is the exception: the loading view shows the rows read so far and
//    they are painted at once (see guiapi_set_loading_view).
//  - open_dialog: the frame type of the name ("unrecognized dialog name:
//    %s" at the warning level and -1 for none); selected_msgs: the current
//    frame's selection; msg_frame_available: fewer than 5 message frames.
//  - set_timer: the engine's one-shot timers on the main frame's window
//    (guitimer.h); blocking_hook: what is pending is delivered with user
//    input held back; wait_cursor: the counted wait cursor (framewnd.h).
//  - kind: windows_starting until the main window exists, then windows.
//  - create_main_window: the main frame, made by the maker the main frame
//    registers; exit: see gui_command_boundary.
//  - show_help: the command help is the engine's; the program help is
//    the help set's pages in the help window (helpset.h).
//  - exec_program, check_disk_space: guiexec.h.
//  - compose_open, compose_escape, compose_refresh: what the compose
//    window registers (guiapi_set_compose_hooks), else the plain table's.
//  - choose_one and prompt: the prompt frames and the file dialog
//    (choice.h); prompt_recipients asks through choose_one_dyn.
//  - task_meter, task_meter_poll: the status bar's gauge or the task
//    meter window, and its Stop and Cancel (taskmeter.h).
//  - The synchronisation dialogs are the plain table's until their
//    windows exist.

#include <functional>
#include <optional>
#include <string_view>

#include "shell/exit.h"
#include "shell/front_end.h"
#include "wingui/frames/guiapi_state.h"

class OFrame;
struct Composition;

// The table, and its installation (the application, before engine_main;
// the window system must be installed first).  Returns the table before.
[[nodiscard]] const FrontEnd& gui_front_end();
const FrontEnd* gui_front_end_install();

// What the main frame's unit registers: the maker of the main frame (it
// makes the main window when there is none, builds the frame, shows it and
// answers it; null when it could not), and the output pane's append.
void guiapi_set_main_frame_maker(std::function<OFrame*()> maker);
void guiapi_set_output_pane(std::function<void(std::string_view)> append);
// What shows a folder's messages while it loads (the summaries list
// registers it; null: nothing does).  The front end's folder_loading calls
// it for a full load of the engine's current folder while the main frame
// exists, then delivers what is pending with user input and timers held
// back (the blocking hook's filter), so the rows are painted and nothing
// the user does runs inside the load.
void guiapi_set_loading_view(std::function<void(msg_folder&, int)> view);
// What the compose window registers for the engine's compose hooks (see
// FrontEnd::compose_open, compose_escape, compose_refresh); an empty
// function leaves that hook to the plain table.
void guiapi_set_compose_hooks(std::function<int(Composition&)> open,
                              std::function<int(int, const char*, Composition&)> escape,
                              std::function<void(Composition&)> refresh);
// Runs first in the exit processing (the application saves the main
// window's placement there).
void guiapi_set_before_exit(std::function<void()> fn);

// The periodic check (the callback the application arms with the value of
// the variable timeout): with the main frame current and the wait cursor
// up, the refresh pass (new mail, deferred work) unless a command is
// running, then one update pass; afterwards, unless something armed the
// timer meanwhile, it arms itself again for timeout seconds.
void gui_periodic_check();

// The end of the program while windows are alive.  The front end's exit
// never calls exit(): it runs the exit processing (the application is
// marked exiting, before_exit, the folders' deferred work, every timer
// stopped), records the status and throws ov_exit_unwind (shell/exit.h),
// which unwinds the command that asked for the end.  The command
// boundaries are where it stops: every command line of a window
// (ui_guarded_cmd_line, which OFrame::ExecCommand runs) and every timer
// (gui_command_boundary).  Modal loops end, then the event loop
// (gui_run_event_loop), and main returns the status.  An end during the
// start (engine_main) unwinds out of engine_main: the application takes it
// there and returns its status without entering the loop.

// Runs `command` (what a timer runs from the event loop; a window's
// command line has ui_guarded_cmd_line): its status.  A request to
// end the program raised inside (quit, a fatal error, a terminating
// signal) is answered here, outside the command's frames: the end runs
// (cleanup_and_exit, whose front-end exit unwinds back here) and -1 is
// answered; so is an unwinding exit from anywhere inside.
int gui_command_boundary(const std::function<int()>& command);

// The status the exit recorded, or nothing while the program runs.
[[nodiscard]] std::optional<int> gui_exit_status();

// Runs the window system's event loop until the exit ran; its status.
int gui_run_event_loop();

// The current frame's OFrame::MoveMessage of `kind` (0 next, 1 previous),
// -1 when there is no current frame.
int gui_frame_navigate(int kind);
