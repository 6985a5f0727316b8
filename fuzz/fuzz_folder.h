#pragma once
// What the folder targets share: a scratch directory of their own (also the
// TMPDIR of the run, so that temporary copies land there and go with it), a
// fresh engine for every input, folders opened the way the folder command
// opens them, and the bytes of a loaded message read back from its file.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compat/tempfile.h"
#include "fuzz_engine.h"
#include "fuzz_scratch.h"
#include "msgs/cmds/folder_open.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_load.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"

namespace fuzz_folder {

inline const std::string& scratch() { return fuzz_scratch::dir(); }

// Makes the scratch directory once and starts the engine.
inline void start() {
    (void)fuzz_scratch::start("ov-fold-fuzz");
    fuzz_engine::start();
}

inline std::string path(std::string_view name) { return fuzz_scratch::path(name); }

inline bool write_file(const std::string& file, std::string_view bytes) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    return ok;
}

inline std::string read_file(const std::string& file) {
    std::string out;
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    char buf[65536];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    close(fd);
    return out;
}

// The bytes of message i as its record places them in the file it lives
// in (the folder's, or the private file: msg_fd).
inline std::string message_bytes(const msg_folder& f, int i) {
    const msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
    std::string out(static_cast<size_t>(m.m_size), '\0');
    const int fd = msg_fd(f, m);
    if (fd < 0 || pread(fd, out.data(), out.size(), m.m_offset) != static_cast<ssize_t>(out.size()))
        std::abort();
    return out;
}

// Closes the files a folder record holds and removes its private file.
inline void release(msg_folder& f) {
    if (f.mf_fd >= 0) close(f.mf_fd);
    if (f.mf_tmpfd >= 0) close(f.mf_tmpfd);
    f.mf_fd = -1;
    f.mf_tmpfd = -1;
    if (!f.mf_tmpname.empty()) (void)remove_tmp_file(f.mf_tmpname);
    f.mf_tmpname.clear();
}

// Every message of the folder, as bytes.
inline std::vector<std::string> messages(const msg_folder& f) {
    std::vector<std::string> out;
    for (int i = 0; i < f.mf_group.msg_cnt; ++i) out.push_back(message_bytes(f, i));
    return out;
}

// Closes what the open folders hold (their files and temporary copies) and
// empties their slots.
inline void close_folders() {
    FolderState& fs = folder_state();
    std::vector<msg_folder*> all(fs.open_folders.begin(), fs.open_folders.end());
    all.push_back(&fs.spool_folder);
    for (msg_folder* f : all) {
        if (!f) continue;
        release(*f);
        const int slot = f->mf_slot;
        *f = msg_folder{};
        f->mf_slot = slot;
    }
    fs.current_folder = &fs.spool_folder;
}

// close_folders, and the scratch directory emptied: the next input starts
// afresh.
inline void finish() {
    close_folders();
    fuzz_scratch::clear();
}

// The lines of `text`, each with its newline (the last one maybe without).
inline std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> out;
    for (size_t pos = 0; pos < text.size();) {
        const size_t nl = text.find('\n', pos);
        const size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
        out.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

// The messages of the folder file at `file`, loaded read-only into a record
// of their own; nothing when it is no folder or does not load whole.
inline std::optional<std::vector<std::string>> load_messages(const std::string& file) {
    const uint32_t kind = test_folder(file);
    if (kind == FK_EMPTY) return std::vector<std::string>{};
    if (kind != FK_STANDARD && kind != FK_HEADERS_FIRST && kind != FK_DELIMITED) return std::nullopt;
    msg_folder f;
    f.mf_type = kind;
    f.mf_name = file;
    f.mf_slot = 1;
    f.mf_flags = MF_IN_USE | MF_READONLY;
    f.mf_msgs.resize(1);
    const MailResult loaded = load_folder(f, file, LOAD_FOLDER, 0, nullptr);
    std::optional<std::vector<std::string>> out;
    if (loaded.ok()) out = messages(f);
    release(f);
    return out;
}

inline char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

inline bool named(std::string_view line, std::string_view name) {
    if (line.size() < name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (lower(line[i]) != name[i]) return false;
    return true;
}

// Whether the header block of a message (up to its first empty line) holds
// a line that is no header (no blank, tab or colon in it).  A writer ends
// the headers there and puts the status lines and a blank line before it.
// In a message of a delimited folder a delimiter line after the opening
// one ends the block too.
inline bool broken_headers(std::string_view msg) {
    const bool delimited = msg.starts_with(msg_separator);
    bool opened = false;
    for (std::string_view line : lines_of(msg)) {
        if (delimited && opened && line.starts_with(msg_separator)) return false;
        opened = true;
        if (line == msg_separator) continue;
        if (line == "\n" || line == "\r\n") return false;
        if (!line.starts_with("From ") && line.find_first_of(" \t:") == std::string_view::npos)
            return true;
    }
    return false;
}

// A message as every writer leaves it alone: without its separator line,
// the status lines a writer rebuilds ("Status:", "X-Ov-Priority:",
// "Priority:", each with its continuation lines), the ">" before a line
// that begins "From ", the delimiter lines of a delimited message,
// and the line ends at its end, each empty line as a newline alone; with
// `broken` (the message as it was had broken_headers) without its empty
// lines, and status lines left out wherever they stand.
inline std::string normal(std::string_view msg, bool broken) {
    std::string out;
    bool in_headers = true;
    bool dropping = false;
    bool first = true;
    const bool delimited = msg.starts_with(msg_separator);
    bool opened = false;  // past the opening delimiter line
    for (std::string_view line : lines_of(msg)) {
        // In a message of a delimited folder a delimiter line after the
        // opening one ends the headers as an empty line does, and a
        // writer may put the empty line there.
        if (delimited && opened && in_headers && !broken && line.starts_with(msg_separator)) {
            in_headers = false;
            out += '\n';
        }
        opened = true;
        // The delimiter lines of a delimited message go (its last one may
        // lack its line end); in a message of another kind such a line is
        // text like any other.
        if (delimited && (line == msg_separator || line == msg_separator.substr(0, 4))) continue;
        if (first) {
            first = false;
            if (line.starts_with("From ") && is_from_line(line, FK_STANDARD)) continue;
        }
        const bool blank = line == "\n" || line == "\r\n";
        if (in_headers) {
            if (blank) {
                in_headers = broken;
            } else if (dropping && (line[0] == ' ' || line[0] == '\t')) {
                continue;
            } else {
                dropping = named(line, "status:") || named(line, "x-ov-priority:") ||
                           named(line, "priority:");
                if (dropping) continue;
            }
        }
        if (blank) {
            // The empty line that ends the headers may be written anew.
            if (!broken) out += '\n';
            continue;
        }
        if (line.starts_with(">From ")) line.remove_prefix(1);
        out.append(line);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace fuzz_folder
