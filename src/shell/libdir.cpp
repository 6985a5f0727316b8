#include "shell/libdir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

bool is_dir(const std::string& p) {
    struct stat st;
    return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string program_directory() {
    std::string buf(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0) return ".";
    buf.resize(static_cast<size_t>(n));
    size_t slash = buf.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : buf.substr(0, slash);
}

std::string locate_library_dir(const std::string& option) {
    std::vector<std::string> candidates;
    if (!option.empty()) return is_dir(option) ? option : std::string();
    if (const char* env = std::getenv("OVLIB"); env && *env) candidates.emplace_back(env);
    std::string prog = program_directory();
    candidates.push_back(prog + "/lib");
    candidates.push_back(prog + "/../share/orvex");
    candidates.emplace_back("/usr/share/orvex");
    for (const std::string& c : candidates)
        if (is_dir(c)) return c;
    return {};
}
