#pragma once
// The login before the engine starts: who the user is, where the user's
// profile lies, the password and whether the session starts online.
//
// ReadAutoLogin answers it without a window when the program was started
// with "@" and the path of a profile file (an unattended start).  Until the
// login dialog exists, a start without "@" takes the last user's profile
// (LastUser of [General] and that user's entry in [Users] of "orvex.ini"),
// else makes a new profile for the login name, and says which
// (StartWithoutDialog).  Both leave their results in the application
// object, the password with the engine (never in the environment), and the
// profile's Environment sections in the process environment.

#include <optional>
#include <string>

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

// The start without the login dialog: the last user's profile, else a new
// one for the login name.  False when no profile could be read or made
// (reported).  app.login_note says what was taken.
[[nodiscard]] bool StartWithoutDialog(OApp& app);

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
