// Expands arbitrary folder-status formats (the prompt, folder_title and
// $(format) texts a user or a sourced file sets) for a folder of a few
// messages.  Whatever the text, the expansion ends, and without variable
// references its length stays within a fixed multiple of the format's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "msgs/folder/folder_prompt.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static msg_folder folder = [] {
        msg_folder f;
        f.mf_name = "/mail/sub/box";
        f.mf_flags = MF_IN_USE | MF_READONLY;
        f.mf_msgs.resize(4);
        for (int i = 0; i < 3; ++i) f.mf_msgs[static_cast<size_t>(i)].m_flags = i == 1 ? UNREAD : OLD;
        f.mf_group.msg_cnt = 3;
        f.mf_group.mg_current = 1;
        return f;
    }();
    const std::string_view format(reinterpret_cast<const char*>(data), size);
    const std::string out = format_folder_prompt(folder, format);
    // A date run or a name is the longest a single item gives.
    if (format.find('$') == std::string_view::npos && out.size() > 64 * (size + 1)) std::abort();
    return 0;
}
