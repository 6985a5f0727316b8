#pragma once
// Submitting one message to a mail server by SMTP.
//
// smtp_submit opens a session, greets the server (EHLO, HELO when EHLO is
// refused), protects the session with TLS when the port or the server calls
// for it, logs in when credentials are given, hands over the envelope and
// the message, and ends with QUIT.  The message counts as delivered only
// when the server accepted it after the final ".": a refused command, a
// reply of 4xx or 5xx at any step, a silent server or a connection lost on
// the way are failures, and the result carries the server's text.
//
// TLS: port 465 speaks TLS from the start; elsewhere STARTTLS is used when
// the server offers it, and is required on port 587 and whenever a password
// is to be sent.  The server's certificate is checked against the system
// store (or `ca_file`) and the host name; `tls_verify` false skips that for
// a self-signed server, with a warning each time.  A password is sent only
// inside TLS, and never appears in a result text or the debug trace.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "msgs/mime/mail_result.h"

struct SmtpSettings {
    std::string host;
    int port = 25;
    std::string ca_file;  // trusted certificates; empty: the system store
    bool tls_verify = true;
    std::string user;  // empty: no login
    std::string password;
    std::string helo_name;      // empty: the qualified host name, else the address literal
    int timeout_ms = 60000;     // for every connect, read and write
    bool implicit_tls = false;  // TLS from the first byte (port 465)
};

struct SmtpEnvelope {
    std::string sender;                   // a bare address: user@host
    std::vector<std::string> recipients;  // bare addresses
};

// The settings the variables give: SMTPHOST ("host", "host:port", or
// "[v6-address]:port"; a missing, zero or unreadable port is 25),
// smtp_ca_file, smtp_tls_insecure (set: no certificate check) and
// smtp_user.  The password is the caller's to add.  A failure when SMTPHOST
// is not set.
[[nodiscard]] MailValue<SmtpSettings> smtp_settings_from_vars();

// A session with one server that stays open from one message to the next,
// for sending several messages in a row (the queue).  It is opened with the
// first message (connected, greeted, protected, logged in as for
// smtp_submit) and ended with QUIT by close() or when the object goes.
// After any failure the session is dropped and the next message starts a
// new one.
class SmtpSession {
public:
    explicit SmtpSession(const SmtpSettings& settings);
    ~SmtpSession();
    SmtpSession(const SmtpSession&) = delete;
    SmtpSession& operator=(const SmtpSession&) = delete;

    // Sends one message as smtp_submit does.
    [[nodiscard]] MailResult submit(const SmtpEnvelope& envelope, std::string_view message);
    // The same in two steps: begin hands over the envelope (MAIL FROM,
    // every RCPT TO; all must be accepted) and keeps the message, finish
    // sends it (DATA) and is a success only when the server took it.  A
    // message begun and not finished is dropped by the next begin.
    [[nodiscard]] MailResult begin(const SmtpEnvelope& envelope, std::string_view message);
    [[nodiscard]] MailResult finish();
    // Asks whether the server takes the envelope (MAIL FROM and RCPT TO,
    // then RSET); a success when every address was accepted.
    [[nodiscard]] MailResult check_addresses(const SmtpEnvelope& envelope);
    [[nodiscard]] const SmtpSettings& settings() const;
    void close();

    class Impl;

private:
    MailResult open_for(const SmtpEnvelope& envelope);
    std::unique_ptr<Impl> impl_;
};

// Sends `message` (header and body as stored, LF or CR LF line ends) to the
// envelope's recipients.  Line ends go out as CR LF, lines beginning "." get
// one more, and nothing else is changed.  A success only when the server
// took the message.
[[nodiscard]] MailResult smtp_submit(const SmtpSettings& settings, const SmtpEnvelope& envelope,
                                     std::string_view message);
