/*
 * Drives a terminal device as a raw byte line through termios, with reads and writes that end by a
 * deadline. open() turns a settings text such as "9600,n,8,1" into termios flags and leaves a
 * non-blocking descriptor in fd_, so the transfer loops try the call first and go to poll only
 * when it would block. Those waits run one hook, shared by all SerialLine objects. A failed
 * transfer or a hang-up sets lost_, which stays set until the next open().
 */
#include "platform/serial/serial_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// The position is the setting's index: 6 is "9600". speed_constant() needs a row for each text
// here, since a text it doesn't find runs at B2400.
constexpr const char* baud_texts[] = {"110",  "300",   "600",   "1200",  "2400",  "4800",
                                      "9600", "14400", "19200", "38400", "56000", "128000"};
constexpr const char* parity_texts[] = {"n", "e", "o", "m", "s"};
constexpr const char* data_texts[] = {"8", "7", "6", "5", "4"};
constexpr const char* stop_texts[] = {"1", "1.5", "2"};

// N is deduced from the array, so the bound follows the table. With the three stop texts, index 2
// gives "2" while 3 and -1 give `other`.
template <std::size_t N>
const char* pick(const char* const (&table)[N], int index, const char* other) {
    return index >= 0 && static_cast<std::size_t>(index) < N ? table[index] : other;
}

speed_t speed_constant(std::string_view baud) {
    struct Row {
        const char* text;
        speed_t speed;
    };
    // 14400, 56000 and 128000 have no termios speed: the nearest above.
    static constexpr Row rows[] = {
        {"110", B110},     {"300", B300},     {"600", B600},     {"1200", B1200},
        {"2400", B2400},   {"4800", B4800},   {"9600", B9600},   {"14400", B19200},
        {"19200", B19200}, {"38400", B38400}, {"56000", B57600}, {"128000", B230400},
    };
    for (const Row& r : rows)
        if (baud == r.text) return r.speed;
    return B2400;
}

// Returns part n, counted from 0, as a view into `s`, valid only while the settings text lives.
// For "38400,n,8,1" and n = 2 it cuts "38400," and "n," and returns "8"; too few commas give an
// empty view.
std::string_view field(std::string_view s, int n) {
    for (; n > 0; --n) {
        std::size_t comma = s.find(',');
        if (comma == std::string_view::npos) return {};
        s.remove_prefix(comma + 1);
    }
    return s.substr(0, s.find(','));
}

// Stops at 0, because poll takes a negative time-out as a wait without end.
int ms_left(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Every wait on the line is cut into slices of at most slice_ms with the
// blocking hook run between them, and a wait that ends within its slice
// runs it too once slice_ms passed since it last ran: a dialogue of quick
// replies keeps the windows alive as a silent line does.
constexpr int slice_ms = 100;

serial_blocking_hook current_hook = nullptr;
std::chrono::steady_clock::time_point last_hook_run;

void run_hook(bool slice_ran_out) {
    const auto now = std::chrono::steady_clock::now();
    if (!slice_ran_out && now - last_hook_run < std::chrono::milliseconds(slice_ms)) return;
    // Noted before the hook runs, so the hook's own running time counts towards the next interval.
    last_hook_run = now;
    if (current_hook) current_hook();
}

// Polls `fd` for `events` for one slice of what is left: the poll's answer
// (errno set on -1).
int poll_slice(int fd, short events, int left) {
    pollfd p{fd, events, 0};
    // With 250 ms left this waits at most 100, with 40 left at most 40. The callers loop and work
    // out `left` anew each time.
    const int n = ::poll(&p, 1, left < slice_ms ? left : slice_ms);
    run_hook(n == 0);
    return n;
}

}  // namespace

serial_blocking_hook serial_set_blocking_hook(serial_blocking_hook hook) {
    return std::exchange(current_hook, hook);
}

// Indexes 9, 0, 0, 0 give "38400,n,8,1", the order in which open() picks the parts out again.
std::string serial_settings_text(int baud, int parity, int data_bits, int stop_bits) {
    std::string s = pick(baud_texts, baud, "2400");
    s += ",";
    s += pick(parity_texts, parity, "n");
    s += ",";
    s += pick(data_texts, data_bits, "8");
    s += ",";
    s += pick(stop_texts, stop_bits, "1");
    return s;
}

std::string serial_speed_of(std::string_view settings) {
    // Without a comma, find gives npos and the whole text is returned.
    return std::string(settings.substr(0, settings.find(',')));
}

SerialLine::~SerialLine() {
    close();
}

bool SerialLine::open(const std::string& device, std::string_view settings, int handshaking) {
    // Lets an open line be opened again without leaking its old descriptor.
    close();
    lost_ = false;
    error_.clear();
    // O_NONBLOCK keeps the open from waiting for a carrier and makes idle reads return EAGAIN;
    // O_NOCTTY keeps the device from becoming the program's controlling terminal.
    fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = device + ": " + std::strerror(errno);
        return false;
    }
    termios t{};
    // Also turns away a path that is no terminal, which fails here with ENOTTY.
    if (::tcgetattr(fd_, &t) != 0) {
        // The text is built before close(), which may change errno.
        error_ = device + ": " + std::strerror(errno);
        close();
        return false;
    }
    ::cfmakeraw(&t);
    const speed_t speed = speed_constant(field(settings, 0));
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    // The CS5 to CS8 values share the bits of CSIZE, so the old ones must be cleared before a new
    // one is or-ed in.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    const std::string_view data = field(settings, 2);
    t.c_cflag |= data == "7" ? CS7 : data == "6" ? CS6 : data == "5" ? CS5 : CS8;
    const std::string_view parity = field(settings, 1);
    if (parity == "e") t.c_cflag |= PARENB;
    if (parity == "o") t.c_cflag |= PARENB | PARODD;
    // termios has one flag for more than one stop bit, so "1.5" and "2" both set it.
    if (field(settings, 3) != "1") t.c_cflag |= CSTOPB;
    // CREAD turns the receiver on; HUPCL lowers the modem lines at the last close, which hangs up.
    t.c_cflag |= CREAD | HUPCL;
    if (handshaking == 2 || handshaking == 3) t.c_cflag |= CRTSCTS;
    if (handshaking == 1 || handshaking == 3) t.c_iflag |= IXON | IXOFF;
    // With VMIN at 0 an idle line could read as 0 bytes, which read_some() takes for a lost line.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (::tcsetattr(fd_, TCSANOW, &t) != 0) {
        error_ = device + ": " + std::strerror(errno);
        close();
        return false;
    }
    return true;
}

void SerialLine::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// With fd_ at -1 the destructor leaves the descriptor alone; closing it is now the caller's part.
int SerialLine::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

std::string SerialLine::read_some(int timeout_ms, std::size_t max) {
    // Bytes put back come first, without waiting and even when the line is lost. They may be fewer
    // than `max`; the device is not asked to fill up the rest.
    if (!unread_.empty()) {
        std::string out = unread_.substr(0, max);
        unread_.erase(0, out.size());
        return out;
    }
    if (fd_ < 0 || lost_) return {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string buf(max, '\0');
    for (;;) {
        // Read before the clock is looked at, so a time-out of 0 still fetches what has already
        // arrived.
        ssize_t n = ::read(fd_, buf.data(), max);
        if (n > 0) {
            buf.resize(static_cast<std::size_t>(n));
            if (tap_) tap_(false, buf);
            return buf;
        }
        // 0 bytes means the far side hung up. EAGAIN and EINTR only mean nothing yet.
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            lost_ = true;
            return {};
        }
        const int left = ms_left(deadline);
        if (left == 0) return {};
        if (poll_slice(fd_, POLLIN, left) < 0 && errno != EINTR) {
            lost_ = true;
            return {};
        }
    }
}

bool SerialLine::write_all(std::string_view bytes, int timeout_ms) {
    if (fd_ < 0 || lost_) return false;
    // One deadline covers the whole text, not each piece of it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n > 0) {
            // Told per accepted piece, so after a time-out the tap has seen exactly the bytes that
            // went out.
            if (tap_) tap_(true, bytes.substr(0, static_cast<std::size_t>(n)));
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            lost_ = true;
            return false;
        }
        const int left = ms_left(deadline);
        // A time-out does not mark the line lost; part of the text may already be written.
        if (left == 0) return false;
        (void)poll_slice(fd_, POLLOUT, left);
    }
    return true;
}

void SerialLine::flush_input() {
    // Bytes put back count as unread input too, so they go along with the kernel's queue.
    unread_.clear();
    if (fd_ >= 0) (void)::tcflush(fd_, TCIFLUSH);
}

bool SerialLine::carrier() {
    if (fd_ < 0 || lost_) return false;
    int lines = 0;
    if (::ioctl(fd_, TIOCMGET, &lines) == 0) return (lines & TIOCM_CD) != 0;
    // No modem lines (a pseudo-terminal): the far side hung up when the
    // device reports it.
    pollfd p{fd_, POLLIN, 0};
    // A poll with time-out 0 only looks and never waits. A hang-up seen here makes later reads and
    // writes fail as well.
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR))) lost_ = true;
    return !lost_;
}

void SerialLine::drop_dtr() {
    if (fd_ < 0) return;
    int dtr = TIOCM_DTR;
    if (::ioctl(fd_, TIOCMBIC, &dtr) == 0) {
        // Half a second down, the hook run between the slices of it.
        for (int slice = 0; slice < 500 / slice_ms; ++slice) {
            ::usleep(slice_ms * 1000);
            run_hook(true);
        }
        (void)::ioctl(fd_, TIOCMBIS, &dtr);
    }
}
