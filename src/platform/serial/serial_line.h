#pragma once
// A serial line: the terminal device a modem (or a direct line) is on,
// opened and set up with termios, read and written with time-outs.
//
// Reads wait with poll and return as soon as bytes are there: nothing
// sleeps while data is waiting.  A line whose far side went (the modem
// dropped the carrier, the other end of a pseudo-terminal closed) is lost
// for good: every later read and write fails at once.

#include <functional>
#include <string>
#include <string_view>
#include <utility>

// The port settings text of the modem settings' indexes: baud, parity,
// data bits and stop bits joined by ",", e.g. "38400,n,8,1".  An index
// outside its table takes the table's last column ("2400", "n", "8", "1").
[[nodiscard]] std::string serial_settings_text(int baud, int parity, int data_bits, int stop_bits);

// The baud part of a settings text (before its first ",").
[[nodiscard]] std::string serial_speed_of(std::string_view settings);

// The hook every wait on a serial line runs at least every 100 ms while it
// waits (reads, writes, the drop of DTR); the program sets the front end's
// blocking hook here at its start (this layer stands below the front end).
// Null removes it.  Returns the hook set before.
using serial_blocking_hook = void (*)();
serial_blocking_hook serial_set_blocking_hook(serial_blocking_hook hook);

class SerialLine {
public:
    SerialLine() = default;
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;
    ~SerialLine();

    // Opens `device` and sets it up raw (no echo, no line editing, no
    // translation of line ends) with the speed, parity, data and stop bits
    // of `settings` and the handshaking (0 none, 1 XON/XOFF, 2 CTS/RTS, 3
    // both).  False with the reason in error().
    [[nodiscard]] bool open(const std::string& device, std::string_view settings, int handshaking);
    void close();
    [[nodiscard]] bool is_open() const { return fd_ >= 0; }
    [[nodiscard]] int fd() const { return fd_; }

    // Bytes that are there, waiting at most `timeout_ms` for the first.
    // Empty at the time-out or when the line is lost (lost() then tells).
    [[nodiscard]] std::string read_some(int timeout_ms, std::size_t max = 4096);
    // Writes all of `bytes` within `timeout_ms`.  False when the line was
    // lost or the time ran out.
    [[nodiscard]] bool write_all(std::string_view bytes, int timeout_ms);
    // Drops input that arrived and was not read.
    void flush_input();
    // Puts bytes read back in front of what comes next (the part of a read
    // after the text a caller waited for).
    void unread(std::string_view bytes) { unread_.insert(0, bytes); }
    // Takes the bytes put back.
    [[nodiscard]] std::string take_unread() { return std::exchange(unread_, {}); }
    // Whether the carrier is there: the modem's carrier-detect line where
    // the device has one, else whether the far side is still there.
    [[nodiscard]] bool carrier();
    // Drops DTR for a moment (the modem hangs up) where the device has
    // modem lines.
    void drop_dtr();

    [[nodiscard]] bool lost() const { return lost_; }
    [[nodiscard]] const std::string& error() const { return error_; }
    // Hands the descriptor to a new owner; the line is closed here.
    [[nodiscard]] int release();

    // Told of the bytes as they cross the line: true for those written.
    // Bytes put back (unread) are not told again when they are read.
    using Tap = std::function<void(bool written, std::string_view bytes)>;
    void set_tap(Tap tap) { tap_ = std::move(tap); }

private:
    int fd_ = -1;
    bool lost_ = false;
    std::string error_;
    std::string unread_;
    Tap tap_;
};
