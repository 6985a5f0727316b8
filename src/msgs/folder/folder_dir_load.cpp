/*
 * Loads a directory that holds one message per file, in the order of the numbers in the file
 * names. load_dir_folder collects the fitting names, sorts them and hands them one by one to
 * load_folder. For such a folder mf_csize holds the number of the last file loaded, not a byte
 * count, so a later call takes up only files with higher numbers.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "general/catalog.h"
#include "general/report.h"
#include "msgs/folder/folder_load.h"

namespace {

// A message file's name: one digit 1 to 9, or 1 to 9 first and a digit last.
bool is_message_file_name(std::string_view name) {
    if (name.empty() || name[0] < '1' || name[0] > '9') return false;
    // The characters between first and last are not checked: "1x3" passes, and strtoll later reads
    // it as 1. "10~" and "05" are refused.
    return name.size() == 1 || (name.back() >= '0' && name.back() <= '9');
}

// A maildir keeps its messages in the subdirectories cur, new and tmp, under
// names no message file of ours has: read as a directory folder it would
// show no message and no reason.
bool is_maildir(const std::string& dir) {
    for (const char* sub : {"/cur", "/new", "/tmp"}) {
        struct stat st {};
        if (stat((dir + sub).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    }
    return true;
}

struct MessageFile {
    std::string name;
    long long number;
};

}  // namespace

int load_dir_folder(msg_folder& folder, const std::string& dir, int mode, msg_group* group) {
    if (mode == LOAD_REPLACE) return -1;
    if (is_maildir(dir)) {
        error_message(MSG_ERROR, CATMSG(24006), dir.c_str());
        return -1;
    }
    std::vector<MessageFile> files;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (!is_message_file_name(e->d_name)) continue;
            files.push_back({e->d_name, std::strtoll(e->d_name, nullptr, 10)});
        }
        closedir(d);
    }
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0) {
        folder.mf_stamp.mtime = st.st_mtim;
        folder.mf_stamp.ctime = st.st_ctim;
        folder.mf_stamp.dev = st.st_dev;
        folder.mf_stamp.ino = st.st_ino;
        folder.mf_stamp.size = st.st_size;
    }
    // readdir gives no useful order; comparing numbers puts 9 before 10, which a text sort would
    // not, and the mf_csize test below relies on rising numbers.
    std::sort(files.begin(), files.end(), [](const MessageFile& a, const MessageFile& b) {
        if (a.number != b.number) return a.number < b.number;
        return a.name[0] < b.name[0];
    });
    if (folder.mf_msgs.empty()) folder.mf_msgs.resize(1);
    // The read-only bit is off while the files load and is put back after the loop, so code added
    // between must not return early.
    const uint32_t readonly = folder.mf_flags & MF_READONLY;
    folder.mf_flags &= ~MF_READONLY;
    bool failed = false;
    for (const MessageFile& file : files) {
        if (file.number <= folder.mf_csize) continue;
        const int64_t csize = folder.mf_csize;
        const int r = load_folder(folder, dir + "/" + file.name, LOAD_DIR_FILE,
                                  folder.mf_group.msg_cnt, group);
        if (r > 0)
            folder.mf_csize = file.number;
        else {
            // load_folder may have changed mf_csize; a failed file puts the old number back, and
            // the loop goes on to the next file.
            folder.mf_csize = csize;
            failed = true;
        }
    }
    folder.mf_flags |= readonly;
    // 0 also covers a directory that could not be opened or has no message file; files that were
    // all loaded earlier still give 1.
    return !files.empty() && !failed ? 1 : 0;
}
