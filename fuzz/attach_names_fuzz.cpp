// File names that senders give their attachments, made safe before they
// become files: SafeAttachmentName over hostile names and rooms.
//
// Input: a first byte choosing the room (0: the default of 200 bytes, else
// that many bytes), then the name as sent.
//
// Checked: the safe name fits the room; it is valid UTF-8 without C0, DEL
// or C1 controls; it holds no "/" or "\\", is neither "." nor "..", and
// does not begin with "." (so a directory joined with it names a file
// directly inside that directory); made safe again it stays as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "general/display_render.h"
#include "wingui/windows/atticon.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::size_t room = data[0] == 0 ? 200 : data[0];
    const std::string_view sent(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string safe = data[0] == 0 ? SafeAttachmentName(sent) : SafeAttachmentName(sent, room);
    check(safe.size() <= room);
    for (size_t pos = 0; pos < safe.size();) {
        const Utf8Char u = utf8_char_at(safe, pos);
        check(u.valid);
        check(u.code >= 0x20 && !(u.code >= 0x7f && u.code <= 0x9f));
        pos += u.length;
    }
    check(safe.find_first_of("/\\") == std::string::npos);
    check(safe != "." && safe != "..");
    check(safe.empty() || safe.front() != '.');
    check(SafeAttachmentName(safe, room) == safe);
    return 0;
}
