/*
 * Holds a per-user claim through a locked file and answers one-line requests on a local socket
 * beside it. After instance_claim has the lock and listens, a new connection goes to serve, which
 * checks the peer, splits the input into lines and passes them to answer, which runs the raise
 * callback or a handler. instance_request is the asking side and uses plain blocking system calls
 * instead of Qt. Both sides derive the socket's path from the environment through instance_dir, so
 * they meet only when that gives the same directory. The state sits in one Instance without a
 * mutex.
 */
#include "platform/qt/instance.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The open lock_fd is what keeps the lock, and -1 means no claim. The handlers and raise do not
// depend on the claim: they may be set before it and stay after instance_release.
struct Instance {
    int lock_fd = -1;
    std::unique_ptr<QLocalServer> server;
    std::map<std::string, InstanceHandler> handlers;
    std::function<void()> raise;
};

Instance& instance() {
    static Instance one;
    return one;
}

// Reads errno, so it must run before any other call that can change it.
std::string sys_error(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// A path of the user's own that no one else may enter.
bool private_directory(const std::string& path, std::string& error) {
    struct stat st {};
    // lstat reports a symbolic link as itself, so a link to a directory fails the S_ISDIR test
    // below.
    if (lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            error = sys_error("cannot look at", path);
            return false;
        }
        // Another start may make the directory between the two calls, so EEXIST is accepted and
        // the second lstat supplies what the checks below judge.
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            error = sys_error("cannot make", path);
            return false;
        }
        if (lstat(path.c_str(), &st) != 0) {
            error = sys_error("cannot look at", path);
            return false;
        }
    }
    if (!S_ISDIR(st.st_mode)) {
        error = path + " is not a directory";
        return false;
    }
    if (st.st_uid != geteuid()) {
        error = path + " belongs to another user";
        return false;
    }
    // Tests the group and other bits: 0750 leaves 050 and is refused, 0700 leaves 0 and passes.
    if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(st.st_mode & 0777));
        error = path + " is open to other users (mode " + mode + ")";
        return false;
    }
    return true;
}

std::string socket_path(const std::string& dir) { return dir + "/socket"; }

// One line of a request: "VERB" or "VERB argument".
std::string answer(std::string_view line) {
    // As unsigned char, UTF-8 bytes above 0x7f do not turn negative and fall below 0x20. A tab is
    // refused.
    for (unsigned char c : line)
        if (c < 0x20 || c == 0x7f) return "ERR the request holds a control character";
    // Splits at the first space only: "VERB a b" gives the argument "a b". Without a space,
    // substr(0, npos) takes the whole line as the verb.
    const std::size_t sp = line.find(' ');
    const std::string verb(line.substr(0, sp));
    const std::string_view arg = sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1);
    Instance& in = instance();
    std::string error;
    std::optional<std::string> text;
    if (verb == "RAISE") {
        if (!in.raise) return "ERR nothing to raise";
        in.raise();
        text = std::string();
    } else {
        auto it = in.handlers.find(verb);
        if (it == in.handlers.end()) return "ERR unknown request";
        text = it->second(arg, error);
    }
    std::string out = text ? (text->empty() ? "OK" : "OK " + *text) : "ERR " + (error.empty() ? "failed" : error);
    // One answer is one line.
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    // The limit covers the "OK " too, so at 4096 bytes at most 4093 of a handler's text remain.
    if (out.size() > instance_max_line) out.resize(instance_max_line);
    return out;
}

// Uses the user id the kernel recorded for the peer; a failed lookup counts as a stranger.
bool peer_is_user(QLocalSocket* s) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    const auto fd = static_cast<int>(s->socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == geteuid();
}

void serve(QLocalSocket* s) {
    if (!peer_is_user(s)) {
        // The disconnected signal is not connected yet, so this path must schedule the deletion
        // itself.
        s->abort();
        s->deleteLater();
        return;
    }
    // Shared with the lambda so that an unfinished line survives until the next readyRead:
    // "RAISE\nRA" answers one request and keeps "RA".
    auto buf = std::make_shared<QByteArray>();
    QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    QObject::connect(s, &QLocalSocket::readyRead, s, [s, buf] {
        buf->append(s->readAll());
        for (qsizetype nl; (nl = buf->indexOf('\n')) >= 0;) {
            QByteArray line = buf->left(nl);
            buf->remove(0, nl + 1);
            if (line.endsWith('\r')) line.chop(1);
            if (static_cast<std::size_t>(line.size()) > instance_max_line) {
                s->write("ERR the request is too long\n");
                s->disconnectFromServer();
                return;
            }
            const std::string a = answer(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
            s->write(a.data(), static_cast<qint64>(a.size()));
            s->write("\n");
            // The asker waits for it; the loop may not come back soon.
            s->flush();
        }
        if (static_cast<std::size_t>(buf->size()) > instance_max_line) {
            buf->clear();
            s->write("ERR the request is too long\n");
            // Unlike abort, this lets the pending ERR line go out before closing.
            s->disconnectFromServer();
        }
    });
}

}  // namespace

std::optional<std::string> instance_dir(std::string& error) {
    std::string dir;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run == '/') {
        dir = std::string(run) + "/orvex";
    } else {
        const char* tmp = std::getenv("TMPDIR");
        dir = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/orvex-" + std::to_string(geteuid());
    }
    // Only the last path component is made, so a missing XDG_RUNTIME_DIR is an error, with no
    // fallback to TMPDIR.
    if (!private_directory(dir, error)) return std::nullopt;
    return dir;
}

InstanceClaim instance_claim(std::string& error) {
    Instance& in = instance();
    if (in.lock_fd >= 0) return InstanceClaim::first;
    const std::optional<std::string> dir = instance_dir(error);
    if (!dir) return InstanceClaim::failed;
    const std::string lock = *dir + "/lock";
    // The file's existence means nothing, only the flock on it does. Without O_CLOEXEC, a program
    // started from here would inherit the descriptor and could keep the lock after this process
    // ends.
    const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = sys_error("cannot open", lock);
        return InstanceClaim::failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close may overwrite errno, which the test and message below need.
        const int e = errno;
        close(fd);
        if (e == EWOULDBLOCK) return InstanceClaim::running;
        errno = e;
        error = sys_error("cannot lock", lock);
        return InstanceClaim::failed;
    }
    // Whoever holds the lock owns the socket's name: one a crashed
    // instance left behind goes.
    const QString path = QString::fromStdString(socket_path(*dir));
    // Done before taking the lock, this would remove the name a running instance listens on.
    QLocalServer::removeServer(path);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        error = "cannot listen on " + path.toStdString() + ": " + server->errorString().toStdString();
        close(fd);
        return InstanceClaim::failed;
    }
    QLocalServer* srv = server.get();
    QObject::connect(srv, &QLocalServer::newConnection, srv, [srv] {
        while (QLocalSocket* s = srv->nextPendingConnection()) serve(s);
    });
    // Stored only once everything has succeeded, so a failed claim can be tried again.
    in.server = std::move(server);
    in.lock_fd = fd;
    return InstanceClaim::first;
}

void instance_release() {
    Instance& in = instance();
    // The server goes before the lock: the other way round, a new holder could already be
    // listening when close removes the socket's name.
    if (in.server) {
        in.server->close();
        in.server.reset();
    }
    if (in.lock_fd >= 0) {
        close(in.lock_fd);
        in.lock_fd = -1;
    }
}

void instance_on(const std::string& verb, InstanceHandler handler) {
    if (handler) instance().handlers[verb] = std::move(handler);
    else instance().handlers.erase(verb);
}

void instance_on_raise(std::function<void()> raise) { instance().raise = std::move(raise); }

std::optional<std::string> instance_request(std::string_view request, std::string& error, int wait_ms) {
    // A line end inside would make two requests, while only the first answer is read.
    if (request.size() > instance_max_line || request.find_first_of("\r\n") != std::string_view::npos) {
        error = "a request is one line of at most " + std::to_string(instance_max_line) + " bytes";
        return std::nullopt;
    }
    const std::optional<std::string> dir = instance_dir(error);
    if (!dir) return std::nullopt;
    const std::string path = socket_path(*dir);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The >= leaves room for the terminating zero that the memcpy copies along.
    if (path.size() >= sizeof addr.sun_path) {
        error = "the socket's path is too long: " + path;
        return std::nullopt;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        error = sys_error("cannot make a socket for", path);
        return std::nullopt;
    }
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{s};
    if (connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        error = sys_error("no instance answers on", path);
        return std::nullopt;
    }
    std::string out(request);
    out += '\n';
    for (std::size_t done = 0; done < out.size();) {
        // send may take only part, so the loop goes on from done. MSG_NOSIGNAL turns a vanished
        // peer into an error instead of a fatal SIGPIPE.
        const ssize_t n = send(s, out.data() + done, out.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = sys_error("cannot send to", path);
            return std::nullopt;
        }
        done += static_cast<std::size_t>(n);
    }
    std::string got;
    while (got.find('\n') == std::string::npos) {
        pollfd p{s, POLLIN, 0};
        const int r = poll(&p, 1, wait_ms);
        if (r < 0 && errno == EINTR) continue;
        if (r == 0) {
            error = "the running instance did not answer";
            return std::nullopt;
        }
        char buf[512];
        // A failed poll skips recv and shares its error path, with errno still from poll.
        const ssize_t n = r < 0 ? -1 : recv(s, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? sys_error("cannot read from", path) : "the running instance closed the connection";
            return std::nullopt;
        }
        got.append(buf, static_cast<std::size_t>(n));
        // The extra byte is the line end: 4096 bytes plus LF make 4097.
        if (got.size() > instance_max_line + 1 && got.find('\n') == std::string::npos) {
            error = "the running instance's answer is too long";
            return std::nullopt;
        }
    }
    got.resize(got.find('\n'));
    return got;
}

bool instance_signal_raise(std::string& error) {
    const std::optional<std::string> a = instance_request("RAISE", error);
    if (!a) return false;
    if (*a == "OK" || a->starts_with("OK ")) return true;
    // The caller gets the whole answer line, "ERR " included.
    error = *a;
    return false;
}
