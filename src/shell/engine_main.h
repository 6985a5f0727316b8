#pragma once
// The engine's start: engine_main, the list of every subsystem's commands,
// and the few commands the start owns (version, malloc_debug).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "general/strvec.h"
#include "shell/startup_options.h"

struct msg_group;

// What the start calls of the subsystems that stand above the command
// language or are not there yet.  Each is installed by its owner before
// engine_main runs; one left empty means the subsystem is not there, and the
// start does without it as each field says.
struct StartupSeams {
    // Set by the window application: the engine runs under the windows
    // (the front end's kind is windows_starting from the first option pass
    // on), and after the start-up files the front end makes its main window
    // (gui_create_main_window, which makes the kind windows).  Unset: the
    // terminal's rules apply after the start-up files.
    bool windowed = false;
    // Called where the engine binds its own signals (signals_install,
    // shell/signals.h): the front end binds those of its input (the
    // terminal: the interrupt and quit keys, the size of its window).
    // Empty: none.
    std::function<void()> bind_signals;
    // Called right before the start-up files are read: the front end gives
    // the screen its size (the terminal: the size of its window).  Empty:
    // the engine's defaults stand.
    std::function<void()> before_startup_files;
    // Tells the windows which folder is open now.  Empty: nothing to tell.
    std::function<void()> update_folder;
    // Finishes what a killed run left under way and removes what it left
    // in the private directory.  Empty: nothing to do.
    std::function<void()> sweep_leftovers;
    // The MIME tables: 0, or a failed initialisation.  Empty: none to make.
    std::function<int()> mime_init;
    // The new-mail check: set up, and the first check.  Empty: no check.
    std::function<void()> init_mail_check;
    std::function<void()> startup_mail_check;
    // The start-up fetch alone (POP and the offline queue), before the
    // start decides that there is no mail.
    std::function<void()> startup_fetch;
    // Whether the folder holds mail the user has not seen (no mail: the
    // terminal's start ends with "no mail").  Empty: not asked.
    std::function<bool(const std::string& folder)> folder_has_changed;
    // Whether a folder with a name is current.  Empty: none is.
    std::function<bool()> named_folder_current;
    // The folder status line of the headers-only start.  Empty: none.
    std::function<void()> print_folder_status;
    // Whether a user function of the name is defined.  Empty: none is.
    std::function<bool(const char* name)> function_exists;
    // Composes and sends a message from the command line (sending mode)
    // and returns its status.  Empty: sending is not there; the option pass
    // refuses the sending options and recipients, saying so (status 2).
    std::function<int(const CmdLineOptions&)> send_from_command_line;
    // The command rows of the subsystems above the command language, each
    // registered right after the command language's own.
    std::vector<void (*)()> register_commands;
};

StartupSeams& startup_seams();

// The start's part of the engine record.
struct EngineMainState {
    std::string program_name = "orvex";  // names the program in messages
    strvec args;                         // the argument vector engine_main was given
    // A user types the commands: standard input is a terminal (or -i says
    // to take it as one) and the start goes on to the command loop (no -e
    // or -F without "!").  Set before the first folder opens.
    bool interactive_session = false;
};

EngineMainState& engine_main_state();

// Registers the commands of every subsystem in the command table.  The one
// list of them: a new subsystem adds its call here.
void register_engine_commands();

// Starts the engine with the argument vector `argv` (argv[0] the program).
// In order: the options' first pass; the library directory (-L, $OVLIB,
// beside the program, /usr/share/orvex) and its message catalogue, without
// which the program ends with 1; the signals and the commands; the
// initialisation (shell/init.h); the options' main pass; the help files;
// the variable cwd; the start-up files (an -I file, then system.rc with the
// engine privileged unless -n!, then the user's start-up file unless -n or
// -n!); the mailbox made absolute; the first mail check and the first
// folder; the user function startup_hook; the -F script and the -e commands
// (run as a script named "command line args").
//
// Under the windows it returns false once the engine is ready.  Otherwise,
// with -e or -F, it ends the program after them (the commands, or the script
// when no commands were given, decide: "!" after the letter enters the
// command loop instead); with neither (or with "!") it returns true, and the
// terminal runs its command loop (term/term_main.h).  The exit status is 0,
// 1 when the initialisation or the last command failed, and 2 for a usage
// error.
[[nodiscard]] bool engine_main(const strvec& argv);

// For an exception that no handler took: reports its name and value on the
// standard error stream and ends the program (status 1).
void uncaught_exception();

// Sets the variable cwd to the current directory; on failure reports it and
// unsets cwd.
void set_cwd();

// The value of the read-only variable version.
[[nodiscard]] std::string version_value();

// Prints the version and the product's notice line.
void print_version();

// The command version: print_version; -1 while the output or input is
// piped, else 0.
int ov_version(int argc, strvec& argv, msg_group* group);

// The command malloc_debug (hidden): says that there is nothing to show;
// returns 0.
int ov_malloc_debug(int argc, strvec& argv, msg_group* group);

// Runs an outside program for the commands that start one: argv[0] is
// found on PATH and started with `argv` as its argument vector (never
// through a shell), sharing the terminal.  Returns its exit code, or -1
// when it could not be started (reported) or ended by a signal.
int execute_cmd(const strvec& argv);
