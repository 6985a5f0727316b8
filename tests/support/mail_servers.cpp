/*
 * Runs real mail servers for tests, an SMTP server written in Python and a private Postfix, and
 * makes certificates for TLS. Each server works in a directory the test gives it, and the files
 * there carry its results back: the accessors read the disk anew at each call. The constructors
 * report failure by leaving the port unset rather than by throwing, so a test asks the matching
 * "unavailable" function first and checks the object afterwards. The destructors stop the server
 * and wait for it, so the directory should outlive the object.
 */
#include "support/mail_servers.h"

#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/outside_tool.h"

namespace {

// An absolute path is needed because spawn uses execv, which does not search PATH. The check for
// aiosmtpd uses the same interpreter that later runs the server.
const char* const debian_python = "/usr/bin/python3";

std::string support_dir() {
    return std::string(OV_TEST_DATA_DIR) + "/../support";
}

// Tells whether something accepts connections on the loopback port. The connection is closed at
// once without a word, so the server sees a client that came and left.
bool can_connect(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return up;
}

void pause_a_little() {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
}

// Returns the child's process id without waiting to see whether the program started; a failed exec
// shows only as exit status 127. The child leaves through _exit so that it does not run the test
// program's exit handlers or flush its buffers a second time.
int spawn(std::vector<std::string> argv) {
    pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> v;
        v.reserve(argv.size() + 1);
        for (std::string& s : argv) v.push_back(s.data());
        v.push_back(nullptr);
        ::execv(v[0], v.data());
        ::_exit(127);
    }
    return pid;
}

}  // namespace

// Binding to port 0 makes the kernel choose a free port, and getsockname tells which. Nothing
// holds the port after the close, so the caller should use it soon. Returns 0 on failure.
int free_loopback_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

std::string smtp_server_unavailable() {
    if (run_tool({debian_python, "-c", "import aiosmtpd"}, "").status != 0)
        return "python3-aiosmtpd is not installed";
    return {};
}

SmtpTestServer::SmtpTestServer(const std::string& dir, const std::vector<std::string>& options)
    : dir_(dir) {
    std::vector<std::string> argv = {debian_python, support_dir() + "/smtp_server.py", dir};
    argv.insert(argv.end(), options.begin(), options.end());
    pid_ = spawn(argv);
    // Waits up to about ten seconds (400 rounds of 25 ms) for the server to write its port. The
    // first non-empty port file is believed, so the directory should not hold one from an earlier
    // run.
    for (int i = 0; i < 400 && port_ == 0; ++i) {
        std::string p = ScratchDir::read(dir + "/port");
        if (!p.empty())
            port_ = std::stoi(p);
        else
            pause_a_little();
        int status;
        // A child that has ended will never write a port, so the wait stops early. This waitpid
        // has reaped it and its id may be reused, so pid_ is cleared to keep the destructor from
        // signalling a stranger.
        if (port_ == 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
    }
}

SmtpTestServer::~SmtpTestServer() {
    // The test matters beyond saving time: kill with -1 would signal every process it may reach.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status;
    // The server has about five seconds to end on SIGTERM before it is killed. Either way it is
    // reaped, so no zombie stays behind.
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) return;
        pause_a_little();
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
}

std::string SmtpTestServer::wire() const {
    return ScratchDir::read(dir_ + "/wire.log");
}

std::string SmtpTestServer::replies() const {
    return ScratchDir::read(dir_ + "/replies.log");
}

int SmtpTestServer::stored() const {
    // Counts env-1, env-2 and so on up to the first gap: with env-1, env-2 and env-4 present the
    // result is 2. The numbers for message() and envelope() therefore start at 1.
    int n = 0;
    while (::access((dir_ + "/env-" + std::to_string(n + 1)).c_str(), F_OK) == 0) ++n;
    return n;
}

std::string SmtpTestServer::message(int n) const {
    return ScratchDir::read(dir_ + "/msg-" + std::to_string(n));
}

std::string SmtpTestServer::envelope(int n) const {
    return ScratchDir::read(dir_ + "/env-" + std::to_string(n));
}

std::string test_user_name() {
    // Goes by the effective user id, not by the environment. An id without a passwd entry gives an
    // empty name.
    const passwd* pw = ::getpwuid(::geteuid());
    return pw ? pw->pw_name : "";
}

std::string postfix_unavailable() {
    if (::geteuid() != 0) return "Postfix's master runs only as root";
    if (::access("/usr/sbin/postfix", X_OK) != 0) return "postfix is not installed";
    // The configuration written below names both as mail_owner and setgid_group.
    if (::getpwnam("postfix") == nullptr || ::getgrnam("postdrop") == nullptr)
        return "the postfix user or the postdrop group is missing";
    return {};
}

PostfixInstance::PostfixInstance(const std::string& dir, const std::string& myhostname)
    : dir_(dir), conf_(dir + "/postfix") {
    // Postfix's daemons run as its own user and must reach the queue.
    ::chmod(dir.c_str(), 0711);
    for (const char* sub : {"/postfix", "/queue", "/data", "/spool"})
        ::mkdir((dir + sub).c_str(), 0755);
    ::chmod((dir + "/spool").c_str(), 01777);
    // Postfix wants its data directory owned by mail_owner. If the change fails the constructor
    // gives up here, before anything was started.
    if (const passwd* pw = ::getpwnam("postfix"))
        if (::chown((dir + "/data").c_str(), pw->pw_uid, pw->pw_gid) != 0) return;
    int port = free_loopback_port();
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // Postfix reads it. The empty alias settings keep the machine's own aliases out, the error
    // transport stops mail for other hosts from leaving, and with home_mailbox and mailbox_command
    // empty, local mail lands in the spool directory. maillog_file_prefixes must cover the log's
    // path, or Postfix refuses to write there.
    std::ofstream(conf_ + "/main.cf")
        << "compatibility_level = 3.6\n"
        << "queue_directory = " << dir << "/queue\n"
        << "data_directory = " << dir << "/data\n"
        << "mail_owner = postfix\nsetgid_group = postdrop\n"
        << "myhostname = " << myhostname << "\n"
        << "mydomain = localdomain\nmyorigin = $myhostname\n"
        << "mydestination = $myhostname, localhost\n"
        << "inet_interfaces = 127.0.0.1\ninet_protocols = ipv4\nmynetworks = 127.0.0.0/8\n"
        << "alias_maps =\nalias_database =\nlocal_recipient_maps =\n"
        << "mail_spool_directory = " << dir << "/spool\n"
        << "home_mailbox =\nmailbox_command =\nbiff = no\nsmtputf8_enable = no\n"
        << "relayhost =\ndefault_transport = error:the test instance relays nothing\n"
        << "maillog_file = " << dir << "/maillog\n"
        << "maillog_file_prefixes = " << dir << "\n"
        << "smtpd_banner = $myhostname ESMTP\n";
    // Only smtpd listens on the network. The "n" in the chroot column keeps the daemons out of a
    // chroot, so the queue directory needs no copies of system files. The postlog service is what
    // writes maillog_file.
    std::ofstream(conf_ + "/master.cf") << "127.0.0.1:" << port << " inet n - n - - smtpd\n"
                                        << "pickup unix n - n 60 1 pickup\n"
                                        << "cleanup unix n - n - 0 cleanup\n"
                                        << "qmgr unix n - n 300 1 qmgr\n"
                                        << "rewrite unix - - n - - trivial-rewrite\n"
                                        << "bounce unix - - n - 0 bounce\n"
                                        << "defer unix - - n - 0 bounce\n"
                                        << "trace unix - - n - 0 bounce\n"
                                        << "verify unix - - n - 1 verify\n"
                                        << "flush unix n - n 1000? 0 flush\n"
                                        << "proxymap unix - - n - - proxymap\n"
                                        << "showq unix n - n - - showq\n"
                                        << "error unix - - n - - error\n"
                                        << "retry unix - - n - - error\n"
                                        << "discard unix - - n - - discard\n"
                                        << "local unix - n n - - local\n"
                                        << "anvil unix - - n - 1 anvil\n"
                                        << "scache unix - - n - 1 scache\n"
                                        << "postlog unix-dgram n - n - 1 postlogd\n";
    if (run_tool({"/usr/sbin/postfix", "-c", conf_, "start"}, "").status != 0) return;
    for (int i = 0; i < 400; ++i) {
        // port_ is set only after a connection succeeded, so a set port means the server has
        // answered.
        if (can_connect(port)) {
            port_ = port;
            return;
        }
        pause_a_little();
    }
}

PostfixInstance::~PostfixInstance() {
    std::string pidfile = dir_ + "/queue/pid/master.pid";
    // The id is read before the stop, while the running master's file is still there. The master
    // is not a child of this process, so waitpid cannot wait for it, and the loop below probes
    // with signal 0 instead.
    std::string p = ScratchDir::read(pidfile);
    (void)run_tool({"/usr/sbin/postfix", "-c", conf_, "stop"}, "");
    // The master ends its children before it ends itself.
    int pid = p.empty() ? 0 : std::atoi(p.c_str());
    for (int i = 0; pid > 0 && i < 400 && ::kill(pid, 0) == 0; ++i) pause_a_little();
}

std::string PostfixInstance::mailbox_path(const std::string& user) const {
    return dir_ + "/spool/" + user;
}

std::string PostfixInstance::wait_for_mailbox(const std::string& user, int messages) const {
    // A delivery is complete once the log says so; the mailbox may show
    // the separator of a message still being written.
    for (int i = 0; i < 1200; ++i) {
        // Counts deliveries to all users since the log began, not just to `user`: after one
        // message to ann, waiting for the first one to bob takes messages = 2. After about thirty
        // seconds the mailbox is returned as it stands.
        std::string l = log();
        int done = 0;
        for (std::size_t at = 0; (at = l.find("(delivered to mailbox)", at)) != std::string::npos;
             ++at)
            ++done;
        if (done >= messages) break;
        pause_a_little();
    }
    std::string box = ScratchDir::read(mailbox_path(user));
    return box;
}

std::string PostfixInstance::log() const {
    return ScratchDir::read(dir_ + "/maillog");
}

TestCertificates make_test_certificates(const std::string& dir) {
    TestCertificates c;
    std::string openssl = find_tool("openssl");
    if (openssl.empty()) return c;
    c.ca = dir + "/ca.pem";
    c.cert = dir + "/server.pem";
    c.key = dir + "/server.key";
    // Clients check the host name against this extension, so they must connect to "localhost" and
    // not to 127.0.0.1. It is handed over at signing, because x509 does not take extensions from
    // the request by default.
    std::ofstream(dir + "/ext") << "subjectAltName=DNS:localhost\n";
    auto run = [&](std::vector<std::string> argv) {
        argv.insert(argv.begin(), openssl);
        return run_tool(argv, "").status == 0;
    };
    // Makes the authority, then the server's key and request, then signs the request with the
    // authority's key. Each step needs the files of the one before, and the first failure skips
    // the rest and leaves `made` false. -nodes leaves the keys without a passphrase, so a server
    // can load them unattended.
    c.made =
        run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir + "/ca.key", "-out",
             c.ca, "-days", "2", "-subj", "/CN=Orvex Test CA"}) &&
        run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", c.key, "-out", dir + "/server.csr",
             "-subj", "/CN=localhost"}) &&
        run({"x509", "-req", "-in", dir + "/server.csr", "-CA", c.ca, "-CAkey", dir + "/ca.key",
             "-set_serial", "7", "-out", c.cert, "-days", "2", "-extfile", dir + "/ext"});
    return c;
}
