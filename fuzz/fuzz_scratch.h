#pragma once
// A private scratch directory for a fuzz target that writes files: made
// once (mode 0700, a name of its own below $TMPDIR, else /tmp), set as the
// TMPDIR of the run so that the engine's temporary files land there too,
// and removed with everything in it when the program ends.  No target
// writes a fixed name in a shared directory.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz_scratch {

inline std::string& dir() {
    static std::string path;
    return path;
}

inline void remove_dir() {
    std::error_code ignored;
    if (!dir().empty()) std::filesystem::remove_all(dir(), ignored);
}

// Makes the directory (once; later calls keep it) and returns it.
inline const std::string& start(std::string_view name = "ov-fuzz") {
    if (!dir().empty()) return dir();
    const char* parent = std::getenv("TMPDIR");
    std::string templ = std::string(parent && *parent == '/' ? parent : "/tmp") + "/" +
                        std::string(name) + "-XXXXXX";
    if (!mkdtemp(templ.data())) std::abort();
    dir() = templ;
    setenv("TMPDIR", templ.c_str(), 1);
    std::atexit(remove_dir);
    return dir();
}

inline std::string path(std::string_view name) { return dir() + "/" + std::string(name); }

// Empties the directory, keeping it.
inline void clear() {
    std::error_code ignored;
    for (const auto& e : std::filesystem::directory_iterator(dir(), ignored))
        std::filesystem::remove_all(e.path(), ignored);
}

}  // namespace fuzz_scratch
