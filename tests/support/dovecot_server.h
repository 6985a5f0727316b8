#pragma once
// A private Dovecot POP3 server for tests: Debian's dovecot, started with
// `dovecot -F -c <conf>` where everything it keeps (run directory, state,
// log, the maildir, a passwd-file user, a TLS certificate made with
// openssl) lives in the test's own directory.  It listens on 127.0.0.1 on
// two free high ports, plain POP3 (with STLS) and POP3S, and is stopped
// when the object goes.  A test that finds no dovecot skips.

#include <sys/types.h>

#include <string>
#include <string_view>

class DovecotServer {
public:
    // Sets up in `dir` (which must exist) and starts the server.  ok() tells
    // whether it answers.
    explicit DovecotServer(const std::string& dir);
    ~DovecotServer();
    DovecotServer(const DovecotServer&) = delete;
    DovecotServer& operator=(const DovecotServer&) = delete;

    // Whether dovecot is installed (a test skips without it).
    static bool available();

    [[nodiscard]] bool ok() const { return pid_ > 0 && port_ > 0; }
    [[nodiscard]] int port() const { return port_; }          // POP3, STLS offered
    [[nodiscard]] pid_t pid() const { return pid_; }          // the master, leader of its group
    [[nodiscard]] int tls_port() const { return tls_port_; }  // POP3S
    [[nodiscard]] const std::string& user() const { return user_; }
    [[nodiscard]] const std::string& password() const { return password_; }
    [[nodiscard]] const std::string& ca_file() const { return ca_file_; }
    [[nodiscard]] const std::string& dir() const { return dir_; }
    [[nodiscard]] const std::string& maildir() const { return maildir_; }

    // Puts a message into the maildrop as a delivery agent would (written in
    // tmp/, renamed into new/).  `name` is the file's unique part.
    void deliver(const std::string& name, std::string_view bytes) const;
    // The number of messages in the maildrop.
    [[nodiscard]] int count() const;

    // Stops the server (SIGTERM and wait); `hard` kills it at once.
    void stop(bool hard = false);
    // Starts it again on the same ports after a stop.
    bool start();

private:
    void write_config();

    std::string dir_;
    std::string maildir_;
    std::string ca_file_;
    std::string user_ = "tester";
    std::string password_ = "s3cret-pass";
    pid_t pid_ = -1;
    int port_ = 0;
    int tls_port_ = 0;
    uid_t mail_uid_ = 0;
    gid_t mail_gid_ = 0;
};
