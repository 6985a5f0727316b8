/*
 * Starts programs from ready-made argument vectors and checks that files about to be written fit
 * on their file systems. window_exec_program strips the leading words, then either waits through
 * run_program or detaches the program through start_detached, and turns a failure on either way
 * into one report and -1. The detached way forks twice and sends an errno back over a pipe, so the
 * caller learns of a failed exec without waiting for the program itself. The disk check shares
 * only the saturating sum with its own helpers and changes nothing on disk.
 */
#include "wingui/frames/guiexec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>

#include "compat/process.h"
#include "general/ov_strings.h"
#include "general/report.h"

namespace {

void report_failure(const std::vector<std::string>& argv, int error) {
    std::string line;
    for (const std::string& w : argv) line += (line.empty() ? "" : " ") + w;
    error_message(MSG_PLAIN, "Can't execute \"%s\", error %d", show_escapes(line, 0).c_str(), error);
}

// Blocks until an errno arrives or the pipe ends. An end without data is the good case: a
// successful exec closed the last write end, and 0 comes back.
int read_report(int fd) {
    int err = 0;
    ssize_t got = 0;
    while ((got = read(fd, &err, sizeof err)) < 0 && errno == EINTR) {
    }
    return got == static_cast<ssize_t>(sizeof err) ? err : 0;
}

// Starts the program and does not wait for it: a child starts it as its
// own child and ends at once, so the program, left to init, leaves nothing
// behind when it ends.  0, or the errno of what failed (the exec's own
// comes back through a pipe that a successful exec closes).
int start_detached(const std::string& file, const std::vector<std::string>& words) {
    // Built before the fork, so neither child has to allocate memory. The pointers borrow the text
    // of `words`, and execv needs the null pointer at the end.
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return errno;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        const pid_t program = fork();
        if (program == 0) {
            // What the engine ignores would stay ignored over exec.
            std::signal(SIGPIPE, SIG_DFL);
            std::signal(SIGXFSZ, SIG_DFL);
            std::signal(SIGINT, SIG_DFL);
            std::signal(SIGQUIT, SIG_DFL);
            // A session of its own cuts the program off from the controlling terminal, so Ctrl-C
            // typed there does not reach it.
            setsid();
            execv(file.c_str(), argv.data());
        }
        if (program > 0) _exit(0);
        // Reached in two processes: in the middle one when the second fork failed, and in the
        // innermost one when execv returned. Both send their errno up the same pipe.
        const int err = errno;
        (void)!write(report[1], &err, sizeof err);
        _exit(127);
    }
    const int fork_error = errno;
    // The parent's own write end must go before the read, or read_report would never see the end
    // of the pipe.
    close(report[1]);
    if (child < 0) {
        close(report[0]);
        return fork_error;
    }
    const int exec_error = read_report(report[0]);
    close(report[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return exec_error;
}

// Saturating sums of byte counts.
std::uint64_t add(std::uint64_t a, std::uint64_t b) {
    // Comparing with the maximum minus b keeps the test itself from wrapping.
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                             : a + b;
}

std::string directory_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // Without this case "/x" would give an empty directory name, which statvfs cannot look up.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

int window_exec_program(const strvec& words) {
    size_t i = 0;
    if (i < words.size() && words[i] == "sh") ++i;
    bool wait = false;
    // Only one option is taken: in "-hide -wait prog" the word "-wait" is already the program
    // name.
    if (i < words.size() && (words[i] == "-hide" || words[i] == "-iconic" || words[i] == "-wait")) {
        wait = words[i] == "-wait";
        ++i;
    }
    std::vector<std::string> argv;
    for (; i < words.size(); ++i) argv.emplace_back(words[i]);
    if (argv.empty()) {
        report_failure(argv, ENOENT);
        return -1;
    }
    if (wait) {
        gui_wait_cursor(true);
        const run_result run = run_program(argv);
        gui_wait_cursor(false);
        if (!run.started) {
            report_failure(argv, run.error);
            return -1;
        }
        // The program's exit status is not looked at; having started is enough for 0.
        return 0;
    }
    const std::optional<std::string> file = find_program(argv[0]);
    const int error = file ? start_detached(*file, argv) : errno;
    if (error != 0) {
        report_failure(argv, error);
        return -1;
    }
    return 0;
}

bool window_check_disk_space(const std::vector<DiskNeed>& needs) {
    struct Room {
        std::uint64_t free = 0;
        std::uint64_t have = 0;   // free plus the sizes of the files on it
        std::uint64_t need = 0;
        int files = 0;
    };
    std::map<dev_t, Room> rooms;
    for (const DiskNeed& n : needs) {
        const std::string dir = directory_of(n.path);
        struct statvfs vfs {};
        struct stat dst {};
        if (statvfs(dir.c_str(), &vfs) != 0 || stat(dir.c_str(), &dst) != 0) return false;
        // The product of blocks and block size is formed in floating point, since it could
        // overflow 64 bits; it is then cut to the largest integer.
        const long double bytes = static_cast<long double>(vfs.f_bavail) * vfs.f_frsize;
        const std::uint64_t free =
            bytes >= static_cast<long double>(std::numeric_limits<std::uint64_t>::max())
                ? std::numeric_limits<std::uint64_t>::max()
                : static_cast<std::uint64_t>(bytes);
        struct stat fst {};
        const std::uint64_t size = stat(n.path.c_str(), &fst) == 0 && S_ISREG(fst.st_mode)
                                       ? static_cast<std::uint64_t>(fst.st_size)
                                       : 0;
        if (add(free, size) < n.bytes) return false;
        Room& r = rooms[dst.st_dev];
        r.free = free;
        // The free space enters once per device, with the first file; later files add only their
        // present size. With 100 bytes free, two new files of 60 each pass the single test above,
        // but together have 100 against a need of 120 and fail below.
        r.have = add(r.files ? r.have : free, size);
        r.need = add(r.need, n.bytes);
        ++r.files;
    }
    for (const auto& [dev, r] : rooms)
        if (r.files > 1 && r.have < r.need) return false;
    return true;
}
