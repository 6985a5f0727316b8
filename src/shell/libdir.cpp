#include "shell/libdir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "compat/runtime.h"

namespace {

bool is_dir(const std::string& p) {
    struct stat st;
    return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string program_directory() { return running_program_dir().value_or("."); }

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
