// Copies an arbitrary template file into the template directory under an
// arbitrary name, twice.  Input: the name, a NUL byte, the file's bytes.
// Checked: a name that is no plain file name is refused; a copy holds the
// file's bytes exactly and lies in the template directory; a second copy
// never overwrites the first.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz_scratch.h"
#include "fuzz_engine.h"
#include "general/engine_record.h"
#include "shell/cmdline.h"
#include "shell/var_cmds.h"
#include "uisupp/uitempl.h"

namespace {

std::string base;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    base = fuzz_scratch::start("ov-template-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    if (nul == std::string_view::npos || nul > 200) return 0;
    const std::string name(input.substr(0, nul));
    const std::string bytes(input.substr(nul + 1));
    ov_state_reset();
    fuzz_engine::start();
    register_variable_commands();
    const std::string dir = base + "/t";
    (void)::mkdir(dir.c_str(), 0700);
    const std::string source = base + "/source";
    {
        std::ofstream out(source, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    if (cmd_line("set templates=" + dir, nullptr) != 0) std::abort();
    const auto copy = uitempl_copy(source, name);
    const bool plain = !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
    if (copy && !plain) __builtin_trap();
    if (copy) {
        if (*copy != dir + "/" + name || slurp(*copy) != bytes) __builtin_trap();
        {
            std::ofstream out(source, std::ios::binary | std::ios::trunc);
            out << "other";
        }
        const auto again = uitempl_copy(source, name);
        if (!again || slurp(*again) != bytes) __builtin_trap();
        (void)std::remove(copy->c_str());
    }
    return 0;
}
