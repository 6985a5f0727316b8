// Expands arbitrary names with arbitrary values of the variables the
// prefixes read.  The input is up to three values (home, folder, mbox)
// ended by NUL bytes, then the name.  Whatever the bytes, the expansion
// ends, "=" gives the rest as written, and an absolute form is a clean
// path: one "/" between components, no "." or "..".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "compat/pathname.h"
#include "fuzz_engine.h"
#include "shell/option_list.h"
#include "shell/paths.h"
#include "shell/var_assign.h"

namespace {

constexpr const char* variables[] = {"home", "folder", "mbox"};

bool clean_absolute(const std::string& p) {
    if (p.empty() || p[0] != '/') return false;
    if (p == "/") return true;
    if (p.back() == '/') return false;
    return p.find("//") == std::string::npos && p.find("/./") == std::string::npos &&
           p.find("/../") == std::string::npos && !p.ends_with("/.") && !p.ends_with("/..");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const char* name : variables) {
        const size_t nul = input.find('\0');
        if (nul == std::string_view::npos) {
            (void)unset_var(OptionListId::set_options, name);
            continue;
        }
        (void)set_var(name, "=", input.substr(0, nul));
        input.remove_prefix(nul + 1);
    }
    std::string error;
    std::optional<std::string> expanded = expand_prefix(input, error);
    if (!input.empty() && input[0] == '=' && expanded != normalize_path(input.substr(1)))
        __builtin_trap();
    (void)expand_path(input, IfMissing::accept);
    if (std::optional<std::string> full = absolute_path(input); full && !clean_absolute(*full))
        __builtin_trap();
    (void)abbrev_path(input);
    return 0;
}
