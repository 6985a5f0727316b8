/*
 * Wraps a few system calls for files and time, and keeps the program's directory in the engine
 * record. make_environment fills that record once, program_dir reads it and free_environment
 * empties it, after which it can be filled again. running_program_dir goes past the record and
 * asks the system afresh at each call.
 */
#include "compat/runtime.h"

#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "compat/pathname.h"
#include "compat/process.h"
#include "general/engine_record.h"

namespace {

// The run time's part of the engine record.
struct RuntimeState {
    std::optional<std::string> program_dir;
};

// "/usr/bin/x" gives "/usr/bin", "/x" gives "/", and a bare "x" gives ".".
std::string directory_of(const std::string& file) {
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

std::optional<std::string> running_program() {
    std::string buf(256, '\0');
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return std::nullopt;
        // readlink cuts a long path without an error, so a result that fills the buffer may be
        // incomplete: 256 bytes read into 256 means another try with 512.
        if (static_cast<size_t>(n) < buf.size()) {
            buf.resize(static_cast<size_t>(n));
            return buf;
        }
        buf.resize(buf.size() * 2);
    }
}

}  // namespace

FILE* fopen_shared(std::string_view name, std::string_view mode) {
    // A zero byte would end the name early at c_str and open a different file.
    if (name.find('\0') != std::string_view::npos) {
        errno = ENOENT;
        return nullptr;
    }
    std::string m(mode);
    if (m.find('e') == std::string::npos) m += 'e';
    return std::fopen(std::string(name).c_str(), m.c_str());
}

int fclose_shared(FILE* file) {
    return std::fclose(file);
}

TimeOfDay time_of_day() {
    timeval now{};
    gettimeofday(&now, nullptr);
    TimeOfDay t;
    t.seconds = now.tv_sec;
    t.microseconds = static_cast<int32_t>(now.tv_usec);
    const time_t secs = now.tv_sec;
    tm local{};
    if (localtime_r(&secs, &local)) {
        // tm_gmtoff counts seconds east of UTC, hence the sign: 3600 gives -60. If localtime_r
        // fails, both zone fields keep their defaults.
        t.minutes_west = static_cast<int32_t>(-local.tm_gmtoff / 60);
        t.daylight = local.tm_isdst > 0;
    }
    return t;
}

int make_environment(int argc, const char* const* argv) {
    RuntimeState& st = ov_state<RuntimeState>();
    if (argc <= 0 || st.program_dir) return 0;
    std::optional<std::string> file = running_program();
    if (!file && argv && argv[0]) {
        const std::string word = argv[0];
        file = word.find('/') != std::string::npos ? full_path(word) : find_program(word);
        // A bare word that is not found ends up as the directory ".".
        if (!file) file = word;
    }
    if (file) st.program_dir = directory_of(*file);
    return 0;
}

std::optional<std::string> running_program_dir() {
    std::optional<std::string> file = running_program();
    if (!file) return std::nullopt;
    return directory_of(*file);
}

std::optional<std::string> program_dir() {
    return ov_state<RuntimeState>().program_dir;
}

void free_environment() {
    ov_state<RuntimeState>().program_dir.reset();
}
