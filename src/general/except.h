#pragma once
// Named exceptions and the raising wrappers of the run time.
//
// Code that can fail in the middle of a multi-step operation raises a named
// exception instead of returning an error code.  An exception is a name,
// compared by its text, and an optional value naming the operation that
// raised it ("dpipe_Get", the tag given to emalloc, ...).  Handlers decide by
// name with except_Catch; "except_ANY" takes every exception.
//
// A system error is named by the system's text for its error number
// ("No such file or directory") and carries the number itself as well:
// code that decides by the kind of system error tests error_number(), never
// the text, which belongs to the C library.

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

inline constexpr const char except_ANY[] = "except_ANY";

class except_error : public std::exception {
public:
    except_error(std::string name, std::optional<std::string> value, int error_number = 0)
        : name_(std::move(name)), value_(std::move(value)), error_number_(error_number) {}

    const std::string& name() const { return name_; }
    // The value, or null when the raiser gave none.
    const char* value() const { return value_ ? value_->c_str() : nullptr; }
    // The errno of a system error; 0 for every other exception (and for a
    // system error raised without a number, named "unknown error").
    int error_number() const { return error_number_; }
    const char* what() const noexcept override { return name_.c_str(); }

private:
    std::string name_;
    std::optional<std::string> value_;
    int error_number_;
};

// True when a handler for `name` takes `e`: the names are equal as text, or
// `name` is except_ANY.
[[nodiscard]] bool except_Catch(const except_error& e, std::string_view name);

// Raises the exception `name` with `value` (which may be null); it is no
// system error (error_number 0).  A null name raises again the exception
// being handled, with its name, value and error number.  They stay readable
// through except_GetRaised, except_GetValue and except_GetErrno until the
// next raise.
[[noreturn]] void except_Raise(const char* name, const char* value);

// Name, value and error number of the exception raised last; null (0)
// before any raise.
const char* except_GetRaised();
const char* except_GetValue();
int except_GetErrno();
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

// Raising wrappers: each calls the function named and, on failure, raises the
// system error of errno (see except_RaiseErrno) with `tag` as the value.  The
// allocation wrappers always raise ENOMEM.  On success each returns what the
// wrapped call returned.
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

// Raises the system error `err`: named by its system text, with `tag` as
// the value and `err` as the error number.  A number the system has no text
// for (or 0) is named "unknown error" and still carries the number.
[[noreturn]] void except_RaiseErrno(int err, const char* tag);
