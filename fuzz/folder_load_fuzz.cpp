// Loads arbitrary bytes as a folder file.  The first byte picks the kind
// (standard, delimited, beginning with headers) and whether the folder is
// read-only; the rest is the file.  Whatever the bytes, the messages lie in
// order, one after the other, each ends where the next begins and the last
// where the file (or its copy) ends, and every line of a message counts.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "msgs/folder/folder_load.h"
#include "msgs/folder/folder_rec.h"
#include "shell/tempfile.h"

namespace {

std::string box_path;

bool write_file(const std::string& path, std::string_view bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    return ok;
}

int64_t file_size(int fd) {
    const off_t end = lseek(fd, 0, SEEK_END);
    return end < 0 ? -1 : end;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    std::optional<std::string> name = tmp_file_name("box");
    if (!name) std::abort();
    box_path = *name;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint32_t kinds[] = {FK_STANDARD, FK_DELIMITED, FK_HEADERS_FIRST};
    const uint32_t kind = kinds[data[0] % 3];
    const bool readonly = (data[0] & 0x4) != 0;
    const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!write_file(box_path, file)) std::abort();

    msg_folder f;
    f.mf_type = kind;
    f.mf_slot = 1;
    f.mf_flags = MF_IN_USE | (readonly ? MF_READONLY : 0u);
    f.mf_msgs.resize(1);
    if (!readonly) {
        std::optional<std::string> copy = tmp_file_name("fld");
        if (!copy) std::abort();
        f.mf_tmpname = *copy;
    }
    const MailResult result = load_folder(f, box_path, LOAD_FOLDER, 0, nullptr);
    const bool loaded = result.ok() || result.code() == MailCode::partial;
    if (loaded && f.mf_group.msg_cnt > 0) {
        const int64_t end = f.mf_fd >= 0 ? file_size(f.mf_fd) : -1;
        int64_t at = f.mf_msgs[0].m_offset;
        for (int i = 0; i < f.mf_group.msg_cnt; ++i) {
            const msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
            if (m.m_offset != at || m.m_size < 0 || m.m_lines < 0) std::abort();
            if (m.m_size > 0 && m.m_lines == 0 && kind != FK_DELIMITED) std::abort();
            at += m.m_size;
        }
        if (end >= 0 && at != end) std::abort();
        if (f.mf_msgs[static_cast<size_t>(f.mf_group.msg_cnt)].m_offset !=
            static_cast<int64_t>(file.size()))
            std::abort();
    }
    if (f.mf_fd >= 0) close(f.mf_fd);
    if (!f.mf_tmpname.empty()) (void)remove_tmp_file(f.mf_tmpname);
    return 0;
}
