// Finds the differences of two arbitrary folders, as the synchronisation
// does (sync_find_differences over the store's local back end, v7folder).
// The input is the two folder files divided by the two bytes FF FE.
// Whatever the bytes, the messages found only in one folder are exactly
// those whose key digest the other folder's messages do not have: the walk
// over the hash tree agrees with the plain set difference of the digests.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_folder.h"
#include "syncstore/mfldr.h"
#include "syncstore/mmsg.h"
#include "syncstore/sync_command.h"
#include "syncstore/tomb.h"
#include "syncstore/v7folder.h"

namespace {

std::string key_of(mmsg_obj* m) {
    msg_digest d{};
    spSend(m, m_mmsg_KeyHash, &d);
    return digest_to_text(d);
}

// The numbers of the messages of `a` whose key digest no message of `b` has.
std::set<int> only_in(v7folder_obj* a, v7folder_obj* b) {
    std::set<std::string> keys;
    for (mmsg_obj* m : b->messages) keys.insert(key_of(m));
    std::set<int> out;
    for (size_t i = 0; i < a->messages.size(); ++i)
        if (!keys.count(key_of(a->messages[i]))) out.insert(static_cast<int>(i));
    return out;
}

std::set<int> numbers(const std::vector<SyncDiffEntry>& list) {
    std::set<int> out;
    for (const SyncDiffEntry& e : list) out.insert(e.msg);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_folder::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find("\xff\xfe");
    if (cut == std::string_view::npos) return 0;
    const std::string a = fuzz_folder::path("a");
    const std::string b = fuzz_folder::path("b");
    if (!fuzz_folder::write_file(a, input.substr(0, cut)) ||
        !fuzz_folder::write_file(b, input.substr(cut + 2)))
        std::abort();
    msg_folder* fa = open_folder_path(a, true, nullptr);
    msg_folder* fb = fa ? open_folder_path(b, true, nullptr) : nullptr;
    if (!fa || !fb || fa == fb || (fa->mf_flags & MF_LOAD_ERRORS) || (fb->mf_flags & MF_LOAD_ERRORS)) {
        fuzz_folder::finish();
        return 0;
    }
    v7folder_obj* va = v7folder_New(*fa);
    v7folder_obj* vb = v7folder_New(*fb);
    std::vector<SyncDiffEntry> only1, only2;
    std::vector<SyncChangeEntry> changed;
    if (!sync_find_differences(va, vb, only1, only2, changed)) {
        // A reported failure leaves nothing half-listed.
        if (!only1.empty() || !only2.empty() || !changed.empty()) std::abort();
    } else if (numbers(only1) != only_in(va, vb) || numbers(only2) != only_in(vb, va)) std::abort();
    if (only1.size() != numbers(only1).size() || only2.size() != numbers(only2).size()) std::abort();
    spoor_DestroyLater(va);
    spoor_DestroyLater(vb);
    fuzz_folder::finish();
    return 0;
}
