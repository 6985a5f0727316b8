// Reads arbitrary bytes as the tomb of deleted messages: every line through
// the line reader, then the whole file through the look-ups and the
// expiry.  Checked: a line read as a ghost is written back as the same
// ghost; every ghost of a good line is found by a look-up; the expiry
// writes only good lines, each digest once, none older than the age, and
// none of the ghosts it had to keep is lost.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "fuzz_scratch.h"
#include "fuzz_engine.h"
#include "general/engine_record.h"
#include "general/except.h"
#include "syncstore/tomb.h"

namespace {

std::string tomb_path;

std::string read_file(const std::string& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    tomb_path = fuzz_scratch::start("ov-tomb-fuzz") + "/tomb";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    constexpr std::int64_t now = 2'000'000'000;
    constexpr std::int64_t age = std::int64_t{7} * 86400;

    // The newest time of each digest of a good line, as the reader must see it.
    std::map<msg_digest, std::int64_t> want;
    for (std::size_t at = 0; at <= input.size();) {
        std::size_t nl = input.find('\n', at);
        if (nl == std::string_view::npos) nl = input.size();
        std::string_view line = input.substr(at, nl - at);
        if (std::optional<GhostRecord> g = ghost_ParseLine(line)) {
            std::optional<GhostRecord> back = ghost_ParseLine(ghost_FormatLine(*g).substr(0, ghost_FormatLine(*g).size() - 1));
            if (!back || back->digest != g->digest || back->buried != g->buried) __builtin_trap();
            auto [it, added] = want.try_emplace(g->digest, g->buried);
            if (!added && g->buried > it->second) it->second = g->buried;
        }
        at = nl + 1;
    }

    // A fresh engine: the ghost table holds this input's ghosts only.
    ov_state_reset();
    fuzz_engine::start();
    if (FILE* f = std::fopen(tomb_path.c_str(), "wb")) {
        std::fwrite(input.data(), 1, input.size(), f);
        std::fclose(f);
    } else {
        std::abort();
    }
    ghost_OpenTomb(tomb_path);
    for (const auto& [digest, buried] : want)
        if (!ghostp(digest)) __builtin_trap();
    try {
        ghost_Expire(age, static_cast<std::time_t>(now));
    } catch (const except_error&) {
        std::abort();  // the directory is ours: the expiry must go through
    }
    const std::string out = read_file(tomb_path);
    std::map<msg_digest, std::int64_t> kept;
    for (std::size_t at = 0; at < out.size();) {
        std::size_t nl = out.find('\n', at);
        if (nl == std::string::npos) __builtin_trap();  // every line ends
        std::optional<GhostRecord> g = ghost_ParseLine(std::string_view(out).substr(at, nl - at));
        if (!g || !kept.emplace(g->digest, g->buried).second) __builtin_trap();
        const std::int64_t old = g->buried >= now ? 0 : now - g->buried;
        if (old >= age) __builtin_trap();
        at = nl + 1;
    }
    for (const auto& [digest, buried] : want) {
        const std::int64_t old = buried >= now ? 0 : now - buried;
        auto it = kept.find(digest);
        if ((old < age) != (it != kept.end())) __builtin_trap();
        if (it != kept.end() && it->second != buried) __builtin_trap();
    }
    return 0;
}
