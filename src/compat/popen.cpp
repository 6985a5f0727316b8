#include "compat/popen.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "compat/process.h"
#include "general/engine_record.h"

namespace {

// Words the shell runs itself: no file needs to exist for them.
constexpr std::string_view shell_words[] = {
    "!",      "{",     "}",       "[",       ".",        ":",    "alias",    "bg",
    "break",  "case",  "cd",      "command", "continue", "do",   "done",     "echo",
    "elif",   "else",  "esac",    "eval",    "exec",     "exit", "export",   "false",
    "fc",     "fg",    "fi",      "for",     "getopts",  "hash", "if",       "in",
    "jobs",   "kill",  "local",   "printf",  "pwd",      "read", "readonly", "return",
    "set",    "shift", "test",    "then",    "times",    "trap", "true",     "type",
    "ulimit", "umask", "unalias", "unset",   "until",    "wait", "while",
};

// Bytes that keep a word as it is written; any other byte (a quote, "$",
// "=", "~", a redirection, a pattern character, ...) makes the shell read
// the word first.
bool plain_byte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '/' || c == '+' || c == '-' || c == '@' || c == ',' || c == '%' ||
           c == ':';
}

// The program word of a command line, when it names a file the shell
// would look for; nothing when the shell reads the word itself.
std::optional<std::string_view> program_word(std::string_view command) {
    const size_t start = command.find_first_not_of(" \t\n");
    if (start == std::string_view::npos) return std::nullopt;
    std::string_view word = command.substr(start);
    word = word.substr(0, word.find_first_of(" \t\n"));
    if (!std::all_of(word.begin(), word.end(), [](char c) { return plain_byte(c); }))
        return std::nullopt;
    for (std::string_view w : shell_words)
        if (word == w) return std::nullopt;
    return word;
}

struct PopenRecord {
    FILE* file;
    pid_t pid;
    bool writing;
};

// The pipes' part of the engine record: the open streams, newest first, and
// the SIGPIPE handling kept while streams of mode "w" are open.
struct PopenState {
    std::vector<PopenRecord> open;
    int writers = 0;
    struct sigaction saved_pipe {};

    PopenState() = default;
    PopenState(const PopenState&) = delete;
    PopenState& operator=(const PopenState&) = delete;
    // Streams left open end with the engine: each is closed and its
    // program waited for.
    ~PopenState();
};

PopenState& popen_state() {
    return ov_state<PopenState>();
}

void writer_opened(PopenState& st) {
    if (st.writers++ > 0) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &st.saved_pipe);
}

void writer_closed(PopenState& st) {
    if (--st.writers > 0) return;
    sigaction(SIGPIPE, &st.saved_pipe, nullptr);
}

int wait_for(pid_t pid) {
    int status = 0;
    return process_wait(pid, status) == 0 ? status : -1;
}

// Closes the stream of open[index], waits for its program and forgets it.
int close_record(PopenState& st, size_t index) {
    const PopenRecord record = st.open[index];
    st.open.erase(st.open.begin() + static_cast<std::ptrdiff_t>(index));
    std::fclose(record.file);
    const int status = wait_for(record.pid);
    if (record.writing) writer_closed(st);
    return status;
}

PopenState::~PopenState() {
    while (!open.empty()) (void)close_record(*this, 0);
}

}  // namespace

FILE* ov_popen(std::string_view command, std::string_view mode) {
    const bool writing = !mode.empty() && mode[0] == 'w';
    const bool mode_ok = !mode.empty() && (mode[0] == 'r' || mode[0] == 'w') &&
                         mode.substr(1).find_first_not_of('b') == std::string_view::npos;
    if (!mode_ok || command.find_first_not_of(" \t\n") == std::string_view::npos ||
        command.find('\0') != std::string_view::npos) {
        errno = EINVAL;
        return nullptr;
    }
    if (std::optional<std::string_view> word = program_word(command)) {
        if (!find_program(*word)) return nullptr;
    }
    const std::string line(command);

    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return nullptr;
    // ends[0] is read, ends[1] written: the program gets the other end from ours.
    const int ours = writing ? ends[1] : ends[0];
    const int theirs = writing ? ends[0] : ends[1];
    const int target = writing ? STDIN_FILENO : STDOUT_FILENO;

    PopenState& st = popen_state();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (theirs == target)
            fcntl(theirs, F_SETFD, 0);
        else if (dup2(theirs, target) < 0)
            _exit(127);
        std::signal(SIGPIPE, SIG_DFL);
        std::signal(SIGXFSZ, SIG_DFL);
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const int fork_error = errno;
    close(theirs);
    if (pid < 0) {
        close(ours);
        errno = fork_error;
        return nullptr;
    }
    FILE* file = fdopen(ours, writing ? "w" : "r");
    if (!file) {
        const int err = errno;
        close(ours);
        (void)wait_for(pid);
        errno = err;
        return nullptr;
    }
    st.open.insert(st.open.begin(), PopenRecord{file, pid, writing});
    if (writing) writer_opened(st);
    return file;
}

int ov_pclose(FILE* file) {
    PopenState& st = popen_state();
    auto it = std::find_if(st.open.begin(), st.open.end(),
                           [file](const PopenRecord& r) { return r.file == file; });
    if (!file || it == st.open.end()) {
        errno = EINVAL;
        return -1;
    }
    return close_record(st, static_cast<size_t>(it - st.open.begin()));
}
