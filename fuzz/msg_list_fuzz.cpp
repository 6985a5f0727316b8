// Parses arbitrary text as a message list against a folder of fabricated
// records.  The first byte gives the number of messages, the second the
// current one (0: none); the rest is the text.  A parse that succeeds with a
// set must succeed as a syntax check at the same place, hold only messages
// of the folder (unless a command gave others), and its text form must read back as the same set; a
// parse that fails must leave the set empty.  "sel n ..." in backquotes produces messages n ....
// The same text marked as text from a message from some point on is never
// read there: the list ends before it, and no command in it runs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_group.h"
#include "msgs/folder/msg_list.h"
#include "shell/cmdtab.h"

namespace {

// The end of a list, or nothing when it failed.
std::optional<size_t> end_of(MailValue<size_t> v) {
    if (!v.ok()) return std::nullopt;
    return v.value();
}
std::optional<size_t> list_end(std::string_view text, msg_group* group) {
    return end_of(str_to_msg_group(text, group));
}
std::optional<size_t> leading_list(msg_group& group, std::string_view text,
                                   size_t data_from = std::string_view::npos) {
    return end_of(parse_msg_list(group, text, data_from));
}

int sel_calls = 0;

int sel(int argc, strvec& argv, msg_group* group) {
    ++sel_calls;
    for (int i = 1; i < argc && group; ++i) {
        int n = 0;
        for (char c : argv[static_cast<size_t>(i)]) {
            if (c < '0' || c > '9' || n > 100000) return -1;
            n = n * 10 + (c - '0');
        }
        (void)msg_group_add(*group, n - 1);
    }
    return 0;
}

const CommandEntry rows[] = {{"sel", sel, 0}};

bool same_members(const msg_group& a, const msg_group& b, int count) {
    for (int i = 0; i < count; ++i)
        if (msg_group_test(a, i) != msg_group_test(b, i)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    register_commands(rows);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int count = data[0];
    const int current = data[1] % (count + 1);
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);

    FolderState& fs = folder_state();
    msg_folder& f = fs.spool_folder;
    f.mf_flags = MF_IN_USE;
    f.mf_msgs.clear();
    f.mf_msgs.resize(static_cast<size_t>(count) + 1);
    f.mf_group.msg_cnt = count;
    f.mf_group.mg_current = current - 1;
    fs.current_folder = &f;

    msg_group g;
    if (!msg_group_init(g, count)) __builtin_trap();
    std::optional<size_t> end = list_end(text, &g);
    if (!end) {
        if (msg_group_next(-1, g) != -1) __builtin_trap();
    } else {
        if (*end > text.size()) __builtin_trap();
        if (list_end(text, nullptr) != end) __builtin_trap();
        // Only a backquoted command may bring messages beyond the folder's.
        if (text.find('`') == std::string_view::npos) {
            for (int i = msg_group_next(-1, g); i >= 0; i = msg_group_next(i, g))
                if (i >= count) __builtin_trap();
        }
        const std::string form = msg_group_to_str(g);
        msg_group back;
        if (!msg_group_init(back, count)) __builtin_trap();
        if (list_end(form, &back) != form.size() || !same_members(g, back, count))
            __builtin_trap();
    }

    msg_group l;
    if (!msg_group_init(l, count)) __builtin_trap();
    std::optional<size_t> lend = leading_list(l, text);
    if (lend && *lend > text.size()) __builtin_trap();
    if (!lend && msg_group_next(-1, l) != -1) __builtin_trap();

    // From a point on the text came from a message.
    const size_t data_from = count % (text.size() + 1);
    const size_t before = text.substr(0, data_from).find('`');
    msg_group d;
    if (!msg_group_init(d, count)) __builtin_trap();
    const int calls = sel_calls;
    std::optional<size_t> dend = leading_list(d, text, data_from);
    if (dend && *dend > data_from) __builtin_trap();
    if (before == std::string_view::npos && sel_calls != calls) __builtin_trap();
    return 0;
}
