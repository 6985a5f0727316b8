// Saves messages of one arbitrary folder into another arbitrary file and
// loads the file again.  The input is the source folder and the target's
// contents, divided by the two bytes FF FE, after a first byte that says
// which messages are saved (the first or all) and whether the target is
// replaced ("save -f") or added to.  Whatever both files hold, a target
// that was a folder (or empty, or missing) loads afterwards to its old
// messages (none when replaced) followed by the saved ones, each with the
// bytes it had but for what a writer may change (fuzz_folder.h, normal).
// A delimited target must end with a delimiter line: one whose last message
// is still open is not closed by a save.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_folder.h"
#include "msgs/cmds/save_cmds.h"
#include "msgs/folder/msg_group.h"

namespace {

[[noreturn]] void fail(const char* why, const std::string& a = {}, const std::string& b = {}) {
    std::fprintf(stderr, "%s\n--- expected:\n%s\n--- found:\n%s\n", why, a.c_str(), b.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_folder::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool all = (data[0] & 1) != 0;
    const bool replace = (data[0] & 2) != 0;
    const bool missing = (data[0] & 4) != 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t cut = input.find("\xff\xfe");
    const std::string box = fuzz_folder::path("box");
    const std::string target = fuzz_folder::path("target");
    if (!fuzz_folder::write_file(box, input.substr(0, cut))) std::abort();
    if (!missing && !fuzz_folder::write_file(target, cut == input.npos ? "" : input.substr(cut + 2)))
        std::abort();

    std::optional<std::vector<std::string>> old =
        missing ? std::vector<std::string>{} : fuzz_folder::load_messages(target);
    // A delimited folder whose last message is not closed takes no more
    // messages whole: the first delimiter added would close that one.
    const std::string was = fuzz_folder::read_file(target);
    if (test_folder(target) == FK_DELIMITED && !was.ends_with(msg_separator)) old.reset();
    msg_folder* f = old ? open_folder_path(box, false, nullptr) : nullptr;
    if (!f || (f->mf_flags & MF_LOAD_ERRORS) || f->mf_group.msg_cnt == 0) {
        fuzz_folder::finish();
        return 0;
    }
    std::vector<std::string> expect = replace ? std::vector<std::string>{} : *old;
    const int count = all ? f->mf_group.msg_cnt : 1;
    for (int i = 0; i < count; ++i) expect.push_back(fuzz_folder::message_bytes(*f, i));

    strvec argv{"save"};
    if (replace) argv.emplace_back("-f");
    argv.emplace_back(all ? "*" : "1");
    argv.emplace_back(target);
    msg_group g;
    if (!msg_group_init(g, f->mf_group.msg_cnt)) std::abort();
    if (ov_save(static_cast<int>(argv.size()), argv, &g) != 0) fail("the save failed");

    const std::optional<std::vector<std::string>> now = fuzz_folder::load_messages(target);
    if (!now) fail("the target no longer loads", "", fuzz_folder::read_file(target));
    if (now->size() != expect.size())
        fail("another number of messages", std::to_string(expect.size()),
             std::to_string(now->size()) + "\n" + fuzz_folder::read_file(target));
    for (size_t i = 0; i < expect.size(); ++i)
        if (const bool broken = fuzz_folder::broken_headers(expect[i]);
            fuzz_folder::normal((*now)[i], broken) != fuzz_folder::normal(expect[i], broken))
            fail("other bytes", expect[i], (*now)[i]);
    fuzz_folder::finish();
    return 0;
}
