// Runs arbitrary words through the status commands over a folder of
// fabricated records.  The first byte gives the number of messages (1 to
// 16), the second picks the command (delete, undelete, preserve,
// unpreserve, mark, unmark, priority); the rest, split at blanks, are its
// words.  Whatever the words, the current message stays within the folder,
// the commands touch only the status bits they own, and every priority
// name holds only the characters a name may have and begins with no
// lower-case letter.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "general/strvec.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_group.h"
#include "msgs/cmds/status_cmds.h"

namespace {

using Handler = int (*)(int, strvec&, msg_group*);

struct Command {
    const char* name;
    Handler handler;
};

const Command commands[] = {
    {"delete", ov_delete},       {"undelete", ov_undelete}, {"preserve", ov_preserve},
    {"unpreserve", ov_preserve}, {"mark", ov_mark},         {"unmark", ov_mark},
    {"priority", ov_priority},
};

// The bits the status commands may change.
constexpr uint32_t owned = ARRIVED | DELETED | PRESERVED | UPDATE;

bool name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int count = 1 + data[0] % 16;
    const Command& cmd = commands[data[1] % (sizeof commands / sizeof commands[0])];
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);

    FolderState& fs = folder_state();
    msg_folder& f = fs.spool_folder;
    f.mf_flags = MF_IN_USE;
    f.mf_msgs.clear();
    f.mf_msgs.resize(static_cast<size_t>(count) + 1);
    for (int i = 0; i < count; ++i)
        f.mf_msgs[static_cast<size_t>(i)].m_flags =
            (i & 1 ? UNREAD : OLD) | (i % 3 == 0 ? DELETED : 0u);
    f.mf_group.msg_cnt = count;
    f.mf_group.mg_current = 0;
    fs.current_folder = &f;

    strvec argv{cmd.name};
    for (size_t pos = 0; pos < text.size();) {
        const size_t end = std::min(text.find(' ', pos), text.size());
        if (end > pos) argv.emplace_back(text.substr(pos, end - pos));
        pos = end + 1;
        if (argv.size() > 64) break;
    }
    msg_group g;
    if (!msg_group_init(g, count)) __builtin_trap();
    (void)cmd.handler(static_cast<int>(argv.size()), argv, &g);

    if (f.mf_group.mg_current < 0 || f.mf_group.mg_current >= count) __builtin_trap();
    for (int i = 0; i < count; ++i) {
        const uint32_t was = (i & 1 ? UNREAD : OLD) | (i % 3 == 0 ? DELETED : 0u);
        if ((f.mf_msgs[static_cast<size_t>(i)].m_flags & ~owned) != (was & ~owned))
            __builtin_trap();
    }
    for (const std::string& name : priority_names().names) {
        for (char c : name)
            if (!name_char(c)) __builtin_trap();
        if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') __builtin_trap();
    }
    return 0;
}
