#pragma once
// Mail servers written elsewhere, started by a test on 127.0.0.1 and
// stopped when it ends, everything they keep inside the test's scratch
// directory.
//
// SmtpTestServer is Debian's aiosmtpd behind a recording relay
// (support/smtp_server.py): the bytes on the wire, the messages taken, and
// faults scripted by count (a reply refused, a server that stops
// answering, a connection cut in the body).
//
// PostfixInstance is Debian's Postfix as an instance of its own: its own
// configuration, queue and data directories, listening on 127.0.0.1 and a
// free port, delivering mail for local users into mbox files of its spool
// directory, and relaying nothing.  Postfix's master must run as root; a
// test asks postfix_unavailable() first and skips with the reason.

#include <string>
#include <vector>

// A TCP port of 127.0.0.1 that nothing listened on a moment ago.
[[nodiscard]] int free_loopback_port();

// Why an SmtpTestServer cannot run here (no python3-aiosmtpd), or empty.
[[nodiscard]] std::string smtp_server_unavailable();

class SmtpTestServer {
public:
    // Starts the server keeping its files in `dir` (which must exist),
    // with the options of smtp_server.py ("--data", "3=554 no", ...).
    SmtpTestServer(const std::string& dir, const std::vector<std::string>& options = {});
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    // The port to connect to; 0 when the server did not come up.
    [[nodiscard]] int port() const { return port_; }
    // Every byte the clients sent, and every byte the server answered.
    [[nodiscard]] std::string wire() const;
    [[nodiscard]] std::string replies() const;
    // The number of messages taken so far, the n-th (from 1) as aiosmtpd
    // received it (CR LF line ends, dot-stuffing undone), and its
    // envelope: the MAIL FROM address with its parameters on the first
    // line, then one line per recipient.
    [[nodiscard]] int stored() const;
    [[nodiscard]] std::string message(int n) const;
    [[nodiscard]] std::string envelope(int n) const;

private:
    std::string dir_;
    int pid_ = -1;
    int port_ = 0;
};

// Why a PostfixInstance cannot run here, or empty.
[[nodiscard]] std::string postfix_unavailable();

class PostfixInstance {
public:
    // Sets up and starts an instance in `dir` (which must exist; it is
    // made searchable for Postfix's own user).  `myhostname` is the name
    // it answers with and delivers for, beside "localhost".
    explicit PostfixInstance(const std::string& dir,
                             const std::string& myhostname = "orvex-test.localdomain");
    ~PostfixInstance();
    PostfixInstance(const PostfixInstance&) = delete;
    PostfixInstance& operator=(const PostfixInstance&) = delete;

    // The port of its SMTP server; 0 when it did not start (see log()).
    [[nodiscard]] int port() const { return port_; }
    // The mbox file of a local user, and its contents once it holds at
    // least `messages` messages or Postfix has had 30 seconds to deliver
    // them (whatever it holds then).
    [[nodiscard]] std::string mailbox_path(const std::string& user) const;
    [[nodiscard]] std::string wait_for_mailbox(const std::string& user, int messages) const;
    // Postfix's own log of the instance.
    [[nodiscard]] std::string log() const;

private:
    std::string dir_;
    std::string conf_;
    int port_ = 0;
};

// The name of the user the tests run as (the local user Postfix delivers
// to).
[[nodiscard]] std::string test_user_name();

// A certificate authority and a server certificate it signed, for
// "localhost" (and 127.0.0.1 not), made with openssl req in `dir`.
struct TestCertificates {
    bool made = false;  // false when openssl is missing or failed
    std::string ca;     // the authority's certificate (PEM)
    std::string cert;   // the server's certificate and key (PEM)
    std::string key;
};
[[nodiscard]] TestCertificates make_test_certificates(const std::string& dir);
