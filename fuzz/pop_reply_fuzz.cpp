// Feeds arbitrary server output to the POP reader as status lines and
// multi-line answers, cut into chunks at points the first byte chooses.
// Whatever the bytes: no status line is longer than the limit, the same
// bytes read the same however they are cut, after an error the reader
// stays failed, and what is read agrees with an independent reading of the
// lines (LF ends a line, a CR before it goes): a status line's "+OK" or
// "-ERR", and an answer's lines up to the lone ".", each with the stuffed
// dot of a line beginning "." removed and ended by LF.  The second byte picks the order of status lines and
// answers (bit i: the i-th chunk read is an answer).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "custom/pop_reader.h"
#include "fuzz_engine.h"

namespace {

std::vector<std::string> read(std::string_view in, std::size_t chunk, uint8_t plan, bool& failed) {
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
        r.feed(in.substr(fed, chunk));
        fed += chunk;
    }
}

// The independent reading of the lines as the plan takes them, up to the
// first status line it cannot judge (no "+OK" or "-ERR" alone or before a
// blank, or near the length limit: `open` is then set) or the end of the complete lines.
std::vector<std::string> model(std::string_view in, uint8_t plan, bool& open) {
    std::vector<std::string> lines;
    for (std::size_t pos = 0;;) {
        const std::size_t nl = in.find('\n', pos);
        if (nl == std::string_view::npos) break;
        std::string_view line = in.substr(pos, nl - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        pos = nl + 1;
    }
    std::vector<std::string> out;
    open = false;
    std::size_t i = 0;
    for (unsigned step = 0;; ++step) {
        if ((plan >> (step % 8)) & 1) {
            std::string data;
            bool ended = false;
            while (i < lines.size()) {
                std::string_view l = lines[i++];
                if (l == ".") {
                    ended = true;
                    break;
                }
                if (l.starts_with('.')) l.remove_prefix(1);
                data.append(l);
                data += '\n';
            }
            if (!ended) return out;
            out.push_back("D" + data);
        } else {
            if (i >= lines.size()) return out;
            const std::string& l = lines[i++];
            const std::size_t mark = l.starts_with("+OK") ? 3 : l.starts_with("-ERR") ? 4 : 0;
            if (l.size() + 2 >= pop_status_max_line - 8 || mark == 0 ||
                (l.size() > mark && l[mark] != ' ')) {
                open = true;
                return out;
            }
            out.push_back(l.substr(0, 1));
        }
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
    std::size_t chunk = data[0] % 17 + 1;
    uint8_t plan = data[1];
    std::string_view in(reinterpret_cast<const char*>(data) + 2, size - 2);
    bool failed_whole, failed_chunks;
    std::vector<std::string> whole = read(in, in.size() + 1, plan, failed_whole);
    std::vector<std::string> chunks = read(in, chunk, plan, failed_chunks);
    // A status line too long without its end is seen early when cut into
    // chunks; everything read before a failure must agree.
    if (!failed_whole && !failed_chunks && whole != chunks) std::abort();
    std::size_t n = whole.size() < chunks.size() ? whole.size() : chunks.size();
    for (std::size_t i = 0; i < n; ++i)
        if (whole[i] != chunks[i]) std::abort();
    bool open = false;
    const std::vector<std::string> expect = model(in, plan, open);
    n = whole.size() < expect.size() ? whole.size() : expect.size();
    for (std::size_t i = 0; i < n; ++i) {
        const bool same = expect[i][0] == 'D' ? whole[i] == expect[i] : whole[i][0] == expect[i][0];
        if (!same) std::abort();
    }
    if (!failed_whole && !open && whole.size() != expect.size()) std::abort();
    if (failed_whole && !open && whole.size() < expect.size()) std::abort();
    return 0;
}
