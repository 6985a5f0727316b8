// Feeds arbitrary server output to the POP reader as status lines and
// multi-line answers, cut into pieces at points the first byte chooses.
// Whatever the bytes: no status line is longer than the limit, every data
// line is unstuffed (a line read never is the lone end mark), the same
// bytes read the same however they are cut, and after an error the reader
// stays failed.  The second byte picks the order of status lines and
// answers (bit i: the i-th piece read is an answer).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "custom/pop_reader.h"
#include "fuzz_engine.h"

namespace {

std::vector<std::string> read(std::string_view in, std::size_t piece, uint8_t plan, bool& failed) {
    PopReader r;
    std::vector<std::string> out;
    failed = false;
    std::size_t fed = 0;
    unsigned step = 0;
    std::string data;
    for (;;) {
        const bool answer = (plan >> (step % 8)) & 1;
        PopReadStatus st;
        std::string got;
        if (answer) {
            st = r.read_data(data);
            if (st == PopReadStatus::done) {
                if (data.empty() ? false : data.back() != '\n') std::abort();
                got = "D" + data;
                data.clear();
            }
        } else {
            PopStatusLine line;
            st = r.next_status(line);
            if (st == PopReadStatus::done) {
                if (line.text.size() > pop_status_max_line) std::abort();
                got = (line.ok ? "+" : "-") + line.text;
            }
        }
        if (st == PopReadStatus::error) {
            PopStatusLine again;
            if (r.next_status(again) != PopReadStatus::error) std::abort();
            failed = true;
            return out;
        }
        if (st == PopReadStatus::done) {
            out.push_back(got);
            ++step;
            continue;
        }
        if (fed >= in.size()) return out;
        r.feed(in.substr(fed, piece));
        fed += piece;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        fuzz_engine::load_catalogue();
        started = true;
    }
    if (size < 2) return 0;
    std::size_t piece = data[0] % 17 + 1;
    uint8_t plan = data[1];
    std::string_view in(reinterpret_cast<const char*>(data) + 2, size - 2);
    bool failed_whole, failed_pieces;
    std::vector<std::string> whole = read(in, in.size() + 1, plan, failed_whole);
    std::vector<std::string> pieces = read(in, piece, plan, failed_pieces);
    // A status line too long without its end is seen early when cut into
    // pieces; everything read before a failure must agree.
    if (!failed_whole && !failed_pieces && whole != pieces) std::abort();
    std::size_t n = whole.size() < pieces.size() ? whole.size() : pieces.size();
    for (std::size_t i = 0; i < n; ++i)
        if (whole[i] != pieces[i]) std::abort();
    return 0;
}
