#pragma once
// The text side of a dial-up session: the modem's result lines, waiting
// for a text on the line, the echo of what was sent, the reply-line rule
// of the mail dialogues and the log of the login exchange.

#include <string>
#include <string_view>
#include <vector>

#include "platform/serial/serial_line.h"

enum class ModemResult { none, ok, connect, ring, no_carrier, error, no_dialtone, busy, no_answer };

// The modem result a line (without its line end) holds; `speed` gets the
// text after "CONNECT " (empty when there is none).  none for any other
// line (an echo of the command, noise).
[[nodiscard]] ModemResult modem_result(std::string_view line, std::string* speed = nullptr);

// Whether a line that came over the link is a server's reply: "+OK" or
// "-ERR" at its start, or three digits followed by the end, a blank or
// "-".  Such a line is the reply whatever came before it on the link.
[[nodiscard]] bool is_reply_line(std::string_view line);

// Skips the line's echo of what was sent: bytes that repeat what was
// written, in order, are dropped; the first byte that does not ends the
// echo, and it and everything after it are handed on.
class EchoFilter {
public:
    void sent(std::string_view bytes);
    void filter(std::string& received);
    [[nodiscard]] std::size_t pending() const { return expected_.size() - pos_; }

private:
    std::string expected_;
    std::size_t pos_ = 0;
};

// Waits for a text in what arrives, keeping the last 1024 bytes.
class TextWaiter {
public:
    explicit TextWaiter(std::string text) : text_(std::move(text)) {}
    // True once the text was seen in what was fed so far; `after` (when
    // given) then receives what followed it in `bytes`.
    [[nodiscard]] bool feed(std::string_view bytes, std::string* after = nullptr);
    [[nodiscard]] const std::string& seen() const { return window_; }

private:
    std::string text_;
    std::string window_;
};

// The log of the login exchange: created (or truncated) mode 0600 and never
// through a symbolic link; every text given as secret is written as
// "********" wherever it appears.
class LoginLog {
public:
    LoginLog() = default;
    LoginLog(const LoginLog&) = delete;
    LoginLog& operator=(const LoginLog&) = delete;
    ~LoginLog();
    [[nodiscard]] bool open(const std::string& path);
    void close();
    void secret(std::string_view text);
    void sent(std::string_view bytes);
    void received(std::string_view bytes);
    [[nodiscard]] bool is_open() const { return fd_ >= 0; }

private:
    void write_masked(std::string_view mark, std::string_view bytes);
    int fd_ = -1;
    std::vector<std::string> secrets_;
};

// Waits up to `timeout_ms` for `text` on the line (logging what came).
// True when it came; what followed it is put back on the line.
[[nodiscard]] bool serial_wait_for(SerialLine& line, std::string_view text, int timeout_ms,
                                   LoginLog* log = nullptr);

// Reads modem result lines for up to `timeout_ms`: the first result that is
// not none (what followed its line is put back on the line), or none at the
// time-out or when the line was lost.
[[nodiscard]] ModemResult modem_read_result(SerialLine& line, int timeout_ms,
                                            std::string* speed = nullptr, LoginLog* log = nullptr);

// Sends a command (CR added) and reads its result.
[[nodiscard]] ModemResult modem_command(SerialLine& line, std::string_view command, int timeout_ms,
                                        std::string* speed = nullptr, LoginLog* log = nullptr);
