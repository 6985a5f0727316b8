#pragma once
// Reading SMTP replies from the bytes a server sends.
//
// A pull parser: the caller feeds what arrived and asks for the next
// complete reply.  Every line is classified: a three-digit code followed by
// "-" (more lines follow), a blank or the end of the line (the last line).
// A line of any other form, a continuation with a different code, a line
// longer than smtp_reply_max_line or a reply of more than
// smtp_reply_max_lines lines is a protocol error, after which the reader
// stays failed.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t smtp_reply_max_line = 4096;
inline constexpr std::size_t smtp_reply_max_lines = 1000;

struct SmtpReply {
    int code = 0;                    // 200..599
    std::vector<std::string> lines;  // each line's text after the code and its separator
};

enum class SmtpReadStatus { more, reply, error };

class SmtpReplyReader {
public:
    // Adds bytes as they came from the server.
    void feed(std::string_view bytes);
    // The next complete reply: status reply with it in `reply`; more when
    // the bytes fed so far hold no complete reply; error when they break
    // the protocol (the reason in error()).
    [[nodiscard]] SmtpReadStatus next(SmtpReply& reply);
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    std::string buf_;
    std::size_t pos_ = 0;
    SmtpReply partial_;
    std::string error_;
};
