#pragma once
// Starting programs.
//
// A program runs from an argument vector, never from a command line, so no
// word of it is read again by a shell: a file name or a header taken from a
// message goes to the program as one argument, as it stands.  fork and exec
// start it; the caller waits for its end and gets the wait status as waitpid
// gives it (the exit code in the high byte: WIFEXITED, WEXITSTATUS).
// Running a user's own command line is the caller's business: it runs
// "sh", "-c" and the line.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The file a program word names.  A word holding "/" names the file itself;
// any other word is looked for in the directories of PATH, in their order
// (without PATH: /usr/local/bin, /usr/bin, /bin).  The current directory is
// searched only where PATH names it ("."); empty entries of PATH are skipped,
// so that a stray ":" does not put it first.  Returns the first executable
// regular file found, or nothing, with errno ENOENT (none of the name) or
// EACCES (one was found but cannot be executed).
[[nodiscard]] std::optional<std::string> find_program(std::string_view word);

struct run_options {
    // The program shares the terminal and takes the interrupt and quit keys
    // itself (an editor): the caller ignores SIGINT and SIGQUIT while it
    // waits, and the program gets them with their default action.
    bool program_takes_interrupts = false;
    // Descriptors the program gets as its standard input, output and error
    // in place of the caller's (-1: the caller's own).  They stay the
    // caller's to close.
    int stdin_fd = -1;
    int stdout_fd = -1;
    int stderr_fd = -1;
};

struct run_result {
    bool started = false;  // false: the program could not be started
    int status = 0;        // when started: the wait status
    int error = 0;         // when not started: the errno
};

// Runs the program of argv[0] (found as find_program finds it) with `argv`
// as its argument vector and the caller's standard streams and environment,
// and waits for its end.  Output the caller buffered is flushed first.  A
// program that is not found, cannot be executed, or is refused by the
// system (ENOEXEC) is reported as not started with that errno.  An empty
// vector starts nothing (EINVAL).
[[nodiscard]] run_result run_program(const std::vector<std::string>& argv,
                                     const run_options& options = {});

// What run_program hands its work to: the seam through which tests run
// commands without starting processes.  The runner installed last takes
// every call until another is installed (null: the system's again); it is
// part of the engine record, so a reset brings back the system's.  Returns
// the runner installed before.
using program_runner = run_result (*)(const std::vector<std::string>& argv,
                                      const run_options& options);
program_runner process_set_runner(program_runner runner);

// The hook every wait for a program runs at least every 100 ms while the
// program goes on (run_program, ov_pclose): the program sets the front
// end's blocking hook here at its start (this layer stands below the front
// end).  Null removes it.  Returns the hook set before.
using process_blocking_hook = void (*)();
process_blocking_hook process_set_blocking_hook(process_blocking_hook hook);

// Waits for the end of the child `pid` and stores its wait status, as
// waitpid gives it, in `status`: 0, or -1 with errno as waitpid left it (an
// interrupted wait is taken up again, never reported).  The blocking hook
// runs while it waits; a program that ends is seen at once, not at the end
// of a slice.
[[nodiscard]] int process_wait(pid_t pid, int& status);
