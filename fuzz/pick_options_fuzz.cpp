// Reads arbitrary words as the options of pick against a folder of
// fabricated records, then describes the search.  The first byte gives the
// number of messages; the rest is split into words at line ends.  A parse
// must end within the words, leave counts of 1 or more (or none), dates of
// real days and months, and a set holding only messages of the folder.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_engine.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_group.h"
#include "msgs/cmds/pick.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int count = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    strvec words;
    for (size_t at = 0; at <= text.size();) {
        const size_t nl = text.find('\n', at);
        const size_t end = nl == std::string_view::npos ? text.size() : nl;
        words.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }

    FolderState& fs = folder_state();
    msg_folder& f = fs.spool_folder;
    f.mf_flags = MF_IN_USE;
    f.mf_msgs.clear();
    f.mf_msgs.resize(static_cast<size_t>(count) + 1);
    f.mf_group.msg_cnt = count;
    f.mf_group.mg_current = count > 0 ? 0 : -1;
    fs.current_folder = &f;

    msg_group input, result;
    if (!msg_group_init(input, count) || !msg_group_init(result, count)) __builtin_trap();
    for (int i = 0; i < count; ++i) (void)msg_group_add(input, i);
    const int at = pick_parse_options(std::span<const Word>(words), input, result);
    if (at < -1 || at > static_cast<int>(words.size())) __builtin_trap();
    if (at >= 0) {
        const PickState& ps = pick_state();
        if (ps.first == 0 || ps.first < -1 || ps.last == 0 || ps.last < -1) __builtin_trap();
        for (const PickDate& d : ps.dates)
            if (d.day < 0 || d.day > 31 || (d.day != 0 && (d.month < 0 || d.month > 11)))
                __builtin_trap();
        for (int i = msg_group_next(-1, input); i >= 0; i = msg_group_next(i, input))
            if (i >= count) __builtin_trap();
        (void)describe_search();
    }
    PickDate d;
    if (!words.empty() && parse_pick_date(words[0], d) && (d.day < 1 || d.day > 31 || d.month > 11))
        __builtin_trap();
    return 0;
}
