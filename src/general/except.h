#pragma once
// Named exceptions and the raising wrappers of the run time.
//
// Code that can fail in the middle of a multi-step operation raises a named
// exception instead of returning an error code.  An exception is a name,
// compared by its text, and an optional value naming the operation that
// raised it ("dpipe_Get", the tag given to emalloc, ...).  Handlers decide by
// name with except_Catch; "except_ANY" takes every exception.

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

inline constexpr const char except_ANY[] = "except_ANY";

class except_error : public std::exception {
public:
    except_error(std::string name, std::optional<std::string> value)
        : name_(std::move(name)), value_(std::move(value)) {}

    const std::string& name() const { return name_; }
    // The value, or null when the raiser gave none.
    const char* value() const { return value_ ? value_->c_str() : nullptr; }
    const char* what() const noexcept override { return name_.c_str(); }

private:
    std::string name_;
    std::optional<std::string> value_;
};

// True when a handler for `name` takes `e`: the names are equal as text, or
// `name` is except_ANY.
[[nodiscard]] bool except_Catch(const except_error& e, std::string_view name);

// Raises the exception `name` with `value` (which may be null).  A null name
// raises again the exception being handled, with its name and value.  The name
// and value stay readable through except_GetRaised and except_GetValue until
// the next raise.
[[noreturn]] void except_Raise(const char* name, const char* value);

// Name and value of the exception raised last; null before any raise.
const char* except_GetRaised();
const char* except_GetValue();
// Replaces the value of the exception being handled (for a later re-raise).
void except_SetValue(const char* value);

// The uncaught hook runs when an exception leaves every handler; the engine
// installs one that reports the name and value and ends the program.  Without
// a hook the program ends at once through except_Trap.
using except_hook = void (*)();
void except_SetUncaughtHook(except_hook hook);
except_hook except_GetUncaughtHook();

// Ends the program abnormally at once, running no exit hooks.
[[noreturn]] void except_Trap();

// The exception name of a signal number ("INT", "TERM", ...), or null for a
// number outside the table.
const char* except_SignalName(int signo);

// While one of these lives, the listed signals are recorded instead of taking
// their usual action, and except_PollSignals raises the name of the first that
// arrived.  The previous handlers come back when it ends.  Signal handlers
// never raise themselves: they only record.
class except_SignalScope {
public:
    explicit except_SignalScope(std::initializer_list<int> signals);
    ~except_SignalScope();
    except_SignalScope(const except_SignalScope&) = delete;
    except_SignalScope& operator=(const except_SignalScope&) = delete;

private:
    struct Saved {
        int signo;
        struct sigaction action;
    };
    Saved saved_[8];
    int count_ = 0;
};

// Raises the exception named for a signal recorded by an except_SignalScope
// since the last poll (and forgets it); does nothing when none arrived.
void except_PollSignals();

// Raising wrappers: each calls the function named and, on failure, raises the
// system error text of errno (or "unknown error") with `tag` as the value.
// The allocation wrappers always raise the text of ENOMEM.  On success each
// returns what the wrapped call returned.
void* emalloc(size_t size, const char* tag);
void* erealloc(void* p, size_t size, const char* tag);
void* ecalloc(size_t n, size_t size, const char* tag);
off_t elseek(int fd, off_t offset, int whence, const char* tag);
int ekill(pid_t pid, int signo, const char* tag);
FILE* efopen(const char* name, const char* mode, const char* tag);
int efclose(FILE* stream, const char* tag);
DIR* eopendir(const char* name, const char* tag);
int estat(const char* name, struct stat* buffer, const char* tag);
size_t efwrite(const void* data, size_t size, size_t count, FILE* stream, const char* tag);
// Raises only when the stream's error flag is set afterwards; end of file is
// no error.
size_t efread(void* data, size_t size, size_t count, FILE* stream, const char* tag);
int efprintf(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
int emkdir(const char* name, mode_t mode, const char* tag);
int elink(const char* oldname, const char* newname, const char* tag);
int efseek(FILE* stream, off_t offset, int whence, const char* tag);
// Clears errno, for callers that test it after a run-time call.
void errno_clear();

// Raises the system error text of `err` (0 or unknown: "unknown error").
[[noreturn]] void except_RaiseErrno(int err, const char* tag);
