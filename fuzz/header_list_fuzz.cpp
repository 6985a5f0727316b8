// Reads arbitrary bytes as the header block of an edit file, as the
// composition reads it back after the editor.  Whatever the bytes, the
// stream reader and the text reader read the same headers to the same
// place; the raw writer's text of those headers (as an edit file gets it)
// reads back as the same headers (but for a blank after the colon and a
// carriage return before a line end inside a value); and the text the sending writer makes of
// any header is whole header lines: it ends with its line end, and every
// line after its first continues it (begins with a blank or tab), so no
// value adds a header or ends the block.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "msgs/compose/header_list.h"

namespace {

// The value without the carriage returns before its line ends (a reader
// of CR LF takes one of them as part of the line end).
std::string without_cr(std::string v) {
    for (size_t at; (at = v.find("\r\n")) != std::string::npos;) v.erase(at, 1);
    return v;
}

// With `written`, `b` was read from the raw writer's text of `a`: a value
// may have the blank in front that the writer puts after the colon of a
// value that begins with none, and the carriage returns before its line
// ends may differ in number.
bool same(const HeaderList& a, const HeaderList& b, bool written = false) {
    if (a.size() != b.size()) return false;
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
        if (!written) {
            if (x->name != y->name || x->value != y->value) return false;
            continue;
        }
        const bool blank = !x->value.empty() && (x->value[0] == ' ' || x->value[0] == '\t');
        const std::string want = !blank && !x->value.empty() ? " " + x->value : x->value;
        if (x->name != y->name || without_cr(y->value) != without_cr(want)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    HeaderList list;
    const size_t end = read_headers_text(list, text);
    if (end > text.size()) std::abort();

    std::string copy(text);
    if (FILE* fp = fmemopen(copy.data(), copy.size(), "r")) {
        HeaderList streamed;
        const int64_t at = read_headers(streamed, fp);
        std::fclose(fp);
        if (!same(list, streamed)) std::abort();
        if (at != static_cast<int64_t>(end)) std::abort();
    }

    std::string raw;
    HeaderList written;
    for (const HeaderNode& n : list) {
        const std::string sent = header_text(n, false);
        if (!sent.empty()) {
            if (!sent.ends_with('\n')) std::abort();
            for (size_t nl = sent.find('\n'); nl + 1 < sent.size(); nl = sent.find('\n', nl + 1))
                if (sent[nl + 1] != ' ' && sent[nl + 1] != '\t') std::abort();
        }
        const std::string r = header_text(n, true);
        if (r.empty()) continue;
        raw += r;
        written.push_back(n);
    }
    raw += '\n';
    HeaderList again;
    (void)read_headers_text(again, raw);
    if (!same(written, again, true)) std::abort();
    return 0;
}
