#pragma once
// The run time's small services: files that close themselves, the shared
// open, the time of day and the program's own directory.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Closes a file when its owner goes; a close error is not seen.  Code that
// must know whether the last bytes reached the file calls fclose itself on
// the released pointer.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using unique_file = std::unique_ptr<FILE, FileCloser>;

// fopen, with the descriptor closed in programs the engine starts.  Files
// are not locked by opening them: the folder code locks what it shares.
// fclose_shared closes such a file; both give what fopen and fclose give.
[[nodiscard]] FILE* fopen_shared(std::string_view name, std::string_view mode);
int fclose_shared(FILE* file);

// The time of day: seconds since 1970 (UTC), microseconds within the
// second, the local zone in minutes west of UTC, and whether daylight
// saving time is in force there.
struct TimeOfDay {
    int64_t seconds = 0;
    int32_t microseconds = 0;
    int32_t minutes_west = 0;
    bool daylight = false;
};
[[nodiscard]] TimeOfDay time_of_day();

// Records the program's directory, once, from the program the system runs
// (argv[0] only when the system does not tell).  argc 0 records nothing.
// Returns 0.
int make_environment(int argc, const char* const* argv);

// The directory make_environment recorded (no trailing "/" but for "/"
// itself), kept for the rest of the run; nothing before.
[[nodiscard]] std::optional<std::string> program_dir();

// The directory of the program file now running (read from the system,
// whatever its length), or null when the system does not tell.
[[nodiscard]] std::optional<std::string> running_program_dir();

// Forgets what make_environment recorded (at exit).
void free_environment();
