// Loads one message whose header block is arbitrary bytes and checks what
// the loader read of its "Status:" and "Message-Id:" fields against a
// reading of its own: the header block is the lines up to the first empty
// one, a line that begins with a blank or tab continues the header before
// it, names compare ignoring case; every "Status:" field marks the message
// old and applies its letters in order (N new, R read, P unread, S saved,
// r replied, f forwarded, p printed, anything else nothing), and the last
// "Message-Id:" field gives the Message-Id, blanks around it left off.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_folder.h"
#include "msgs/folder/folder_load.h"
#include "msgs/folder/folder_rec.h"

namespace {

constexpr std::string_view separator = "From sender@example.com Mon Jan  1 09:00:00 2024\n";

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool same_name(std::string_view header, std::string_view name) {
    if (header.size() < name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (lower(header[i]) != name[i]) return false;
    return true;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

struct Reading {
    bool had_status = false;
    bool unread = true;
    bool old = false;
    uint32_t marks = 0;  // SAVED, REPLIED, FORWARDED, PRINTED
    std::optional<std::string> msgid;
};

void read_field(std::string_view field, Reading& r) {
    if (same_name(field, "status:")) {
        r.had_status = true;
        r.old = true;
        for (char c : field.substr(7)) {
            switch (c) {
                case 'N': r.unread = true; r.old = false; break;
                case 'R': r.unread = false; break;
                case 'P': r.unread = true; break;
                case 'S': r.marks |= SAVED; break;
                case 'r': r.marks |= REPLIED; break;
                case 'f': r.marks |= FORWARDED; break;
                case 'p': r.marks |= PRINTED; break;
                default: break;
            }
        }
    } else if (same_name(field, "message-id:")) {
        std::string_view v = field.substr(11);
        while (!v.empty() && blank(v.front())) v.remove_prefix(1);
        while (!v.empty() && (blank(v.back()) || v.back() == '\r' || v.back() == '\n')) v.remove_suffix(1);
        r.msgid = std::string(v);
    }
}

Reading read_block(std::string_view block) {
    Reading r;
    std::string field;
    bool have = false;
    for (std::string_view line : fuzz_folder::lines_of(block)) {
        if (line.ends_with('\n')) line.remove_suffix(1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty()) break;
        if (have && blank(line.front())) {
            while (!field.empty() && blank(field.back())) field.pop_back();
            field += ' ';
            field.append(line.substr(1));
            continue;
        }
        if (have) read_field(field, r);
        field.assign(line);
        have = true;
    }
    if (have) read_field(field, r);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_folder::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string block(reinterpret_cast<const char*>(data), size);
    // A line of the block that starts a message would end it: such lines
    // are another test's matter.
    for (size_t at = 0; (at = block.find("From ", at)) != std::string::npos; ++at)
        if (at == 0 || block[at - 1] == '\n') block[at] = 'f';
    for (size_t at = 0; (at = block.find("\1\1\1\1", at)) != std::string::npos; ++at) block[at] = '\2';
    const std::string box = fuzz_folder::path("box");
    const std::string file = std::string(separator) + block + "\n\nbody\n";
    if (!fuzz_folder::write_file(box, file)) std::abort();

    msg_folder f;
    f.mf_type = FK_STANDARD;
    f.mf_slot = 1;
    f.mf_flags = MF_IN_USE | MF_READONLY | MF_NO_INDEX;
    f.mf_msgs.resize(1);
    const MailResult result = load_folder(f, box, LOAD_FOLDER, 0, nullptr);
    if (f.mf_fd >= 0) close(f.mf_fd);
    if (!result.ok() || f.mf_group.msg_cnt < 1) std::abort();
    const msg_rec& m = f.mf_msgs[0];
    const Reading r = read_block(block + "\n");
    if (r.had_status != ((m.m_flags & HAD_STATUS) != 0)) std::abort();
    if (r.unread != ((m.m_flags & UNREAD) != 0)) std::abort();
    if (r.old != ((m.m_flags & OLD) != 0)) std::abort();
    if (r.marks != (m.m_flags & (SAVED | REPLIED | FORWARDED | PRINTED))) std::abort();
    if (r.msgid.value_or("") != m.m_msgid) std::abort();
    return 0;
}
