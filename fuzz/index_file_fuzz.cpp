// Reads a folder's separate index file whose entries are arbitrary (the
// input's second part, between a head and a trailer of the index writer's
// making, the trailer's size chosen by the first byte) beside an arbitrary
// folder file (the first part; the parts divided by the two bytes FF FE).
// Whatever the bytes, an index that is taken speaks of the folder file as
// it is: its name, its modification time, and a size inside the file; its
// entries lie in order inside that size.  (That the size ends on a
// separator is the load's to check, where it takes the entries.)
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_folder.h"
#include "msgs/folder/folder_index.h"
#include "shell/var_assign.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_folder::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t cut = input.find("\xff\xfe");
    if (cut == std::string_view::npos) return 0;
    const std::string_view box_text = input.substr(0, cut);
    const std::string box = fuzz_folder::path("box");
    const std::string dir = fuzz_folder::path("ix");
    if (!fuzz_folder::write_file(box, box_text) || mkdir(dir.c_str(), 0700) != 0 ||
        set_var("index_dir", "=", dir) != 0)
        std::abort();
    struct stat st {};
    if (stat(box.c_str(), &st) != 0) std::abort();

    msg_folder f;
    f.mf_type = FK_STANDARD;
    f.mf_name = box;
    f.mf_slot = 1;
    const int64_t total = static_cast<int64_t>(box_text.size()) * data[0] / 255;
    const std::string index = index_message_head(f) + std::string(input.substr(cut + 2)) +
                              index_end_text(f, total, st.st_mtim.tv_sec);
    const std::string name = index_file_name(box);
    if (name.empty() || !fuzz_folder::write_file(name, index)) std::abort();

    if (const std::optional<FolderIndex> ix = read_index_file(f)) {
        if (ix->folder_name != box || ix->folder_time != st.st_mtim.tv_sec) std::abort();
        const int64_t end = ix->folder_size;
        if (end < 0 || end > st.st_size) std::abort();
        int64_t last = 0;
        for (const index_entry& e : ix->entries) {
            if (e.record.m_offset < last || e.record.m_offset > end) std::abort();
            last = e.record.m_offset;
        }
    }
    fuzz_folder::finish();
    return 0;
}
