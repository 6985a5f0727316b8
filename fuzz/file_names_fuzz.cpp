// Makes file names from message text the ways the commands do: the name of
// a uuencoded file's "begin" line (read by the decoder, then made the
// output name), the name save -s/-a gives a subject or an author, the name
// of a target word whose end is message text, a Macintosh wrapper's real
// name and a part's file name as sent.  The first byte picks the way; the
// rest is the text.  Whatever the text, every name is a base name that
// stays in its directory: not empty, not "." or "..", no "/", no control
// byte, not hidden (no leading "."), and short enough for one path
// component of the file system.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "general/strvec.h"
#include "msgs/cmds/save_cmds.h"
#include "msgs/cmds/uudecode_cmd.h"
#include "msgs/encode/uucode.h"
#include "msgs/mime/mac_files.h"
#include "msgs/mime/part_class.h"

namespace {

// A base name no path can climb out of, and one the file system takes.
void check_base_name(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.front() == '.') std::abort();
    if (name.size() > NAME_MAX) std::abort();
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || u < 0x20 || u == 0x7f) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 5) {
        case 0: {
            // The text after "begin 644 " is the line's name.
            uu_decode_state state;
            std::string out;
            (void)uudecode_line("begin 644 " + std::string(text) + "\n", out, state);
            if (state.begun) check_base_name(uu_output_name(state.name));
            // The decoder keeps 99 characters of a name.
            check_base_name(uu_output_name(text.substr(0, 99)));
            break;
        }
        case 1:
            check_base_name(safe_file_name(text));
            break;
        case 2: {
            // The user's own "+" (the folder directory), then message text.
            Word w = data_word("+" + std::string(text));
            w.data_at = 1;
            const std::string name = target_file_name(w);
            if (name.empty() || name[0] != '+') std::abort();
            check_base_name(std::string_view(name).substr(1));
            break;
        }
        case 3: {
            MacFileInfo info;
            info.real_name = std::string(text.substr(0, 63));
            const std::string name = mac_file_name(info);
            if (!name.empty()) check_base_name(name);
            break;
        }
        default: {
            const std::string name = part_file_name(text);
            if (!name.empty()) check_base_name(name);
            break;
        }
    }
    return 0;
}
