#include "msgs/folder/folder_keep.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "shell/paths.h"

namespace {

// How far a folder's private file is known to hold only what its file
// holds (messages whose bytes the load changed): the private file's size
// and the file's read offset right after a load of the whole file.
struct CopyMark {
    int64_t copy_end = 0;
    int64_t file_end = 0;
};

struct KeepState {
    std::map<const msg_folder*, CopyMark> marks;
};

KeepState& keep_state() {
    return ov_state<KeepState>();
}

// The size of the private file; 0 while it is not open (nothing lives
// there then).
int64_t private_size_of(const msg_folder& f) {
    if (f.mf_tmpfd < 0) return 0;
    struct stat st {};
    return fstat(f.mf_tmpfd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// The bytes [from, from + n) of the file `fd`; shorter when it ends first.
std::string read_range(int fd, int64_t from, int64_t n) {
    std::string out;
    if (fd < 0 || n <= 0) return out;
    out.resize(static_cast<size_t>(n));
    size_t got = 0;
    while (got < out.size()) {
        const ssize_t r =
            pread(fd, out.data() + got, out.size() - got, from + static_cast<int64_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    out.resize(got);
    return out;
}

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t w = write(fd, data.data(), data.size());
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data.remove_prefix(static_cast<size_t>(w));
    }
    return true;
}

// A new file for kept messages: "<name>.kept", then "<name>.kept.1" and on,
// created exclusively in the first directory that takes one.
std::optional<std::pair<std::string, int>> new_kept_file(const std::string& folder_name) {
    std::string base = folder_name.substr(folder_name.rfind('/') + 1);
    if (base.empty()) base = "folder";
    std::vector<std::string> dirs;
    if (ExpandedPath plus = expand_path("+"); plus.kind == PathKind::directory)
        dirs.push_back(plus.text);
    if (const char* home = getenv("HOME"); home && *home) dirs.emplace_back(home);
    std::string error;
    if (std::optional<std::string> tmp = private_tmp_dir(error)) dirs.push_back(*tmp);
    for (const std::string& dir : dirs) {
        for (int n = 0; n < 1000; ++n) {
            std::string name = dir + "/" + base + ".kept";
            if (n > 0) name += "." + std::to_string(n);
            const int fd =
                open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0) return std::make_pair(name, fd);
            if (errno != EEXIST) break;
        }
    }
    return std::nullopt;
}

}  // namespace

void mark_folder_copy(const msg_folder& f) {
    if (f.mf_tmpname.empty()) return;
    const int64_t copy = private_size_of(f);
    if (copy < 0) return;
    keep_state().marks[&f] = {copy, f.mf_csize};
}

void forget_folder_copy(const msg_folder& f) {
    keep_state().marks.erase(&f);
}

void move_folder_copy_mark(const msg_folder& from, const msg_folder& to) {
    std::map<const msg_folder*, CopyMark>& marks = keep_state().marks;
    const auto it = marks.find(&from);
    if (it == marks.end()) {
        marks.erase(&to);
        return;
    }
    marks[&to] = it->second;
    marks.erase(&from);
}

MailValue<std::optional<std::string>> keep_copy_only_messages(msg_folder& f) {
    const std::optional<std::string> none;
    if (!(f.mf_flags & MF_IN_USE) || f.mf_tmpname.empty() || is_dir_kind(f.mf_type) ||
        f.mf_name.empty())
        return none;
    const auto it = keep_state().marks.find(&f);
    const CopyMark mark = it != keep_state().marks.end() ? it->second : CopyMark{};
    const int count = f.mf_group.msg_cnt;
    std::vector<int> candidates;
    for (int i = 0; i < count; ++i) {
        const msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
        if ((m.m_flags & IN_PRIVATE) && m.m_offset >= mark.copy_end) candidates.push_back(i);
    }
    if (candidates.empty()) return none;

    // What the folder file holds beyond the part the copy was made from: new
    // mail loaded since is there, and a message found there is no loss.
    std::string file_part;
    if (const int fd = open(f.mf_name.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            file_part =
                read_range(fd, mark.file_end, static_cast<int64_t>(st.st_size) - mark.file_end);
        (void)::close(fd);
    }
    // The open private file: its name may be gone, its bytes are not.
    const int copy_fd = f.mf_tmpfd;
    if (copy_fd < 0) return none;
    std::string kept;
    int kept_count = 0;
    size_t from = 0;
    for (int i : candidates) {
        const msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
        std::string bytes = read_range(copy_fd, m.m_offset, m.m_size);
        // A message the copy holds no byte of was never written to it (a
        // write to the copy failed while the folder was loaded): it lies in
        // the folder file, not in the copy.
        if (bytes.empty()) continue;
        // The separator line may have been rebuilt by the load; the rest of
        // the message is as the file has it.
        const size_t body = bytes.find('\n');
        const std::string_view rest = body == std::string::npos
                                          ? std::string_view(bytes)
                                          : std::string_view(bytes).substr(body + 1);
        // New mail lies in the file in the order it was loaded: the search
        // goes on from the last one found before it starts over.
        size_t at = rest.empty() ? std::string::npos : file_part.find(rest, from);
        if (at == std::string::npos && !rest.empty() && from > 0) at = file_part.find(rest);
        if (at != std::string::npos) {
            from = at + rest.size();
            continue;
        }
        kept += bytes;
        if (f.mf_type == FK_DELIMITED) kept.append(msg_separator);
        ++kept_count;
    }
    if (kept_count == 0) return none;

    std::optional<std::pair<std::string, int>> out = new_kept_file(f.mf_name);
    bool ok = out.has_value();
    if (ok) {
        ok = write_all(out->second, kept) && fsync(out->second) == 0;
        ok = ::close(out->second) == 0 && ok;
        if (!ok) (void)unlink(out->first.c_str());
    }
    if (!ok)
        return mail_failure(MailCode::system, errno, MSG_SYS_ERROR, CATMSG(23914),
                            abbrev_path(f.mf_name).c_str(), kept_count);
    MailResult said = mail_failure(MailCode::partial, 0, MSG_WARNING, CATMSG(23913),
                                   abbrev_path(f.mf_name).c_str(), kept_count, out->first.c_str());
    // Once kept, the messages are no longer only in the copy.
    mark_folder_copy(f);
    return MailValue<std::optional<std::string>>(out->first, std::move(said.as_warning()));
}

void keep_all_copy_only_messages() {
    for (msg_folder* f : folder_state().open_folders)
        if (f && (f->mf_flags & MF_IN_USE) && !(f->mf_flags & MF_READONLY))
            (void)mail_report(keep_copy_only_messages(*f).result());
}
