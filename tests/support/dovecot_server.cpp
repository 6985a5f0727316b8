/*
 * Runs a private Dovecot POP3 server on loopback ports and puts messages straight into the maildir
 * it serves. The constructor does the whole setup in a fixed order: directories, certificate,
 * password file, ports, configuration, then the child process, where later steps use the paths and
 * ports settled before them. The process id kept in pid_ also names the process group that stop()
 * signals. A server that does not start leaves port_ at 0. Delivering and counting work on the
 * directories alone and do not talk to the server.
 */
#include "support/dovecot_server.h"
#include "support/mail_servers.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "support/outside_tool.h"

namespace {

// True once a connection is accepted; nothing is sent or read. If no socket can be made, connect
// fails on the bad descriptor and the answer is false.
bool answers(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

std::string user_name(uid_t uid) {
    struct passwd* pw = ::getpwuid(uid);
    return pw ? pw->pw_name : "nobody";
}

void write_file(const std::string& path, std::string_view bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Skips names that begin with a dot, and with them the . and .. entries. A directory that cannot
// be opened counts as 0.
int count_dir(const std::string& path) {
    int n = 0;
    if (DIR* d = ::opendir(path.c_str())) {
        while (struct dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ++n;
        ::closedir(d);
    }
    return n;
}

}  // namespace

// openssl is needed even without TLS, because the constructor makes the certificate in either
// case.
bool DovecotServer::available() {
    return !find_tool("dovecot").empty() && !find_tool("openssl").empty();
}

DovecotServer::DovecotServer(const std::string& dir, bool tls, bool apop)
    : dir_(dir), tls_(tls), apop_(apop) {
    maildir_ = dir_ + "/mail/Maildir";
    ca_file_ = dir_ + "/cert.pem";
    // Run as root, the server will not serve mail to uid 0: the mail then
    // belongs to nobody.
    if (::geteuid() == 0) {
        struct passwd* pw = ::getpwnam("nobody");
        mail_uid_ = pw ? pw->pw_uid : 65534;
        mail_gid_ = pw ? pw->pw_gid : 65534;
        (void)::chmod(dir_.c_str(), 0755);
    } else {
        mail_uid_ = ::getuid();
        mail_gid_ = ::getgid();
    }
    // mkdir makes one level at a time, so each parent is listed before its children.
    for (const char* sub : {"/run", "/state", "/log", "/mail", "/mail/Maildir",
                            "/mail/Maildir/new", "/mail/Maildir/cur", "/mail/Maildir/tmp"})
        (void)::mkdir((dir_ + sub).c_str(), 0755);
    // Only the mail tree changes owner, since the server reads and moves messages as the mail
    // user. The other directories stay with the user running the tests.
    for (const char* sub : {"/mail", "/mail/Maildir", "/mail/Maildir/new", "/mail/Maildir/cur",
                            "/mail/Maildir/tmp"})
        (void)::chown((dir_ + sub).c_str(), mail_uid_, mail_gid_);
    ToolRun r = run_tool({find_tool("openssl"), "req", "-x509", "-newkey", "ec", "-pkeyopt",
                          "ec_paramgen_curve:prime256v1", "-nodes",
                          "-keyout", dir_ + "/key.pem", "-out", ca_file_, "-days", "2", "-subj",
                          "/CN=localhost", "-addext",
                          "subjectAltName=IP:127.0.0.1,DNS:localhost"},
                         "");
    if (r.status != 0) return;
    // APOP needs the password in clear, hence PLAIN. The six colons skip the empty uid, gid,
    // gecos, home and shell fields to reach the extra fields, where nodelay makes refusals come
    // back at once.
    write_file(dir_ + "/passwd", user_ + ":{PLAIN}" + password_ + "::::::nodelay\n");
    port_ = free_loopback_port();
    if (tls_) {
        // Nothing holds port_ yet, so the same number may be handed out twice; the loop draws
        // until the two differ.
        tls_port_ = free_loopback_port();
        while (tls_port_ == port_) tls_port_ = free_loopback_port();
    }
    write_config();
    if (!start()) port_ = 0;
}

void DovecotServer::write_config() {
    const bool root = ::geteuid() == 0;
    const std::string self = user_name(::geteuid());
    std::string c;
    c += "base_dir = " + dir_ + "/run\n";
    c += "state_dir = " + dir_ + "/state\n";
    c += "log_path = " + dir_ + "/log/dovecot.log\n";
    // The port keeps the names of servers running side by side apart.
    c += "instance_name = ovtest-" + std::to_string(port_) + "\n";
    c += "protocols = pop3\nlisten = 127.0.0.1\n";
    if (tls_)
        c += "ssl = yes\nssl_cert = <" + ca_file_ + "\nssl_key = <" + dir_ + "/key.pem\n";
    else
        c += "ssl = no\n";
    c += "disable_plaintext_auth = no\nauth_failure_delay = 0\n";
    // The condition is tls_ || !apop_ as a whole, so APOP is offered only when it was asked for
    // and TLS is off.
    c += tls_ || !apop_ ? "auth_mechanisms = plain\n" : "auth_mechanisms = plain apop\n";
    // Without root the server cannot switch users, so its internal and login processes run as the
    // current one.
    c += "default_internal_user = " + std::string(root ? "dovecot" : self) + "\n";
    c += "default_login_user = " + std::string(root ? "dovenull" : self) + "\n";
    // Dovecot otherwise turns away mail users with low uids, which the uid of the current user may
    // be.
    c += "first_valid_uid = 0\nmail_location = maildir:" + maildir_ + "\n";
    c += "pop3_uidl_format = %08Xu%08Xv\n";
    c += "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " + dir_ + "/passwd\n}\n";
    c += "userdb {\n  driver = static\n  args = uid=" + std::to_string(mail_uid_) +
         " gid=" + std::to_string(mail_gid_) + " home=" + dir_ + "/mail\n}\n";
    // An empty chroot is given because changing the root directory takes root rights.
    c += "service pop3-login {\n  chroot =\n  inet_listener pop3 {\n    port = " +
         std::to_string(port_) + "\n  }\n";
    if (tls_)
        c += "  inet_listener pop3s {\n    port = " + std::to_string(tls_port_) +
             "\n    ssl = yes\n  }\n";
    c += "}\n";
    // No growing penalty for failed logins: tests refuse passwords on
    // purpose, several in a row.
    c += "service anvil {\n  chroot =\n  unix_listener anvil-auth-penalty {\n    mode = 0\n  }\n}\n";
    c += "service stats {\n  unix_listener stats-writer {\n    mode = 0666\n  }\n}\n";
    write_file(dir_ + "/dovecot.conf", c);
}

// Returns true only when each port in use accepts connections, so a test can connect right away.
bool DovecotServer::start() {
    std::string prog = find_tool("dovecot");
    if (prog.empty()) return false;
    std::string conf = dir_ + "/dovecot.conf";
    std::string out = dir_ + "/log/stdout";
    // With -F the server stays in the foreground, so this pid is the master itself and not a
    // parent that exits at once.
    pid_ = ::fork();
    if (pid_ == 0) {
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::setpgid(0, 0);
        ::execl(prog.c_str(), prog.c_str(), "-F", "-c", conf.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Up to 400 tries 25 ms apart, about 10 seconds. A child that has already exited, for example
    // with 127 after a failed exec, ends the wait early.
    for (int i = 0; i < 400; ++i) {
        if (answers(port_) && (!tls_ || answers(tls_port_))) return true;
        int status;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    std::fprintf(stderr, "dovecot did not start; see %s/log\n", dir_.c_str());
    stop(true);
    return false;
}

void DovecotServer::stop(bool hard) {
    // Makes a second call do nothing. It also matters for the signal: with pid_ at -1, -pid_ would
    // be process 1.
    if (pid_ <= 0) return;
    // The master and the processes it started share its process group.
    ::kill(-pid_, hard ? SIGKILL : SIGTERM);
    int status;
    ::waitpid(pid_, &status, 0);
    // Catches members of the group that are still there once the master is gone.
    if (hard) ::kill(-pid_, SIGKILL);
    // Waits up to 2 seconds for the port to stop answering, so a caller normally finds it closed
    // on return.
    for (int i = 0; i < 200 && answers(port_); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pid_ = -1;
}

DovecotServer::~DovecotServer() {
    stop(false);
}

// The message is written in tmp and then renamed into new. The rename is a single step within one
// file system, so the server never sees half a message.
void DovecotServer::deliver(const std::string& name, std::string_view bytes) const {
    std::string tmp = maildir_ + "/tmp/" + name;
    write_file(tmp, bytes);
    (void)::chown(tmp.c_str(), mail_uid_, mail_gid_);
    (void)::rename(tmp.c_str(), (maildir_ + "/new/" + name).c_str());
}

// The server moves messages from new to cur once it has seen them, so both are counted. Files
// still in tmp are not delivered yet and are left out.
int DovecotServer::count() const {
    return count_dir(maildir_ + "/new") + count_dir(maildir_ + "/cur");
}
