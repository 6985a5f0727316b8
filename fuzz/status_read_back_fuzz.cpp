// The status a message has when it is read again, as the index writer
// predicts it (read_back_flags), against the loader's own reading of the
// "Status:" line the copy writes.  The first byte is the message's status
// bits, the second the copy flags (keeping new messages new or not); the
// rest is the message's body.  Whatever the bits, the loaded message has
// the status bits predicted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_folder.h"
#include "msgs/folder/copy_opts.h"
#include "msgs/folder/folder_index.h"

namespace {

constexpr uint32_t status_bits[] = {UNREAD, OLD, SAVED, REPLIED, FORWARDED, PRINTED};
constexpr uint32_t compared = UNREAD | OLD | SAVED | REPLIED | FORWARDED | PRINTED | HAD_STATUS;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_folder::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    msg_rec msg;
    msg.m_flags = 0;
    for (size_t i = 0; i < std::size(status_bits); ++i)
        if (data[0] & (1u << i)) msg.m_flags |= status_bits[i];
    const uint32_t copy = COPY_UPDATE_STATUS | (data[1] & 1 ? uint32_t{COPY_KEEP_NEW} : 0u);
    std::string file = "From a@b Mon Jan  1 09:00:00 2024\nSubject: x\n";
    (void)status_header(msg, copy, file);
    // The body, with no line that would end the message.
    const std::string_view body(reinterpret_cast<const char*>(data) + 2, size - 2);
    for (std::string_view line : fuzz_folder::lines_of(body)) {
        if (line.starts_with("From ")) file += '>';
        file.append(line);
    }
    if (!file.ends_with('\n')) file += '\n';

    const std::string box = fuzz_folder::path("box");
    if (!fuzz_folder::write_file(box, file)) std::abort();
    msg_folder f;
    f.mf_type = FK_STANDARD;
    f.mf_name = box;
    f.mf_slot = 1;
    f.mf_flags = MF_IN_USE | MF_READONLY;
    f.mf_msgs.resize(1);
    if (!load_folder(f, box, LOAD_FOLDER, 0, nullptr).ok() || f.mf_group.msg_cnt != 1) std::abort();
    const uint32_t loaded = f.mf_msgs[0].m_flags & compared;
    const uint32_t predicted = read_back_flags(msg.m_flags, copy) & compared;
    fuzz_folder::release(f);
    if (loaded != predicted) std::abort();
    fuzz_folder::finish();
    return 0;
}
