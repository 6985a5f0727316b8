// Reads arbitrary lines as the body of a user function, as "function f() {"
// reads it from a script, then reads the definition saveopts writes of it
// (function_source) back the same way.  Whatever the lines, the count of
// lines read is the lines up to the terminator, and the function read back
// has the same body as the one written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "general/engine_record.h"
#include "shell/functions.h"

namespace {

// A line source over `lines` from `at`.
LineSource source(const strvec& lines, size_t& at) {
    return [&lines, &at]() -> std::optional<std::string> {
        if (at >= lines.size()) return std::nullopt;
        return lines[at++];
    };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    strvec lines;
    for (size_t pos = 0; pos <= in.size() && lines.size() < 200;) {
        const size_t nl = std::min(in.find('\n', pos), in.size());
        lines.emplace_back(in.substr(pos, nl - pos));
        pos = nl + 1;
    }
    (void)remove_function("f");
    (void)remove_function("g");
    size_t at = 0;
    int count = 0;
    if (load_functions("f", "}", "fuzz", source(lines, at), count) != 0) return 0;
    if (count < 0 || static_cast<size_t>(count) != at) std::abort();
    const std::shared_ptr<const UserFunction> f = find_function("f");
    if (!f) std::abort();

    strvec text = function_source(*f);
    if (text.empty()) std::abort();
    text.erase(text.begin());  // "function f() {", which the reader of a script takes
    size_t again_at = 0;
    int again_count = 0;
    if (load_functions("g", "}", "fuzz", source(text, again_at), again_count) != 0) std::abort();
    const std::shared_ptr<const UserFunction> g = find_function("g");
    if (!g || g->body != f->body) std::abort();
    if (again_at != text.size()) std::abort();  // the whole definition, to its "}"
    return 0;
}
