// A folder loaded from one file, then the file changed behind its back:
// either grown by arbitrary bytes or replaced by other arbitrary bytes.
// Whatever happened, once the new-mail check has run, the folder holds
// exactly the messages a fresh load of the new file gives (unless the new
// part failed to load, which the folder then says): appended mail is never
// glued to a stale copy of a file that was rewritten.
//
// No input leaves the mailbox's lock file behind.
//
// The first byte chooses growing (bit 0) and the kind; the second where the
// first file ends in the rest.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "compat/tempfile.h"
#include "fuzz_folder.h"
#include "msgs/folder/folder_load.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/mail_check.h"

namespace {

std::string box_path;
long stamp_counter = 0;

// Writes the file in place and gives it a time of its own, so that every
// change is one the stamp can see.
void write_file(std::string_view bytes) {
    const int fd = open(box_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    const struct timespec when = {1700000000 + ++stamp_counter, 0};
    const struct timespec times[2] = {when, when};
    if (futimens(fd, times) != 0) std::abort();
    close(fd);
}

std::string new_copy() {
    std::optional<std::string> copy = tmp_file_name("fld");
    if (!copy) std::abort();
    return *copy;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_folder::start();
    box_path = fuzz_folder::path("box");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const bool grow = (data[0] & 1) != 0;
    const uint32_t kind = (data[0] & 2) ? FK_DELIMITED : FK_STANDARD;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    const size_t split = rest.size() * data[1] / 256;
    const std::string first(rest.substr(0, split));
    const std::string second = grow ? std::string(rest) : std::string(rest.substr(split));

    write_file(first);
    MailValue<msg_folder*> slot = new_folder_slot(1, kind);
    msg_folder* f = slot.ok() ? slot.value() : nullptr;
    if (!f) std::abort();
    f->mf_name = box_path;
    f->mf_tmpname = new_copy();
    FolderState& fs = folder_state();
    fs.current_folder = f;
    if (load_folder(*f, box_path, LOAD_FOLDER, 0, nullptr).ok()) {
        write_file(second);
        (void)load_new_mail(false);

        msg_folder fresh;
        fresh.mf_type = f->mf_type;
        fresh.mf_slot = 2;
        fresh.mf_flags = MF_IN_USE;
        fresh.mf_msgs.resize(1);
        fresh.mf_tmpname = new_copy();
        const bool loaded = load_folder(fresh, box_path, LOAD_FOLDER, 0, nullptr).ok();
        if (loaded && !(f->mf_flags & MF_LOAD_ERRORS)) {
            if (f->mf_group.msg_cnt != fresh.mf_group.msg_cnt) std::abort();
            for (int i = 0; i < f->mf_group.msg_cnt; ++i) {
                const msg_rec& a = f->mf_msgs[static_cast<size_t>(i)];
                const msg_rec& b = fresh.mf_msgs[static_cast<size_t>(i)];
                if (a.m_size != b.m_size || a.m_lines != b.m_lines) std::abort();
            }
        }
        fuzz_folder::release(fresh);
    }
    fuzz_folder::release(*f);
    f->mf_flags = 0;
    fs.current_folder = &fs.empty_folder;
    struct stat st {};
    if (lstat((box_path + ".lock").c_str(), &st) == 0) std::abort();
    return 0;
}
