#pragma once
// The login dialog: who the user is, the password, and whether the session
// starts online (Connect) or offline (Offline); Exit ends the program
// before anything else starts.  A user the shared "orvex.ini" does not know
// is led to the setup dialog, first through the question of the user's
// profile (OUserIniDlg: make a new one, or browse for an existing one).
//
// The dialog leaves its results where the unattended start leaves them:
// the user's name and profile in gui_state(), the password in the
// application object and with the engine (never in the environment), and
// the profile's Environment sections in the process environment.
//
// Each Connect or Offline reads the user's profile into an OUserSettings of
// its own and writes it back when the attempt ends.  A password the mail
// server refused is never kept: "Remember password" stores only one the
// server accepted (or that no server was asked about), in the password
// store, never in the profile.

#include <string>

#include "wingui/frames/login.h"
#include "wingui/items/dlgtmpl.h"

class OApp;

// Template ids (lib/dialogs).
inline constexpr int IDD_LOGIN = 147;
inline constexpr int IDD_USER_INI = 139;

// Controls of the login dialog.
enum : int {
    IDC_LOGIN_USER = 101,
    IDC_LOGIN_PASSWORD = 102,
    IDC_LOGIN_PASSWORD_LABEL = 1183,
    IDC_LOGIN_CONNECT = 1,
    IDC_LOGIN_EXIT = 2,
    IDC_LOGIN_OFFLINE = 10,
    IDC_LOGIN_SETUP = 20,
    IDC_LOGIN_HELP = 99,
    IDC_LOGIN_PICTURE = 151,
};

// Controls and results of the user's-profile question.
enum : int {
    IDC_USER_INI_BROWSE = 1190,
    IDC_USER_INI_NEW = 1191,
    IDC_USER_INI_HELP = 1192,
    IDC_USER_INI_NAME = 1193,
    USER_INI_CANCELLED = 903,
};

// The dialog's results.
enum : int {
    LOGIN_CONNECT = 1,
    LOGIN_EXIT = 2,
    LOGIN_OFFLINE = 10,
};

// The longest user name and password the fields take.
inline constexpr size_t kLoginFieldMax = 80;

class OLoginDlg : public ODialog {
public:
    // `uucp`: mail goes by UUCP (no password, Connect reads "UUCP");
    // `pop`: mail is fetched by POP (the password is asked and checked).
    OLoginDlg(OApp& app, bool uucp, bool pop);
    ~OLoginDlg() override;
    OLoginDlg(const OLoginDlg&) = delete;
    OLoginDlg& operator=(const OLoginDlg&) = delete;

protected:
    bool OnInitDialog() override;
    bool OnControl(int id, int code) override;
    void OnOK() override { OnConnect(); }
    void OnCancel() override;

private:
    void OnConnect();
    void OnOffline();
    void OnSetup();
    // What every button does first: takes the user field's name as the
    // session's user and, when [Users] knows the user, the profile's
    // time zone and stored password.  The name typed (empty when none or
    // too long).
    std::string SaveState();
    // The name typed, refused (with a message, the focus on the field)
    // when empty, too long or unusable as a user name; empty then.
    std::string CheckedUser(bool setup);
    // Connect's and Offline's start: the checked user, the profile [Users]
    // names for it and the password typed.  Nothing when the name was
    // refused, the password is too long, or the user is unknown (then the
    // setup dialog runs where it may).
    struct Attempt {
        std::string user, profile, typed;
    };
    std::optional<Attempt> StartAttempt();
    void Refuse(int field, const std::string& message, const char* caption);
    // Says why the mail server refused, the focus on the password.
    void ReportCheckFailed(const std::string& why, bool password_refused);
    void ShowPicture();

    OApp& app_;
    bool uucp_;
    bool pop_;
    LoginAttempts attempts_;
    NativeImage icon_ = 0;
    NativeImage picture_ = 0;
};

class OUserIniDlg : public ODialog {
public:
    // Asks about the profile of `user`.
    OUserIniDlg(NativeWnd owner, std::string user);

    // IDC_USER_INI_NEW, IDC_USER_INI_BROWSE (Chosen() holds the file) or
    // USER_INI_CANCELLED.
    [[nodiscard]] const std::string& Chosen() const { return chosen_; }

protected:
    bool OnInitDialog() override;
    bool OnControl(int id, int code) override;
    void OnCancel() override { EndDialog(USER_INI_CANCELLED); }

private:
    std::string user_;
    std::string chosen_;
};

// Runs the login dialog for the start of `app`: LOGIN_CONNECT,
// LOGIN_OFFLINE or LOGIN_EXIT.
int RunLoginDialog(OApp& app);
