#pragma once
// A folder made current over a real file whose message records are
// filled by hand, for the tests of writing messages out: the file holds
// exactly the bytes given, and each record says where its message lies.

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "support/outside_tool.h"

// One message of a fabricated folder: its bytes and its status.
struct FabricatedMsg {
    std::string text;
    uint32_t flags = 0;
    uint32_t pri = 0;
};

// The messages of an mbox text, split before every line "From x@y ..."
// (a "From " line whose first word holds an "@").
inline std::vector<std::string> split_mbox(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t next = nl == std::string::npos ? text.size() : nl + 1;
        std::string_view line(text.data() + pos, next - pos);
        if (pos > start && line.starts_with("From ")) {
            std::string_view word = line.substr(5, line.find(' ', 5) - 5);
            if (word.find('@') != std::string_view::npos) {
                out.push_back(text.substr(start, pos - start));
                start = pos;
            }
        }
        pos = next;
    }
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes the messages into `dir` and opens them as the current folder of
// kind `kind`.  The folder's file descriptor is closed by close_fabricated.
inline msg_folder& fabricate_folder(const ScratchDir& dir, const std::vector<FabricatedMsg>& msgs,
                                    uint32_t kind = FK_STANDARD) {
    std::string bytes;
    for (const FabricatedMsg& m : msgs) bytes += m.text;
    const std::string path = dir.write("folder", bytes);
    msg_folder* f = new_folder_slot(1, kind).value();
    f->mf_name = path;
    f->mf_type = kind;
    f->mf_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    f->mf_msgs.clear();
    int64_t offset = 0;
    for (const FabricatedMsg& m : msgs) {
        msg_rec& r = f->mf_msgs.emplace_back();
        r.m_offset = offset;
        r.m_size = static_cast<int64_t>(m.text.size());
        r.m_lines = static_cast<int64_t>(std::count(m.text.begin(), m.text.end(), '\n'));
        r.m_flags = m.flags;
        r.m_pri = m.pri;
        offset += r.m_size;
    }
    f->mf_msgs.emplace_back().m_offset = offset;
    f->mf_group.msg_cnt = static_cast<int>(msgs.size());
    f->mf_group.mg_current = 0;
    folder_state().current_folder = f;
    return *f;
}

inline void close_fabricated(msg_folder& f) {
    if (f.mf_fd >= 0) ::close(f.mf_fd);
    f.mf_fd = -1;
}
