#pragma once
// The mailboxes of the folder benchmarks: those mkmbox.py makes (Received
// chains, threads, Cc lists, encoded subjects, 20% multipart with an
// attachment, no status lines), kept beside the benchmark programs as
// m10k.mbox and m100k.mbox, the files bench/folder_compare.sh uses too.
// A missing one is made once with python3 (MKMBOX names mkmbox.py when it
// is not in ../shared/tools beside the project).
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace mkmbox_data {

inline std::string program_dir() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) std::abort();
    const std::string path(self, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/'));
}

inline std::string mkmbox_script() {
    if (const char* given = std::getenv("MKMBOX")) return given;
    const std::string source(__FILE__);
    const std::string top = source.substr(0, source.rfind("/bench/"));
    for (const std::string& c : {top + "/../shared/tools/mkmbox.py", top + "/../../shared/tools/mkmbox.py"}) {
        struct stat st {};
        if (stat(c.c_str(), &st) == 0) return c;
    }
    std::fprintf(stderr, "mkmbox.py not found (set MKMBOX)\n");
    std::abort();
}

// The mailbox of n messages (10,000 or 100,000).
inline const std::string& mailbox(int64_t n) {
    static std::string made[2];
    std::string& path = made[n >= 100000 ? 1 : 0];
    if (!path.empty()) return path;
    path = program_dir() + "/m" + std::to_string(n / 1000) + "k.mbox";
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && st.st_size > 0) return path;
    const std::string part = path + ".part";
    const std::string count = std::to_string(n);
    const std::string script = mkmbox_script();
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("python3", "python3", script.c_str(), count.c_str(), part.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || status != 0 || rename(part.c_str(), path.c_str()) != 0)
        std::abort();
    return path;
}

}  // namespace mkmbox_data
