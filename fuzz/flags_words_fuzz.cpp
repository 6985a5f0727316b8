// Reads arbitrary words as the arguments of flags, hide and unhide against a
// folder of fabricated records.  The first byte picks the command and the
// number of messages; the rest, split at blanks, are the words (backquotes
// are dropped: no command runs).  The bits that say what a message is and
// where it lies never change unless a letter names them, and a refused line
// changes nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "general/strvec.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_flags.h"
#include "msgs/folder/msg_group.h"

namespace {

constexpr uint32_t kept = FOLDER_INDEX | INDEXED | HAD_STATUS | MSG_MUST_STAY | ENTRY_HAS_DATA;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const char* const commands[] = {"flags", "hide", "unhide"};
    const int count = 1 + (data[0] >> 2) % 16;
    strvec argv{commands[data[0] % 3]};
    std::string word;
    for (size_t i = 1; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '`') continue;
        if (c == ' ') {
            if (!word.empty()) argv.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) argv.push_back(word);

    FolderState& fs = folder_state();
    msg_folder& f = fs.spool_folder;
    f.mf_flags = MF_IN_USE;
    f.mf_msgs.clear();
    f.mf_msgs.resize(static_cast<size_t>(count) + 1);
    for (int i = 0; i < count; ++i)
        f.mf_msgs[static_cast<size_t>(i)].m_flags = kept | (i % 2 ? OLD : UNREAD);
    f.mf_group.msg_cnt = count;
    f.mf_group.mg_current = 0;
    fs.current_folder = &f;

    msg_group g;
    if (!msg_group_init(g, count)) __builtin_trap();
    const int r = ov_flags(static_cast<int>(argv.size()), argv, &g);
    for (int i = 0; i < count; ++i) {
        const uint32_t flags = f.mf_msgs[static_cast<size_t>(i)].m_flags;
        if ((flags & kept) != kept) __builtin_trap();
        if (r < 0 && flags != (kept | (i % 2 ? OLD : UNREAD))) __builtin_trap();
    }
    return 0;
}
