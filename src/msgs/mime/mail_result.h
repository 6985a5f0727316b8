#pragma once
// One result for the operations of the mail layer that can fail.
//
// An operation of the folder and mail libraries (opening, loading and
// writing back folders, their index files, the mailbox lock, appending to
// a mailbox, the new-mail check, copying a message out) shows nothing when
// it fails.  It returns a MailResult saying what went wrong: a code, the
// errno where a system call failed, and the text the user is to see,
// formatted when the failure happened (a catalogue text with its arguments
// filled in, or a text of the operation's own).  Callers hand the result
// up unchanged, or add to it; none of them shows it.  It is shown once, by
// the command handler that started the operation (or the hook through
// which the command loop or the quit command reached it):
//
//     return mail_report(open_folder(...));   // 0, or -1 after its message
//
// mail_report shows every text the result carries, in order, and returns
// the handler's status: 0 for a success, -1 for a failure.  A handler that
// has more to do after a failure looks at ok() and code() first and
// reports when it is done with the result.
//
// A result may carry more than one text.  A failure the operation got
// past (the mbox file could not be opened, so no read message moved) rides
// on an otherwise successful result and is shown all the same; a failure
// may be followed by notes, ordinary lines that tell where the user's data
// is now.  A failure the user caused by answering no to a question carries
// no text at all: he knows.
//
// Where an operation must ask the user about a failure before it can go
// on, the question needs its reason on the screen: mail_show shows what
// the result carries so far, right there, and forgets it, so that it is
// still shown only once.
//
// What is no failure stays outside the result: progress, the counts of
// what was done and notices of ordinary events are printed where they
// happen.  A broken invariant of our own code is an assert, and the named
// failures of the general library (general/except.h) stay exceptions,
// caught at the boundaries the command language names.

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What kind of failure a result is.
enum class MailCode : int {
    ok = 0,
    missing,      // the file or folder is not there
    not_folder,   // the file is no folder, or not one of the kind wanted
    busy,         // another program held the lock the whole time allowed
    interrupted,  // a signal or the user's stop request ended it
    system,       // a system call failed; error_number() holds its errno
    no_space,     // the file system has no room for what was to be written
    no_memory,    // memory ran out
    changed,      // the file kept changing under the operation
    refused,      // not done, by a rule (a read-only folder, a directory folder)
    cancelled,    // the user said no, or the caller asked for it to be undone
    partial,      // done in part: what was done before the failure stays
};

// One text of a result.
struct MailReport {
    int level = 0;         // the error_message level (general/report.h)
    std::string text;      // as formatted, without the system error text
    int error_number = 0;  // the errno whose text the system levels add
    bool printed = false;  // an ordinary line (print), not a report
};

class [[nodiscard]] MailResult {
public:
    // A success with nothing to show.
    MailResult() = default;
    // A failure of `code` with nothing to show (code is not ok).
    explicit MailResult(MailCode code) : code_(code) { assert(code != MailCode::ok); }

    [[nodiscard]] bool ok() const { return code_ == MailCode::ok; }
    [[nodiscard]] MailCode code() const { return code_; }
    // The errno of a failed system call; 0 when there was none.
    [[nodiscard]] int error_number() const { return error_number_; }
    // Every text as it will be shown (a system error's text included), one
    // a line; empty when there is nothing to show.
    [[nodiscard]] std::string text() const;
    [[nodiscard]] const std::vector<MailReport>& reports() const { return reports_; }

    // Adds an ordinary line after the texts so far.
    MailResult& note(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Adds the texts of `later` after these.  A success takes over the code
    // and errno of a failed `later`; a failure keeps its own.
    MailResult& add(MailResult later);
    // The operation went on past this failure: the result becomes a success
    // that still carries its texts.
    MailResult& as_warning();
    // Gives a failure another code (a load cut short becomes partial); the
    // texts and errno stay.
    MailResult& recode(MailCode code);

private:
    friend MailResult mail_failure(MailCode, int, int, const char*, ...);
    friend void mail_show(MailResult&);

    MailCode code_ = MailCode::ok;
    int error_number_ = 0;
    std::vector<MailReport> reports_;
};

// A failure of `code` whose text is `format` with the arguments, shown at
// `level` (MsgLevel of general/report.h).  `err` is the errno of the
// failed call (0: none); at MSG_SYS_ERROR its system text follows the
// message as error_message adds it.
MailResult mail_failure(MailCode code, int err, int level, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Shows every text of `r` in order (reports through error_message, notes
// through print) and returns the status of a command: 0 when `r` is a
// success, -1 when it is a failure.
int mail_report(const MailResult& r);

// Shows the texts `r` carries now and drops them; its code and errno stay.
// For the question that must follow a failure before the operation can go
// on.
void mail_show(MailResult& r);

// The result of an operation that gives a value on success.  It holds the
// value, or (without one) the failure; a success may still carry the texts
// of failures it got past, in result().
template <typename T>
class [[nodiscard]] MailValue {
public:
    // A success with `value`; `warnings` must be a success.
    MailValue(T value, MailResult warnings = {})
        : value_(std::move(value)), result_(std::move(warnings)) {
        assert(result_.ok());
    }
    // A failure; `failure` must not be a success.
    MailValue(MailResult failure) : result_(std::move(failure)) { assert(!result_.ok()); }

    [[nodiscard]] bool ok() const { return value_.has_value(); }
    // The failure's code; MailCode::ok for a success.
    [[nodiscard]] MailCode code() const { return result_.code(); }
    [[nodiscard]] T& value() {
        assert(value_);
        return *value_;
    }
    [[nodiscard]] const T& value() const {
        assert(value_);
        return *value_;
    }
    T& operator*() { return value(); }
    T* operator->() { return &value(); }

    // The failure, or the success's warnings.
    [[nodiscard]] MailResult& result() { return result_; }
    [[nodiscard]] const MailResult& result() const { return result_; }
    // Moves the result out, for a caller that hands it on.
    [[nodiscard]] MailResult take_result() { return std::move(result_); }

private:
    std::optional<T> value_;
    MailResult result_;
};
