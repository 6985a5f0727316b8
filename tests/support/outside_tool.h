#pragma once
// Runs programs written elsewhere (coreutils, sharutils, Python), so tests can
// hold our coders against them.  A test that needs one skips when it is not
// installed.

#include <string>
#include <string_view>
#include <vector>

// The full path of `name` found on PATH, or an empty string.
std::string find_tool(std::string_view name);

struct ToolRun {
    int status = -1;     // the exit code, or -1 when the program did not exit normally
    std::string output;  // everything it wrote on standard output
};

// Runs argv (argv[0] a path, as find_tool gives it) with `input` on standard
// input and returns its exit code and standard output.  Standard error is
// left alone, so a failing tool explains itself in the test log.
ToolRun run_tool(const std::vector<std::string>& argv, std::string_view input);

// A private directory for one test's files, removed with everything in it
// when this goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    // Writes a file below the directory and returns its path.
    std::string write(const std::string& name, std::string_view bytes) const;
    // The bytes of a file, or an empty string when it cannot be read.
    static std::string read(const std::string& file);

private:
    std::string path_;
};
