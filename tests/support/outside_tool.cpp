/*
 * Looks a program up on PATH and runs it as a child process, its input taken from a file and its
 * output collected through a pipe. run_tool keeps that file in a ScratchDir that lives as long as
 * the call, so the child is done with it before the destructor removes it. Trouble on the parent's
 * side is thrown as a runtime_error; a child that cannot open its input or start the program ends
 * with status 127.
 */
#include "support/outside_tool.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

std::string find_tool(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        std::string candidate = dir + "/" + std::string(name);
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

ToolRun run_tool(const std::vector<std::string>& argv, std::string_view input) {
    // The input goes through a file, so the child's output can be read to the
    // end without either side waiting on a full pipe.
    ScratchDir scratch;
    const std::string in_file = scratch.write("stdin", input);
    int out_pipe[2];
    if (::pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");

    // The pointers borrow the strings of argv, and execv wants a null pointer after the last one.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int in_fd = ::open(in_file.c_str(), O_RDONLY);
        if (in_fd < 0) ::_exit(127);
        ::dup2(in_fd, 0);
        ::dup2(out_pipe[1], 1);
        ::close(in_fd);
        ::close(out_pipe[0]);
        ::close(out_pipe[1]);
        ::execv(args[0], args.data());
        ::_exit(127);
    }

    ::close(out_pipe[1]);
    ToolRun run;
    char buf[65536];
    for (;;) {
        // This gives 0 only when no write end is left open, which is why the parent closed its own
        // copy first.
        const ssize_t got = ::read(out_pipe[0], buf, sizeof buf);
        if (got > 0) {
            run.output.append(buf, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(out_pipe[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

ScratchDir::ScratchDir() {
    const char* tmp = std::getenv("TMPDIR");
    // An unset and an empty TMPDIR both fall back to /tmp; mkdtemp then fills in the X's in place.
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/ov-test-XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ScratchDir::write(const std::string& name, std::string_view bytes) const {
    const std::string file = path_ + "/" + name;
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out a failed write, such as on a full disk, which the stream's
    // destructor would swallow.
    if (!out.flush()) throw std::runtime_error("cannot write " + file);
    return file;
}

std::string ScratchDir::read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
