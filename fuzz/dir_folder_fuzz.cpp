// Loads a directory folder made of arbitrary files.  The input is a list of
// entries divided by the two bytes FF FE, each a name, a NUL and the file's
// contents; names are cut at "/" (the directory holds plain files only).
// Whatever the names and the contents, the folder holds one message for
// each number that names of message files (one digit 1 to 9, or 1 to 9 first
// and a digit last) read as, in the order of the numbers, and each
// message is a separator line of the loader's making followed by exactly
// the bytes of its file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "fuzz_folder.h"
#include "msgs/folder/folder_rec.h"

namespace {

// A message file's name: one digit 1 to 9, or 1 to 9 first and a digit last.
bool message_name(std::string_view name) {
    if (name.empty() || name[0] < '1' || name[0] > '9') return false;
    return name.size() == 1 || (name.back() >= '0' && name.back() <= '9');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_folder::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string dir = fuzz_folder::path("dir");
    if (mkdir(dir.c_str(), 0700) != 0) std::abort();
    // The contents of the message files by number (a name such as "1x0"
    // reads as the number of "1"); files of other names are written too.
    std::map<long long, std::vector<std::string>> expect;
    bool any = false;
    for (size_t pos = 0, n = 0; pos <= input.size() && n < 32; ++n) {
        const size_t cut = std::min(input.find("\xff\xfe", pos), input.size());
        const std::string_view entry = input.substr(pos, cut - pos);
        pos = cut + 2;
        const size_t nul = entry.find('\0');
        if (nul == std::string_view::npos) continue;
        std::string name(entry.substr(0, std::min(nul, entry.find('/'))));
        if (name.empty() || name == "." || name == ".." || name.size() > 200) continue;
        const std::string_view body = entry.substr(nul + 1);
        struct stat st {};
        if (lstat((dir + "/" + name).c_str(), &st) == 0) continue;
        if (!fuzz_folder::write_file(dir + "/" + name, body)) continue;
        any = true;
        if (message_name(name)) expect[std::strtoll(name.c_str(), nullptr, 10)].emplace_back(body);
    }
    msg_folder* f = any ? open_folder_path(dir, false, nullptr) : nullptr;
    if (f) {
        // One message for each number, from one of the files of that
        // number (the first in the order of their first characters).
        if (f->mf_group.msg_cnt != static_cast<int>(expect.size())) std::abort();
        int i = 0;
        for (const auto& [number, bodies] : expect) {
            (void)number;
            const std::string got = fuzz_folder::message_bytes(*f, i++);
            const size_t nl = got.find('\n');
            if (!got.starts_with("From ") || nl == std::string::npos) std::abort();
            const std::string_view body = std::string_view(got).substr(nl + 1);
            bool found = false;
            for (const std::string& b : bodies) found = found || b == body;
            if (!found) std::abort();
        }
    } else if (!expect.empty()) {
        std::abort();
    }
    fuzz_folder::finish();
    return 0;
}
