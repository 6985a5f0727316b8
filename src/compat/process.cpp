#include "compat/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "general/engine_record.h"

namespace {

constexpr const char default_path[] = "/usr/local/bin:/usr/bin:/bin";

// A wait for a program is cut into slices of at most slice_ms, with the
// blocking hook run each time slice_ms passed since it last ran.
constexpr int slice_ms = 100;

process_blocking_hook current_hook = nullptr;

// The milliseconds since `then`, at most slice_ms.
int ms_since(std::chrono::steady_clock::time_point then) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - then)
                        .count();
    return ms < slice_ms ? static_cast<int>(ms) : slice_ms;
}

// A descriptor that turns readable when the child `pid` ends, or -1.
// (The C library's own wrapper is not declared for C++ in every version.)
int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Sleeps for `ms` milliseconds (less when a signal comes).
void nap(int ms) {
    const timespec t{ms / 1000, (ms % 1000) * 1000000L};
    (void)nanosleep(&t, nullptr);
}

// 0 when `file` is an executable regular file, else its errno.
int check_executable(const std::string& file) {
    struct stat st;
    if (stat(file.c_str(), &st) != 0) return errno == ENOTDIR ? ENOENT : errno;
    if (!S_ISREG(st.st_mode)) return EACCES;
    return access(file.c_str(), X_OK) == 0 ? 0 : EACCES;
}

// Reads the errno the child reports when its exec fails; 0 when the exec
// closed the pipe.
int read_exec_report(int fd) {
    int err = 0;
    ssize_t got;
    while ((got = read(fd, &err, sizeof err)) < 0 && errno == EINTR) {
    }
    return got == static_cast<ssize_t>(sizeof err) ? err : 0;
}

// The interrupt and quit keys go to the program alone while it runs.
class HoldInterrupts {
public:
    explicit HoldInterrupts(bool hold) : hold_(hold) {
        if (!hold_) return;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &old_int_);
        sigaction(SIGQUIT, &ignore, &old_quit_);
    }
    ~HoldInterrupts() {
        if (!hold_) return;
        sigaction(SIGQUIT, &old_quit_, nullptr);
        sigaction(SIGINT, &old_int_, nullptr);
    }
    HoldInterrupts(const HoldInterrupts&) = delete;
    HoldInterrupts& operator=(const HoldInterrupts&) = delete;

private:
    bool hold_;
    struct sigaction old_int_ {};
    struct sigaction old_quit_ {};
};

run_result system_runner(const std::vector<std::string>& words, const run_options& options) {
    if (words.empty()) return {false, 0, EINVAL};
    std::optional<std::string> file = find_program(words[0]);
    if (!file) return {false, 0, errno};
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);

    // The child reports a failed exec through a pipe that a successful one
    // closes, so a program that cannot run is told apart from one that ran
    // and failed.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return {false, 0, errno};
    std::fflush(nullptr);
    // Held before the fork: a program quick to send a key's signal must not
    // reach the caller's handler.
    HoldInterrupts hold(options.program_takes_interrupts);
    const pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        // The engine may ignore SIGPIPE while it writes into a pipe, SIGXFSZ
        // always, and the interrupt keys while the program has them; the
        // program gets the default actions (an ignored signal would stay
        // ignored over exec).
        std::signal(SIGPIPE, SIG_DFL);
        std::signal(SIGXFSZ, SIG_DFL);
        if (options.program_takes_interrupts) {
            std::signal(SIGINT, SIG_DFL);
            std::signal(SIGQUIT, SIG_DFL);
        }
        const int redirect[] = {options.stdin_fd, options.stdout_fd, options.stderr_fd};
        for (int to = 0; to < 3; ++to) {
            if (redirect[to] < 0 || redirect[to] == to) continue;
            if (dup2(redirect[to], to) < 0) {
                const int err = errno;
                const ssize_t ignored = write(report[1], &err, sizeof err);
                (void)ignored;
                _exit(127);
            }
        }
        execv(file->c_str(), argv.data());
        const int err = errno;
        const ssize_t ignored = write(report[1], &err, sizeof err);
        (void)ignored;
        _exit(127);
    }
    const int fork_error = errno;
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        return {false, 0, fork_error};
    }
    const int exec_error = read_exec_report(report[0]);
    close(report[0]);
    int status = 0;
    if (process_wait(pid, status) != 0) return {false, 0, errno};
    if (exec_error != 0) return {false, 0, exec_error};
    return {true, status, 0};
}

// The Unix layer's part of the engine record.
struct ProcessState {
    program_runner runner = system_runner;
};

}  // namespace

process_blocking_hook process_set_blocking_hook(process_blocking_hook hook) {
    return std::exchange(current_hook, hook);
}

int process_wait(pid_t pid, int& status) {
    // The descriptor turns readable when the program ends, so the slice in
    // which it ends ends with it.  Without one (an old kernel, no
    // descriptor left), and should it ever say the program ended before
    // waitpid can take it, the slices are naps growing from 1 ms: a quick
    // program costs little and a long one wakes the engine a few times per
    // slice.
    int pidfd = open_pidfd(pid);
    bool pidfd_fired = false;
    int nap_ms = 1;
    std::chrono::steady_clock::time_point hook_ran = std::chrono::steady_clock::now();
    int result = 0;
    for (;;) {
        const pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            result = -1;
            break;
        }
        if (pidfd_fired) {
            (void)close(pidfd);
            pidfd = -1;
            pidfd_fired = false;
        }
        const int left = slice_ms - ms_since(hook_ran);
        if (left > 0 && pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            pidfd_fired = ::poll(&p, 1, left) > 0;
        } else if (left > 0) {
            nap(std::min(nap_ms, left));
            nap_ms = std::min(nap_ms * 2, slice_ms);
        }
        if (ms_since(hook_ran) >= slice_ms) {
            hook_ran = std::chrono::steady_clock::now();
            if (current_hook) current_hook();
        }
    }
    if (pidfd >= 0) {
        const int err = errno;
        (void)close(pidfd);
        errno = err;
    }
    return result;
}

std::optional<std::string> find_program(std::string_view word) {
    if (word.empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    if (word.find('/') != std::string_view::npos) {
        std::string file(word);
        if (int err = check_executable(file)) {
            errno = err;
            return std::nullopt;
        }
        return file;
    }
    const char* env = std::getenv("PATH");
    std::string_view path = env ? env : default_path;
    int found_error = ENOENT;
    while (!path.empty()) {
        const size_t colon = path.find(':');
        const std::string_view dir = path.substr(0, colon);
        path = colon == std::string_view::npos ? std::string_view() : path.substr(colon + 1);
        if (dir.empty()) continue;
        std::string file(dir);
        if (file.back() != '/') file += '/';
        file += word;
        const int err = check_executable(file);
        if (err == 0) return file;
        if (err == EACCES) found_error = EACCES;
    }
    errno = found_error;
    return std::nullopt;
}

run_result run_program(const std::vector<std::string>& argv, const run_options& options) {
    return ov_state<ProcessState>().runner(argv, options);
}

program_runner process_set_runner(program_runner runner) {
    ProcessState& st = ov_state<ProcessState>();
    program_runner old = st.runner;
    st.runner = runner ? runner : system_runner;
    return old;
}
