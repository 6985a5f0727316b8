/*
 * Turns the bytes of a serial line into modem results, found texts and log entries. modem_command
 * drops old input, writes a command and passes on to modem_read_result, which cuts what arrives
 * into lines and has modem_result classify them. serial_wait_for feeds the same kind of reads to a
 * TextWaiter instead. Both waits fix a deadline at the start and put bytes they read too far back
 * on the line, so the next reader sees them. EchoFilter and LoginLog keep state between calls: the
 * echo still expected, and the open file with its secrets.
 */
#include "platform/serial/modem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

namespace {

// The word must end at a blank or at the end of the line: "CONNECT 9600" matches, "CONNECTED" does
// not.
bool starts_word(std::string_view line, std::string_view word) {
    return line.starts_with(word) && (line.size() == word.size() || line[word.size()] == ' ');
}

// Never negative. Part of a millisecond is cut off, so the last one already counts as time run
// out.
int ms_left(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

ModemResult modem_result(std::string_view line, std::string* speed) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
        line.remove_suffix(1);
    while (!line.empty() && (line.front() == '\r' || line.front() == '\n' || line.front() == ' '))
        line.remove_prefix(1);
    // Cleared before any comparison, so a line without a speed never leaves an older one behind.
    if (speed) speed->clear();
    if (line == "OK" || line == "0") return ModemResult::ok;
    if (starts_word(line, "CONNECT") || line == "1") {
        // 8 is the length of "CONNECT" and its blank: "CONNECT 9600" gives "9600". A bare
        // "CONNECT" or "1" is too short and leaves speed empty.
        if (speed && line.size() > 8) *speed = std::string(line.substr(8));
        return ModemResult::connect;
    }
    if (line == "RING" || line == "2") return ModemResult::ring;
    if (line == "NO CARRIER" || line == "3") return ModemResult::no_carrier;
    if (line == "ERROR" || line == "4") return ModemResult::error;
    if (line == "NO DIALTONE" || line == "NO DIAL TONE" || line == "6")
        return ModemResult::no_dialtone;
    if (line == "BUSY" || line == "7") return ModemResult::busy;
    if (line == "NO ANSWER" || line == "8") return ModemResult::no_answer;
    return ModemResult::none;
}

bool is_reply_line(std::string_view line) {
    if (line.starts_with("+OK") || line.starts_with("-ERR")) return true;
    if (line.size() < 3) return false;
    for (int i = 0; i < 3; ++i)
        if (line[i] < '0' || line[i] > '9') return false;
    // Checked after the three digits, so index 3 exists whenever the size is not 3. A carriage
    // return is accepted for lines whose end was not stripped.
    return line.size() == 3 || line[3] == ' ' || line[3] == '-' || line[3] == '\r';
}

void EchoFilter::sent(std::string_view bytes) {
    if (pos_ == expected_.size()) {
        expected_.clear();
        pos_ = 0;
    }
    // A line that does not echo must not make everything after it wait.
    if (expected_.size() - pos_ + bytes.size() > 65536) return;
    expected_.append(bytes);
}

// An echo may come in pieces, since pos_ stays between calls. After "AB" was sent, receiving "A"
// leaves nothing, and "BOK" then leaves "OK".
void EchoFilter::filter(std::string& received) {
    std::size_t i = 0;
    while (i < received.size() && pos_ < expected_.size() && received[i] == expected_[pos_]) {
        ++i;
        ++pos_;
    }
    if (i < received.size()) {
        // What does not repeat the echo is what the far side says.
        expected_.clear();
        pos_ = 0;
    }
    received.erase(0, i);
}

bool TextWaiter::feed(std::string_view bytes, std::string* after) {
    window_.append(bytes);
    // An empty text is never found, although std::string::find would report it at 0. The search
    // runs before the window is trimmed, so a large read is searched whole.
    const std::size_t at = text_.empty() ? std::string::npos : window_.find(text_);
    // Not found before, the text ends among the new bytes.
    if (at != std::string::npos && after) after->assign(window_.substr(at + text_.size()));
    if (window_.size() > 1024) window_.erase(0, window_.size() - 1024);
    return at != std::string::npos;
}

LoginLog::~LoginLog() {
    close();
}

bool LoginLog::open(const std::string& path) {
    close();
    // The mode counts only when the file is created. O_NOFOLLOW makes the call fail if the last
    // part of the path is a symbolic link.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) return false;
    // An older log may have been made with wider permissions.
    if (::fchmod(fd_, 0600) != 0) {
        close();
        return false;
    }
    return true;
}

void LoginLog::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void LoginLog::secret(std::string_view text) {
    // An empty secret would match everywhere, and the replacing loop in write_masked would never
    // end. Secrets stay registered when the log is closed or opened again.
    if (!text.empty()) secrets_.emplace_back(text);
}

void LoginLog::write_masked(std::string_view mark, std::string_view bytes) {
    if (fd_ < 0 || bytes.empty()) return;
    std::string text(bytes);
    for (const std::string& s : secrets_)
        for (std::size_t at = text.find(s); at != std::string::npos; at = text.find(s, at + 8))
            text.replace(at, s.size(), "********");
    std::string out(mark);
    for (char ch : text) {
        // Without the cast, bytes from 0x80 up could be negative and fail the test below; as it
        // is, they are written unchanged. An escape byte, 0x1b, becomes "\x1b".
        auto u = static_cast<unsigned char>(ch);
        if (ch == '\n' || (u >= 0x20 && u != 0x7f)) {
            out += ch;
        } else if (ch == '\r') {
            out += "\\r";
        } else {
            static constexpr char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    out += '\n';
    std::string_view rest = out;
    while (!rest.empty()) {
        // A write may take only part of the data, so the loop goes on with what is left.
        ssize_t n = ::write(fd_, rest.data(), rest.size());
        if (n <= 0) return;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

void LoginLog::sent(std::string_view bytes) {
    write_masked("> ", bytes);
}

void LoginLog::received(std::string_view bytes) {
    write_masked("< ", bytes);
}

bool serial_wait_for(SerialLine& line, std::string_view text, int timeout_ms, LoginLog* log) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    TextWaiter w{std::string(text)};
    for (;;) {
        std::string got = line.read_some(ms_left(deadline));
        if (got.empty()) {
            // An empty read alone does not end the wait, only a lost line or the deadline does.
            // The read comes first, so even a time-out of 0 tries once.
            if (line.lost() || ms_left(deadline) == 0) return false;
            continue;
        }
        if (log) log->received(got);
        std::string after;
        if (w.feed(got, &after)) {
            line.unread(after);
            return true;
        }
    }
}

ModemResult modem_read_result(SerialLine& line, int timeout_ms, std::string* speed, LoginLog* log) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string pending;
    for (;;) {
        // Both line end bytes split, so "\r\nOK\r\n" first gives two empty lines, which count as
        // none and are skipped.
        for (std::size_t nl; (nl = pending.find_first_of("\r\n")) != std::string::npos;) {
            ModemResult r = modem_result(std::string_view(pending).substr(0, nl), speed);
            pending.erase(0, nl + 1);
            if (r != ModemResult::none) {
                // The line end's second byte belongs to the result.
                if (pending.starts_with('\n')) pending.erase(0, 1);
                line.unread(pending);
                return r;
            }
        }
        // No line end is left in pending here, so this shortens one unfinished line and loses no
        // complete one.
        if (pending.size() > 1024) pending.erase(0, pending.size() - 1024);
        std::string got = line.read_some(ms_left(deadline));
        if (got.empty()) {
            if (line.lost() || ms_left(deadline) == 0) return ModemResult::none;
            continue;
        }
        if (log) log->received(got);
        pending += got;
    }
}

ModemResult modem_command(SerialLine& line, std::string_view command, int timeout_ms,
                          std::string* speed, LoginLog* log) {
    // Has to come before the write, or it could throw away a quick answer to this command.
    line.flush_input();
    std::string out(command);
    out += '\r';
    if (log) log->sent(out);
    // The time-out applies to the write and then anew to the reply, so the call can take up to
    // about twice as long.
    if (!line.write_all(out, timeout_ms)) return ModemResult::none;
    return modem_read_result(line, timeout_ms, speed, log);
}
