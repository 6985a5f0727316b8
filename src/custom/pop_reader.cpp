/*
 * Cuts the byte stream of a POP3 server into status lines and multi-line answers. feed() adds
 * bytes as they arrive; the next_ and read_ calls take what is complete and answer `more` until
 * enough has come. All share one buffer with a read position, and the first error sticks, so that
 * every later read fails too.
 */
#include "custom/pop_reader.h"

#include <cstring>

#include "general/catalog.h"
#include "shell/msgout.h"

namespace {

// At most 60 bytes of a line for an error text; pop_set_error shows its
// controls visibly.
std::string excerpt(std::string_view line) {
    // substr cuts a shorter line at its own end, so no length test is needed.
    return std::string(line.substr(0, 60));
}

}  // namespace

void PopReader::feed(std::string_view bytes) {
    if (!error_.empty()) return;
    // Moves the unread rest only when at least half the buffer is used up, so the cost stays in
    // proportion to the bytes read. Lines handed out point into the buffer and do not outlive this
    // call.
    if (pos_ > 0 && pos_ >= buf_.size() / 2) {
        buf_.erase(0, pos_);
        pos_ = 0;
    }
    buf_.append(bytes);
}

void PopReader::discard() {
    buf_.clear();
    pos_ = 0;
    scanned_ = 0;
    mid_line_ = false;
}

PopReadStatus PopReader::fail(std::string why) {
    error_ = std::move(why);
    discard();
    return PopReadStatus::error;
}

bool PopReader::take_line(std::string_view& line) {
    const char* base = buf_.data() + pos_;
    const std::size_t have = buf_.size() - pos_;
    // scanned_ counts from pos_, so bytes already searched are skipped: after "+OK\r" the search
    // resumes at offset 4, and a following "\n" gives the line "+OK".
    const void* lf = have > scanned_ ? std::memchr(base + scanned_, '\n', have - scanned_) : nullptr;
    if (!lf) {
        scanned_ = have;
        return false;
    }
    std::size_t len = static_cast<const char*>(lf) - base;
    const std::size_t used = len + 1;
    if (len > 0 && base[len - 1] == '\r') --len;
    line = std::string_view(base, len);
    pos_ += used;
    scanned_ = 0;
    return true;
}

PopReadStatus PopReader::next_status(PopStatusLine& out) {
    if (!error_.empty()) return PopReadStatus::error;
    std::string_view line;
    if (!take_line(line)) {
        // Without this a server that never ends its line could grow the buffer without bound.
        if (pending() > pop_status_max_line) return fail(CATMSG(11521));
        return PopReadStatus::more;
    }
    if (line.size() > pop_status_max_line) return fail(CATMSG(11521));
    std::string_view rest;
    if (line.starts_with("+OK")) {
        out.ok = true;
        rest = line.substr(3);
    } else if (line.starts_with("-ERR")) {
        out.ok = false;
        rest = line.substr(4);
    } else {
        return fail(static_format(CATMSG(11523), excerpt(line).c_str()));
    }
    if (!rest.empty() && rest[0] != ' ') {
        // "+OKAY" is no status indicator.
        return fail(static_format(CATMSG(11523), excerpt(line).c_str()));
    }
    if (!rest.empty()) rest.remove_prefix(1);
    out.text.assign(rest);
    return PopReadStatus::done;
}

PopReadStatus PopReader::next_data_line(std::string_view& line, bool& end) {
    if (!error_.empty()) return PopReadStatus::error;
    end = false;
    if (!take_line(line)) return PopReadStatus::more;
    if (!line.empty() && line[0] == '.') {
        if (line.size() == 1) {
            end = true;
            line = {};
            return PopReadStatus::done;
        }
        // Undoes dot stuffing: "..x" becomes ".x".
        line.remove_prefix(1);
    }
    return PopReadStatus::done;
}

PopReadStatus PopReader::read_data(std::string& out) {
    if (!error_.empty()) return PopReadStatus::error;
    std::string_view line;
    bool end = false;
    for (;;) {
        if (mid_line_) {
            // The rest of a line whose start went out already: no dot to
            // unstuff, and it cannot be the end of the answer.
            if (!take_line(line)) break;
            mid_line_ = false;
            out.append(line);
            out += '\n';
            continue;
        }
        PopReadStatus st = next_data_line(line, end);
        if (st == PopReadStatus::more) break;
        if (st != PopReadStatus::done) return st;
        if (end) return PopReadStatus::done;
        out.append(line);
        out += '\n';
    }
    // Only a long line is handed on in pieces: a short one waits for its
    // end as any reading of the answer would see it.
    std::size_t have = pending();
    if (!mid_line_ && have < pop_data_piece) return PopReadStatus::more;
    // A final CR may be half of a line end, so it waits for the next byte.
    if (have > 0 && buf_[buf_.size() - 1] == '\r') --have;
    if (have == 0) return PopReadStatus::more;
    std::string_view piece(buf_.data() + pos_, have);
    if (!mid_line_ && piece[0] == '.') piece.remove_prefix(1);
    out.append(piece);
    pos_ += have;
    // The old count was relative to the position just left.
    scanned_ = 0;
    mid_line_ = true;
    return PopReadStatus::more;
}
