#include "general/except.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "general/engine_record.h"

namespace {

// The exception raised last and the uncaught hook: the exceptions' part of
// the engine record.
struct ExceptState {
    std::string name;
    std::optional<std::string> value;
    int error_number = 0;
    bool raised = false;
    except_hook uncaught_hook = nullptr;
};

ExceptState& state() { return ov_state<ExceptState>(); }

constexpr const char* signal_names[] = {
    "SIG0",  "USR3 (fictional)", "INT",  "QUIT (fictional)",  "ILL",  "ALLOC (fictional)",
    "FREE (fictional)", "READ (fictional)", "FPE", "KILL (fictional)", "BUS (fictional)",
    "SEGV", "WRITE (fictional)", "PIPE (fictional)", "ALRM (fictional)", "TERM",
    "USR1 (fictional)", "USR2 (fictional)", "CLD (fictional)", "HUP (fictional)",
    "TSTP (fictional)", "BREAK", "ABRT",
};
constexpr int signal_name_count = sizeof signal_names / sizeof signal_names[0];

// The table above is numbered by the original platform's signals; map the
// signals this platform delivers onto it by meaning.
int table_index(int signo) {
    switch (signo) {
        case SIGINT: return 2;
        case SIGQUIT: return 3;
        case SIGILL: return 4;
        case SIGFPE: return 8;
        case SIGKILL: return 9;
        case SIGBUS: return 10;
        case SIGSEGV: return 11;
        case SIGPIPE: return 13;
        case SIGALRM: return 14;
        case SIGTERM: return 15;
        case SIGUSR1: return 16;
        case SIGUSR2: return 17;
        case SIGCHLD: return 18;
        case SIGHUP: return 19;
        case SIGTSTP: return 20;
        case SIGABRT: return 22;
        default: return -1;
    }
}

void on_terminate() {
    if (except_hook hook = state().uncaught_hook) {
        try {
            if (auto p = std::current_exception()) std::rethrow_exception(p);
        } catch (const except_error&) {
            hook();
        } catch (...) {
        }
    }
    except_Trap();
}

// An exception that leaves every handler reaches the uncaught hook.
void install_terminate() {
    static const bool installed = (std::set_terminate(on_terminate), true);
    (void)installed;
}

void remember(const char* name, const char* value, int error_number) {
    ExceptState& st = state();
    st.name = name;
    st.value = value ? std::optional<std::string>(value) : std::nullopt;
    st.error_number = error_number;
    st.raised = true;
}

[[noreturn]] void raise_current() {
    install_terminate();
    const ExceptState& st = state();
    throw except_error(st.name, st.value, st.error_number);
}

std::string errno_text(int err) {
    if (err > 0) {
        const char* s = strerrordesc_np(err);
        if (s) return s;
    }
    return "unknown error";
}

}  // namespace

bool except_Catch(const except_error& e, std::string_view name) {
    return name == except_ANY || e.name() == name;
}

void except_Raise(const char* name, const char* value) {
    if (name) remember(name, value, 0);
    raise_current();
}

const char* except_GetRaised() { return state().raised ? state().name.c_str() : nullptr; }

const char* except_GetValue() {
    const ExceptState& st = state();
    return st.raised && st.value ? st.value->c_str() : nullptr;
}

int except_GetErrno() { return state().error_number; }

void except_SetValue(const char* value) {
    state().value = value ? std::optional<std::string>(value) : std::nullopt;
}

void except_SetUncaughtHook(except_hook hook) {
    state().uncaught_hook = hook;
    install_terminate();
}

except_hook except_GetUncaughtHook() { return state().uncaught_hook; }

void except_Trap() { std::abort(); }

const char* except_SignalName(int signo) {
    int i = table_index(signo);
    return i >= 0 && i < signal_name_count ? signal_names[i] : nullptr;
}

void except_RaiseErrno(int err, const char* tag) {
    remember(errno_text(err).c_str(), tag, err);
    raise_current();
}

void* emalloc(size_t size, const char* tag) {
    void* p = std::malloc(size ? size : 1);
    if (!p) except_RaiseErrno(ENOMEM, tag);
    return p;
}

void* erealloc(void* p, size_t size, const char* tag) {
    void* q = std::realloc(p, size ? size : 1);
    if (!q) except_RaiseErrno(ENOMEM, tag);
    return q;
}

void* ecalloc(size_t n, size_t size, const char* tag) {
    void* p = std::calloc(n ? n : 1, size ? size : 1);
    if (!p) except_RaiseErrno(ENOMEM, tag);
    return p;
}

off_t elseek(int fd, off_t offset, int whence, const char* tag) {
    errno = 0;
    off_t r = lseek(fd, offset, whence);
    if (r < 0) except_RaiseErrno(errno, tag);
    return r;
}

int ekill(pid_t pid, int signo, const char* tag) {
    errno = 0;
    int r = kill(pid, signo);
    if (r < 0) except_RaiseErrno(errno, tag);
    return r;
}

FILE* efopen(const char* name, const char* mode, const char* tag) {
    errno = 0;
    FILE* f = std::fopen(name, mode);
    if (!f) except_RaiseErrno(errno, tag);
    return f;
}

int efclose(FILE* stream, const char* tag) {
    int r = std::fclose(stream);
    if (r == EOF) except_RaiseErrno(errno, tag);
    return r;
}

DIR* eopendir(const char* name, const char* tag) {
    DIR* d = opendir(name);
    if (!d) except_RaiseErrno(errno, tag);
    return d;
}

int estat(const char* name, struct stat* buffer, const char* tag) {
    int r = stat(name, buffer);
    if (r != 0) except_RaiseErrno(errno, tag);
    return r;
}

size_t efwrite(const void* data, size_t size, size_t count, FILE* stream, const char* tag) {
    size_t n = std::fwrite(data, size, count, stream);
    if (n < count) except_RaiseErrno(errno, tag);
    return n;
}

size_t efread(void* data, size_t size, size_t count, FILE* stream, const char* tag) {
    size_t n = std::fread(data, size, count, stream);
    if (std::ferror(stream)) except_RaiseErrno(errno, tag);
    return n;
}

int efprintf(FILE* stream, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    int r = std::vfprintf(stream, format, ap);
    va_end(ap);
    if (std::ferror(stream)) except_RaiseErrno(errno, "efprintf");
    return r;
}

int emkdir(const char* name, mode_t mode, const char* tag) {
    int r = mkdir(name, mode);
    if (r != 0) except_RaiseErrno(errno, tag);
    return r;
}

int elink(const char* oldname, const char* newname, const char* tag) {
    int r = link(oldname, newname);
    if (r != 0) except_RaiseErrno(errno, tag);
    return r;
}

int efseek(FILE* stream, off_t offset, int whence, const char* tag) {
    int r = fseeko(stream, offset, whence);
    if (r != 0) except_RaiseErrno(errno, tag);
    return r;
}

void errno_clear() { errno = 0; }
