// Viewer definitions read from mailcap files and desktop entries, and the
// argument vectors made from them for a file a sender named.
//
// Input: a first byte (even: a mailcap line; odd: a desktop entry), then
// the text.
//
// Checked: a viewer read from either has a program word without a file
// code, and every "%" of its words is one of "%s" and "%%"; a mailcap
// viewer names the file somewhere; the argument vector for a hostile path
// has one argument per word, and a word that is only the file's code is the
// path alone, made "./-..." so that it reads as no option.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wingui/windows/viewer.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool codes_ok(const std::string& w, bool& has_file) {
    for (size_t i = 0; i < w.size(); ++i) {
        if (w[i] != '%') continue;
        if (i + 1 >= w.size() || (w[i + 1] != 's' && w[i + 1] != '%')) return false;
        has_file = has_file || w[i + 1] == 's';
        ++i;
    }
    return true;
}

void check_viewer(const ViewerCommand& v, bool needs_file) {
    check(!v.words.empty());
    check(v.words.front().find('%') == std::string::npos);
    bool has_file = false;
    for (const std::string& w : v.words) check(codes_ok(w, has_file));
    check(has_file || !needs_file);
    const std::string path = "-rf ; $(x) \x1b[0m";
    const std::vector<std::string> argv = viewer_argv(v, path);
    check(argv.size() == v.words.size());
    check(argv.front() == v.words.front());
    for (size_t i = 0; i < argv.size(); ++i)
        if (v.words[i] == "%s") check(argv[i] == "./" + path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        if (const std::optional<MailcapEntry> e = parse_mailcap_entry(text)) check_viewer(e->view, true);
    } else if (const std::optional<ViewerCommand> v = desktop_entry_viewer(text)) {
        check_viewer(*v, true);
    }
    return 0;
}
