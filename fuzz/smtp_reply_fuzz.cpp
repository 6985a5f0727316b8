// Feeds arbitrary server output to the SMTP reply reader, cut into pieces
// at points the first byte chooses.  Whatever the bytes, every reply has a
// code from 200 to 599 and at least one line, no line is longer than the
// limit, the same bytes read the same however they are cut, and after an
// error the reader stays failed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "msgs/send/smtp_reply.h"

namespace {

std::vector<std::string> read(std::string_view in, std::size_t piece, bool& failed) {
    SmtpReplyReader r;
    std::vector<std::string> out;
    failed = false;
    for (std::size_t i = 0; i < in.size() || i == 0; i += piece) {
        r.feed(in.substr(i < in.size() ? i : in.size(), piece));
        SmtpReply rep;
        for (;;) {
            SmtpReadStatus st = r.next(rep);
            if (st == SmtpReadStatus::more) break;
            if (st == SmtpReadStatus::error) {
                if (r.next(rep) != SmtpReadStatus::error) std::abort();
                failed = true;
                return out;
            }
            if (rep.code < 200 || rep.code > 599 || rep.lines.empty() ||
                rep.lines.size() > smtp_reply_max_lines)
                std::abort();
            std::string s = std::to_string(rep.code);
            for (const std::string& l : rep.lines) {
                if (l.size() > smtp_reply_max_line) std::abort();
                s += '\n' + l;
            }
            out.push_back(s);
        }
        if (in.empty()) break;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::size_t piece = data[0] % 17 + 1;
    std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
    bool failed_whole, failed_pieces;
    std::vector<std::string> whole = read(in, in.size() + 1, failed_whole);
    std::vector<std::string> pieces = read(in, piece, failed_pieces);
    // A line too long without its end is seen early when cut into pieces;
    // everything read before a failure must agree.
    if (!failed_whole && !failed_pieces && whole != pieces) std::abort();
    std::size_t n = whole.size() < pieces.size() ? whole.size() : pieces.size();
    for (std::size_t i = 0; i < n; ++i)
        if (whole[i] != pieces[i]) std::abort();
    return 0;
}
