/*
 * Fixed wire bytes are fed to a PopReader in pieces of several sizes, and what it hands out must
 * not depend on where the cuts fall. The caller decides whether a status line or an answer is read
 * next, so read_all is told which status lines have an answer after them. Malformed replies have
 * to end in an error, and a very long line must pass through without piling up in the reader.
 */
#include "custom/pop_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every status line and answer of `wire`, fed in chunks of `chunk` bytes:
// "+text"/"-text" for status lines, "D" and the data for an answer (read
// after each status line when `answers` says so); "E" and the error last.
std::vector<std::string> read_all(const std::string& wire, std::size_t chunk,
                                  const std::vector<bool>& answers) {
    PopReader r;
    std::vector<std::string> out;
    std::size_t fed = 0, step = 0;
    bool in_answer = false;
    // Kept while the reader asks for more, because read_data adds each piece to what is already
    // there.
    std::string data;
    for (;;) {
        PopReadStatus st;
        if (in_answer) {
            st = r.read_data(data);
            if (st == PopReadStatus::done) {
                out.push_back("D" + data);
                data.clear();
                in_answer = false;
                continue;
            }
        } else {
            PopStatusLine line;
            st = r.next_status(line);
            if (st == PopReadStatus::done) {
                out.push_back((line.ok ? "+" : "-") + line.text);
                // A status line beyond the end of `answers` has no answer after it.
                in_answer = step < answers.size() && answers[step];
                ++step;
                continue;
            }
        }
        if (st == PopReadStatus::error) {
            out.push_back("E" + r.error());
            return out;
        }
        // The reader is asked before it is fed, so all it can give from earlier chunks has been
        // taken by now. An unfinished line or answer leaves no entry in the result.
        if (fed >= wire.size()) return out;
        r.feed(wire.substr(fed, chunk));
        fed += chunk;
    }
}

TEST(PopReader, ReadsStatusLinesAndAnswersHoweverTheBytesAreCut) {
    const std::string long_line(100000, 'x');
    // The length is given because the constructor would otherwise stop at the first NUL.
    const std::string nul_line("a\0b\0\0c", 6);
    struct Case {
        const char* name;
        std::string wire;
        std::vector<bool> answers;
        // One leading dot is taken off a data line, so "..." before x reads as two dots and ".x"
        // as "x"; a dot alone ends the answer.
        std::vector<std::string> want;
    } cases[] = {
        {"status lines", "+OK ready <1.2@h>\r\n-ERR no such message\r\n+OK\r\n", {},
         {"+ready <1.2@h>", "-no such message", "+"}},
        {"unstuffing and the end mark",
         "+OK 3 octets\r\n..\r\n...x\r\n.x\r\nplain\r\n.\r\n+OK after\r\n", {true},
         {"+3 octets", "D.\n..x\nx\nplain\n", "+after"}},
        {"an empty answer", "+OK\r\n.\r\n", {true}, {"+", "D"}},
        {"a line far longer than a reply may be", "+OK\r\n" + long_line + "\r\n.\r\n", {true},
         {"+", "D" + long_line + "\n"}},
        {"NUL bytes are kept", "+OK\r\n" + nul_line + "\r\n.\r\n", {true},
         {"+", "D" + nul_line + "\n"}},
        {"a bare LF ends a line, a lone CR stays", "+OK\nA\rB\n.\n", {true},
         {"+", "DA\rB\n"}},
    };
    // Chunks of one byte part each CR from its LF and each dot from what follows; the last size
    // hands over everything at once.
    for (const Case& c : cases)
        for (std::size_t chunk : {std::size_t(1), std::size_t(3), std::size_t(7), c.wire.size()})
            EXPECT_EQ(read_all(c.wire, chunk, c.answers), c.want) << c.name << ", chunks of " << chunk;
}

TEST(PopReader, ProtocolErrorsAreFailuresNotWaits) {
    struct Case {
        const char* name;
        std::string wire;
        std::string error_part;
    } cases[] = {
        {"neither +OK nor -ERR", "* untagged\r\n+OK\r\n", "unexpected reply"},
        {"an indicator run into its text", "+OKAY\r\n", "unexpected reply"},
        {"a status line without end", std::string(2000, 'y'), "longer than"},
        {"a status line too long", "+OK " + std::string(1200, 'z') + "\r\n", "longer than"},
    };
    for (const Case& c : cases) {
        // The 2000 bytes without a line end must fail on their length alone, or a server that
        // never ends its line would keep the caller waiting.
        std::vector<std::string> got = read_all(c.wire, 64, {});
        ASSERT_FALSE(got.empty()) << c.name;
        EXPECT_EQ(got.back().substr(0, 1), "E") << c.name;
        EXPECT_NE(got.back().find(c.error_part), std::string::npos) << c.name << ": " << got.back();
    }
    // The reader stays failed.
    PopReader r;
    // A good status line follows the junk, and the second call must not go on to it.
    r.feed("junk\r\n+OK\r\n");
    PopStatusLine line;
    EXPECT_EQ(r.next_status(line), PopReadStatus::error);
    EXPECT_EQ(r.next_status(line), PopReadStatus::error);
}

}  // namespace

// A line without end is handed on as it comes: the reader holds no more
// than a piece of it, and the line reads whole once it ends.
TEST(PopReader, ALongLineIsHandedOnAsItComes) {
    PopReader r;
    std::string out;
    const std::string chunk(65536, 'x');
    // The first dot is stuffing and must go exactly once, though the line it starts ends only 4 MB
    // later.
    r.feed("..");
    for (int i = 0; i < 64; ++i) {
        r.feed(chunk);
        ASSERT_EQ(r.read_data(out), PopReadStatus::more);
        EXPECT_LT(r.pending(), pop_data_piece);
    }
    // A CR at the end of the input may be text or half of a line end, so the reader has to wait
    // for the next byte.
    r.feed("\r");
    ASSERT_EQ(r.read_data(out), PopReadStatus::more);
    r.feed("\n.\r\n");
    ASSERT_EQ(r.read_data(out), PopReadStatus::done);
    EXPECT_EQ(out, "." + std::string(64 * chunk.size(), 'x') + "\n");
}
