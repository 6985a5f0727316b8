#pragma once
// The client side of the post-office dialogue: opening a POP3 session,
// logging in, and one operation per command.
//
// All operations block, each wait bounded by the connection's time-out (a
// silent server is a failure, never a hang).  An operation shows nothing:
// it returns a MailResult or MailValue (msgs/mime/mail_result.h) whose
// text is the reason (the server's "-ERR" text, or a catalogue message),
// for the caller to put in its own message and hand up to the command that
// reports it.  The code is `refused` when the server answered "-ERR" and
// `system` when the connection or the protocol broke.  The steps a verb is
// built of (pop_write_line, pop_check_reply, pop_read_lines,
// pop_next_data_line) keep their failure in the session instead
// (PopConnection::error, a sticky error as a stream's), which pop_failure
// turns into the verb's result.  Every failure after the session was
// opened also abandons it (pop_abort), except where an operation says
// otherwise.
//
// The password never travels in clear: on port 995 the session is TLS
// from the first byte; elsewhere STLS (RFC 2595) is used when the server
// offers it.  The server's certificate is checked (against the system store
// or `ca_file`) unless the user chose to trust it as it is.  Without TLS
// there is no session at all, whatever the login, unless the server is on
// the loopback interface or the user allowed it (PopSettings::allow_clear);
// such a session logs in by APOP when the server offers it, else by USER
// and PASS.  The password never appears in a failure's text.
// With the dial-up link in use (custom/serial_link.h) the session runs
// over the line's hop to the server.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "custom/pop_answers.h"
#include "custom/pop_reader.h"
#include "msgs/mime/mail_result.h"
#include "platform/sockets/net_conn.h"

// The longest line of a listing or of an O-POP answer's lines; a message's
// lines are bounded only by the message's size.
inline constexpr std::size_t pop_data_line_max = 1 << 20;
// The largest message fetched unless the variable pop_max_message (bytes)
// says otherwise.
inline constexpr int64_t pop_message_max_default = int64_t{256} << 20;

// Server kinds of PopConnection::server_kind.
inline constexpr int pop_kind_smtp = 0;
inline constexpr int pop_kind_unknown = 1;
inline constexpr int pop_kind_pop3 = 2;
inline constexpr int pop_kind_opop = 4;

struct PopSettings {
    std::string host;      // a name or an address
    int port = 110;
    bool implicit_tls = false;  // TLS from the first byte (POP3S, port 995)
    std::string user;
    std::string password;
    std::string ca_file;   // trusted certificates; empty: the system store
    bool tls_verify = true;
    bool allow_clear = false;  // a session may go without TLS to any server
    int timeout_ms = 60000;    // for the connect and every later wait
    // Makes the connection in place of a TCP connect to host and port (the
    // dial-up link's hop); null when that failed.
    std::function<std::unique_ptr<NetConn>(int timeout_ms)> transport;
};

// One open session.  Made by pop_open, ended by pop_close or pop_abort.
struct PopConnection {
    std::unique_ptr<NetConn> conn;
    PopReader reader;
    int server_kind = pop_kind_unknown;
    bool dirty = false;        // a RETR or DELE succeeded: abandoning sends RSET
    std::string host;          // as given, for messages
    std::string greeting;      // the text of the greeting's "+OK" line
    std::vector<std::string> capabilities;  // CAPA lines, as the server sent them
    int counted = pop_count_max;  // what the last STAT counted: listings hold no more
    bool aborting = false;
    // The last failure of a step: its text (masked, pop_set_error) and
    // whether the server refused (refused) or the session broke (system).
    std::string error;
    MailCode error_code = MailCode::system;
};

// How far pop_open got: the step it failed at, or ready.
enum class PopOpenStep { connect, greeting, login, ready };

// The POP part of the engine record.
struct PopState {
    std::string pop_password;  // the password of the last login that got as far as PASS
    PopOpenStep open_step = PopOpenStep::connect;  // how far the last pop_open got
};

[[nodiscard]] PopState& pop_state();

// `text` with every occurrence of the remembered password or `password`
// replaced by "$password" and rendered by the display sink
// (shell/display_sink.h) wherever it will be shown: the text is the
// program's message, not mail data, so a file or a pipe gets its controls
// made visible too.  Every failure text of this client and of the O-POP
// verbs passes it.
[[nodiscard]] std::string pop_masked(std::string_view text, std::string_view password = {});

// Records the failure of a step in `c` (its text masked by pop_masked).
void pop_set_error(PopConnection& c, std::string_view text, MailCode code = MailCode::system,
                   std::string_view password = {});

// The failure recorded in `c` as a result (its code, its text at MSG_ERROR).
[[nodiscard]] MailResult pop_failure(const PopConnection& c);

// A failure of `code` whose text is `text`, masked (pop_masked), at
// MSG_ERROR: the form of every failure this client and the O-POP verbs
// return.
[[nodiscard]] MailResult pop_failure(std::string_view text, MailCode code = MailCode::refused,
                                     std::string_view password = {});

// The settings from the engine's variables and environment: the host from
// the environment variable MAILHOST, else the variable mailhost ("host",
// "host:port", "[v6-address]:port"); pop_ca_file; pop_tls_insecure (set:
// the certificate is not checked); the pop_options word "clear_login"
// (a session may go without TLS) and "pop3s" (TLS from the first byte, as
// on port 995).  The user and password are the caller's.
// A failure (11501) when no host is known.
[[nodiscard]] MailValue<PopSettings> pop_settings_from_vars();

// Splits "host", "host:port" or "[address]:port"; the port is 0 when none
// is given or it does not read as a number from 1 to 65535.
struct HostPort {
    std::string host;
    int port = 0;
};
[[nodiscard]] HostPort split_host_port(std::string_view text);

// Opens a session: connects, reads the greeting, protects the session with
// TLS as the header above says, logs in and probes the maildrop with STAT
// (pop_stat: its count bounds what the session lists).
// The open session, or the failure; pop_state().open_step says how far the
// open got.  The server kind is pop_kind_opop when the greeting names
// "OPOP" and "version 1.0", else pop_kind_pop3.  A refused password gives
// the text "-ERR invalid password" and clears the remembered password; a
// maildrop held by another session (the server says "Maildrop lock busy"
// or [IN-USE]) gives a text that says so.  A session whose certificate was
// taken unchecked (tls_verify false) carries the warning 11545.
[[nodiscard]] MailValue<std::unique_ptr<PopConnection>> pop_open(const PopSettings& settings);

// Sends one command line (CR LF added).  False on failure (in c.error).
[[nodiscard]] bool pop_write_line(PopConnection& c, std::string_view line);
// Reads the next status line: 0 for "+OK" (its text in `text` when
// given), -1 for "-ERR" (its text in c.error, code refused), for a lost
// connection or a line that is neither (a protocol error, 11523).
[[nodiscard]] int pop_check_reply(PopConnection& c, std::string* text = nullptr);

// STAT.  A count above pop_count_max is a protocol error (11551); the count
// bounds the listings that follow (PopConnection::counted).
[[nodiscard]] MailValue<PopStat> pop_stat(PopConnection& c);

// The largest message to fetch: the variable pop_max_message when it is a
// number of bytes above 0, else pop_message_max_default.
[[nodiscard]] int64_t pop_max_message();

// LIST for one message (number above 0) or all of them.
[[nodiscard]] MailValue<std::vector<PopListEntry>> pop_list(PopConnection& c, int number = 0);

// UIDL for every message.  A failure of code refused when the server
// refused the command (the session stays open), of code system on any
// other failure (the session abandoned).
[[nodiscard]] MailValue<std::vector<PopUid>> pop_uidl(PopConnection& c);

// TOP: the header and the first `lines` lines of the body, LF line ends.
[[nodiscard]] MailValue<std::string> pop_top(PopConnection& c, int number, int lines);

// RETR: the whole message with LF line ends and the stuffed dots removed,
// appended to `out`.  A failure (what was appended stays; the session is
// abandoned), a message that goes on past `limit` bytes included (11553):
// nothing more than `limit` is held for it.
[[nodiscard]] MailResult pop_retr(PopConnection& c, int number, std::string& out,
                                  int64_t limit = pop_message_max_default);

// DELE, NOOP, RSET.  A refused DELE leaves the session open.
[[nodiscard]] MailResult pop_dele(PopConnection& c, int number);
[[nodiscard]] MailResult pop_noop(PopConnection& c);
[[nodiscard]] MailResult pop_rset(PopConnection& c);
// LAST: the highest message number accessed; a failure when refused or
// broken (a refusal leaves the session open).
[[nodiscard]] MailValue<int> pop_last(PopConnection& c);

// QUIT and its reply; the connection is closed either way.  A failure when
// QUIT failed.
[[nodiscard]] MailResult pop_close(std::unique_ptr<PopConnection> c);
// Abandons the session: RSET when the maildrop was changed and QUIT,
// without waiting for replies, then closes.  A nested call does nothing.
void pop_abort(std::unique_ptr<PopConnection> c);

// Reads the lines of a multi-line answer up to the lone "." that ends it,
// each without its line end and with a stuffed dot removed, and hands each
// to `each`.  False (c.error set, the session abandoned) when the answer
// breaks off, a line grows past pop_data_line_max or `each` refuses a line
// as malformed answer to `op`.
[[nodiscard]] bool pop_read_lines(PopConnection& c, const char* op,
                                  const std::function<bool(std::string_view)>& each);

// Reads the next line of a multi-line answer (PopReader::next_data_line)
// into `line`, `end` set at the lone "." that ends it.  False, with
// c.error set and the session abandoned, when the connection broke or
// the bytes broke the protocol (a line past pop_data_line_max included).
//
// Every wait for the server's bytes first acts on the signals recorded
// (shell/signals.h poll_signals), so a terminating signal ends a long
// transfer at the next reply.
[[nodiscard]] bool pop_next_data_line(PopConnection& c, std::string& line, bool& end);
