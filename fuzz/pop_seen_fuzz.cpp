// Feeds arbitrary bytes to the record of fetched messages and to the note
// of a cut append, then settles the note over a small in-box.  Whatever the
// bytes: every id read is a valid one, settling only ever cuts the in-box
// back (what stays is the start of what was there), and the note is gone
// afterwards.
//
// The first byte splits the rest into the record and the note's lines; the
// second chooses where the noted append starts.  The note's first line is
// made for the in-box itself, so that the lines after it are read.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz_scratch.h"
#include "custom/pop_seen.h"
#include "fuzz_engine.h"

namespace {

std::string dir;

void write(const std::string& path, std::string_view bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string read(const std::string& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (dir.empty()) {
        fuzz_engine::start();
        dir = fuzz_scratch::start("pop-seen-fuzz");
        setenv("ORVEX_WINDIR", dir.c_str(), 1);
    }
    if (size < 2) return 0;
    std::string_view in(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t split = in.empty() ? 0 : data[0] % (in.size() + 1);
    SeenRecord record;
    record.path = seen_record_path("fuzz.example", 110, "user");
    std::string box = dir + "/inbox";
    const std::string before =
        "From a Tue Dec 29 09:00:00 2026\nfirst\n\nFrom b Tue Dec 29 09:00:01 2026\nsecond\n";
    write(box, before);
    (void)seen_save(record);
    write(record.path, in.substr(0, split));
    MailValue<SeenRecord> loaded = seen_load(record.path);
    if (loaded.ok()) {
        for (const std::string& uid : loaded->uids) {
            if (uid.empty() || uid.size() > 70) std::abort();
            for (char c : uid)
                if (c < 0x21 || c > 0x7e) std::abort();
        }
        record = std::move(loaded.value());
    }
    struct stat st {};
    if (::stat(box.c_str(), &st) != 0) std::abort();
    const std::string note = "append " + std::to_string(data[1] % (before.size() + 1)) + " " +
                             std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + "\n" +
                             std::string(in.substr(split));
    write(record.path + ".pending", note);
    (void)seen_settle(record, box);
    const std::string after = read(box);
    if (after.size() > before.size() || before.compare(0, after.size(), after) != 0) std::abort();
    if (::stat((record.path + ".pending").c_str(), &st) == 0) std::abort();
    return 0;
}
