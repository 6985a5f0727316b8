#pragma once
// The login before the engine starts: who the user is, where the user's
// profile lies, the password and whether the session starts online.
//
// ReadAutoLogin answers it without a window when the program was started
// with "@" and the path of a profile file (an unattended start); any other
// start asks through the login dialog (logindlg.h).  Both leave their
// results in the application object, the password with the engine (never
// in the environment), and the profile's Environment sections in the
// process environment.
//
// A user name comes from outside (typed, or read from a profile) and is
// only ever a name: one holding "/", ".." or a control character is
// refused, and where a name has to become part of a file or directory
// name it goes through UserBaseName first.

#include <optional>
#include <string>
#include <string_view>

#include "general/strvec.h"

class OApp;

// The profile path of an unattended start: the whole argument after "@"
// when the arguments are exactly one such argument (blanks and case kept,
// nothing after "@" is none).
[[nodiscard]] std::optional<std::string> AutoLoginPath(const strvec& args);

// The unattended start: true when the profile named after "@" gave a user
// and a stored password, its environment was loaded and, for a session
// that starts online over the network with POP, the mail server accepted
// the login.  Each refusal is shown (a box naming the file, or an error
// report) and answers false.
[[nodiscard]] bool ReadAutoLogin(OApp& app);

// Why `name` cannot be a user's name (the message to show), or nothing
// when it can: it may not hold "/", "..", or a control character.
[[nodiscard]] std::optional<std::string> UserNameRefusal(std::string_view name);
// The setup dialog's stricter rule for a name it is to make a profile
// for: letters, digits and "$#&@!%()-{}`_'^~" alone (any case).
[[nodiscard]] bool SetupUserNameValid(std::string_view name);
// `name` as a safe base name for a file or directory: every character but
// a letter, a digit, "-", "_" and "." becomes "_", and a leading "." too
// (no hidden file, never "." or ".."); "user" for an empty name.
[[nodiscard]] std::string UserBaseName(std::string_view name);

// The count of the login dialog's server checks: a failed check lowers it,
// and a successful one ends the login as a success however many failed
// before (never as Exit).
class LoginAttempts {
public:
    static constexpr int kTries = 5;
    // The dialog's result for a check: 1 (Connect) on success, 0 (stay
    // open) on failure.
    int Check(bool succeeded) {
        if (succeeded) return 1;
        if (tries_left_ > 0) --tries_left_;
        return 0;
    }
    [[nodiscard]] int TriesLeft() const { return tries_left_; }

private:
    int tries_left_ = kTries;
};
