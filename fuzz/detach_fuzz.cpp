// Detaches every part of a MIME message whose part names and contents are
// arbitrary bytes, into a detach directory two levels below the scratch
// directory.  The input is a list of parts divided by the two bytes FF FE,
// each a name, a NUL and the part's contents; the name stands in both the
// "name" parameter and the "filename" of the part's headers as it is.
// Whatever the names, every file written is a plain file directly in the
// detach directory under a base name (no "/", not hidden, no control byte),
// and nothing is written anywhere else in the scratch tree.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz_folder.h"
#include "msgs/cmds/detach.h"
#include "shell/var_assign.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_folder::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string file =
        "From a@b Mon Jan  1 09:00:00 2024\nSubject: parts\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"=-b-=\"\n\n";
    int parts = 0;
    for (size_t pos = 0; pos <= input.size() && parts < 8;) {
        const size_t cut = std::min(input.find("\xff\xfe", pos), input.size());
        const std::string_view entry = input.substr(pos, cut - pos);
        pos = cut + 2;
        const size_t nul = entry.find('\0');
        if (nul == std::string_view::npos) continue;
        const std::string_view name = entry.substr(0, nul);
        file += "--=-b-=\nContent-Type: application/octet-stream; name=\"";
        file.append(name);
        file += "\"\nContent-Disposition: attachment; filename=\"";
        file.append(name);
        file += "\"\n\n";
        for (std::string_view line : fuzz_folder::lines_of(entry.substr(nul + 1))) {
            if (line.starts_with("From ")) file += '>';
            file.append(line);
        }
        file += "\n";
        ++parts;
    }
    if (parts == 0) return 0;
    file += "--=-b-=--\n";
    const std::string box = fuzz_folder::path("box");
    const std::string out = fuzz_folder::path("up/up/out");
    if (!fuzz_folder::write_file(box, file) || mkdir(fuzz_folder::path("up").c_str(), 0700) != 0 ||
        mkdir(fuzz_folder::path("up/up").c_str(), 0700) != 0 || mkdir(out.c_str(), 0700) != 0)
        std::abort();
    if (set_var("detach_dir", "=", out) != 0) std::abort();
    clear_detach_dir();
    msg_folder* f = open_folder_path(box, true, nullptr);
    if (!f || f->mf_group.msg_cnt != 1) std::abort();
    f->mf_group.mg_current = 0;
    (void)detach_part(0, 1, "", "", "none", "", DETACH_ALL | DETACH_KEEP | DETACH_FORCE);

    namespace fs = std::filesystem;
    const fs::path top = fuzz_folder::scratch();
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path rel = it->path().lexically_relative(top);
        // The engine's private temporary directory holds the folder's copy.
        if (rel.begin()->string().starts_with("orvex-")) {
            it.disable_recursion_pending();
            continue;
        }
        if (rel == "box" || rel == "up" || rel == "up/up" || rel == "up/up/out") continue;
        if (rel.parent_path() != "up/up/out") std::abort();  // written outside the directory
        const std::string name = rel.filename();
        if (!it->is_regular_file() || it->is_symlink() || name.front() == '.') std::abort();
        for (char c : name)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
    }
    clear_detach_dir();
    fuzz_folder::finish();
    return 0;
}
