// Loads arbitrary bytes as a folder file.  The first byte picks the kind
// (standard, delimited, beginning with headers) and whether the folder is
// read-only; the rest is the file.  Whatever the bytes, every message can
// be read whole from the file it lives in (msg_fd: the folder's, or the
// private file for one the loader changed), the messages of each file lie
// in order inside it (those of the private file one after the other),
// every line of a message counts, and the spare record says the whole
// file was read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_folder.h"
#include "msgs/folder/folder_load.h"
#include "msgs/folder/folder_rec.h"

namespace {

std::string box_path;

int64_t file_size(int fd) {
    const off_t end = lseek(fd, 0, SEEK_END);
    return end < 0 ? -1 : end;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_folder::start();
    box_path = fuzz_folder::path("box");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint32_t kinds[] = {FK_STANDARD, FK_DELIMITED, FK_HEADERS_FIRST};
    const uint32_t kind = kinds[data[0] % 3];
    const bool readonly = (data[0] & 0x4) != 0;
    const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!fuzz_folder::write_file(box_path, file)) std::abort();

    msg_folder f;
    f.mf_type = kind;
    f.mf_slot = 1;
    f.mf_flags = MF_IN_USE | (readonly ? MF_READONLY : 0u);
    f.mf_msgs.resize(1);
    if (!readonly) f.mf_tmpname = fuzz_folder::path("copy");
    const MailResult result = load_folder(f, box_path, LOAD_FOLDER, 0, nullptr);
    const bool loaded = result.ok() || result.code() == MailCode::partial;
    if (loaded && f.mf_group.msg_cnt > 0) {
        // Where the next message of each file begins: the folder file's
        // first one at 0, the private file's where its first one lies.
        int64_t in_folder = 0;
        int64_t in_private = -1;
        for (int i = 0; i < f.mf_group.msg_cnt; ++i) {
            const msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
            if (m.m_size < 0 || m.m_lines < 0) std::abort();
            if (m.m_flags & IN_PRIVATE) {
                if (in_private >= 0 && m.m_offset != in_private) std::abort();
                in_private = m.m_offset + m.m_size;
            } else {
                // A message moved to the private file leaves a gap of its
                // bytes behind.
                if (m.m_offset < in_folder) std::abort();
                in_folder = m.m_offset + m.m_size;
            }
            const std::string bytes = fuzz_folder::message_bytes(f, i);
            int64_t lines = 0;
            for (char c : bytes) lines += c == '\n';
            if (!bytes.empty() && bytes.back() != '\n') ++lines;
            if (kind != FK_DELIMITED && m.m_lines != lines) std::abort();
        }
        if (in_folder > file_size(f.mf_fd)) std::abort();
        if (in_private >= 0 && in_private > file_size(f.mf_tmpfd)) std::abort();
        if (f.mf_msgs[static_cast<size_t>(f.mf_group.msg_cnt)].m_offset !=
            static_cast<int64_t>(file.size()))
            std::abort();
    }
    fuzz_folder::release(f);
    return 0;
}
