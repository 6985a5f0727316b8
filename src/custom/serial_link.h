#pragma once
// The dial-up link: the mail sessions of a user without a network of their
// own run over a modem line.  The link dials a shell account, logs in by
// the user's login script, and for each mail session types a telnet
// command that connects the shell account to the server's port; the
// session then runs over the line as over a socket.
//
// The link is in use when the connect mode (CONNECTMODE, from the profile's
// "Environment") is "serial".  Its settings are the user's profile
// sections "Modem Settings", "Script Settings" and "Login Script" (the
// user's own profile, else "orvex.ini"); the device is the key Device of
// "Modem Settings", else /dev/ttyS<Port>.  The first session dials.
//
// Losing the carrier hangs up, says "No Carrier!" and unsets connected,
// which takes the engine offline; so does unsetting connected while the
// link dials and logs in (the user cancelled).  The login log ("login.log"
// in HOME, when LogScriptExchange is On) is made mode 0600 and shows the
// text of hidden statements and every Prompt answer as asterisks.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial/modem.h"
#include "platform/sockets/net_conn.h"

// One statement of the login script.
struct ScriptStatement {
    enum Action { send = 0, expect = 1, prompt = 2, pause = 3, none = 666 };
    int action = none;
    std::string text;
    bool cr = false;
    bool hide = false;
};

// A "Login Script" value: "HideOn"/"HideOff", the action, the text and
// "CROn"/"CROff", joined by blanks.  Nothing when it holds no action.
[[nodiscard]] std::optional<ScriptStatement> parse_script_line(std::string_view value);

struct SerialSettings {
    std::string device;
    std::string port_settings;  // "38400,n,8,1"
    int handshaking = 0;
    std::string phone;  // empty: a direct line, no modem dialogue
    int dial_retries = 0;
    int redial_delay_s = 0;
    int dial_timeout_s = 60;
    int io_timeout_s = 60;
    bool log_exchange = false;
    int script_timeout_s = 30;
    std::string host_prompt;
    std::string home;
    std::vector<ScriptStatement> script;
    bool terminal = true;  // TerminalEmulation is not "Disabled": the terminal window shows
    // How long one second of the settings lasts, in milliseconds; tests
    // shorten it (the waits, pauses and the modem's guard times go with it).
    int second_ms = 1000;
};

// The settings as the profiles hold them now.
[[nodiscard]] SerialSettings serial_settings_load();

// What the link asks the user; each may be empty (the default answer).
struct SerialDialogs {
    // A Prompt statement: the text to send, or nothing (cancelled).
    std::function<std::optional<std::string>(const ScriptStatement&)> prompt;
    // An Expect that timed out: true goes on with the next statement.
    std::function<bool(int seconds, const std::string& expected)> expect_timeout;
    // The shell prompt did not come: true sends "quit" and waits again.
    std::function<bool(const std::string& prompt)> send_quit;

    // What the windows show of the link.
    // The bytes of the dial, the login and the shell dialogue as they
    // cross the line (true: sent), with the texts of hidden statements
    // and the Prompt answers as asterisks.  The mail sessions through a
    // hop are not told: they carry the mail passwords and the mail.
    std::function<void(bool sent, std::string_view bytes)> traffic;
    // The terminal window shown (true) or hidden.
    std::function<void(bool shown)> terminal;
    // The "Connecting ..." box: up (true) while the modem dials, then down.
    std::function<void(bool up)> connecting;
};
SerialDialogs& serial_dialogs();

// Whether the connect mode is the serial line.
[[nodiscard]] bool serial_link_enabled();
// Whether a read or write is under way (the keep-alive waits).
[[nodiscard]] bool serial_link_busy();
// Whether the line is up and logged in.
[[nodiscard]] bool serial_carrier();

// Opens the port, dials and logs in.  0 when the line is up; -1 after a
// message (and "unset connected").
int serial_dial_login();
// serial_dial_login with the settings given instead of those of the profiles.
int serial_login(SerialSettings settings);

// The telnet hop to a service, dialling first when the line is down: a
// connection for the session, or null (no message: the caller reports).
// POP: MAILHOST; O-POP: OYNCHOST; SMTP: SMTPHOST; lookup: ADDRESS_BOOK.
[[nodiscard]] std::unique_ptr<NetConn> serial_open_pop(int timeout_ms);
[[nodiscard]] std::unique_ptr<NetConn> serial_open_opop(int timeout_ms);
[[nodiscard]] std::unique_ptr<NetConn> serial_open_smtp(int timeout_ms);
[[nodiscard]] std::unique_ptr<NetConn> serial_open_lookup(int timeout_ms);

// 1 when the shell prompt was seen.
[[nodiscard]] int serial_get_prompt();

// The carrier after checking the line; a carrier lost now hangs up, says
// "No Carrier!" and unsets connected.
bool serial_check_carrier();

// Hangs up and closes the port (also from inside a wait of the dial or
// the login, which then ends without a message).  The "Connecting ..."
// box goes down and the terminal window is hidden.
void serial_hangup();

// Show or hide the terminal window (nothing while TerminalEmulation is
// "Disabled").
void serial_terminal_show();
void serial_terminal_hide();

// The speed part of the port settings ("38400").
[[nodiscard]] std::string serial_speed_text();
