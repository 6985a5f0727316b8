// Runs the uudecode command over a message whose body is arbitrary bytes,
// with a "begin" line in front (its mode and name the input's first line),
// into a directory of its own two levels below the scratch directory.
// Whatever the body, every file the command writes is a plain file directly
// in that directory, under a base name (no "/", not hidden, no control
// byte), and nothing is written anywhere else: the whole scratch tree is
// walked, so a name that climbs one or two levels shows.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz_folder.h"
#include "msgs/cmds/uudecode_cmd.h"
#include "msgs/folder/msg_group.h"
#include "shell/var_assign.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_folder::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string body = "begin ";
    body.append(input);
    std::string file = "From a@b Mon Jan  1 09:00:00 2024\nSubject: files\n\n";
    for (std::string_view line : fuzz_folder::lines_of(body)) {
        if (line.starts_with("From ")) file += '>';
        file.append(line);
    }
    file += "\n";
    const std::string box = fuzz_folder::path("box");
    const std::string out = fuzz_folder::path("up/up/out");
    if (!fuzz_folder::write_file(box, file) || mkdir(fuzz_folder::path("up").c_str(), 0700) != 0 ||
        mkdir(fuzz_folder::path("up/up").c_str(), 0700) != 0 || mkdir(out.c_str(), 0700) != 0)
        std::abort();
    if (set_var("detach_dir", "=", out) != 0) std::abort();
    msg_folder* f = open_folder_path(box, true, nullptr);
    if (!f || f->mf_group.msg_cnt != 1) std::abort();
    f->mf_group.mg_current = 0;
    strvec argv{"uudecode"};
    msg_group g;
    if (!msg_group_init(g, 1)) std::abort();
    (void)ov_uudecode(static_cast<int>(argv.size()), argv, &g);

    namespace fs = std::filesystem;
    const fs::path top = fuzz_folder::scratch();
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path rel = it->path().lexically_relative(top);
        const std::string first = rel.begin()->string();
        // The engine's private temporary directory holds the folder's copy.
        if (first.starts_with("orvex-")) {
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
    fuzz_folder::finish();
    return 0;
}
