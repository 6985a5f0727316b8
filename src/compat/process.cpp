#include "compat/process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "general/engine_record.h"

namespace {

constexpr const char default_path[] = "/usr/local/bin:/usr/bin:/bin";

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
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return {false, 0, errno};
    }
    if (exec_error != 0) return {false, 0, exec_error};
    return {true, status, 0};
}

// The Unix layer's part of the engine record.
struct ProcessState {
    program_runner runner = system_runner;
};

}  // namespace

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
