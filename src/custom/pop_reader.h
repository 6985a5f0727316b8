#pragma once
// Reading what a POP3 server sends: status lines ("+OK", "-ERR") and the
// lines of a multi-line answer (a message, a listing), ended by a lone ".".
//
// A pull parser: the caller feeds what arrived and asks for the next
// complete item.  Lines end with CR LF (a bare LF is taken as a line end
// too); the bytes of a line are kept as they came, NUL bytes included, so
// nothing is lost or cut at a NUL.  A status line longer than
// pop_status_max_line is a protocol error; the lines of a multi-line answer
// have no limit of their own (a message may hold a line of any length).
// A status line that begins with neither "+OK" nor "-ERR" is a protocol
// error.  After an error the reader stays failed.

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t pop_status_max_line = 1152;
// A line of a message longer than this is handed on by read_data as it
// comes, before its end.
inline constexpr std::size_t pop_data_piece = 16384;

enum class PopReadStatus {
    more,   // the bytes fed so far hold no complete item: feed more
    done,   // a complete item was read
    error,  // the bytes break the protocol (the reason in error())
};

// A status line: whether it said "+OK", and the text after the indicator
// (its leading blank removed).
struct PopStatusLine {
    bool ok = false;
    std::string text;
};

class PopReader {
public:
    // Adds bytes as they came from the server.
    void feed(std::string_view bytes);

    // The next status line.
    [[nodiscard]] PopReadStatus next_status(PopStatusLine& line);

    // The next line of a multi-line answer, without its line end and with
    // the stuffed dot of a line beginning "." removed.  done with the line
    // in `line` (valid until the next call), or done with `end` set at the
    // lone "." that ends the answer.
    [[nodiscard]] PopReadStatus next_data_line(std::string_view& line, bool& end);

    // Appends the lines of a multi-line answer to `out`, each unstuffed and
    // ended with LF, as far as the bytes fed go: done once the lone "." was
    // read (it is not appended), more when the answer goes on.  A line that
    // has not ended yet and holds pop_data_piece bytes or more is appended
    // as far as it came (but for a last CR), so the bytes the reader holds
    // stay few however long a line is.
    [[nodiscard]] PopReadStatus read_data(std::string& out);

    // Drops the bytes fed and not read yet.
    void discard();

    [[nodiscard]] const std::string& error() const { return error_; }
    // Bytes fed and not read yet.
    [[nodiscard]] std::size_t pending() const { return buf_.size() - pos_; }

private:
    // The next complete line (without its line end) when there is one.
    bool take_line(std::string_view& line);
    PopReadStatus fail(std::string why);

    std::string buf_;
    std::size_t pos_ = 0;
    std::size_t scanned_ = 0;  // bytes after pos_ known to hold no LF
    bool mid_line_ = false;    // read_data handed on the start of the line at pos_
    std::string error_;
};
