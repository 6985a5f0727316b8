// Loads arbitrary bytes as a folder, changes the status of its messages,
// writes it back and loads the written file again.  The first two bytes
// say, message by message in turn, whether it is deleted, read or marked
// replied; the rest is the folder file.  Whatever the file, the written
// folder loads to the messages that were kept, in order, each with the
// status it was given and the same bytes as before but for what a writer
// may change: the "Status:", "X-Ov-Priority:" and "Priority:" lines it
// rebuilds (each with its continuation lines), the
// ">" before a body line that begins "From ", and the line ends it adds at
// a message's end.  A folder left with no message loses its file.  (A
// written folder that begins with a separator line ending in CR LF is no
// folder to the kind test: such a file is passed over.)
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_folder.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_write.h"
#include "msgs/mime/mail_result.h"

namespace {

[[noreturn]] void fail(const char* why, const std::string& a = {}, const std::string& b = {}) {
    std::fprintf(stderr, "%s\n--- before:\n%s\n--- after:\n%s\n", why, a.c_str(), b.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_folder::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint16_t plan = static_cast<uint16_t>(data[0] | data[1] << 8);
    const std::string box = fuzz_folder::path("box");
    if (!fuzz_folder::write_file(box, std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2)))
        std::abort();
    msg_folder* f = open_folder_path(box, false, nullptr);
    if (!f || (f->mf_flags & (MF_LOAD_ERRORS | MF_READONLY)) || f->mf_group.msg_cnt == 0) {
        fuzz_folder::finish();
        return 0;
    }
    struct Kept {
        std::string bytes;
        uint32_t status;
    };
    std::vector<Kept> kept;
    for (int i = 0; i < f->mf_group.msg_cnt; ++i) {
        msg_rec& m = f->mf_msgs[static_cast<size_t>(i)];
        const unsigned what = (plan >> (2 * (i % 8))) & 3;
        if (what == 1) m.m_flags = (m.m_flags & ~UNREAD) | UPDATE;
        if (what == 2) m.m_flags |= REPLIED | UPDATE;
        if (what == 3) {
            m.m_flags |= DELETED | UPDATE;
            continue;
        }
        kept.push_back({fuzz_folder::message_bytes(*f, i), m.m_flags & (UNREAD | REPLIED)});
    }
    f->mf_flags |= MF_NEEDS_UPDATE;
    const MailValue<FolderUpdate> written = update_folder(nullptr, false);
    if (!written.ok()) fail(written.result().text().c_str());
    fuzz_folder::close_folders();

    struct stat st {};
    if (kept.empty()) {
        if (written.value() != FolderUpdate::removed || stat(box.c_str(), &st) == 0)
            fail("an emptied folder kept its file");
        fuzz_folder::finish();
        return 0;
    }
    msg_folder* again = open_folder_path(box, false, nullptr);
    // A file whose first separator line ends in CR LF is no folder to the
    // kind test, though such a separator inside a folder counts: a folder
    // that lost its first message may begin with one.
    const std::string written_file = fuzz_folder::read_file(box);
    const std::string_view first_line = std::string_view(written_file).substr(0, written_file.find('\n'));
    if (!again && first_line.starts_with("From ") && first_line.ends_with('\r')) {
        fuzz_folder::finish();
        return 0;
    }
    if (!again) fail("the written folder does not load");
    if (again->mf_group.msg_cnt != static_cast<int>(kept.size()))
        fail("another number of messages", std::to_string(kept.size()),
             std::to_string(again->mf_group.msg_cnt) + "\n" + fuzz_folder::read_file(box));
    for (size_t k = 0; k < kept.size(); ++k) {
        const msg_rec& m = again->mf_msgs[k];
        const std::string now = fuzz_folder::message_bytes(*again, static_cast<int>(k));
        if ((m.m_flags & (UNREAD | REPLIED)) != kept[k].status) fail("another status", kept[k].bytes, now);
        const std::string_view was = kept[k].bytes;
        if (was.starts_with("From ") && now.substr(0, now.find('\n')) != was.substr(0, was.find('\n')))
            fail("another separator line", kept[k].bytes, now);
        const bool broken = fuzz_folder::broken_headers(was);
        if (fuzz_folder::normal(now, broken) != fuzz_folder::normal(was, broken))
            fail("other bytes", fuzz_folder::normal(was, broken), fuzz_folder::normal(now, broken));
    }
    fuzz_folder::finish();
    return 0;
}
