#include "msgs/send/smtp_reply.h"

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

void SmtpReplyReader::feed(std::string_view bytes) {
    if (!error_.empty()) return;
    // Drop what was consumed before the buffer grows again, so a long
    // exchange does not keep every reply.
    if (pos_ > 0 && pos_ >= buf_.size() / 2) {
        buf_.erase(0, pos_);
        pos_ = 0;
    }
    buf_.append(bytes);
}

SmtpReadStatus SmtpReplyReader::next(SmtpReply& reply) {
    while (error_.empty()) {
        std::size_t nl = buf_.find('\n', pos_);
        if (nl == std::string::npos) {
            if (buf_.size() - pos_ > smtp_reply_max_line)
                error_ = "a reply line is too long";
            else
                return SmtpReadStatus::more;
            break;
        }
        std::string_view line(buf_.data() + pos_, nl - pos_);
        pos_ = nl + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > smtp_reply_max_line) {
            error_ = "a reply line is too long";
            break;
        }
        if (line.size() < 3 || !is_digit(line[0]) || !is_digit(line[1]) || !is_digit(line[2]) ||
            line[0] < '2' || line[0] > '5' ||
            (line.size() > 3 && line[3] != ' ' && line[3] != '-')) {
            error_ = "the server sent a line that is no reply: \"" +
                     std::string(line.substr(0, 80)) + "\"";
            break;
        }
        int code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
        if (!partial_.lines.empty() && code != partial_.code) {
            error_ = "the lines of one reply carry different codes";
            break;
        }
        if (partial_.lines.size() >= smtp_reply_max_lines) {
            error_ = "a reply has too many lines";
            break;
        }
        partial_.code = code;
        partial_.lines.emplace_back(line.size() > 4 ? line.substr(4) : std::string_view{});
        if (line.size() > 3 && line[3] == '-') continue;
        reply = std::move(partial_);
        partial_ = SmtpReply{};
        return SmtpReadStatus::reply;
    }
    return SmtpReadStatus::error;
}
