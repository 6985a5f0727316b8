/*
 * Checks that SmtpReplyReader turns received bytes into whole SMTP replies. read_all feeds the
 * input in pieces, asks for replies after each piece until the reader wants more or reports an
 * error, and flattens each reply into one string. The tests compare those strings and the error
 * flag with the expected ones.
 */
#include "msgs/send/smtp_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ReplyCase {
    const char* name;
    std::string input;
    std::vector<std::string> replies;  // "code|line|line" for each complete reply
    bool error;                        // the input ends in a protocol error
};

// With piece = input.size() + 1 one round feeds everything: for 8 bytes, i goes from 0 to 9 and
// the loop ends. With piece 1 the same input takes nine rounds, the last feeding nothing. A piece
// of 0 would never end.
std::vector<std::string> read_all(const std::string& input, std::size_t piece, bool& error) {
    SmtpReplyReader r;
    std::vector<std::string> out;
    error = false;
    for (std::size_t i = 0; i <= input.size() && !error; i += piece) {
        if (i < input.size()) r.feed(std::string_view(input).substr(i, piece));
        SmtpReply rep;
        // One feed can complete several replies, so next is called until it asks for more.
        for (;;) {
            SmtpReadStatus st = r.next(rep);
            if (st == SmtpReadStatus::more) break;
            if (st == SmtpReadStatus::error) {
                error = true;
                break;
            }
            std::string s = std::to_string(rep.code);
            for (const std::string& l : rep.lines) s += "|" + l;
            out.push_back(s);
        }
    }
    return out;
}

TEST(SmtpReplyReader, ClassifiesEveryLine) {
    const ReplyCase cases[] = {
        {"single", "250 ok\r\n", {"250|ok"}, false},
        {"greeting_of_two_lines", "220-first\r\n220 second\r\n", {"220|first|second"}, false},
        {"continuation_is_not_the_next_reply",
         "250-peer\r\n250 SIZE\r\n250 ok\r\n",
         {"250|peer|SIZE", "250|ok"},
         false},
        {"bare_code", "354\r\n", {"354|"}, false},
        {"lf_only", "221 bye\n", {"221|bye"}, false},
        {"incomplete_waits", "250-a\r\n250 b", {}, false},
        {"garbage", "hello there\r\n", {}, true},
        {"code_without_separator", "250ok\r\n", {}, true},
        {"no_such_class", "150 maybe\r\n", {}, true},
        {"codes_differ", "250-a\r\n550 b\r\n", {}, true},
        {"long_line", "250 " + std::string(smtp_reply_max_line + 10, 'x') + "\r\n", {}, true},
        {"long_line_without_end", "250 " + std::string(smtp_reply_max_line + 10, 'x'), {}, true},
        {"replies_then_garbage", "250 ok\r\nxyz\r\n", {"250|ok"}, true},
    };
    for (const ReplyCase& c : cases) {
        // Whole and byte by byte: a reply split anywhere reads the same.
        for (std::size_t piece : {c.input.size() + 1, std::size_t{1}}) {
            bool error;
            EXPECT_EQ(read_all(c.input, piece, error), c.replies) << c.name << " piece " << piece;
            EXPECT_EQ(error, c.error) << c.name << " piece " << piece;
        }
    }
}

TEST(SmtpReplyReader, ReplyWithTooManyLinesIsAnError) {
    std::string in;
    // One continuation line above the limit and no closing "250 " line, so the error has to come
    // from the count.
    for (std::size_t i = 0; i <= smtp_reply_max_lines; ++i) in += "250-x\r\n";
    bool error;
    EXPECT_TRUE(read_all(in, in.size() + 1, error).empty());
    EXPECT_TRUE(error);
}

}  // namespace
