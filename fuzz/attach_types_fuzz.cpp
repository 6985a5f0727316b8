// Feeds arbitrary bytes as an attachment types file: it is read, listed,
// saved and read back, saved again and read back again: the two readings of
// saved files must list the same (what a save leaves out, it leaves out
// the first time).  Lookups of every name read go through the fallbacks.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_scratch.h"
#include "fuzz_engine.h"
#include "msgs/mime/attach_types.h"
#include "msgs/mime/part_class.h"
#include "shell/init.h"

namespace {

std::string listing() {
    return attach_types_listing(ATTACH_TYPE, false, false) +
           attach_types_listing(ATTACH_CODE, false, false) + attach_pairs_listing(false, false) +
           attach_pairs_listing(true, false) + attach_types().search_path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = (fuzz_engine::start(), true);
    (void)started;
    static const std::string dir = fuzz_scratch::start("attach-types-fuzz");
    const std::string in = dir + "/in.typ";
    const std::string saved = dir + "/saved.typ";
    if (FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    init_state().library_dir = dir;
    init_state().attach_types_path = in;
    reload_attach_types();
    const std::string first = listing();
    for (const attach_type_entry& e : attach_types().types)
        (void)lookup_attach_type(ATTACH_TYPE, nullptr, "x-ov-" + e.name);
    (void)offered_type_names();
    (void)offered_encoding_names();
    auto save_and_read = [&](const std::string& file) {
        ::unlink(file.c_str());
        if (save_attach_types(file) != 1) __builtin_trap();
        init_state().attach_types_path = file;
        reload_attach_types();
        return listing();
    };
    const std::string second = save_and_read(saved);
    const std::string third = save_and_read(saved + "2");
    if (second != third) {
        std::fprintf(stderr, "SECOND\n%s\nTHIRD\n%s\n", second.c_str(), third.c_str());
        __builtin_trap();
    }
    (void)first;
    return 0;
}
